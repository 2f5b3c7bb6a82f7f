/*
 * Turns a library slider into an amount picker steered by relative cursor movement. EventFilter
 * leaves presses and non-drag events to CSlider. While dragging, it turns each horizontal cursor
 * move into a change of the position and emits the value signal itself. OnSliderChanged converts
 * the position through GetAmount and reports it, or snaps a two-sided slider back to the middle.
 * Releasing reports the final amount per side. The template copies are made, destroyed, clipped
 * and copied together as one fixed set of five.
 */
#include "Frontend2D/Drawables/TransferSlider.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Base/TextFormat.h"
#include "plexa/DrawableFactory.h"
#include "win/Window.h"

using NPlexa::CDrawable;

namespace {
// Returns 0 when the cursor position cannot be read.
int32_t CursorX() {
  win::POINT point;
  return win::GetCursorPos(&point) ? point.x : 0;
}

// Clamps a 64-bit result into the int32 range so that large maxima cannot wrap.
int32_t ToInt(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

const std::string& CTransferSlider::StaticClassName() {
  static const std::string name = "CTransferSlider";
  return name;
}

CTransferSlider::CTransferSlider(std::string name, NPlexa::CObject* parent, int id)
    : CSlider(std::move(name), parent, id) {
  // The positions the amounts are made of, at the neutral middle, unless the screen file
  // says otherwise.
  CSlider::SetRange(0, 2 * kMiddle);
  SetValue(kMiddle);
  // Connected once for the slider's life: a slider whose children are made again (or that
  // has none) reports each change once.
  SignalValueChanged().connect(sigc::mem_fun(*this, &CTransferSlider::OnSliderChanged));
  SignalReleased().connect(sigc::mem_fun(*this, &CTransferSlider::OnSliderReleased));
}

void CTransferSlider::BeginDrag() {
  DragButton()->SetCapture();
  // The current cursor x is the base against which each later move is measured.
  m_lastCursorX = CursorX();
  SetDragging(true);
}

void CTransferSlider::EndDrag() {
  DragButton()->ReleaseCapture();
  SetDragging(false);
  // Released is emitted here, so OnSliderReleased sends the per-side amounts.
  SignalReleased().emit(Value());
}

void CTransferSlider::IgnoreNextMove(bool ignore, int expectedMove) {
  m_ignoreMove = ignore;
  m_expectedMove = expectedMove;
}

int CTransferSlider::GetAmount() const {
  const int64_t p = Value();
  if (m_twoSided) {
    // With a left maximum of 50, position 40 gives -(60 × 50 / 100) = -30; with a right maximum of
    // 80, position 150 gives 50 × 80 / 100 = 40.
    if (p < kMiddle) return -ToInt((kMiddle - p) * int64_t(m_leftMaximum) / kMiddle);
    return ToInt((p - kMiddle) * int64_t(m_rightMaximum) / kMiddle);
  }
  // One-sided: from the left maximum at 0 to the right maximum at 200.
  const int64_t along = std::max<int64_t>(p, 0);
  // With limits 10 and 30, position 100 gives 10 + 20 × 100 / 200 = 20.
  return ToInt(int64_t(m_leftMaximum) + (int64_t(m_rightMaximum) - int64_t(m_leftMaximum)) * along / (2 * kMiddle));
}

void CTransferSlider::SetRange(uint32_t leftMaximum, uint32_t rightMaximum) {
  m_leftMaximum = leftMaximum;
  m_rightMaximum = rightMaximum;
  int64_t position = kMiddle;
  if (!m_twoSided) {
    // Where the amount is 0; equal maxima give no such place: the start of the track.
    position = rightMaximum == leftMaximum
                   ? int64_t(Min())
                   : int64_t(leftMaximum) * -2 * kMiddle / (int64_t(rightMaximum) - int64_t(leftMaximum));
  }
  SetValue(ToInt(position));
  // Only m_amount reports the reset to 0; m_changed is not emitted.
  m_amount.emit(0);
  UpdateTexts();
}

bool CTransferSlider::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // A hidden slider lets every event pass.
  if (!IsVisible()) return false;
  const int type = event->Type();
  // A mouse-up during a drag ends it wherever the cursor is.
  if (IsDragging() && type == NPlexa::EVENT_MOUSE_UP) {
    EndDrag();
    return true;
  }
  // Outside a drag the drag button behaves as the library's: a press on it starts a drag
  // that follows the cursor from there.
  if (type != NPlexa::EVENT_MOUSE_MOVE || !IsDragging()) {
    const bool wasDragging = IsDragging();
    const bool consumed = CSlider::EventFilter(target, event);
    // When the library has just started a drag, the base is taken from the current cursor so that
    // the first move does not jump.
    if (!wasDragging && IsDragging()) m_lastCursorX = CursorX();
    return consumed;
  }
  const int32_t x = CursorX();
  // Moving right makes moved negative and raises the value: a cursor going from 300 to 305 adds 5.
  const int32_t moved = m_lastCursorX - x;
  m_lastCursorX = x;
  // An ignored move still updates the base x.
  if (m_ignoreMove && moved == m_expectedMove) return true;
  m_ignoreMove = false;
  SetValue(ToInt(int64_t(Value()) - moved));
  SignalValueChanged().emit(Value());
  return true;
}

void CTransferSlider::OnSliderChanged(int position) {
  if (!m_twoSided) {
    const int amount = GetAmount();
    m_changed.emit(amount);
    m_amount.emit(amount);
    return;
  }
  // A two-sided position counts only when it lies on a side whose maximum is not 0.
  if ((position > kMiddle && m_rightMaximum != 0) || (position < kMiddle && m_leftMaximum != 0)) {
    const int amount = GetAmount();
    m_changed.emit(amount);
    m_amount.emit(amount);
  } else {
    // The middle, or a side that allows nothing: back to the middle.
    SetValue(kMiddle);
    m_amount.emit(0);
  }
  UpdateTexts();
}

void CTransferSlider::OnSliderReleased(int) {
  const int amount = GetAmount();
  if (m_twoSided) {
    // A negative amount goes out as a positive count on the left signal.
    if (amount < 0)
      m_leftAmount.emit(-amount);
    else
      m_rightAmount.emit(amount);
    return;
  }
  // One-sided, both signals receive the magnitude of the same amount.
  m_leftAmount.emit(std::abs(amount));
  m_rightAmount.emit(std::abs(amount));
}

void CTransferSlider::UpdateTexts() {
  DragButton()->SetCaption(FormatTextW(u"%d", m_buttonNumber));
  // The caption is always written; the numbers only while the copies are shown and both texts
  // exist.
  if (!m_childrenShown || !m_leftText || !m_rightText) return;
  const std::u16string left = u"<r>" + FormatNumber(m_leftNumber, true);
  const std::u16string right = u"<r>" + FormatNumber(m_rightNumber, true);
  // A text is set only when it differs from what the box already holds.
  if (left != m_leftText->Text()) m_leftText->SetText(left);
  if (right != m_rightText->Text()) m_rightText->SetText(right);
  m_rightText->SetColor(m_flagged ? kFlaggedColor : m_leftText->GetColor());
  m_rightText->DeleteDrawables();
}

void CTransferSlider::SetLabels(const std::u16string& first, const std::u16string& second) {
  if (m_labels[0]) m_labels[0]->SetText(first);
  if (m_labels[1]) m_labels[1]->SetText(second);
}

void CTransferSlider::DestroyChildren() {
  // The pointers are nulled after Destroy, so later calls see no children.
  CDrawable* parts[5] = {m_icon, m_leftText, m_rightText, m_labels[0], m_labels[1]};
  for (CDrawable* part : parts)
    if (part) part->Destroy();
  m_icon = nullptr;
  m_leftText = m_rightText = nullptr;
  m_labels[0] = m_labels[1] = nullptr;
}

void CTransferSlider::CreateChildren(const NPlexa::CPoint& offset, NPlexa::CStatic* icon, NPlexa::CTextBoxEx* leftText,
                                     NPlexa::CTextBoxEx* rightText, NPlexa::CTextBox* firstLabel,
                                     NPlexa::CTextBox* secondLabel) {
  DestroyChildren();
  m_offset = offset;
  // A null template gives a null child, so any of the five may be missing.
  auto make = [&](const char* className, const CDrawable* source) -> CDrawable* {
    if (!source) return nullptr;
    CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy(className, FormatText("%s_%s", Name(), source->Name()),
                                                             this, source);
    if (!copy) return nullptr;
    // The slider's own parts: a copy of the slider makes its own (see Copy), so the factory
    // leaves them out when it copies the slider's children.
    copy->SetFlag(FLAG_INTERNAL, true);
    copy->Create();
    copy->Show(m_childrenShown);
    // Each copy sits at its template's position moved by the offset.
    copy->SetPos(source->Pos() + offset);
    return copy;
  };
  // The cast gives null if the factory made an object of another type.
  m_icon = dynamic_cast<NPlexa::CStatic*>(make("CStatic", icon));
  m_leftText = dynamic_cast<NPlexa::CTextBoxEx*>(make("CTextBoxEx", leftText));
  m_rightText = dynamic_cast<NPlexa::CTextBoxEx*>(make("CTextBoxEx", rightText));
  m_labels[0] = dynamic_cast<NPlexa::CTextBox*>(make("CTextBox", firstLabel));
  m_labels[1] = dynamic_cast<NPlexa::CTextBox*>(make("CTextBox", secondLabel));
  // The drag button is brought in front of the new copies.
  DragButton()->ToFront();
}

void CTransferSlider::OnClip(NPlexa::CRect& clip) {
  const CDrawable* parts[5] = {m_icon, m_leftText, m_rightText, m_labels[0], m_labels[1]};
  for (const CDrawable* part : parts) {
    if (!part || !part->IsVisible()) continue;
    const NPlexa::CRect r = part->AbsRect();
    // The clip becomes the union of itself and every visible copy's rectangle.
    clip = NPlexa::CRect{std::min(clip.top, r.top), std::min(clip.left, r.left), std::max(clip.bottom, r.bottom),
                         std::max(clip.right, r.right)};
  }
}

void CTransferSlider::Copy(CDrawable* target) const {
  CSlider::Copy(target);
  auto* t = dynamic_cast<CTransferSlider*>(target);
  if (!t) return;
  // The flags are copied before CreateChildren, so the target's copies take the shown state.
  t->m_childrenShown = m_childrenShown;
  t->m_flagged = m_flagged;
  t->m_twoSided = m_twoSided;
  // Copies are made only when the icon and both texts exist; the labels may be null.
  if (m_icon && m_leftText && m_rightText)
    t->CreateChildren(m_offset, m_icon, m_leftText, m_rightText, m_labels[0], m_labels[1]);
}
