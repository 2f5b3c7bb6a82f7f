#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Names.h"
#include "Simulation/Random.h"
#include "support/DamagedImages.h"
#include "support/NameFakes.h"

using namespace std::string_view_literals;

namespace {
using Bytes = std::vector<uint8_t>;

constexpr std::string_view kStrings =
    "ID_FORMAT_KONVOI_NAME=%1 %2\n"
    "ID_GLOBAL_MAP_POS_05=east of %1\n";

class NamesTest : public ::testing::Test {
 protected:
  CNameWorld fake{kStrings};
  CNames& names = GetNames();

  static Bytes Saved(CNames& n) {
    return MemStream::SaveTwoPass([&](MemStream& s) { n.Save(s); });
  }
  static void LoadInto(CNames& n, const Bytes& image, uint32_t version = 2000) {
    MemStream stream(const_cast<uint8_t*>(image.data()), image.size());
    n.Load(stream, version);
  }
  static std::pair<std::string, int32_t> LoadError(const Bytes& image, uint32_t version = 2000) {
    CNames n;
    try {
      LoadInto(n, image, version);
    } catch (const CLoadExeption& e) {
      return {e.GetFile(), e.GetLine()};
    }
    return {};
  }
  // Picks a name for nation 0 from fresh counters.
  static std::pair<uint16_t, uint16_t> FreshPick(uint8_t random, uint8_t nation = 0) {
    CNames n;
    uint16_t first = 0, surname = 0;
    n.PickName(first, surname, random, nation);
    return {first, surname};
  }
};

TEST_F(NamesTest, GetTextLooksUpTheKeyOfEachKindAndIndex) {
  struct SCase {
    uint32_t kind, index;
    std::u16string_view text;
  } cases[] = {
      {0, 0, u"[ID_VNAME_000]"},
      {0, 129, u"[ID_VNAME_129]"},
      {0, 130, u"[ID_ERROR]"},
      {0, 137, u"[ID_ERROR]"},
      {0, 138, u""},
      {0, 199, u""},
      {0, 200, u"[ID_SNAME_000]"},
      {0, 254, u"[ID_SNAME_054]"},
      {0, 255, u""},
      {1, 99, u"[ID_NNAME_099]"},
      {1, 100, u"[ID_ERROR]"},
      {1, 107, u"[ID_ERROR]"},
      {1, 108, u""},
      {2, 0, u"[ID_ERROR]"},
      {3, 0, u"[ID_BUCC_00]"},
      {3, 49, u"[ID_BUCC_49]"},
      {3, 50, u"[ID_CONVOY_MILITARY]"},
      {3, 255, u"[ID_CONVOY_MILITARY]"},
      {4, 15, u"[IDCV_GEBAEUDE_BETRIEB_15]"},
      {4, 16, u"[IDCV_GEBAEUDE_WOHNGEBAEUDE]"},
      {4, 21, u"[IDCV_GEBAEUDE_WOHNGEBAEUDE]"},
      {4, 22, u"[IDCV_GEBAEUDE_LAGERHAUS]"},
      {4, 27, u"[IDCV_GEBAEUDE_KNEIPE]"},
      {4, 31, u"[IDCV_GEBAEUDE_BAUM]"},
      {4, 32, u"[ID_ERROR]"},
      {5, 3, u"[ID_NATION_3]"},
      {5, 4, u"[ID_ERROR]"},
      {6, 17, u"[IDCV_SCHIFFSTYPE_17]"},
      {6, 18, u"[ID_ERROR]"},
      {7, 16, u"[IDCV_RANG_16]"},
      {7, 17, u"[ID_ERROR]"},
      {8, 19, u"[IDCV_WARE_19]"},
      {8, 20, u"[ID_ERROR]"},
      {9, 29, u"[ID_PIRAT_29]"},
      {9, 30, u"[ID_ERROR]"},
      {10, 19, u"[ID_ARTIFACT_DESC_19]"},
      {10, 20, u"[ID_ERROR]"},
      {11, 0, u"[ID_ERROR]"},
      {0, 65536 + 5, u""},
  };
  for (const SCase& c : cases) EXPECT_EQ(names.GetText(c.kind, c.index), c.text) << c.kind << "/" << c.index;
  EXPECT_EQ(names.GetCount(0), 130u);
  EXPECT_EQ(names.GetCount(1), 100u);
  EXPECT_EQ(names.GetCount(3), 50u);
  EXPECT_EQ(names.GetCount(5), 4u);
  EXPECT_EQ(names.GetCount(9), 0u);
}

TEST_F(NamesTest, SeventeenCustomPersonNamesKeepTheLastInTheSixteenthRecord) {
  std::vector<uint16_t> indexes;
  for (int i = 1; i <= 17; ++i) {
    const std::u16string name = u"Name" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    indexes.push_back(names.AddCustomName(i % 2 ? 0 : 1, name));
  }
  EXPECT_EQ(indexes[0], 130);   // a first name, record 0
  EXPECT_EQ(indexes[1], 101);   // a surname, record 1
  EXPECT_EQ(indexes[15], 115);  // record 15 as a surname
  EXPECT_EQ(indexes[16], 145);  // record 15 again
  EXPECT_EQ(names.GetText(0, 130), u"NameB");
  EXPECT_EQ(names.GetText(1, 107), u"NameI");
  EXPECT_EQ(names.GetText(0, 138), u"");  // records 8 to 15 cannot be reached
  EXPECT_EQ(names.GetCount(0), 146u);
  // The sixteenth record, as the save keeps it, holds the seventeenth name.
  const Bytes saved = Saved(names);
  ASSERT_EQ(saved[0], 16);
  const size_t record15 = 6 + 15 * 64;
  std::u16string held;
  for (size_t i = 0; i < 5; ++i)
    held += static_cast<char16_t>(saved[record15 + 2 * i] | saved[record15 + 2 * i + 1] << 8);
  EXPECT_EQ(held, u"NameR");

  // A name is cut to 31 characters.
  names.Reset();
  const std::u16string longName(40, u'x');
  EXPECT_EQ(names.GetText(0, names.AddCustomName(0, longName)), longName.substr(0, 31));
  EXPECT_EQ(names.AddCustomName(7, u"nothing"), 0xFFFF);
}

TEST_F(NamesTest, TheCustomTableGrowsByTenAndCutsNamesToTwenty) {
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(names.AddCustomName(2, u"The Very Long Name Of Convoy " + std::u16string(1, u'a' + i)), i);
  EXPECT_EQ(names.GetText(2, 24), u"The Very Long Name O");
  EXPECT_EQ(names.GetText(2, 25), u"[ID_ERROR]");
  const Bytes saved = Saved(names);
  EXPECT_EQ(saved[2] | saved[3] << 8, 30);  // capacity
  EXPECT_EQ(saved[4] | saved[5] << 8, 25);  // count
}

TEST_F(NamesTest, TownsKeepOneSlotEachAndAFifthKeepsItsOwnName) {
  std::vector<CStadtHandle> towns;
  for (int i = 0; i < 5; ++i) towns.push_back(fake.AddTown().GetHandle());
  names.SetCustomTownName(towns[0], u"Alpha");
  names.SetCustomTownName(towns[0], u"New Alpha Is A Long Name");
  names.SetCustomTownName(towns[1], u"Beta");
  names.SetCustomTownName(towns[2], u"Gamma");
  names.SetCustomTownName(towns[3], u"Delta");
  names.SetCustomTownName(towns[4], u"Epsilon");
  EXPECT_EQ(names.GetTownName(towns[0]), u"New Alpha Is A Long ");
  EXPECT_EQ(names.GetTownName(towns[3]), u"Delta");
  EXPECT_EQ(names.GetTownName(towns[4]), u"[ID_TOWN_04]");
  std::u16string text;
  EXPECT_TRUE(names.GetTownNameByNumber(2, text));
  EXPECT_EQ(text, u"Gamma");
  EXPECT_FALSE(names.GetTownNameByNumber(59, text));
  EXPECT_EQ(text, u"[ID_TOWN_59]");
  // Handles that name no town.
  fake.RemoveTown(towns[4]);
  EXPECT_EQ(names.GetTownName(towns[4]), u"");
  EXPECT_EQ(names.GetTownName(CStadtHandle()), u"");
  EXPECT_EQ(names.GetTownName(CStadtHandle(CConvoyHandle::Make(1, 1))), u"");
  names.SetCustomTownName(towns[4], u"Nowhere");
  EXPECT_EQ(Saved(names).size(), 11u + 4u * 3u + 2u * (20 + 4 + 5 + 5));

  // The map regions name their town, or "X".
  EXPECT_EQ(names.GetMapPositionText(5, false), u"east of [ID_TOWN_16]");
  EXPECT_EQ(names.GetMapPositionText(5, true), u"east of X");
  EXPECT_EQ(names.GetMapPositionText(0, false), u"[ID_GLOBAL_MAP_POS_00]");
  EXPECT_EQ(names.GetMapPositionText(48, false), u"");
  EXPECT_EQ(names.GetMapPositionText(-1, false), u"");
  EXPECT_EQ(names.GetMapAreaText(47), u"[ID_GLOBAL_MAP_POS2_47]");
  EXPECT_EQ(names.GetMapAreaText(48), u"");
  EXPECT_EQ(names.GetMapDirectionText(11), u"[ID_GLOBAL_MAP_DIR_11]");
  EXPECT_EQ(names.GetMapDirectionText(12), u"");
  EXPECT_EQ(names.GetArtifactText(19), u"[ID_ARTIFACT_DESC_19]");
  EXPECT_EQ(names.GetArtifactText(20), u"");
}

TEST_F(NamesTest, OfficerNamesRunThroughEachNationsBlock) {
  std::vector<uint16_t> english, french, spanish;
  for (int i = 0; i < 11; ++i) english.push_back(names.NextOfficerName(0));
  for (int i = 0; i < 11; ++i) french.push_back(names.NextOfficerName(1));
  for (int i = 0; i < 21; ++i) spanish.push_back(names.NextOfficerName(3));
  EXPECT_EQ(english, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  EXPECT_EQ(french, (std::vector<uint16_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10}));
  EXPECT_EQ(spanish.front(), 30);
  EXPECT_EQ(spanish[19], 49);
  EXPECT_EQ(spanish.back(), 30);
  EXPECT_EQ(names.NextOfficerName(2), 20);
  EXPECT_EQ(names.NextOfficerName(7), 70);
  EXPECT_EQ(names.NextOfficerName(30), 44);  // 300 mod 256
  EXPECT_EQ(names.NextOfficerName(2), 21);   // nation 7 and 30 changed nothing
}

TEST_F(NamesTest, EqualCountsLetTheRandomByteChooseBetweenTies) {
  // Nation 0 with all counters equal: 24 names, the first counted twice.
  struct SCase {
    uint8_t random;
    uint16_t surname;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {24, 23}, {25, 0}, {26, 0}, {27, 1}, {255, 4}};
  for (const SCase& c : cases) EXPECT_EQ(FreshPick(c.random).second, c.surname) << int(c.random);
  // The first name avoids the surname's index and its neighbours (weights 3 and 1); of the
  // untouched 3..23 (21 ties, the first counted twice) the random byte with its halves
  // swapped (2 becomes 32) picks 32 mod 21 = 11, counted from 3: 13.
  EXPECT_EQ(FreshPick(2), std::make_pair(uint16_t{13}, uint16_t{1}));
  // Each nation draws from its own range; index 99 is never handed out.
  CNames n;
  for (int i = 0; i < 200; ++i) {
    uint16_t first = 0, surname = 0;
    n.PickName(first, surname, static_cast<uint8_t>(i * 37), 1);
    EXPECT_GE(surname, 25);
    EXPECT_LE(surname, 48);
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 48);
    n.PickName(first, surname, static_cast<uint8_t>(i * 11), 4);
    EXPECT_LT(surname, 99);
    EXPECT_LT(first, 99);
  }
  // Counters keep repeated names rare: 24 picks use every Dutch surname once.
  CNames dutch;
  for (int i = 0; i < 24; ++i) {
    uint16_t first = 0, surname = 0;
    dutch.PickName(first, surname, static_cast<uint8_t>(i * 71), 2);
  }
  for (uint16_t s = 50; s < 74; ++s) EXPECT_EQ(dutch.GetSurnameUse(s), 1) << s;
}

TEST_F(NamesTest, ANationAboveFourIsDrawnFromTheWorldsGenerator) {
  GetWelt().GetRandom().Seed(99);
  CRandom copy = GetWelt().GetRandom();
  const uint8_t nation = static_cast<uint8_t>(copy.Next() % 4);
  const auto [first, surname] = FreshPick(0, 9);
  EXPECT_EQ(surname, nation * 25);
  EXPECT_EQ(GetWelt().GetRandom().Next(), copy.Next());
}

TEST_F(NamesTest, RelativesOfCaptainsAndGovernorsGetOtherFirstNames) {
  // Surname 0 is the least used for nation 0 once every other surname is taken once.
  for (uint8_t s = 1; s < 24; ++s) fake.AddTrader(200, s);
  fake.AddCaptain({5, 0, {}, 0, 0, 0});    // captain Nr 5 of family 0
  fake.AddCaptain({150, 0, {}, 0, 0, 0});  // a custom first name is no relative
  CStadt& town = fake.AddTown();
  fake.AddGovernor(town, 6, 0);
  fake.AddGovernor(fake.AddTown(), 7, 1);  // another family
  names.RecountNames();
  EXPECT_EQ(names.GetSurnameUse(0), 1);  // the captain with a first name below 100
  EXPECT_EQ(names.GetFirstNameUse(5), 1);
  EXPECT_EQ(names.GetSurnameUse(1), 1);    // the trader
  EXPECT_EQ(names.GetFirstNameUse(0), 0);  // first name 200 is not counted

  // Surname 0 (counted once, like all others) wins the tie with random 0. First-name weights:
  // 0 gets 3 (the surname's own index), 1 gets 1 (its neighbour), 5 its use and 1000 (the
  // captain of that family), 6 gets 3000 (the governor); the least is 2.
  uint16_t first = 0, surname = 0;
  names.PickName(first, surname, 0, 0);
  EXPECT_EQ(surname, 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(names.GetSurnameUse(0), 2);
  EXPECT_EQ(names.GetFirstNameUse(2), 1);
}

TEST_F(NamesTest, ConvoysAreNamedByTheirKind) {
  names.AddCustomName(2, u"Silver Run");
  const CCaptainHandle captain = fake.AddCaptain({3, 40, {}, 0, 0, 0});
  const CCaptainHandle buccaneer = fake.AddCaptain({255, 17, {}, 0, 0, 0});
  const CIslandHandle island = fake.AddIsland({0x00, 0, 12});
  const CIslandHandle flagged = fake.AddIsland({0x10, 4, 8});
  struct SCase {
    SConvoyNames convoy;
    std::u16string_view text;
  } cases[] = {
      {{1, 0, captain, {}}, u"Silver Run"},
      {{2, 1, captain, {}}, u"[ID_VNAME_003] [ID_NNAME_040]"},
      {{8, 0xFFFF, {}, {}}, u""},
      {{3, 0, {}, island}, u"[ID_PIRAT_12]"},
      {{7, 0, {}, flagged}, u"[ID_VNAME_004] [ID_NNAME_008]"},
      {{3, 0, {}, {}}, u"[ID_UNKNOWN_PIRATE]"},
      {{4, 0, {}, {}}, u"[ID_CONVOY_MILITARY]"},
      {{5, 0, {}, {}}, u"[ID_CONVOY_TRANSPORT]"},
      {{6, 0, {}, {}}, u"[ID_CONVOY_TREASURE]"},
      {{9, 0, buccaneer, {}}, u"[ID_BUCC_17]"},
      {{9, 0, {}, {}}, u""},
      {{10, 0, captain, {}}, u""},
  };
  for (const SCase& c : cases) EXPECT_EQ(names.GetConvoyName(fake.AddConvoy(c.convoy)), c.text) << c.convoy.type;
  EXPECT_EQ(names.GetConvoyName(CConvoyHandle()), u"");
}

TEST_F(NamesTest, TheNameBlockSavesAndLoadsByteForByte) {
  EXPECT_EQ(Saved(names), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}));
  names.AddCustomName(0, u"Ana");
  names.AddCustomName(1, u"Ferreira");
  names.AddCustomName(2, u"Silver Run");
  names.NextOfficerName(1);
  names.NextOfficerName(3);
  names.NextOfficerName(3);
  std::vector<CStadtHandle> towns;
  for (int i = 0; i < 3; ++i) towns.push_back(fake.AddTown().GetHandle());
  names.SetCustomTownName(towns[2], u"Porto Novo");
  names.SetCustomTownName(towns[0], u"São Jorge");
  fake.AddCaptain({7, 30, {}, 0, 0, 0});
  const Bytes first = Saved(names);
  ASSERT_EQ(first.size(), 6u + 2 * 64 + 42 + 4 + (1 + 2 * 10 + 2) + (1 + 2 * 9 + 2) + 1);

  names.Reset();
  EXPECT_EQ(names.GetTownName(towns[2]), u"[ID_TOWN_02]");
  LoadInto(names, first);
  EXPECT_EQ(Saved(names), first);
  EXPECT_EQ(names.GetText(0, 130), u"Ana");
  EXPECT_EQ(names.GetText(1, 101), u"Ferreira");
  EXPECT_EQ(names.GetText(2, 0), u"Silver Run");
  EXPECT_EQ(names.GetTownName(towns[0]), u"São Jorge");
  EXPECT_EQ(names.GetTownName(towns[2]), u"Porto Novo");
  EXPECT_EQ(names.NextOfficerName(3), 32);
  // The counters are counted afresh from the captains.
  EXPECT_EQ(names.GetFirstNameUse(7), 1);
  EXPECT_EQ(names.GetSurnameUse(30), 1);

  // Saves before the town names existed have none.
  Bytes old(first.begin(), first.end() - (1 + 20 + 2) - (1 + 18 + 2) - 1);
  LoadInto(names, old, 1039);
  EXPECT_EQ(names.GetTownName(towns[2]), u"[ID_TOWN_02]");
  EXPECT_EQ(names.GetText(2, 0), u"Silver Run");
}

TEST_F(NamesTest, BadCountsAreRefusedBeforeAnythingIsKept) {
  names.AddCustomName(0, u"Keep");
  const Bytes kept = Saved(names);
  struct SCase {
    Bytes image;
    std::pair<std::string, int32_t> error;
  } cases[] = {
      // 17 person names
      {{17, 0, 0, 0, 0, 0}, {"Simulation/names", 167}},
      // a count above the capacity
      {{0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 255}, {"Simulation/names", 184}},
      // a table the stream cannot hold: refused before it is made
      {{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, {"Templates/MemStream", 111}},
      // five town names
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 255}, {"Simulation/names", 215}},
      // a town name without its end
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 65, 0}, {"Templates/MemStream", 111}},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(LoadError(c.image), c.error);
    try {
      LoadInto(names, c.image);
    } catch (const CLoadExeption&) {
    }
    EXPECT_EQ(Saved(names), kept);
  }
  // Four town names and the end: fine, with characters beyond the twentieth dropped.
  Bytes four = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4};
  for (int i = 0; i < 25; ++i) four.insert(four.end(), {'z', 0});
  four.insert(four.end(), {0, 0, 255});
  EXPECT_EQ(LoadError(four), std::make_pair(std::string(), 0));
}

TEST_F(NamesTest, DamagedNameBlocksLoadCleanlyOrAreRefused) {
  for (int i = 0; i < 3; ++i) names.AddCustomName(static_cast<uint32_t>(i % 3), u"Custom name");
  for (int i = 0; i < 12; ++i) names.AddCustomName(2, u"Convoy");
  for (int i = 0; i < 4; ++i) names.SetCustomTownName(fake.AddTown().GetHandle(), u"Town");
  const Bytes valid = Saved(names);
  CRandom random;
  random.Seed(160);
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, [](const Bytes& image) {
    CNames n;
    LoadInto(n, image);
    // What loaded works: every custom name can be shown and saved again the same way.
    for (uint32_t i = 0; i < 30; ++i) {
      (void)n.GetText(0, 130 + i % 8);
      (void)n.GetText(1, 100 + i % 8);
      (void)n.GetText(2, i);
    }
    (void)n.GetTownName(CStadtHandle::Make(0, 1));
    const Bytes again = Saved(n);
    CNames m;
    LoadInto(m, again);
    EXPECT_EQ(Saved(m), again);
  });
}

}  // namespace
