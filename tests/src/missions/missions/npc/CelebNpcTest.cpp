// The festival organiser on real towns, convoys and timers: the amounts by size and town, the
// offer, the acceptance, the delivery page and its answer, the festival held, the pause after
// it, and the delivery period lapsing with and without a conversation.

#include <gtest/gtest.h>

#include "Base/TextFormat.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "missions/npc/CelebNPC.h"
#include "plexa/StringManager.h"
#include "support/ConvoyWorld.h"
#include "support/LocaTables.h"
#include "support/LogCapture.h"
#include "support/TestNpc.h"

namespace {

// Ticks per game day, used to step the clock 29 and 30 days past a festival.
constexpr uint32_t kDay = CWelt::kTicksPerDay;

using CMarketView = CTestTownView;

// The fixture is a one-town world with a player and a four-ship convoy in that town. The festival
// character is created last, since members are built in declaration order and it needs the town.
class CelebNpc : public ::testing::Test {
 protected:
  CelebNpc() {
    const std::string texts = ReadLocaTables({"characters.txt"});
    NPlexa::g_pStringMgr->Add("celeb", texts.data(), texts.size());
  }
  ~CelebNpc() override { NPlexa::g_pStringMgr->Remove("celeb"); }

  // Builds the page from the character's current state, so it reflects the latest answer or cargo
  // change.
  CNPCDialogData Page() {
    CNPCDialogData page;
    npc->DialogData(page);
    return page;
  }
  void Talk() { npc->StartDialog(player); }
  void Leave() { npc->EndDialog(player); }
  // Takes absolute game time in ticks, not a day count; callers pass values such as delivered + 29
  // * kDay.
  void SetDay(uint32_t ticks) { GetWelt().SetTime(ticks); }
  // The goods of the request on the convoy, all but `missing` of them.
  void Load(int16_t amount, size_t missing = 5) {
    // Adds amount of each of the five requested goods. The default missing of 5 matches no index,
    // so all five are loaded; Load(10, 3) leaves out kGoods[3].
    for (size_t i = 0; i < 5; ++i)
      if (i != missing) convoy.AddGoods(CCelebNPC::kGoods[i], amount);
  }

  CConvoyWorld world;
  CTestNpcs kinds{{}};
  const CStadtHandle town = world.AddTown(1).GetHandle();
  const CHaendlerHandle player = world.AddPlayer().GetHandle();
  CKonvoi& convoy = world.AddTraderConvoy(player, town, {7, 7, 7, 7});
  // Created through the services by type and town; the cast is unchecked and the result is
  // asserted in the test.
  CCelebNPC* npc = static_cast<CCelebNPC*>(GetNPCHandler()->GetElement(GetNPCServices().Create(CNPC::TYPE_CELEB, town)));
};

TEST(CelebAmounts, GrowWithTheTownBySize) {
  const struct {
    uint16_t inhabitants;
    int16_t small, middle, large;
  } cases[] = {{2400, 15, 20, 30}, {999, 5, 10, 15}, {1249, 10, 10, 15}, {1250, 10, 20, 30}, {0, 5, 10, 15}};
  for (const auto& c : cases) {
    EXPECT_EQ(CCelebNPC::AmountFor(0, c.inhabitants), c.small) << c.inhabitants;
    EXPECT_EQ(CCelebNPC::AmountFor(1, c.inhabitants), c.middle) << c.inhabitants;
    EXPECT_EQ(CCelebNPC::AmountFor(2, c.inhabitants), c.large) << c.inhabitants;
  }
}

TEST_F(CelebNpc, OffersTakesTheGoodsAndHoldsTheFestivalThenPausesThirtyDays) {
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->GetActivity(), CNPC::PLACE_MARKET);
  // The portrait depends on the handle's serial, so it always lies in 27..31.
  EXPECT_EQ(npc->GetPortrait(), 27 + npc->GetHandle().GetSerial() % 5);
  EXPECT_EQ(town.Get()->GetFestivalNPC(), npc->GetHandle());

  Talk();
  CNPCDialogData page = Page();
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_FESTIVAL);
  EXPECT_EQ(page.GetValue(), 0);
  EXPECT_EQ(page.GetText().find(u"ID_NPC_CELEB_OFFER_01{"), 0u);
  // SetChoice(1) picks the middle size, and the out-of-range 3 that follows is ignored, leaving
  // value 1 and a request of 10 barrels.
  npc->SetChoice(1);
  npc->SetChoice(3);  // no such size: the middle one stays
  page = Page();
  EXPECT_EQ(page.GetValue(), 1);
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CELEB_SIZE_01{" + FormatBarrelsInText(10) + u"}");
  npc->ProcessAnswer(1, -1);  // only the first answer acts
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kOffer);
  // Accepting switches to the goods list and marks the character important. The transfer then
  // lists the five kGoods at 10 each.
  npc->ProcessAnswer(0, -1);
  EXPECT_EQ(Page().GetType(), CNPCDialogData::DIALOG_GOODS_LIST);
  EXPECT_TRUE(npc->IsImportant());
  CNPCGoodsTransfer& goods = *npc->GetGoodsTransfer();
  ASSERT_EQ(goods.GetCount(), 5);
  for (uint8_t i = 0; i < 5; ++i) {
    uint8_t id;
    int16_t amount;
    bool available;
    // GetEntry fills the id, amount and availability for the given holder through its
    // out-parameters.
    goods.GetEntry(i, convoy.GetHandle().GetValue(), id, amount, available);
    EXPECT_EQ(id, CCelebNPC::kGoods[i]);
    EXPECT_EQ(amount, 10);
  }
  Leave();

  // The delivery page: ACCEPT waits for all five goods on the chosen holder.
  Talk();
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kDelivery);
  // Four of the five goods are on board, so the single ACCEPT answer carries flag 0 and answering
  // changes nothing.
  Load(10, 3);
  page = Page();
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_GOODS);
  EXPECT_EQ(page.GetValue(), int32_t(convoy.GetHandle().GetValue()));
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  EXPECT_EQ(page.GetAnswers()[0].flag, 0);
  npc->ProcessAnswer(0, -1);  // refused: nothing moves
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kDelivery);
  EXPECT_EQ(convoy.GetGoods(0), 10);
  // Adding the missing good enables the answer (flag 1).
  convoy.AddGoods(CCelebNPC::kGoods[3], 10);
  EXPECT_EQ(Page().GetAnswers()[0].flag, 1);

  // The view is created before the delivery so it records the marker change that the delivery
  // causes.
  CMarketView view(town);
  // The delivery time is kept to compare with m_uLastFestival and to measure the pause from it.
  const uint32_t delivered = GetWelt().GetGameTime();
  npc->ProcessAnswer(0, -1);
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kHeld);
  EXPECT_EQ(convoy.GetGoods(0), 0);
  EXPECT_EQ(convoy.GetGoods(17), 0);
  // After delivery an event of class 19 is queued and no CEventNPC event remains for the delivery
  // period.
  EXPECT_NE(CEventIterator(19).Next(), nullptr);
  EXPECT_EQ(npc->Celeb().m_uLastFestival, delivered);
  EXPECT_FALSE(npc->IsImportant());
  EXPECT_EQ(CEventIterator(CEventNPC::kClass).Next(), nullptr);
  EXPECT_EQ(view.markers, (std::vector<std::pair<int32_t, bool>>{{CNPC::PLACE_MARKET, false}}));
  Leave();

  // 29 days after the festival the timeout page with no answers still shows. At exactly 30 days
  // the offer returns, again at the smallest size.
  SetDay(delivered + 29 * kDay);
  Talk();
  EXPECT_EQ(Page().GetText(), u"ID_NPC_CELEB_TIMEOUT{}");
  EXPECT_EQ(Page().GetAnswerCount(), 0u);
  Leave();
  SetDay(delivered + 30 * kDay);
  Talk();
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kOffer);
  EXPECT_EQ(Page().GetValue(), 0);  // every offer starts small
}

TEST_F(CelebNpc, ALapseEndsTheOpenPageOrJustTheOfferAndKeepsTheLastFestival) {
  Talk();
  npc->ProcessAnswer(0, -1);
  Leave();
  // No time passes between accepting and here, so due is the acceptance time plus kDeliveryTicks.
  const uint32_t due = GetWelt().GetGameTime() + CCelebNPC::kDeliveryTicks;
  Talk();
  std::vector<CNPCHandle> changed;
  // Records every changed notification. It is disconnected right after the lapse runs, so only
  // that run is counted.
  sigc::connection watch = GetNPCChangedSignal().connect([&](CNPCHandle h) { changed.push_back(h); });
  CMarketView view(town);
  // Another event of the character's is logged and passed over.
  {
    CLogCapture log;
    CEventHandle foreign;
    // An event with id 0 for this character, due one tick earlier, is logged as invalid and
    // ignored; the character stays important.
    CEventNPC::Create(foreign, 0, npc->GetHandle(), due - 1);
    SetDay(due - 1);
    EXPECT_NO_THROW(GetEventSystem().RunDue(due - 1));
    EXPECT_NE(log.Text().find("CCelebNPC::OnNPCEvent - received invalid event"), std::string::npos);
    EXPECT_TRUE(npc->IsImportant());
  }
  SetDay(due);
  // The real lapse notifies once, switches the open page to ENDED with no answers, clears
  // importance and turns the market marker off.
  GetEventSystem().RunDue(due);
  watch.disconnect();
  EXPECT_EQ(changed, std::vector<CNPCHandle>{npc->GetHandle()});
  CNPCDialogData page = Page();
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_GOODS_LIST);
  EXPECT_EQ(page.GetSubText(), u"ID_NPC_CELEB_ENDED{}");
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  EXPECT_FALSE(npc->IsImportant());
  EXPECT_EQ(view.markers.back(), std::make_pair(int32_t(CNPC::PLACE_MARKET), false));
  Leave();
  // A lapse leaves m_uLastFestival at 0, so the next talk offers again at once without the 30-day
  // pause.
  EXPECT_EQ(npc->Celeb().m_uLastFestival, 0u);
  Talk();
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kOffer);
  npc->ProcessAnswer(0, -1);
  Leave();

  // Without a conversation the market's marker still goes out.
  view.markers.clear();
  // The second acceptance lapses with no talk open, and the market marker still goes off.
  const uint32_t second = GetWelt().GetGameTime() + CCelebNPC::kDeliveryTicks;
  SetDay(second);
  GetEventSystem().RunDue(second);
  EXPECT_EQ(view.markers, (std::vector<std::pair<int32_t, bool>>{{CNPC::PLACE_MARKET, false}}));
  Talk();
  EXPECT_EQ(npc->GetDialogState(), CCelebNPC::kOffer);
}

}  // namespace
