#pragma once
// The gameplay page, in the start menu and over a running game: five switches (tooltips,
// videos, ship information, pausing the game for the route editor, map scrolling at the
// screen's edges), the difficulty and the player's logo. The switches write the options at
// once and the difficulty goes to the world at once; the logo chosen is taken when the page is
// left: remembered for the next new game, and over a running game written as the game's flag
// and shown at once on the bars and the chart.
//
// The logos are the 36 default logos of the archives and the player's own 96 x 64 bitmaps of
// the user's logo folder (user files of at most 1 MiB whose names could be saved under).

#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ValueSpinner.h"

class CDynamicImg;
class CIconButton;
class CMainMenu;
namespace NPlexa {
class CButton;
class CTextBox;
}  // namespace NPlexa

class CGameplayOptions : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "OPTIONEN_GAMEPLAYEINSTELLUNGEN_800x600.screen";
  static constexpr int32_t kDefaultLogos = 36;
  static constexpr int kLogoWidth = 96, kLogoHeight = 64;
  static constexpr uint32_t kFadeMilliseconds = 400;
  enum ESwitch { SWITCH_TOOLTIPS, SWITCH_VIDEOS, SWITCH_SHIP_INFO, SWITCH_PAUSE, SWITCH_MAP_SCROLLING, SWITCH_COUNT };

  explicit CGameplayOptions(CMainMenu* menu);
  ~CGameplayOptions() override;

  // Lists the logos, loads the screen and binds its controls (the CreateControl exception for
  // a missing or mistyped one); the page opens on the chosen logo, or on the running game's
  // flag.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // While shown: the switches as the options hold them.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void OnSwitchToggled(int which, bool on);
  void OnLevelChanged(int level);
  void ShowDifficultyHelp();
  void ShowLogoHelp();
  void NextLogo();
  void PreviousLogo();
  // Switches on but the pause, level 1 (when the game lets it change), the first logo (or the
  // running game's flag).
  void ResetToDefaults();
  // The logo shown becomes the chosen one; over a running game it is written as the game's flag
  // ("0.bmp" of the run folder) and shown wherever the flag is. A logo that cannot be written is
  // logged and the choice stays as it was.
  void WriteLogo();

  // The 36 default logos, then the own logos of the logo folder in name order.
  static void ListLogos();
  static const std::vector<std::string>& LogoList();
  // The option byte of a switch.
  static uint8_t& SwitchByte(int which);

  int32_t LogoIndex() const { return m_logoIndex; }
  CValueSpinner& LevelChooser() { return m_level; }
  NPlexa::CButton* Switch(int which) const { return m_switches[which]; }
  CDynamicImg* FrontDisplay() const { return m_displays[m_front]; }

 private:
  bool IsInGame() const;
  void ShowLogo(const std::string& file);
  void ShowGameFlag();
  void ShowHelp(const char* caption, const char* text);
  void WriteGameFlag();

  CMainMenu* m_menu;
  NPlexa::CButton* m_switches[SWITCH_COUNT] = {};
  CDynamicImg* m_displays[2] = {};
  int m_front = 0;
  CIconButton* m_logoNext = nullptr;
  CIconButton* m_logoPrevious = nullptr;
  CIconButton* m_helpLevel = nullptr;
  CIconButton* m_helpLogo = nullptr;
  NPlexa::CTextBox* m_levelText = nullptr;
  CValueSpinner m_level;
  int32_t m_logoIndex = 0;
};
