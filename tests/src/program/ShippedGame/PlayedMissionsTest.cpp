// The shipped missions played as a player plays them, in new games of the free game and of the
// scenarios run step by step (support/YearRun.h): the convoys sail by the chart's orders, the
// days and the play time pass, the governor's, the sailor's and the market trader's
// conversations are held, the questions answered. Each mission is followed from its offer to
// its reward, and to its failure where it can fail; the payment is read from the player's
// account and the outcome from the mission's logbook entry. A scenario's goal reached marks the
// scenario done in the scenario list.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Base/TextFormat.h"
#include "MissionFields.h"
#include "Base/UserFiles.h"
#include "Frontend2D/MainMenu/ScenarioChoice.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"
#include "Synchronisation/Action.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/NPCDialogData.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventSeaBattleEnd.h"
#include "missions/npc/Governor.h"
#include "missions/npc/MarketNPC.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/TavernNPC.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "support/PlayerOrders.h"
#include "support/TempTree.h"
#include "support/UserFolderScope.h"
#include "support/YearRun.h"

namespace {

using namespace NGoods;
using missionfields::Evaluate;
using missionfields::Field;
using missionfields::HandleField;

constexpr const char* kFree = "";
constexpr const char* kGovernor = "GovernorsTrust";
constexpr const char* kMerchant = "MerchantOfCuracao";
constexpr const char* kMain = "SpanishMain";


std::string Number(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

class PlayedMissions : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }

  void SetUp() override {
    // No scenario marked done yet (the marks last the program run; they are put back after).
    m_goals = GetOptions().Settings().scenarioGoals;
    GetOptions().Settings().scenarioGoals = 0;
    m_tickLength = GetSynchronisation().GetTickLength();
    // The reward of a mission is booked to the player's account as script money.
    GetWorldObservers().booking = [this](const SAccountBooking& booking) {
      const CHaendler* player = GetPlayerHandle().Get();
      if (player && booking.account == &player->GetAccount() && booking.kind == SAccountBooking::kBook &&
          booking.category == CAccount::kScripts)
        m_paid += booking.moneyAfter - booking.moneyBefore;
    };
  }
  void TearDown() override {
    GetWorldObservers().booking = nullptr;
    m_run.reset();
    GetOptions().Settings().scenarioGoals = m_goals;
    for (uint8_t speed = 0; speed < 4; ++speed) {
      GetSynchronisation().SetSpeed(speed);
      if (GetSynchronisation().GetTickLength() == m_tickLength) break;
    }
  }

  // A new game of the free game or of a scenario (by its section name), started and running.
  void Play(const std::string& scenario, uint32_t seed = SYearRunOptions::kDefaultSeed) {
    m_run.reset();
    SYearRunOptions options;
    options.scenario = scenario;
    options.seed = seed;
    options.playerActs = false;
    m_run = std::make_unique<CYearRun>(options);
    m_run->StartNewGame();
    m_paid = 0;
  }
  // Plays on until `done` answers true, at most `days` days; whether it did.
  bool PlayUntil(const std::function<bool()>& done, uint32_t days) {
    const uint32_t end = GetWelt().GetGameTime() + days * CWelt::kTicksPerDay;
    while (!done()) {
      if (GetWelt().GetGameTime() >= end) return false;
      m_run->Step();
    }
    return true;
  }
  void PlayDays(uint32_t days) { m_run->RunDays(days); }
  // The slowest speed: the most play time a day, so that play-time limits come in few days.
  static void Slowest() { GetSynchronisation().SetSpeed(0); }

  static CHaendler& Player() { return *GetPlayerHandle().Get(); }
  static CConvoyHandle Flagship() { return *Player().GetConvoys().begin(); }
  static bool LiesIn(CConvoyHandle convoy, CStadtHandle town) {
    const CKonvoi* c = convoy.Get();
    return c && c->GetState() == SHIPSTATE_TOWN && c->GetTownHandle() == town;
  }
  // The chart's order: the convoy, crewed from the town's tavern, sails to the town or, when
  // none is given, to the position.
  static void Order(CConvoyHandle convoy, CStadtHandle town, CMapPos pos = CMapPos(0, 0)) {
    if (CKonvoi* c = convoy.Get()) c->HireSailors(c->GetMaxCrew());
    PlayerOrder(CAction::kMoveTo, convoy.GetValue(), town.GetValue(), pos.x, pos.y).Submit();
  }
  bool SailTo(CConvoyHandle convoy, CStadtHandle town, uint32_t days = 60) {
    Order(convoy, town);
    return PlayUntil([&] { return LiesIn(convoy, town); }, days);
  }
  // Each good bought where the convoy lies or else at the nearest market that has twice the
  // amount (its own demand on the way leaves enough), and all brought into the town's port.
  void BuyAndBring(CConvoyHandle convoy, CStadtHandle town, std::initializer_list<std::pair<uint8_t, int32_t>> goods) {
    for (const auto& [good, amount] : goods) {
      CStadtHandle market = convoy->GetTownHandle();
      if (!market.Get() || market->GetGoods().GetUnits(good) < amount) {
        int64_t best = INT64_MAX;
        GetWelt().Towns().WalkTakingNextAfter([&, good = good, amount = amount](CStadtHandle t) {
          const int64_t d = t->GetPos().DistanceSq(convoy->GetPos());
          if (t->GetGoods().GetUnits(good) >= 2 * amount && d < best) best = d, market = t;
        });
        ASSERT_NE(market.Get(), nullptr) << "no market has good " << int(good);
        ASSERT_TRUE(SailTo(convoy, market));
      }
      ASSERT_EQ(convoy.Get()->BuyGoods(good, amount), amount) << "good " << int(good);
    }
    if (!LiesIn(convoy, town)) {
      ASSERT_TRUE(SailTo(convoy, town));
    }
  }
  // The port nearest to the town (another one).
  static CStadtHandle NearestPortTo(CStadtHandle town) {
    CStadtHandle nearest;
    int64_t best = INT64_MAX;
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle t) {
      const int64_t d = t->GetPos().DistanceSq(town->GetPos());
      if (!(t == town) && d < best) best = d, nearest = t;
    });
    return nearest;
  }
  // The player grows as rich as the rank asks (a sale's worth of gold), and the day's reckoning
  // of his wealth raises his rank.
  void RiseToRank(uint8_t rank) {
    Player().GetAccount().Book(CHaendler::kRankTable[rank].wealth - Player().GetMoney() + 1000, CAccount::kSales);
    const uint32_t paid = m_paid;
    PlayDays(1);
    m_paid = paid;
    ASSERT_GE(Player().GetRank(), rank);
  }

  // The running or offered mission of the script; the invalid handle when there is none.
  static CMissionHandle Mission(const std::string& script) {
    const std::string found = Evaluate("(function() for h, m in pairs(MISSION_TABLE or {}) do if m.SCRIPT == '" + script +
                                  "' then return h end end return -1 end)()");
    return CMissionHandle(static_cast<uint32_t>(std::stoll(found)));
  }
  static CMissionHandle Create(const std::string& script, CStadtHandle town) {
    const std::string made = Evaluate("Global_CreateMission('" + script + "', " + Number(town.GetValue()) + ")");
    return CMissionHandle(static_cast<uint32_t>(std::stoll(made)));
  }
  static bool Lives(CMissionHandle mission) { return GetMissionHandler()->GetElement(mission) != nullptr; }
  static std::string LogText(CLetterHandle log) { return missionfields::LetterText(log); }
  static std::string Text(const char* key) { return NPlexa::Utf16ToUtf8(NPlexa::g_pStringMgr->GetText(key)); }
  static std::string Paid(int32_t gold) {
    return "Paid on completion: " + NPlexa::Utf16ToUtf8(GroupDigits(gold)) + " gold.";
  }
  static bool IsDone(const std::string& log) { return log.find("The task is done.") != std::string::npos; }
  static bool IsFailed(const std::string& log) { return log.find("The task has failed.") != std::string::npos; }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // A conversation's page.
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
  static std::string PageText(CNPC& npc) { return NPlexa::Utf16ToUtf8(Page(npc).GetText()); }
  // The figure of a kind that the mission made.
  static CNPC* FigureOf(CMissionHandle mission, int32_t type) {
    for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
      if (npc->GetType() == type && static_cast<CMissionNPC*>(npc)->GetMission() == mission) return npc;
    return nullptr;
  }

  std::unique_ptr<CYearRun> m_run;
  int32_t m_paid = 0;

 private:
  TempTree m_tree{"played_missions"};
  CUserFolderScope m_user{m_tree};
  uint32_t m_goals = 0;
  uint32_t m_tickLength = 0;
};

// ---------------------------------------------------------------------------------------------
// The free game

// The prologue's letter comes a few seconds into play; answered, the harbour watch begins. The
// player's rise to the second rank ends the prologue, and the governor's plea for plague
// relief follows. (The prologue cannot fail: after an hour of play it ends all the same.)
TEST_F(PlayedMissions, TheProloguesLetterBeginsTheWatchAndARiseInRankEndsIt) {
  Play(kFree);
  const CMissionHandle prologue = Mission("Prologue");
  ASSERT_TRUE(Lives(prologue));
  ASSERT_TRUE(PlayUntil([] { return Lives(Mission("Courier")); }, 2)) << "the letter answered begins the watch";
  EXPECT_FALSE(Lives(Mission("PlagueRelief")));
  const uint16_t done = Player().GetMissionsCompleted();
  ASSERT_NO_FATAL_FAILURE(RiseToRank(2));
  EXPECT_FALSE(Lives(prologue));
  EXPECT_EQ(Player().GetMissionsCompleted(), done + 1);
  EXPECT_TRUE(Lives(Mission("PlagueRelief")));
  EXPECT_EQ(m_paid, 0);
}

// The tavern's sailor: the convoy the player chooses takes the cargo aboard. Other ships
// entering other ports earn nothing; that convoy brought into another port is paid the 750 gold
// of the rumour. Lost, it loses the cargo; joined to another convoy in port (its ship moved
// there on the ship transfer, which dissolves it into that one), it hands the cargo over, and
// the other convoy is paid.
TEST_F(PlayedMissions, TheRumourIsPaidWhenTheChosenConvoyBringsTheCargoIntoAnotherPort) {
  enum EWay { kDelivered, kLost, kJoined };
  for (const EWay way : {kDelivered, kLost, kJoined}) {
    SCOPED_TRACE(way == kDelivered ? "delivered" : way == kLost ? "lost" : "joined");
    const bool lost = way == kLost;
    Play(kFree);
    const CStadtHandle home = Player().GetHomeTown();
    const CConvoyHandle chosen = Flagship();
    ASSERT_TRUE(LiesIn(chosen, home));
    const CMissionHandle rumour = Create("TavernRumour", home);
    CNPC* sailor = FigureOf(rumour, CNPC::TYPE_TAVERN);
    ASSERT_NE(sailor, nullptr);
    sailor->StartDialog(GetPlayerHandle());
    EXPECT_TRUE(Has(PageText(*sailor), NPlexa::Utf16ToUtf8(FormatGoldInText(750)))) << PageText(*sailor);
    sailor->ProcessAnswer(0, -1);  // the cargo taken
    ASSERT_EQ(Page(*sailor).GetType(), CNPCDialogData::DIALOG_CONVOY);
    ASSERT_EQ(Page(*sailor).GetValue(), int32_t(chosen.GetValue()));
    sailor->ProcessAnswer(0, -1);  // this convoy
    sailor->ProcessAnswer(0, -1);  // thanks for the chart
    sailor->EndDialog(GetPlayerHandle());
    ASSERT_TRUE(Lives(rumour));
    ASSERT_EQ(Field(rumour, "STATE"), "2");
    const CLetterHandle log = HandleField<CLetterHandle>(rumour, "LOG");
    EXPECT_FALSE(Has(LogText(log), "@")) << LogText(log);

    // A few days: the other traders' convoys come and go, the chosen one lies in port.
    PlayDays(3);
    ASSERT_TRUE(Lives(rumour)) << "achieved by another's ship";
    EXPECT_EQ(m_paid, 0);
    if (lost) {
      CConvoyCreate::DeleteKonvoi(chosen);  // as a lost battle takes it
      EXPECT_FALSE(Lives(rumour));
      EXPECT_EQ(m_paid, 0);
      EXPECT_TRUE(Has(LogText(log), "was lost")) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
      continue;
    }
    CConvoyHandle carrier = chosen;
    if (way == kJoined) {
      carrier = CConvoyCreate::NewKonvoiFromShip(CreateSchiff(home, GetPlayerHandle(), TYP_FLEUTE), CCaptainHandle());
      ASSERT_NE(carrier.Get(), nullptr);
      carrier->EnterTown(home);
      ASSERT_EQ(chosen->GetShipCount(), 1);
      ASSERT_TRUE(chosen->TransferShip(*carrier.Get(), chosen->GetShipHandle(0)));
      chosen->Dissolve(carrier.Get());
      ASSERT_EQ(chosen.Get(), nullptr);
      ASSERT_TRUE(Lives(rumour)) << LogText(log);
      EXPECT_EQ(HandleField<CConvoyHandle>(rumour, "CONVOY"), carrier);
    }
    const CStadtHandle port = NearestPortTo(home);
    ASSERT_TRUE(SailTo(carrier, port));
    EXPECT_FALSE(Lives(rumour));
    EXPECT_EQ(m_paid, 750);
    EXPECT_TRUE(Has(LogText(log), Paid(750))) << LogText(log);
    EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
  }
}

// The market trader: a fixed order (wheat and meat, paid 1,500 once) or a standing offer (rum,
// 45 gold a barrel), whichever the game draws (each in one of the games). Delivered from the
// convoy in port, the goods are paid, and the logbook keeps the trade from the first delivery to
// the trader's leaving; unanswered, the trader leaves after his ten days and the offer with him,
// unrecorded.
TEST_F(PlayedMissions, TheMarketTraderPaysForHisGoodsAndLeavesWithAnOfferNobodyTook) {
  // The game's draw of the kind of demand follows the new game's seed: these seeds give each.
  struct SCase {
    bool delivered;
    uint32_t seed;
  };
  std::set<bool> kinds;
  constexpr uint32_t kSeed = SYearRunOptions::kDefaultSeed;
  for (const SCase& c : {SCase{true, kSeed}, SCase{false, kSeed}, SCase{true, 5}}) {
    const bool delivered = c.delivered;
    SCOPED_TRACE((delivered ? "delivered, seed " : "unanswered, seed ") + std::to_string(c.seed));
    Play(kFree, c.seed);
    const CStadtHandle home = Player().GetHomeTown();
    const CMissionHandle demand = Create("MarketDemand", home);
    auto* trader = static_cast<CMarketNPC*>(FigureOf(demand, CNPC::TYPE_MARKET));
    ASSERT_NE(trader, nullptr);
    const bool standing = Field(demand, "UNLIMITED") == "1";
    if (!delivered) {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(demand); }, 11)) << "the trader never leaves";
      EXPECT_EQ(m_paid, 0);
      for (const CLetterHandle letter : Player().GetLetters())
        EXPECT_FALSE(Has(LogText(letter), "A trader on the market")) << LogText(letter);
      continue;
    }
    // The goods bought where a market has them and brought into the town's port.
    CKonvoi& convoy = *Flagship().Get();
    const int32_t rum = 20;
    if (standing) {
      ASSERT_NO_FATAL_FAILURE(BuyAndBring(Flagship(), home, {{RUM, rum}}));
    } else {
      ASSERT_NO_FATAL_FAILURE(BuyAndBring(Flagship(), home, {{WEIZEN, 20}, {FLEISCH, 10}}));
    }
    const CNPCHandle self = trader->GetHandle();
    trader->StartDialog(GetPlayerHandle());
    for (int i = 0; i < 8 && Page(*trader).GetValue() != int32_t(convoy.GetHandle().GetValue()); ++i) trader->SelectNext();
    ASSERT_EQ(Page(*trader).GetValue(), int32_t(convoy.GetHandle().GetValue()));
    trader->ProcessAnswer(0, -1);
    ASSERT_NE(Field(demand, "LOG"), "nil") << "the trade keeps no logbook entry";
    const CLetterHandle log = HandleField<CLetterHandle>(demand, "LOG");
    trader->EndDialog(GetPlayerHandle());
    EXPECT_EQ(m_paid, standing ? rum * 45 : 1500);
    const std::string town = NPlexa::Utf16ToUtf8(GetNames().GetTownName(home));
    if (standing) {
      EXPECT_EQ(convoy.GetGoods(RUM), 0);
      ASSERT_TRUE(GetNPCServices().Exists(self)) << "he stays for more";
      EXPECT_TRUE(Has(LogText(log), "buys rum")) << LogText(log);
      EXPECT_TRUE(Has(LogText(log), NPlexa::Utf16ToUtf8(FormatGoldInText(rum * 45)))) << LogText(log);
      EXPECT_FALSE(log.Get()->IsRead()) << "a current mission while he stays";
      ASSERT_TRUE(PlayUntil([&] { return !Lives(demand); }, 11));
    } else {
      EXPECT_EQ(convoy.GetGoods(WEIZEN) + convoy.GetGoods(FLEISCH), 0);
      EXPECT_FALSE(Lives(demand)) << "a fixed order ends with its trader";
      EXPECT_TRUE(Has(LogText(log), Paid(1500))) << LogText(log);
    }
    EXPECT_TRUE(Has(LogText(log), "A trader on the market of " + town)) << LogText(log);
    EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    EXPECT_EQ(m_paid, standing ? rum * 45 : 1500);
    kinds.insert(standing);
  }
  EXPECT_EQ(kinds.size(), 2u) << "the seeds no longer give a fixed order and a standing offer";
}

// The governor's errand, offered in his palace and accepted: the bricks brought into the port
// in the player's convoy are handed to him at the next call, and he pays the 2,500 gold of his
// offer. Not brought in time, the errand fails, and he says so at the next call.
TEST_F(PlayedMissions, TheGovernorPaysForTheGoodsHandedToHimAndReportsAnErrandFailed) {
  for (const bool brought : {true, false}) {
    SCOPED_TRACE(brought ? "brought" : "late");
    Play(kFree);
    const CStadtHandle seat = Player().GetHomeTown();
    ASSERT_TRUE(seat->HasFlags(NTownFlags::kGovernorSeat));
    auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(seat->GetGovernor()));
    ASSERT_NE(governor, nullptr);
    ASSERT_NO_FATAL_FAILURE(RiseToRank(2));
    Player().SetReputation(governor->GetNation(), 60);
    const CMissionHandle errand = Create("GovernorErrand", seat);
    ASSERT_TRUE(Lives(errand));

    // The palace: the governor's topics until his errand, which the player accepts.
    const CHaendlerHandle me = GetPlayerHandle();
    governor->StartDialog(me);
    for (int i = 0; i < 12 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_OFFER; ++i)
      governor->ProcessAnswer(Page(*governor).GetAnswerCount() == 2 ? 1 : 0, -1);
    ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_OFFER);
    EXPECT_TRUE(Has(PageText(*governor), NPlexa::Utf16ToUtf8(FormatGoldInText(2500)))) << PageText(*governor);
    governor->ProcessAnswer(0, -1);
    governor->EndDialog(me);
    ASSERT_EQ(Field(errand, "STATE"), "2");
    const CLetterHandle log = HandleField<CLetterHandle>(errand, "LOG");
    EXPECT_FALSE(Has(LogText(log), "@")) << LogText(log);
    PlayDays(1);

    const CConvoyHandle flagship = Flagship();
    CKonvoi& convoy = *flagship.Get();
    if (brought) {
      // The bricks bought at the nearest market that has them, and brought into the port.
      ASSERT_NO_FATAL_FAILURE(BuyAndBring(flagship, seat, {{LEHMZIEGEL, 40}}));
      ASSERT_TRUE(Lives(errand));
      ASSERT_EQ(Field(errand, "STATE"), "2") << "still running when the bricks come in";
    } else {
      Slowest();
      ASSERT_TRUE(PlayUntil([&] { return Field(errand, "STATE") == "4"; }, 20)) << "the errand never fails";
      EXPECT_TRUE(governor->IsImportant()) << "the palace is marked";
    }
    const int32_t bricks = convoy.GetGoods(LEHMZIEGEL);
    governor->StartDialog(me);
    for (int i = 0; i < 12 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_REPORT; ++i)
      governor->ProcessAnswer(-1 + (i > 0 ? 1 : 0), -1);
    ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_REPORT);
    const std::u16string report = Page(*governor).GetText();
    governor->EndDialog(me);
    EXPECT_FALSE(Lives(errand)) << "reported and over";
    EXPECT_FALSE(governor->IsImportant());
    bool said = false;
    for (int i = 0; i < 3; ++i)
      said = said || report == NPlexa::g_pStringMgr->GetText(
                                   (std::string(brought ? "ID_NPC_GOV_MISSION_COMPLETED_OK_0" : "ID_NPC_GOV_MISSION_COMPLETED_KO_0") +
                                    std::to_string(i))
                                       .c_str());
    EXPECT_TRUE(said) << NPlexa::Utf16ToUtf8(report);
    if (brought) {
      EXPECT_EQ(m_paid, 2500);
      EXPECT_EQ(convoy.GetGoods(LEHMZIEGEL), bricks - 40);
      EXPECT_TRUE(Has(LogText(log), Paid(2500))) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    } else {
      EXPECT_EQ(m_paid, 0);
      EXPECT_TRUE(Has(LogText(log), "waited in vain")) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
    }
    // The governor offers errands again.
    EXPECT_FALSE(GetMissionHandler()->OwnsOpenMission(governor->GetHandle()));
  }
}

// ---------------------------------------------------------------------------------------------
// A Merchant of Curacao

// The harbour watch: done once the player's own ships have come into three different ports;
// called off after half an hour of play. Its logbook entry is the player's current mission
// while it runs, gains a line for each port and tells the outcome.
TEST_F(PlayedMissions, TheHarbourWatchIsDoneInThreePortsAndCalledOffAfterHalfAnHour) {
  for (const bool sailed : {true, false}) {
    SCOPED_TRACE(sailed ? "sailed" : "stayed");
    Play(kMerchant);
    const CMissionHandle courier = Mission("Courier");
    ASSERT_TRUE(Lives(courier));
    ASSERT_NE(Field(courier, "LOG"), "nil") << "the watch keeps no logbook entry";
    const CLetterHandle log = HandleField<CLetterHandle>(courier, "LOG");
    ASSERT_NE(log.Get(), nullptr);
    EXPECT_EQ(LogText(log), Text("ID_MISSION_COURIER_LOG"));
    EXPECT_EQ(log.Get()->GetCategory(), CLetterBase::kCategoryOrder);
    EXPECT_FALSE(log.Get()->IsRead()) << "a current mission";
    const uint16_t done = Player().GetMissionsCompleted();
    if (sailed) {
      const CConvoyHandle convoy = Flagship();
      std::set<uint32_t> visited{convoy->GetTownHandle().GetValue()};
      for (int port = 0; port < 3; ++port) {
        ASSERT_TRUE(Lives(courier)) << port << " ports";
        CStadtHandle next;
        int64_t best = INT64_MAX;
        const CMapPos here = convoy->GetPos();
        GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle t) {
          const int64_t d = t->GetPos().DistanceSq(here);
          if (!visited.count(t.GetValue()) && d < best) best = d, next = t;
        });
        visited.insert(next.GetValue());
        ASSERT_TRUE(SailTo(convoy, next));
        const std::string line = "Word from " + NPlexa::Utf16ToUtf8(GetNames().GetTownName(next)) + " (" +
                                 std::to_string(port + 1) + " of 3)";
        EXPECT_TRUE(Has(LogText(log), line)) << LogText(log);
      }
      EXPECT_FALSE(Lives(courier));
      EXPECT_GE(Player().GetMissionsCompleted(), done + 1);
      EXPECT_TRUE(Has(LogText(log), "sends his thanks")) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    } else {
      Slowest();
      ASSERT_TRUE(PlayUntil([&] { return !Lives(courier); }, 20));
      EXPECT_EQ(Player().GetMissionsCompleted(), done);
      EXPECT_TRUE(Has(LogText(log), "no longer waits for your word")) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
    }
    EXPECT_TRUE(log.Get()->IsRead()) << "no longer the current mission";
  }
}

// The merchant's delivery names a port the player's ships are not in, however often it is
// drawn; any convoy of his brought there within two months is paid, later the merchant has
// found another captain.
TEST_F(PlayedMissions, TheDeliveryGoesToAnotherPortAndIsPaidThereOrFailsLate) {
  for (const bool sailed : {true, false}) {
    SCOPED_TRACE(sailed ? "sailed" : "stayed");
    Play(kMerchant);
    const CMissionHandle delivery = Mission("Delivery");
    ASSERT_TRUE(Lives(delivery));
    const CConvoyHandle convoy = Flagship();
    const CStadtHandle start = convoy->GetTownHandle();
    const CStadtHandle target = HandleField<CStadtHandle>(delivery, "TARGET");
    ASSERT_NE(target.Get(), nullptr);
    EXPECT_FALSE(target == start);
    const CLetterHandle log = HandleField<CLetterHandle>(delivery, "LOG");
    const int32_t reward = std::stoi(Field(delivery, "REWARD"));
    if (sailed) {
      // Further merchants with consignments, as a game may make them: none for this port.
      for (int i = 0; i < 300; ++i) {
        const CMissionHandle more = Create("Delivery", CStadtHandle());
        ASSERT_TRUE(Lives(more));
        ASSERT_FALSE(HandleField<CStadtHandle>(more, "TARGET") == start) << "consignment " << i;
      }
      m_paid = 0;
      ASSERT_TRUE(SailTo(convoy, target));
      EXPECT_FALSE(Lives(delivery));
      EXPECT_GE(m_paid, reward);  // (the other merchants bound there pay too)
      EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    } else {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(delivery); }, 61));
      EXPECT_EQ(m_paid, 0);
      EXPECT_TRUE(Has(LogText(log), "never arrived")) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
    }
  }
}

// The company's sealed chest, the scenario's goal: brought to its port in the flagship, it is
// paid and the scenario is finished (the scenario list marks it done); six weeks late, the
// consignment fails and the scenario stays open.
TEST_F(PlayedMissions, TheCompanysChestDeliveredFinishesTheMerchantsScenario) {
  ASSERT_FALSE(CScenarioChoice::IsDone(1));
  for (const bool sailed : {true, false}) {
    SCOPED_TRACE(sailed ? "sailed" : "stayed");
    Play(kMerchant);
    EXPECT_EQ(Evaluate("GLOBALS.SCENARIO"), "1");
    const CMissionHandle chest = Mission("Consignment");
    ASSERT_TRUE(Lives(chest));
    const CConvoyHandle convoy = HandleField<CConvoyHandle>(chest, "CONVOY");
    const CStadtHandle port = HandleField<CStadtHandle>(chest, "TARGET");
    ASSERT_FALSE(port == convoy->GetTownHandle());
    const CLetterHandle log = HandleField<CLetterHandle>(chest, "LOG");
    const int32_t reward = std::stoi(Field(chest, "REWARD"));
    if (sailed) {
      ASSERT_TRUE(SailTo(convoy, port));
      EXPECT_FALSE(Lives(chest));
      EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
      EXPECT_TRUE(CScenarioChoice::IsDone(1));
      EXPECT_FALSE(CScenarioChoice::IsDone(0) || CScenarioChoice::IsDone(2));
      GetOptions().Settings().scenarioGoals = 0;
    } else {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(chest); }, 43));
      EXPECT_EQ(m_paid, 0);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
      EXPECT_FALSE(CScenarioChoice::IsDone(1));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The Governor's Trust

// The Crown's commission, the scenario's goal: its letter comes with the goods the colonies
// lack and starts the harbour watch; the player's rise to its rank fulfils it and finishes the
// scenario. Two hours of play without it, and it has failed.
TEST_F(PlayedMissions, TheCrownsCommissionFulfilledByARiseInRankFinishesTheGovernorsScenario) {
  ASSERT_FALSE(CScenarioChoice::IsDone(0));
  for (const bool risen : {true, false}) {
    SCOPED_TRACE(risen ? "risen" : "late");
    Play(kGovernor);
    EXPECT_EQ(Evaluate("GLOBALS.SCENARIO"), "0");
    const CMissionHandle commission = Mission("Commission");
    ASSERT_TRUE(Lives(commission));
    const CLetterHandle log = HandleField<CLetterHandle>(commission, "LOG");
    EXPECT_TRUE(Has(LogText(log), "rank of Trader")) << LogText(log);
    ASSERT_TRUE(PlayUntil([] { return Lives(Mission("Courier")); }, 3)) << "the letter answered begins the watch";
    if (risen) {
      ASSERT_NO_FATAL_FAILURE(RiseToRank(3));
      EXPECT_FALSE(Lives(commission));
      EXPECT_TRUE(Has(LogText(log), "fulfilled")) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
      EXPECT_TRUE(CScenarioChoice::IsDone(0));
      GetOptions().Settings().scenarioGoals = 0;
    } else {
      Slowest();
      ASSERT_TRUE(PlayUntil([&] { return !Lives(commission); }, 40));
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
      EXPECT_FALSE(CScenarioChoice::IsDone(0));
    }
  }
}

// The pirate hunt names the waters and charts the spot; a convoy the player formed after the
// hunt began finds them and is paid. Unfound for six weeks, the pirates get away.
TEST_F(PlayedMissions, ThePirateHuntTellsWhereAndPaysAnyConvoyOfThePlayerThatFindsThem) {
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "found" : "late");
    Play(kGovernor);
    const CMissionHandle hunt = Mission("PirateHunt");
    ASSERT_TRUE(Lives(hunt));
    const CLetterHandle log = HandleField<CLetterHandle>(hunt, "LOG");
    const CLetterHandle map = HandleField<CLetterHandle>(hunt, "MAP");
    ASSERT_NE(map.Get(), nullptr) << "the spot charted";
    const CMapPos spot(int16_t(std::stoi(Field(hunt, "POS.X"))), int16_t(std::stoi(Field(hunt, "POS.Y"))));
    const std::string waters = NPlexa::Utf16ToUtf8(GetNames().GetMapAreaText(spot.x / 608 + spot.y / 640 * 8));
    ASSERT_FALSE(waters.empty());
    EXPECT_TRUE(Has(LogText(log), waters)) << LogText(log);
    const int32_t reward = std::stoi(Field(hunt, "REWARD"));
    EXPECT_TRUE(Has(LogText(log), NPlexa::Utf16ToUtf8(FormatGoldInText(reward)))) << LogText(log);
    const CConvoyHandle pirates = HandleField<CConvoyHandle>(hunt, "PIRATES");
    if (!found) {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 43));
      EXPECT_EQ(m_paid, 0);
      EXPECT_EQ(pirates.Get(), nullptr) << "they sailed off";
      EXPECT_EQ(map.Get(), nullptr);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
      continue;
    }
    // The fleet regrouped in port: the flagship's ship left at the quay and a new convoy formed
    // from it.
    CKonvoi& flagship = *Flagship().Get();
    const CSchiffHandle ship = flagship.GetShip(0)->GetHandle();
    flagship.LeaveShipInTown(ship);
    const CConvoyHandle regrouped = CConvoyCreate::NewKonvoiFromShip(ship, CCaptainHandle());
    ASSERT_NE(regrouped.Get(), nullptr);
    Order(regrouped, CStadtHandle(), spot);
    ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 42)) << "never found";
    EXPECT_EQ(m_paid, reward);
    EXPECT_EQ(map.Get(), nullptr);
    EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
    EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
  }
}

// ---------------------------------------------------------------------------------------------
// Hunts of an older save

// The hunts as a game saved them before they kept their reward and the place of their spot:
// each begun by its own start in a new game, its instance then left as the older script left it
// (no REWARD and no POS; the treasure hunt no RELIC either), the game saved and loaded. Found, a
// hunt pays the standard reward its offer computes and ends; left alone, it ends when its marker
// goes, its entry naming the waters it finds again by its hiding place.
TEST_F(PlayedMissions, HuntsOfAnOlderSaveArePaidWhenFoundAndEndWhenTheirMarkerGoes) {
  const struct {
    const char* scenario;
    const char* script;
    bool found;
    const char* lost;  // the entry's text when nobody came
  } cases[] = {{kGovernor, "PirateHunt", true, ""},
               {kGovernor, "PirateHunt", false, "got away"},
               {kMain, "TreasureHunt", true, ""},
               {kMain, "TreasureHunt", false, "The sea has taken the wreck"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + (c.found ? " found" : " unfound"));
    Play(c.scenario);
    const CMissionHandle hunt = Mission(c.script);
    ASSERT_TRUE(Lives(hunt));
    const CMapPos spot(int16_t(std::stoi(Field(hunt, "POS.X"))), int16_t(std::stoi(Field(hunt, "POS.Y"))));
    const std::string waters = NPlexa::Utf16ToUtf8(GetNames().GetMapAreaText(spot.x / 608 + spot.y / 640 * 8));
    const int32_t reward = std::stoi(Field(hunt, "REWARD"));
    const CLetterHandle log = HandleField<CLetterHandle>(hunt, "LOG");
    GetMissionsEnv().DoString(
        ("local m = MISSION_TABLE[" + Number(hunt.GetValue()) + "] m.POS = nil m.REWARD = nil m.RELIC = nil").c_str(),
        "older");
    CYearRun::LoadImage(CYearRun::SaveImage());
    ASSERT_TRUE(Lives(hunt));
    ASSERT_EQ(Field(hunt, "REWARD") + Field(hunt, "POS"), "nilnil") << "saved as the older game saved it";
    if (c.found) {
      Order(Flagship(), CStadtHandle(), spot);
      ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 60)) << "found, it hangs: " << LogText(log);
      EXPECT_EQ(m_paid, reward);
      EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    } else {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 61)) << "its marker gone, it hangs: " << LogText(log);
      EXPECT_EQ(m_paid, 0);
      EXPECT_TRUE(Has(LogText(log), c.lost)) << LogText(log);
      EXPECT_TRUE(Has(LogText(log), waters)) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The Spanish Main

// The old chart's wreck: a convoy of the player that stops on it recovers the relic (the
// player owns the artefact) and the gold of its strongbox. After two months the sea has taken
// it.
TEST_F(PlayedMissions, TheWreckOfTheOldChartGivesItsRelicAndGoldOrIsLost) {
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "found" : "late");
    Play(kMain);
    const CMissionHandle hunt = Mission("TreasureHunt");
    ASSERT_TRUE(Lives(hunt));
    const CLetterHandle log = HandleField<CLetterHandle>(hunt, "LOG");
    EXPECT_FALSE(Has(LogText(log), "@")) << LogText(log);
    const int32_t reward = std::stoi(Field(hunt, "REWARD"));
    const int32_t relic = std::stoi(Field(hunt, "RELIC"));
    ASSERT_GE(relic, 0);
    ASSERT_LT(relic, 20);
    const CSeaMarkerHandle wreck = HandleField<CSeaMarkerHandle>(hunt, "WRECK");
    ASSERT_NE(wreck.Get(), nullptr);
    const uint32_t artifacts = Player().GetArtifacts();
    if (!found) {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 61));
      EXPECT_EQ(m_paid, 0);
      EXPECT_EQ(Player().GetArtifacts(), artifacts);
      EXPECT_TRUE(Has(LogText(log), "The sea has taken")) << LogText(log);
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
      continue;
    }
    Order(Flagship(), CStadtHandle(), wreck->GetPos());
    ASSERT_TRUE(PlayUntil([&] { return !Lives(hunt); }, 60)) << "never found";
    EXPECT_EQ(wreck.Get(), nullptr);
    EXPECT_EQ(m_paid, reward);
    EXPECT_EQ(Player().GetArtifacts(), artifacts | (1u << relic));
    EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
    EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
  }
}

// A name on the Main, the scenario's goal: the player's rise to the rank of Merchant finishes
// the scenario.
TEST_F(PlayedMissions, ARiseToMerchantMakesANameOnTheMainAndFinishesItsScenario) {
  ASSERT_FALSE(CScenarioChoice::IsDone(2));
  Play(kMain);
  EXPECT_EQ(Evaluate("GLOBALS.SCENARIO"), "2");
  const CMissionHandle renown = Mission("Renown");
  ASSERT_TRUE(Lives(renown));
  const CLetterHandle log = HandleField<CLetterHandle>(renown, "LOG");
  EXPECT_TRUE(Has(LogText(log), "rank of Merchant")) << LogText(log);
  ASSERT_NO_FATAL_FAILURE(RiseToRank(3));
  EXPECT_TRUE(Lives(renown));
  EXPECT_FALSE(CScenarioChoice::IsDone(2));
  ASSERT_NO_FATAL_FAILURE(RiseToRank(4));
  EXPECT_FALSE(Lives(renown));
  EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
  EXPECT_TRUE(CScenarioChoice::IsDone(2));
}

// The blockade: the player's squadron whose battle sinks or takes the last of the blockaders
// earns the reward and the standing of the town's nation. A battle of his that leaves some of
// them afloat earns him nothing when another captain's sinks the rest; sunk by the storms that
// ride over them, they are told lost to the sea; gone after their two months, they earn nobody
// anything. A blockade of an older save, made before it watched the sea battles, pays the
// player's battle all the same.
TEST_F(PlayedMissions, TheBlockadeIsPaidToThePlayerWhoSinksTheBlockadersAndToNobodyElse) {
  enum EWay { kSunk, kBeatenThenSunkByAnother, kSunkByTheSea, kLeftAlone, kSunkAfterAnOlderSave };
  const struct {
    EWay way;
    const char* name;
    uint32_t seed;
    const char* text;  // of the entry (left alone, whoever ends them)
  } cases[] = {{kSunk, "sunk by the player", SYearRunOptions::kDefaultSeed, "sent to the bottom"},
               {kBeatenThenSunkByAnother, "beaten, then sunk by another", 11, "Another captain has sent"},
               {kSunkByTheSea, "sunk by the sea", SYearRunOptions::kDefaultSeed, "The sea has taken the blockaders"},
               {kLeftAlone, "left alone", SYearRunOptions::kDefaultSeed, "The task has failed."},
               {kSunkAfterAnOlderSave, "sunk after an older save", SYearRunOptions::kDefaultSeed, "sent to the bottom"}};
  // The player's squadron of four war frigates cruising in the blockaders' waters is sent
  // against them.
  const auto attack = [&](CConvoyHandle pirates) {
    CConvoyHandle fleet;
    for (int i = 0; i < 4; ++i) {
      const CSchiffHandle ship = CreateSchiff(CStadtHandle(), GetPlayerHandle(), TYP_MILITAERFREGATTE);
      if (i == 0)
        fleet = CConvoyCreate::NewKonvoiAtSea(pirates->GetPos(), ship, CONVOY_PLAYER, SPIELER_NATION);
      else if (fleet.Get())
        fleet->AddShip(ship);
    }
    if (CKonvoi* convoy = fleet.Get()) {
      convoy->UpdateComposition();
      convoy->FullyEquip();
      for (uint32_t i = 0; i < convoy->GetShipCount(); ++i) convoy->GetShip(i)->SetBattleShip(true);
      PlayerOrder(CAction::kAttack, fleet.GetValue(), pirates.GetValue()).Submit();
    }
    return fleet;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Play(kGovernor, c.seed);
    if (c.way == kBeatenThenSunkByAnother) {
      // A world whose squadron wins its battle while some of the blockaders sail on: the
      // battle's outcome is the world's own, so the seeds after the first are tried in turn.
      uint32_t seed = c.seed;
      for (;; Play(kGovernor, ++seed)) {
        ASSERT_LT(seed, c.seed + 24) << "no world of these seeds leaves blockaders afloat";
        const CMissionHandle blockade = Mission("Blockade");
        ASSERT_TRUE(Lives(blockade));
        const CConvoyHandle pirates = HandleField<CConvoyHandle>(blockade, "PIRATES");
        ASSERT_NE(pirates.Get(), nullptr);
        const int32_t ships = pirates->GetShipCount();
        const CConvoyHandle fleet = attack(pirates);
        ASSERT_NE(fleet.Get(), nullptr);
        const auto fighting = [&] { return pirates.Get() && pirates->GetState() == SHIPSTATE_BATTLE; };
        ASSERT_TRUE(PlayUntil(fighting, 5));
        ASSERT_TRUE(PlayUntil([&] { return !fighting(); }, 5));
        if (pirates.Get() && pirates->GetShipCount() < ships && fleet.Get() && fleet->GetShipCount() == 4) break;
      }
      Play(kGovernor, seed);
    }
    const CMissionHandle blockade = Mission("Blockade");
    ASSERT_TRUE(Lives(blockade));
    const CConvoyHandle pirates = HandleField<CConvoyHandle>(blockade, "PIRATES");
    ASSERT_NE(pirates.Get(), nullptr);
    const CLetterHandle log = HandleField<CLetterHandle>(blockade, "LOG");
    const int32_t reward = std::stoi(Field(blockade, "REWARD"));
    const uint8_t nation = static_cast<uint8_t>(std::stoi(Field(blockade, "NATION")));
    const int32_t standing = Player().GetReputation(nation);
    const bool paid = c.way == kSunk || c.way == kSunkAfterAnOlderSave;
    if (c.way == kSunkAfterAnOlderSave) {
      // Saved by a game whose blockade did not yet watch the world's sea battles.
      GetWelt().GetEventSource().UnInstallEventFilter(CEventSeaBattleEnd::kMask, blockade);
      CYearRun::LoadImage(CYearRun::SaveImage());
      ASSERT_TRUE(Lives(blockade));
    }
    if (c.way == kLeftAlone) {
      ASSERT_TRUE(PlayUntil([&] { return !Lives(blockade); }, 61));
    } else if (c.way == kSunkByTheSea) {
      // Storms ride over the blockaders at sea at every tick until they go down.
      ASSERT_TRUE(PlayUntil(
          [&] {
            const CKonvoi* convoy = pirates.Get();
            if (convoy && convoy->GetState() == SHIPSTATE_ONSEA)
              for (int i = 0; i < 8; ++i) CUnwetter::Create(convoy->GetPos(), convoy->GetPos());
            return !Lives(blockade);
          },
          30));
    } else {
      const int32_t ships = pirates->GetShipCount();
      const CConvoyHandle fleet = attack(pirates);
      ASSERT_NE(fleet.Get(), nullptr);
      ASSERT_EQ(fleet->GetShipCount(), 4);
      if (c.way == kBeatenThenSunkByAnother) {
        // The squadron wins its battle, but some of the blockaders sail on.
        const auto fighting = [&] { return pirates.Get() && pirates->GetState() == SHIPSTATE_BATTLE; };
        ASSERT_TRUE(PlayUntil(fighting, 5));
        ASSERT_TRUE(PlayUntil([&] { return !fighting(); }, 5));
        ASSERT_NE(pirates.Get(), nullptr);
        ASSERT_LT(pirates->GetShipCount(), ships);
        ASSERT_EQ(fleet->GetShipCount(), 4);
        ASSERT_TRUE(Lives(blockade));
      }
      ASSERT_TRUE(PlayUntil([&] { return !Lives(blockade); }, 60)) << "the blockade outlasts the attack";
    }
    EXPECT_EQ(pirates.Get(), nullptr);
    EXPECT_EQ(m_paid, paid ? reward : 0);
    EXPECT_TRUE(Has(LogText(log), c.text)) << LogText(log);
    if (paid) {
      // (The victory over pirates raises it as well.)
      EXPECT_GE(Player().GetReputation(nation), std::min(standing + 5, 100));
      EXPECT_TRUE(Has(LogText(log), Paid(reward))) << LogText(log);
      EXPECT_TRUE(IsDone(LogText(log))) << LogText(log);
    } else {
      EXPECT_TRUE(IsFailed(LogText(log))) << LogText(log);
    }
  }
}

}  // namespace
