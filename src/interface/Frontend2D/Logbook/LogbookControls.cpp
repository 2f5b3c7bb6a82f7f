/*
 * Shared helpers of the logbook pages: texts by key, controls that must exist, and calendar days
 * from game time.
 */
#include "Frontend2D/Logbook/LogbookControls.h"

#include <tuple>

#include "Simulation/Welt.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"

namespace NLogbook {

// An empty key gives an empty text without asking the string manager.
std::u16string Text(const char* key) { return *key ? NPlexa::g_pStringMgr->GetText(key) : std::u16string(); }

void ShowControl(const std::string& name, bool show) {
  NPlexa::CDrawable* d = FindAnyControl(name);
  if (!d) ThrowControlMissing(name);
  d->Show(show);
}

void SetControlText(const std::string& name, const std::u16string& text) {
  // A missing control and one that is not a text box both end in ThrowControlMissing.
  auto* box = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl(name));
  if (!box) ThrowControlMissing(name);
  box->SetText(text);
}

bool IsLater(const SDay& a, const SDay& b) {
  return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

// Day and month are narrowed to a byte each, the year to two bytes.
SDay DayOf(uint32_t ticks) {
  const SDate date = CWelt::CalcDate(ticks);
  return SDay{uint8_t(date.day), uint8_t(date.month), uint16_t(date.year)};
}

}  // namespace NLogbook
