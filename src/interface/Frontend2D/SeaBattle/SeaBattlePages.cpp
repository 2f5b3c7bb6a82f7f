#include "Frontend2D/SeaBattle/SeaBattlePages.h"

#include <memory>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"

namespace {
// The hotkey actions of the zoom (Page Up and Page Down by default).
constexpr int32_t kZoomIn = 20, kZoomOut = 21;
// A camera zoomed out further than this opens on the middle of a battle not yet run.
constexpr float kOpeningZoom = 1.01f;

std::unique_ptr<CSeaBattleScreen>& Page() {
  static std::unique_ptr<CSeaBattleScreen> page;
  return page;
}

// While the page is shown the keys zoom it; hidden, they are left to others.
void BindZoomKeys(bool bind) {
  CHotkeyTable* hotkeys = GetHotkeyTable();
  if (!hotkeys) return;
  auto zoom = [](void (CSeaBattleScreen::*step)()) {
    return sigc::slot<int()>([step] {
      CSeaBattleScreen* page = GetSeaBattlePage();
      if (!page || !page->IsShown()) return 0;
      (page->*step)();
      return 1;
    });
  };
  const sigc::slot<int()> none = [] { return 0; };
  const sigc::slot<int()> in = bind ? zoom(&CSeaBattleScreen::ZoomInStep) : none;
  const sigc::slot<int()> out = bind ? zoom(&CSeaBattleScreen::ZoomOutStep) : none;
  hotkeys->SetSlots(kZoomIn, &in, nullptr);
  hotkeys->SetSlots(kZoomOut, &out, nullptr);
}
}  // namespace

CSeaBattleScreen* GetSeaBattlePage() { return Page().get(); }

void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection) {
  std::unique_ptr<CSeaBattleScreen>& page = Page();
  if (!show) {
    if (!page) return;
    BindZoomKeys(false);
    page->DisconnectSelection();
    if (CSeaBattleView* view = page->View()) view->Unbind();
    page->Show(false);
    return;
  }
  if (!page) {
    page = std::make_unique<CSeaBattleScreen>();
    page->Setup(nullptr);
  }
  page->SetBattle(battle);
  page->ConnectSelection(selection);
  BindZoomKeys(true);
  const CSeaBattle* sea = page->Battle();
  if (page->GetViewZoom() > kOpeningZoom && sea && sea->GetBattleTicks() == 0)
    page->CentreOnArena();
  else
    page->CentreOnSteeredShip();
  // The mouse it last saw may have rested at a screen edge in another battle long ago.
  page->SetMousePoint(CGameScreen::MousePointNow());
  page->Show(true);
}

void DestroySeaBattlePage() {
  std::unique_ptr<CSeaBattleScreen>& page = Page();
  if (!page) return;
  BindZoomKeys(false);
  page->Close();
  page.reset();
}

CSchiffHandle GetSeaBattlePlayerShip(CBattleHandle battle) {
  const CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  const CShipLocal* ship = sea ? sea->GetPlayerShip() : nullptr;
  return ship ? ship->GetShipHandle() : CSchiffHandle();
}

CSchiffHandle GetSeaBattleFirstOwnShip(CBattleHandle battle) {
  const CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  for (uint8_t i = 0; sea && i < 10; ++i) {
    const CShipLocal* ship = sea->GetShip(i);
    if (!ship) break;
    if (ship->IsPlayers()) return ship->GetShipHandle();
  }
  return CSchiffHandle();
}
