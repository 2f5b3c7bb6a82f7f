// The captain for hire on real captains, convoys and ships: his offer by his skills, the
// choice by the player's rank, hiring him for a ship or a convoy, a choice gone at the click,
// sent away in the middle of a talk, and the script function that clears a tavern.

#include <gtest/gtest.h>

#include "Base/TextFormat.h"
#include "Simulation/Captain.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/npc/CaptainNPC.h"
#include "plexa/StringManager.h"
#include "support/LocaTables.h"
#include "support/LogCapture.h"
#include "support/NationWorld.h"
#include "support/TestNpc.h"

namespace {

// Each test gets a fresh fixture. Members are built in the order they are declared, so the world
// exists before the town, the player and the tavern captain that are taken from it.
// CreateTavernCaptain may return null, so the first test asserts on it before using it.
class CaptainNpc : public ::testing::Test {
 protected:
  // The character texts are registered under "captain" for the fixture's lifetime, and the
  // destructor removes the same name, so each Add is paired with one Remove.
  CaptainNpc() {
    const std::string texts = ReadLocaTables({"characters.txt"});
    NPlexa::g_pStringMgr->Add("captain", texts.data(), texts.size());
  }
  ~CaptainNpc() override { NPlexa::g_pStringMgr->Remove("captain"); }

  // Casts whatever element the handle names to CCaptainNPC without a type check, so callers must
  // pass the handle of a captain character only.
  CCaptainNPC* Npc(CNPCHandle h) { return static_cast<CCaptainNPC*>(GetNPCHandler()->GetElement(h)); }
  // Builds a fresh page from the character's current state, so each call shows the result of the
  // last selection or answer.
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
  // rfind with position 0 can only match at the start, so this is true only when key is a prefix.
  // For example, "ID_NPC_CAPTAIN_OFFER_LOW{...}" with key "ID_NPC_CAPTAIN_OFFER_LOW{" gives 0.
  static bool StartsWith(const std::u16string& text, const char16_t* key) { return text.rfind(key, 0) == 0; }

  CCaptainWorld world;
  CTestNpcs kinds{{}};
  CNPCServices& services = GetNPCServices();
  const CStadtHandle town = world.AddTown(2).GetHandle();
  CHaendler& player = world.AddPlayer();
  const CHaendlerHandle me = player.GetHandle();
  CCaptain* captain = CreateTavernCaptain(town, 0, 1, CCaptain::kDrawNames);
};

TEST_F(CaptainNpc, HisSkillsChooseHisOfferAndPortrait) {
  ASSERT_NE(captain, nullptr);
  CCaptainNPC* npc = Npc(captain->GetTavernNpc());
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->GetCaptain(), captain->GetHandle());
  EXPECT_EQ(npc->GetActivity(), CNPC::PLACE_TAVERN);
  EXPECT_EQ(npc->GetNation(), 1);
  EXPECT_EQ(npc->GetFirstName(), captain->GetFirstName());
  // Skill levels mapped to the expected offer key and portrait: all 2 gives HIGH and 33, all 1
  // gives AVERAGE and 32, and a single 0 drops to LOW while keeping 32.
  const struct {
    uint8_t navigation, barter, combat;
    const char16_t* offer;
    uint8_t portrait;
  } cases[] = {{2, 2, 2, u"ID_NPC_CAPTAIN_OFFER_HIGH{", 33},
               {1, 1, 1, u"ID_NPC_CAPTAIN_OFFER_AVERAGE{", 32},
               {1, 1, 0, u"ID_NPC_CAPTAIN_OFFER_LOW{", 32}};
  for (const auto& c : cases) {
    captain->SetLevels(c.navigation, c.barter, c.combat);
    // A second character is created for the same captain record after the levels change, and the
    // offer and portrait are read from that new one.
    CCaptainNPC* other = Npc(services.CreateCaptain(town, captain->GetHandle()));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPortrait(), c.portrait);
    other->StartDialog(me);
    const std::u16string text = Page(*other).GetText();
    EXPECT_TRUE(StartsWith(text, c.offer)) << c.portrait;
    // The wages appear as their own key, with the gold formatted by FormatGoldInText between the
    // braces.
    EXPECT_NE(text.find(u"ID_NPC_CAPTAIN_WAGES{" + FormatGoldInText(captain->GetWages()) + u"}"), std::u16string::npos);
    other->EndDialog(me);  // not the captain's own character: it goes, he stays
    EXPECT_NE(captain->GetHandle().Get(), nullptr);
  }
  // No captain, or one in command: no character.
  EXPECT_EQ(services.CreateCaptain(town, CCaptainHandle()), CNPCHandle());
  // A captain who already leads a convoy, here the new convoy's own, gets no tavern character.
  CKonvoi& convoy = world.AddTraderConvoy(me, town, {7});
  EXPECT_EQ(services.CreateCaptain(town, convoy.GetCaptainHandle()), CNPCHandle());
}

TEST_F(CaptainNpc, ARankZeroPlayerMayGiveHimAConvoyButNoShipThenHeStaysWithHisConvoy) {
  CKonvoi& convoy = world.AddTraderConvoy(me, town, {7});
  const CCaptainHandle former = convoy.GetCaptainHandle();
  const CSchiffHandle ship = CreateSchiff(town, me, 7);
  CCaptainNPC* npc = Npc(captain->GetTavernNpc());
  npc->StartDialog(me);
  CNPCDialogData page = Page(*npc);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CAPTAIN);
  // The page's value is the handle of the holder currently chosen; the player's convoy is offered
  // first.
  EXPECT_EQ(page.GetValue(), int32_t(convoy.GetHandle().GetValue()));
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CAPTAIN_NOTE_CONVOY{}");
  EXPECT_EQ(page.GetAnswerCount(), 1u);
  // SelectNext moves to the ship. At rank 0 the ship page carries NOT_ALLOWED_00 and no answer, so
  // he cannot be hired for it.
  npc->SelectNext();
  page = Page(*npc);
  EXPECT_EQ(page.GetValue(), int32_t(ship.GetValue()));
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CAPTAIN_NOT_ALLOWED_00{}");
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  // ProcessAnswer acts on the current choice, so the selection is moved back to the convoy before
  // answering.
  npc->SelectPrev();

  const CNPCHandle self = npc->GetHandle();
  // Hiring him for a convoy that has a captain gives the REPLACE text, and he takes command at
  // once.
  npc->ProcessAnswer(0, -1);
  EXPECT_EQ(Page(*npc).GetText().rfind(u"ID_NPC_CAPTAIN_ONBOARD_REPLACE{", 0), 0u);
  EXPECT_EQ(convoy.GetCaptainHandle(), captain->GetHandle());
  // The character is removed only when the talk ends, while the captain record stays with the
  // convoy.
  npc->EndDialog(me);
  EXPECT_FALSE(services.Exists(self));
  EXPECT_EQ(captain->GetConvoyHandle(), convoy.GetHandle());
  // The former captain went to the tavern he came from.
  ASSERT_NE(former.Get(), nullptr);
  EXPECT_EQ(services.GetTown(former.Get()->GetTavernNpc()), town);
}

TEST_F(CaptainNpc, HiredForAShipHeFormsANewConvoyAndAChoiceGoneIsFilledAgain) {
  // Rank 1 lets a ship be chosen, which shows as the kMayForm hire mode once the talk starts.
  player.SetRank(1);
  CKonvoi& convoy = world.AddTraderConvoy(me, town, {7});
  const CSchiffHandle ship = CreateSchiff(town, me, 7);
  CCaptainNPC* npc = Npc(captain->GetTavernNpc());
  npc->StartDialog(me);
  EXPECT_EQ(npc->Record().m_uHireMode, CCaptainNPC::kMayForm);

  // The convoy sails off the page.
  CConvoyCreate::DeleteKonvoi(convoy.GetHandle());
  {
    CLogCapture log;
    npc->ProcessAnswer(0, -1);
    EXPECT_NE(log.Text().find("CCaptainNPC::ProcessAnswer"), std::string::npos);
  }
  EXPECT_EQ(npc->GetDialogState(), CCaptainNPC::kOffer);
  CNPCDialogData page = Page(*npc);
  EXPECT_EQ(page.GetValue(), int32_t(ship.GetValue()));
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CAPTAIN_NOTE_SHIP{}");

  const CNPCHandle self = npc->GetHandle();
  // Hiring him for a lone ship forms a new convoy that he commands, and the state becomes
  // kHiredNew.
  npc->ProcessAnswer(0, -1);
  EXPECT_EQ(npc->GetDialogState(), CCaptainNPC::kHiredNew);
  const CKonvoi* formed = npc->Record().m_Convoy.Get();
  ASSERT_NE(formed, nullptr);
  EXPECT_EQ(formed->GetCaptainHandle(), captain->GetHandle());
  // The quoted cost is the formed convoy's GetGSpTSum plus his wages. EXPECT_GT only holds if that
  // sum is positive.
  const int32_t cost = formed->GetGSpTSum() + captain->GetWages();
  EXPECT_GT(cost, captain->GetWages());
  std::u16string name;
  npc->GetName(name);
  // The name and cost arguments are joined with "|" inside the braces.
  EXPECT_EQ(Page(*npc).GetText(), u"ID_NPC_CAPTAIN_ONBOARD_NEW{" + name + u"|" + FormatGoldInText(cost) + u"}");
  npc->EndDialog(me);
  EXPECT_FALSE(services.Exists(self));
  EXPECT_EQ(captain->GetConvoyHandle(), formed->GetHandle());
}

TEST_F(CaptainNpc, SentAwayDuringATalkHeAndHisCaptainGoWhenItEnds) {
  const CCaptainHandle record = captain->GetHandle();
  CCaptainNPC* npc = Npc(captain->GetTavernNpc());
  const CNPCHandle self = npc->GetHandle();
  npc->StartDialog(me);
  // ForceToLeave during a talk keeps the character alive until EndDialog; only then do the
  // character and its captain record both go.
  npc->ForceToLeave();
  EXPECT_TRUE(services.Exists(self));
  npc->EndDialog(me);
  EXPECT_FALSE(services.Exists(self));
  EXPECT_EQ(record.Get(), nullptr);
}

}  // namespace
