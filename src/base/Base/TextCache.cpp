/*
 * Keeps the one TextCache in a function-local static and fills it from the string manager.
 * InitTextFormats overwrites every symbol and format text, GetTextCache hands out a read-only
 * view, and IntextSymbolText reads one symbol by index. Until the first InitTextFormats every text
 * is empty. InitTextFormats dereferences NPlexa::g_pStringMgr, so the string manager must exist
 * before that call.
 */
#include "Base/TextCache.h"

#include "plexa/StringManager.h"

namespace {
TextCache& Cache() {
  static TextCache cache;
  return cache;
}
}  // namespace

// Entry i is the key for IntextSymbol value i, and InitTextFormats stores its text at symbols[i].
// Reordering this list without the enum shows the wrong symbol under a name.
const std::array<const char*, INTEXT_SYMBOL_COUNT> TextCache::kSymbolKeys = {"INTEXT_FASS",
                                                                             "INTEXT_GOLD",
                                                                             "INTEXT_GOLD_3X",
                                                                             "INTEXT_NATION_ENGLAND",
                                                                             "INTEXT_NATION_FRANKREICH",
                                                                             "INTEXT_NATION_HOLLAND",
                                                                             "INTEXT_NATION_SPANIEN",
                                                                             "INTEXT_EINWOHNER",
                                                                             "INTEXT_HAUS",
                                                                             "INTEXT_KANONE",
                                                                             "INTEXT_SCHIFF",
                                                                             "INTEXT_CAPTAIN_RANG_0",
                                                                             "INTEXT_CAPTAIN_RANG_1",
                                                                             "INTEXT_CAPTAIN_RANG_2",
                                                                             "INTEXT_CAPTAIN_RANG_3",
                                                                             "INTEXT_CAPTAIN_RANG_4",
                                                                             "INTEXT_MANN",
                                                                             "INTEXT_PLUS",
                                                                             "INTEXT_MINUS",
                                                                             "INTEXT_KNOTEN",
                                                                             "INTEXT_FLASCHENPOST",
                                                                             "INTEXT_SCHATZKISTE",
                                                                             "INTEXT_SCHIFFBRUCH",
                                                                             "INTEXT_TREIBGUT",
                                                                             "INTEXT_MISSION",
                                                                             "INTEXT_BONUSSHIP"};

const TextCache& GetTextCache() { return Cache(); }

void InitTextFormats() {
  TextCache& cache = Cache();
  const NPlexa::CStringManager& strings = *NPlexa::g_pStringMgr;
  // Every slot is replaced on each call, so a language change is picked up once the menus call
  // this again; for example, symbols[INTEXT_GOLD] gets the text of "INTEXT_GOLD".
  for (size_t i = 0; i < cache.symbols.size(); ++i) cache.symbols[i] = strings.GetText(TextCache::kSymbolKeys[i]);
  cache.numberFormat = strings.GetText("IDCV_FORMAT_NUMBER");
  cache.numberIconFormat = strings.GetText("IDCV_FORMAT_NUMBER_ICON");
  // The pairing comes from these lines alone: normalFont is read from "FONT_BOLD_14" and linkFont
  // from "FONT_BLACK_14".
  cache.normalFont = strings.GetText("FONT_BOLD_14");
  cache.linkFont = strings.GetText("FONT_BLACK_14");
  cache.groupSeparator = strings.GetText("IDCV_FORMAT_LOCALE_SEP");
  cache.decimalMark = strings.GetText("IDCV_FORMAT_KOMMA");
}

std::u16string IntextSymbolText(uint32_t index) {
  // Only the low byte is used: index 0x101 reads symbol 1 (INTEXT_GOLD), and any low byte of 26
  // (INTEXT_SYMBOL_COUNT) or more gives the error text.
  const uint8_t i = static_cast<uint8_t>(index);
  // The symbol text is returned as a new string, so callers may change it without touching the
  // cache.
  return i < INTEXT_SYMBOL_COUNT ? Cache().symbols[i] : u"error intext symbol";
}
