#pragma once
// The slider with which the player chooses how many units of goods move between two sides (a
// ship and a town), or one amount within limits. It is dragged by the horizontal movement of
// the cursor, not by the cursor's place on the track: an owner pops it up under the cursor
// and starts the drag, and one pixel of movement is one step of the position (0 to 200, the
// neutral middle at 100 when two-sided). It reports amounts through signals and carries
// copies of five templates (an icon, the two numbers and two labels) that move with it.

#include "plexa/Slider.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"

class CTransferSlider : public NPlexa::CSlider, public virtual SigC::Object {
 public:
  static constexpr int kMiddle = 100;
  static constexpr uint32_t kFlaggedColor = 0xFF780000u;

  static const std::string& StaticClassName();

  CTransferSlider(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Captures the mouse on the drag button and follows the cursor from where it is now.
  void BeginDrag();
  // Releases the capture and reports the final amount.
  void EndDrag();
  // An owner that moves the cursor itself announces the move (last x - new x) so that it
  // does not move the slider; moves of that size are ignored until one of another size comes.
  void IgnoreNextMove(bool ignore, int expectedMove);
  // The amount of the current position: negative to the left, positive to the right.
  int GetAmount() const;
  // The most that can go to the left and to the right (one-sided: the lowest and the highest
  // amount). Moves to the position of amount 0 and reports it. Hides CSlider::SetRange.
  void SetRange(uint32_t leftMaximum, uint32_t rightMaximum);
  // Copies of the templates, named "<slider>_<template>", at the templates' places plus the
  // offset; copies made before are replaced.
  void CreateChildren(const NPlexa::CPoint& offset, NPlexa::CStatic* icon, NPlexa::CTextBoxEx* leftText,
                      NPlexa::CTextBoxEx* rightText, NPlexa::CTextBox* firstLabel, NPlexa::CTextBox* secondLabel);
  void SetLabels(const std::u16string& first, const std::u16string& second);
  // Writes the button number on the drag button and the two numbers into their texts.
  void UpdateTexts();

  void SetNumbers(int32_t left, int32_t right) {
    m_leftNumber = left;
    m_rightNumber = right;
  }
  void SetButtonNumber(int32_t number) { m_buttonNumber = number; }
  // The right number in red.
  void SetFlagged(bool flagged) { m_flagged = flagged; }
  void ShowChildren(bool shown) { m_childrenShown = shown; }
  void SetTwoSided(bool twoSided) { m_twoSided = twoSided; }
  bool IsTwoSided() const { return m_twoSided; }
  uint32_t LeftMaximum() const { return m_leftMaximum; }
  uint32_t RightMaximum() const { return m_rightMaximum; }
  NPlexa::CStatic* Icon() const { return m_icon; }
  NPlexa::CTextBoxEx* LeftText() const { return m_leftText; }
  NPlexa::CTextBoxEx* RightText() const { return m_rightText; }
  NPlexa::CTextBox* FirstLabel() const { return m_labels[0]; }
  NPlexa::CTextBox* SecondLabel() const { return m_labels[1]; }

  // Owners may connect to it; the slider never emits it.
  void ConnectFourthAmount(const sigc::slot<void(int)>& slot) { m_fourthAmount.connect(slot); }
  // On release: the amount taken from the left side (two-sided, and one-sided too).
  void ConnectLeftAmount(const sigc::slot<void(int)>& slot) { m_leftAmount.connect(slot); }
  // On release: the amount taken to the right side (two-sided, and one-sided too).
  void ConnectRightAmount(const sigc::slot<void(int)>& slot) { m_rightAmount.connect(slot); }
  // The current amount after every change (0 after a snap back to the middle).
  void ConnectAmount(const sigc::slot<void(int)>& slot) { m_amount.connect(slot); }
  // The amount after every change that is not a snap back.
  void ConnectChanged(const sigc::slot<void(int)>& slot) { m_changed.connect(slot); }

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Copy(NPlexa::CDrawable* target) const override;
  // The copies lie around the track (the numbers beside it, the labels above): the slider's
  // clip grows to take them in.
  void OnClip(NPlexa::CRect& clip) override;

 private:
  void OnSliderChanged(int position);
  void OnSliderReleased(int position);
  void DestroyChildren();

  sigc::signal<void(int)> m_fourthAmount;
  sigc::signal<void(int)> m_leftAmount;
  sigc::signal<void(int)> m_rightAmount;
  sigc::signal<void(int)> m_amount;
  NPlexa::CPoint m_offset;
  NPlexa::CStatic* m_icon = nullptr;
  NPlexa::CTextBoxEx* m_leftText = nullptr;
  NPlexa::CTextBoxEx* m_rightText = nullptr;
  NPlexa::CTextBox* m_labels[2] = {nullptr, nullptr};
  uint32_t m_leftMaximum = 0;
  uint32_t m_rightMaximum = 0;
  int32_t m_leftNumber = 0, m_rightNumber = 0;
  bool m_flagged = false;
  bool m_childrenShown = true;
  bool m_twoSided = true;
  int32_t m_lastCursorX = 0;
  int32_t m_buttonNumber = 0;
  bool m_ignoreMove = false;
  int32_t m_expectedMove = 0;
  sigc::signal<void(int)> m_changed;
};
