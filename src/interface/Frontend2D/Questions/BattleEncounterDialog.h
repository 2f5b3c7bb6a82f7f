#pragma once
// The window behind the battle questions that compares both sides before the player decides:
// names, flags, fighting ships, cannons, sailors or the defences of a town or a hideout, the
// player's standing with the other side's nation and a line on the situation. It changes
// nothing: the question store gives it its buttons and answers through them. One class serves
// four modes, each with its screen file:
//   1 two convoys meet at sea (the other convoy left, the player's right),
//   2 a convoy attacks a town, 3 a convoy attacks a pirates' hideout (the town or island left),
//   4 a smuggler meets a waiting military convoy (the military convoy left).
// The dialog keeps handles only; every fill looks the objects up.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Simulation/Templates/Handles.h"

class CFlag;
class CKonvoi;

class CBattleEncounterDialog : public CGenericDialog {
 public:
  static constexpr const char* kSeaScreen = "SEESCHLACHT_BEGEGNUNGS_DIALOG_800x600.screen";
  static constexpr const char* kTownScreen = "STADTSCHLACHT_DIALOG_800x600.screen";
  enum EMode : int32_t { kNone = 0, kSea = 1, kTown = 2, kIsland = 3, kSmuggler = 4 };
  static constexpr int kSeaRows = 4;
  static constexpr int kTownRowsRight = 3;
  static constexpr int kTownRowsLeft = 2;

  CBattleEncounterDialog();
  ~CBattleEncounterDialog() override;

  // Loads the screen of the mode (mode 0 loads nothing).
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // The values are those of the moment of opening.
  void Update() override {}
  void ResetControls() override;

  // Before Setup.
  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_mode; }
  // Two raw handle values by mode (1, 4: left and right convoy; 2: town and convoy; 3: island
  // and convoy); a value of another type reads as the unset handle. The flag counts in mode 1.
  void Fill(uint32_t first, uint32_t second, uint8_t playerAttacks);
  void ShowFlags();
  void ShowRelation(uint8_t nation);
  void SetConvoyFlag(CConvoyHandle convoy, CFlag* flag);
  static uint8_t CountFightingShips(CConvoyHandle convoy);
  // The key of the situation line of a sea encounter with the other convoy ("" for none).
  static std::string SituationKey(const CKonvoi& other, bool playerAttacks);

  CConvoyHandle LeftConvoy() const { return m_left; }
  CConvoyHandle RightConvoy() const { return m_right; }
  CStadtHandle Town() const { return m_town; }
  CIslandHandle Island() const { return m_island; }
  // The third value of the last Fill.
  uint8_t PlayerAttacks() const { return m_playerAttacks; }

 private:
  bool SeaMode() const { return m_mode == kSea || m_mode == kSmuggler; }
  void FillSea(uint8_t playerAttacks);
  void FillTown();
  void FillIsland();
  // The right side of the town screen: the convoy's name, fighting ships, cannons, sailors.
  void FillAttacker(int32_t sailorsKind);
  void ShowSymbols(bool town);

  CConvoyHandle m_left;
  CConvoyHandle m_right;
  CStadtHandle m_town;
  CIslandHandle m_island;
  int32_t m_mode = kNone;
  uint8_t m_playerAttacks = 0;
};
