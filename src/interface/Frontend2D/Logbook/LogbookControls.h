#pragma once
// What the logbook's and the chronicle's pages share: texts by key, controls found by a name
// pattern, show states applied only when they change, and the order of two calendar dates.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"

namespace NLogbook {
// The tooltip group the pages' optional hints belong to.
inline constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
// A cached show state that was never applied.
inline constexpr uint8_t kUnapplied = 255;

std::u16string Text(const char* key);
inline std::u16string Text(const std::string& key) { return Text(key.c_str()); }

template <class T>
T* Named(const char* format, int index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}

// Shows or hides the control of that name, which must be there.
void ShowControl(const std::string& name, bool show);
// Sets the text of a text box of that name, which must be there.
void SetControlText(const std::string& name, const std::u16string& text);

// Applies a show state kept in a byte (kUnapplied before the first): true when it changed.
inline bool ApplyState(uint8_t& cached, bool state) {
  if (cached != kUnapplied && cached == uint8_t(state)) return false;
  cached = uint8_t(state);
  return true;
}

// A calendar date as the pages keep it.
struct SDay {
  uint8_t day = 0;
  uint8_t month = 0;
  uint16_t year = 0;
  friend bool operator==(const SDay&, const SDay&) = default;
};
// Later in the calendar. Compared field by field: a key of 30 days a month would tie a
// month's 31st with the next month's 1st.
bool IsLater(const SDay& a, const SDay& b);
// The calendar date of a game time.
SDay DayOf(uint32_t ticks);
}  // namespace NLogbook
