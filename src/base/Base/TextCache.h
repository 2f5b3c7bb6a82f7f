#pragma once
// The display texts that the number, money and name formats need on every call, looked up
// once from the string tables: the in-text symbols (short texts that stand for a small
// picture inside running text), the number formats, the two fonts of message-box links, and
// the digit-group separator and decimal mark. Empty until the first InitTextFormats; the
// start menu and the main game refresh it each time they are entered.

#include <array>
#include <cstdint>
#include <string>

// Indexes of the in-text symbol table; the nation symbols follow the nation order (3 +
// nation).
enum IntextSymbol : uint8_t {
  INTEXT_FASS,
  INTEXT_GOLD,
  INTEXT_GOLD_3X,
  INTEXT_NATION_ENGLAND,
  INTEXT_NATION_FRANKREICH,
  INTEXT_NATION_HOLLAND,
  INTEXT_NATION_SPANIEN,
  INTEXT_EINWOHNER,
  INTEXT_HAUS,
  INTEXT_KANONE,
  INTEXT_SCHIFF,
  INTEXT_CAPTAIN_RANG_0,
  INTEXT_CAPTAIN_RANG_1,
  INTEXT_CAPTAIN_RANG_2,
  INTEXT_CAPTAIN_RANG_3,
  INTEXT_CAPTAIN_RANG_4,
  INTEXT_MANN,
  INTEXT_PLUS,
  INTEXT_MINUS,
  INTEXT_KNOTEN,
  INTEXT_FLASCHENPOST,
  INTEXT_SCHATZKISTE,
  INTEXT_SCHIFFBRUCH,
  INTEXT_TREIBGUT,
  INTEXT_MISSION,
  INTEXT_BONUSSHIP,
  INTEXT_SYMBOL_COUNT
};

struct TextCache {
  // The symbol keys in table order.
  static const std::array<const char*, INTEXT_SYMBOL_COUNT> kSymbolKeys;

  std::array<std::u16string, INTEXT_SYMBOL_COUNT> symbols;
  // A number ("%d" filled), and a number followed by a symbol (the first two "%s" filled).
  std::u16string numberFormat;
  std::u16string numberIconFormat;
  // Font tags around a name set off in a message box, and after it.
  std::u16string linkFont;
  std::u16string normalFont;
  std::u16string groupSeparator;
  std::u16string decimalMark;
};

const TextCache& GetTextCache();
// Looks the cached texts up again in the string tables.
void InitTextFormats();
// The symbol at the index's low byte; "error intext symbol" above the table.
std::u16string IntextSymbolText(uint32_t index);
