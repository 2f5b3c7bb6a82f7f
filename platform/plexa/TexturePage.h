#pragma once
// Texture pages: one picture holding several parts (icons, frame pieces, badges), each part a
// rectangle of the picture. A page is a resource of the resource manager (kind 2), shared by
// name and reference count. Its name is either a page file (ending ".page": the picture and
// the table of its parts, see docs/texture-pages.md) or a plain picture, which is a page of one
// part covering the whole picture. The picture becomes a texture of the engine when a part is
// first drawn.
//
//   # the badges of the sea chart's pop-up
//   image images/pages/seekarte.yor
//   part 0 0 136 26
//   part 136 0 16 16

#include <cstdint>
#include <string>
#include <vector>

#include "kestrand/Exception.h"
#include "plexa/EngineTexture.h"
#include "plexa/Geometry.h"
#include "plexa/ResManager.h"
#include "skarnel/Renderer2D.h"

namespace NPlexa {

// A part index outside the page.
class CTPExceptionTexIdxOOB : public CException {
 public:
  CTPExceptionTexIdxOOB(const std::string& resource, const std::string& picture, int index);
};

// The page's table (or picture) did not load.
class CTPExceptionTexNotLoaded : public CException {
 public:
  explicit CTPExceptionTexNotLoaded(const std::string& resource);
};

class CTexturePage : public CResource {
 public:
  static constexpr const char* kPageEnding = ".page";
  // What a page file may hold.
  static constexpr size_t kMaxFileSize = 256u << 10;
  static constexpr int kMaxParts = 4096;

  // Reads the page (its table, or the picture's size for a plain picture). A page that does
  // not load logs its file and line and has no parts.
  explicit CTexturePage(const std::string& name);

  // The picture the parts lie on.
  const std::string& PictureName() const { return m_picture; }
  int PartCount() const { return static_cast<int>(m_parts.size()); }
  // The part's rectangle on the picture. Throws CTPExceptionTexNotLoaded for a page that did
  // not load and CTPExceptionTexIdxOOB for an index outside it.
  const CRect& GetPartRect(int index) const;
  // The picture as a texture of the current engine (loaded on first use); 0 without one.
  NSkarnel::TextureHandle Texture();

  // Draws the part with its top-left corner at (x, y) (absolute) in its own size, or stretched
  // to width x height where those are not negative, in the renderer's colour and drawing mode.
  // Throws as GetPartRect.
  void DrawPart(NSkarnel::IRenderer2D* renderer, int index, int x, int y, int width = -1, int height = -1);
  // The same stretched over a rectangle (absolute).
  void DrawPart(NSkarnel::IRenderer2D* renderer, int index, const CRect& dest);

  // Parses a page file's text; false with "file:line: problem" in error. The picture's size
  // bounds the parts (0 x 0: not checked).
  static bool ParsePage(const std::string& text, const std::string& fileName, std::string& picture,
                        std::vector<CRect>& parts, std::string& error);

 private:
  std::string m_picture;
  std::vector<CRect> m_parts;
  CEngineTexture m_texture;
  // The engine the picture did not load in: not tried again every frame.
  NSkarnel::ITextureManager* m_missingIn = nullptr;
};

// One reference on a page, given back when it goes or changes.
class CTexturePageRef {
 public:
  CTexturePageRef() = default;
  ~CTexturePageRef() { Reset(); }
  CTexturePageRef(const CTexturePageRef& other) { Set(other.m_page); }
  CTexturePageRef& operator=(const CTexturePageRef& other) {
    if (this != &other) Set(other.m_page);
    return *this;
  }
  // Takes one more reference on the page (nullptr: none) and gives back the old one.
  void Set(CTexturePage* page);
  // Takes over a reference the caller already holds.
  void Adopt(CTexturePage* page);
  void Reset() { Adopt(nullptr); }
  CTexturePage* Get() const { return m_page; }
  CTexturePage* operator->() const { return m_page; }
  explicit operator bool() const { return m_page != nullptr; }

 private:
  CTexturePage* m_page = nullptr;
};

}  // namespace NPlexa
