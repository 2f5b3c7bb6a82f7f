#include <gtest/gtest.h>

#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/TraderCreation.h"
#include "Simulation/Towns/TownFlags.h"
#include "Synchronisation/Action.h"
#include "Simulation/Names.h"
#include "support/ConvoyWorld.h"
#include "support/RealNews.h"

using namespace NTraderCreation;

namespace {

TEST(TraderCreation, StartTableAndShipTypesByNation) {
  EXPECT_EQ(GetStartConditions(2, 0).gold, 5000);
  EXPECT_EQ(GetStartConditions(2, 0).shipType, 2);
  EXPECT_EQ(GetStartConditions(0, 1).gold, 40000);
  EXPECT_EQ(GetStartConditions(1, 2).shipType, 0);
  // Choices beyond the table (an options file says so) are taken as the highest.
  EXPECT_EQ(GetStartConditions(200, 9).gold, 25000);

  // Holland does not build type 6 (France does): a later ship steps down to 5.
  EXPECT_EQ(PickShipType(2, 6, false), 6);
  EXPECT_EQ(PickShipType(2, 6 + 8, true), 5);
  EXPECT_EQ(PickShipType(0, 7, false), 10);
  EXPECT_EQ(PickShipType(0, 7, true), 9);
  EXPECT_EQ(PickShipType(1, 7, true), 8);  // type 9 is England's only
  EXPECT_EQ(PickShipType(3, 7, true), 8);  // type 11 is England's and France's
  EXPECT_TRUE(NationBuilds(1, 6));
  EXPECT_FALSE(NationBuilds(4, 0));
}

class TraderCreationTest : public ::testing::Test {
 protected:
  ~TraderCreationTest() override { GetGameInfo().Reset(); }
  CStadt& Town(uint8_t nation, uint32_t flags = 0) {
    CStadt& town = world.AddTownAt(nation, CMapPos(static_cast<int16_t>(1000 + 40 * towns++), 1500));
    if (flags) town.SetStateFlags(flags);
    return town;
  }
  CConvoyWorld world;
  int towns = 0;
};

TEST_F(TraderCreationTest, LocalTradersSailAtMostFourShipsTheirNationBuildsAndHold75AtHome) {
  CStadt& town = Town(2);
  bool firstOfSix = false;
  for (uint8_t level = 0; level <= 2; ++level) {
    world.level = level;
    for (int i = 0; i < 20; ++i) {
      const CHaendlerHandle handle = CreateLocalTrader(town.GetHandle(), 100u + i);
      const CHaendler& trader = *handle.Get();
      EXPECT_EQ(trader.GetKind(), kLocalTraderKind);
      EXPECT_EQ(trader.GetNation(), 2);
      EXPECT_EQ(trader.GetHomeTown(), town.GetHandle());
      EXPECT_EQ(trader.GetMoney(), kLocalTraderMoney);
      EXPECT_EQ(trader.GetReputation(2), 75);
      EXPECT_NE(trader.GetFirstNameIndex(), CHaendler::kNoName);
      ASSERT_EQ(trader.GetConvoys().GetCount(), 1u);
      const CKonvoi& convoy = *trader.GetConvoys().begin()->Get();
      EXPECT_LE(convoy.GetShipCount(), kLocalTraderShips);
      EXPECT_GT(convoy.GetArmsAmount(NGoods::KANONEN), 0);
      EXPECT_GT(convoy.GetCrew(), 0);
      for (uint8_t s = 0; s < convoy.GetShipCount(); ++s) {
        if (s == 0)
          firstOfSix |= convoy.GetShip(s)->GetType() == 6;
        else
          EXPECT_TRUE(NationBuilds(2, convoy.GetShip(s)->GetType())) << int(convoy.GetShip(s)->GetType());
      }
    }
  }
  EXPECT_TRUE(firstOfSix);  // the first ship is drawn without the builders' test
  // The home reputation differs from a foreign one by difficulty: peace at level 2 is 50.
  world.level = 2;
  const CHaendlerHandle trader = CreateLocalTrader(town.GetHandle(), 7);
  EXPECT_EQ(trader.Get()->GetReputation(0), 50);
  EXPECT_FALSE(CreateLocalTrader(CStadtHandle(), 7).Get());
}

TEST_F(TraderCreationTest, ATraderWithoutConvoyBuysTheLargestCargoShipForSaleNearby) {
  const CRealChart chart;
  ASSERT_TRUE(chart.loaded);
  CStadt& far = world.AddTownAt(3, chart.positions[44]);   // Barbados
  CStadt& home = world.AddTownAt(3, chart.positions[25]);  // Havana
  CStadt& near = world.AddTownAt(3, chart.positions[26]);  // Trinidad, Cuba
  CHaendler& trader = world.AddTrader(3);
  trader.SetHomeTown(home.GetHandle());
  const CHaendlerHandle handle = trader.GetHandle();
  // Types 0 (cargo 25), 10 (cargo 60, but 40 guns outweigh it) and 5 (cargo 60, 16 guns).
  for (uint8_t type : {0, 10, 5}) near.EnsureShipForSale(type);
  far.EnsureShipForSale(13);
  GetTraderCreation().AcquireConvoy(handle);
  ASSERT_EQ(handle.Get()->GetConvoys().GetCount(), 1u);
  const CKonvoi& bought = *handle.Get()->GetConvoys().begin()->Get();
  EXPECT_EQ(bought.GetShip(0)->GetType(), 5);
  EXPECT_EQ(bought.GetTownHandle(), near.GetHandle());
  EXPECT_EQ(near.GetForSale().GetCount(), 2u);
  // Nothing for sale within reach: a new ship of the nation's kind at home.
  CHaendler& other = world.AddTrader(3);
  other.SetHomeTown(far.GetHandle());
  far.GetForSale().Clear();
  near.GetForSale().Clear();
  GetTraderCreation().AcquireConvoy(other.GetHandle());
  ASSERT_EQ(other.GetConvoys().GetCount(), 1u);
  EXPECT_EQ(other.GetConvoys().begin()->Get()->GetTownHandle(), far.GetHandle());
}

TEST_F(TraderCreationTest, ThePlayerStartsInTheFirstGovernorsSeatOfEnglandWithoutCrew) {
  CRealNews news;
  Town(1, NTownFlags::kGovernorSeat);
  Town(0, NTownFlags::kSeat);  // a viceroy's seat
  CStadt& start = Town(0, NTownFlags::kGovernorSeat);
  Town(0);
  CGameInfo& info = GetGameInfo();
  info.m_iStartTown = 40;  // no town stands at that number: the default start
  info.m_uLevel = 2;
  info.m_iStartKind = 0;
  info.m_sFirstName = u"Anne";
  info.m_sSurname = u"Bonnet";
  const CHaendlerHandle player = CAction::DoCreatePlayer();
  ASSERT_EQ(player, GetPlayerHandle());
  const CHaendler& record = *player.Get();
  EXPECT_EQ(record.GetHomeTown(), start.GetHandle());
  EXPECT_EQ(info.m_iTown, static_cast<int32_t>(start.GetHandle().GetValue()));
  EXPECT_EQ(record.GetMoney(), 5000);
  EXPECT_EQ(record.GetNation(), CHaendler::kNoNation);
  EXPECT_EQ(record.GetReputation(0), 100);
  EXPECT_NE(record.GetPlayerData(), nullptr);
  EXPECT_TRUE(start.GetTradeCounter().HoldsLicence());
  const CKonvoi* convoy = info.m_SelectedConvoy.Get();
  ASSERT_NE(convoy, nullptr);
  EXPECT_EQ(convoy->GetShip(0)->GetType(), 2);
  EXPECT_EQ(convoy->GetCrew(), 0);
  EXPECT_EQ(CHouse::GetLevelDelay(), 20);
  CHouse::SetLevelDelay(1);
  // The chronicle tells of the new merchant, with the names and the nation of his start, after
  // the licence he starts with. These towns have no plots: the town has no room for his
  // warehouse and writes him so.
  const std::vector<const CLetterBase*> entries = CRealNews::Chronicle();
  ASSERT_EQ(CRealNews::Types(entries), (std::vector<int32_t>{NLetterType::kChronicleNewPlayer, NLetterType::kChronicleNewLicence}));
  const std::string text = CRealNews::Text(entries[0]);
  EXPECT_TRUE(text.starts_with("ID_CHRONICLES_GAMESTART_00{")) << text;
  EXPECT_TRUE(text.ends_with("|Anne|Bonnet|" + NPlexa::Utf16ToUtf8(GetNames().GetTownName(start.GetHandle())) + "}")) << text;
  EXPECT_EQ(CRealNews::Header(entries[0]), "ID_CHRONICLES_GAMESTART_HDR{}");
  EXPECT_EQ(CRealNews::Types(CRealNews::Mailbox(player)), std::vector<int32_t>{NLetterType::kTownFull});
}

TEST_F(TraderCreationTest, WithoutAStartTownNoPlayerIsMade) {
  Town(0, NTownFlags::kSeat);
  Town(2, NTownFlags::kGovernorSeat);
  GetGameInfo().m_iStartTown = -1;
  EXPECT_THROW(CAction::DoCreatePlayer(), CException);
  EXPECT_FALSE(GetPlayerHandle().Get());
}

}  // namespace
