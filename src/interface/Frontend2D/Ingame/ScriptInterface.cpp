// The running game's interface as the mission scripts reach it (missions/ScriptSeams.h),
// connected whenever the interface is part of the program.

#include "Base/SeamLink.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Simulation/Ships/Schiff.h"
#include "missions/ScriptSeams.h"

namespace {
// Returns the current game screen's selection manager, or null while no screen exists; every
// caller below checks for null, so a script call made between games does nothing.
CSelectionManager* Selection() {
  const CGameScreen* screen = GetInGameInterface().Screen();
  return screen ? screen->GetSelectionManager() : nullptr;
}

// Each method looks up the running interface at call time instead of keeping a pointer, so it
// follows screens as they come and go. Without a screen or menu, each one returns the unset
// handle, 0 or false.
class CScriptInterface : public IScriptInterface {
 public:
  int32_t GetViewMode() const override {
    const CGameScreen* screen = GetInGameInterface().Screen();
    return screen ? screen->GetViewMode() : 0;
  }
  bool IsMenuOpen(int32_t menu, int32_t submenu, int32_t subject, int32_t extra) const override {
    const CGameMenu* gameMenu = GetInGameInterface().Menu();
    return gameMenu && gameMenu->IsMenuOpen(menu, submenu, subject, extra);
  }
  CConvoyHandle GetSelectedConvoy() const override {
    const CSelectionManager* selection = Selection();
    return selection ? selection->GetFirstConvoy() : CConvoyHandle();
  }
  // Returns the ship held by the interface bar's control panel, not the selection list itself. It
  // does so only while the first selected ship resolves; any missing link in the chain gives the
  // unset handle.
  CSchiffHandle GetSelectedShip() const override {
    const CSelectionManager* selection = Selection();
    const CGameMenu* menu = GetInGameInterface().Menu();
    if (!selection || !selection->GetFirstShip().Get() || !menu || !menu->GetInterfaceBar()) return CSchiffHandle();
    const CBarControlInterface* control = menu->GetInterfaceBar()->GetControlInterface();
    return control ? control->GetShip() : CSchiffHandle();
  }
  void ClearConvoySelection() override {
    if (CSelectionManager* selection = Selection()) selection->ClearConvoys(true);
  }
  void ClearShipSelection() override {
    if (CSelectionManager* selection = Selection()) selection->ClearShips(true);
  }
  void SetMainMenuStartPage(uint32_t page) override { CMainMenu::SetStartPage(page); }
  // Empties the interface bar's message box. It does nothing while no game screen exists, even if
  // a menu is there.
  void ClearMessagePage() override {
    if (!GetInGameInterface().Screen()) return;
    if (const CGameMenu* menu = GetInGameInterface().Menu(); menu && menu->GetInterfaceBar())
      if (CBarMessageBox* book = menu->GetInterfaceBar()->GetMessageBox()) book->Clear(0, false);
  }
};

CScriptInterface g_Interface;
// Stores g_Interface's address in the script seams' gameInterface slot when this static is
// constructed; g_Interface is defined first, so it exists before the link takes its address.
const TSeamLink<IScriptInterface> g_Link(GetScriptSeams().gameInterface, &g_Interface);
}  // namespace
