#pragma once
// What the main game screen drives when the view changes, in the subsystems that own it: one
// narrow interface each, registered by its owner when it starts (in GetGameScreenPeers()) and
// cleared when it ends. The game screen skips an absent one. The game screen calls them in the
// order of its view switches; what each step shows is the owner's.

#include <cstdint>
#include <functional>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "plexa/Geometry.h"

class CBaseControl;
class CSelectionManager;

// The music and sound-effect managers.
class IGameScreenSound {
 public:
  virtual ~IGameScreenSound() = default;
  virtual void StopMusic(int group, int subCategory, bool fade) = 0;
  virtual void StopAllMusic(bool fade) = 0;
  virtual int GetMusicMode() = 0;
  // Sets the mode and starts its music.
  virtual void StartMusicMode(int mode) = 0;
  virtual bool IsMusicPlaying(int group, int subCategory) = 0;
  virtual void PlayMusic(int group, int subCategory) = 0;
  // The same, starting again whenever it ends (the town's rain).
  virtual void PlayLoopingMusic(int group, int subCategory) { PlayMusic(group, subCategory); }
  virtual void SetEffectScene(int scene) = 0;
  // The music stopped under a video comes back up.
  virtual void ResumeMusic() {}
  // A sound file played once in a group (the characters' spoken lines).
  virtual void PlayFile(int group, const std::string& file, int subCategory, uint32_t delayMs) {
    (void)group, (void)file, (void)subCategory, (void)delayMs;
  }
};

// The game menu with its bars: the interface bar and its minimap, the control interface, the
// ship information and the message box.
class IGameScreenMenu {
 public:
  virtual ~IGameScreenMenu() = default;
  virtual void CloseAll(bool notify) = 0;
  virtual void CreateShipInfo(CBattleHandle battle) = 0;
  virtual void DestroyShipInfo() = 0;
  virtual void ActivateShipInfo(bool active) = 0;
  virtual void ShowTopMenuBar(bool show) = 0;
  virtual void ShowInterfaceBar(bool show) = 0;
  virtual void SetMinimapMode(int mode) = 0;
  virtual void EnableMinimapSwitch(bool enable) = 0;
  virtual void ShowChartOutline(bool show) = 0;
  virtual void SetMessageBoxMode(int mode) = 0;
  // The control interface: its head kind (2 the harbour), the convoy shown, the harbour town.
  virtual int GetControlHeadKind() = 0;
  virtual void SetControlConvoy(CConvoyHandle convoy) = 0;
  virtual void SetControlHarbourTown(CStadtHandle town) = 0;
  virtual void OpenSeaBattlePage(bool harbour) = 0;
  virtual void CloseSeaBattlePage() = 0;
  virtual void ShowFencerPanels(CBattleHandle battle) = 0;
  virtual void HideFencerPanels() = 0;
  virtual void ShowLandBattleInterface(CBattleHandle battle) = 0;
  virtual void CloseLandBattleInterface() = 0;
  virtual void ShowScreenMessage(const char* key) = 0;
  // The top menu bar's buttons of the chart: the in-game main menu and the political map.
  virtual void Lock() = 0;
  virtual void OpenPoliticalMap() = 0;
  // What the game screen's raw input asks: the windows open over the game, whether the bar's
  // tab window exists, and the control interface's battle choice.
  virtual int32_t GetOpenWindowCount() { return 0; }
  virtual bool HasBarTabWindow() { return false; }
  virtual void SelectBattleChoice(int32_t) {}
  // The windows the sea chart's clicks open and the map panel's convoys. The game menu answers
  // them; an owner that does not yet open one leaves it closed.
  virtual void OpenTrade(CStadtHandle) {}
  virtual void OpenTownInfo(CStadtHandle) {}
  // A known pirates' hideout chosen on the chart: its information window.
  virtual CBaseControl* OpenPirateHideoutInfo(CIslandHandle) { return nullptr; }
  virtual void AddMapPanelConvoy(CConvoyHandle) {}
  // The screens the town view's clicks open: the buildings' and the harbour's.
  virtual void OpenBusinessMenu(uint8_t /*kind*/, CHouseHandle) {}
  virtual void OpenResidentialMenu(CHouseHandle) {}
  virtual void OpenWarehouse(CHouseHandle) {}
  virtual void OpenRivalWarehouseInfo() {}
  virtual void OpenSpecialBuildingInfo(uint8_t /*kind*/, CHouseHandle) {}
  virtual void OpenMarket() {}
  virtual void OpenPub() {}
  virtual void OpenShipyard() {}
  virtual void OpenChurch() {}
  virtual void OpenGovernorPalace() {}
  virtual CBaseControl* OpenPlayerPalace() { return nullptr; }
  virtual void OpenConstructionMenu(bool /*needLicence*/) {}
  virtual CBaseControl* OpenShipTransfer(CStadtHandle, CConvoyHandle) { return nullptr; }
  virtual void ShowRepairNotice() {}
  // A convoy or ship of the harbour scene clicked; select for a plain left click.
  virtual void OnHarbourObjectClicked(uint32_t /*handle*/, bool /*select*/) {}
};

// The top menu bar over the game view.
class IGameScreenTopBar {
 public:
  virtual ~IGameScreenTopBar() = default;
  virtual void RemoveFunctionButtons() = 0;
  virtual void AddFunctionButton(int id, const std::u16string& tooltip, int icon, int flag, std::function<void()> onClick) = 0;
  virtual void ShowTownPanel(bool show, CStadtHandle town) = 0;
  virtual void EnableButtons(bool enable) = 0;
};

// The town page with the town view.
class IGameScreenTown {
 public:
  virtual ~IGameScreenTown() = default;
  virtual bool HasPage() = 0;
  // Made on first need; shown with the selection, or left and hidden with its scene released.
  virtual void ShowPage(bool show, CStadtHandle town, CSelectionManager* selection) = 0;
  // The page alone, its scene kept as it stands (the in-game main menu covers the game and
  // gives it back).
  virtual void ShowPageOnly(bool) {}
  virtual void DestroyPage() = 0;
  virtual void Activate(CStadtHandle town) = 0;
  virtual void ClearTransparency() = 0;
  virtual void Repopulate() = 0;
  // The game screen's raw input for the town view: input on or off (the locks), the mouse
  // point, the wheel, drag scrolling.
  virtual void SetInputEnabled(bool) {}
  virtual void SetMousePoint(const NPlexa::CPoint&) {}
  virtual void OnMouseWheel(int) {}
  virtual void ScrollBy(const NPlexa::CPoint&) {}
  // The 3D object of the harbour scene under the screen point, through the town view's camera:
  // false when there is none (or no harbour scene).
  virtual bool PickHarbourObject(const NPlexa::CPoint&, uint32_t& /*id*/) { return false; }
  // The page's speech bubble shown with the text; false without a page.
  virtual bool ShowSpeech(const std::u16string&) { return false; }
  // The town view centred on a map point (a soldier of the land battle).
  virtual void CentreOnMapPos(float /*x*/, float /*y*/) {}
  // The battle the town page shows (a harbour battle), the unset handle without one.
  virtual CBattleHandle GetPageBattle() { return CBattleHandle(); }
  // The town view centred on the player's ship of the page's harbour battle (battle true), or
  // on the ship of the first selected convoy lying in the harbour.
  virtual void CentreOnSelection(bool /*battle*/) {}
  // The town view centred on the ship in a slot of the page's harbour battle.
  virtual void CentreOnBattleShip(uint8_t /*slot*/) {}
};

// The pages of the played sea battle and of the duel.
class IGameScreenBattle {
 public:
  virtual ~IGameScreenBattle() = default;
  // The sea battle's and the duel's pages: nothing is shown until their screens fill them.
  virtual void ShowSeaBattlePage(bool, CBattleHandle, CSelectionManager*) {}
  // The sea-battle page alone, bound as it is (the in-game main menu covers the game).
  virtual void ShowSeaBattleView(bool) {}
  virtual void DestroySeaBattlePage() {}
  virtual void ShowDuelPage(bool, CBattleHandle) {}
  virtual bool IsDuelFinished() { return false; }
  virtual void DestroyDuelPage() {}
  // The duel page's view alone (the in-game main menu covers the game), its start step (the
  // help or the countdown), and whether the game has a duel page at all.
  virtual void ShowDuelView(bool) {}
  virtual void BeginDuel() {}
  virtual bool HasDuelPage() { return false; }
  // The player's ship of the battle's sea battle, the unset handle without one; the first of
  // the player's ships in its places 0 to 9.
  virtual CSchiffHandle GetPlayerShip(CBattleHandle) { return CSchiffHandle(); }
  virtual CSchiffHandle GetFirstOwnShip(CBattleHandle) { return CSchiffHandle(); }
  // The sea-battle page's camera: on the player's ship, on the ship of a place, at a map point
  // (the minimap's wish).
  virtual void CentreOnPlayerShip() {}
  virtual void CentreOnShip(uint8_t /*slot*/) {}
  virtual void MoveSeaBattleView(int16_t, int16_t) {}
  // A land battle running at the town, and its handle.
  virtual bool FindLandBattleAtTown(CStadtHandle town, CBattleHandle& landBattle) = 0;
  // The sea-battle page's input (the locks), drag scrolling and the player's fire key (the
  // sea battle's FirePlayerShip).
  virtual void SetInputEnabled(bool) {}
  virtual void ScrollBy(const NPlexa::CPoint&) {}
  virtual void FirePlayerShip() {}
};

struct SGameScreenPeers {
  IGameScreenSound* sound = nullptr;
  IGameScreenMenu* menu = nullptr;
  IGameScreenTopBar* topBar = nullptr;
  IGameScreenTown* town = nullptr;
  IGameScreenBattle* battle = nullptr;
};

SGameScreenPeers& GetGameScreenPeers();
