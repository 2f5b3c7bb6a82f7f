#pragma once
// Where the seconds of a way into the game go, in real time, for the game's log: from the click
// that starts a new game or loads a saved one (from the start menu or over a running game), each stage (the menu's sequence of planks and
// panels, the work of each weighted step and the hourglass's waiting for it, the game screen
// opening and the game's first frame) with its milliseconds. One line is written when the
// first frame of the game has been drawn.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

class CLoadTimes {
 public:
  using Clock = std::chrono::steady_clock;

  // A way into the game begins: the stages of an earlier one are forgotten.
  void Start(const std::string& what);
  // The stage that ran since the last mark (or the start) ends under that name.
  void Mark(const char* stage);
  // Work done inside the running stage (a step's calls), counted apart under that name and
  // left out of the stage's own time.
  void AddWork(const char* stage, Clock::duration time);
  // The game screen stands (the game state entered, or the game loaded over a running one):
  // the stage ends, and the next frame drawn is the game's first.
  void GameShown();
  // A frame of the game is drawn: after `GameShown` the line goes to the log and the times are
  // forgotten; otherwise nothing happens.
  void FirstFrame();
  bool IsRunning() const { return m_running; }
  // "what: stage 120 ms, ..., first frame 40 ms; 1520 ms from the click".
  std::string Text() const;

  const std::vector<std::pair<std::string, double>>& Stages() const { return m_stages; }

 private:
  std::string m_what;
  std::vector<std::pair<std::string, double>> m_stages;  // milliseconds
  Clock::time_point m_start, m_last;
  Clock::duration m_work{};
  bool m_running = false;
  bool m_shown = false;
};

CLoadTimes& GetLoadTimes();
