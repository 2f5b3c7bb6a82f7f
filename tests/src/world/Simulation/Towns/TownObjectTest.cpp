#include <gtest/gtest.h>

#include <algorithm>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/ProductionTables.h"
#include "TownFixture.h"
#include "kestrand/Exception.h"

namespace {
using namespace NGoods;
using namespace NTownState;

class TownObject : public CTownFixture {
 protected:
  void SetUp() override {
    CTownFixture::SetUp();
    UseBarrelSize(1000);
  }
  CStadt& Town(uint16_t units, bool playerOffice = false) { return PeopledTown(units, playerOffice); }
};

TEST_F(TownObject, SettlerFiguresAndFlags) {
  CStadt& town = Town(100);
  town.AddSettlersNeeded(20);
  struct Case {
    int alq;
    int16_t store;
    int32_t needed, spare, surplus;
    uint32_t flags;
  } cases[] = {
      {65, 5, 15, 0, 0, NTownFlags::kSettlerDemand},   // a rich town short of 15
      {65, 17, 3, 0, 0, 0},                          // short of fewer than five
      {30, 5, 0, 5, 0, 0},                           // a poor town needs none and spares all
      {30, 40, 0, 40, 20, NTownFlags::kSettlerSurplus},
      {65, 40, 0, 20, 20, NTownFlags::kSettlerSurplus},
  };
  for (const Case& c : cases) {
    town.AlterAlq((c.alq << 8) - town.GetAlq());
    town.GetGoods().SetUnits(SIEDLER, c.store);
    town.UpdateSettlerFlags();
    EXPECT_EQ(town.GetSettlersNeeded(), c.needed) << c.alq << " " << c.store;
    EXPECT_EQ(town.GetMissingSettlers(), c.needed);
    EXPECT_EQ(town.GetSpareSettlers(), c.spare) << c.alq << " " << c.store;
    EXPECT_EQ(town.GetSettlerSurplus(), c.surplus);
    EXPECT_EQ(town.GetFlags() & (NTownFlags::kSettlerDemand | NTownFlags::kSettlerSurplus), c.flags);
  }
  town.GetGoods().AlterAmount(RUM, 1499);  // below three quarters of t2 (2000)
  EXPECT_TRUE(town.IsGoodsScarce(RUM));
  town.GetGoods().AlterAmount(RUM, 1);
  EXPECT_FALSE(town.IsGoodsScarce(RUM));
  EXPECT_FALSE(town.IsGoodsScarce(SIEDLER));
}

TEST_F(TownObject, SailorsAndRecruits) {
  CStadt& town = Town(150);  // 600 people
  town.AlterSailors(30);
  town.AlterSailors(-100);
  EXPECT_EQ(town.GetSailorCount(), 0);
  town.AddSailors(player, 65530);
  town.AddSailors(player, 10);
  EXPECT_EQ(town.GetSailorCount(), 65535);
  EXPECT_EQ(town.GetSailors(player), 65535 / 2);  // the player's share, from the trader
  EXPECT_EQ(town.GetSailors(CHaendlerHandle()), 65535);
  EXPECT_EQ(town.TakeSailors(player, 65000), 535);

  town.SetSoldiers(50);
  EXPECT_EQ(town.GetRecruitCapacity(), (600u - 50) / 30 * 10 - 50);  // 130
  EXPECT_EQ(town.AddRecruits(200000), 130000u);  // the room, in thousandths
  EXPECT_EQ(town.GetRecruitCapacity(), 0u);
  EXPECT_EQ(town.AddRecruits(5), 0u);
}

TEST_F(TownObject, Characters) {
  CStadt& town = Town(10);
  const CNPCHandle governor = AddNpc(town, {CStadt::kGovernor, 0, true, {}});
  const CNPCHandle family = AddNpc(town, {CStadt::kGovernorFamily, 0, false, {}});
  AddNpc(town, {CStadt::kViceroy, 0, true, {}});
  const CNPCHandle captain = AddNpc(town, {CStadt::kCaptain, 3, true, player});
  const CNPCHandle pirate = AddNpc(town, {CStadt::kPirate, 3, false, CHaendlerHandle::Make(99, 1)});
  EXPECT_EQ(town.GetGovernor(), CNPCHandle());  // listed, but the town is no seat
  EXPECT_FALSE(town.IsGovernorMarked());
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  EXPECT_EQ(town.GetGovernor(), governor);
  EXPECT_EQ(town.GetGovernorFamilyNPC(), family);
  EXPECT_TRUE(town.IsGovernorMarked());
  EXPECT_EQ(town.GetViceroy(), CNPCHandle());
  EXPECT_TRUE(town.HasMarkedNPC3());
  EXPECT_EQ(town.FindCaptainNPCFor(player), captain);
  EXPECT_EQ(town.FindPirateNPCFor(player), pirate);  // its client is gone
  EXPECT_EQ(town.GetFestivalNPC(), CNPCHandle());
  EXPECT_EQ(town.GetTreasurer(), CNPCHandle::Make(CStadt::kTreasurer, 1));

  EXPECT_EQ(town.GetFreeTavernPlaces(), 0);  // no tavern
  town.SetStateBits(kTavernOpen);
  EXPECT_EQ(town.GetFreeTavernPlaces(), 1);  // 4 − 1 − two of kind 3
  EXPECT_EQ(NewTown().GetFreeTavernPlaces(), 0);

  Trader(player)->money = 5000;
  EXPECT_EQ(town.GetLoanOffers(player, nullptr), 0);
  EXPECT_EQ(town.GetLoanOffers(player, reinterpret_cast<LoanOffer*>(&town)), 3);
  Trader(player)->money = 500000;
  EXPECT_EQ(town.GetLoanOffers(player, reinterpret_cast<LoanOffer*>(&town)), 1);
  EXPECT_EQ(town.GetMapPosX(), 100 + town.GetHandle().GetIndex());
  EXPECT_EQ(town.GetMapPosY(), 200 + town.GetHandle().GetIndex());

  // The second marker is the market's: an important viceroy does not set it, an important
  // character of the market place does.
  town.SetStateFlags(NTownFlags::kViceroySeat);
  EXPECT_FALSE(town.HasMarkedViceroy());
  AddNpc(town, {CStadt::kMarketCharacter, 2, true, {}});
  EXPECT_TRUE(town.HasMarkedViceroy());
}

TEST_F(TownObject, ShipyardPrices) {
  CStadt& town = Town(10);
  town.AddToNation(0, false);
  // Slot 0, reputation level 1: 10,000 × (1.4 − 0.2).
  EXPECT_EQ(town.GetShipPrice(CSchiffHandle::Make(3, 1), player), 12000);
  EXPECT_EQ(town.GetShipPrice(CSchiffHandle(), player), -1);
  EXPECT_EQ(town.GetShipValue(CSchiffHandle::Make(3, 1), CHaendlerHandle()), -1);
  // The value of a ship of 300 hull points at most: 10,000 × (whole hull points / 300 + 0.2),
  // four tenths of it for a type of the town's yard (3, not 12) of which no ship in full
  // condition is on sale there, else a quarter.
  const SShipForSale intact3{CSchiffHandle::Make(40, 1), 3, true}, damaged3{CSchiffHandle::Make(41, 1), 3, false},
      intact5{CSchiffHandle::Make(42, 1), 5, true};
  const struct {
    uint8_t type;
    int32_t hull;  // 16.16
    std::vector<SShipForSale> forSale;
    int32_t value;
  } cases[] = {
      {3, 100 << 16, {}, 2133},                   // 5,333 × 4 / 10
      {3, 100 << 16, {intact3}, 1333},            // 5,333 / 4
      {3, 100 << 16, {damaged3, intact5}, 2133},  // none of its type in full condition
      {3, 100 << 16, {intact5, damaged3, intact3}, 1333},
      {12, 100 << 16, {}, 1333},                  // a type the yard does not build
      {3, (100 << 16) + 0xFFFF, {}, 2133},        // the fraction of a point counts for nothing
      {3, (299 << 16) + 0x8000, {}, 4786},        // 11,967 × 4 / 10
      {3, 0, {}, 800},
  };
  for (const auto& c : cases) {
    shipsForSale = c.forSale;
    shipHull = c.hull;
    EXPECT_EQ(town.GetShipValue(CSchiffHandle::Make(c.type, 1), player), c.value)
        << int(c.type) << " " << c.hull << " " << c.forSale.size();
  }
}

TEST_F(TownObject, StockLossesAndTheNativesRaid) {
  CStadt& town = Town(250, true);  // 1000 people
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    town.GetGoods().AlterUnits(g, 100);
    FirstOffice(town).store.AlterUnits(g, 10);
  }
  town.DestroyStock();
  town.DestroyPlayerStock();
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    const int16_t left = town.GetGoods().GetUnits(g);
    EXPECT_TRUE(left == 100 || left == 70 || left == 40 || left == 0) << left;
    const int16_t office = FirstOffice(town).store.GetUnits(g);
    EXPECT_TRUE(office == 10 || office == 7 || office == 4 || office == 0) << office;
  }

  town.GetGoods().AlterAmount(WEIN, 555);
  town.GetGoods().SetUnits(SIEDLER, 3);
  town.AlterAlq((60 << 8) - town.GetAlq());
  town.SetNativesRaid();
  EXPECT_EQ(town.GetGoods().GetAmount(WEIN), 0);
  EXPECT_EQ(town.GetAlq(), 41 << 8);
  EXPECT_TRUE(town.HasState(kDisasterHold));
  EXPECT_EQ(town.GetPopulation(), 1000 - 52);  // 50 killed, in whole worker units
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 3);  // the dead are no settlers
  EXPECT_EQ(chronicles.back(), (std::pair<uint8_t, int32_t>{39, 50}));
  EXPECT_EQ(CountMessages(36), 1u);
}

TEST_F(TownObject, ConvoysTakeSettlersAndGoods) {
  CStadt& town = Town(100);  // 400 people
  town.GetGoods().SetUnits(SIEDLER, 10);
  SFakeConvoy c;
  c.freeRoom = 40;
  const CConvoyHandle convoy = AddConvoy(c);
  // 10 from the store; the 30 places left are fewer than 35 % of the 100 worker units, so
  // 30 are lured away from the enterprises.
  EXPECT_EQ(town.ConvoyTakesSettlers(convoy), 30);
  EXPECT_EQ(Convoy(convoy)->cargo[SIEDLER], 40);
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 0);
  EXPECT_EQ(FirstOffice(town).workers, 70);
  EXPECT_EQ(town.GetPopulation(), 280);

  town.InitRegion(1, 1, 1u << RUM);
  town.GetGoods().AlterUnits(RUM, 50);
  town.GetGoods().AlterUnits(SEILE, 50);
  town.GetGoods().AlterUnits(WEIZEN, 15);
  Convoy(convoy)->freeRoom = 30;
  town.ConvoyTakesGoods(convoy);
  EXPECT_EQ(Convoy(convoy)->cargo[WEIZEN], 15);
  EXPECT_EQ(Convoy(convoy)->cargo[RUM], 0);  // held back by the goods mask
  EXPECT_EQ(Convoy(convoy)->cargo[SEILE], 15);
  EXPECT_THROW(town.ConvoyTakesGoods(CConvoyHandle::Make(77, 1)), CException);
}

TEST_F(TownObject, ATraderEntersTheTown) {
  CStadt& town = Town(10, true);
  town.SetStateBits(kTavernOpen | kPlague | kFounded);
  FirstOffice(town).shortOfRaw = true;
  FirstOffice(town).capacity = 20;
  AddNpc(town, {CStadt::kGovernor, 0, true, {}});
  town.OnTraderEnters(player);
  EXPECT_EQ(calls, (std::vector<std::string>{"enters", "missions"}));
  ASSERT_EQ(captains.size(), 1u);
  EXPECT_LE(captains[0].first, 2);  // a default captain
  const int32_t h = static_cast<int32_t>(town.GetHandle().GetValue());
  std::vector<int32_t> kinds;
  for (const SMessage& m : messages) {
    EXPECT_EQ(m.a, h);
    kinds.push_back(m.kind);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{52, 56, 55, 58}));  // the plague once
  // Seen today: no missions again; a captain already waits.
  town.GetNpcs().Append(AddNpc(town, {CStadt::kCaptain, 3, false, {}}));
  town.OnTraderEnters(player);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "missions"), 1);
  EXPECT_EQ(captains.size(), 1u);
  town.OnTraderEnters(CHaendlerHandle());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "enters"), 2);

  // The player without an office in a founded town gets one.
  CStadt& founded = NewTown();
  founded.SetStateBits(kFounded);
  founded.OnTraderEnters(player);
  EXPECT_EQ(calls.back(), "open office");
}

TEST_F(TownObject, HarbourOffersShipsOfItsNation) {
  CStadt& town = Town(10);
  town.AddToNation(0, false);
  shipsForSale = {{CSchiffHandle::Make(1, 1), 12, true}, {CSchiffHandle::Make(2, 1), 12, false},
                  {CSchiffHandle::Make(3, 1), 4, true}};
  for (int i = 0; i < 20; ++i) town.HarbourDailyOffer();
  for (uint8_t type : offeredShips) EXPECT_TRUE(type <= 3 || type == 5 || type == 7 || type == 8 || type == 10);
  for (CSchiffHandle ship : removedShips) EXPECT_EQ(ship, CSchiffHandle::Make(1, 1));  // old and whole only
  EXPECT_EQ(removedShips.size(), 20u);
}

TEST_F(TownObject, RecentAmountIsForgottenAfterThreeDays) {
  CStadt& town = Town(10);
  town.AddRecentAmount(50);
  time += 767;
  town.AddRecentAmount(25);
  EXPECT_EQ(town.GetRecentAmount(), 75u);
  time += 768;
  EXPECT_EQ(town.GetRecentAmount(), 0u);
}

TEST_F(TownObject, SaveRecord) {
  CStadt& town = Town(50);
  town.SetOwner(player);
  AddNpc(town, {CStadt::kFestival, 0, false, {}});
  town.AlterSailors(77);
  town.AddRecentAmount(12);
  town.SetPosition(1234, 987);
  growthFund = 4242;
  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { town.Save(s); });
  CStadt& copy = NewTown();
  growthFund = 0;
  {
    MemStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
    copy.Load(in, 2000);
    EXPECT_EQ(in.GetRemaining(), 0u);
  }
  EXPECT_EQ(copy.GetOwner(), player);
  EXPECT_EQ(copy.GetNpcs().GetCount(), 1u);
  EXPECT_EQ(copy.GetSailorCount(), 77);
  EXPECT_EQ(copy.GetRecentAmount(), 12u);
  EXPECT_EQ(copy.GetPopulation(), 200);
  EXPECT_EQ(growthFund, 4242u);
  // The town is back on the sea chart, linked into its list at its place.
  EXPECT_EQ(copy.GetPos(), (CMapPos(1234, 987)));
  EXPECT_TRUE(copy.IsLinked());
  copy.RemoveFromList();
  EXPECT_EQ(copy.GetState() & kStandardBuildings, kStandardBuildings);  // an original town

  // Each part must be followed by its marker. The sea-chart part comes first: no mission
  // filters (2 bytes), the position (8) and the two seen bytes.
  const size_t markerA = 2 + 8 + 2;
  // The own fields after "d": owner, one NPC, sailors, crowded days and three times.
  const size_t markerD = bytes.size() - (4 + 8 + 2 + 2 + 4 + 4 + 4) - 1;
  struct Case {
    size_t offset;
    int32_t line;
  } cases[] = {{markerA, CStadt::kLineMarkerA}, {markerA + 1, CStadt::kLineMarkerB}, {markerD - 5, CStadt::kLineMarkerC},
               {markerD, CStadt::kLineMarkerD}};
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    ++damaged[c.offset];
    MemStream in(damaged.data(), damaged.size());
    try {
      copy.Load(in, 2000);
      ADD_FAILURE() << c.line;
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(e.GetLine(), c.line);
      EXPECT_STREQ(e.GetFile(), "Simulation/stadt");
    }
  }
  // A version 1022 record ends without the two recent fields.
  std::vector<uint8_t> old(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(markerA + 2));
  const std::vector<uint8_t> store = LegacyStoreRecord(1022);
  old.insert(old.end(), store.begin(), store.end());
  old.push_back('c');
  old.insert(old.end(), bytes.begin() + static_cast<ptrdiff_t>(markerD - 4), bytes.end() - 8);
  MemStream in(old.data(), old.size());
  copy.Load(in, 1022);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(copy.GetRecentAmount(), 0u);
  EXPECT_EQ(copy.GetSailorCount(), 77);
  EXPECT_EQ(copy.GetHomeNation(), 2);
  copy.RemoveFromList();
}

}  // namespace

namespace {
// The tavern's house balance is the record's recent amount read signed: a loss of the house is
// saved and read back as it stands, and whatever a damaged save holds there is read, never refused
// or crashed on; the stale check works on the unsigned difference of the times.
TEST_F(TownObject, TheTavernBalanceIsSavedAsItStandsAndAnyValueIsRead) {
  CStadt& town = Town(50);
  town.AddRecentAmount(static_cast<uint32_t>(-5000));
  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { town.Save(s); });
  CStadt& copy = NewTown();
  const auto load = [&](std::vector<uint8_t> image) {
    MemStream in(image.data(), image.size());
    copy.Load(in, 2000);
    copy.RemoveFromList();
  };
  load(bytes);
  EXPECT_EQ(static_cast<int32_t>(copy.GetRecentAmount()), -5000);
  // Saved again, the two fields end the record as they did.
  const std::vector<uint8_t> again = MemStream::SaveTwoPass([&](MemStream& s) { copy.Save(s); });
  ASSERT_GE(again.size(), 8u);
  EXPECT_TRUE(std::equal(again.end() - 8, again.end(), bytes.end() - 8));
  struct SCase {
    uint32_t tick, amount, read;
  };
  const SCase cases[] = {{time, 0x80000000u, 0x80000000u}, {time, 0x7FFFFFFFu, 0x7FFFFFFFu},
                         {time + 1000, 0x12345678u, 0}, {0xFFFFFFFFu, 7, 0}};
  for (const SCase& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    for (int i = 0; i < 4; ++i) {
      damaged[bytes.size() - 8 + size_t(i)] = uint8_t(c.tick >> (8 * i));
      damaged[bytes.size() - 4 + size_t(i)] = uint8_t(c.amount >> (8 * i));
    }
    load(damaged);
    EXPECT_EQ(copy.GetRecentAmount(), c.read) << c.tick;
  }
  // A change from a wrapped sum goes on wrapping, without overflow.
  copy.AddRecentAmount(static_cast<uint32_t>(-1));
  EXPECT_EQ(static_cast<int32_t>(copy.GetRecentAmount()), -1);
}
}  // namespace
