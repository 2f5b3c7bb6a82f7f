#pragma once
// Rows of equal slots centred in a panel (the goods rows of the conversation window's goods
// panel and of a mission's goods popup).

#include <cstddef>
#include <cstdlib>

#include "plexa/Drawable.h"

// Calls place(i, x) with the left edge x of each of the count slots of the slot width, the
// row centred in the width (halves rounded down).
template <class F>
void LayoutCentredRow(int width, int slot, size_t count, F&& place) {
  int x = (width - slot * static_cast<int>(count)) / 2;
  for (size_t i = 0; i < count; ++i, x += slot) place(i, x);
}

// The drawable centred in the slot from x of width w, at the height y; nothing for none.
inline void CentreInSlot(NPlexa::CDrawable* d, int x, int w, int y) {
  if (d) d->SetPos(x + (w - std::abs(d->Width())) / 2, y);
}
