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
// Kept from game to game: a setting of the player's for the program run, like the game speed.
int32_t& TransferUnits();

// A dragged amount rounded to a step that grows with the limit (1 up to 30, 2 up to 60, 5 up
// to 150, else 10), halves upward, and kept within -limit and limit.
int32_t RoundTransferAmount(int32_t value, int32_t limit);

// The price of one unit of a trade of n units that costs or pays the total, halves upward;
// the total itself when n is not above 0.
int32_t UnitPrice(int32_t total, int32_t n);

// The prices a price slider offers for a goods: from the minimum to 2.6 times the base price in
// steps. Each group of goods has its own minimum and step (wheat to bricks 64 and 2, maize to
// hemp 80 and 2, meat to rum 240 and 5, coffee to tobacco 120 and 2, spices to tools 500 and 5);
// a base price below the group's minimum is the minimum instead, so that the slider always
// reaches the base price (maize costs 30 where its group starts at 80).
struct SPriceBand {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 1;
  // The last position: (maximum - minimum) / step, never below 0.
  int32_t Positions() const;
  int32_t PriceAt(int32_t position) const { return minimum + step * position; }
};
SPriceBand GetPriceBand(uint8_t goods);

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
