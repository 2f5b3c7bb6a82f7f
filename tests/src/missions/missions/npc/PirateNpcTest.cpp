// The pirate in the tavern on real convoys and pirates' islands: the convoys he takes, the
// nations, the deal made into a flagged island, the loot paid on later visits, a failed deal,
// and his goodbye when the island is gone.

#include <gtest/gtest.h>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/npc/PirateNPC.h"
#include "plexa/StringManager.h"
#include "support/ConvoyWorld.h"
#include "support/LocaTables.h"
#include "support/LogCapture.h"
#include "support/TestNpc.h"

namespace {

class PirateNpc : public ::testing::Test {
 protected:
  PirateNpc() {
    const std::string texts = ReadLocaTables({"characters.txt"});
    NPlexa::g_pStringMgr->Add("pirate", texts.data(), texts.size());
    PiratesIslands_Connect();
    PiratesIslands_Reset();
    GetMessageSystem().Clear();
    GetLetterHandler().Reset();
    GetGlobals().Reset();
  }
  ~PirateNpc() override {
    GetWelt().Islands().Clear();
    PiratesIslands_Disconnect();
    GetEventSystem().Clear();
    GetMessageSystem().Clear();
    GetLetterHandler().Reset();
    SeaMarkerPosTables_Clear();
    NPlexa::g_pStringMgr->Remove("pirate");
  }
  CPirateNPC* Make() {
    return static_cast<CPirateNPC*>(GetNPCHandler()->GetElement(GetNPCServices().Create(CNPC::TYPE_PIRATE, town)));
  }
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }

  const CRealChart chart;  // the handed convoy sails for its island
  CConvoyWorld world;
  CTestNpcs kinds{{}};
  const CStadtHandle town = world.AddTownAt(0, CMapPos(1000, 1100)).GetHandle();
  CHaendler& player = world.AddPlayer(0);
  const CHaendlerHandle me = player.GetHandle();
};

TEST_F(PirateNpc, TakesASmallConvoyAndTheNationsThenPaysTheLootOnLaterVisits) {
  ASSERT_TRUE(chart.loaded);
  world.AddTraderConvoy(me, town, {7, 7, 7, 7, 7, 7});  // six ships: too many
  CPirateNPC* npc = Make();
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->GetActivity(), CNPC::PLACE_TAVERN);
  EXPECT_EQ(npc->GetPortrait(), 35 + npc->GetHandle().GetSerial() % 5);
  npc->StartDialog(me);
  CNPCDialogData page = Page(*npc);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  const uint8_t share = npc->Record().m_uShare;
  EXPECT_EQ(share, CPirateNPC::ShareFor(npc->GetHandle()));
  std::u16string name;
  npc->GetName(name);
  EXPECT_EQ(page.GetText(), u"ID_NPC_PIRATE_OFFER{" + name + u"|" + FormatPercent(share) + u"}");
  npc->EndDialog(me);

  // No free nest near the town: the deal falls through and the offer stands.
  CKonvoi& small = world.AddTraderConvoy(me, town, {7, 7});
  npc->StartDialog(me);
  ASSERT_EQ(Page(*npc).GetAnswerCount(), 1u);
  npc->ProcessAnswer(0, -1);
  ASSERT_EQ(npc->GetDialogState(), CPirateNPC::kNations);
  {
    CLogCapture log;
    npc->ProcessAnswer(0, -1);
    EXPECT_NE(log.Text().find("no pirates' island"), std::string::npos);
  }
  EXPECT_EQ(npc->GetDialogState(), CPirateNPC::kOffer);
  EXPECT_FALSE(npc->HasIsland());

  // With a nest near, the nations chosen make the island's mark; all off keeps the old choice.
  NestTableA().Add(CMapPos(1000, 1000), 0);
  NestTableB().Add(CMapPos(1010, 1010), 0);
  npc->ProcessAnswer(0, -1);
  npc->SetChoice(0b0101);
  npc->SetChoice(0);
  page = Page(*npc);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_NATIONS);
  EXPECT_EQ(page.GetValue(), 0b0101);
  npc->ProcessAnswer(0, -1);
  EXPECT_EQ(npc->GetDialogState(), CPirateNPC::kAccepted);
  ASSERT_TRUE(npc->HasIsland());
  EXPECT_TRUE(npc->IsEngaged());
  CPiratesIsland* island = npc->Record().m_Island.Get();
  ASSERT_NE(island, nullptr);
  EXPECT_EQ(island->GetMarks() & CPiratesIsland::kCreationMask, 0b0101);
  EXPECT_EQ(island->GetSharePercent(), share);
  EXPECT_TRUE(island->GetIslandConvoys().Contains(small.GetHandle()));
  npc->EndDialog(me);

  // Visits: nothing owed yet; 1,200 owed, paid and booked; nothing new since.
  npc->StartDialog(me);
  EXPECT_EQ(Page(*npc).GetText(), u"ID_NPC_PIRATE_LOOT_00{}");
  npc->EndDialog(me);
  island->MakeFlagged(npc->GetFirstName(), npc->GetLastName(), 10);
  island->TakeLoot(12);
  ASSERT_EQ(island->GetBootyOwed(), 1200u);
  const int32_t money = player.GetMoney();
  npc->StartDialog(me);
  EXPECT_EQ(Page(*npc).GetText(), u"ID_NPC_PIRATE_LOOT_02{" + TraderTitleName(me) + u"|" + FormatGoldInText(1200) + u"}");
  EXPECT_EQ(player.GetMoney(), money + 1200);
  EXPECT_EQ(island->GetBootyOwed(), 0u);
  npc->EndDialog(me);
  npc->StartDialog(me);
  EXPECT_EQ(Page(*npc).GetText(), u"ID_NPC_PIRATE_LOOT_01{}");
  npc->EndDialog(me);

  // The island gone: goodbye, and the end of that talk removes him.
  island->Destroy();
  ASSERT_EQ(npc->Record().m_Island.Get(), nullptr);
  const CNPCHandle self = npc->GetHandle();
  npc->StartDialog(me);
  EXPECT_EQ(Page(*npc).GetText(), u"ID_NPC_PIRATE_AWAY{}");
  EXPECT_EQ(npc->GetPortrait(), CPirateNPC::kGonePortrait);
  npc->EndDialog(me);
  EXPECT_FALSE(GetNPCServices().Exists(self));
}

TEST_F(PirateNpc, AConvoyGoneAtTheClickFillsTheChoiceAgain) {
  CKonvoi& small = world.AddTraderConvoy(me, town, {7});
  CPirateNPC* npc = Make();
  npc->StartDialog(me);
  CConvoyCreate::DeleteKonvoi(small.GetHandle());
  CLogCapture log;
  npc->ProcessAnswer(0, -1);
  EXPECT_NE(log.Text().find("CPirateNPC::ProcessAnswer"), std::string::npos);
  EXPECT_EQ(npc->GetDialogState(), CPirateNPC::kOffer);
  EXPECT_EQ(Page(*npc).GetAnswerCount(), 0u);
}

}  // namespace
