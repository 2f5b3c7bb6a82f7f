// The church's three figures on a real town, convoys and the player's account: the prayers and
// their sound, the blessing's choice, fee and morale, the donation's goal by rank, its amount
// field and its thanks.

#include <gtest/gtest.h>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownBuildings.h"
#include "missions/npc/ChurchNPCs.h"
#include "plexa/StringManager.h"
#include "support/ConvoyWorld.h"
#include "support/LocaTables.h"
#include "support/TestNpc.h"

namespace {

// The fixture has a town with its wandering church figures, a player with 10000 gold, and donation
// counters wired to the fixture's buildings.
class ChurchNpc : public ::testing::Test {
 protected:
  ChurchNpc() {
    const std::string texts = ReadLocaTables({"characters.txt"});
    NPlexa::g_pStringMgr->Add("church", texts.data(), texts.size());
    // The donations go to the town's real counters, capped at the goal.
    STraderSeams seams = GetTraderSeams();
    seams.buildings = &buildings;
    SetTraderSeams(seams);
  }
  ~ChurchNpc() override { NPlexa::g_pStringMgr->Remove("church"); }

  // GetWandering returns the wandering figure of a type for a town. The cast to TKind is
  // unchecked, so the type and TKind must match.
  template <class TKind>
  TKind* Figure(int32_t type) {
    return static_cast<TKind*>(GetNPCHandler()->GetElement(GetNPCServices().GetWandering(uint8_t(type), town)));
  }
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }

  CTownBuildingServices buildings;
  CConvoyWorld world;
  CTestNpcs kinds{{}};
  const CStadtHandle town = world.AddTown(2).GetHandle();
  CHaendler& player = world.AddPlayer(10000);
  const CHaendlerHandle me = player.GetHandle();
};

TEST_F(ChurchNpc, ThreePrayersAreCountedWithTheirSoundAndTheCountIsSaved) {
  std::vector<int> sounds;
  // Collects each sound type played. The player is reset to empty before the vector goes out of
  // scope, because the lambda holds a reference to it.
  SetSfxPlayer([&](int type) { sounds.push_back(type); });
  auto* pray = Figure<CChurchPrayNPC>(CNPC::TYPE_CHURCH_PRAY);
  ASSERT_NE(pray, nullptr);
  EXPECT_EQ(pray->GetActivity(), CNPC::PLACE_CHURCH);
  EXPECT_EQ(pray->GetPortrait(), 2);
  EXPECT_EQ(pray->GetNation(), 2);
  pray->StartDialog(me);
  // Three answers of 0 each count a prayer and play one prayer sound. The answer 1 that follows
  // adds neither, leaving the count at 3 and the welcome page with one answer.
  for (int i = 0; i < 3; ++i) pray->ProcessAnswer(0, -1);
  pray->ProcessAnswer(1, -1);
  SetSfxPlayer({});
  EXPECT_EQ(pray->GetPrayers(), 3);
  EXPECT_EQ(sounds, std::vector<int>(3, SFX_TYP_EREIGNIS_BETEN));
  const CNPCDialogData page = Page(*pray);
  EXPECT_EQ(page.GetText(), u"ID_NPC_CPRAY_WELCOME{}");
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  pray->EndDialog(me);

  // Moved to another church it takes that town's nation.
  const CStadtHandle other = world.AddTown(3).GetHandle();
  // Asking for the praying figure of another town returns the same handle, so one figure serves
  // both churches and takes the new town's nation.
  EXPECT_EQ(GetNPCServices().GetWandering(CNPC::TYPE_CHURCH_PRAY, other), pray->GetHandle());
  EXPECT_EQ(pray->GetNation(), 3);

  // The figure is written with SaveTwoPass and read into a fresh copy built with an empty handle;
  // the prayer count must survive the round trip.
  std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { pray->MemoryWrite(s); });
  MemStream in(saved.data(), saved.size());
  CChurchPrayNPC copy{CNPCHandle()};
  copy.MemoryRead(in, 2000);
  EXPECT_EQ(copy.GetPrayers(), 3);
}

TEST_F(ChurchNpc, TheBlessingOffersConvoysBelowFullMoraleForAFeeByRank) {
  auto* bless = Figure<CChurchBlessNPC>(CNPC::TYPE_CHURCH_BLESS);
  ASSERT_NE(bless, nullptr);
  EXPECT_EQ(bless->GetPortrait(), 8);
  // No convoy here: the convoy page's own none text.
  bless->StartDialog(me);
  CNPCDialogData page = Page(*bless);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_EQ(page.GetNoneSelectedText(), u"ID_CONVOY_SELECT_NONE{}");
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  bless->EndDialog(me);

  CKonvoi& full = world.AddTraderConvoy(me, town, {7});
  CKonvoi& away = world.AddTraderConvoy(me, town, {7});
  // One convoy is at full morale, and the lowered one is marked not in town. Neither is offered,
  // so the page says every convoy is at maximum morale.
  away.GetMorale().DropTwo();
  away.SetState(1);  // not lying in the town: neither offered nor counted
  bless->StartDialog(me);
  page = Page(*bless);
  EXPECT_EQ(page.GetNoneSelectedText(), u"ID_NPC_CBLESS_MAX_MORALE{}");
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  bless->EndDialog(me);

  CKonvoi& tired = world.AddTraderConvoy(me, town, {7});
  tired.GetMorale().DropTwo();
  player.SetRank(4);
  bless->StartDialog(me);
  // Only the tired convoy in town is listed.
  EXPECT_EQ(bless->Bless().m_Convoys.Entries(), std::vector<uint32_t>{tired.GetHandle().GetValue()});
  page = Page(*bless);
  EXPECT_EQ(page.GetValue(), int32_t(tired.GetHandle().GetValue()));
  // At rank 4 the fee shown is 2400 gold, and the player can pay it, so the answer's flag is 1.
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CBLESS_BLESS_GOLD{" + FormatGoldInText(2400) + u"}");
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  EXPECT_EQ(page.GetAnswers()[0].flag, 1);
  const int32_t money = player.GetMoney();
  bless->ProcessAnswer(0, -1);
  EXPECT_EQ(player.GetMoney(), money - 2400);
  // Paying deducts exactly the fee and sets the convoy's raw morale to 5*65536+32768, which is
  // 360448.
  EXPECT_EQ(tired.GetMorale().Get().GetRaw(), 5 * 65536 + 32768);
  EXPECT_EQ(Page(*bless).GetText(), u"ID_NPC_CBLESS_DONE{}");
  bless->ProcessAnswer(0, -1);  // one blessing a conversation
  EXPECT_EQ(player.GetMoney(), money - 2400);
  bless->EndDialog(me);

  // A fee the player cannot pay: the answer is off and does nothing.
  tired.GetMorale().DropTwo();
  // Booking the negated balance plus 100 leaves exactly 100 gold, below the 2400 fee.
  player.GetAccount().Book(-player.GetMoney() + 100, 12);
  bless->StartDialog(me);
  EXPECT_EQ(Page(*bless).GetAnswers()[0].flag, 0);
  bless->ProcessAnswer(0, -1);
  // The unpayable answer leaves the dialog in state 1 and the balance untouched.
  EXPECT_EQ(bless->GetDialogState(), 1);
  EXPECT_EQ(player.GetMoney(), 100);
  (void)full;
}

TEST_F(ChurchNpc, TheDonationRunsToTheGoalOfTheRankAndThanksByItsSize) {
  auto* donate = Figure<CChurchDonateNPC>(CNPC::TYPE_CHURCH_DONATE);
  ASSERT_NE(donate, nullptr);
  CStadt& t = *town.Get();
  // 200000 gold covers every donation below.
  player.GetAccount().Book(200000, 12);
  const struct {
    uint8_t rank;
    int32_t given, remaining;
  } goals[] = {{0, 0, 0}, {5, 85000, 15000}, {5, 90000, 0}, {5, 89500, 10000}, {5, 0, 100000}};
  for (const auto& g : goals) {
    player.SetRank(g.rank);
    // Adding the negated current total resets the town's donations to zero before each row.
    t.GetCounters().AddDonation(-int32_t(t.GetCounters().GetDonations()));
    t.GetCounters().AddDonation(g.given);
    donate->StartDialog(me);
    const CNPCDialogData page = Page(*donate);
    if (g.remaining == 0) {
      EXPECT_EQ(page.GetText(), u"ID_NPC_CDONATE_FULL{}") << int(g.rank) << " " << g.given;
      EXPECT_EQ(page.GetAnswerCount(), 0u);
    } else {
      EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_AMOUNT);
      // The amount field's maximum is the room left, moving in steps of 1000. It starts at 0, so
      // the answer is off.
      EXPECT_EQ(donate->Donate().m_Amount.GetMaximum(), g.remaining) << g.given;
      EXPECT_EQ(donate->Donate().m_Amount.GetStep(), 1000);
      EXPECT_EQ(page.GetValue(), 0);
      EXPECT_EQ(page.GetAnswers()[0].flag, 0);  // nothing to give yet
    }
    donate->EndDialog(me);
  }

  // From nothing given: a quarter of the goal is plain thanks, a thousand more is generous.
  for (const auto& [amount, thanks] : {std::pair{25000, u"ID_NPC_CDONATE_THX_00{}"}, {26000, u"ID_NPC_CDONATE_THX_01{}"}}) {
    t.GetCounters().AddDonation(-int32_t(t.GetCounters().GetDonations()));
    const int32_t money = player.GetMoney();
    donate->StartDialog(me);
    // SelectNext raises the amount by one step, from 0 to 1000.
    donate->SelectNext();
    EXPECT_EQ(donate->Donate().m_Amount.GetValue(), 1000);
    // SetChoice sets the amount directly to the value under test.
    donate->SetChoice(amount);
    EXPECT_EQ(Page(*donate).GetAnswers()[0].flag, 1);
    donate->ProcessAnswer(0, -1);
    EXPECT_EQ(Page(*donate).GetText(), thanks);
    EXPECT_EQ(player.GetMoney(), money - amount);
    // Donations were reset first, so the town total equals this single donation.
    EXPECT_EQ(t.GetCounters().GetDonations(), uint32_t(amount));
    donate->EndDialog(me);
  }
}

}  // namespace
