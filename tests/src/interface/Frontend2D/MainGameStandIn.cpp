// The interface's tests have no program: a stand-in is their main-game state, made on first use
// as the program's is. It pauses and resumes the game as the program's does and has its display
// size (0: 1024 x 768).

#include "Frontend2D/Drawables/GameStates.h"
#include "Synchronisation/Synchronisation.h"

namespace {
class CMainGameStandIn : public IMainGameState {
 public:
  void ResumeGame() override { GetSynchronisation().Resume(); }
  void PauseGame() override {
    GetSynchronisation().SetFastForward(false);
    GetSynchronisation().Pause();
  }
  bool IsGameRunning() const override { return GetSynchronisation().IsRunning(); }
  int GetDisplaySize() const override { return 0; }
};

const bool g_connected = (GetGameStates().mainGame = []() -> IMainGameState* {
  static CMainGameStandIn state;
  return &state;
}, true);
}  // namespace
