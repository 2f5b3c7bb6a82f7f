#pragma once
// The image library: decodes pictures (PNG, BMP, JPEG, TGA and whatever else SDL_image reads,
// whatever the file is called: the game's ".yor" pictures hold PNG) into 32-bit ARGB.
// Decoding failures are thrown as pointers to IYorException, which the catcher releases.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NYor {

class IYorException {
 public:
  virtual const char* What() const = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IYorException() = default;
};

// A decoded picture: ARGB words (straight alpha), rows top to bottom, no padding.
class CImage {
 public:
  CImage(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height)) {}
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  uint32_t* Pixels() { return m_pixels.data(); }
  const uint32_t* Pixels() const { return m_pixels.data(); }
  uint32_t& At(int x, int y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
  uint32_t At(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

 private:
  int m_width, m_height;
  std::vector<uint32_t> m_pixels;
};

// Throws the image library's exception with the text (for loaders built on the library).
[[noreturn]] void RaiseYorException(const std::string& text);

// Pictures larger than this on either side are refused before they are decoded.
constexpr int kMaxImageSide = 8192;

// Starts the decoders; true when they are ready. Decoding starts them on first use as well.
bool YorInitialize();
// Decodes a picture held in memory. formatName may name the format by an ending ("?.bmp",
// "x.png"); without one (or with an ending the decoders do not know, such as ".yor") the
// format is found from the data. Throws IYorException* for data that does not decode.
std::unique_ptr<CImage> DecodeImage(const void* data, size_t size, const char* formatName = nullptr);
// Reads and decodes a picture file from the disc; throws IYorException* when it is missing
// or does not decode.
std::unique_ptr<CImage> LoadImageFile(const std::string& path);
// Encodes a picture as PNG (screenshots, the art tools); false when writing fails.
bool SavePng(const CImage& image, const std::string& path);

}  // namespace NYor
