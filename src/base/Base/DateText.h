#pragma once
// Game dates as display text in three styles (long, abbreviated, numeric) and the abbreviated
// month names of charts. The month texts are looked up on every call. The same for the world's
// calendar dates: Simulation/WorldTexts.h.

#include <cstdint>
#include <string>

// "ID_DATUM_FORMAT" with the day, the month's name and the year; the month runs 1..12.
std::u16string FormatDate(uint32_t day, uint32_t month, uint32_t year);
// The same with "ID_DATUM_ABK_FORMAT" and the abbreviated month name.
std::u16string FormatDateShort(uint32_t day, uint32_t month, uint32_t year);
// "IDCV_DATUM_NUM_FORMAT" with the day and the month, two digits each, and the whole year.
std::u16string DateTextNumeric(uint32_t day, uint32_t month, uint32_t year);
// The abbreviated name of month 0..11 (0 is January); "error" for any other index.
std::u16string MonthAbbreviation(int32_t month);
