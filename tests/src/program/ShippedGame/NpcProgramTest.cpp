// The characters in the program's own world, every subsystem connected as the entry point
// connects it and the test kind standing in for the kinds to come: the callers of the world's
// NPC services reach the real handler (the new game, a founded town, the daily town check, the
// pirates' placement, a captain sent to a tavern, an annexation, the save), and the towns and
// names read the characters back. A governor offers his missions to a player who holds the
// town's licence.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Towns/StadtZaehler.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "support/ProgramWorld.h"
#include "support/TestNpc.h"

namespace {

class NpcProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_program = new CProgramWorld;
    // The program's components connected the services; the test kind stands in for each kind.
    s_npcs = new CTestNpcs(CTestNpcs::kAllTypes, false);
    GetGameInfo().Reset();
    CProgramWorld::RunStages(5252);
    CProgramWorld::PreRunAndStart();
  }
  static void TearDownTestSuite() {
    delete s_npcs;
    s_npcs = nullptr;
    delete s_program;
    s_program = nullptr;
  }
  static std::vector<CStadtHandle> Towns() {
    std::vector<CStadtHandle> towns;
    GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle t) { towns.push_back(t); });
    return towns;
  }
  static size_t CountOfType(int32_t type) {
    size_t n = 0;
    for (const CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
      n += npc->GetType() == type;
    return n;
  }

  static inline CProgramWorld* s_program = nullptr;
  static inline CTestNpcs* s_npcs = nullptr;
  CNPCServices& services = GetNPCServices();
};

TEST_F(NpcProgram, ANewGameGivesEveryTownItsCharactersAndTheSaveKeepsThem) {
  ASSERT_EQ(GetWorldServices().npcs, &services);
  size_t seats = 0, viceroys = 0;
  for (CStadtHandle handle : Towns()) {
    const CStadt& town = *handle.Get();
    SCOPED_TRACE(town.GetTownNumber());
    EXPECT_EQ(services.GetType(town.GetFestivalNPC()), CNPC::TYPE_CELEB);
    // A viceroy's seat is a governor's seat too, with the viceroy in the governor's place.
    if (town.HasFlags(NTownFlags::kViceroySeat)) {
      ++viceroys;
      EXPECT_EQ(services.GetType(town.GetViceroy()), CNPC::TYPE_VICEROY);
    } else if (town.HasFlags(NTownFlags::kGovernorSeat)) {
      ++seats;
      const CNPCHandle governor = town.GetGovernor();
      EXPECT_EQ(services.GetType(governor), CNPC::TYPE_GOVERNOR);
      EXPECT_EQ(services.GetTown(town.GetGovernorFamilyNPC()), handle);
      // The names keep the governor's relatives from his first name: his name is read back.
      uint8_t first = 255, last = 255;
      EXPECT_TRUE(services.GetNameIndexes(governor, first, last));
      EXPECT_LT(first, 130);
    }
  }
  EXPECT_GT(seats, 0u);
  EXPECT_GT(viceroys, 0u);
  EXPECT_EQ(CountOfType(CNPC::TYPE_GOVERNOR), seats);
  EXPECT_EQ(CountOfType(CNPC::TYPE_WIFE), seats);
  EXPECT_EQ(CountOfType(CNPC::TYPE_CELEB), Towns().size());

  // The whole game saves, loads and saves the same with its characters.
  const std::vector<uint8_t> first = CProgramWorld::SaveImage();
  std::vector<uint8_t> image = first;
  MemStream in(image.data(), image.size());
  GetSynchronisation().LoadFromStream(in, false);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_TRUE(CProgramWorld::SaveImage() == first);
  EXPECT_EQ(CountOfType(CNPC::TYPE_GOVERNOR), seats);
}

TEST_F(NpcProgram, TheWorldMakesMovesAndSendsAwayItsCharacters) {
  CHaendler& player = *GetPlayerHandle().Get();
  const std::vector<CStadtHandle> towns = Towns();
  // A founded town gets its festival organiser.
  CNation& england = *GetWelt().GetNation(0);
  const uint8_t site = england.GetChosenTown(0);
  const CStadtHandle founded = FoundTown(site, 0);
  ASSERT_NE(founded.Get(), nullptr);
  EXPECT_EQ(services.GetType(founded.Get()->GetFestivalNPC()), CNPC::TYPE_CELEB);

  // A captain sent to a tavern is offered there by a character; sent again, he moves.
  const CStadtHandle home = player.GetHomeTown();
  CCaptain* captain = CreateTavernCaptain(home, 3, 0, CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  const CNPCHandle offered = captain->GetTavernNpc();
  ASSERT_TRUE(services.Exists(offered));
  EXPECT_EQ(services.GetCaptain(offered), captain->GetHandle());
  EXPECT_EQ(services.GetTown(offered), home);
  const CStadtHandle away = towns[0] == home ? towns[1] : towns[0];
  captain->PlaceInTavern(away);
  EXPECT_EQ(services.GetTown(offered), away);

  // The daily check of the captain's town sends him away unless somebody talks to him; the
  // player's partner keeps one there.
  const CNPCHandle talking = services.CreateCaptain(away, CCaptainHandle());
  CTestNpcs::Get(talking)->StartDialog(player.GetHandle());
  const uint8_t number = away.Get()->GetTownNumber();
  CWelt& world = GetWelt();
  world.SetTime((world.GetGameTime() / (30 * CWelt::kTicksPerDay) + 1) * 30 * CWelt::kTicksPerDay +
                (number % 30) * CWelt::kTicksPerDay);
  const size_t checked = std::min(away.Get()->GetNpcs().GetCount(), size_t{50});
  for (size_t i = 0; i < checked && services.Exists(offered); ++i) world.DailyTownCheck();
  EXPECT_FALSE(services.Exists(offered));
  EXPECT_TRUE(services.Exists(talking));
  CTestNpcs::Get(talking)->EndDialog(player.GetHandle());

  // The pirates' placement makes pirates in five towns of a player of rank 2.
  player.SetRank(2);
  world.UpdatePlayerPirates(false);
  EXPECT_EQ(CountOfType(CNPC::TYPE_PIRATE), 5u);

  // An annexation replaces the governor of the seat it takes: a nation at war with the owner
  // of a governor's seat takes it.
  CNation* taker = nullptr;
  CStadtHandle seat;
  for (CStadtHandle t : towns) {
    const uint8_t owner = t.Get()->GetNation();
    if (owner > 3 || !t.Get()->HasFlags(NTownFlags::kGovernorSeat) || t.Get()->HasFlags(NTownFlags::kViceroySeat)) continue;
    for (uint8_t n = 0; n < 4 && !taker; ++n)
      if (n != owner && world.GetNation(n)->IsAtWar(owner)) {
        taker = world.GetNation(n);
        seat = t;
      }
    if (taker) break;
  }
  ASSERT_NE(taker, nullptr);
  const CNPCHandle oldGovernor = seat.Get()->GetGovernor();
  taker->StartAnnexationTimer(seat.Get()->GetNation());
  ASSERT_TRUE(taker->AnnexTown(seat));
  EXPECT_FALSE(services.Exists(oldGovernor));
  EXPECT_EQ(services.GetType(seat.Get()->GetGovernor()), CNPC::TYPE_GOVERNOR);
  EXPECT_EQ(CTestNpcs::Get(seat.Get()->GetGovernor())->GetNation(), seat.Get()->GetNation());
}

TEST_F(NpcProgram, AGovernorOffersHisMissionOnlyToAPlayerWithTheTownsLicence) {
  CHaendler& player = *GetPlayerHandle().Get();
  CStadtHandle seat;
  for (CStadtHandle t : Towns()) {
    const CStadt& town = *t.Get();
    if (!seat.Get() && town.GetNation() <= 3 && town.HasFlags(NTownFlags::kGovernorSeat) &&
        !town.HasFlags(NTownFlags::kViceroySeat) && !town.GetTradeCounter().HoldsLicence())
      seat = t;
  }
  ASSERT_NE(seat.Get(), nullptr);
  CStadt& town = *seat.Get();
  // A governor's script that always takes the offer, beside the game's own; whichever the
  // shuffle asks first makes the governor's mission.
  NKestrand::CLuaState& env = GetMissionsEnv();
  env.DoString("SCRIPTS_Seat = Script_Register('Seat', 'G', MTYPE_GOVERNOR)\n"
               "function SCRIPTS_Seat.OnInit(m) return 1 end function SCRIPTS_Seat.OnCreate(m) end",
               "test");
  const std::string count = "GOVERNOR_MISSIONS = 0 for _, m in pairs(MISSION_TABLE) do\n"
                            "  if m.TOWN == " + std::to_string(static_cast<int32_t>(seat.GetValue())) +
                            " and SCRIPT_TABLE[m.SCRIPT].TYPE == MTYPE_GOVERNOR then\n"
                            "    GOVERNOR_MISSIONS = GOVERNOR_MISSIONS + 1 end end";
  const auto offered = [&] {
    env.DoString(count.c_str(), "test");
    env.GetGlobal("GOVERNOR_MISSIONS");
    const int32_t n = env.ToNumber(-1);
    env.Pop(1);
    return n;
  };
  // The player, well thought of by the town's nation, enters without its licence.
  player.SetReputation(town.GetNation(), 60);
  town.OnTraderEnters(player.GetHandle());
  EXPECT_EQ(offered(), 0);

  // The next day the merchant, of a rank whose donations count, has filled the town's counter
  // with one and bought the licence at its price; entering again, he is offered the
  // governor's mission.
  CWelt& world = GetWelt();
  const uint32_t today = world.GetGameTime() / CWelt::kTicksPerDay;
  while (world.GetGameTime() / CWelt::kTicksPerDay == today) world.Tick();
  CTradeCounter& counter = town.GetTradeCounter();
  player.SetRank(2);
  player.GetAccount().Book(1000000, CAccount::kOther);
  player.SpendInTown(seat, 2 * CStadtZaehler::GetRankLimit(), CHaendler::kDonation);
  ASSERT_EQ(counter.CanBuyLicence(town.GetNation()), CTradeCounter::kCanBuy);
  town.GrantLicence(counter.GetLicencePrice(town.GetNation()));
  ASSERT_TRUE(counter.HoldsLicence());
  // The day and the donation moved his standing; only the licence is to differ.
  player.SetReputation(town.GetNation(), 60);
  town.OnTraderEnters(player.GetHandle());
  EXPECT_EQ(offered(), 1);
}

}  // namespace
