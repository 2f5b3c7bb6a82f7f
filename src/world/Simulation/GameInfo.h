#pragma once
// The description of the running game: who plays (names, difficulty, attribute, start
// choices), what (free game or scenario, start time, script folder) and how far (date, gold,
// rank, play time, view, the player's logo). The new-game set-up fills it, every save
// refreshes it and carries it first in the file, and the save and load screens read it from
// a file without loading the game.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

// What the game information reads of the running game's interface before a save. The in-game
// interface connects it when it starts; without it no town is shown, the sea chart stands at
// (0, 0) and nothing is selected.
class IGameInfoView {
 public:
  virtual ~IGameInfoView() = default;
  // The town the town view shows; false while the sea chart is shown.
  virtual bool GetShownTown(CStadtHandle& town) = 0;
  virtual void GetSeaChartPosition(uint16_t& x, uint16_t& y) = 0;
  // The selection's convoy, the unset handle without one.
  virtual CConvoyHandle GetSelectedConvoy() = 0;
};

struct SOptionsSetup;

class CGameInfo {
 public:
  static constexpr const char* kSource = "Simulation/gameinfo";
  enum : int32_t { kLineLogoTooLong = 214, kLineNoLogoMemory = 226, kLineImageTooLong = 239, kLineNoImageMemory = 250 };
  static constexpr uint32_t kBlockVersion = 2001;
  // The largest logo a save may carry; a larger "0.bmp" is not put into a save.
  static constexpr uint32_t kMaxLogoSize = 1048576;
  static constexpr uint32_t kDefaultStartTime = 149504000;  // 1 January 1600
  static constexpr const char* kDefaultScriptFolder = "lua/config/default/";
  static constexpr const char* kLogoFile = "0.bmp";
  // The set-up choices the player may make unless a scenario fixes them.
  enum EChoice : uint8_t { kChoiceNames, kChoiceAttribute, kChoiceStartKind, kChoiceStartTown, kChoiceLevel, kChoiceLogo };

  // The defaults; the date and the selected convoy keep their values.
  void Reset();
  // The choices of the new-game set-up as the options file keeps them, each taken only within
  // its range (the file is the player's, anything may stand in it): a difficulty or start kind
  // above 2 is 2, a start town that is no town number of a new game is the default (-1).
  void TakeSetup(const SOptionsSetup& setup);
  // Before every save: gold and rank of the player's trader, the date, the play time, the
  // shown town or the sea chart's position, the selected convoy.
  void Update();

  // The game-information block of a save game; the logo is "0.bmp" of the run folder.
  void Save(MemStream& stream) const;
  // Reads the block into this object; with writeLogo a logo read is written to "0.bmp" in
  // the run folder. Throws CLoadExeption for an oversized or unallocatable image.
  void Load(MemStream& stream, uint32_t version, bool writeLogo);

  // The view seam (set by the in-game interface; nullptr disconnects).
  static void SetView(IGameInfoView* view);

  uint8_t m_uDay = 1, m_uMonth = 1;
  uint16_t m_uYear = 0;
  std::u16string m_sFirstName;
  std::u16string m_sSurname;
  int32_t m_iGold = 0;
  uint8_t m_uLevel = 0;
  uint8_t m_uRank = 0;
  uint8_t m_uGameKind = 0;  // 0 free game, else the scenario number + 1
  uint8_t m_uAttribute = 0;
  std::string m_sText;  // always empty
  int32_t m_iStartKind = 0;
  int32_t m_iStartTown = -1;  // -1: the first suitable town
  uint32_t m_uStartTime = kDefaultStartTime;
  std::string m_sScriptFolder = kDefaultScriptFolder;
  bool m_bScenario = false;
  uint16_t m_uFencingHelpCount = 0;
  std::vector<uint8_t> m_Logo;
  uint32_t m_uPlayTime = 0;  // seconds
  uint16_t m_uViewX = 0, m_uViewY = 0;
  CConvoyHandle m_SelectedConvoy;
  int32_t m_iTown = -1;  // the shown town's handle value, -1 none
  std::array<bool, 6> m_abChoices{true, true, true, true, true, true};
};

// The running game's information, made at program start.
CGameInfo& GetGameInfo();
