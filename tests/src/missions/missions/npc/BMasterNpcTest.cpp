// The building master on real towns, trade counters and the player's account: who is refused
// and why, the price of a first licence, the rank's limit, the sale of a licence, the home
// town's licence that is not for sale, and the town founded in play that has no building master.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Random.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TradeCounter.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/BMasterNPC.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "support/ConvoyWorld.h"
#include "support/DamagedSection.h"
#include "support/TestNpc.h"

namespace {

class BMasterNpc : public ::testing::Test {
 protected:
  CBMasterNPC* Master(CStadtHandle where) {
    return static_cast<CBMasterNPC*>(GetNPCHandler()->GetElement(GetNPCServices().GetWandering(CNPC::TYPE_BMASTER, where)));
  }
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
  static std::string Text(const CNPCDialogData& page) {
    const std::u16string& t = page.GetText();
    return std::string(t.begin(), t.end());
  }
  // The player's trade in the town reaches the limit.
  static void Trade(CStadtHandle where) {
    CTradeCounter& counter = where->GetTradeCounter();
    counter.Alter(counter.GetLimit());
  }

  CConvoyWorld world;
  CTestNpcs kinds{{}};
  const CStadtHandle town = world.AddTown(1).GetHandle();
  CHaendler& player = world.AddPlayer(100000);
  const CHaendlerHandle me = player.GetHandle();
};

TEST_F(BMasterNpc, RefusalsFollowReputationThenTrade) {
  struct Case {
    int32_t reputation;
    bool trade;
    int32_t state;
  } cases[] = {
      {30, false, CBMasterNPC::kRefusedBoth},
      {30, true, CBMasterNPC::kRefusedReputation},
      {10, true, CBMasterNPC::kRefusedReputation},
      {60, false, CBMasterNPC::kRefusedTrade},
  };
  for (const Case& c : cases) {
    const CStadtHandle here = world.AddTown(1).GetHandle();
    player.SetReputation(1, c.reputation);
    if (c.trade) Trade(here);
    CBMasterNPC& master = *Master(here);
    master.StartDialog(me);
    EXPECT_EQ(master.GetDialogState(), c.state) << c.reputation << " " << c.trade;
    EXPECT_EQ(Page(master).GetAnswerCount(), 0u);
    master.ProcessAnswer(0, -1);
    EXPECT_EQ(master.GetDialogState(), c.state);
    master.EndDialog(me);
    EXPECT_EQ(master.GetDialogState(), 0);
  }
}

TEST_F(BMasterNpc, AFirstLicenceCostsOneThenTheRanksLimitHolds) {
  CBMasterNPC& master = *Master(town);
  EXPECT_EQ(master.GetActivity(), CNPC::PLACE_PALACE);
  EXPECT_EQ(master.GetPortrait(), CBMasterNPC::kPortrait);
  EXPECT_EQ(master.GetNation(), 1);
  player.SetRank(0);
  player.SetReputation(1, 60);  // level 2
  Trade(town);
  master.StartDialog(me);
  ASSERT_EQ(master.GetDialogState(), CBMasterNPC::kOfferNeutral);
  EXPECT_EQ(master.GetValue(), 1);
  CNPCDialogData page = Page(master);
  EXPECT_NE(Text(page).find("ID_NPC_BMASTER_WELCOME_NO_LICENCE_00"), std::string::npos) << Text(page);
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  const int32_t money = player.GetMoney();
  master.ProcessAnswer(0, -1);
  EXPECT_EQ(master.GetDialogState(), CBMasterNPC::kBought);
  EXPECT_TRUE(town->GetTradeCounter().HoldsLicence());
  EXPECT_EQ(player.GetMoney(), money - 1);
  master.EndDialog(me);

  // Rank 3 allows two: with two held, a friendly third town hears of the limit.
  player.SetRank(3);
  const CStadtHandle second = world.AddTown(1).GetHandle(), third = world.AddTown(1).GetHandle();
  second->GetTradeCounter().BuyLicence(0, 1);
  ASSERT_EQ(CTradeCounter::CountLicences(), 2u);
  player.SetReputation(1, 80);
  Trade(third);
  CBMasterNPC& moved = *Master(third);
  EXPECT_EQ(&moved, &master) << "one building master, moved";
  moved.StartDialog(me);
  EXPECT_EQ(moved.GetDialogState(), CBMasterNPC::kLimitReached);
  EXPECT_EQ(moved.GetValue(), 2);
  EXPECT_NE(Text(Page(moved)).find("ID_NPC_BMASTER_WELCOME_LICENCE_FULL"), std::string::npos) << Text(Page(moved));
  moved.EndDialog(me);
  // Rank 4 allows three: the friendly offer, which a poor player cannot take.
  player.SetRank(4);
  moved.StartDialog(me);
  ASSERT_EQ(moved.GetDialogState(), CBMasterNPC::kOfferFriendly);
  player.GetAccount().Init(moved.GetValue() - 1, true);
  moved.ProcessAnswer(0, -1);
  EXPECT_EQ(moved.GetDialogState(), CBMasterNPC::kOfferFriendly);
  EXPECT_FALSE(third->GetTradeCounter().HoldsLicence());
  moved.EndDialog(me);
}

TEST_F(BMasterNpc, AHeldLicenceIsBoughtBackExceptInTheHomeTown) {
  town->GetTradeCounter().BuyLicence(0, 1);
  player.SetHomeTown(town);
  CBMasterNPC& master = *Master(town);
  master.StartDialog(me);
  ASSERT_EQ(master.GetDialogState(), CBMasterNPC::kHoldsLicence);
  CNPCDialogData page = Page(master);
  EXPECT_NE(Text(page).find("ID_NPC_BMASTER_WELCOME_LICENCE_00_01_00"), std::string::npos) << Text(page);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  master.ProcessAnswer(0, -1);
  EXPECT_TRUE(town->GetTradeCounter().HoldsLicence());
  master.EndDialog(me);

  // Elsewhere, with nothing built, the licence is given back for nothing; the town's merchant
  // takes the office.
  const CStadtHandle other = world.AddTown(1).GetHandle();
  world.AddTrader(1).SetHomeTown(other);
  other->GetTradeCounter().BuyLicence(0, 1);
  CBMasterNPC& there = *Master(other);
  there.StartDialog(me);
  ASSERT_EQ(there.GetDialogState(), CBMasterNPC::kHoldsLicence);
  page = Page(there);
  EXPECT_NE(Text(page).find("ID_NPC_BMASTER_WELCOME_LICENCE_01_01_01"), std::string::npos) << Text(page);
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  there.ProcessAnswer(0, -1);
  EXPECT_EQ(there.GetDialogState(), CBMasterNPC::kSold);
  EXPECT_FALSE(other->GetTradeCounter().HoldsLicence());
  EXPECT_NE(Text(Page(there)).find("ID_NPC_BMASTER_LICENCE_SOLD_01"), std::string::npos);
  there.EndDialog(me);
}

TEST_F(BMasterNpc, ATownFoundedInPlayHasNone) {
  CBMasterNPC& master = *Master(town);
  const CStadtHandle founded = world.AddTown(2).GetHandle();
  founded->MarkFounded();
  EXPECT_EQ(GetNPCServices().GetWandering(CNPC::TYPE_BMASTER, founded), CNPCHandle());
  EXPECT_FALSE(master.SetTown(founded));
  EXPECT_EQ(master.GetTown(), town);
  EXPECT_EQ(master.GetNation(), 1);
}

// His record is the common one, as the treasurer's and the general's: saved, loaded and saved
// again the same, a conversation dropped, and damaged copies refused with a load error.
TEST_F(BMasterNpc, TheOfficialsSectionSavesLoadsAndSavesTheSameAndRefusesDamagedCopies) {
  const auto save = [] { return MemStream::SaveTwoPass([](MemStream& s) { SavePart(&SSaveParts::npcs).Save(s); }); };
  const auto load = [](std::vector<uint8_t> section) {
    MemStream in(section.data(), section.size());
    SavePart(&SSaveParts::npcs).Load(in, 2000);
    return in.GetRemaining() == 0;
  };
  player.SetReputation(1, 60);
  Trade(town);
  Master(town)->StartDialog(me);
  // The treasurer and the general, whose records are the common one too, stand beside him.
  for (uint8_t type : {CNPC::TYPE_TREASURER, CNPC::TYPE_GENERAL})
    ASSERT_TRUE(GetNPCServices().Exists(GetNPCServices().GetWandering(type, town)));
  const std::vector<uint8_t> first = save();
  ASSERT_TRUE(load(first));
  const CBMasterNPC* loaded = Master(town);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTrader(), CHaendlerHandle()) << "no window holds the conversation";
  EXPECT_EQ(loaded->GetPortrait(), CBMasterNPC::kPortrait);
  const std::vector<uint8_t> good = save();
  ASSERT_TRUE(load(good));
  EXPECT_EQ(save(), good);
  CRandom random;
  random.Seed(5005);
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = good;
    DamageSection(damaged, random);
    try {
      load(damaged);
      save();
    } catch (const CLoadExeption&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 500);
}

}  // namespace
