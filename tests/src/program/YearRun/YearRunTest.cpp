// A year of a new game, the free game and each shipped scenario, with the world checked after
// every day (the receivers having refused nothing the game handed them but what their rules
// refuse); the save of the new game and of days 30, 180 and 365 loads back to the same
// image, damaged copies of the last are refused, and a second run of the free game is the
// same game.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Random.h"
#include "Simulation/TraderSeams.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "support/BuildTree.h"
#include "support/DamagedImages.h"
#include "support/RefusalCheck.h"
#include "support/SubsystemChecks.h"
#include "support/YearRun.h"
#include "support/WorldCheck.h"

namespace {

constexpr uint32_t kSeed = 4242;
constexpr int kDays = 365;

// Loads an image the way a saved game is loaded; every byte must be read.
void LoadImage(std::vector<uint8_t> image) {
  MemStream in(image.data(), image.size());
  GetSynchronisation().LoadFromStream(in, false);
  if (in.GetRemaining() != 0) throw CLoadExeption("YearRunTest", 1);
}

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? SIZE_MAX : n;
}

// Save, load, save, load, save: the first image equals the third, and the second too unless a
// list turns round on load (the second image then only differs in its order). Leaves the world
// as loaded the second time.
std::vector<uint8_t> ExpectRoundTrip(int day) {
  SCOPED_TRACE("round trip on day " + std::to_string(day));
  const std::vector<uint8_t> first = CYearRun::SaveImage();
  LoadImage(first);
  const std::vector<uint8_t> second = CYearRun::SaveImage();
  LoadImage(second);
  const std::vector<uint8_t> third = CYearRun::SaveImage();
  EXPECT_EQ(second.size(), first.size());
  const size_t at = FirstDifference(first, third);
  EXPECT_EQ(at, SIZE_MAX) << "the third image differs from the first at byte " << at << " of " << first.size();
  return first;
}

struct SRunFigures {
  std::map<int, std::vector<uint8_t>> images;  // by day (0: the end of the new game)
  std::string summary;
  uint32_t battlesFought = 0;  // played battles the headless player fought
};

// A mission's script and the first and last day it was seen running.
struct SMissionSeen {
  std::string script;
  int first = 0, last = 0;
};

std::string Summary(const CWorldCheck::SSeen& seen, int battles, size_t messages,
                    const std::map<uint32_t, SMissionSeen>& missions) {
  int64_t population = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) { population += h.Get()->GetPopulation(); });
  std::map<int, int> convoys;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) { ++convoys[h.Get()->GetType()]; });
  std::string text = "population " + std::to_string(population) + ", convoys";
  for (const auto& [type, n] : convoys) text += " " + std::to_string(type) + ":" + std::to_string(n);
  text += ", trades " + std::to_string(seen.trades) + " (" + std::to_string(seen.barrelsTraded) + " barrels)";
  text += ", battles " + std::to_string(battles) + ", messages " + std::to_string(messages);
  text += ", missions running " + std::to_string(GetMissionHandler()->GetCount()) + " of " +
          std::to_string(missions.size()) + " (days seen:";
  for (const auto& [handle, m] : missions)
    text += " " + m.script + " " + std::to_string(m.first) + "-" + std::to_string(m.last);
  text += ")";
  return text;
}

// A year of one game, with the check every day and round trips on days 0, 30, 180 and 365, or
// (quick) with neither, saving the images of those days.
SRunFigures RunYear(const std::string& scenario, bool quick) {
  const bool check = !quick;
  SRunFigures figures;
  SYearRunOptions options;
  options.scenario = scenario;
  options.seed = kSeed;
  // Nothing the game hands its receivers, from the new game on, may be refused.
  CRefusalCheck refusals;
  CYearRun run(options);
  run.StartNewGame();
  if (check)
    for (const std::string& failure : refusals.Check("the new game")) ADD_FAILURE() << failure;
  CWorldCheck::SSeen seen;
  std::set<uint32_t> battles;
  std::map<uint32_t, SMissionSeen> missions;
  const auto seeMissions = [&](int day) {
    const CMissionHandler& handler = *GetMissionHandler();
    for (CMission* m = handler.GetFirst(); m; m = handler.GetNext(m->GetHandle())) {
      auto at = missions.try_emplace(m->GetHandle().GetValue(), SMissionSeen{m->GetScriptName(), day, day}).first;
      at->second.last = day;
    }
  };
  seeMissions(0);
  auto checker = std::make_unique<CWorldCheck>();
  // The events, letters, pirates' islands and missions, checked beside the world.
  CSubsystemChecks subsystems;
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
  if (quick)
    figures.images[0] = CYearRun::SaveImage();
  else
    roundTrip(0);
  for (int day = 1; day <= kDays && !::testing::Test::HasFatalFailure(); ++day) {
    run.RunDay();
    EXPECT_EQ(run.Day(), static_cast<uint32_t>(day));
    GetWelt().Battles().WalkTakingNextFirst([&](CBattleHandle h) { battles.insert(h.GetValue()); });
    seeMissions(day);
    if (check) {
      std::vector<std::string> failures = checker->CheckDay(static_cast<uint32_t>(day));
      subsystems.CheckInto(static_cast<uint32_t>(day), failures);
      refusals.CheckInto(static_cast<uint32_t>(day), failures);
      for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
      if (!failures.empty()) {
        ADD_FAILURE() << failures.size() << " failures on day " << day;
        break;
      }
    }
    if ((day == 30 || day == 180 || day == kDays) && quick) figures.images[day] = CYearRun::SaveImage();
    if ((day == 30 || day == 180 || day == kDays) && !quick) roundTrip(day);
  }
  seen.trades += checker->Seen().trades;
  seen.barrelsTraded += checker->Seen().barrelsTraded;
  figures.battlesFought = run.Player().Figures().battlesFought;
  figures.summary = Summary(seen, static_cast<int>(battles.size()), messages, missions) + "; the player fought " +
                    std::to_string(figures.battlesFought) + "; " + subsystems.Summary() +
                    "; refused by rule: " + CRefusalCheck::Summary();
  return figures;
}

// The scenarios' section names; empty for the free game.
const std::vector<std::string> kGames = {"", "GovernorsTrust", "MerchantOfCuracao", "SpanishMain"};

// The program stands for the suite's runs and goes with it.
class YearRunSuite : public ::testing::Test {
 public:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

class YearRun : public YearRunSuite, public ::testing::WithParamInterface<std::string> {};

TEST_P(YearRun, ChecksEveryDayAndRoundTrips) {
  const std::string& game = GetParam();
  const SRunFigures figures = RunYear(game, false);
  std::printf("year run %s: %s\n", game.empty() ? "free game" : game.c_str(), figures.summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Games, YearRun, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return info.param.empty() ? std::string("FreeGame") : info.param; });

class YearRunDeterminism : public YearRunSuite {};

TEST_F(YearRunDeterminism, ASecondRunOfTheFreeGameGivesTheSameImages) {
  const SRunFigures first = RunYear("", true);
  const SRunFigures second = RunYear("", true);
  for (int day : {180, kDays}) EXPECT_TRUE(first.images.at(day) == second.images.at(day)) << "day " << day;
}

// The refusal check catches a caller's fault in the running game: the withdrawn letter of marque
// posted with the nation where the book reads a subject handle, as the trader once posted it,
// fails the day with the book's name, the reason and the case.
TEST_F(YearRunDeterminism, APlantedMessageWithItsNationInArgumentOneFailsTheRefusalCheck) {
  CRefusalCheck refusals;
  CYearRun run;
  run.StartNewGame();
  run.RunDay();
  EXPECT_EQ(refusals.Check(), std::vector<std::string>{});
  ASSERT_NE(GetTraderSeams().news, nullptr);
  GetTraderSeams().news->AddMessage(51, 2, -1, -1);
  run.RunDay();
  std::vector<std::string> failures;
  refusals.CheckInto(run.Day(), failures);
  EXPECT_EQ(failures, std::vector<std::string>{"day 2: the MessageSystem refused 1 time(s): argument 2 or 3 is no nation; "
                                               "first case: kind 51 (2, -1, -1)"});
}

// The free game's image of its last day, for its damaged copies below: one test runs the year
// and writes it, ctest runs that test before the copies' (a fixture, tests/CMakeLists.txt), and
// they share it.
std::filesystem::path LastImageFile() { return BinaryPath("year-run/free-game-last-day.cv2"); }

class YearRunLastImage : public YearRunSuite {};

TEST_F(YearRunLastImage, TheFreeGamesLastImageIsWrittenForItsDamagedCopies) {
  const SRunFigures figures = RunYear("", true);
  ASSERT_FALSE(HasFailure());
  const std::vector<uint8_t>& image = figures.images.at(kDays);
  std::filesystem::create_directories(LastImageFile().parent_path());
  std::ofstream out(LastImageFile(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  EXPECT_TRUE(out.good()) << LastImageFile();
}

// The image the test above wrote, when it is newer than this program; otherwise (a case run on
// its own, or a program built again since) a run of the year.
std::vector<uint8_t> LastImage() {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(LastImageFile(), error);
  if (!error && written > std::filesystem::last_write_time("/proc/self/exe")) {
    std::ifstream in(LastImageFile(), std::ios::binary);
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.good() || in.eof()) {
      CYearRun::Program();
      return image;
    }
  }
  return RunYear("", true).images.at(kDays);
}

// Each load reads the game's static data again, which takes most of its time: the 300 damaged
// copies are shared out over cases that ctest runs side by side.
class YearRunDamaged : public YearRunSuite, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(YearRunDamaged, CopiesOfTheLastImageLoadOrAreRefused) {
  const std::vector<uint8_t> image = LastImage();
  ASSERT_FALSE(HasFailure());
  CRandom random;
  random.Seed(kSeed + GetParam());
  ExpectDamagedImagesLoadOrAreRefused(image, 100, random, LoadImage);
}

INSTANTIATE_TEST_SUITE_P(Thirds, YearRunDamaged, ::testing::Values(1u, 2u, 3u));

TEST_F(YearRunDeterminism, TheRunsCoverEveryShippedScenario) {
  const std::vector<std::string> shipped = CYearRun::Scenarios();
  EXPECT_EQ(std::vector<std::string>(kGames.begin() + 1, kGames.end()), shipped);
}

}  // namespace
