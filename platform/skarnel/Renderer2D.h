#pragma once
// The 2D renderer: rectangles, blits and lines in back-buffer pixels (origin top left of the
// viewport), textured or flat, in a constant colour. Everything drawn between Begin2D and
// End2D is collected on the CPU (clipping is done on the vertices) and drawn at End2D with one
// buffer upload; small textures share atlas pages on the device, so draws in a row that use
// any of them become one draw call.

#include <cstdint>

#include "skarnel/TextureManager.h"
#include "win/Types.h"

namespace NSkarnel {

struct FRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};
struct FPoint {
  float x = 0, y = 0;
};
// A corner of a triangle: where it lies, where on the texture (0 to 1 across the whole
// texture) and its own colour.
struct FVertex {
  float x = 0, y = 0, u = 0, v = 0;
  uint32_t argb = 0xFFFFFFFFu;
};

// Drawing modes: bit 1 takes the texture's colour (else the constant colour), bit 2 the
// texture's alpha (else the constant alpha), bit 4 multiplies what comes from the texture by
// the constant colour, bit 8 reads the nearest texel instead of filtering linearly (tiles that
// must keep their edges). 0 draws flat in the constant colour; 7 is the usual picture mode.
constexpr uint32_t kDrawFlat = 0;
constexpr uint32_t kDrawTextureColour = 1, kDrawTextureAlpha = 2, kDrawModulate = 4, kDrawNearest = 8;
constexpr uint32_t kDrawPicture = 7;
// Blend modes: 0 replaces the target, 1 blends by the source alpha, 2 adds the source
// weighed by its alpha, 7 blends the colour by the source alpha and leaves the target's
// alpha as it was (what is drawn over a picture, such as a shadow or a needle, never makes
// the picture more or less opaque), 16 blends as 1 with a textured draw's alpha always masked
// by its texture's alpha, also in a drawing mode that takes the constant alpha (a shadow in
// its own colour at one strength). Any other value blends as 1.
constexpr uint32_t kBlendCopy = 0, kBlendAlpha = 1, kBlendAdd = 2, kBlendOverlay = 7, kBlendMasked = 16;

// Render settings beside the modes. Setting 4 is the alpha reference: a texel whose alpha is
// not above the value (0 to 255) is left out; kAlphaTestOff (as Begin2D sets it) leaves none out.
constexpr uint32_t kSettingAlphaRef = 4;
constexpr uint32_t kAlphaTestOff = 0xFFFFFFFFu;

// A corner of the two-stage quad: where it lies and where on each stage's texture.
struct FVertex2 {
  float x = 0, y = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  uint32_t argb = 0xFFFFFFFFu;
};

struct Render2DStats {
  uint32_t batches = 0;  // draw calls of the last End2D (texture runs without a device)
  uint32_t quads = 0;    // rectangles and line pieces drawn
  uint32_t runs = 0;     // runs of one texture before those on the same device texture joined
};

class IRenderer2D {
 public:
  // Starts a 2D pass: colour opaque white, no texture, mode 7, blend 1, no clipping. Passes
  // may nest; only the outermost End2D draws.
  virtual void Begin2D() = 0;
  virtual void End2D() = 0;

  virtual void SetColor(uint32_t argb) = 0;
  virtual uint32_t GetColor() const = 0;
  // The texture of the following draws; 0 for none (textured modes then draw white).
  virtual void SetTexture(TextureHandle texture) = 0;
  virtual TextureHandle GetTexture() const = 0;
  virtual void SetDrawMode(uint32_t mode) = 0;
  virtual uint32_t GetDrawMode() const = 0;
  // Returns the previous blend mode.
  virtual uint32_t SetBlendMode(uint32_t mode) = 0;
  virtual uint32_t GetBlendMode() const = 0;
  // A render setting (kSettingAlphaRef); returns the previous value. Unknown settings keep 0.
  virtual uint32_t SetRenderSetting(uint32_t setting, uint32_t value) { return (void)setting, (void)value, 0; }
  virtual uint32_t GetRenderSetting(uint32_t setting) const { return (void)setting, 0; }

  // Clipping: while on, nothing is drawn outside the clip rectangle (right and bottom
  // exclusive).
  virtual void EnableClipping(bool on) = 0;
  virtual bool IsClipping() const = 0;
  virtual void SetClipRect(const win::RECT& rect) = 0;
  virtual void GetClipRect(win::RECT* rect) const = 0;

  // Pairs of points, each pair one line of the given width in the constant colour.
  virtual void DrawLineList(const FPoint* points, uint32_t count, float width = 1.0f) = 0;
  // One line through all the points, one after the other, in the constant colour.
  virtual void DrawLineStrip(const FPoint* points, uint32_t count, float width = 1.0f) = 0;
  // Triangles, three indices each into the vertices (a last incomplete triple and indices
  // beyond the vertices are left out), textured with the texture in the drawing mode, each
  // corner in its own colour.
  virtual void DrawIndexedTriangles(const FVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t indexCount) = 0;
  // The texture (or the part source of it, in texels) at (x, y) in its own size.
  virtual void Blit(int x, int y, const win::RECT* source = nullptr) = 0;
  // A rectangle: the texture's part source (in texels; the whole texture when null)
  // stretched over dest, or the flat colour in mode 0.
  virtual void DrawRect(const FRect& dest, const FRect* source = nullptr) = 0;
  // An upright sprite that sorts against 3D objects and other such sprites: the texture's part
  // (sx, sy, sw, sh in texels) over the rectangle at (x, y) of width x height, depth-tested
  // and writing depth where the texture is not fully transparent. Depth runs from `depth` at
  // the top edge to `depth + span` at the bottom edge (0 nearest, 1 farthest: Depth.h).
  virtual void DrawDepthRect(int x, int y, float depth, int width, int height, float span, uint16_t sx, uint16_t sy,
                             uint16_t sw, uint16_t sh) = 0;

  // A quad of two texture stages (corners 0, 1, 3 and 0, 3, 2 make its two triangles), both
  // filtered linearly: the colour is stage 1's (which repeats beyond 0 to 1), the alpha stage
  // 0's (clamped to its edge) times stage 1's, each times the corner's colour; blended in the
  // blend mode. Nothing without both textures.
  virtual void DrawTwoStageQuad(const FVertex2 (&corners)[4], TextureHandle stage0, TextureHandle stage1) {
    (void)corners, (void)stage0, (void)stage1;
  }

  // The counts of the last finished pass.
  virtual Render2DStats GetFrameStats() const = 0;

 protected:
  virtual ~IRenderer2D() = default;
};

}  // namespace NSkarnel
