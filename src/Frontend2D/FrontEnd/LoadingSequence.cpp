/*
 * Runs loading as a list of steps, each a function whose report climbs towards its last value.
 * Step calls them repeatedly within a frame budget, turns reports into weighted progress, and ends
 * on completion or on a negative report. A new game queues the synchronisation's new-game stages
 * and then the pre-run; a load queues a single load step. On success, End calls the finish
 * callback or enters the main game itself.
 */
#include "Frontend2D/FrontEnd/LoadingSequence.h"

#include <algorithm>

#include "App/SkarnelManager.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Logging.h"
#include "win/Time.h"

namespace {
// The steps' weights on the progress bar: the stages of a new game, the pre-run, a load.
constexpr int32_t kNewGameWeight = 11;
constexpr int32_t kPreRunWeight = 25;
constexpr int32_t kPreRunDone = 25;
constexpr int32_t kLoadWeight = 40;
constexpr int32_t kLoadDone = 40;

void EnterMainGame(bool loaded) {
  CSynchronisation& sync = GetSynchronisation();
  // Only a new game starts play here; a loaded game goes straight into the main game.
  if (!loaded) sync.StartPlay();
  sync.EnterMainGame();
  if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager")) server->SelectClient("MainGame");
}
}  // namespace

CLoadingSequence& GetLoadingSequence() {
  static CLoadingSequence sequence;
  return sequence;
}

void StartDefaultNewGame() {
  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.TakeSetup(GetOptions().Setup());
  GetLoadingSequence().StartNewGame(win::timeGetTime());
}

void CLoadingSequence::StartNewGame(uint32_t seed) {
  GetSynchronisation().SetNewGameSeed(seed);
  NKestrand::Log().Printf(3, "New game (seed %u)\n", seed);
  Begin({{[] { return GetSynchronisation().NewGameStep(); }, CSynchronisation::kNewGameDone, kNewGameWeight},
         {[] { return GetSynchronisation().PreRunStep(); }, kPreRunDone, kPreRunWeight}},
        false);
}

void CLoadingSequence::StartLoad(const std::string& name) {
  m_sName = name;
  // The step captures this and reads m_sName each time it runs, so the name must live in the
  // member.
  Begin({{[this] { return GetSynchronisation().LoadStep(m_sName); }, kLoadDone, kLoadWeight}}, true);
}

void CLoadingSequence::Begin(std::vector<SStep> steps, bool load) {
  // Whatever ran before, the sequence starts from a cleared game at its first stage.
  GetSynchronisation().ResetGame();
  m_Steps = std::move(steps);
  m_uStep = 0;
  m_iDoneWeight = 0;
  m_iProgress = 0;
  m_bLoad = load;
  m_bSucceeded = false;
}

void CLoadingSequence::Step() {
  if (!IsRunning()) return;
  int32_t total = 0;
  // The sum of all weights is the denominator of the progress.
  for (const SStep& step : m_Steps) total += step.weight;
  const uint32_t started = win::timeGetTime();
  // At least one call runs even when the budget is already spent. The loop then continues until 25
  // ms of real time have passed, and the unsigned difference stays correct across a clock wrap.
  do {
    const SStep& step = m_Steps[m_uStep];
    const int32_t report = step.run();
    if (report < 0) {
      End(false);
      return;
    }
    // Reports above last are capped. For example, a step of weight 11 and last 10 that reports 5
    // gives part 11*5/10 = 5; with a total weight of 36, progress is 5*1000/36 = 138.
    const int32_t part = step.weight * std::min(report, step.last) / step.last;
    m_iProgress = (m_iDoneWeight + part) * kProgressMax / total;
    // A step advances only once its report reaches last; until then, the same step is called
    // again.
    if (report >= step.last) {
      m_iDoneWeight += step.weight;
      if (++m_uStep == m_Steps.size()) {
        End(true);
        return;
      }
    }
  } while (win::timeGetTime() - started < kFrameBudget);
}

void CLoadingSequence::End(bool succeeded) {
  m_Steps.clear();
  m_uStep = 0;
  m_bSucceeded = succeeded;
  NKestrand::Log().Printf(3, succeeded ? "Game ready\n" : "Loading failed\n");
  // On failure, progress stays where it stopped and nothing is handed over.
  if (!succeeded) return;
  m_iProgress = kProgressMax;
  if (m_fnFinish)
    m_fnFinish(m_bLoad);
  else
    EnterMainGame(m_bLoad);
}
