#pragma once
// A button: a face picture with up to four looks stacked in rows (normal, pressed,
// highlighted, disabled; "looks" says how many rows the picture has), or a plain panel, drawn
// in the button's colour value, and a caption. It keeps a look state: 0 disabled, 1 normal,
// 2 pressed, 3 highlighted, 4 pressed and highlighted, 5 disabled and pressed. A click is
// emitted when the button is released over itself; a repeating button clicks when pressed and
// then at its rate while held. A toggle button flips its checked state on each click.

#include <cstdint>
#include <string>

#include "plexa/SigC.h"
#include "plexa/Static.h"

namespace NPlexa {

class CButton : public CStatic {
 public:
  enum ELook { LOOK_DISABLED = 0, LOOK_NORMAL = 1, LOOK_PRESSED = 2, LOOK_HIGHLIGHTED = 3,
               LOOK_PRESSED_HIGHLIGHTED = 4, LOOK_DISABLED_PRESSED = 5 };

  CButton(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  ~CButton() override;
  const char* ClassName() const override { return "CButton"; }

  sigc::signal<void()>& SignalClicked() { return m_clicked; }
  // Carries the new checked state.
  sigc::signal<void(bool)>& SignalToggled() { return m_toggled; }
  sigc::connection ConnectClicked(const sigc::slot<void()>& slot) { return m_clicked.connect(slot); }

  // The caption for every look.
  void SetCaption(const std::u16string& text) { m_caption = text; }
  const std::u16string& Caption() const { return m_caption; }
  void SetFontName(const std::string& font) { m_font = font; }
  const std::string& FontName() const { return m_font; }
  void SetTextColor(uint32_t argb) { m_textColor = argb; }
  // The part of the button the caption is centred in (button coordinates); an empty one is
  // the whole button.
  void SetCaptionArea(const CRect& area) { m_captionArea = area; }
  const CRect& CaptionArea() const { return m_captionArea; }

  bool IsToggle() const { return m_toggle; }
  void SetToggle(bool toggle) { m_toggle = toggle; }
  bool IsChecked() const { return m_checked; }
  // For a toggle button only: sets the checked state and, while enabled, the look (pressed or
  // normal). Emits nothing.
  void SetChecked(bool checked);

  int State() const { return m_look; }
  void SetState(int look);
  // The colour value the face is drawn in.
  uint32_t ColorValue() const { return m_colorValue; }
  void SetColorValue(uint32_t argb) { m_colorValue = argb; }

  void Repeat(bool on) { m_repeat = on; }
  bool IsRepeat() const { return m_repeat; }
  void RepeatDelay(uint32_t milliseconds) { m_repeatDelay = milliseconds; }
  void RepeatRate(uint32_t milliseconds) { m_repeatRate = milliseconds; }

  // Clicks as if the player had.
  void Click();

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  bool OnMouseDown(CMouseEvent* event) override;
  bool OnMouseUp(CMouseEvent* event) override;
  bool OnMouseMove(CMouseEvent* event) override;
  void OnEnter() override;
  void OnLeave() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCaptureLost() override;
  void OnTimer(CTimerEvent* event) override;
  void OnDraw(CRenderData& render) override;

 private:
  int RestingLook(bool over) const;
  void StopRepeat();

  sigc::signal<void()> m_clicked;
  sigc::signal<void(bool)> m_toggled;
  std::u16string m_caption;
  std::string m_font = "FONT_BUTTON";
  uint32_t m_textColor = 0, m_disabledTextColor = 0x90404040u;
  uint32_t m_colorValue = 0xFFFFFFFFu;
  int m_looks = 1;
  CRect m_captionArea;
  int m_look = LOOK_NORMAL;
  bool m_toggle = false, m_checked = false;
  bool m_pressed = false, m_over = false;
  bool m_repeat = false;
  uint32_t m_repeatDelay = 400, m_repeatRate = 100;
  uint32_t m_repeatTimer = 0;
};

}  // namespace NPlexa
