#pragma once
// The texture manager: pictures the 2D renderer draws, made from a description or loaded by
// name from the data archives, with their pixels readable and writable by the game. Every
// texture keeps its pixels in memory too, so textures outlive the device and survive a new
// one; the device copy is made when a texture is first drawn after a change.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "archive/Archive.h"
#include "skarnel/Files.h"

namespace NYor {
class CImage;
}

namespace NSkarnel {

// A texture; 0 names none.
using TextureHandle = uint32_t;

// The one pixel format: 32-bit ARGB words, straight alpha.
constexpr uint32_t kTextureFormatARGB = 21;
// Texture kinds: 2 a picture the game loads or makes at run time, in its own size; 6 a
// square picture whose edge is the larger side rounded up to a power of two, the picture in
// its top-left corner and the rest transparent (what is turned about a point, such as a
// needle, keeps its shape whatever the angle).
constexpr uint32_t kTextureKindPicture = 2;
constexpr uint32_t kTextureKindSquare = 6;
// Kind 17: a render target, a colour picture the device draws into (IRenderer::SetRenderTarget)
// and the 2D renderer draws from, in format 21 or 22 (colour only, opaque). Its pixels live on
// the device alone: it starts black, and writing or reading them is refused.
constexpr uint32_t kTextureKindTarget = 17;
constexpr uint32_t kTextureFormatXRGB = 22;
// Textures larger than this on either side are refused.
constexpr uint32_t kMaxTextureSide = 8192;

struct TextureDesc {
  uint32_t width = 0, height = 0, depth = 0;
  uint32_t format = kTextureFormatARGB;
  uint32_t levels = 1;
};

// The image loader: decodes picture files and memory buffers to 32-bit ARGB. Undecodable
// data raises NYor::IYorException*.
class IImageLoader {
 public:
  // A picture file of the data archives (the disc folder included); a missing file raises
  // the image library's exception as well.
  virtual std::unique_ptr<NYor::CImage> LoadFromFile(const char* name) = 0;
  // formatName may give the format by its ending ("?.bmp"); see NYor::DecodeImage.
  virtual std::unique_ptr<NYor::CImage> LoadFromMemory(const void* data, size_t size, const char* formatName) = 0;

 protected:
  virtual ~IImageLoader() = default;
};

class ITextureManager {
 public:
  // A new texture of the description, transparent black, with one reference (kind 6: the
  // square that holds it; kind 17: a render target). The name need not be unique. A
  // description it cannot make (a side of 0 or above kMaxTextureSide, a format other than ARGB
  // or, for a render target, XRGB, depth other than 0) raises IGenericException* with code 20.
  virtual TextureHandle CreateTexture(const char* name, uint32_t kind, const TextureDesc& desc) = 0;
  // The picture file of that name from the archives as a texture of the kind, shared by name
  // and kind (case and '\' or '/' do not matter): a second load hands out the same texture
  // with one more reference. 0 when the file is missing or does not decode (written to the
  // log).
  virtual TextureHandle LoadTexture(const char* name, uint32_t kind = kTextureKindPicture) = 0;
  virtual void AddRef(TextureHandle texture) = 0;
  // Drops one reference; the texture goes with the last. Unknown handles are ignored.
  virtual void ReleaseTexture(TextureHandle texture) = 0;
  virtual bool IsValid(TextureHandle texture) const = 0;
  // The name the texture was made or loaded under; "" for an unknown texture.
  virtual const char* GetName(TextureHandle texture) const = 0;
  virtual uint32_t GetWidth(TextureHandle texture) const = 0;
  virtual uint32_t GetHeight(TextureHandle texture) const = 0;
  // The edge of a square texture (kind 6); the larger side of any other; 0 for none.
  virtual uint32_t GetEdge(TextureHandle texture) const = 0;
  // Copies a whole picture into the texture or out of it: ARGB words, rows `pitch` bytes
  // apart. False for an unknown texture, no pixels or a pitch below 4 x width.
  virtual bool WritePixels(TextureHandle texture, const void* argb, uint32_t pitch) = 0;
  virtual bool ReadPixels(TextureHandle texture, void* argb, uint32_t pitch) const = 0;
  // Copies a part: the rectangle at (x, y) of width x height must lie inside the texture.
  virtual bool WriteRect(TextureHandle texture, int x, int y, int width, int height, const void* argb,
                         uint32_t pitch) = 0;
  // The archive set textures and images are read from; callers map files of it themselves
  // (arc_CreateMemMapped). nullptr while no archive is open.
  virtual ARC_HANDLE GetArchiveHandle() const = 0;
  // Where the archive set comes from (the 2D library's archive manager, in the game).
  virtual void SetArchiveSource(std::function<ARC_HANDLE()> source) = 0;
  virtual IImageLoader* GetImageLoader() = 0;
  // Slot 0 to 99 of the engine's search path (skarnel/Files.h), where scene files are looked for.
  virtual bool SetSearchPath(int slot, const char* folder) { return NSkarnel::SetSearchPath(slot, folder); }
  // Number of live textures (tests and the leak report at exit).
  virtual size_t TextureCount() const = 0;

 protected:
  virtual ~ITextureManager() = default;
};

}  // namespace NSkarnel
