#pragma once
// The program-wide formatting of numbers, amounts, names and game values into display text.
// Texts come from the string tables by key (keyed formatting fills "%1".."%9"); numbers are
// grouped in threes with the cached separator (TextCache.h). No function throws: an argument
// out of range gives a fixed diagnostic text ("Invalid", "error", ...), and a text of 2,047
// characters or more gives "-error-". Results are returned by value, so one call's result
// stays valid whatever is formatted next.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/FormatArg.h"

namespace NPlexa {
class CFont;
}

// A formatted text of this many characters or more is not produced.
inline constexpr size_t kFormatBufferSize = 2048;

// What the formatting needs of the interface: the width of a line of text in a font (the 2D
// library's font metric) and the name of the keyboard key bound to a hotkey action. The
// interface connects them when it starts; without a measure every name fits, without the key
// names a shortcut tooltip is its text alone.
struct STextFormatHooks {
  std::function<int32_t(const NPlexa::CFont* font, std::u16string_view text)> measureText;
  std::function<std::u16string(int32_t action)> keyName;
};
STextFormatHooks& TextFormatHooks();

// printf-style formats written in the code (FormatArg.h says what is understood); "-error-"
// when the format cannot be filled or the text would have 2,047 characters or more.
std::string FormatTextArgs(std::string_view format, std::span<const SFormatArg> args);
std::u16string FormatTextArgs(std::u16string_view format, std::span<const SFormatArg> args);
template <class... A>
std::string FormatText(std::string_view format, const A&... args) {
  const SFormatArg list[sizeof...(A) + 1] = {SFormatArg(args)..., SFormatArg(0)};
  return FormatTextArgs(format, std::span<const SFormatArg>(list, sizeof...(A)));
}
template <class... A>
std::u16string FormatTextW(std::u16string_view format, const A&... args) {
  const SFormatArg list[sizeof...(A) + 1] = {SFormatArg(args)..., SFormatArg(0)};
  return FormatTextArgs(format, std::span<const SFormatArg>(list, sizeof...(A)));
}
// A text key built from a pattern with one integer: FormatKey("IDCV_WARE_%02d", goods, 0).
std::string FormatKey(std::string_view format, int32_t index, int32_t offset);
// The text of a key with the arguments put into its "%1".."%9".
std::u16string KeyText(const char* key, const std::vector<std::u16string>& args = {});

// Numbers and amounts.
std::u16string GroupDigits(int32_t value);
std::u16string FormatNumber(int32_t value, bool grouped);
std::u16string FormatAmountText(const char* key, int32_t value);
std::u16string FormatGold(int32_t amount, bool inText);
std::u16string FormatBarrels(int32_t amount, bool inText);
std::u16string FormatGoldInText(int32_t amount);
std::u16string FormatBarrelsInText(int32_t amount);
std::u16string FormatGoldPieces(int32_t amount);
std::u16string FormatGold3x(int32_t amount);
std::u16string FormatInhabitants(int32_t count);
// Barrels with 0 to 9 decimals (more are taken as 9, fewer as 0), halves rounded up.
std::u16string FormatBarrelsDecimal(float amount, int32_t decimals);
std::u16string FormatPercent(int32_t value);
std::u16string RelationText(int32_t a, int32_t b);
std::u16string FromToText(int32_t a, int32_t b);
std::u16string TimeText(int32_t hours, int32_t minutes);

// Game values by key.
std::u16string GoodsName(int32_t goods);
std::u16string ShipTypeName(int32_t type);
std::u16string NationName(int32_t nation);
std::u16string ReputationText(int32_t level);
std::u16string FameText(int32_t level);
std::u16string ProsperityText(int32_t level);
std::u16string BusinessName(int32_t kind);
std::u16string RankName(int32_t rank, bool withNumber);
std::u16string FormatAmmo(int32_t kind);

// Names of persons (the names of the world's objects by their handles are the world's:
// Simulation/WorldTexts.h).
std::u16string FormatFullName(std::u16string_view first, std::u16string_view surname);
// The full name when it fits the width in the font, else the initial and the surname when
// that fits, else the surname.
std::u16string FitName(std::u16string_view first, std::u16string_view surname, int32_t width,
                       const NPlexa::CFont* font);
std::u16string ShortcutTooltip(const char* key, int32_t action);
// The letters A to Z turned to a to z; every other character stays (names compared without
// regard to case).
std::u16string LowerAscii(std::u16string_view text);
