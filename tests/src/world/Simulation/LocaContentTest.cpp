/*
 * Loads the game's own string tables into a name-text fixture and calls every formatting, date,
 * name and message function over its full range. Each result goes through Check, which counts it
 * and rejects empty text or any '['. A few exact English outputs pin the actual wording, and two
 * further tests drain the message book after a war and a peace, and check that each name table
 * holds no duplicates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/DateText.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Nation.h"
#include "Simulation/NationServices.h"
#include "Simulation/Welt.h"
#include "plexa/Text.h"
#include "support/LocaTables.h"
#include "support/NameTextFixture.h"

// The game's own string tables (data/loca) hold every text that the formatting, the dates
// and the name tables look up: each is called over its whole range with the tables loaded,
// and no result may show a missing key ("[KEY]") or be empty.
namespace {
// The counter lets the first test require more than 900 checked texts. A loop whose range ended up
// empty would therefore fail instead of passing silently.
class LocaContentTest : public CNameTextFixture {
 protected:
  LocaContentTest() : CNameTextFixture(ReadLocaTables()) {}
  // A text that the tables give in full.
  void Check(const std::u16string& text, const std::string& what) {
    ++checked;
    EXPECT_FALSE(text.empty()) << what;
    // Any '[' fails the text, not only a whole bracketed key.
    EXPECT_EQ(text.find(u'['), std::u16string::npos) << what << ": " << NPlexa::Utf16ToUtf8(text);
  }
  int checked = 0;
};

TEST_F(LocaContentTest, EveryTextOfTheFormatsDatesAndNamesIsThere) {
  const TextCache& cache = GetTextCache();
  // Each symbol is labelled with the key at the same index in kSymbolKeys, so that array must be
  // at least as long as symbols.
  for (size_t i = 0; i < cache.symbols.size(); ++i) Check(cache.symbols[i], TextCache::kSymbolKeys[i]);
  for (const std::u16string* text : {&cache.numberFormat, &cache.numberIconFormat, &cache.linkFont, &cache.normalFont,
                                     &cache.groupSeparator, &cache.decimalMark})
    Check(*text, "cached format");

  const CNames& names = GetNames();
  // Each entry is kind, first index and end index, with the end excluded. Kind 0 is checked in two
  // ranges, 0 to 129 and 200 to 254, and kind 2 is not checked here.
  const struct {
    uint32_t kind, begin, end;
  } ranges[] = {{0, 0, 130}, {0, 200, 255}, {1, 0, 100}, {3, 0, 51}, {4, 0, 32},  {5, 0, 4},
                {6, 0, 18},  {7, 0, 17},    {8, 0, 20},  {9, 0, 30}, {10, 0, 20}, {11, 0, 1}};
  for (const auto& r : ranges)
    for (uint32_t i = r.begin; i < r.end; ++i)
      Check(names.GetText(r.kind, i), "name kind " + std::to_string(r.kind) + " index " + std::to_string(i));
  for (uint32_t town = 0; town < 76; ++town) {
    std::u16string text;
    names.GetTownNameByNumber(town, text);
    Check(text, "town " + std::to_string(town));
  }
  for (int32_t area = 0; area < 48; ++area) {
    Check(names.GetMapPositionText(area, false), "region " + std::to_string(area));
    Check(names.GetMapAreaText(area), "region name " + std::to_string(area));
  }
  for (int32_t d = 0; d < 12; ++d) Check(names.GetMapDirectionText(d), "direction " + std::to_string(d));
  for (int32_t a = 0; a < 20; ++a) Check(names.GetArtifactText(a), "artifact " + std::to_string(a));

  // Fake captains, an island and seven convoys feed GetConvoyName. They cover convoy types 2 to 6
  // and 9, and type 3 appears both with and without an island.
  const CCaptainHandle captain = fake.AddCaptain({3, 40, {}, 1, 1, 1});
  const CCaptainHandle officer = fake.AddCaptain({255, 4, {}, 0, 0, 0});
  const CIslandHandle island = fake.AddIsland({0, 0, 12});
  for (const SConvoyNames& convoy : {SConvoyNames{2, 0xFFFF, captain, {}}, SConvoyNames{3, 0, {}, island},
                                     SConvoyNames{3, 0, {}, {}}, SConvoyNames{4, 0, {}, {}}, SConvoyNames{5, 0, {}, {}},
                                     SConvoyNames{6, 0, {}, {}}, SConvoyNames{9, 0, officer, {}}})
    Check(names.GetConvoyName(fake.AddConvoy(convoy)), "convoy type " + std::to_string(convoy.type));

  // Zero, a one-digit, a negative and a seven-digit value run every number formatter through its
  // sign and digit-grouping paths.
  for (int32_t v : {0, 7, -1234, 1234567}) {
    Check(FormatNumber(v, false), "number");
    Check(FormatGold(v, false), "gold");
    Check(FormatGold(v, true), "gold in text");
    Check(FormatBarrels(v, false), "barrels");
    Check(FormatBarrels(v, true), "barrels in text");
    Check(FormatGoldPieces(v), "gold pieces");
    Check(FormatGold3x(v), "gold 3x");
    Check(FormatInhabitants(v), "inhabitants");
    Check(FormatPercent(v), "percent");
    Check(RelationText(v, 3), "relation");
    Check(FromToText(v, 3), "from-to");
  }
  Check(FormatBarrelsDecimal(2.345f, 2), "barrels with decimals");
  Check(TimeText(9, 5), "time");
  for (int32_t i = 0; i < 20; ++i) Check(GoodsName(i), "goods " + std::to_string(i));
  for (int32_t i = 0; i < 18; ++i) Check(ShipTypeName(i), "ship type " + std::to_string(i));
  for (int32_t i = 0; i < 4; ++i) Check(NationName(i), "nation " + std::to_string(i));
  for (int32_t i = 0; i < 4; ++i) Check(ReputationText(i), "reputation " + std::to_string(i));
  for (int32_t i = 0; i < 10; ++i) Check(FameText(i), "fame " + std::to_string(i));
  for (int32_t i = 0; i < 8; ++i) Check(ProsperityText(i), "prosperity " + std::to_string(i));
  for (int32_t i = 0; i < 16; ++i) Check(BusinessName(i), "business " + std::to_string(i));
  for (int32_t i = 0; i < 17; ++i) Check(RankName(i, i % 2 == 0), "rank " + std::to_string(i));
  for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 19}) Check(FormatAmmo(i), "ammunition " + std::to_string(i));

  // Measuring and key naming are replaced: each character measures one unit and every key is named
  // F5, so the fitted names and the tooltip do not depend on fonts or key bindings.
  TextFormatHooks().measureText = [](const NPlexa::CFont*, std::u16string_view text) {
    return static_cast<int32_t>(text.size());
  };
  TextFormatHooks().keyName = [](int32_t) { return std::u16string(u"F5"); };
  Check(FitPersonName(3, 40, 5, nullptr), "fitted name");
  Check(FitPersonName(3, 40, 12, nullptr), "short name");
  Check(TraderTitleName(fake.AddTrader(3, 40, 16)), "trader with title");
  for (uint8_t level = 0; level <= 5; ++level) {
    const CCaptainHandle c = fake.AddCaptain({3, 40, {}, level, level, level});
    Check(CaptainName(c, true), "captain of level " + std::to_string(level));
  }
  Check(TownLinkText(fake.AddTown().GetHandle()), "town link");
  Check(ShortcutTooltip("ID_NATION_0", 1), "shortcut tooltip");

  // The 28th is used because every month has that day, so each month name is reached with a valid
  // date.
  for (uint8_t month = 1; month <= 12; ++month) {
    Check(DateText({1650, 28, month}), "date in month " + std::to_string(month));
    Check(DateTextShort({1650, 28, month}), "short date in month " + std::to_string(month));
    Check(MonthAbbreviation(month - 1), "month " + std::to_string(month));
  }
  Check(DateTextNumeric({1699, 31, 12}), "numeric date");
  EXPECT_GT(checked, 900);

  // What an English player reads.
  EXPECT_EQ(GroupDigits(-1234567), u"-1,234,567");
  // With the English tables, the in-text form spells out "gold", while the other form carries an
  // inline icon tag.
  EXPECT_EQ(FormatGold(1500, true), u"1,500 gold");
  EXPECT_EQ(FormatGold(1500, false), u"1,500 <g:intext_gold.screen>");
  EXPECT_EQ(FormatBarrelsDecimal(2.345f, 2), u"2.35 <g:intext_fass.screen>");
  EXPECT_EQ(FormatPercent(50), u"50%");
  EXPECT_EQ(DateText({1600, 1, 1}), u"1 January 1600");
  EXPECT_EQ(DateTextNumeric({1699, 31, 12}), u"31/12/1699");
  EXPECT_EQ(PersonName(0, 25), u"John Dufresne");
  std::u16string havana;
  names.GetTownNameByNumber(25, havana);
  EXPECT_EQ(havana, u"Havana");
}

// Every kind of the message book, with every value its texts are built for, reads as a whole
// sentence: no key is missing and no placeholder is left over.
TEST_F(LocaContentTest, EveryMessageOfTheMessageBookHasItsText) {
  const MessageSystem& book = GetMessageSystem();
  const int32_t town = static_cast<int32_t>(fake.AddTown().GetHandle().GetValue());
  // A '%' left in the text is a format placeholder that the message text did not fill.
  const auto check = [&](const CMessage& message) {
    std::u16string text;
    book.GetMessageText(message, text);
    Check(text, "message " + std::to_string(message.kind) + " value " + std::to_string(message.arg2));
    EXPECT_EQ(text.find(u'%'), std::u16string::npos) << NPlexa::Utf16ToUtf8(text);
  };
  // Every kind from 1 to kTownHeader is checked once with value 1 about a fake town. Kind 1 is
  // then repeated with each single reason bit 1<<0 to 1<<4, that is 1, 2, 4, 8 and 16.
  for (int32_t kind = 1; kind <= MessageSystem::kTownHeader; ++kind) check({kind, town, 1, 0, {}});
  for (int32_t reason = 0; reason < 5; ++reason) check({1, town, 0xFFFF, 1 << reason, {}});
  for (int32_t level = 0; level < 3; ++level) check({MessageSystem::kCelebration, town, level, 0, {}});
  for (int32_t rank = 1; rank <= 16; ++rank) check({MessageSystem::kLevelUpDescription, -1, rank, 0, {}});
  for (int32_t rank = 0; rank <= 16; ++rank) check({MessageSystem::kPlayerLevelUp, -1, rank, 0, {}});
  EXPECT_TRUE(NPlexa::g_pStringMgr->Exists("IDCV_FORMAT_MSGBOX_LINK"));
}

// What the nations post when two of them go to war and make peace reads whole.
TEST_F(LocaContentTest, TheNationsWarsAndPeacesReadWhole) {
  // Nation services are connected only while the relations change. The loop drains the book front
  // to back, so the war message must come before the peace message.
  GetNationServices().Connect();
  GetWelt().NewWorld();
  MessageSystem& book = GetMessageSystem();
  // Messages posted while building the new world are dropped, so only the two relation changes
  // remain.
  book.Clear();
  GetWelt().SetNationRelation(0, 3, CNation::kWar);
  GetWelt().SetNationRelation(3, 0, CNation::kPeace);
  std::vector<std::u16string> texts;
  for (; const CMessage* message = book.GetFront(); book.PopFront()) {
    std::u16string text;
    book.GetMessageText(*message, text);
    Check(text, "message " + std::to_string(message->kind));
    texts.push_back(text);
  }
  GetNationServices().Disconnect();
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"War! England and Spain are at war.",
                                                u"Peace: Spain and England have laid down their arms."}));
}

// Kind 0 is checked once over 200 to 254 and again in four blocks of 25, one block per nation (0
// to 24, 25 to 49 and so on). Kind 0 is not checked across those blocks, and the 76 town names are
// checked together as one set.
TEST_F(LocaContentTest, NamesOfOneTableAreAllDifferent) {
  const CNames& names = GetNames();
  const auto distinct = [&](uint32_t kind, uint32_t begin, uint32_t end) {
    std::set<std::u16string> seen;
    for (uint32_t i = begin; i < end; ++i) EXPECT_TRUE(seen.insert(names.GetText(kind, i)).second) << kind << "/" << i;
  };
  distinct(1, 0, 100);
  distinct(0, 200, 255);
  distinct(3, 0, 50);
  distinct(9, 0, 30);
  for (uint32_t nation = 0; nation < 4; ++nation) distinct(0, 25 * nation, 25 * nation + 25);
  std::set<std::u16string> towns;
  for (uint32_t town = 0; town < 76; ++town) {
    std::u16string text;
    names.GetTownNameByNumber(town, text);
    EXPECT_TRUE(towns.insert(text).second) << town;
  }
}

}  // namespace
