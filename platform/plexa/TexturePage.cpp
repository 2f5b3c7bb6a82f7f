/*
 * Loads texture pages and draws their parts. The constructor reads either a page file or a plain
 * picture. A page file is parsed by ParsePage into a picture name and a list of rectangles, which
 * are then checked against the decoded picture's size. A plain picture becomes one part. Any
 * failure is logged and leaves the part list empty, which GetPartRect reports as not loaded.
 * DrawPart looks the part up, gets the picture as an engine texture through Texture, and draws it
 * with that texture set.
 */
#include "plexa/TexturePage.h"

#include <cctype>
#include <sstream>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/EngineLink.h"
#include "plexa/Text.h"
#include "yor/Yor.h"

namespace NPlexa {
namespace {
// Only the characters of s are lowered before each comparison, so the ending must be written in
// lowercase.
bool EndsWith(const std::string& s, const char* ending) {
  const std::string e = ending;
  if (s.size() < e.size()) return false;
  for (size_t i = 0; i < e.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - e.size() + i])) != e[i]) return false;
  return true;
}


// The size of a picture of the archives; false when it is missing or does not decode.
bool PictureSize(const std::string& name, int& width, int& height) {
  std::string bytes;
  if (!ReadArchiveFile(name.c_str(), bytes)) return false;
  try {
    const std::unique_ptr<NYor::CImage> image = NYor::DecodeImage(bytes.data(), bytes.size(), nullptr);
    width = image->Width();
    height = image->Height();
    return true;
  } catch (NYor::IYorException* e) {
    e->Release();
    return false;
  }
}
}  // namespace

CTPExceptionTexIdxOOB::CTPExceptionTexIdxOOB(const std::string& resource, const std::string& picture, int index)
    : CException(0, "TextureIndex out of bounds") {
  AddInfo("resource-filename", resource);
  AddInfo("texturepage-filename", picture);
  AddInfo("texturepage-index", std::to_string(index));
}

CTPExceptionTexNotLoaded::CTPExceptionTexNotLoaded(const std::string& resource) : CException(0, "Texturepage not loaded") {
  AddInfo("resource-filename", resource);
}

bool CTexturePage::ParsePage(const std::string& text, const std::string& fileName, std::string& picture,
                             std::vector<CRect>& parts, std::string& error) {
  picture.clear();
  parts.clear();
  int lineNumber = 0;
  // Every failure goes through here, so error names the line being read (0 for the size check
  // before any line), and the outputs never keep a half-read page.
  auto fail = [&](const std::string& message) {
    error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
    picture.clear();
    parts.clear();
    return false;
  };
  if (text.size() > kMaxFileSize) return fail("the file is too large");
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::vector<std::string> w = StatementWords(line);
    if (w.empty()) continue;
    if (w[0] == "image") {
      if (w.size() != 2) return fail("'image' takes one file name");
      if (!picture.empty()) return fail("a second 'image'");
      if (EndsWith(w[1], kPageEnding)) return fail("the picture of a page cannot be a page");
      picture = w[1];
    } else if (w[0] == "part") {
      if (w.size() != 5) return fail("'part' takes left, top, width and height");
      long long v[4];
      // Left and top may be 0, while width and height must be at least 1; all four are at most
      // NYor::kMaxImageSide, so the sums below stay within int32_t.
      for (int i = 0; i < 4; ++i)
        if (!ParseInteger(w[size_t(i) + 1], i < 2 ? 0 : 1, NYor::kMaxImageSide, v[i]))
          return fail("'" + w[size_t(i) + 1] + "' is no number from " + (i < 2 ? "0" : "1") + " to 8192");
      if (int(parts.size()) >= kMaxParts) return fail("more than 4096 parts");
      // Fields go top, left, bottom, right: the statement 'part 136 0 16 16' becomes top 0, left
      // 136, bottom 16, right 152.
      parts.push_back(CRect{int32_t(v[1]), int32_t(v[0]), int32_t(v[1] + v[3]), int32_t(v[0] + v[2])});
    } else {
      return fail("unknown statement '" + w[0] + "'");
    }
  }
  if (picture.empty()) return fail("the page names no picture");
  if (parts.empty()) return fail("the page has no parts");
  return true;
}

CTexturePage::CTexturePage(const std::string& name) {
  std::string error;
  int width = 0, height = 0;
  if (EndsWith(name, kPageEnding)) {
    std::string text;
    if (!ReadArchiveFile(name.c_str(), text)) {
      error = name + ": the texture page is missing";
    } else if (ParsePage(text, name, m_picture, m_parts, error)) {
      if (!PictureSize(m_picture, width, height)) {
        error = name + ": its picture '" + m_picture + "' is missing or does not decode";
      } else {
        // Only right and bottom need checking because left and top are never negative. With a
        // picture 150 wide, 'part 136 0 16 16' ends at 152 and fails. The loop stops at the first
        // bad part.
        for (size_t i = 0; i < m_parts.size() && error.empty(); ++i)
          if (m_parts[i].right > width || m_parts[i].bottom > height)
            error = name + ": part " + std::to_string(i) + " lies outside the picture";
      }
    }
  } else if (PictureSize(name, width, height)) {
    m_picture = name;
    m_parts.push_back(CRect{0, 0, height, width});
  } else {
    error = name + ": the picture is missing or does not decode";
  }
  // Only the parts are cleared, so m_picture may keep a name; with no parts, GetPartRect throws
  // before any draw reaches the texture.
  if (!error.empty()) {
    NKestrand::Log().Printf(0, "Plexa: %s\n", error.c_str());
    m_parts.clear();
  }
}

const CRect& CTexturePage::GetPartRect(int index) const {
  if (m_parts.empty()) throw CTPExceptionTexNotLoaded(Name());
  if (index < 0 || index >= PartCount()) throw CTPExceptionTexIdxOOB(Name(), m_picture, index);
  return m_parts[size_t(index)];
}

NSkarnel::TextureHandle CTexturePage::Texture() {
  NSkarnel::ITextureManager* textures = TextureMgr();
  // The handle is returned as it stands when the texture is already loaded, when there is no
  // engine, when the load failed before in this same texture manager, or when there is no picture.
  // A different manager gets a new try.
  if (m_texture || !textures || m_missingIn == textures || m_picture.empty()) return m_texture.Get();
  if (!m_texture.Load(m_picture.c_str())) m_missingIn = textures;
  return m_texture.Get();
}

void CTexturePage::DrawPart(NSkarnel::IRenderer2D* renderer, int index, int x, int y, int width, int height) {
  const CRect& part = GetPartRect(index);
  // A negative width or height keeps the part's own: for a 16 x 16 part, width -1 and height 32
  // draw from (x, y) to (x + 16, y + 32).
  const int w = width >= 0 ? width : part.AbsWidth(), h = height >= 0 ? height : part.AbsHeight();
  DrawPart(renderer, index, CRect{y, x, y + h, x + w});
}

void CTexturePage::DrawPart(NSkarnel::IRenderer2D* renderer, int index, const CRect& dest) {
  const CRect& part = GetPartRect(index);
  const NSkarnel::TextureHandle texture = Texture();
  if (!renderer || !texture) return;
  const NSkarnel::TextureHandle previous = renderer->GetTexture();
  renderer->SetTexture(texture);
  const NSkarnel::FRect source{float(part.left), float(part.top), float(part.right), float(part.bottom)};
  renderer->DrawRect(NSkarnel::FRect{float(dest.left), float(dest.top), float(dest.right), float(dest.bottom)}, &source);
  renderer->SetTexture(previous);
}

void CTexturePageRef::Set(CTexturePage* page) {
  // The new reference is taken before the old one is given back, so calling Set with the page
  // already held never lets its count drop below one in between.
  if (page) g_pResMgr->AddRef(page);
  Adopt(page);
}

void CTexturePageRef::Adopt(CTexturePage* page) {
  CTexturePage* old = m_page;
  m_page = page;
  if (old) g_pResMgr->DecRefCnt(old);
}

}  // namespace NPlexa
