// The treasurer in the palace of a new game's town, with the town's real loan offers and loan
// events: who is refused, offers below 100,000 gold and a request from it, a loan taken and then
// reported, a request too dear to grant, and a loan overdue one tick after its day.

#include <gtest/gtest.h>

#include <string>

#include "ScriptWorldFixture.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TradeCounter.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/TreasurerNPC.h"

using namespace scriptworld;

namespace {

class Treasurer : public CScriptWorldFixture {
 protected:
  // A town of the new game that is not the player's home, with no loan of his and no licence
  // (the tests of the suite share the game).
  static CStadtHandle Town() {
    for (const CStadtHandle t : Towns())
      if (!(t == Home()) && t->GetNation() < 4 && Player().FindLoanInTown(t).GetIndex() == NHandle::kNoIndex &&
          !t->GetTradeCounter().HoldsLicence())
        return t;
    return CStadtHandle();
  }
  static CTreasurerNPC& Of(CStadtHandle town) {
    return *static_cast<CTreasurerNPC*>(GetNPCHandler()->GetElement(town->GetTreasurer()));
  }
  // Reputation level 2 and trade at the limit.
  static void Welcome(CStadtHandle town) {
    Player().SetReputation(town->GetNation(), 60);
    CTradeCounter& counter = town->GetTradeCounter();
    counter.Alter(counter.GetLimit());
  }
  static int32_t Talk(CTreasurerNPC& treasurer) {
    treasurer.StartDialog(GetPlayerHandle());
    return treasurer.GetDialogState();
  }
  static std::string Text(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    const std::u16string& t = page.GetText();
    return std::string(t.begin(), t.end());
  }
};

TEST_F(Treasurer, RefusesBadReputationOrLittleTradeUnlessALicenceStandsForIt) {
  const CStadtHandle town = Town();
  ASSERT_NE(town.Get(), nullptr);
  CTreasurerNPC& treasurer = Of(town);
  EXPECT_EQ(treasurer.GetTown(), town);
  EXPECT_EQ(treasurer.GetNation(), town->GetNation());
  EXPECT_EQ(treasurer.GetPortrait(), CNPC::kNoName) << "outside a conversation";
  Player().SetReputation(town->GetNation(), 30);
  EXPECT_EQ(Talk(treasurer), CTreasurerNPC::kBadReputation);
  EXPECT_EQ(treasurer.GetPortrait(), town->HasFlags(NTownFlags::kViceroySeat)     ? 61
                                     : town->HasFlags(NTownFlags::kGovernorSeat) ? 62
                                                                                  : 60);
  treasurer.EndDialog(GetPlayerHandle());
  Player().SetReputation(town->GetNation(), 60);
  town->GetTradeCounter().Alter(CFixed16::FromRaw(-town->GetTradeCounter().GetLimit().GetRaw()));
  EXPECT_EQ(Talk(treasurer), CTreasurerNPC::kLowTrade);
  treasurer.EndDialog(GetPlayerHandle());
  town->GetTradeCounter().BuyLicence(0, town->GetNation());
  EXPECT_NE(Talk(treasurer), CTreasurerNPC::kLowTrade) << "the licence passes the trade test";
  EXPECT_LT(treasurer.GetPortrait(), 60);
  treasurer.EndDialog(GetPlayerHandle());
}

TEST_F(Treasurer, ALoanTakenPaysAtOnceIsReportedAndFallsOverdueATickAfterItsDay) {
  const CStadtHandle town = Town();
  ASSERT_NE(town.Get(), nullptr);
  CTreasurerNPC& treasurer = Of(town);
  Welcome(town);
  Player().GetAccount().Init(99999, true);
  ASSERT_EQ(Talk(treasurer), CTreasurerNPC::kOffers);
  ASSERT_EQ(treasurer.QuerySpecial(), 3);
  treasurer.SetChoice(5);  // no such row
  EXPECT_EQ(treasurer.GetChosenOffer(), 0);
  treasurer.SetChoice(1);
  const LoanOffer offer = treasurer.GetSpecialData()[1];
  treasurer.ProcessAnswer(0, -1);
  EXPECT_EQ(treasurer.GetDialogState(), CTreasurerNPC::kLoanTaken);
  EXPECT_EQ(Player().GetMoney(), 99999 + offer.amount);
  treasurer.EndDialog(GetPlayerHandle());

  // The next conversation reports it, even at reputation level 1 no more.
  ASSERT_EQ(Talk(treasurer), CTreasurerNPC::kLoanRunning);
  EXPECT_NE(Text(treasurer).find("You borrowed"), std::string::npos) << Text(treasurer);
  treasurer.EndDialog(GetPlayerHandle());
  Player().SetReputation(town->GetNation(), 30);
  EXPECT_EQ(Talk(treasurer), CTreasurerNPC::kBadReputation);
  treasurer.EndDialog(GetPlayerHandle());
  Welcome(town);

  // Due now: not overdue; a tick later it is.
  const auto* loan = dynamic_cast<const CEventLoan*>(GetEventSystem().GetElement(Player().FindLoanInTown(town)));
  ASSERT_NE(loan, nullptr);
  const uint32_t due = loan->GetLoan().dueTime;
  EXPECT_EQ(due, GetWelt().GetGameTime() + uint32_t{offer.termDays} * CWelt::kTicksPerDay);
  GetWelt().SetTime(due);
  Talk(treasurer);
  EXPECT_EQ(Text(treasurer).find("overdue"), std::string::npos) << Text(treasurer);
  treasurer.EndDialog(GetPlayerHandle());
  GetWelt().SetTime(due + 1);
  Talk(treasurer);
  EXPECT_NE(Text(treasurer).find("overdue"), std::string::npos) << Text(treasurer);
  treasurer.EndDialog(GetPlayerHandle());
  delete GetEventSystem().RemoveElement(Player().FindLoanInTown(town));
}

TEST_F(Treasurer, AHundredThousandGoldIsAskedForALoanTooDearOrGranted) {
  const CStadtHandle town = Town();
  ASSERT_NE(town.Get(), nullptr);
  CTreasurerNPC& treasurer = Of(town);
  Welcome(town);
  Player().GetAccount().Init(100000, true);
  // Without the town's licence the town asks nothing of him.
  EXPECT_EQ(Talk(treasurer), CTreasurerNPC::kNoRequest);
  treasurer.EndDialog(GetPlayerHandle());
  town->GetTradeCounter().BuyLicence(0, town->GetNation());
  ASSERT_EQ(Talk(treasurer), CTreasurerNPC::kRequest);
  const LoanOffer request = treasurer.GetSpecialData()[0];
  ASSERT_GT(request.amount, 0);
  Player().GetAccount().Init(request.amount - 1, true);
  treasurer.ProcessAnswer(0, -1);
  EXPECT_EQ(treasurer.GetDialogState(), CTreasurerNPC::kNoGold);
  EXPECT_EQ(Player().GetMoney(), request.amount - 1);
  EXPECT_EQ(Player().FindLoanInTown(town).GetIndex(), NHandle::kNoIndex) << "no loan";
  treasurer.EndDialog(GetPlayerHandle());
}

}  // namespace
