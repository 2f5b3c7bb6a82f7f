// A year of a new game, the free game and each shipped scenario, with the world checked after
// every day; the save of the new game and of days 30, 180 and 365 loads back to the same
// image, damaged copies of the last are refused, and a second run of the free game is the
// same game.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Random.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/ScenarioManager.h"
#include "support/DamagedImages.h"
#include "support/ProgramWorld.h"
#include "support/WorldCheck.h"

namespace {

constexpr uint32_t kSeed = 4242;
constexpr int kDays = 365;

// Loads an image the way a saved game is loaded.
void LoadImage(std::vector<uint8_t> image) {
  MemStream in(image.data(), image.size());
  GetSynchronisation().LoadFromStream(in, false);
  if (in.GetRemaining() != 0) throw CLoadExeption("YearRunTest", 1);
}

// Save, load, save, load, save: the first image equals the third, and the second too unless a
// list turns round on load. Leaves the world as loaded the second time.
std::vector<uint8_t> ExpectRoundTrip(int day) {
  SCOPED_TRACE("round trip on day " + std::to_string(day));
  const std::vector<uint8_t> first = CProgramWorld::SaveImage();
  LoadImage(first);
  const std::vector<uint8_t> second = CProgramWorld::SaveImage();
  LoadImage(second);
  const std::vector<uint8_t> third = CProgramWorld::SaveImage();
  EXPECT_EQ(second.size(), first.size());
  EXPECT_EQ(third.size(), first.size());
  for (size_t i = 0; i < std::min(first.size(), third.size()); ++i)
    if (first[i] != third[i]) {
      ADD_FAILURE() << "the third image differs from the first at byte " << i << " of " << first.size();
      break;
    }
  return first;
}

struct SRunFigures {
  std::map<int, std::vector<uint8_t>> images;  // by day (0: the end of the new game)
  std::string summary;
};

class CRun {
 public:
  // scenario: -1 for the free game, else the scenario manager's index.
  explicit CRun(int scenario) {
    if (scenario < 0) {
      GetGameInfo().Reset();
    } else {
      m_bScenario = GetScenarioManager().Choose(static_cast<uint32_t>(scenario));
      EXPECT_TRUE(m_bScenario);
    }
    CProgramWorld::RunStages(kSeed);
    CProgramWorld::PreRunAndStart();
  }
  ~CRun() { GetGameInfo().Reset(); }

  void RunDay() {
    CSynchronisation& sync = GetSynchronisation();
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) sync.DoTick(tick % 8 == 7);
  }

 private:
  bool m_bScenario = false;
};

std::string Summary(const CWorldCheck::SSeen& seen, int battles, size_t messages, int missions) {
  int64_t population = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) { population += h.Get()->GetPopulation(); });
  std::map<int, int> convoys;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) { ++convoys[h.Get()->GetType()]; });
  std::string text = "population " + std::to_string(population) + ", convoys";
  for (const auto& [type, n] : convoys) text += " " + std::to_string(type) + ":" + std::to_string(n);
  text += ", trades " + std::to_string(seen.trades) + " (" + std::to_string(seen.barrelsTraded) + " barrels)";
  text += ", battles " + std::to_string(battles) + ", messages " + std::to_string(messages);
  text += ", missions " + std::to_string(missions) + " seen, " + std::to_string(GetMissionHandler()->GetCount()) +
          " running";
  return text;
}

// A year of one game with the check every day; round trips on days 0, 30, 180 and 365.
SRunFigures RunYear(int scenario, bool check) {
  SRunFigures figures;
  CRun run(scenario);
  CWorldCheck::SSeen seen;
  std::set<uint32_t> battles, missions;
  const auto seeMissions = [&] {
    const CMissionHandler& handler = *GetMissionHandler();
    for (const CMission* m = handler.GetFirst(); m; m = handler.GetNext(m->GetHandle()))
      missions.insert(m->GetHandle().GetValue());
  };
  seeMissions();
  auto checker = std::make_unique<CWorldCheck>();
  // Messages are not saved: the book starts empty after every load.
  size_t messages = 0;
  const auto roundTrip = [&](int day) {
    messages += GetMessageSystem().GetCount();
    const CWorldCheck::SSeen before = checker->Seen();
    checker.reset();
    figures.images[day] = ExpectRoundTrip(day);
    checker = std::make_unique<CWorldCheck>();
    seen.trades += before.trades;
    seen.barrelsTraded += before.barrelsTraded;
  };
  roundTrip(0);
  for (int day = 1; day <= kDays && !::testing::Test::HasFatalFailure(); ++day) {
    run.RunDay();
    GetWelt().Battles().WalkTakingNextFirst([&](CBattleHandle h) { battles.insert(h.GetValue()); });
    seeMissions();
    if (check) {
      const std::vector<std::string> failures = checker->CheckDay(static_cast<uint32_t>(day));
      for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
      if (!failures.empty()) {
        ADD_FAILURE() << failures.size() << " failures on day " << day;
        break;
      }
    }
    if (day == 30 || day == 180 || day == kDays) roundTrip(day);
  }
  seen.trades += checker->Seen().trades;
  seen.barrelsTraded += checker->Seen().barrelsTraded;
  figures.summary = Summary(seen, static_cast<int>(battles.size()), messages, static_cast<int>(missions.size()));
  return figures;
}

class YearRun : public ::testing::TestWithParam<int> {};

TEST_P(YearRun, ChecksEveryDayRoundTripsAndRefusesDamagedImages) {
  CProgramWorld program;
  const int scenario = GetParam();
  if (scenario >= static_cast<int>(GetScenarioManager().GetCount())) GTEST_SKIP() << "no such scenario";
  const SRunFigures figures = RunYear(scenario, true);
  std::printf("year run %s: %s\n", scenario < 0 ? "free game" : ("scenario " + std::to_string(scenario)).c_str(),
              figures.summary.c_str());
  ASSERT_FALSE(HasFailure());
  // A damaged copy of the year's last image loads or is refused, and never does worse.
  CRandom random;
  random.Seed(kSeed);
  ExpectDamagedImagesLoadOrAreRefused(figures.images.at(kDays), 300, random, LoadImage);
}

INSTANTIATE_TEST_SUITE_P(Games, YearRun, ::testing::Values(-1, 0, 1, 2), [](const auto& info) {
  return info.param < 0 ? std::string("FreeGame") : "Scenario" + std::to_string(info.param);
});

TEST(YearRunDeterminism, ASecondRunOfTheFreeGameGivesTheSameImages) {
  CProgramWorld program;
  const SRunFigures first = RunYear(-1, false);
  const SRunFigures second = RunYear(-1, false);
  for (int day : {180, kDays}) EXPECT_TRUE(first.images.at(day) == second.images.at(day)) << "day " << day;
}

}  // namespace
