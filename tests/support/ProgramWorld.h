#pragma once
// The program's components brought up as the entry point brings them up, without a window:
// every subsystem of the world connected for real, the game's data read from its archives.
// New games are built through the synchronisation object's stages as the loading sequence runs
// them. Everything is taken down again at the end.

#include <sstream>

#include "Base/EngineHost.h"
#include "Simulation/GameInfo.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"

class CProgramWorld {
 public:
  CProgramWorld() {
    m_bEngine = StartEngine();
    NKestrand::ExecuteInitialization(m_Progress);
  }
  ~CProgramWorld() {
    GetSynchronisation().ResetGame();
    GetGameInfo().Reset();
    NKestrand::ExecuteFinalization(m_Progress);
    if (m_bEngine) StopEngine();
  }
  CProgramWorld(const CProgramWorld&) = delete;
  CProgramWorld& operator=(const CProgramWorld&) = delete;

  // The stages of a new game of the seed (the game information's choices as they stand).
  static void RunStages(uint32_t seed) {
    CSynchronisation& sync = GetSynchronisation();
    sync.SetNewGameSeed(seed);
    while (sync.NewGameStep() != CSynchronisation::kNewGameDone) {
    }
  }
  // The pre-run of 90 days, then the start of play.
  static void PreRunAndStart() {
    CSynchronisation& sync = GetSynchronisation();
    while (sync.PreRunStep() < 25) {
    }
    sync.StartPlay();
  }
  static std::vector<uint8_t> SaveImage() {
    return MemStream::SaveTwoPass([](MemStream& stream) { GetSynchronisation().SaveToStream(stream); });
  }

  bool engine() const { return m_bEngine; }

 private:
  std::ostringstream m_Progress;
  bool m_bEngine = false;
};
