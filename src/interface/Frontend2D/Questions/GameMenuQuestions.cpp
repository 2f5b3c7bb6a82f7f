/*
 * Forwards each call of the question store's menu interface to the game menu it wraps, in most
 * cases one call each. The battle-end dialog and the artifact display are built here and handed to
 * the menu's window slots, which take ownership. Their buttons only ask the menu to close the
 * slot, so the window is not destroyed inside its own click. ConnectQuestionStore keeps at most
 * one wrapper alive in a function-local static and rewires the store and the menu parts'
 * openQuestion callback on every call.
 */
#include "Frontend2D/Questions/GameMenuQuestions.h"

#include <memory>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/QuestionScreens.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Questions/TownBattleTroops.h"

void CGameMenuQuestions::CloseAll(bool refocus) { m_menu.CloseAll(refocus); }

void CGameMenuQuestions::SetQuestionOpen(bool open) { m_menu.SetQuestionOpen(open); }

CGenericDialog* CGameMenuQuestions::ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                                   bool modal) {
  // Not closed with the menus: a right click or another window must not drop a question.
  return m_menu.ShowMessageBox(caption, text, modal, false);
}

void CGameMenuQuestions::CloseMessageBox(CGenericDialog* box) { m_menu.CloseMessageBox(box); }

// Returns null when the slot is already open, so the caller gets no second dialog and must handle
// null. Unlike ShowArtifacts, the dialog already open is not handed back.
CBattleEndDialog* CGameMenuQuestions::OpenBattleEndDialog() {
  if (m_menu.IsOpen(MENU_WND_BATTLE_END)) return nullptr;
  std::unique_ptr<CBattleEndDialog> dialog = CQuestionScreens::MakeBattleEndDialog();
  // The raw pointer is taken before release() hands ownership to the slot, because the unique_ptr
  // is empty after that.
  CBattleEndDialog* shown = dialog.get();
  // Its close button asks: the dialog goes at the next frame, once the click has returned.
  CGameMenu& menu = m_menu;
  // The lambda captures the menu, not this wrapper, so the close request does not depend on the
  // wrapper, which ConnectQuestionStore can reset while the dialog is still open.
  shown->ConnectCloseRequest([&menu] { menu.RequestWindowClose(MENU_WND_BATTLE_END); });
  m_menu.AttachWindow(MENU_WND_BATTLE_END, dialog.release(), {});
  PlaceDialog(shown, false);
  return shown;
}

CArtifactDisplay* CGameMenuQuestions::ShowArtifacts() {
  // An open display is returned as it is, cast from the slot's window, so repeated calls reuse one
  // display.
  if (m_menu.IsOpen(MENU_WND_ARTIFACTS)) return dynamic_cast<CArtifactDisplay*>(m_menu.Slot(MENU_WND_ARTIFACTS).window);
  CGameMenu& menu = m_menu;
  // Its one button closes it at the next frame, outside the button's own click.
  std::unique_ptr<CArtifactDisplay> display =
      CQuestionScreens::MakeArtifactDisplay([&menu] { menu.RequestWindowClose(MENU_WND_ARTIFACTS); });
  CArtifactDisplay* shown = display.get();
  m_menu.AttachWindow(MENU_WND_ARTIFACTS, display.release(), {});
  PlaceDialog(shown, false);
  return shown;
}

CBaseControl* CGameMenuQuestions::OpenConvoyTransfer(CConvoyHandle first, CConvoyHandle second, int32_t mode) {
  // The constant is passed as the tab the transfer opens on, together with both convoys and the
  // caller's mode, in one brace-initialised argument.
  constexpr int32_t kGoodsTab = 0xBBAA;
  return m_menu.OpenConvoyTransfer({first, second, mode, kGoodsTab});
}

CBaseControl* CGameMenuQuestions::OpenTownTransfer(CStadtHandle town, CConvoyHandle convoy) {
  return m_menu.OpenGoodsTransfer(town, convoy);
}

void CGameMenuQuestions::SetEncounterFlag(bool on) { m_menu.SetEncounterFlag(on); }

CGenericDialog* CGameMenuQuestions::OpenSeaEncounter(CConvoyHandle other, CConvoyHandle player, bool playerAttacks) {
  return m_menu.OpenEncounterSea(other, player, playerAttacks);
}

CGenericDialog* CGameMenuQuestions::OpenSmugglerEncounter(CConvoyHandle military, CConvoyHandle smuggler) {
  return m_menu.OpenEncounterSeaAlt(military, smuggler);
}

CGenericDialog* CGameMenuQuestions::OpenTownAttackEncounter(CStadtHandle town, CConvoyHandle convoy) {
  return m_menu.OpenEncounterTown(town, convoy);
}

CGenericDialog* CGameMenuQuestions::OpenIslandAttackEncounter(CIslandHandle island, CConvoyHandle convoy) {
  return m_menu.OpenEncounterTownAlt(island, convoy);
}

void CGameMenuQuestions::CloseEncounterDialog() { m_menu.CloseBattleEncounter(); }

ITownBattleTroops* CGameMenuQuestions::OpenTownBattleTroops(CStadtHandle town, CConvoyHandle convoy) {
  return m_menu.OpenTownBattleTroops(town, convoy);
}

ITownBattleTroops* CGameMenuQuestions::GetTownBattleTroops() { return m_menu.GetTownBattleTroops(); }

void CGameMenuQuestions::CloseTownBattleTroops() { m_menu.CloseTownBattleTroops(); }

// Each call first undoes the previous connection. Only when both pointers are non-null does it
// make a fresh wrapper around the menu. The static owns that wrapper between calls, and the store
// keeps only a raw pointer to it.
void ConnectQuestionStore(CGameMenu* menu, CQuestionStore* store) {
  static std::unique_ptr<CGameMenuQuestions> connected;
  SGameMenuParts& parts = GetGameMenuParts();
  if (connected) {
    // Cleared before the wrapper goes, so the menu's update cannot open the store through a
    // callback left over from the old connection.
    parts.openQuestion = nullptr;
    // The store is detached and cleared only if it still points at this wrapper. A store already
    // set to another menu is left untouched.
    if (store && store->GetMenu() == connected.get()) {
      store->SetMenu(nullptr);
      // The game screen closes with the running game, whose reset cannot reach a store that
      // is no longer the world's: its questions go now.
      store->Clear();
    }
    connected.reset();
  }
  // A null menu or store only disconnects: no wrapper is made and openQuestion stays null.
  if (!menu || !store) return;
  connected = std::make_unique<CGameMenuQuestions>(*menu);
  store->SetMenu(connected.get());
  // The lambda captures the store pointer, so the store must stay alive until a later call clears
  // openQuestion.
  parts.openQuestion = [store] { store->Open(); };
}
