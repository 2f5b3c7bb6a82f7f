/*
 * Builds a waving flag from a picture. It reads the picture from the archive and averages it into
 * a grid of cells. From each grid column it makes a texture one pixel wide, plus a shadow texture
 * to go with it. OnDraw draws every column as a thin strip moved up and down by a sine wave that
 * runs with the tick count. Over each strip it lays the shadow, with an alpha taken from the
 * cosine of the same angle. Unload resets everything, and runs before each load, on destroy and in
 * the destructor.
 */
#include "Frontend2D/Drawables/Flag.h"

#include <cmath>
#include <memory>

#include "Base/ArchiveFile.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Simulation/GameInfo.h"
#include "kestrand/Exception.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"
#include "win/Time.h"
#include "yor/Yor.h"

namespace {
// The wave: the single-precision values nearest 1/18900 and 1/300; one wave about every
// 1885 ms, growing towards the fly end.
constexpr float kAlong = 5.2910054e-05f;
constexpr float kTime = 0.0033333334f;
// Pictures larger than this are no flags.
}  // namespace

std::unique_ptr<NYor::CImage> CFlag::ReadPicture(const std::string& path, NSkarnel::ITextureManager& textures,
                                                 int maxBytes) {
  std::vector<uint8_t> bytes;
  // The read is capped at maxBytes, and a cap of zero or less reads nothing. Only a lower- or
  // upper-case ".bmp" ending gets the bitmap hint.
  if (maxBytes <= 0 || !CArchiveFile::ReadAll(path, size_t(maxBytes), bytes)) return nullptr;
  const bool bmp = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".bmp") == 0 ||
                                        path.compare(path.size() - 4, 4, ".BMP") == 0);
  return textures.GetImageLoader()->LoadFromMemory(bytes.data(), bytes.size(), bmp ? "?.bmp" : nullptr);
}

const std::string& CFlag::StaticClassName() {
  static const std::string name = "CFlag";
  return name;
}

CFlag::CFlag(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

CFlag::~CFlag() { Unload(); }

void CFlag::OnDestroy() { Unload(); }

void CFlag::Unload() {
  m_loaded = false;
  m_flagName.clear();
  // Textures are handed back only while the manager that made them is still current. Either way
  // every handle is cleared.
  NSkarnel::ITextureManager* textures = m_textureOwner == NPlexa::TextureMgr() ? m_textureOwner : nullptr;
  for (auto* list : {&m_columns, &m_shadows})
    for (NSkarnel::TextureHandle& t : *list) {
      if (t && textures) textures->ReleaseTexture(t);
      t = 0;
    }
  m_textureOwner = nullptr;
}

std::vector<uint32_t> CFlag::MakeCells(const uint32_t* argb, int width, int height) {
  // Every cell starts at zero, which is fully transparent.
  std::vector<uint32_t> cells(size_t(kColumns) * kRows, 0u);
  if (!argb || width <= 0 || height <= 0) return cells;
  // Each row of the grid is height/32 pixels of the picture.
  const float rowHeight = float(height) * 0.03125f;
  // Rows run from the bottom up, and columns past last stay transparent. The column count drops
  // after each row whose index divides by 11, which gives the fly end its ragged edge.
  int last = 63;  // the last cell of a row: one fewer after each row divisible by 11
  for (int r = kRows - 1; r >= 0; --r) {
    const int y0 = int(float(r) * rowHeight), y1 = std::min(int(float(r + 1) * rowHeight), height);
    for (int c = 0; c <= last; ++c) {
      // Widths are multiplied in 64 bits. The picture is spread over columns 0 to last, and the
      // last column's range is clamped to the picture's right edge.
      const int x0 = std::min(int(int64_t(c) * width / last), width - 1);
      const int x1 = std::min(int(int64_t(c + 1) * width / last), width);
      uint64_t red = 0, green = 0, blue = 0, count = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
          red += (p >> 16) & 0xFF;
          green += (p >> 8) & 0xFF;
          blue += p & 0xFF;
          ++count;
        }
      // A picture narrower or lower than the grid leaves cells without pixels: transparent.
      if (count == 0) continue;
      // The cell is the opaque average colour of its pixels; the picture's own alpha is not used.
      cells[size_t(r) * kColumns + size_t(c)] =
          0xFF000000u | uint32_t(red / count) << 16 | uint32_t(green / count) << 8 | uint32_t(blue / count);
    }
    if (r % 11 == 0) --last;
  }
  return cells;
}

bool CFlag::LoadFlag(const std::string& name) {
  Unload();
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return false;
  std::string path = name;
  try {
    // The player's own flag is read from the run-time user files. If its path cannot be found, the
    // load fails.
    if (name == kUserFlag) path = GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
  } catch (const CException&) {
    return false;
  }
  try {
    const std::unique_ptr<NYor::CImage> picture = ReadPicture(path, *textures);
    if (!picture) return false;
    std::vector<uint32_t> cells = MakeCells(picture->Pixels(), picture->Width(), picture->Height());
    // The owner is set before any texture exists, so that Unload can release the textures made
    // before a failure.
    m_textureOwner = textures;
    NSkarnel::TextureDesc desc;
    desc.width = 1;
    desc.height = kRows;
    desc.format = NSkarnel::kTextureFormatARGB;
    desc.levels = 1;
    auto makeColumns = [&](const char* format, std::array<NSkarnel::TextureHandle, kColumns>& list) {
      uint32_t column[kRows];
      for (int i = 0; i < kColumns; ++i) {
        for (int r = 0; r < kRows; ++r) column[r] = cells[size_t(r) * kColumns + size_t(i)];
        list[size_t(i)] =
            textures->CreateTexture(FormatText(format, path, i).c_str(), NSkarnel::kTextureKindPicture, desc);
        // A column texture is one pixel wide, so its rows are 4 bytes apart.
        textures->WritePixels(list[size_t(i)], column, 4);
      }
    };
    makeColumns("flag_%s__%i", m_columns);
    // In the shadow, every visible cell turns opaque black and every transparent cell stays
    // transparent.
    for (uint32_t& cell : cells)
      if (cell >> 24) cell = 0xFF000000u;
    makeColumns("shadow_flag_%s__%i", m_shadows);
  } catch (NYor::IYorException* e) {
    e->Release();
    Unload();
    return false;
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    Unload();
    return false;
  }
  m_flagName = path;
  m_loaded = true;
  return true;
}

void CFlag::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!m_loaded || !r || m_textureOwner != render.Textures()) return;
  // The flag is centred vertically in the control.
  const NPlexa::CPoint origin = render.Origin() + NPlexa::CPoint{0, (Height() - kRows) / 2};
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  for (int i = 0; i < kColumns; ++i) {
    const uint32_t t = win::GetTickCount();
    // The phase grows with the square of the column and the swing grows in a straight line. At
    // column 32 the swing is 3 pixels.
    const float along = float(i * i * 30) * kAlong;
    const double angle = double(along) - double(t) * double(kTime);
    const int dy = int(std::sin(angle) * i * 0.09375);
    // The shadow's alpha swings between 0 and 100 as the wave turns.
    const uint32_t shade = uint32_t((std::cos(angle) + 1.0) * 50.0);
    // Every 30 columns the strip moves one pixel down and loses two pixels of height: 32 high at k
    // 0 and 28 at k 2.
    const int k = i / 30;
    const float x = float(origin.x + i), y = float(origin.y + k + dy);
    const NSkarnel::FRect place{x, y, x + 1, y + float((16 - k) * 2)};
    r->SetColor(0xFFFFFFFFu);
    r->SetTexture(m_columns[size_t(i)]);
    r->DrawRect(place);
    // The shadow is drawn with only the shade as alpha and no colour.
    r->SetColor(shade << 24);
    r->SetTexture(m_shadows[size_t(i)]);
    r->DrawRect(place);
  }
  r->SetColor(colour);
  r->SetDrawMode(mode);
  r->SetTexture(texture);
  // The base drawable draws after the flag, so its own drawing lies over it.
  CDrawable::OnDraw(render);
}
