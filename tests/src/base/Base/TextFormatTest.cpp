/*
 * Tests the game's text formatting helpers against the string table that the fixture loads from
 * kTextFormatStrings. The helpers read their formats from a cache, and SetText adds an override
 * line to the string manager and then rebuilds that cache through InitTextFormats. The last test
 * shows that a changed text stays unseen until that rebuild. The cases cover digit grouping,
 * number and amount formats, the fixed buffer size, decimal barrels and the fixed texts for
 * out-of-range game values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "support/TextFixture.h"
#include "support/TextFormatStrings.h"

namespace {
class TextFormatTest : public CTextFixture {
 protected:
  TextFormatTest() : CTextFixture(kTextFormatStrings) {}
  // Replaces one text and refreshes the cache.
  static void SetText(const std::string& line) {
    // The line has the form KEY=value; several lines may be joined with \n, as the printf cases
    // below do.
    NPlexa::g_pStringMgr->Add("Override", line.data(), line.size());
    InitTextFormats();
  }
};

// The extremes check that the sign is split off before grouping, INT_MIN included, whose magnitude
// does not fit in int32_t.
TEST_F(TextFormatTest, GroupDigitsPutsTheSeparatorBetweenGroupsOfThree) {
  struct SCase {
    int32_t value;
    std::u16string_view text;
  } cases[] = {{0, u"0"},
               {999, u"999"},
               {1000, u"1.000"},
               {-1234, u"-1.234"},
               {-5, u"-5"},
               {1234567, u"1.234.567"},
               {1000001, u"1.000.001"},
               {INT_MAX, u"2.147.483.647"},
               {INT_MIN, u"-2.147.483.648"}};
  for (const SCase& c : cases) EXPECT_EQ(GroupDigits(c.value), c.text) << c.value;
  // The separator text is inserted exactly as written, whatever its length: 12345 becomes 12, the
  // separator, then 345.
  SetText("IDCV_FORMAT_LOCALE_SEP=&#8239;");
  EXPECT_EQ(GroupDigits(12345), u"12&#8239;345");
}

TEST_F(TextFormatTest, NumbersAndAmountsUseTheCachedFormats) {
  // With false the amounts go through the icon formats (1500 gold gives 1.500+G); with true the
  // unit is spelled out. The minutes 256 + 5 come out as 05.
  EXPECT_EQ(FormatNumber(5, false), u"<5>");
  EXPECT_EQ(FormatNumber(5000, true), u"5.000");
  EXPECT_EQ(FormatGold(1500, false), u"1.500+G");
  EXPECT_EQ(FormatGold(1500, true), u"1.500 gold");
  EXPECT_EQ(FormatBarrels(-20, false), u"-20+B");
  EXPECT_EQ(FormatBarrels(20, true), u"20 barrels");
  EXPECT_EQ(FormatGoldPieces(3000), u"3.000 pieces");
  EXPECT_EQ(FormatGold3x(7), u"7+GGG");
  EXPECT_EQ(FormatInhabitants(12000), u"12.000+P");
  EXPECT_EQ(FormatPercent(-7), u"-7%");
  EXPECT_EQ(RelationText(1000, 2), u"1.000/2");
  EXPECT_EQ(FromToText(3, 4000), u"3-4.000");
  EXPECT_EQ(TimeText(7, 256 + 5), u"07:05");

  // The number formats come from a text table: only the first %d (or the first two %s) are
  // filled and %% is a percent sign; nothing else is read as a conversion.
  SetText("IDCV_FORMAT_NUMBER=%s%n%x %d %d %%");
  EXPECT_EQ(FormatNumber(42, false), u"%s%n%x 42 %d %");
  SetText("IDCV_FORMAT_NUMBER_ICON=%d %s %s %s");
  EXPECT_EQ(FormatGold(1, false), u"%d 1 G %s");
  // They are printf formats: "%i" is filled like "%d" and the wide "%ls" like "%s", and still
  // only as many as there are arguments.
  const struct {
    const char* numberFormat;
    const char16_t* number;
    const char* iconFormat;
    const char16_t* gold;
  } printf[] = {
      {"<%i>", u"<42>", "%ls %ls", u"1 G"},
      {"%i %d %i", u"42 %d %i", "%ls+%s %ls", u"1+G %ls"},
      {"%li %l %%i", u"%li %l %i", "%l%s %lS %ls", u"%l1 %lS G"},
  };
  // In the third row %l and %lS are not conversions and stay as written, %%i becomes %i, %s takes
  // the amount 1 and %ls takes the symbol G.
  for (const auto& c : printf) {
    SetText(std::string("IDCV_FORMAT_NUMBER=") + c.numberFormat + "\nIDCV_FORMAT_NUMBER_ICON=" + c.iconFormat);
    EXPECT_EQ(FormatNumber(42, false), c.number) << c.numberFormat;
    EXPECT_EQ(FormatGold(1, false), c.gold) << c.iconFormat;
  }
}

// Results must stay under 2047 characters: 2046 come back whole, while 2047 characters, a width of
// 2047 or a wide 2000 + 47 give -error-.
TEST_F(TextFormatTest, ShortBufferTextsAndFormatsThatCannotBeFilledGiveError) {
  EXPECT_EQ(FormatText("%s", std::string(2046, 'a')).size(), 2046u);
  EXPECT_EQ(FormatText("%s", std::string(2047, 'a')), "-error-");
  EXPECT_EQ(FormatText("%2047d", 1), "-error-");
  EXPECT_EQ(FormatTextW(u"%s", std::u16string(2046, u'a')).size(), 2046u);
  EXPECT_EQ(FormatTextW(u"%s%s", std::u16string(2000, u'a'), std::u16string(47, u'b')), u"-error-");
  EXPECT_EQ(FormatText("%999999999999d", 1), "-error-");
  // Every conversion takes an argument of its kind.
  EXPECT_EQ(FormatText("%d", "text"), "-error-");
  EXPECT_EQ(FormatText("%s", 5), "-error-");
  EXPECT_EQ(FormatText("%d %d", 5), "-error-");
  EXPECT_EQ(FormatText("%n", 5), "-error-");
  EXPECT_EQ(FormatText("%q", 5), "-error-");
  // A lone % at the end cannot be filled either.
  EXPECT_EQ(FormatText("100%"), "-error-");
  // The conversions the game's own formats use.
  EXPECT_EQ(FormatText("SEA_Palme_%02d|%s_cpy_%i|%-4s|%x|%X|%5.1f|%c|%%|%u|%hhd|%lld", 7, "Btn", 3, "ab", 255, 171, 2.5,
                       'z', -1, 300, INT64_MIN),
            "SEA_Palme_07|Btn_cpy_3|ab  |ff|AB|  2.5|z|%|4294967295|44|-9223372036854775808");
  // Each * takes its width or precision from the next argument: width 4 for 7, left-aligned width
  // 3 for 8, and precision 2 cutting abc to ab. %.f prints 2.5 as 2.
  EXPECT_EQ(FormatText("%*d|%-*d|%.*s|%.f", 4, 7, 3, 8, 2, "abc", 2.5), "   7|8  |ab|2");
  // Narrow and wide strings mix in both directions, and the é survives the conversion.
  EXPECT_EQ(FormatTextW(u"%s-%s-%d", u"wide", "narrow é", 3u), u"wide-narrow é-3");
  EXPECT_EQ(FormatText("%s", u"wide é"), "wide é");
  // FormatKey adds its two numbers before formatting: 3 + 1 gives IDCV_WARE_04.
  EXPECT_EQ(FormatKey("IDCV_WARE_%02d", 3, 1), "IDCV_WARE_04");
}

TEST_F(TextFormatTest, BarrelsWithDecimalsRoundHalvesUpAndUseTheDecimalMark) {
  // Halves round up (0.5 with no decimals gives 1), negative decimal counts act as 0, and 40
  // decimals are cut to 9.
  EXPECT_EQ(FormatBarrelsDecimal(2.345f, 2), u"2.35+B");
  EXPECT_EQ(FormatBarrelsDecimal(0.5f, 0), u"1+B");
  EXPECT_EQ(FormatBarrelsDecimal(2.345f, -3), u"2+B");
  EXPECT_EQ(FormatBarrelsDecimal(1.25f, 40), u"1.250000000+B");
  SetText("IDCV_FORMAT_KOMMA=,");
  EXPECT_EQ(FormatBarrelsDecimal(2.345f, 2), u"2,35+B");
  SetText("IDCV_FORMAT_KOMMA=<.>");
  // The decimal mark is used exactly as written, and the whole part is not grouped: 1000.5 gives
  // 1000<.>5.
  EXPECT_EQ(FormatBarrelsDecimal(1000.5f, 1), u"1000<.>5+B");
}

// In range, the fixture shows each text as its key in brackets. Only the low byte counts for
// NationName and IntextSymbolText (256 acts as 0, 256 + 25 as 25). ProsperityText(0) uses key 01,
// and FormatAmmo 7 to 19 all give ware 19.
TEST_F(TextFormatTest, GameValuesOutOfRangeGiveFixedTexts) {
  struct SCase {
    std::u16string text, expected;
  } cases[] = {
      {NationName(3), u"[ID_NATION_3]"},
      {NationName(4), u"Invalid"},
      {NationName(256), u"[ID_NATION_0]"},  // the low byte counts
      {ReputationText(3), u"[IDCV_ANSEHEN_3]"},
      {ReputationText(-1), u"Invalid"},
      {ReputationText(4), u"Invalid"},
      {FameText(9), u"[IDCV_RUF_09]"},
      {FameText(10), u"Invalid ruf"},
      {RankName(16, false), u"[IDCV_RANG_16]"},
      {RankName(17, false), u"Invalid rang"},
      {RankName(3, true), u"[IDCV_RANG_03] (3)"},
      {ProsperityText(0), u"[IDCV_WOHLSTAND_01]"},
      {GoodsName(19), u"[IDCV_WARE_19]"},
      {ShipTypeName(17), u"[IDCV_SCHIFFSTYPE_17]"},
      {BusinessName(15), u"[IDCV_GEBAEUDE_BETRIEB_15]"},
      {FormatAmmo(0), u"[IDT_IFB_ENTERMESSER]"},
      {FormatAmmo(5), u"[IDT_IFB_KANONENZAHL]"},
      {FormatAmmo(6), u"[IDT_MATROSEN]"},
      {FormatAmmo(7), u"[IDCV_WARE_19]"},
      {FormatAmmo(19), u"[IDCV_WARE_19]"},
      {FormatAmmo(8), u"error: FormatAmmo()"},
      {IntextSymbolText(1), u"G"},
      {IntextSymbolText(256 + 25), u"[INTEXT_BONUSSHIP]"},
      {IntextSymbolText(26), u"error intext symbol"},
  };
  for (const SCase& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST_F(TextFormatTest, EnteringAStateAgainTakesChangedTexts) {
  EXPECT_EQ(GetTextCache().symbols[INTEXT_GOLD], u"G");
  NPlexa::g_pStringMgr->Add("Override", "INTEXT_GOLD=gold coin", 21);
  // The override is in the string manager, but the cached symbol still shows G until
  // InitTextFormats rebuilds the cache.
  EXPECT_EQ(FormatGold(1, false), u"1+G");
  InitTextFormats();
  EXPECT_EQ(FormatGold(1, false), u"1+gold coin");
}

}  // namespace
