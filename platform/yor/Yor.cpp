/*
 * Decodes pictures through SDL_image into CImage and writes CImage back out as PNG. DecodeImage is
 * the one decoding path: LoadImageFile reads a file whole and passes its path as the format name.
 * Every failure leaves through Fail, which throws a heap-allocated CYorException as
 * IYorException*. Sizes are checked twice against kMaxImageSide: once from a PNG or BMP header
 * before decoding, and once from the decoded surface afterwards.
 */
#include "yor/Yor.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace NYor {
namespace {
// Keeps its own copy of the text. Release deletes the object because the interface's destructor is
// protected, so the catcher cannot delete it directly.
class CYorException final : public IYorException {
 public:
  explicit CYorException(std::string text) : m_text(std::move(text)) {}
  const char* What() const override { return m_text.c_str(); }
  void Release() override { delete this; }

 private:
  std::string m_text;
};

[[noreturn]] void Fail(const std::string& text) { RaiseYorException(text); }

// PNG header fields are big-endian and BMP fields little-endian. Little32 is signed because a BMP
// height may be negative.
uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int32_t Little32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The declared size of a PNG or BMP, read before decoding so that a header claiming a huge
// picture is refused instead of allocated. False when the header is not one of the two.
bool DeclaredSize(const uint8_t* d, size_t size, int64_t& width, int64_t& height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Reading 24 bytes reaches the end of the height field, which starts at offset 20.
  if (size >= 24 && std::memcmp(d, kPng, 8) == 0) {
    width = Big32(d + 16);
    height = Big32(d + 20);
    return true;
  }
  if (size >= 26 && d[0] == 'B' && d[1] == 'M') {
    width = Little32(d + 18);
    height = Little32(d + 22);
    // A negative BMP height marks rows stored top to bottom; only its magnitude matters for the
    // limit.
    if (height < 0) height = -height;
    return true;
  }
  return false;
}

// The SDL_image type of an ending, nullptr when the data has to tell.
const char* TypeOf(const char* formatName) {
  if (!formatName) return nullptr;
  // Only the last dot counts, so "dir.v/file" gives the ending "v/file". That matches nothing and
  // leaves the format to the data.
  const char* dot = std::strrchr(formatName, '.');
  if (!dot) return nullptr;
  std::string ext;
  for (const char* p = dot + 1; *p; ++p) ext += char(std::tolower(static_cast<unsigned char>(*p)));
  if (ext == "bmp") return "BMP";
  if (ext == "png") return "PNG";
  if (ext == "jpg" || ext == "jpeg") return "JPG";
  if (ext == "tga") return "TGA";
  return nullptr;
}
}  // namespace

void RaiseYorException(const std::string& text) {
  throw static_cast<IYorException*>(new CYorException(text));
}

bool YorInitialize() {
  // IMG_Init runs only once. Readiness depends on the PNG decoder alone; a missing JPEG decoder
  // does not make this false.
  static const bool ready = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
  return ready;
}

std::unique_ptr<CImage> DecodeImage(const void* data, size_t size, const char* formatName) {
  YorInitialize();
  if (!data || size == 0) Fail("no image data");
  // The size must fit in an int, because SDL_RWFromConstMem takes its length as one.
  if (size > size_t(INT32_MAX)) Fail("image data too large");
  const auto* bytes = static_cast<const uint8_t*>(data);
  int64_t w = 0, h = 0;
  // Formats whose header is not read here, such as JPEG and TGA, pass this check and meet only the
  // check after decoding.
  if (DeclaredSize(bytes, size, w, h) && (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide))
    Fail("image size " + std::to_string(w) + " x " + std::to_string(h) + " refused");
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  if (!rw) Fail(SDL_GetError());
  const char* type = TypeOf(formatName);
  // The argument 1 makes the loader close rw itself, whether decoding succeeds or fails.
  SDL_Surface* surface = type ? IMG_LoadTyped_RW(rw, 1, type) : IMG_Load_RW(rw, 1);
  if (!surface) Fail(std::string("cannot decode the image: ") + IMG_GetError());
  if (surface->w <= 0 || surface->h <= 0 || surface->w > kMaxImageSide || surface->h > kMaxImageSide) {
    SDL_FreeSurface(surface);
    Fail("image size refused");
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) Fail(std::string("cannot convert the image: ") + SDL_GetError());
  auto image = std::make_unique<CImage>(argb->w, argb->h);
  SDL_LockSurface(argb);
  // Rows are copied one at a time because the surface pitch may be wider than width times four,
  // while CImage rows have no padding.
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(image->Pixels() + size_t(y) * size_t(argb->w), static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch,
                size_t(argb->w) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return image;
}

std::unique_ptr<CImage> LoadImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path);
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return DecodeImage(data.data(), data.size(), path.c_str());
}

bool SavePng(const CImage& image, const std::string& path) {
  YorInitialize();
  // The surface borrows the image's pixel buffer with a pitch of width times four, matching
  // CImage's unpadded rows. Freeing the surface does not free the image's pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.Pixels()), image.Width(),
                                                            image.Height(), 32, image.Width() * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace NYor
