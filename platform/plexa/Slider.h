#pragma once
// A slider (vertical unless "horizontal"): a track with a decrease and an increase button at
// its ends and a drag button between them. The value lies in [min, max]; the buttons change
// it by the increment (repeating while held), a press on the track by a page, and dragging
// sets it directly. Changes the player makes emit the value signal; SetValue does not.

#include <string>

#include "plexa/Button.h"
#include "plexa/SigC.h"

namespace NPlexa {

class CSlider : public CDrawable {
 public:
  CSlider(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  ~CSlider() override;
  const char* ClassName() const override { return "CSlider"; }

  // Sets the range (swapped when given reversed) and keeps the value inside it.
  void SetRange(int min, int max);
  int Min() const { return m_min; }
  int Max() const { return m_max; }
  void SetValue(int value);
  int Value() const { return m_value; }
  sigc::signal<void(int)>& SignalValueChanged() { return m_valueChanged; }
  // Emitted with the value when a drag of the drag button ends.
  sigc::signal<void(int)>& SignalReleased() { return m_released; }
  // Set while the drag button is dragged: by the mouse, or by a derived slider that drags in
  // a way of its own.
  bool IsDragging() const { return m_dragging; }
  void SetDragging(bool dragging) { m_dragging = dragging; }

  // The step of the buttons and the wheel, from the range: a fifth of it, 1 to 32.
  void RecalcIncrement();
  int UpIncrement() const { return m_increment; }
  int DownIncrement() const { return m_increment; }
  void SetIncrement(int increment) { m_increment = increment > 0 ? increment : 1; }
  // Puts the drag button where the value says.
  void RecalcDragbutton();

  CButton* DecreaseButton() const { return m_decrease; }
  CButton* IncreaseButton() const { return m_increase; }
  CButton* DragButton() const { return m_drag; }
  // How often a held press on the track pages on.
  void SetBackgroundRepeatRate(uint32_t milliseconds) { m_trackRate = milliseconds; }
  bool IsHorizontal() const { return m_horizontal; }

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  bool EventFilter(CObject* target, CEvent* event) override;
  bool OnMouseDown(CMouseEvent* event) override;
  bool OnMouseUp(CMouseEvent* event) override;
  bool OnMouseWheel(CMouseEvent* event) override;
  void OnCaptureLost() override;
  void OnTimer(CTimerEvent* event) override;
  void OnResize() override;
  void OnShow() override;
  void OnDraw(CRenderData& render) override;

 private:
  void Layout();
  void Change(int value);
  int Along(CPoint point) const;  // the point's place along the track, relative to the slider
  void ApplyPictures();
  void StopTrackRepeat();

  CButton* m_decrease;
  CButton* m_increase;
  CButton* m_drag;
  sigc::signal<void(int)> m_valueChanged;
  sigc::signal<void(int)> m_released;
  int m_min = 0, m_max = 100, m_value = 0;
  int m_increment = 1;
  bool m_horizontal = false;
  int m_arrowSize = 0;  // 0: as wide as the slider
  int m_dragSize = 0;
  std::string m_decImage, m_incImage, m_dragImage;
  uint32_t m_trackColor = 0xFF3B2A1Au;
  uint32_t m_trackRate = 200;
  uint32_t m_trackTimer = 0;
  int m_trackDirection = 0;
  bool m_dragging = false;
  int m_grab = 0;
};

}  // namespace NPlexa
