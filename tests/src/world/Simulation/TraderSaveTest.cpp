/*
 * Saves, reloads and damages the trader and office tables of a world in which a player has played
 * a little. The fixture builds that world once per test. SaveTable saves one table alone, so a
 * test can damage it while the other table stays intact. PlayADay runs the traders' and the
 * offices' daily updates, as the game would on a loaded world. The tests check that a save of a
 * reloaded world gives the same bytes, and that chosen damaged bytes fail with CLoadExeption at a
 * set file and line. They also check that a record cannot load into another slot, and that
 * thousands of randomly damaged images either load and play on or are refused at known places.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Simulation/Random.h"
#include "support/DamagedImages.h"
#include "support/TraderWorld.h"
#include "support/WorldSaves.h"

namespace {
using namespace NGoods;

// A world with a player who has played a little: player data, offices with enterprises,
// houses and trade settings, letters of marque, a balance sheet; and two computer traders.
class TraderSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three towns, in nations 0, 1 and 2. The player's offices go in the first two, and the
    // computer traders' offices go in the third.
    for (int i = 0; i < 3; ++i) towns.push_back(world.AddTown(static_cast<uint8_t>(i)).GetHandle());
    CHaendler& player = world.AddPlayer(250000);
    player.SetNames(131, 101);
    player.SetReputationRaw(1, CFixed16::FromRaw(0x1A8000));
    player.SetLoM(1, 2, 500);
    player.GetLetters().Append(CLetterHandle::Make(3, 2));
    player.GetPlayerData()->SetTownSailors(towns[1], 17);
    player.GetPlayerData()->SetConvoySlot(CConvoyHandle::Make(2, 1), 4);
    player.GetPlayerData()->GetCaptains().Append(CCaptainHandle::Make(6, 1));
    player.GetAccount().AddShipsSunk(3);
    player.GetAccount().BookDeferred(-77, CAccount::kWages);
    player.GetAccount().ClosePeriod();
    player.GainReputation(0, CFixed16::FromInt(2));
    for (int i = 0; i < 2; ++i) {
      CKontor& office = *CreateKontor(player.GetHandle(), towns[i]);
      world.AddHouse(office, CKontorGewerbe::kWarehouse);
      world.AddHouse(office, RUM);
      world.AddHouse(office, 17, false);
      // 12 units bought for 300 in all, which is why the reloaded office shows an average price of
      // 25.
      office.AddGoodsUnitsWithPrice(ZUCKER, 12, 300);
      office.AddWeaponsWithPrice(MUSKETEN, 3, 600);
      // The pool is passed by reference, so it must be a named variable; 10 workers are put in the
      // office, as checked after reloading.
      uint32_t pool = 10;
      office.DistributeWorkers(pool, 10, 10);
      office.CreateTradeSettings();
      office.EnableTrade(CKontor::kBuy, HOLZ, true);
      office.SetTradeLimits(CKontor::kBuy, HOLZ, 30, 20);
      office.WeeklyUpdate();
    }
    for (int i = 0; i < 2; ++i) {
      CHaendler& trader = world.AddTrader(static_cast<uint8_t>(i));
      trader.SetHomeTown(towns[i]);
      CKontor& office = *CreateKontor(trader.GetHandle(), towns[2]);
      world.AddHouse(office, WEIZEN);
    }
    // Wealth is taken last, once the money is final.
    player.UpdateWealth(player.GetMoney());
  }

  static std::vector<uint8_t> SaveWorld() { return SaveWorldImage(); }
  static std::vector<uint8_t> SaveTable(bool offices) {
    return MemStream::SaveTwoPass([offices](MemStream& s) {
      if (offices)
        GetWelt().Kontors().Save(s);
      else
        GetWelt().Traders().Save(s);
    });
  }
  // Uses a loaded world as the game would: the traders' and the offices' days.
  static void PlayADay() {
    GetWelt().Traders().WalkTakingNextAfter([](CHaendlerHandle h) { h.Get()->DailyUpdate(0); });
    GetWelt().Kontors().WalkTakingNextFirst([](CKontorHandle h) { h.Get()->DailyUpdate(); });
  }

  CTraderWorld world;
  std::vector<CStadtHandle> towns;
};
}  // namespace

TEST_F(TraderSaves, SaveLoadSaveGivesTheSameBytes) {
  const std::vector<uint8_t> first = SaveWorld();
  const SBalanceSheet sheet = CAccount::GetSheet();
  // The sheet is cleared before the reload, so a match afterwards shows that loading restored it
  // rather than leaving it untouched.
  CAccount::GetSheet() = SBalanceSheet();
  ExpectReloadSavesTheSame(first);
  // ASSERTs inside the helper stop only the helper, so a fatal failure there has to end the test
  // here.
  if (HasFatalFailure()) return;

  const CHaendler* player = GetPlayerHandle().Get();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->HasLoM(1, 2));
  EXPECT_EQ(player->GetPlayerData()->GetTownSailors(towns[1]), 17);
  EXPECT_EQ(CAccount::GetSheet().cells, sheet.cells);
  EXPECT_EQ(player->GetWaypointConvoy(), CConvoyHandle());
  int offices = 0;
  player->ForEachKontor([&](const CKontor& office) {
    ++offices;
    EXPECT_TRUE(office.IsTradeEnabled(CKontor::kBuy, HOLZ));
    EXPECT_EQ(office.GetAveragePrice(ZUCKER), 25);
    EXPECT_EQ(office.GetEnterprises().GetWorkers(), 10);
  });
  EXPECT_EQ(offices, 2);
  // And it plays on.
  PlayADay();
  // A day changes the contents, so only the size of the next save is compared.
  EXPECT_EQ(SaveWorld().size(), first.size());
}

TEST_F(TraderSaves, DamagedRecordsFailAtTheirLines) {
  const std::vector<uint8_t> traders = SaveTable(false);
  const std::vector<uint8_t> offices = SaveTable(true);
  const auto failure = [](std::vector<uint8_t> image, bool office) -> std::string {
    MemStream in(image.data(), image.size());
    try {
      if (office)
        GetWelt().Kontors().Load(in, 2000);
      else
        GetWelt().Traders().Load(in, 2000);
    } catch (const CLoadExeption& e) {
      return e.GetFile() + std::string(":") + std::to_string(e.GetLine());
    }
    return "loaded";
  };
  // Find bytes by what the records hold: the player-data byte ends the player's record
  // before its 300-odd bytes of player data, the settings byte follows the weekly figures.
  EXPECT_EQ(failure(traders, false), "loaded");
  EXPECT_EQ(failure(offices, true), "loaded");

  CHaendler& player = *GetPlayerHandle().Get();
  const std::vector<uint8_t> record = MemStream::SaveTwoPass([&](MemStream& s) { player.Save(s); });
  // The player data closes the record, and its presence byte comes just before it: the record
  // size, less the player data, less one.
  const size_t playerDataAt = record.size() - 1 -
                              MemStream::SaveTwoPass([&](MemStream& s) { player.GetPlayerData()->Save(s); }).size();
  // 1 means the player data is present; 2 must be refused at haendlerumsatz:132.
  ASSERT_EQ(record[playerDataAt], 1);
  std::vector<uint8_t> bad = record;
  bad[playerDataAt] = 2;
  CHaendler copy;
  MemStream in(bad.data(), bad.size());
  try {
    copy.Load(in, 2000);
    ADD_FAILURE() << "a player-data byte of 2 loaded";
  } catch (const CLoadExeption& e) {
    EXPECT_EQ(std::string(e.GetFile()) + ":" + std::to_string(e.GetLine()), "Simulation/haendlerumsatz:132");
  }

  CKontor& office = *player.GetFirstKontor().Get();
  const std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { office.Save(s); });
  const size_t settingsAt = saved.size() - (1 + 160 + 4 + 4 + 1);
  ASSERT_EQ(saved[settingsAt], 1);
  const struct {
    size_t at;
    uint8_t value;
    const char* failure;
  } cases[] = {
      {settingsAt, 2, "Simulation/kontor:163"},
      {260 + 4, 7, "Simulation/Kontor/KontorGewerbe:90"},  // the enterprise list's presence byte
      {260 + 5, 0x11, "Simulation/menschen:86"},           // the first record's town
      {260 + 5 + 4 + 2 + 2 + 1, 16, "Simulation/menschen:95"},  // its kind
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> damaged = saved;
    damaged[c.at] = c.value;
    // A new office for each case, so that no partly loaded state carries over into the next load.
    CKontor loaded(office.GetHandle());
    MemStream stream(damaged.data(), damaged.size());
    try {
      loaded.Load(stream, 2000);
      ADD_FAILURE() << c.failure << " loaded";
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(std::string(e.GetFile()) + ":" + std::to_string(e.GetLine()), c.failure);
    }
  }
}

TEST_F(TraderSaves, ARecordThatAnswersForAnotherSlotIsRefused) {
  CHaendler& player = *GetPlayerHandle().Get();
  CKontor& office = *player.GetFirstKontor().Get();
  // The same serial in the next slot: the record names its own handle, so a load into another slot
  // is refused.
  CKontor other(CKontorHandle::Make(office.GetHandle().GetIndex() + 1, office.GetHandle().GetSerial()));
  const std::vector<uint8_t> record = MemStream::SaveTwoPass([&](MemStream& s) { office.Save(s); });
  MemStream stream(const_cast<uint8_t*>(record.data()), record.size());
  EXPECT_THROW(other.Load(stream, 2000), CLoadExeption);

  std::vector<uint8_t> image = SaveTable(false);
  // The table's header and slot words come first; the player's own handle opens its record.
  const uint32_t own = player.GetHandle().GetValue();
  size_t at = 0;
  // Searches for the handle's four bytes, lowest byte first, since this is the order the search
  // expects the value to be saved in.
  while (at + 4 <= image.size() && !(image[at] == (own & 0xFF) && image[at + 1] == ((own >> 8) & 0xFF) &&
                                     image[at + 2] == ((own >> 16) & 0xFF) && image[at + 3] == (own >> 24)))
    ++at;
  // The handle must have been found inside the image before a byte of it is changed.
  ASSERT_LT(at + 4, image.size());
  image[at] ^= 1;  // another slot
  MemStream in(image.data(), image.size());
  EXPECT_THROW(GetWelt().Traders().Load(in, 2000), CLoadExeption);
  // A refused table leaves no player behind.
  EXPECT_EQ(GetPlayerHandle(), CHaendlerHandle());
}

TEST_F(TraderSaves, ThousandsOfDamagedImagesLoadOrAreRefused) {
  // Where a damaged image may be refused: the stream, the tables, and the records' own checks.
  const std::set<std::string> expected = {
      "Templates/MemStream:111",
      "simulation/templates/THandleList:40",
      "simulation/templates/SimuArrayDyn:71",  "simulation/templates/SimuArrayDyn:75",
      "simulation/templates/SimuArrayDyn:83",  "simulation/templates/SimuArrayDyn:88",
      "simulation/templates/SimuArrayDyn:93",  "simulation/templates/SimuArrayDyn:97",
      "simulation/templates/SimuArrayFixed:76", "simulation/templates/SimuArrayFixed:80",
      "simulation/templates/SimuArrayFixed:89", "simulation/templates/SimuArrayFixed:105",
      "simulation/templates/SimuArrayFixed:110", "simulation/templates/SimuArrayFixed:114",
      "simulation/templates/SimuArrayFixed:117", "simulation/templates/SimuArrayFixed:121",
      "Simulation/haendlerumsatz:132", "Simulation/haendlerumsatz:140", "Simulation/haendlerumsatz:141",
      "Simulation/WarenLager:41", "Simulation/WarenLager:42", "Simulation/WarenLager:43", "Simulation/WarenLager:44",
      "Simulation/Kontor/KontorGewerbe:83", "Simulation/Kontor/KontorGewerbe:90",
      "Simulation/menschen:86", "Simulation/menschen:95", "Simulation/menschen:116", "Simulation/menschen:123",
      "Simulation/kontor:156", "Simulation/kontor:163", "Simulation/kontor:170",
  };
  std::set<std::string> seen;
  CRandom random;
  // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
  random.Seed(15150);
  for (bool offices : {false, true}) {
    SCOPED_TRACE(offices ? "offices" : "traders");
    const std::vector<uint8_t> valid = SaveTable(offices);
    const std::vector<uint8_t> other = SaveTable(!offices);
    ExpectDamagedImagesLoadOrAreRefused(valid, 2500, random, [&](std::vector<uint8_t>& image) {
      // The other table as it was, so that the chains meet both.
      MemStream keep(const_cast<uint8_t*>(other.data()), other.size());
      if (offices)
        GetWelt().Traders().Load(keep, 2000);
      else
        GetWelt().Kontors().Load(keep, 2000);
      MemStream in(image.data(), image.size());
      try {
        if (offices)
          GetWelt().Kontors().Load(in, 2000);
        else
          GetWelt().Traders().Load(in, 2000);
      } catch (const CLoadExeption& e) {
        seen.insert(std::string(e.GetFile()) + ":" + std::to_string(e.GetLine()));
        // The refusal is passed on so the helper counts it. The set only records where it came
        // from.
        throw;
      }
      // An image that loads must also survive a day of play and a full save.
      PlayADay();
      SaveWorld();
    });
  }
  // Every refusal site reached must be one of the expected places.
  for (const std::string& failure : seen) EXPECT_TRUE(expected.count(failure)) << failure;
  // The three sites that the targeted damage test hits must also be reached by random damage.
  EXPECT_TRUE(seen.count("Simulation/haendlerumsatz:132"));
  EXPECT_TRUE(seen.count("Simulation/Kontor/KontorGewerbe:90"));
  EXPECT_TRUE(seen.count("Simulation/kontor:163"));
}
