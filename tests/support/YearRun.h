#pragma once
// A new game of the shipped content run day by day without a window, for the year test and
// the year's benchmark. The game is set up as the start menu sets it (the free game, or a
// scenario of "lua/config/scenario/scenario.ini" by its section name), built through the
// synchronisation object's new-game stages, run ahead for its 90 days and started; each day is
// then 256 steps of the synchronisation object, each followed by the real-time events as the
// main game's frame runs them, under a clock of the run's own that moves on by exactly one
// tick length per step, so a run never depends on wall time. A headless player
// answers the questions and, when asked to act, takes its turn every seventh day. Equal options
// give equal games, save images included.
//
// The program's components come up once per process at the first run and stay for the next;
// ReleaseProgram takes them down (the end of a test suite or of a benchmark's main). Nothing
// else may bring them up while they stand.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Konvoi.h"
#include "Simulation/RTEventSystem.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/MissionHandler.h"
#include "missions/ScenarioManager.h"
#include "plexa/IniFile.h"
#include "support/HeadlessPlayer.h"
#include "support/ProgramWorld.h"

struct SYearRunOptions {
  static constexpr uint32_t kDefaultSeed = 2024;
  // A section name of the scenario list; empty for the free game.
  std::string scenario;
  uint32_t seed = kDefaultSeed;
  // Whether the headless player takes its turns; it answers the questions either way, or the
  // game would wait for ever.
  bool playerActs = true;
};

// The size of the running world: what a year's figures are read against.
struct SWorldSize {
  static constexpr int32_t kConvoyTypes = CONVOY_TEMPORARY + 1;
  uint32_t towns = 0, population = 0, traders = 0, ships = 0, events = 0, missions = 0;
  uint32_t convoys[kConvoyTypes] = {};

  static SWorldSize Measure() {
    SWorldSize size;
    CWelt& world = GetWelt();
    world.Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      ++size.towns;
      size.population += h.Get()->GetPopulation();
    });
    world.Traders().WalkTakingNextAfter([&](CHaendlerHandle) { ++size.traders; });
    world.Ships().WalkTakingNextAfter([&](CSchiffHandle) { ++size.ships; });
    world.Convoys().WalkTakingNextAfter([&](CConvoyHandle h) {
      const int32_t type = h.Get()->GetType();
      if (type >= 0 && type < kConvoyTypes) ++size.convoys[type];
    });
    CEventHandle event = CEventSystem::BeforeFirst();
    for (GetEventSystem().NextInDueOrder(event); event != CEventHandle(); GetEventSystem().NextInDueOrder(event))
      ++size.events;
    if (const CMissionHandler* handler = GetMissionHandler()) size.missions = handler->GetCount();
    return size;
  }
  uint32_t Convoys() const {
    uint32_t all = 0;
    for (uint32_t n : convoys) all += n;
    return all;
  }
  // One line: "towns 81 (population ...), traders ..., convoys N (player a, ...), ...".
  std::string Text() const {
    static constexpr const char* kTypeNames[kConvoyTypes] = {"none",    "player",    "trader",  "pirate",
                                                              "navy",    "transport", "treasure", "island pirate",
                                                              "mission", "buccaneer", "temporary"};
    std::string convoyText;
    for (int32_t t = 0; t < kConvoyTypes; ++t)
      if (convoys[t] != 0)
        convoyText += (convoyText.empty() ? "" : ", ") + std::string(kTypeNames[t]) + " " + std::to_string(convoys[t]);
    return "towns " + std::to_string(towns) + " (population " + std::to_string(population) + "), traders " +
           std::to_string(traders) + ", convoys " + std::to_string(Convoys()) + " (" + convoyText + "), ships " +
           std::to_string(ships) + ", events " + std::to_string(events) + ", missions " + std::to_string(missions);
  }
};

class CYearRun {
 public:
  static constexpr uint32_t kDaysPerYear = CWelt::kDaysPerYear;
  static constexpr uint32_t kTurnInterval = 7;
  // The run's clock at the start of a game (milliseconds).
  static constexpr uint32_t kClockStart = 1000;
  // Steps a day may take at most: a battle that holds the world takes steps without ticks, and
  // a played sea battle on automatic can take some 4,000 of them (a day or two such battles).
  static constexpr uint32_t kMaxStepsPerDay = 64 * CWelt::kTicksPerDay;

  explicit CYearRun(SYearRunOptions options = {}) : m_Options(std::move(options)) {
    Program();
    m_pPlayer = std::make_unique<CHeadlessPlayer>(m_Options.seed ^ 0x5EA5EA5Eu);
    GetSynchronisation().SetClockSource([this] { return m_uClock; });
  }
  ~CYearRun() {
    CSynchronisation& sync = GetSynchronisation();
    sync.ResetGame();
    sync.SetClockSource(nullptr);
    GetGameInfo().Reset();
  }
  CYearRun(const CYearRun&) = delete;
  CYearRun& operator=(const CYearRun&) = delete;

  // The section names of the shipped scenarios, in the start menu's order.
  static std::vector<std::string> Scenarios() {
    Program();
    NPlexa::CIniFile ini;
    ini.Load((std::string(CScenarioManager::kFolder) + CScenarioManager::kFile).c_str());
    return ini.Sections();
  }

  // The game information as the start menu leaves it, the new game's stages, its pre-run and
  // the start of play; the game then runs.
  void StartNewGame() {
    CSynchronisation& sync = GetSynchronisation();
    m_uClock = kClockStart;
    ChooseGame();
    CProgramWorld::RunStages(m_Options.seed);
    CProgramWorld::PreRunAndStart();
    m_uPlayStart = GetWelt().GetGameTime();
    m_pPlayer->AnswerQuestions();
    sync.Resume();
  }

  // One day: 256 ticks, the questions answered after each, then the player's turn when due.
  // Throws std::runtime_error when the game stays paused or a day does not end.
  void RunDay() {
    const uint32_t end = GetWelt().GetGameTime() + CWelt::kTicksPerDay;
    for (uint32_t step = 0; GetWelt().GetGameTime() != end; ++step) {
      if (step == kMaxStepsPerDay) throw std::runtime_error("CYearRun: a day that does not end");
      Step();
    }
    if (m_Options.playerActs && Day() % kTurnInterval == 0) m_pPlayer->TakeTurn();
  }
  // One step of the synchronisation object, one tick length of the clock later (a paused game
  // is resumed first, its questions answered), and what the main game's frame runs after it.
  // Throws std::runtime_error when the game stays paused.
  void Step() {
    CSynchronisation& sync = GetSynchronisation();
    if (!sync.IsRunning()) {
      m_pPlayer->AnswerQuestions();
      sync.Resume();
      if (!sync.IsRunning()) throw std::runtime_error("CYearRun: the game stays paused");
    }
    m_uClock += sync.IsBattleFastMode() ? sync.GetFastTickLength() : sync.GetTickLength();
    sync.Step();
    // The real-time events (mission countdowns, the chart's town marks), due by the play time
    // that the clock drives.
    GetRTEventSystem().RunDue();
    m_pPlayer->AnswerQuestions();
  }
  void RunDays(uint32_t days) {
    for (uint32_t d = 0; d < days; ++d) RunDay();
  }

  // Whole days since the start of play.
  uint32_t Day() const { return (GetWelt().GetGameTime() - m_uPlayStart) / CWelt::kTicksPerDay; }

  // The game's own save image, in memory.
  static std::vector<uint8_t> SaveImage() { return CProgramWorld::SaveImage(); }
  // Loads an image as the game loads a save; throws CLoadExeption for a damaged one (the game
  // is then cleared). The run goes on from the image's day.
  static void LoadImage(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    MemStream in(copy.data(), copy.size());
    GetSynchronisation().LoadFromStream(in, false);
  }

  CHeadlessPlayer& Player() { return *m_pPlayer; }
  const SYearRunOptions& Options() const { return m_Options; }

  // The program's components of the process.
  static CProgramWorld& Program() {
    CProgramWorld*& program = Holder();
    if (!program) program = new CProgramWorld();
    return *program;
  }
  static void ReleaseProgram() {
    CProgramWorld*& program = Holder();
    delete program;
    program = nullptr;
  }

 private:
  // A plain pointer: a program still standing at exit is left to the process's end, after
  // which nothing of it could be taken down in order.
  static CProgramWorld*& Holder() {
    static CProgramWorld* program = nullptr;
    return program;
  }

  void ChooseGame() {
    CGameInfo& info = GetGameInfo();
    if (m_Options.scenario.empty()) {
      info.Reset();
    } else {
      const std::vector<std::string> names = Scenarios();
      uint32_t index = 0;
      while (index < names.size() && names[index] != m_Options.scenario) ++index;
      if (index == names.size() || !GetScenarioManager().Choose(index))
        throw std::invalid_argument("CYearRun: no scenario " + m_Options.scenario);
    }
    // The set-up screen's names where the scenario gives none.
    if (info.m_sFirstName.empty()) info.m_sFirstName = u"Mary";
    if (info.m_sSurname.empty()) info.m_sSurname = u"Reade";
  }

  SYearRunOptions m_Options;
  std::unique_ptr<CHeadlessPlayer> m_pPlayer;
  uint32_t m_uClock = kClockStart;
  uint32_t m_uPlayStart = 0;
};
