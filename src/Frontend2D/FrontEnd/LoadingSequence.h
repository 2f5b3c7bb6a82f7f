#pragma once
// The front end's loading sequence: the queue of steps that builds a new game (its stages,
// then the world's 90-day pre-run, then the start of play) or loads a saved one, run from the
// start menu's logic so that the screen is drawn between the steps, with the progress of its
// weighted steps. When the game is ready it hands over to the main game.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CLoadingSequence {
 public:
  // Progress runs from 0 to kProgressMax over the weighted steps.
  static constexpr int32_t kProgressMax = 1000;
  // Real time the steps of one frame may take: the screen is drawn at least this often.
  static constexpr uint32_t kFrameBudget = 25;

  // A new game of the game information's choices, its generators seeded with `seed`.
  void StartNewGame(uint32_t seed);
  // The save game of that name.
  void StartLoad(const std::string& name);
  // Runs steps for up to the frame budget; at the end starts play and selects the main game.
  void Step();
  bool IsRunning() const { return m_uStep < m_Steps.size(); }
  // False after a load that failed (the game is then cleared).
  bool Succeeded() const { return m_bSucceeded; }
  int32_t GetProgress() const { return m_iProgress; }

  // How the sequence ends: by default it starts play, lets the synchronisation object enter
  // the main game and selects the "MainGame" state of the game-state server.
  void SetFinish(std::function<void(bool loaded)> finish) { m_fnFinish = std::move(finish); }

 private:
  // A step runs until its report reaches `last`; its weight counts in the progress.
  struct SStep {
    std::function<int32_t()> run;
    int32_t last;
    int32_t weight;
  };
  void Begin(std::vector<SStep> steps, bool load);
  void End(bool succeeded);

  std::vector<SStep> m_Steps;
  size_t m_uStep = 0;
  int32_t m_iDoneWeight = 0;
  int32_t m_iProgress = 0;
  bool m_bLoad = false;
  bool m_bSucceeded = false;
  std::string m_sName;
  std::function<void(bool)> m_fnFinish;
};

CLoadingSequence& GetLoadingSequence();

// The new game the program starts from the start menu while the front end's menus are not
// there: the set-up choices of the options file, seeded from the clock.
void StartDefaultNewGame();
