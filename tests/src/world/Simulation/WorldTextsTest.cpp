/*
 * Checks the texts the world builds for people, captains, traders, towns, convoys, shortcuts and
 * dates, with names and format strings from the fixture. An id with no string shows as the id in
 * square brackets. Text width and key names come from hooks that some tests set partway through,
 * so the checks before a hook is set see the output without it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/DateText.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "support/NameTextFixture.h"
#include "support/TextFormatStrings.h"

namespace {
class WorldTextsTest : public CNameTextFixture {
 protected:
  WorldTextsTest() : CNameTextFixture(kTextFormatStrings) {}
};

TEST_F(WorldTextsTest, FitNameShortensToTheInitialThenToTheSurname) {
  EXPECT_EQ(FitName(u"John", u"Harlow", 10, nullptr), u"John Harlow");  // nothing measures yet
  // Each UTF-16 code unit measures 10, so the surrogate pair below counts as two units but stays
  // whole as the initial.
  TextFormatHooks().measureText = [](const NPlexa::CFont*, std::u16string_view text) {
    return static_cast<int32_t>(text.size() * 10);
  };
  // At 10 per unit, "John Harlow" is 110 wide and "J. Harlow" 90, so 109 drops to the initial and
  // 89 to the surname, which is returned even when it does not fit.
  EXPECT_EQ(FitName(u"John", u"Harlow", 110, nullptr), u"John Harlow");
  EXPECT_EQ(FitName(u"John", u"Harlow", 109, nullptr), u"J. Harlow");
  EXPECT_EQ(FitName(u"John", u"Harlow", 89, nullptr), u"Harlow");
  EXPECT_EQ(FitName(u"John", u"Harlow", 0, nullptr), u"Harlow");
  EXPECT_EQ(FitName(u"", u"Harlow", 0, nullptr), u" Harlow");
  EXPECT_EQ(FitName(u"\U0001D4D9ohn", u"Harlow", 100, nullptr), u"\U0001D4D9. Harlow");
  // "J. Harlow" is exactly 90 wide, so it fits.
  EXPECT_EQ(FitPersonName(1, 2, 90, nullptr), u"J. Harlow");
  EXPECT_EQ(PersonName(1, 2), u"John Harlow");
}

TEST_F(WorldTextsTest, CaptainNamesComeFromTheirNamesOrTheirOfficerName) {
  const CConvoyHandle navy = fake.AddConvoy({4, 0xFFFF, {}, {}});
  const CConvoyHandle trader = fake.AddConvoy({2, 0xFFFF, {}, {}});
  const CCaptainHandle named = fake.AddCaptain({1, 2, {}, 5, 5, 5});
  // A first field of 255 takes the name from the officer id numbered by the second field; zero
  // points give r0.
  const CCaptainHandle officer = fake.AddCaptain({255, 12, navy, 0, 0, 0});
  const CCaptainHandle nameless = fake.AddCaptain({150, 2, trader, 1, 2, 4});
  const CCaptainHandle unnamed = fake.AddCaptain({1, 100, {}, 3, 0, 0});
  EXPECT_EQ(CaptainName(named, false), u"John Harlow");
  EXPECT_EQ(CaptainName(named, true), u"John Harlow r4");  // 15 points: level 4
  EXPECT_EQ(CaptainName(officer, false), u"[ID_BUCC_12]");
  EXPECT_EQ(CaptainName(officer, true), u"[ID_BUCC_12] r0");
  EXPECT_EQ(CaptainName(nameless, false), u"");
  // The points 1+2+4 = 7 give level 1, as 5+5+5 = 15 gives level 4 above.
  EXPECT_EQ(CaptainName(nameless, true), u" [INTEXT_CAPTAIN_RANG_1]");  // 7 points: level 1
  EXPECT_EQ(CaptainName(unnamed, false), u"");
  // A null handle, or a handle of another type, gives "error".
  EXPECT_EQ(CaptainName(CCaptainHandle(), true), u"error");
  EXPECT_EQ(CaptainName(CCaptainHandle(navy), false), u"error");
}

TEST_F(WorldTextsTest, TradersTownsAndConvoysByHandle) {
  const CHaendlerHandle trader = fake.AddTrader(1, 2, 16);
  EXPECT_EQ(TraderTitleName(trader), u"[IDCV_RANG_16] John Harlow");
  EXPECT_EQ(FormatTraderName(trader), u"John Harlow");
  EXPECT_EQ(TraderTitleName(CHaendlerHandle()), u"");
  EXPECT_EQ(FormatTraderName(CHaendlerHandle()), u"error: FormatTraderName");

  const CStadtHandle town = fake.AddTown().GetHandle();
  GetNames().SetCustomTownName(town, u"Porto Novo");
  std::u16string name;
  GetTownName(name, town);
  EXPECT_EQ(name, u"Porto Novo");
  EXPECT_EQ(TownName(CStadtHandle()), u"");
  EXPECT_EQ(TownLinkText(town), u"{link}Porto Novo{normal}");
  const CConvoyHandle convoy = fake.AddConvoy({6, 0xFFFF, {}, {}});
  EXPECT_EQ(ConvoyName(convoy), u"[ID_CONVOY_TREASURE]");
  EXPECT_EQ(ConvoyLinkText(convoy), u"{link}[ID_CONVOY_TREASURE]{normal}");

  EXPECT_EQ(ShortcutTooltip("IDT_SAVE", 4), u"[IDT_SAVE]");
  // Action 4 maps to "F4"; before this hook is set the tooltip has no key suffix.
  TextFormatHooks().keyName = [](int32_t action) {
    return u"F" + std::u16string(1, static_cast<char16_t>(u'0' + action));
  };
  EXPECT_EQ(ShortcutTooltip("IDT_SAVE", 4), u"[IDT_SAVE] (F4)");
}

TEST_F(WorldTextsTest, DatesInTheirThreeStyles) {
  EXPECT_EQ(DateText({1600, 1, 1}), u"1|[ID_MONAT_JANUAR]|1600");
  // The braced date reads year, day, month: {1650, 5, 3} is 5 March, and the numeric form pads
  // both to two digits.
  EXPECT_EQ(DateTextShort({1650, 5, 3}), u"5 [ID_MONAT_ABK_MAERZ] 1650");
  EXPECT_EQ(FormatDate(31, 12, 1699), u"31|[ID_MONAT_DEZEMBER]|1699");
  EXPECT_EQ(DateTextNumeric(31, 12, 1699), u"31/12/1699");
  EXPECT_EQ(DateTextNumeric({1650, 5, 3}), u"05/03/1650");
  EXPECT_EQ(DateTextNumeric(1, 1, 2005), u"01/01/2005");
  // Month 13 falls back to the bare month id.
  EXPECT_EQ(FormatDate(1, 13, 1600), u"1|[ID_MONAT]|1600");
  // The index is zero-based. Only January has a string in the fixture, and indices outside 0 to 11
  // give "error".
  EXPECT_EQ(MonthAbbreviation(0), u"Jan");
  EXPECT_EQ(MonthAbbreviation(11), u"[ID_MONAT_ABK_DEZEMBER]");
  EXPECT_EQ(MonthAbbreviation(12), u"error");
  EXPECT_EQ(MonthAbbreviation(-1), u"error");
}

}  // namespace
