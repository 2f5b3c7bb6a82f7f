#pragma once
// The object that runs the game in real time. Once per frame its step turns the real time
// since the previous frame into game ticks at the chosen speed (at most eight a frame), runs
// them (battles first, then the world tick), keeps the play time, starts automatic saves and
// last carries out the player's orders queued since the previous step. It also owns the game
// speed, pause and resume, the world's pre-run while a new game is loading, and saving and
// loading the whole game.

#include <sigc++/trackable.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Simulation/Random.h"
#include "Simulation/Templates/MemStream.h"
#include "Synchronisation/Action.h"

class CGameInfo;

class CSynchronisation : public sigc::trackable {
 public:
  static constexpr uint32_t kSpeedCount = 4;
  static constexpr uint32_t kSpeedTickLength[kSpeedCount] = {800, 160, 80, 40};
  static constexpr uint32_t kFastForwardTickLength = 8;
  static constexpr uint32_t kMaxTicksPerFrame = 8;
  // 90 days.
  static constexpr uint32_t kPreRunTicks = 23040;
  static constexpr uint32_t kAutoSaveInterval = 600000;
  // The start time of a game when nothing else says so: 1 January 1600.
  static constexpr uint32_t kDefaultStartTime = 149504000;
  // Save games are written with this version and read from it on.
  static constexpr uint32_t kSaveVersion = 2000;
  enum : int32_t { kLineOldVersion = 231, kLineNoTickLength = 236 };

  CSynchronisation();
  CSynchronisation(const CSynchronisation&) = delete;
  CSynchronisation& operator=(const CSynchronisation&) = delete;

  // One frame: ticks, play time, the queued orders.
  void Step();
  // One tick; the last tick of a frame also runs the sea chart's visibility pass.
  void DoTick(bool lastOfFrame);

  // Speed 0-3 (another value selects 0).
  void SetSpeed(uint32_t index);
  void SpeedUp();
  void SpeedDown();
  void SetFastForward(bool on);
  bool IsFastForward() const { return m_bFastForward; }
  uint32_t GetTickLength() const { return m_uTickLength; }

  // Battles: fast ticks of their own length while a battle asks for them.
  void SetBattleFastMode(bool on) { m_bBattleFastMode = on; }
  bool IsBattleFastMode() const { return m_bBattleFastMode; }
  // A length of 0 is refused: it would stop time instead of speeding it up.
  void SetFastTickLength(uint32_t ms);
  uint32_t GetFastTickLength() const { return m_uFastTickLength; }
  uint32_t GetBattleTickLength() const { return m_uBattleTickLength; }

  void Pause();
  // Refused while a question to the player is pending.
  void Resume();
  bool IsRunning() const { return m_bRunning; }
  bool IsInTick() const { return m_bInTick; }

  uint64_t GetPlayTime() const { return m_uPlayTime; }
  uint32_t GetPlayTimeSeconds() const { return static_cast<uint32_t>(m_uPlayTime / 1000); }

  void ResetAutoSaveTimer() { m_uAutoSaveTimer = ReadClock(); }
  void AutoSave();
  // True when the game was written under the quick save's name.
  bool QuickSave();
  // Each time the loading sequence hands over to the main game: automatic saves every ten
  // minutes from now on (the first ten minutes after this), and the lobby announcement.
  void EnterMainGame();
  uint32_t GetAutoSaveInterval() const { return m_uAutoSaveInterval; }

  // The engine scene's due-step query (its answer is not needed) and frame update.
  void UpdateScene();

  // A loading step (progress 0-25): runs the world ahead, 32 ticks at a time, until it is 90
  // days past the game's start time.
  int32_t PreRunStep();
  bool IsPreRunning() const;

  // Clears the running game (before a new game or a load, and when the main game is left).
  void ResetGame();

  // A new game, one stage per call (a step of the loading screen): stages 0 to 10 report
  // their number, the call after stage 10 reports 11 (done) and the next starts again.
  static constexpr int32_t kNewGameDone = 11;
  static constexpr uint32_t kNewGameTowns = 81250;
  int32_t NewGameStep();
  // The seed of the world's and this object's generators for the next new game: equal seeds
  // and choices build equal worlds.
  void SetNewGameSeed(uint32_t seed) { m_uNewGameSeed = seed; }
  uint32_t GetNewGameSeed() const { return m_uNewGameSeed; }
  // The start of play after the new game's pre-run: the human player, the messages on, the
  // missions' start, the player's statistics. Nothing when the player exists already.
  void StartPlay();

  // Saves the running game as "<name>.cv2" in the save folder: written to a temporary file
  // that replaces the old save only once complete. False for a name that is not a plain file
  // name, when memory or the file cannot be had, or when the image would be too large to
  // load again; the game goes on either way.
  bool SaveGame(const std::string& name);
  // Loads a save in one call. False when the file cannot be read or its image is damaged;
  // the game is then cleared. Exceptions other than load errors clear the game and go on.
  bool LoadGame(const std::string& name);
  // The same in four steps of the loading screen: 10, 20, 30, then 40 when done, or -1
  // when the load failed (the game is then cleared and the next call starts again).
  int32_t LoadStep(const std::string& name);
  // Reads only the game information of a save into `info` (the save and load screens).
  // False for anything but a readable save of exactly this version.
  bool ReadSaveSummary(const std::string& name, CGameInfo& info, bool writeLogo);
  // The raw image of a save game; reading clears the game first and throws CLoadExeption
  // at the first inconsistency.
  void SaveToStream(MemStream& stream);
  void LoadFromStream(MemStream& stream, bool writeLogo);

  void QueueAction(const CAction& action) { m_Actions.Append(action); }
  const CActionBlock& GetActionQueue() const { return m_Actions; }
  // Drops the queued orders unrun (a game that is left, a test).
  void ClearActionQueue() { m_Actions.Clear(); }

  CRandom& GetRandom() { return m_Random; }

  // The real-time clock in milliseconds (timeGetTime unless a test replaces it).
  uint32_t ReadClock() const { return m_fnClock ? m_fnClock() : DefaultClock(); }
  void SetClockSource(std::function<uint32_t()> clock) { m_fnClock = std::move(clock); }

 private:
  static uint32_t DefaultClock();
  void NormalConversion(uint32_t now);
  void FastConversion(uint32_t now);
  void RunTicks(uint32_t count);
  void UpdatePlayTime();
  void ExecuteActions();
  // Puts the counter into the automatic save name (its first %d).
  std::string AutoSaveName(uint32_t counter) const;
  // The data files a save does not hold, read again before a load.
  static void ReloadStaticData();
  // After a failed load: nothing of the read part of the game is kept.
  void ClearAfterFailedLoad();
  // New-game stage 9: the world's standing game-time events.
  void CreateWorldEvents();

  uint32_t m_uTickLength = kSpeedTickLength[0];
  uint32_t m_uSavedTickLength = 0;
  uint32_t m_uBattleTickLength = 25;
  uint32_t m_uFastTickLength = 25;
  bool m_bFastForward = false;
  uint32_t m_uAutoSaveTimer = 0;
  uint64_t m_uPlayTime = 0;
  uint32_t m_uPlayTimeSample = 0;
  CRandom m_Random;
  CActionBlock m_Actions;
  uint32_t m_uLastTickTime = 0;
  bool m_bRunning = false;
  bool m_bInTick = false;
  bool m_bBattleFastMode = false;
  uint32_t m_uAutoSaveInterval = 0;
  std::string m_sAutoSaveFormat;
  std::function<uint32_t()> m_fnClock;
  // The stage of a new game or a staged load (one runs at a time), and the load's unpacked
  // image.
  int32_t m_iLoadStep = 0;
  uint32_t m_uNewGameSeed = 0;
  std::vector<uint8_t> m_LoadImage;
};

// The object, made at program start.
CSynchronisation& GetSynchronisation();

// The real-time clock sampled at the start of the current step.
uint32_t GetFrameClock();
// How far real time has gone into the next tick (16.16, below 1.0): moving objects on the
// sea chart are drawn between two ticks by it.
uint32_t GetTickFraction();
// The number of the last automatic save (1 at program start; saves count 2, 3, 4, 1, ...).
uint8_t GetAutoSaveCounter();
