/*
 * Builds display text for numbers, amounts, game values and person names, over the string
 * manager's keyed texts and the separators and formats held in the text cache. Most number helpers
 * first group digits with GroupDigits and then either put the result into a keyed text through
 * Keyed or append an in-text symbol through NumberWithSymbol. Game-value names come from keys
 * built out of a pattern and a value's low byte. The interface's hooks, for measuring text and
 * naming keys, are read on each call, so a hook that is missing only turns off name shortening and
 * key names in tooltips.
 */
#include "Base/TextFormat.h"

#include <algorithm>
#include <vector>

#include "Base/TextCache.h"
#include "Base/Utilities.h"
#include "plexa/StringManager.h"

namespace {
// 2,047 characters: a text of this length or longer is rejected, both by Limited and by RunFormat.
constexpr size_t kLimit = kFormatBufferSize - 1;

// Dereferences the global string manager unchecked, so it must exist before any function here
// runs.
const NPlexa::CStringManager& Strings() { return *NPlexa::g_pStringMgr; }

// The text of a key; the empty key has the empty text.
std::u16string Text(const std::string& key) { return key.empty() ? std::u16string() : Strings().GetText(key.c_str()); }

// Keyed results are not passed through Limited, so their length is not capped here.
std::u16string Keyed(const char* key, const std::vector<std::u16string>& args) { return Strings().Format(key, args); }

// A text of 2,046 characters is kept; one of 2,047 becomes "-error-".
std::u16string Limited(std::u16string text) { return text.size() < kLimit ? std::move(text) : u"-error-"; }

// std::to_string gives ASCII digits, with a leading '-' for negatives, which widen one to one into
// UTF-16.
std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A number text followed by an in-text symbol, through the cached format.
std::u16string NumberWithSymbol(std::u16string_view number, IntextSymbol symbol) {
  // Fills the cached number-and-icon format with the number first and then the symbol's text.
  return Limited(FillDataFormat(GetTextCache().numberIconFormat, u's', {number, GetTextCache().symbols[symbol]}));
}

// The text of a key built from a pattern and the low byte of a value.
std::u16string ByteKeyText(std::string_view pattern, int32_t value, int32_t offset = 0) {
  // Only the low byte is used, so 300 gives 44 and "IDCV_WARE_%02d" becomes "IDCV_WARE_44".
  return Text(FormatKey(pattern, static_cast<uint8_t>(value), offset));
}

// A high surrogate (D800–DBFF) followed by a low one (DC00–DFFF) is one character, so FitName's
// initial takes both code units.
bool IsSurrogatePair(std::u16string_view text) {
  return text.size() > 1 && (text[0] & 0xFC00) == 0xD800 && (text[1] & 0xFC00) == 0xDC00;
}
}  // namespace

// Function-local static: it is built on first use and shared by every caller, so hooks set once at
// startup stay in place.
STextFormatHooks& TextFormatHooks() {
  static STextFormatHooks hooks;
  return hooks;
}

std::string FormatTextArgs(std::string_view format, std::span<const SFormatArg> args) {
  std::string out;
  return RunFormat(out, format, args, kLimit) ? out : "-error-";
}

std::u16string FormatTextArgs(std::u16string_view format, std::span<const SFormatArg> args) {
  std::u16string out;
  return RunFormat(out, format, args, kLimit) ? out : u"-error-";
}

std::u16string KeyText(const char* key, const std::vector<std::u16string>& args) { return Keyed(key, args); }

// The sum is taken in unsigned arithmetic, so an overflow wraps instead of being undefined;
// ProsperityText's level 2 with offset 1 gives "..._03".
std::string FormatKey(std::string_view format, int32_t index, int32_t offset) {
  return FormatText(format, static_cast<int32_t>(static_cast<uint32_t>(index) + static_cast<uint32_t>(offset)));
}

// Splits the magnitude into groups of three from the low end; -1234567 gives groups 567, 234, 1
// and the text "-1,234,567" with the cached separator. INT_MIN's magnitude has four groups, the
// size of the array.
std::u16string GroupDigits(int32_t value) {
  // |INT_MIN| does not fit 32 bits.
  uint64_t n = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  if (n == 0) return u"0";
  uint16_t groups[4];
  int count = 0;
  for (; n > 0; n /= 1000) groups[count++] = static_cast<uint16_t>(n % 1000);
  const std::u16string& separator = GetTextCache().groupSeparator;
  std::u16string text;
  text.reserve(static_cast<size_t>(count) * (3 + separator.size()) + 1);
  if (value < 0) text += u'-';
  for (int g = count - 1; g >= 0; --g) {
    const uint16_t r = groups[g];
    if (g == count - 1) {
      // The leading group has no padding (5 stays "5"); every later group is padded to three
      // digits (5 becomes "005").
      if (r >= 100) text += static_cast<char16_t>(u'0' + r / 100);
      if (r >= 10) text += static_cast<char16_t>(u'0' + r / 10 % 10);
    } else {
      text += separator;
      text += static_cast<char16_t>(u'0' + r / 100);
      text += static_cast<char16_t>(u'0' + r / 10 % 10);
    }
    text += static_cast<char16_t>(u'0' + r % 10);
  }
  return text;
}

// The ungrouped path fills the cached number format with plain decimal digits and caps the length.
std::u16string FormatNumber(int32_t value, bool grouped) {
  if (grouped) return GroupDigits(value);
  return Limited(FillDataFormat(GetTextCache().numberFormat, u'd', {Decimal(value)}));
}

std::u16string FormatAmountText(const char* key, int32_t value) { return Keyed(key, {GroupDigits(value)}); }

// inText picks the keyed amount text; otherwise the grouped digits get the gold symbol appended.
std::u16string FormatGold(int32_t amount, bool inText) {
  return inText ? FormatGoldInText(amount) : NumberWithSymbol(GroupDigits(amount), INTEXT_GOLD);
}

std::u16string FormatBarrels(int32_t amount, bool inText) {
  return inText ? FormatBarrelsInText(amount) : NumberWithSymbol(GroupDigits(amount), INTEXT_FASS);
}

std::u16string FormatGoldInText(int32_t amount) { return FormatAmountText("ID_FORMAT_INTEXT_GOLD", amount); }
std::u16string FormatBarrelsInText(int32_t amount) { return FormatAmountText("IDCV_FORMAT_FASS_COL", amount); }
std::u16string FormatGoldPieces(int32_t amount) { return FormatAmountText("ID_GELDFORMAT_GS", amount); }
std::u16string FormatGold3x(int32_t amount) { return NumberWithSymbol(GroupDigits(amount), INTEXT_GOLD_3X); }
std::u16string FormatInhabitants(int32_t count) { return NumberWithSymbol(GroupDigits(count), INTEXT_EINWOHNER); }

std::u16string FormatBarrelsDecimal(float amount, int32_t decimals) {
  // More than nine decimals would overflow the power of ten in 32 bits.
  decimals = std::clamp(decimals, 0, 9);
  // "%%" becomes a literal percent sign, so 2 decimals give the format "%.2f".
  const std::string format = FormatText("%%.%if", decimals);
  // The value is rounded first so that halves go up before printf rounds; 2.5 with 0 decimals
  // gives floor(3.0) and prints "3".
  const std::string printed = FormatText(format, RoundToDecimals(amount, decimals));
  std::u16string text(printed.begin(), printed.end());
  const std::u16string& mark = GetTextCache().decimalMark;
  // Only the first '.' is replaced, so with mark "," the text "3.50" becomes "3,50".
  if (mark != u".") {
    const size_t dot = text.find(u'.');
    if (dot != std::u16string::npos) text.replace(dot, 1, mark);
  }
  return NumberWithSymbol(text, INTEXT_FASS);
}

std::u16string FormatPercent(int32_t value) { return Keyed("IDCV_FORMAT_PERCENT", {FormatTextW(u"%i", value)}); }

std::u16string RelationText(int32_t a, int32_t b) {
  return Keyed("IDCV_FORMAT_RELATION", {GroupDigits(a), GroupDigits(b)});
}

std::u16string FromToText(int32_t a, int32_t b) {
  return Keyed("IDCV_FORMAT_FROMTO", {GroupDigits(a), GroupDigits(b)});
}

// Only minutes are cut to their low byte; both parts are padded to two digits, so 5 gives "05".
std::u16string TimeText(int32_t hours, int32_t minutes) {
  return Keyed("IDCV_FORMAT_TIME_HHMM",
               {FormatTextW(u"%02d", hours), FormatTextW(u"%02d", static_cast<uint8_t>(minutes))});
}

std::u16string GoodsName(int32_t goods) { return ByteKeyText("IDCV_WARE_%02d", goods); }
std::u16string ShipTypeName(int32_t type) { return ByteKeyText("IDCV_SCHIFFSTYPE_%02d", type); }

// The low byte is checked, so 0 to 3 are valid and 256 counts as 0.
std::u16string NationName(int32_t nation) {
  return static_cast<uint8_t>(nation) > 3 ? u"Invalid" : ByteKeyText("ID_NATION_%d", nation);
}

// Unlike the nation check, the full value is checked here.
std::u16string ReputationText(int32_t level) {
  return level < 0 || level > 3 ? u"Invalid" : ByteKeyText("IDCV_ANSEHEN_%d", level);
}

std::u16string FameText(int32_t level) {
  return static_cast<uint8_t>(level) >= 10 ? u"Invalid ruf" : ByteKeyText("IDCV_RUF_%02d", level);
}

std::u16string ProsperityText(int32_t level) { return ByteKeyText("IDCV_WOHLSTAND_%02d", level, 1); }
std::u16string BusinessName(int32_t kind) { return ByteKeyText("IDCV_GEBAEUDE_BETRIEB_%02d", kind); }

// Valid ranks are 0 to 16 after the cut to the low byte; with the number, the rank's name and its
// number fill the level text.
std::u16string RankName(int32_t rank, bool withNumber) {
  const uint8_t r = static_cast<uint8_t>(rank);
  if (r > 16) return u"Invalid rang";
  std::u16string name = ByteKeyText("IDCV_RANG_%02d", r);
  return withNumber ? Keyed("IDCV_RANG_M_LEVEL", {name, GroupDigits(r)}) : name;
}

// Kinds 0 to 7 index the table, and kind 19 also gives the goods text "IDCV_WARE_19"; every other
// kind gives the error text.
std::u16string FormatAmmo(int32_t kind) {
  static constexpr const char* kKeys[] = {"IDT_IFB_ENTERMESSER", "IDT_IFB_MUSKETEN",     "IDT_IFB_MASSIVKUGELN",
                                          "IDT_IFB_STREUKUGELN", "IDT_IFB_KETTENKUGELN", "IDT_IFB_KANONENZAHL",
                                          "IDT_MATROSEN",        "IDCV_WARE_19"};
  const uint8_t k = static_cast<uint8_t>(kind);
  if (k < std::size(kKeys)) return Text(kKeys[k]);
  return k == 19 ? Text("IDCV_WARE_19") : u"error: FormatAmmo()";
}

std::u16string FormatFullName(std::u16string_view first, std::u16string_view surname) {
  return Keyed("IDCV_FORMAT_NAME", {std::u16string(first), std::u16string(surname)});
}

std::u16string FitName(std::u16string_view first, std::u16string_view surname, int32_t width,
                       const NPlexa::CFont* font) {
  std::u16string full = FormatFullName(first, surname);
  const auto& measure = TextFormatHooks().measureText;
  // A missing hook, an empty first name or a full name that fits returns the full name without
  // shortening.
  if (!measure || first.empty() || measure(font, full) <= width) return full;
  const std::u16string initial(first.substr(0, IsSurrogatePair(first) ? 2 : 1));
  std::u16string shortName = Keyed("IDCV_FORMAT_SHORTNAME", {initial, std::u16string(surname)});
  return measure(font, shortName) > width ? std::u16string(surname) : shortName;
}

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

// A null key falls back to "", which Text answers without asking the string manager.
std::u16string ShortcutTooltip(const char* key, int32_t action) {
  const auto& keyName = TextFormatHooks().keyName;
  std::u16string text = Text(key ? key : "");
  return keyName ? Keyed("IDT_SCTT", {text, keyName(action)}) : text;
}
