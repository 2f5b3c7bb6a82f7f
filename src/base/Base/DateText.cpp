/*
 * Builds date texts by filling a string-manager format with the day, a month text and the year.
 * The long and short styles differ only in the format key and the table of month keys, and both go
 * through Dated.
 */
#include "Base/DateText.h"

#include "Base/TextFormat.h"
#include "plexa/StringManager.h"

namespace {
constexpr const char* kMonthKeys[12] = {"ID_MONAT_JANUAR",  "ID_MONAT_FEBRUAR",  "ID_MONAT_MAERZ",
                                        "ID_MONAT_APRIL",   "ID_MONAT_MAI",      "ID_MONAT_JUNI",
                                        "ID_MONAT_JULI",    "ID_MONAT_AUGUST",   "ID_MONAT_SEPTEMBER",
                                        "ID_MONAT_OKTOBER", "ID_MONAT_NOVEMBER", "ID_MONAT_DEZEMBER"};
constexpr const char* kMonthShortKeys[12] = {"ID_MONAT_ABK_JANUAR",  "ID_MONAT_ABK_FEBRUAR",  "ID_MONAT_ABK_MAERZ",
                                             "ID_MONAT_ABK_APRIL",   "ID_MONAT_ABK_MAI",      "ID_MONAT_ABK_JUNI",
                                             "ID_MONAT_ABK_JULI",    "ID_MONAT_ABK_AUGUST",   "ID_MONAT_ABK_SEPTEMBER",
                                             "ID_MONAT_ABK_OKTOBER", "ID_MONAT_ABK_NOVEMBER", "ID_MONAT_ABK_DEZEMBER"};

// Callers pass months 1..12; anything else shows as a missing key instead of reading past
// the table.
std::u16string MonthText(const char* const (&keys)[12], uint32_t month) {
  return NPlexa::g_pStringMgr->GetText(month >= 1 && month <= 12 ? keys[month - 1] : "ID_MONAT");
}

std::u16string Dated(const char* key, const char* const (&keys)[12], uint32_t day, uint32_t month, uint32_t year) {
  // Day and year print in plain decimal without padding, so day 5 shows as "5"; the pieces reach
  // the format in the order day, month, year.
  return NPlexa::g_pStringMgr->Format(key, {FormatTextW(u"%d", day), MonthText(keys, month), FormatTextW(u"%d", year)});
}
}  // namespace

std::u16string FormatDate(uint32_t day, uint32_t month, uint32_t year) {
  return Dated("ID_DATUM_FORMAT", kMonthKeys, day, month, year);
}

std::u16string FormatDateShort(uint32_t day, uint32_t month, uint32_t year) {
  return Dated("ID_DATUM_ABK_FORMAT", kMonthShortKeys, day, month, year);
}

std::u16string DateTextNumeric(uint32_t day, uint32_t month, uint32_t year) {
  // The whole year: its last three digits alone read as another century (2025 as "25").
  return NPlexa::g_pStringMgr->Format("IDCV_DATUM_NUM_FORMAT", {FormatTextW(u"%02d", day), FormatTextW(u"%02d", month),
                                                                FormatTextW(u"%d", year)});
}

std::u16string MonthAbbreviation(int32_t month) {
  // The bounds are checked on a signed index, so a negative month also gives "error" rather than
  // wrapping round.
  return month >= 0 && month < 12 ? NPlexa::g_pStringMgr->GetText(kMonthShortKeys[month]) : u"error";
}
