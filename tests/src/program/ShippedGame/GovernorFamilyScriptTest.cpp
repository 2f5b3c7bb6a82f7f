// The governor's family in the program's own world, started as a new game: the new game gives
// each governor's seat its governor and daughter, the script functions answer from them
// (Town_GetGovernor, Player_GetWife, Global_KidnapWife, Global_ReleaseWife), and the shipped
// "GovernorErrand" runs through the governor's pages: offered, accepted and reported.

#include <gtest/gtest.h>

#include <string>

#include "ScriptWorldFixture.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/NPCDialogData.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventTimer.h"
#include "missions/npc/Governor.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/StringManager.h"

using namespace scriptworld;

namespace {

class GovernorFamilyScripts : public CScriptWorldFixture {
 protected:
  // A governor's seat of the new game that is no viceroy's.
  static CStadtHandle Seat() {
    for (const CStadtHandle t : Towns())
      if (t->HasFlags(NTownFlags::kGovernorSeat) && !t->HasFlags(NTownFlags::kViceroySeat)) return t;
    return CStadtHandle();
  }
  static std::string Text(const CNPCDialogData& page) {
    const std::u16string& t = page.GetText();
    return std::string(t.begin(), t.end());
  }
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
};

TEST_F(GovernorFamilyScripts, TheNewGamesFamiliesAnswerTheScriptFunctions) {
  const CStadtHandle seat = Seat();
  ASSERT_NE(seat.Get(), nullptr);
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(seat->GetGovernor()));
  auto* daughter = dynamic_cast<CWifeNPC*>(GetNPCHandler()->GetElement(seat->GetGovernorFamilyNPC()));
  ASSERT_NE(governor, nullptr);
  ASSERT_NE(daughter, nullptr);
  const std::string s = N(seat), d = N(daughter->GetHandle().GetValue());
  Expect({
      {"return Town_GetGovernor(" + s + ")", N(governor->GetHandle().GetValue())},
      {"return Player_GetWife()", "-1"},
      {"Global_KidnapWife()", "!CNPCHandle::Fetch->() - object pointer is 0"},
  });
  // The wedding's day: the promised daughter becomes the wife.
  daughter->MutableWifeData().courtship = CWifeNPC::kPromised;
  CStadtHandle town;
  ASSERT_TRUE(CWifeNPC::Marry(daughter->GetHandle(), town));
  EXPECT_EQ(town, seat);
  Player().SetReputation(daughter->GetNation(), 75);
  Expect({{"return Player_GetWife()", d}, {"Global_KidnapWife() return 1", "1"}});
  EXPECT_FALSE(daughter->IsAvailable()) << "kidnapped";
  Expect({{"Global_ReleaseWife() return 1", "1"}});
  EXPECT_TRUE(daughter->IsAvailable());
  EXPECT_EQ(daughter->WifeData().lastVisit, GetWelt().GetGameTime());
  Player().ClearWife();
  daughter->MutableWifeData().courtship = CWifeNPC::kNoCourtship;
}

TEST_F(GovernorFamilyScripts, TheGovernorsErrandIsOfferedAcceptedAndReported) {
  const CStadtHandle seat = Seat();
  ASSERT_NE(seat.Get(), nullptr);
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(seat->GetGovernor()));
  ASSERT_NE(governor, nullptr);
  const CHaendlerHandle player = GetPlayerHandle();
  Player().SetReputation(governor->GetNation(), 60);
  Player().SetRank(2);
  seat->GetTradeCounter().BuyLicence(0, seat->GetNation());
  const CMissionHandle errand =
      GetMissionHandler()->CreateMission(CMissionCreateInfo(seat, player, "GovernorErrand"));
  ASSERT_NE(errand.Get(), nullptr);
  EXPECT_EQ(errand.Get()->GetOwner(), governor->GetHandle());
  EXPECT_TRUE(GetMissionHandler()->OwnsOpenMission(governor->GetHandle()));

  // Offered: the governor's words, then the errand's.
  governor->StartDialog(player);
  for (int i = 0; i < 10 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_OFFER; ++i) {
    const size_t answers = Page(*governor).GetAnswerCount();
    governor->ProcessAnswer(answers == 2 ? 1 : 0, -1);
  }
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_OFFER);
  CNPCDialogData offer = Page(*governor);
  EXPECT_NE(Text(offer).find("garrison"), std::string::npos) << Text(offer);
  EXPECT_EQ(offer.GetAnswerCount(), 2u);
  // Accepted: running, and the errand's own page answers.
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_FEEDBACK);
  ASSERT_NE(errand.Get(), nullptr);
  EXPECT_EQ(errand.Get()->GetState(), CMission::MSTATE_RUNNING);
  EXPECT_NE(Text(Page(*governor)).find("make haste"), std::string::npos);
  governor->EndDialog(player);

  // The next conversation tells the player it is still running.
  governor->StartDialog(player);
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_REPORT);
  EXPECT_EQ(Page(*governor).GetText(), NPlexa::g_pStringMgr->Format("ID_NPC_GOV_MISSION_RUNNING", {}));
  governor->EndDialog(player);

  // The time runs out: failed, the palace marked, and the report ends the errand.
  CEventTimer timeUp{CEventHandle()};
  errand.Get()->CallReported(timeUp);
  ASSERT_NE(errand.Get(), nullptr);
  EXPECT_EQ(errand.Get()->GetState(), CMission::MSTATE_FAILED);
  EXPECT_TRUE(governor->IsImportant());
  governor->StartDialog(player);
  governor->ProcessAnswer(0, -1);
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_REPORT);
  EXPECT_EQ(errand.Get(), nullptr) << "reported and over";
  EXPECT_TRUE(governor->HasFlags(CNPC::NPC_FLAG_GOV_STD_FEEDBACK_FAILED));
  EXPECT_FALSE(governor->IsImportant());
  const std::u16string report = Page(*governor).GetText();
  bool failedText = false;
  for (const char* key : {"ID_NPC_GOV_MISSION_COMPLETED_KO_00", "ID_NPC_GOV_MISSION_COMPLETED_KO_01",
                          "ID_NPC_GOV_MISSION_COMPLETED_KO_02"})
    failedText = failedText || report == NPlexa::g_pStringMgr->Format(key, {});
  EXPECT_TRUE(failedText);
  governor->ProcessAnswer(0, -1);  // the first answer clears the standard feedback flags
  EXPECT_FALSE(governor->HasFlags(CNPC::NPC_FLAG_GOV_STD_FEEDBACK_FAILED));
  governor->EndDialog(player);
  EXPECT_FALSE(GetMissionHandler()->OwnsOpenMission(governor->GetHandle()));
}

// A mission that stays on offer after the accept button keeps the conversation on its offer,
// which is shown again.
TEST_F(GovernorFamilyScripts, AnOfferThatStaysOnOfferIsShownAgain) {
  const CStadtHandle seat = Seat();
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(seat->GetGovernor()));
  ASSERT_NE(governor, nullptr);
  GetMissionsEnv().DoString(R"(
    STUBBORN = Script_Register("Stubborn", "GOVERNOR", MTYPE_GOVERNOR)
    function STUBBORN.OnInit(m) return 1 end
    function STUBBORN.OnCreate(m) m.OWNER = Town_GetGovernor(m.TOWN) m.PRESSED = 0 end
    function STUBBORN.OnText(m, npc, trader) return DIALOG_STANDARD, {"ID_MISSION_ERRAND_TEXT"}, {"ID_MISSION_ERRAND_ACCEPT"} end
    function STUBBORN.OnNPCDlgButton(m, npc, button, value) m.PRESSED = m.PRESSED + 1 end
    function STUBBORN.OnNPCDlgStart(m, npc) end
    function STUBBORN.OnNPCDlgEnd(m, npc) end
    function STUBBORN.OnDestroy(m) end
  )", "stubborn");
  const CMissionHandle offer = GetMissionHandler()->CreateMission(CMissionCreateInfo(seat, GetPlayerHandle(), "Stubborn"));
  ASSERT_NE(offer.Get(), nullptr);
  Player().SetReputation(governor->GetNation(), 60);
  Player().SetRank(2);
  seat->GetTradeCounter().BuyLicence(0, seat->GetNation());
  governor->StartDialog(GetPlayerHandle());
  for (int i = 0; i < 10 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_OFFER; ++i)
    governor->ProcessAnswer(Page(*governor).GetAnswerCount() == 2 ? 1 : 0, -1);
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_OFFER);
  for (int press = 0; press < 2; ++press) {
    governor->ProcessAnswer(0, -1);
    EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_OFFER);
    EXPECT_EQ(offer.Get()->GetState(), CMission::MSTATE_OFFERING);
  }
  governor->EndDialog(GetPlayerHandle());
  CMission::ClearMissionEntry(offer);
  GetMissionHandler()->RemoveElement(offer);
}

// A town annexed while the player talks to its governor: the conversation ends as if he had
// left it, then the governor makes way for his successor (the annexation used to throw "NPC is
// talking to someone!" out of the world's tick).
class GovernorAnnexed : public GovernorFamilyScripts {};

TEST_F(GovernorAnnexed, AnAnnexationEndsTheConversationWithTheGovernorItReplaces) {
  const CStadtHandle seat = Seat();
  ASSERT_NE(seat.Get(), nullptr);
  const uint8_t loser = seat->GetNation();
  const CNPCHandle old = seat->GetGovernor();
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(old));
  ASSERT_NE(governor, nullptr);
  Player().ClearFlag(CGovernor::TRADER_FLAG_GOVERNOR_MET);
  governor->StartDialog(GetPlayerHandle());
  governor->ProcessAnswer(0, -1);
  CNation& taker = *GetWelt().GetNation(static_cast<uint8_t>((loser + 1) % 4));
  // Whatever the seeded diplomacy, the two are at war: only a war lets a nation annex.
  CNation& victim = *GetWelt().GetNation(loser);
  const auto declareWar = [](CNation& on, uint8_t other) {
    on.SetRelationByte(other, static_cast<uint8_t>((on.GetRelationByte(other) & ~CNation::kRelationMask) | CNation::kWar));
  };
  declareWar(taker, loser);
  declareWar(victim, taker.GetIndex());
  taker.StartAnnexationTimer(loser);
  ASSERT_TRUE(taker.CanAnnexTown(seat));
  ASSERT_NO_THROW(EXPECT_TRUE(taker.AnnexTown(seat)));
  EXPECT_EQ(GetNPCHandler()->GetElement(old), nullptr);
  EXPECT_TRUE(Player().GetFlags() & CGovernor::TRADER_FLAG_GOVERNOR_MET) << "the conversation was ended";
  const CNPCHandle successor = seat->GetGovernor();
  ASSERT_NE(GetNPCHandler()->GetElement(successor), nullptr);
  EXPECT_NE(successor, old);
  EXPECT_EQ(GetNPCHandler()->GetElement(successor)->GetNation(), taker.GetIndex());
  EXPECT_EQ(GetNPCHandler()->GetElement(successor)->GetTrader(), CHaendlerHandle()) << "nobody talks to him";
}

}  // namespace
