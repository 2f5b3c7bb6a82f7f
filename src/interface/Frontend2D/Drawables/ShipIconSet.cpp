/*
 * Loads the 17 ship-type sheets once. Each becomes a drawable texture, a white-on-transparent copy
 * for the highlighted look and a bit mask of its opaque pixels. Draw and DrawHighlighted both go
 * through Blit, which turns the heading into a frame, cuts that frame out of the sheet and centres
 * it on the point. HitTest reads the same frame's bits from the mask.
 */
#include "Frontend2D/Drawables/ShipIconSet.h"

#include "Base/TextFormat.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"

namespace {
// Set by each constructor, so Get returns the most recently built set. Only that same set's
// destructor clears it, so destroying an older set leaves a newer one reachable.
CShipIconSet* g_pSet = nullptr;
}

const char* const CShipIconSet::kSheets[kTypes] = {
    "images\\schiffstypen\\00_PINASSE.yor",          "images\\schiffstypen\\01_SCHALUPPE.yor",
    "images\\schiffstypen\\02_BRIGG.yor",            "images\\schiffstypen\\03_BARKE.yor",
    "images\\schiffstypen\\04_PIRATENBARKE.yor",     "images\\schiffstypen\\05_FLEUTE.yor",
    "images\\schiffstypen\\06_HANDELSFLEUTE.yor",    "images\\schiffstypen\\07_KORVETTE.yor",
    "images\\schiffstypen\\08_FREGATTE.yor",         "images\\schiffstypen\\09_MILITAERKORVETTE.yor",
    "images\\schiffstypen\\10_MILITAERFREGATTE.yor", "images\\schiffstypen\\11_GALEONE.yor",
    "images\\schiffstypen\\12_KARACKE.yor",          "images\\schiffstypen\\13_KARAVELLE.yor",
    "images\\schiffstypen\\14_KRIEGSGALEONE.yor",    "images\\schiffstypen\\15_LINIENSCHIFF.yor",
    "images\\schiffstypen\\16_Bonusschiff.yor",
};

CShipIconSet::CShipIconSet() {
  g_pSet = this;
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  // Without a texture manager no sheet is loaded, and HasType is false for every type.
  if (!textures) return;
  for (int type = 0; type < kTypes; ++type) Load(type, *textures);
}

CShipIconSet::~CShipIconSet() {
  if (g_pSet == this) g_pSet = nullptr;
}

CShipIconSet* CShipIconSet::Get() { return g_pSet; }

void CShipIconSet::Load(int type, NSkarnel::ITextureManager& textures) {
  SSheet& sheet = m_sheets[size_t(type)];
  NPlexa::CEngineTexture loaded;
  const NSkarnel::TextureHandle texture = loaded.Load(kSheets[type]);
  if (!texture) return;
  const uint32_t width = textures.GetWidth(texture), height = textures.GetHeight(texture);
  std::vector<uint32_t> pixels(size_t(width) * height);
  // A sheet too small for its 16 frames would have them read beyond its pixels.
  if (width < uint32_t(kSheetSize) || height < uint32_t(kSheetSize) ||
      !textures.ReadPixels(texture, pixels.data(), width * 4))
    return;
  // One bit per pixel plus a spare byte. Opaque means alpha (the top byte) is exactly 0xFF, so
  // half-transparent edge pixels neither hit nor turn white.
  sheet.mask.assign(pixels.size() / 8 + 1, 0);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const bool opaque = (pixels[i] >> 24) == 0xFF;
    if (opaque) sheet.mask[i / 8] = uint8_t(sheet.mask[i / 8] | (1u << (i % 8)));
    pixels[i] = opaque ? 0xFFFFFFFFu : 0u;
  }
  // The highlight is named after the sheet's path with _hl appended. If creating or filling it
  // throws, the exception is released and the type keeps its normal look and mask but draws
  // nothing highlighted.
  try {
    NSkarnel::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    sheet.highlight.Adopt(
        textures.CreateTexture(FormatText("%s_hl", kSheets[type]).c_str(), NSkarnel::kTextureKindPicture, desc),
        &textures);
    textures.WritePixels(sheet.highlight.Get(), pixels.data(), width * 4);
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    sheet.highlight.Release();
  }
  // Shared last, after the mask exists. HasType tests only this texture, so HitTest never reads
  // the mask of a sheet that failed to load.
  sheet.normal.Share(loaded);
  sheet.width = int(width);
}

// Example: heading 0 gives frame 9, heading 7 gives frame 0, and heading 15 gives frame 8.
int CShipIconSet::FrameOf(int heading) { return heading >= 0 && heading < kHeadings ? (heading + 9) % kHeadings : -1; }

bool CShipIconSet::HasType(int type) const {
  return type >= 0 && type < kTypes && bool(m_sheets[size_t(type)].normal);
}

NPlexa::CRect CShipIconSet::FrameSource(int frame) {
  // Frames run row by row, four to a row. Frame 9 has top 200 and left 100, so its source spans
  // 200..300 down and 100..200 across.
  const int top = frame / 4 * kFrameSize, left = frame % 4 * kFrameSize;
  return NPlexa::CRect{top, left, top + kFrameSize, left + kFrameSize};
}

void CShipIconSet::Blit(const NPlexa::CEngineTexture& texture, int type, int heading, NPlexa::CRenderData& render,
                        const NPlexa::CPoint& point) const {
  NSkarnel::IRenderer2D* r = render.Renderer();
  const int frame = FrameOf(heading);
  // The texture must belong to the texture manager the render data uses. The renderer's own
  // texture is put back afterwards.
  if (!r || !texture || frame < 0 || !HasType(type) || texture.Owner() != render.Textures()) return;
  const NPlexa::CRect s = FrameSource(frame);
  const NPlexa::CPoint at = render.Origin() + point - HotSpot();
  const NSkarnel::TextureHandle previous = r->GetTexture();
  r->SetTexture(texture.Get());
  const win::RECT source{s.left, s.top, s.right, s.bottom};
  r->Blit(at.x, at.y, &source);
  r->SetTexture(previous);
}

void CShipIconSet::Draw(int type, int heading, NPlexa::CRenderData& render, const NPlexa::CPoint& point) const {
  if (type >= 0 && type < kTypes) Blit(m_sheets[size_t(type)].normal, type, heading, render, point);
}

void CShipIconSet::DrawHighlighted(int type, int heading, NPlexa::CRenderData& render,
                                   const NPlexa::CPoint& point) const {
  if (type >= 0 && type < kTypes) Blit(m_sheets[size_t(type)].highlight, type, heading, render, point);
}

NPlexa::CRect CShipIconSet::GetFrameRect(int /*type*/, int /*heading*/) const {
  const NPlexa::CPoint hot = HotSpot();
  return NPlexa::CRect{hot.y, hot.x, hot.y + kFrameSize, hot.x + kFrameSize};
}

bool CShipIconSet::HitTest(int type, int heading, const NPlexa::CPoint& point) const {
  const int frame = FrameOf(heading);
  if (frame < 0 || !HasType(type)) return false;
  if (point.x < 0 || point.y < 0 || point.x >= kFrameSize || point.y >= kFrameSize) return false;
  const SSheet& sheet = m_sheets[size_t(type)];
  const NPlexa::CRect s = FrameSource(frame);
  // Example: frame 9, point (10, 20), sheet width 400 gives bit (200 + 20) * 400 + 110 = 88110.
  const size_t bit = size_t(s.top + point.y) * size_t(sheet.width) + size_t(s.left + point.x);
  return (sheet.mask[bit / 8] >> (bit % 8)) & 1u;
}
