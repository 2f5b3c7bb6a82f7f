/*
 * Builds and draws the map a letter carries. SetLetter picks the window on the chart with
 * WindowFor and stores where the cross lies in it. Assemble then reads the chart tiles under that
 * window, tints them with Sepia and writes them into one 768 x 768 texture, m_map, whose offset
 * from the window's corner is m_originX/m_originY. OnCreate loads the fixed cross, border and wave
 * textures. OnDraw checks the letter again, and Draw lays waves, the cut map, torn edges and the
 * cross from these members. Without a texture manager, SetLetter makes no map texture.
 */
#include "Frontend2D/Drawables/TreasureMap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/Events/MapLetter.h"
#include "plexa/ArchiveManager.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"
#include "yor/Yor.h"

namespace {
// Indices into m_borders, in the same order as kBorderFiles.
enum { BORDER_TOP, BORDER_BOTTOM, BORDER_LEFT, BORDER_RIGHT };

// Division and remainder that round down, so a window left of or above the chart asks for
// tiles that do not exist (blank) instead of reading before the texture.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Adds a channel's shift to the weighted sum, divides by 1000 and clamps to 0..255, so bright
// pixels saturate instead of wrapping.
uint8_t Tone(int32_t u, int32_t shift) { return uint8_t(std::clamp((u + shift) / 1000, 0, 255)); }
}  // namespace

const std::string& CTreasureMap::StaticClassName() {
  static const std::string name = "CTreasureMap";
  return name;
}

CTreasureMap::CTreasureMap(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

uint32_t CTreasureMap::Sepia(uint32_t argb) {
  const int32_t b0 = argb & 0xFF, b1 = (argb >> 8) & 0xFF, b2 = (argb >> 16) & 0xFF;
  // The three bytes weighted, with weights summing to 1001. A grey of 128 in every byte gives u =
  // 128128, and through Tone the bytes 151, 133 and 104 from the top channel down.
  const int32_t u = 115 * b0 + 587 * b1 + 299 * b2;
  return (argb & 0xFF000000u) | uint32_t(Tone(u, 23420)) << 16 | uint32_t(Tone(u, 5235)) << 8 | Tone(u, -23834);
}

void CTreasureMap::OnCreate() {
  CDrawable::OnCreate();
  m_crossTex.Load(kCrossFile);
  // Indexed by the BORDER_ enum; Draw skips any of these textures that holds nothing.
  for (int i = 0; i < 4; ++i) m_borders[i].Load(kBorderFiles[i]);
  m_waves.Load(kWavesFile);
}

NPlexa::CPoint CTreasureMap::WindowFor(const IMapLetter& letter) {
  const CMapPos at = letter.GetMapPosition();
  if (letter.GetMapLetterType() == IMapLetter::kTreasureMap) {
    const int piece = letter.GetTreasurePiece();
    // Pieces count row by row on a 3 x 3 grid. Piece 5 (column 2, row 1) puts the window 275 px
    // left of and 165 px above the treasure, so the treasure sits at the centre of that piece.
    return NPlexa::CPoint{at.x - piece % 3 * kPiece - kPiece / 2, at.y - piece / 3 * kPiece - kPiece / 2};
  }
  NPlexa::CPoint w{at.x - kWindow / 2, at.y - kWindow / 2};
  // Both axes are handled alike against their own chart size. A negative corner becomes its
  // remainder modulo kPiece, so -50 turns into 60. While the window would reach the far edge, it
  // moves back by whole pieces but never below kPiece: at.x = 4800 gives 4635, then 4525, which
  // fits inside 4864.
  for (int32_t* v : {&w.x, &w.y}) {
    const int limit = v == &w.x ? kMapWidth : kMapHeight;
    if (*v < 0) *v = (*v % kPiece + kPiece) % kPiece;
    while (*v + kWindow >= limit && *v >= kPiece) *v -= kPiece;
  }
  return w;
}

void CTreasureMap::SetLetter(CLetterHandle letter) {
  // The handle is stored even when the checks below return early; in that case m_window, m_cross
  // and m_map keep what an earlier letter set.
  m_letter = letter;
  const IMapLetter* l = GetMapLetter(letter);
  // A treasure piece beyond the nine is a damaged letter: no map.
  if (!l || (l->GetMapLetterType() == IMapLetter::kTreasureMap && l->GetTreasurePiece() > 8)) return;
  m_window = WindowFor(*l);
  const CMapPos at = l->GetMapPosition();
  // The marked place inside the window, which Draw uses for a script's cross.
  m_cross = NPlexa::CPoint{at.x - m_window.x, at.y - m_window.y};
  Assemble();
}

void CTreasureMap::Assemble() {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return;
  // The inclusive tile range under the window. With 330 px over 256 px tiles it spans at most
  // three tiles per axis, which is why the texture is 768 wide. For x = 300 the columns are 1 to 2
  // and the origin within the texture is 44.
  const int firstColumn = FloorDiv(m_window.x, kTile), lastColumn = FloorDiv(m_window.x + kWindow, kTile);
  const int firstRow = FloorDiv(m_window.y, kTile), lastRow = FloorDiv(m_window.y + kWindow, kTile);
  m_originX = int16_t(m_window.x - firstColumn * kTile);
  m_originY = int16_t(m_window.y - firstRow * kTile);
  // Transparent where no tile is: the waves beneath show.
  std::vector<uint32_t> image(size_t(kTexture) * kTexture, 0u);
  for (int column = firstColumn; column <= lastColumn; ++column)
    for (int row = firstRow; row <= lastRow; ++row) {
      // Negative tiles, which FloorDiv yields for a window left of or above the chart, have no
      // file and stay blank.
      if (column < 0 || row < 0) continue;
      std::string bytes;
      // A tile missing from the archive, or one whose decoding throws, leaves its cell
      // transparent.
      if (!NPlexa::ReadArchiveFile(FormatText(kTileFiles, column, row).c_str(), bytes)) continue;
      std::unique_ptr<NYor::CImage> tile;
      try {
        tile = textures->GetImageLoader()->LoadFromMemory(bytes.data(), bytes.size(), nullptr);
      } catch (NYor::IYorException* e) {
        e->Release();
        continue;
      }
      // Larger tiles are clipped to kTile so they cannot spill into a neighbouring cell.
      const int w = std::min(tile->Width(), kTile), h = std::min(tile->Height(), kTile);
      const size_t x0 = size_t(kTile * (column - firstColumn)), y0 = size_t(kTile * (row - firstRow));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image[(y0 + size_t(y)) * kTexture + x0 + size_t(x)] = Sepia(tile->At(x, y));
    }
  // The old map is dropped first. If creation or writing throws, m_map ends up empty and Draw's
  // blit skips it.
  m_map.Release();
  try {
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = kTexture;
    m_map.Adopt(textures->CreateTexture("SMap", NSkarnel::kTextureKindPicture, desc), textures);
    // Rows are kTexture pixels of four bytes each.
    textures->WritePixels(m_map.Get(), image.data(), kTexture * 4);
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    m_map.Release();
  }
}

void CTreasureMap::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  const IMapLetter* letter = GetMapLetter(m_letter);
  if (!letter || !render.Renderer() || !render.Textures()) return;
  // The same damaged-piece check as in SetLetter, so such a letter draws nothing even though its
  // handle is kept.
  if (letter->GetMapLetterType() == IMapLetter::kTreasureMap && letter->GetTreasurePiece() > 8) return;
  Draw(render, *letter);
}

void CTreasureMap::Draw(NPlexa::CRenderData& render, const IMapLetter& letter) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  NSkarnel::ITextureManager* textures = render.Textures();
  const NPlexa::CPoint o = render.Origin();
  // The renderer's colour, mode and texture are saved here and restored at the end, because blit
  // and waves change them.
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle previous = r->GetTexture();
  r->SetColor(0xFFFFFFFFu);
  r->SetDrawMode(NSkarnel::kDrawPicture);
  auto size = [&](const NPlexa::CEngineTexture& t) {
    return NPlexa::CPoint{int(textures->GetWidth(t.Get())), int(textures->GetHeight(t.Get()))};
  };
  // The texture's part (source at its own size from (sx, sy)) at (x, y) of the control.
  auto blit = [&](const NPlexa::CEngineTexture& texture, int x, int y, int sx, int sy, int w, int h) {
    const NSkarnel::TextureHandle t = texture.Get();
    if (!t) return;
    r->SetTexture(t);
    const NSkarnel::FRect source{float(sx), float(sy), float(sx + w), float(sy + h)};
    r->DrawRect(NSkarnel::FRect{float(o.x + x), float(o.y + y), float(o.x + x + w), float(o.y + y + h)}, &source);
  };
  auto whole = [&](const NPlexa::CEngineTexture& t, int x, int y) {
    if (t) blit(t, x, y, 0, 0, size(t).x, size(t).y);
  };
  auto waves = [&](int cell) {
    if (m_waves) {
      r->SetTexture(m_waves.Get());
      const int x = cell % 3 * kPiece, y = cell / 3 * kPiece;
      r->DrawRect(NSkarnel::FRect{float(o.x + x), float(o.y + y), float(o.x + x + kPiece), float(o.y + y + kPiece)});
    }
  };
  auto edge = [&](int border, int x, int y) {
    const NPlexa::CEngineTexture& t = m_borders[border];
    if (!t) return;
    const NPlexa::CPoint s = size(t);
    // Bottom and right strips are aligned to the far edge of the 110 px piece by their own size.
    if (border == BORDER_BOTTOM) y += kPiece - s.y;
    if (border == BORDER_RIGHT) x += kPiece - s.x;
    whole(t, x, y);
  };
  auto outerBorder = [&] {
    for (int k = 0; k < 3; ++k) {
      edge(BORDER_TOP, k * kPiece, 0);
      edge(BORDER_BOTTOM, k * kPiece, 2 * kPiece);
      edge(BORDER_LEFT, 0, k * kPiece);
      edge(BORDER_RIGHT, 2 * kPiece, k * kPiece);
    }
  };
  auto cross = [&](int cx, int cy) {
    if (m_crossTex) whole(m_crossTex, cx - size(m_crossTex).x / 2, cy - size(m_crossTex).y / 2);
  };

  // A script's letter, or a letter IsComplete reports as complete, shows the full window with
  // waves in all nine cells and only the outer frame.
  if (letter.GetMapLetterType() == IMapLetter::kScriptLetter || letter.IsComplete()) {
    for (int cell = 0; cell < 9; ++cell) waves(cell);
    blit(m_map, 0, 0, m_originX, m_originY, kWindow, kWindow);
    if (letter.GetMapLetterType() == IMapLetter::kScriptLetter) cross(m_cross.x, m_cross.y);
    outerBorder();
  } else {
    const uint16_t held = letter.GetPiecesHeld();
    auto has = [&](int column, int row) {
      // Bit row * 3 + column of the held mask marks a piece. Cells outside the grid count as
      // missing, so outer sides always get a torn edge.
      return column >= 0 && column < 3 && row >= 0 && row < 3 && (held >> (row * 3 + column)) & 1u;
    };
    for (int k = 0; k < 9; ++k) {
      const int column = k % 3, row = k / 3;
      if (!has(column, row)) continue;
      const int x = column * kPiece, y = row * kPiece;
      waves(k);
      // Each piece takes the matching 110 x 110 square of the map, shifted by the window's origin
      // within the texture.
      blit(m_map, x, y, m_originX + x, m_originY + y, kPiece, kPiece);
      if (!has(column, row - 1)) edge(BORDER_TOP, x, y);
      if (!has(column, row + 1)) edge(BORDER_BOTTOM, x, y);
      if (!has(column - 1, row)) edge(BORDER_LEFT, x, y);
      if (!has(column + 1, row)) edge(BORDER_RIGHT, x, y);
    }
  }
  if (letter.GetMapLetterType() == IMapLetter::kTreasureMap) {
    const int piece = letter.GetTreasurePiece();
    // The cross goes at the centre of the treasure's piece only when that piece is held, and this
    // applies to complete maps too.
    if ((letter.GetPiecesHeld() >> piece) & 1u) cross(piece % 3 * kPiece + kPiece / 2, piece / 3 * kPiece + kPiece / 2);
  }
  r->SetTexture(previous);
  r->SetColor(colour);
  r->SetDrawMode(mode);
}
