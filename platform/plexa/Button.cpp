/*
 * Drives a button's look, clicks and repeat timer from mouse, hover, enable and timer events. It
 * draws either rows of a face picture or a tinted panel, with a centred caption. m_pressed marks a
 * press that began on the button and m_over whether the pointer is on it. Whenever no press
 * decides the look, RestingLook derives it from the enabled, checked and hover state. A repeating
 * button's timer first fires after m_repeatDelay and then every m_repeatRate.
 */
#include "plexa/Button.h"

#include <algorithm>

#include "plexa/ContextObject.h"
#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Text.h"
#include "plexa/WindowManager.h"

namespace NPlexa {

CButton::CButton(std::string name, CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

CButton::~CButton() { StopRepeat(); }

void CButton::StopRepeat() {
  // The timer is removed only when a client context exists, but the id is cleared either way so no
  // later tick matches it.
  if (m_repeatTimer)
    if (CSkarnelClient* client = CContextObject::Context()) client->GetTimerManager().RemoveTimer(m_repeatTimer);
  m_repeatTimer = 0;
}

int CButton::RestingLook(bool over) const {
  if (!IsEnabled()) return m_checked ? LOOK_DISABLED_PRESSED : LOOK_DISABLED;
  if (m_checked) return over ? LOOK_PRESSED_HIGHLIGHTED : LOOK_PRESSED;
  return over ? LOOK_HIGHLIGHTED : LOOK_NORMAL;
}

void CButton::SetState(int look) { m_look = std::clamp(look, 0, 5); }

void CButton::SetChecked(bool checked) {
  if (!m_toggle) return;
  m_checked = checked;
  if (IsEnabled()) m_look = checked ? LOOK_PRESSED : LOOK_NORMAL;
}

void CButton::Click() {
  CWindowManager::CBusy busy;  // a handler may close the screen of this very button
  if (m_toggle) {
    // The state flips before the signals, so both toggled and clicked handlers see the new state;
    // toggled fires first.
    m_checked = !m_checked;
    m_look = RestingLook(m_over);
    m_toggled.emit(m_checked);
  }
  m_clicked.emit();
}

bool CButton::OnMouseDown(CMouseEvent* event) {
  if (!(event->Buttons() & MOUSE_LEFT) || !IsEnabled()) return false;
  m_pressed = true;
  m_over = true;
  m_look = LOOK_PRESSED;
  // A repeating button clicks at once on the press and again from its timer; it does not click on
  // release.
  if (m_repeat) {
    StopRepeat();
    if (CSkarnelClient* client = CContextObject::Context())
      m_repeatTimer = client->GetTimerManager().SetTimer(this, m_repeatDelay, true);
    m_clicked.emit();
  }
  return true;
}

bool CButton::OnMouseMove(CMouseEvent* event) {
  if (!m_pressed) return false;
  m_over = AbsRect().Contains(event->Point());
  // Dragging off a held button shows its resting look; dragging back shows it pressed again.
  m_look = m_over ? LOOK_PRESSED : RestingLook(false);
  return true;
}

bool CButton::OnMouseUp(CMouseEvent* event) {
  if (!(event->Buttons() & MOUSE_LEFT) || !m_pressed) return false;
  m_pressed = false;
  StopRepeat();
  m_over = AbsRect().Contains(event->Point());
  m_look = RestingLook(m_over);
  if (m_over && IsEnabled() && !m_repeat) Click();
  return true;
}

void CButton::OnTimer(CTimerEvent* event) {
  if (event->Id() != m_repeatTimer) return;
  if (!m_pressed || !IsEnabled()) {
    StopRepeat();
    return;
  }
  // Later ticks follow at the repeat rate; while the pointer is off the button they keep coming
  // without clicking.
  if (CSkarnelClient* client = CContextObject::Context()) client->GetTimerManager().ChangeTimer(m_repeatTimer, m_repeatRate);
  if (m_over) m_clicked.emit();
}

void CButton::OnEnter() {
  m_over = true;
  if (!m_pressed) m_look = RestingLook(true);
}

void CButton::OnLeave() {
  m_over = false;
  if (!m_pressed) m_look = RestingLook(false);
}

void CButton::OnEnable() { m_look = RestingLook(m_over); }
void CButton::OnDisable() {
  m_pressed = false;
  StopRepeat();
  m_look = RestingLook(false);
}

void CButton::OnCaptureLost() {
  m_pressed = false;
  StopRepeat();
  m_look = RestingLook(m_over);
}

bool CButton::LoadProperties(CPlexaFile& file) {
  if (!CStatic::LoadProperties(file)) return false;
  m_caption = file.GetText("caption", m_caption);
  m_font = file.GetString("font", m_font);
  m_textColor = file.GetColor("textcolor", m_textColor);
  m_disabledTextColor = file.GetColor("disabledcolor", m_disabledTextColor);
  m_colorValue = file.GetColor("value", m_colorValue);
  m_looks = file.GetInt("looks", m_looks, 1, 6);
  m_captionArea = file.GetRect("textarea", m_captionArea);
  // Toggle follows the flag's presence, but repeat is only switched on here, so an earlier setting
  // survives a file without the flag.
  m_toggle = file.HasFlag("toggle");
  if (file.HasFlag("repeat")) m_repeat = true;
  m_repeatDelay = uint32_t(file.GetInt("repeatdelay", int(m_repeatDelay), 1, 10000));
  m_repeatRate = uint32_t(file.GetInt("repeatrate", int(m_repeatRate), 1, 10000));
  m_look = RestingLook(false);
  return !file.Failed();
}

bool CButton::SaveProperties(CPlexaFile& file) const {
  CStatic::SaveProperties(file);
  if (!m_caption.empty()) file.Set("caption", Utf16ToUtf8(m_caption));
  file.Set("font", m_font);
  if (m_textColor) file.Set("textcolor", FormatColor(m_textColor));
  file.Set("value", FormatColor(m_colorValue));
  if (m_looks != 1) file.Set("looks", std::to_string(m_looks));
  if (!m_captionArea.IsEmpty())
    file.Set("textarea", std::to_string(m_captionArea.left) + "," + std::to_string(m_captionArea.top) + "," +
                             std::to_string(m_captionArea.Width()) + "," + std::to_string(m_captionArea.Height()));
  if (m_toggle) file.SetFlag("toggle");
  if (m_repeat) file.SetFlag("repeat");
  return true;
}

void CButton::Copy(CDrawable* target) const {
  CStatic::Copy(target);
  auto* t = dynamic_cast<CButton*>(target);
  if (!t) return;
  t->m_caption = m_caption;
  t->m_font = m_font;
  t->m_textColor = m_textColor;
  t->m_disabledTextColor = m_disabledTextColor;
  t->m_colorValue = m_colorValue;
  t->m_looks = m_looks;
  t->m_captionArea = m_captionArea;
  t->m_toggle = m_toggle;
  t->m_checked = m_checked;
  t->m_repeat = m_repeat;
  t->m_repeatDelay = m_repeatDelay;
  t->m_repeatRate = m_repeatRate;
  // The copy gets the checked state but no press, hover or timer, and its look is recomputed as
  // not hovered.
  t->m_look = t->RestingLook(false);
}

void CButton::OnDraw(CRenderData& render) {
  const CRect box = AbsRect();
  // The face's row of the picture for the look: normal, pressed, highlighted, disabled.
  static const int kRowOfLook[6] = {3, 0, 1, 2, 1, 3};
  int row = kRowOfLook[m_look];
  // A row the picture lacks falls back to row 0: with looks 2, highlighted (row 2) shows row 0.
  if (row >= m_looks) row = (row == 1 && m_looks > 1) ? 1 : 0;
  if (HasPicture()) {
    if (PictureReady()) {
      const CRect size = PictureSize();
      // With a picture 120 high and 4 looks, each row is 30, so the pressed row takes y 30 to 60.
      const int rowHeight = size.Height() / m_looks;
      const CRect part = CRect::At(0, row * rowHeight, size.Width(), rowHeight);
      DrawPicture(render, box, m_colorValue, &part);
    }
  } else {
    // A plain panel: a warm wood tone with a light and a dark edge, darker while pressed.
    const bool down = m_look == LOOK_PRESSED || m_look == LOOK_PRESSED_HIGHLIGHTED || m_look == LOOK_DISABLED_PRESSED;
    const uint32_t face = m_look == LOOK_DISABLED ? 0xFF8A8070u
                          : down                  ? 0xFF6B4A2Au
                          : m_look == LOOK_HIGHLIGHTED ? 0xFFA27448u
                                                       : 0xFF8E6238u;
    auto tint = [&](uint32_t c) {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8)
        out |= (((c >> shift) & 0xFF) * ((m_colorValue >> shift) & 0xFF) / 255) << shift;
      return out;
    };
    render.FillRect(box, tint(face));
    render.DrawFrame(box, tint(down ? 0xFF3A2614u : 0xFFD8B890u));
    render.DrawFrame(CRect{box.top + 1, box.left + 1, box.bottom, box.right}, tint(0x60000000u));
  }
  if (m_caption.empty()) return;
  CFont* font = g_pFontMgr->GetFont(m_font);
  if (!font) return;
  const CPoint size = font->GetStrSize(m_caption);
  const bool down = m_look == LOOK_PRESSED || m_look == LOOK_PRESSED_HIGHLIGHTED;
  const CRect area = m_captionArea.IsEmpty() ? box : m_captionArea.Offsetted(CPoint{box.left, box.top});
  // Centred by integer halves: a 100-wide area and 60-wide text start 20 in. While pressed, the
  // text shifts one pixel right and down, except in the disabled pressed look.
  const int x = area.left + (area.Width() - size.x) / 2 + (down ? 1 : 0);
  const int y = area.top + (area.Height() - size.y) / 2 + (down ? 1 : 0);
  // A text colour of 0 falls back to the font's colour, which is also why SaveProperties writes it
  // only when set.
  const uint32_t colour = !IsEnabled() ? m_disabledTextColor : m_textColor ? m_textColor : font->Color();
  font->Draw(render, m_caption, CPoint{x, y}, colour);
}

}  // namespace NPlexa
