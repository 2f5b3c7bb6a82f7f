#pragma once
// What the trade window and the goods transfer page share: the units one click moves (1, 10
// or 100, one setting for the whole run of the program), the rounding of an amount dragged on
// a transfer slider, the unit price of a trade, their sliders made by copy and the cursor a
// slider hides while it is dragged.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <string>

#include "win/Window.h"

class CTransferSlider;
namespace NPlexa {
class CObject;
}

// The units a transfer button moves: 1 at the start of the program, then as the player sets it.
int32_t& TransferUnits();

// A dragged amount rounded to a step that grows with the limit (1 up to 30, 2 up to 60, 5 up
// to 150, else 10), halves upward, and kept within -limit and limit.
int32_t RoundTransferAmount(int32_t value, int32_t limit);

// The price of one unit of a trade of n units that costs or pays the total, halves upward;
// the total itself when n is not above 0.
int32_t UnitPrice(int32_t total, int32_t n);

// The signals of a page's transfer slider: the close (the slider's fourth amount, which it
// never emits), the releases toward the left and the right, and the amount while dragged.
struct SSliderSlots {
  sigc::slot<void()> close;
  sigc::slot<void(int)> left, right, value;
};
// A copy of the template under the parent by the name, its scale 0 to 200, at (0, 0), hidden,
// its signals connected; throws the CreateControl exception when it cannot be made.
CTransferSlider* CopyTransferSlider(const std::string& name, NPlexa::CObject* parent, const CTransferSlider& tmpl,
                                    const SSliderSlots& slots);

// The mouse cursor while a transfer slider is dragged: hidden at the first opening (its place
// kept) and shown again where it was when the slider or the page closes.
class CSliderCursor {
 public:
  void Hide();
  void Restore();
  bool IsVisible() const { return m_bVisible; }

 private:
  bool m_bVisible = true;
  win::POINT m_Saved{0, 0};
};
