/*
 * Builds a frame of any size from nine texture-page parts. SetPart and LoadProperties fill the
 * slots, and every slot change, copy and resize reruns Layout for the current size. Layout places
 * the corners at their part sizes and fits the edges between them. The centre fills what is left.
 * OnDraw then draws each filled slot's part into its rectangle, shifted to the drawable's origin.
 */
#include "Frontend2D/Drawables/StretchBg.h"

#include <algorithm>

#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"

const std::string& CStretchBg::StaticClassName() {
  static const std::string name = "CStretchBg";
  return name;
}

CStretchBg::CStretchBg(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  // -1 marks an empty slot, which Layout does not place and OnDraw skips.
  m_parts.fill(-1);
}

void CStretchBg::SetPart(int slot, const std::string& page, int part) {
  // A slot outside 0..8 is ignored, with no layout pass.
  if (slot < 0 || slot >= kSlots) return;
  if (page.empty() || part < 0) {
    m_pages[size_t(slot)].Reset();
    m_parts[size_t(slot)] = -1;
  } else {
    NPlexa::CTexturePageRef loaded;
    loaded.Adopt(NPlexa::g_pResMgr->CreatePage(page.c_str()));
    // A throw here comes before any member changes, so the slot and the layout stay as they were.
    loaded->GetPartRect(part);  // throws for a page that did not load or a part it lacks
    m_pages[size_t(slot)] = loaded;
    m_parts[size_t(slot)] = part;
  }
  Layout(Width(), Height());
}

bool CStretchBg::LoadProperties(NPlexa::CPlexaFile& file) {
  if (!CDrawable::LoadProperties(file)) return false;
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string key = "slot" + std::to_string(slot);
    if (!file.Has(key.c_str())) continue;
    const std::string value = file.GetString(key.c_str());
    // Split at the last comma: "images/pages/frame.page,4" gives page "images/pages/frame.page"
    // and part 4. Without a comma both are empty, and the value is rejected. The part must parse
    // within 0..kMaxParts-1.
    const size_t comma = value.rfind(',');
    const std::string page = comma == std::string::npos ? "" : value.substr(0, comma);
    long long part = -1;
    const std::string number = comma == std::string::npos ? "" : value.substr(comma + 1);
    if (page.empty() || !NPlexa::ParseInteger(number, 0, NPlexa::CTexturePage::kMaxParts - 1, part)) {
      file.Error(key + " takes a texture page and a part index, as in \"images/pages/frame.page,4\"");
      return false;
    }
    try {
      SetPart(slot, page, int(part));
    } catch (const CException& e) {
      // Reports the failing slot with its raw value, and loading stops at that slot.
      file.Error(key + ": " + e.Text() + " ('" + value + "')");
      return false;
    }
  }
  // Slots without a key keep their state. Any error the file recorded still makes loading fail.
  return !file.Failed();
}

void CStretchBg::Copy(NPlexa::CDrawable* target) const {
  CDrawable::Copy(target);
  auto* t = dynamic_cast<CStretchBg*>(target);
  if (!t) return;
  // The target shares the page references and is then laid out for its own size, not this one's.
  t->m_pages = m_pages;
  t->m_parts = m_parts;
  t->Layout(t->Width(), t->Height());
}

void CStretchBg::OnResize() {
  CDrawable::OnResize();
  Layout(Width(), Height());
}

void CStretchBg::Layout(int W, int H) {
  using NPlexa::CRect;
  // Rectangles here are {top, left, bottom, right}, as the corners show. For W 100, H 80, 10 by 10
  // corners and a top edge part 8 high, the top edge becomes {0, 10, 8, 90} and the centre {10,
  // 10, 70, 90}.
  auto size = [&](int slot, int& w, int& h) {
    const CRect& r = m_pages[size_t(slot)]->GetPartRect(m_parts[size_t(slot)]);
    w = r.AbsWidth();
    h = r.AbsHeight();
  };
  auto set = [&](int slot, const CRect& rect) {
    if (m_parts[size_t(slot)] != -1) m_rects[size_t(slot)] = rect;
  };
  auto width = [&](int slot) { return m_rects[size_t(slot)].AbsWidth(); };
  auto height = [&](int slot) { return m_rects[size_t(slot)].AbsHeight(); };
  int w[kSlots] = {}, h[kSlots] = {};
  for (int s = 0; s < kSlots; ++s)
    if (m_parts[size_t(s)] != -1) size(s, w[s], h[s]);
  set(0, CRect{0, 0, h[0], w[0]});
  set(2, CRect{0, W - w[2], h[2], W});
  set(1, CRect{0, width(0), h[1], W - width(2)});
  set(6, CRect{H - h[6], 0, H, w[6]});
  set(8, CRect{H - h[8], W - w[8], H, W});
  // The centre starts at the smaller top and left corner sizes and spans the larger remaining
  // extent, so uneven corners leave no gap.
  const int top = std::min(height(0), height(2)), left = std::min(width(0), width(6));
  set(4, CRect{top, left, top + std::max(H - height(0) - height(6), H - height(2) - height(8)),
               left + std::max(W - width(0) - width(2), W - width(6) - width(8))});
  set(3, CRect{height(0), 0, H - height(6), w[3]});
  set(5, CRect{height(2), W - w[5], H - height(8), W});
  set(7, CRect{H - h[7], width(6), H, W - width(8)});
}

void CStretchBg::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  const uint32_t mode = r->GetDrawMode();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  // A slot is drawn only when it is filled and its page reference is set.
  for (int s = 0; s < kSlots; ++s)
    if (m_parts[size_t(s)] != -1 && m_pages[size_t(s)])
      m_pages[size_t(s)]->DrawPart(r, m_parts[size_t(s)], m_rects[size_t(s)].Offsetted(render.Origin()));
  r->SetDrawMode(mode);
}
