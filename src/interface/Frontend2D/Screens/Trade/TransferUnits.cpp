/*
 * Keeps the click units for the whole program run, rounds dragged amounts and unit prices with
 * 64-bit intermediates so the doubling cannot overflow, copies a page's transfer slider from a
 * template with its signals wired, and hides the cursor while a slider is dragged.
 */
#include "Frontend2D/Screens/Trade/TransferUnits.h"

#include <cstdlib>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"

// The function-local static starts at 1 on first use, and the returned reference lets callers
// change it.
int32_t& TransferUnits() {
  static int32_t units = 1;
  return units;
}

namespace {
// Floor division: the rounding goes upward for negative amounts too.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

// Rounds to the nearest step with halves going up: limit 100 gives step 5, so 12 becomes 10, 13
// becomes 15 and 98 becomes 100.
int32_t RoundTransferAmount(int32_t value, int32_t limit) {
  const int64_t step = limit <= 30 ? 1 : limit <= 60 ? 2 : limit <= 150 ? 5 : 10;
  const int64_t r = step * FloorDiv(2 * int64_t{value} + step, 2 * step);
  if (r > limit) return limit;
  if (std::llabs(r) > limit) return -limit;
  return static_cast<int32_t>(r);
}

// Doubling first keeps one extra bit for the remainder: total 10 over 4 units gives u 5 and so 3,
// and total 10 over 3 units gives u 6 and so 3.
int32_t UnitPrice(int32_t total, int32_t n) {
  if (n <= 0) return total;
  const int64_t u = 2 * int64_t{total} / n;
  return static_cast<int32_t>(u / 2 + u % 2);
}

CTransferSlider* CopyTransferSlider(const std::string& name, NPlexa::CObject* parent, const CTransferSlider& tmpl,
                                    const SSliderSlots& slots) {
  auto* copy = dynamic_cast<CTransferSlider*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy(CTransferSlider::StaticClassName(), name, parent, &tmpl));
  if (!copy) ThrowControlMissing(name);
  copy->Create();
  copy->ConnectFourthAmount([close = slots.close](int) { close(); });
  copy->ConnectLeftAmount(slots.left);
  copy->ConnectRightAmount(slots.right);
  copy->ConnectAmount(slots.value);
  copy->SetPos(0, 0);
  copy->CSlider::SetRange(0, 2 * CTransferSlider::kMiddle);
  copy->Show(false);
  return copy;
}

void CSliderCursor::Hide() {
  if (!m_bVisible) return;
  // The position is saved only when the cursor goes from shown to hidden, so repeated calls keep
  // the first place.
  win::GetCursorPos(&m_Saved);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->ShowCursor(false);
  m_bVisible = false;
}

void CSliderCursor::Restore() {
  if (m_bVisible) return;
  win::SetCursorPos(m_Saved.x, m_Saved.y);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->ShowCursor(true);
  m_bVisible = true;
}
