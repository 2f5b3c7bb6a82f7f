#pragma once
// What the 2D renderer hands its device pipeline: vertices in back-buffer pixels with texture
// coordinates normalised to their own texture, triangle indices, and runs of triangles that
// share a blend mode and a texture. The pipeline puts small textures into atlas pages, moves
// the coordinates there and joins neighbouring runs that end up on the same device texture,
// so a screen of pictures and text is a few draw calls.

#include <cstdint>

#include "skarnel/TextureManager.h"

namespace NSkarnel {

struct SVertex2D {
  float x, y, u, v;
  uint32_t argb;
  uint32_t mode;  // the drawing mode (0 to 7) and the flags below; the alpha reference in bits 8 to 15
  float z;        // OpenGL's normalised depth of a depth-tested sprite (DepthToClip)
  float u2 = 0, v2 = 0;  // the second stage's place of a two-stage quad
};
constexpr uint32_t kModeDepth = 8;       // a depth-tested sprite
constexpr uint32_t kModeNearest = 16;    // the nearest texel
constexpr uint32_t kModeMasked = 32;     // the alpha masked by the texture's (blend 16)
constexpr uint32_t kModeTwoStage = 64;   // colour from the second stage, alpha from both
constexpr uint32_t kModeAlphaTest = 128; // texels not above the reference left out

struct SRun2D {
  uint32_t blend = 1;
  bool depth = false;  // depth-tested sprites
  TextureHandle texture = 0;  // 0: flat only
  TextureHandle texture2 = 0;  // the repeating second stage of a two-stage quad
  uint32_t firstIndex = 0, indexCount = 0;
  uint32_t firstVertex = 0, vertexCount = 0;
};

}  // namespace NSkarnel
