/*
 * Draws one convoy marker and handles its hits and clicks. OnCreate maps the pictures, takes the
 * box size from the background and calls Layout, which sizes the drawable from the ship icon's
 * frame for the current sheet and heading, the box height and a per-sheet extra height;
 * SetShipSheet and SetDirection lay out again. Clicks count only at full opacity, so a fade from
 * FadeIn or FadeOut blocks them until it ends. Each OnDraw advances the fader, draws icon, box,
 * flag, marking and count, overlays the flash and the hover frame, then steps the flash.
 */
#include "Frontend2D/Drawables/SeekarteSchiff.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/PlayerLogo.h"
#include "Frontend2D/Drawables/RenderModes.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "plexa/Event.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"

const int CSeekarteSchiff::kExtraHeight[kSheets] = {50, 75, 60, 60, 65, 70, 75, 80, 70, 80, 80, 85, 80, 70, 70, 80, 80};
const char* const CSeekarteSchiff::kNationPictures[5] = {
    "imagesSD\\Cv2_Seekarte_SchiffInfo_England.yor", "imagesSD\\Cv2_Seekarte_SchiffInfo_Frankreich.yor",
    "imagesSD\\Cv2_Seekarte_SchiffInfo_Holland.yor", "imagesSD\\Cv2_Seekarte_SchiffInfo_Spanien.yor",
    "imagesSD\\Cv2_Seekarte_SchiffInfo_Pirat.yor"};

const std::string& CSeekarteSchiff::StaticClassName() {
  static const std::string name = "CSeekarteSchiff";
  return name;
}

CSeekarteSchiff::CSeekarteSchiff(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

CSeekarteSchiff::~CSeekarteSchiff() = default;

void CSeekarteSchiff::OnCreate() {
  CDrawable::OnCreate();
  for (int i = 0; i < 5; ++i) m_nations[i].Map(kNationPictures[i]);
  m_background.Map("imagesSD\\Cv2_Seekarte_SchiffInfoBg.yor");
  m_hostile.Map("imagesSD\\Cv2_Seekarte_SchiffInfo_Boese.yor");
  m_bright.Map("imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor");
  // CRect is top, left, bottom, right here, so this is a rectangle of the background's height and
  // width at the origin.
  m_box = NPlexa::CRect{0, 0, m_background.Height(), m_background.Width()};
  Layout();
}

void CSeekarteSchiff::OnDestroy() {
  ReleaseLogo();
  CDrawable::OnDestroy();
}

void CSeekarteSchiff::Layout() {
  m_boxPos.y = 3;
  // Without the icon set the frame falls back to a kFrameSize square.
  int fw = CShipIconSet::kFrameSize, fh = CShipIconSet::kFrameSize;
  if (const CShipIconSet* icons = CShipIconSet::Get()) {
    const NPlexa::CRect frame = icons->GetFrameRect(m_sheet, m_direction);
    fw = frame.AbsWidth();
    fh = frame.AbsHeight();
  }
  const int extra = m_sheet >= 0 && m_sheet < kSheets ? kExtraHeight[m_sheet] : 0;
  const int bw = m_box.AbsWidth(), bh = m_box.AbsHeight();
  // The hot spot is the frame's horizontal centre, half the sheet's extra height below the box:
  // sheet 0 with a box 20 high gives y 20 + 25 = 45 and a drawable 70 high. The icon frame is
  // centred on it and the box centred over the frame's width.
  m_hotSpot = NPlexa::CPoint{fw / 2, bh + extra / 2};
  m_iconOrigin = m_hotSpot - NPlexa::CPoint{fw / 2, fh / 2};
  m_boxPos.x = (fw - bw) / 2;
  SetSize(fw, bh + extra);
}

void CSeekarteSchiff::SetShipSheet(int32_t sheet) {
  // An out-of-range sheet is ignored and the old one kept.
  if (sheet < 0 || sheet >= kSheets || sheet == m_sheet) return;
  m_sheet = sheet;
  Layout();
}

void CSeekarteSchiff::SetDirection(int32_t direction) {
  if (direction == m_direction) return;
  m_direction = direction;
  Layout();
}

void CSeekarteSchiff::Flash(uint16_t milliseconds) {
  // The pulse restarts from dark only when no flash runs; a call during a flash only resets the
  // remaining time.
  if (m_flashTime == 0) m_flashPulse = 0;
  m_flashTime = milliseconds;
}

NPlexa::CPoint CSeekarteSchiff::GetHotSpot() const {
  return m_sheet >= 0 && m_sheet < kSheets ? m_hotSpot : NPlexa::CPoint{};
}

void CSeekarteSchiff::SetNation(int32_t nation) {
  if (nation == m_nation) return;
  m_nation = nation;
  m_logoShown = false;
  // The logo shows only once CPlayerLogo::Get has given a nonzero handle, and that success is
  // kept. Nations 0 to 4 pick a flag; any other value, the player included, leaves m_flag as it
  // was.
  if (nation == kPlayer) {
    if (!m_logoLoaded) m_logoLoaded = CPlayerLogo::Get() != 0;
    m_logoShown = m_logoLoaded;
  } else if (nation >= 0 && nation <= 4) {
    m_flag = nation;
  }
}

void CSeekarteSchiff::ReleaseLogo() {
  // The texture is the chart's shared one: the marker only lets go of its claim.
  if (!m_logoLoaded) return;
  m_logoLoaded = m_logoShown = false;
  // Resetting the nation lets the next SetNation(kPlayer) pass the equality check and try the logo
  // again.
  m_nation = -1;
}

void CSeekarteSchiff::FadeOut() {
  m_fader.Start(int32_t(GetAlpha()), 0, 1000, false, 0);
  // The fader's values drive the alpha; while it is below 255, HitPart and OnMouseDown ignore
  // clicks.
  m_fader.SignalValue().connect([this](int32_t v) { SetAlpha(uint32_t(v)); });
  m_fader.SignalFinished().connect([this] { SignalFadeFinished.emit(); });
}

void CSeekarteSchiff::FadeIn() {
  m_fader.Start(int32_t(GetAlpha()), 255, 1000, false, 0);
  m_fader.SignalValue().connect([this](int32_t v) { SetAlpha(uint32_t(v)); });
  m_fader.SignalFinished().connect([this] { SignalFadeFinished.emit(); });
}

NPlexa::CRect CSeekarteSchiff::BoxRect() const {
  return NPlexa::CRect{m_boxPos.y, m_boxPos.x, m_boxPos.y + m_box.AbsHeight(), m_boxPos.x + m_box.AbsWidth()};
}

int CSeekarteSchiff::HitPart(const NPlexa::CPoint& p) const {
  if (m_opacity != 0xFF000000u) return 0;
  const int bw = m_box.AbsWidth(), bh = m_box.AbsHeight();
  // The box is tested first with strict bounds, so it wins where it overlaps the icon and its edge
  // pixels miss; the 3 matches m_boxPos.y from Layout.
  if (p.x > m_boxPos.x && p.x < m_boxPos.x + bw && p.y > 3 && p.y < 3 + bh) return 2;
  const CShipIconSet* icons = CShipIconSet::Get();
  if (icons && icons->HitTest(m_sheet, m_direction, p - m_iconOrigin)) return 1;
  return 0;
}

void CSeekarteSchiff::OnHit(NPlexa::CHitEvent* event) {
  if (HitPart(event->Point() - AbsPos()) != 0) event->SetHit(true);
}

bool CSeekarteSchiff::OnMouseDown(NPlexa::CMouseEvent* event) {
  // A translucent marker still swallows the press. Left wins when both buttons are down.
  if (m_opacity != 0xFF000000u) return true;
  if (event->Buttons() & NPlexa::MOUSE_LEFT)
    SignalShipClicked.emit();
  else if (event->Buttons() & NPlexa::MOUSE_RIGHT)
    SignalShipRightClicked.emit();
  return true;
}

bool CSeekarteSchiff::OnMouseUp(NPlexa::CMouseEvent*) { return true; }

NPlexa::CPoint CSeekarteSchiff::CountOffset(int32_t count) {
  const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kCountFont);
  const int tw = font ? font->LineWidth(FormatNumber(count, false)) : 0;
  // Centres the text in the 14-pixel slot: width 8 gives x 3; width 14 or more gives 0 or less,
  // moved one further left (width 20 gives -4). Without the font the width counts as 0 and x is 7.
  NPlexa::CPoint t{(14 - tw) / 2, 10};
  if (t.x <= 0) t.x -= 1;
  return t;
}

void CSeekarteSchiff::StepFlash(uint32_t e) {
  if (m_flashTime == 0) return;
  // The time runs down and stops at 0. The pulse keeps a falling flag in bit 15 and a brightness
  // of 0 to 255 below it, moving e/2 per step: at 16 ms a frame it climbs 8 a frame, turns to
  // falling at 255 and back to rising at 0.
  m_flashTime = m_flashTime <= e ? 0 : uint16_t(m_flashTime - e);
  const bool falling = (m_flashPulse & 0x8000) != 0;
  int v = m_flashPulse & 0x7FFF;
  if (falling) {
    v -= int(e / 2);
    m_flashPulse = v <= 0 ? 0 : uint16_t(0x8000 | v);
  } else {
    v += int(e / 2);
    m_flashPulse = v >= 255 ? uint16_t(0x8000 | 255) : uint16_t(v);
  }
}

void CSeekarteSchiff::OnDraw(NPlexa::CRenderData& render) {
  // The fader advances before any early return, so a fade runs on even when nothing is drawn.
  if (m_fader.State() != CValueAnimator::STATE_IDLE) m_fader.Update();
  const CShipIconSet* icons = CShipIconSet::Get();
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (m_sheet < 0 || m_sheet >= kSheets) return;
  if (!r) {
    // Without a renderer the flash still runs down.
    StepFlash(render.FrameTime());
    return;
  }
  CRenderStateGuard guard(r);
  const NPlexa::CPoint o = render.Origin();
  const uint32_t a = m_opacity;
  const int bw = m_box.AbsWidth(), bh = m_box.AbsHeight();
  SetRenderMode(r, 7);
  r->SetColor(a | 0x00FFFFFFu);
  if (icons) icons->Draw(m_sheet, m_direction, render, m_hotSpot);
  const NPlexa::CPoint b = o + m_boxPos;
  m_background.Draw(r, b.x, b.y);
  // The player's box gets a blue fill at no more than half the marker's opacity.
  if (!m_bPlainBox && m_nation == kPlayer) FillFlat(r, b.x + 1, b.y + 1, bw - 2, bh - 2, (a & 0x7F000000u) | 0x000000FFu);
  r->SetColor(a | 0x00FFFFFFu);
  const NPlexa::CPoint f = b + NPlexa::CPoint{2, 2};
  // A shown logo wins over the flag; DrawTexture changes the render state, so mode and colour are
  // set again.
  if (const NSkarnel::TextureHandle logo = m_logoShown ? CPlayerLogo::Get() : 0) {
    render.DrawTexture(logo, NPlexa::CRect{f.y, f.x, f.y + 13, f.x + 15}, nullptr, a | 0x00FFFFFFu);
    SetRenderMode(r, 7);
    r->SetColor(a | 0x00FFFFFFu);
  } else if (m_flag >= 0 && m_flag <= 4) {
    m_nations[m_flag].Draw(r, f.x, f.y);
  }
  // The marking slot sits 18 right and 2 down in the box, the 14-pixel slot CountOffset centres
  // the count in.
  const NPlexa::CPoint g = m_boxPos + NPlexa::CPoint{18, 2};
  if (m_nation == kPlayer) {
    FillFlat(r, o.x + g.x, o.y + g.y, 14, 13, ((GetAlpha() & 0xE1) << 24) | 0x000000FFu);
    r->SetColor(a | 0x00FFFFFFu);
  } else if (m_bHostile) {
    m_hostile.Draw(r, o.x + g.x, o.y + g.y);
  } else if (m_bBright) {
    m_bright.Draw(r, o.x + g.x, o.y + g.y);
  }
  if (const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kCountFont)) {
    const std::u16string text = FormatNumber(m_count, false);
    const NPlexa::CPoint t = o + g + CountOffset(m_count) - NPlexa::CPoint{0, font->Ascent()};
    // The count is white on a hostile marking, white over a dark shadow for the player, else drawn
    // in m_opacity, which has no colour bits.
    if (m_bHostile) {
      font->Draw(render, text, t, a | 0x00FFFFFFu);
    } else if (m_nation == kPlayer) {
      font->Draw(render, text, t + NPlexa::CPoint{1, 1}, a);
      font->Draw(render, text, t, a | 0x00FFFFFFu);
    } else {
      font->Draw(render, text, t, a);
    }
  }
  r->SetColor(a | 0x00FFFFFFu);
  // The flash brightens icon and box with the pulse as alpha.
  if (m_flashTime != 0) {
    SetRenderMode(r, 7);
    r->SetColor(uint32_t(m_flashPulse & 0xFF) << 24 | 0x00FFFFFFu);
    if (icons) icons->DrawHighlighted(m_sheet, m_direction, render, m_hotSpot);
    FillFlat(r, b.x + 2, b.y + 2, bw - 4, bh - 4, uint32_t(m_flashPulse & 0xFF) << 24 | 0x00FFFFFFu);
  }
  StepFlash(render.FrameTime());
  if (m_bHover) {
    // The frame is closed by repeating the first corner at the end.
    const NSkarnel::FPoint strip[5] = {{float(b.x + 2), float(b.y + 2)},
                                       {float(b.x + bw - 1), float(b.y + 2)},
                                       {float(b.x + bw - 1), float(b.y + bh - 1)},
                                       {float(b.x + 2), float(b.y + bh - 1)},
                                       {float(b.x + 2), float(b.y + 2)}};
    SetRenderMode(r, 6);
    r->SetTexture(0);
    r->SetColor(a | 0x0000FFFFu);
    r->DrawLineStrip(strip, 5);
  }
}
