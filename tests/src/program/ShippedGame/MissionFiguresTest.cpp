// The market's and the tavern's mission figures in the shipped new game, made and steered by a
// mission through the script functions: the rows' errors, a fixed and an unlimited delivery, a
// hand-over of goods no holder takes, the deadline during a talk, the tavern's pages, voice, answers and deadline, and a mission
// that a script ended before its figures.

#include <gtest/gtest.h>

#include "Base/TextFormat.h"
#include "ScriptWorldFixture.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/MissionHandler.h"
#include "missions/npc/MarketNPC.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"
#include "missions/npc/TavernNPC.h"
#include "support/LogCapture.h"

using namespace scriptworld;

namespace {

// Each GT handler below adds one entry to FIG, its words joined by spaces, so Log() reads for
// example "start,complete 10,end,destroy". OnText and OnVoice return the globals PAGE_TYPE and
// VOICE, so a test steers the figure's page by setting them. OnCountdown keeps the mission it
// receives in CURRENT, which the ended-mission test later changes.
constexpr const char* kFigureScript = R"(
FIG = {}
PAGE_TYPE, VOICE = 1, ''
local function log(...) local t = {...} for i = 1, #t do t[i] = tostring(t[i]) end FIG[#FIG + 1] = table.concat(t, ' ') end
function GT.OnCountdown(m, id) CURRENT = m __result = Show(__run()) end
function GT.OnNPCDlgStart(m, npc) log('start') end
function GT.OnNPCDlgEnd(m, npc) log('end') end
function GT.OnNPCFeedback(m, npc) log('feedback') end
function GT.OnNPCDestroy(m, npc) log('destroy') end
function GT.OnNPCTransferComplete(m, npc, n) log('complete', n) end
function GT.OnNPCTransferEnd(m, npc) log('deadline') end
function GT.OnNPCDlgButton(m, npc, a, v) log('button', a, v) end
function GT.OnText(m, npc, trader) return PAGE_TYPE, {'ID_NPC_ACCEPT'}, {'ID_NPC_ACCEPT'} end
function GT.OnVoice(m, npc) return VOICE end
)";

// Every test starts from the script world with the figure script loaded on top. Figures are made
// by script calls and then driven directly through their C++ methods.
class MissionFigures : public CScriptWorldFixture {
 protected:
  void SetUp() override {
    CScriptWorldFixture::SetUp();
    // This runs after the base SetUp so the missions environment exists. It resets FIG to an empty
    // table for every test.
    GetMissionsEnv().DoString(kFigureScript, "test");
  }
  // This returns FIG joined by commas, or an empty string when no handler has run since FIG was
  // last reset.
  std::string Log() { return Call("return table.concat(FIG, ',')"); }
  template <class T>
  T* Figure(const std::string& made) {
    // A script call returns the figure's handle as text, which is parsed with stoll and narrowed
    // to 32 bits. The dynamic_cast gives null when the element is of another kind, so the callers
    // assert on null.
    return dynamic_cast<T*>(GetNPCHandler()->GetElement(CNPCHandle(static_cast<uint32_t>(std::stoll(made)))));
  }
  // This fills a fresh page from the figure's current state. Tests call it again after each step
  // because the page follows the dialog and the script globals.
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
  static uint32_t Now() { return GetWelt().GetGameTime(); }
  // This gives a timer argument that many ticks ahead, as text. The current time itself is refused
  // with "invalid timer value".
  static std::string Later(uint32_t ticks) { return N(Now() + ticks); }
  // This is the player's office in the home town; it is dereferenced without a check.
  CKontor& Office() { return *FindKontor(GetPlayerHandle(), Home()); }
  const CHaendlerHandle me = GetPlayerHandle();
};

// Each row holds a script and its expected result; a leading "!" marks the error text. The
// festival organiser is not a market figure, so the market-only calls refuse it. A convoy handle
// is refused as a town, and a town handle used as a figure reaches the null-pointer message.
TEST_F(MissionFigures, TheScriptRowsRefuseWhatTheyMust) {
  const std::string home = N(Home()), festival = N(Home().Get()->GetFestivalNPC().GetValue());
  const std::string convoy = N((*Player().GetConvoys().begin()).GetValue());
  Expect({
      {"return Global_CreateMarketNPC(" + convoy + ", " + Later(10) + ")", "!LUAGlobal_CreateMarketNPC - Bad town handle"},
      {"return Global_CreateMarketNPC(" + home + ", " + N(Now()) + ")", "!LUAGlobal_CreateMarketNPC - invalid timer value!"},
      {"return Global_CreateTavernNPC(-1, " + Later(10) + ")", "!LUAGlobal_CreateTavernNPC - Bad town handle"},
      {"return NPC_ForceToLeave(" + festival + ")", "!LUANPC_ForceToLeave - Bad npc handle"},
      {"return NPC_SetTimer(" + festival + ", " + N(Now()) + ")", "!LUANPC_SetTimer - invalid timer value!"},
      {"NPC_SetTimer(" + festival + ", " + Later(5) + ") return 1", "1"},
      {"return NPC_AddGoods(" + festival + ", 'x', 'y')", "!LUANPC_AddGoods - NPC not of type TYPE_MARKET"},
      {"return NPC_SetTransferDir(" + festival + ", 'x')", "!LUANPC_SetTransferDir - NPC is not of type TYPE_MARKET"},
      {"return NPC_SetUnlimitedTransfer(" + festival + ", 1, 2)", "!LUANPC_SetUnlimitedTransfer - not of type TYPE_MARKET"},
      {"return NPC_AddGoods(" + home + ", 1, 2)", "!CNPCHandle::operator->() - object pointer is 0"},
      {"return NPC_GetName(Global_CreateCaptainNPC(" + home + ", {FN = 2, LN = 5}, 1, 3))", "{FN=2,LN=5}"},
      {"return Global_CreateCaptainNPC(-1, 0, 1, 3)", "!LUAGlobal_CreateCaptainNPC - Failed to create CaptainNPC!"},
  });
}

// A market figure made with direction 1 takes goods 3 from the player. Of its two AddGoods calls,
// the delivery below moves 10.
TEST_F(MissionFigures, AFixedDeliveryEndsTheFigureAtClosingAnUnlimitedOneKeepsIt) {
  const std::string made = Call("local m = Global_CreateMarketNPC(" + N(Home()) + ", " + Later(512) +
                                ") NPC_SetTransferDir(m, 1) NPC_AddGoods(m, 3, 10) NPC_AddGoods(m, 3, 20) return m");
  CMarketNPC* market = Figure<CMarketNPC>(made);
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->GetActivity(), CNPC::PLACE_MARKET);
  EXPECT_TRUE(market->IsImportant());
  EXPECT_EQ(market->GetScriptName(), "GlobalTest");
  const CNPCHandle self = market->GetHandle();
  CKontor& office = Office();
  // Goods 3 is emptied first, so the office's answer starts with flag 0.
  office.RemoveGoodsUnits(3, office.GetUnits(3));
  market->StartDialog(me);
  while (Page(*market).GetValue() != int32_t(office.GetHandle().GetValue())) market->SelectNext();
  CNPCDialogData page = Page(*market);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_GOODS);
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  EXPECT_EQ(page.GetAnswers()[0].flag, 0);
  market->ProcessAnswer(0, -1);  // refused: nothing moves
  EXPECT_EQ(market->GetDialogState(), CMarketNPC::kOpen);
  // With 15 units against the 10 asked, the flag turns to 1. The delivery then leaves 5.
  office.AddGoodsUnits(3, 15);
  EXPECT_EQ(Page(*market).GetAnswers()[0].flag, 1);
  market->ProcessAnswer(0, -1);
  EXPECT_EQ(office.GetUnits(3), 5);
  EXPECT_TRUE(market->IsFinished());
  // A finished figure leaves at EndDialog, which is why "destroy" follows "end" in the log.
  market->EndDialog(me);
  EXPECT_FALSE(GetNPCServices().Exists(self));
  EXPECT_EQ(Log(), "start,complete 10,end,destroy");

  // Unlimited: the price line follows the holder; the figure stays for the next delivery.
  Call("FIG = {}");
  // This figure takes goods 3 without limit at 25 each.
  CMarketNPC* buyer = Figure<CMarketNPC>(
      Call("local m = Global_CreateMarketNPC(" + N(Home()) + ", " + Later(512) + ") NPC_SetUnlimitedTransfer(m, 3, 25) return m"));
  ASSERT_NE(buyer, nullptr);
  // The 5 units left plus these 35 make the 40 that the page should show.
  office.AddGoodsUnits(3, 35);
  buyer->StartDialog(me);
  // Each call advances one holder and reads the amount the figure records for it, which follows
  // that holder's stock.
  const auto amountShown = [&] {
    buyer->SelectNext();
    return buyer->Record().m_iAmount;
  };
  bool seenOffice = false;
  // This tries at most eight holders, looking for the office page showing 40.
  for (int i = 0; i < 8 && !seenOffice; ++i) seenOffice = amountShown() == 40 && Page(*buyer).GetValue() == int32_t(office.GetHandle().GetValue());
  ASSERT_TRUE(seenOffice);
  EXPECT_NE(Page(*buyer).GetText().find(FormatBarrelsInText(40)), std::u16string::npos);
  buyer->ProcessAnswer(0, -1);
  EXPECT_EQ(office.GetUnits(3), 0);
  // After the delivery, the record holds the price: 40 × 25 = 1000.
  EXPECT_EQ(buyer->Record().m_iAmount, 40 * 25);
  EXPECT_FALSE(buyer->IsFinished());
  buyer->EndDialog(me);
  EXPECT_TRUE(GetNPCServices().Exists(buyer->GetHandle()));
  EXPECT_EQ(Log(), "start,complete 40,end");
  // 100000 × 100000 = 10^10 exceeds 32 bits, so TotalPrice gives INT32_MAX.
  EXPECT_EQ(CMarketNPC::TotalPrice(100000, 100000), INT32_MAX);
}

// Arms ids alone, a zero amount and a negative amount move nothing. When wood is mixed with arms,
// only the wood amount arrives.
TEST_F(MissionFigures, AHandOverReportsWhatReachedTheHolderAndOneOfNothingIsNoDelivery) {
  // The figure hands goods over (direction 2): arms ids (20 to 23) and amounts of 0 or less
  // reach neither a hold nor a store.
  const struct {
    const char* request;  // the script's lines after the figure is made as m
    bool office;          // delivered into the trading office, else the convoy
    int32_t moved;        // of goods 3 (wood); 0: nothing moved, the figure goes on waiting
  } cases[] = {
      {"NPC_SetTransferDir(m, 2) NPC_AddGoods(m, 21, 5)", false, 0},
      {"NPC_SetTransferDir(m, 2) NPC_AddGoods(m, 3, 0)", false, 0},
      {"NPC_SetTransferDir(m, 1) NPC_AddGoods(m, 3, -5)", false, 0},
      {"NPC_SetTransferDir(m, 2) NPC_AddGoods(m, 20, 5) NPC_AddGoods(m, 23, 2)", true, 0},
      {"NPC_SetTransferDir(m, 2) NPC_AddGoods(m, 3, 10) NPC_AddGoods(m, 22, 5)", false, 10},
      {"NPC_SetTransferDir(m, 2) NPC_AddGoods(m, 23, 4) NPC_AddGoods(m, 3, 7)", true, 7},
  };
  CKontor& office = Office();
  CKonvoi* convoy = (*Player().GetConvoys().begin()).Get();
  ASSERT_NE(convoy, nullptr);
  for (const auto& c : cases) {
    Call("FIG = {}");
    CMarketNPC* market =
        Figure<CMarketNPC>(Call("local m = Global_CreateMarketNPC(" + N(Home()) + ", " + Later(512) + ") " + c.request + " return m"));
    ASSERT_NE(market, nullptr) << c.request;
    const CNPCHandle self = market->GetHandle();
    market->StartDialog(me);
    // The holder's handle is compared as int32 against the page value, the same way the page
    // reports it.
    const int32_t holder = int32_t(c.office ? office.GetHandle().GetValue() : convoy->GetHandle().GetValue());
    for (int i = 0; i < 8 && Page(*market).GetValue() != holder; ++i) market->SelectNext();
    ASSERT_EQ(Page(*market).GetValue(), holder) << c.request;
    // The stock is read from the same holder before and after, so only this delivery's change is
    // counted.
    const int32_t before = c.office ? office.GetUnits(3) : convoy->GetGoods(3);
    market->ProcessAnswer(0, -1);
    EXPECT_EQ((c.office ? office.GetUnits(3) : convoy->GetGoods(3)) - before, c.moved) << c.request;
    market->EndDialog(me);
    // A delivery finishes the figure, and EndDialog removes it. Otherwise it keeps waiting and
    // logs only start and end.
    if (c.moved > 0) {
      EXPECT_FALSE(GetNPCServices().Exists(self)) << c.request;
      EXPECT_EQ(Log(), "start,complete " + std::to_string(c.moved) + ",end,destroy") << c.request;
    } else {
      ASSERT_TRUE(GetNPCServices().Exists(self)) << c.request;
      EXPECT_FALSE(market->IsFinished()) << c.request;
      EXPECT_EQ(Log(), "start,end") << c.request;
      // The waiting figure is sent away so it does not remain among the holders' figures in the
      // next case.
      market->ForceToLeave();
    }
  }
}

TEST_F(MissionFigures, TheDeadlineDuringATalkShowsTheEndedPageAndTheFigureGoesAfter) {
  // The deadline is three ticks away. The four ticks below pass it while the talk is still open.
  CMarketNPC* market = Figure<CMarketNPC>(Call("local m = Global_CreateMarketNPC(" + N(Home()) + ", " + Later(3) +
                                               ") NPC_SetTransferDir(m, 1) NPC_AddGoods(m, 1, 1) return m"));
  ASSERT_NE(market, nullptr);
  const CNPCHandle self = market->GetHandle();
  market->StartDialog(me);
  std::vector<CNPCHandle> changed;
  // Only this figure should be reported changed while its deadline passes.
  sigc::connection watch = GetNPCChangedSignal().connect([&](CNPCHandle h) { changed.push_back(h); });
  for (int i = 0; i < 4; ++i) GetWelt().Tick();
  watch.disconnect();
  EXPECT_EQ(changed, std::vector<CNPCHandle>{self});
  const CNPCDialogData page = Page(*market);
  // After the deadline, the page becomes the goods list with no answers, so leaving is the only
  // choice.
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_GOODS_LIST);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  market->EndDialog(me);
  EXPECT_FALSE(GetNPCServices().Exists(self));
  EXPECT_EQ(Log(), "start,deadline,end,destroy");
}

TEST_F(MissionFigures, TheTavernFigureShowsTheScriptsPagesAndPassesTheAnswersOn) {
  // A town where the player has no convoy.
  CStadtHandle away;
  // This keeps the last town where FillConvoys finds no player convoy, so the convoy page has
  // nothing to offer.
  for (CStadtHandle t : Towns()) {
    CNPCSelectionList convoys;
    convoys.FillConvoys(me, t);
    if (convoys.Count() == 0) away = t;
  }
  ASSERT_NE(away.Get(), nullptr);
  CTavernNPC* tavern = Figure<CTavernNPC>(Call("return Global_CreateTavernNPC(" + N(away) + ", " + Later(100) + ")"));
  ASSERT_NE(tavern, nullptr);
  EXPECT_EQ(tavern->GetActivity(), CNPC::PLACE_TAVERN);
  // The portrait follows the serial: serial 7 gives 22 + 7 % 5 = 24.
  EXPECT_EQ(tavern->GetPortrait(), 22 + tavern->GetHandle().GetSerial() % 5);
  tavern->StartDialog(me);
  // The script's page type is set after the talk starts. Each Page call asks OnText again: here 2
  // gives the convoy page and 13 gives the chart page.
  Call("PAGE_TYPE = 2");
  CNPCDialogData page = Page(*tavern);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_EQ(page.GetAnswerCount(), 0u);  // no convoy: only leaving
  EXPECT_TRUE(page.GetVoice().empty());
  Call("PAGE_TYPE, VOICE = 13, 'music/voice/rumour.mp3'");
  page = Page(*tavern);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_TMAP);
  EXPECT_EQ(page.GetVoice(), "music/voice/rumour.mp3");
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  // The answer reaches OnNPCDlgButton as "button 0 -1", after a "feedback" entry, as the final log
  // shows.
  tavern->ProcessAnswer(0, -1);
  {
    // The capture is scoped so only the warning for type 7 is read. That unsupported type falls
    // back to a standard page with text and no answers.
    CLogCapture log;
    Call("PAGE_TYPE = 7");
    page = Page(*tavern);
    EXPECT_NE(log.Text().find("unsupported dialog type 7"), std::string::npos);
  }
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_STANDARD);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  EXPECT_FALSE(page.GetText().empty());
  tavern->EndDialog(me);
  EXPECT_EQ(Log(), "start,feedback,button 0 -1,end");

  // The deadline moves on, never back.
  const uint32_t due = NNpcKind::DueTime(tavern->GetTimer());
  Call("NPC_SetTimer(" + N(tavern->GetHandle().GetValue()) + ", " + N(due - 50) + ")");
  EXPECT_EQ(NNpcKind::DueTime(tavern->GetTimer()), due + 1);
  Call("NPC_SetTimer(" + N(tavern->GetHandle().GetValue()) + ", " + N(due + 40) + ")");
  EXPECT_EQ(NNpcKind::DueTime(tavern->GetTimer()), due + 40);
}

TEST_F(MissionFigures, FiguresOfAnEndedMissionEndQuietly) {
  const std::string home = N(Home());
  CTavernNPC* tavern = Figure<CTavernNPC>(Call("return Global_CreateTavernNPC(" + home + ", " + Later(100) + ")"));
  CMarketNPC* market = Figure<CMarketNPC>(Call("return Global_CreateMarketNPC(" + home + ", " + Later(100) + ")"));
  ASSERT_TRUE(tavern && market);
  const CNPCHandle t = tavern->GetHandle(), m = market->GetHandle();
  tavern->StartDialog(me);
  // CURRENT holds the mission that OnCountdown received. Setting its state to ended removes it, as
  // the next line checks.
  Call("CURRENT.STATE = MSTATE_ENDED return 1");
  ASSERT_EQ(m_mission.Get(), nullptr);
  // Capture starts here so the warning from the figures of the ended mission can be found.
  CLogCapture log;
  EXPECT_TRUE(tavern->IsFinished());
  EXPECT_EQ(Page(*tavern).GetAnswerCount(), 0u);
  EXPECT_NO_THROW(tavern->EndDialog(me));
  EXPECT_FALSE(GetNPCServices().Exists(t));
  // The market figure, never talked to, goes straight to kEnded on StartDialog and leaves at
  // EndDialog.
  EXPECT_NO_THROW(market->StartDialog(me));
  EXPECT_EQ(market->GetDialogState(), CMarketNPC::kEnded);
  EXPECT_NO_THROW(market->EndDialog(me));
  EXPECT_FALSE(GetNPCServices().Exists(m));
  EXPECT_NE(log.Text().find("ended before its character"), std::string::npos);
}

// The shipped scripts' figures played through in the new game: the tavern rumour's sailor
// (spoken rumour, convoy, chart) sends a captain to the tavern; the market trader takes his
// goods from the player's office and pays.
TEST_F(MissionFigures, TheShippedRumourAndMarketDemandArePlayedThrough) {
  // This walks the handler's list for a figure of that type belonging to the mission. The
  // static_cast relies on matching figures being mission figures.
  const auto figureOf = [](CMissionHandle mission, int32_t type) -> CNPC* {
    for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
      if (npc->GetType() == type && static_cast<CMissionNPC*>(npc)->GetMission() == mission) return npc;
    return nullptr;
  };
  const auto missionOf = [](const std::string& made) { return CMissionHandle(static_cast<uint32_t>(std::stoll(made))); };
  const CMissionHandle rumour = missionOf(Call("return Global_CreateMission('TavernRumour', " + N(Home()) + ")"));
  CNPC* sailor = figureOf(rumour, CNPC::TYPE_TAVERN);
  ASSERT_NE(sailor, nullptr);
  const CNPCHandle sailorHandle = sailor->GetHandle();
  sailor->StartDialog(me);
  CNPCDialogData page = Page(*sailor);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_STANDARD);
  EXPECT_EQ(page.GetVoice(), "music/voice/Willkommen_En_00.mp3");
  ASSERT_EQ(page.GetAnswerCount(), 2u);
  sailor->ProcessAnswer(0, -1);
  page = Page(*sailor);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_TRUE(page.GetVoice().empty());
  // Each answer below moves the sailor on: welcome, then convoy, then chart. The chart answer ends
  // his part.
  ASSERT_EQ(page.GetAnswerCount(), 1u) << "the start convoy lies here";
  sailor->ProcessAnswer(0, -1);
  EXPECT_EQ(Page(*sailor).GetType(), CNPCDialogData::DIALOG_TMAP);
  sailor->ProcessAnswer(0, -1);
  sailor->EndDialog(me);
  EXPECT_FALSE(GetNPCServices().Exists(sailorHandle));
  ASSERT_NE(GetMissionHandler()->GetElement(rumour), nullptr);
  EXPECT_EQ(GetMissionHandler()->GetElement(rumour)->GetState(), CMission::MSTATE_RUNNING);
  bool captain = false;
  // The rumour should have left a captain figure with a captain attached among the home town's
  // characters.
  for (CNPCHandle npc : Home().Get()->GetNpcs())
    if (const CNPC* c = GetNPCHandler()->GetElement(npc); c && c->GetType() == CNPC::TYPE_CAPTAIN && c->GetCaptain().Get())
      captain = true;
  EXPECT_TRUE(captain) << "the sailor's friend looks for work in the tavern";

  const CMissionHandle demand = missionOf(Call("return Global_CreateMission('MarketDemand', " + N(Home()) + ")"));
  auto* trader = static_cast<CMarketNPC*>(figureOf(demand, CNPC::TYPE_MARKET));
  ASSERT_NE(trader, nullptr);
  // Whether the trader's goods are unlimited decides the outcome: an unlimited trader and its
  // mission remain after the sale, while a fixed order ends both.
  const bool unlimited = trader->Record().m_Goods.IsUnlimited();
  CKontor& office = Office();
  // Forty units each of goods 0, 8 and 11 are stocked so that the office's answer can be taken
  // (flag 1).
  for (uint8_t goods : {uint8_t(0), uint8_t(8), uint8_t(11)}) office.AddGoodsUnits(goods, 40);
  const int32_t gold = Player().GetMoney();
  const CNPCHandle traderHandle = trader->GetHandle();
  trader->StartDialog(me);
  while (Page(*trader).GetValue() != int32_t(office.GetHandle().GetValue())) trader->SelectNext();
  ASSERT_EQ(Page(*trader).GetAnswers()[0].flag, 1);
  trader->ProcessAnswer(0, -1);
  trader->EndDialog(me);
  EXPECT_GT(Player().GetMoney(), gold);
  EXPECT_EQ(GetNPCServices().Exists(traderHandle), unlimited);
  EXPECT_EQ(GetMissionHandler()->GetElement(demand) != nullptr, unlimited) << "a fixed order ends with its trader";
}

}  // namespace
