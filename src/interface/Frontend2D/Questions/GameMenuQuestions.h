#pragma once
// The question store's view of the running game's menu: its message boxes (kept open by the
// menus' closing, so that only an answer closes a question), its closing of everything, its
// question-open flag and its window slots for the battle-end dialog and the artifact display.
// ConnectQuestionStore ties the store to a game menu while the game screen is open.

#include "Frontend2D/Questions/QuestionMenu.h"
#include "plexa/SigC.h"

class CGameMenu;
class CQuestionStore;

class CGameMenuQuestions : public IQuestionMenu, public virtual SigC::Object {
 public:
  explicit CGameMenuQuestions(CGameMenu& menu) : m_menu(menu) {}

  void CloseAll(bool refocus) override;
  void SetQuestionOpen(bool open) override;
  CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal) override;
  void CloseMessageBox(CGenericDialog* box) override;
  // In the menu's window slots, which count, close (right click, CloseAll) and delete them.
  CBattleEndDialog* OpenBattleEndDialog() override;
  CArtifactDisplay* ShowArtifacts() override;
  // After a battle: the two convoys' transfer (mode 1 on the goods tab) and the town's goods.
  CBaseControl* OpenConvoyTransfer(CConvoyHandle first, CConvoyHandle second, int32_t mode) override;
  CBaseControl* OpenTownTransfer(CStadtHandle town, CConvoyHandle convoy) override;
  // The encounter dialogs in the menu's slot, closed only by the store.
  void SetEncounterFlag(bool on) override;
  CGenericDialog* OpenSeaEncounter(CConvoyHandle other, CConvoyHandle player, bool playerAttacks) override;
  CGenericDialog* OpenSmugglerEncounter(CConvoyHandle military, CConvoyHandle smuggler) override;
  CGenericDialog* OpenTownAttackEncounter(CStadtHandle town, CConvoyHandle convoy) override;
  CGenericDialog* OpenIslandAttackEncounter(CIslandHandle island, CConvoyHandle convoy) override;
  void CloseEncounterDialog() override;
  // The troop dialog in the menu's slot, closed only by the store.
  ITownBattleTroops* OpenTownBattleTroops(CStadtHandle town, CConvoyHandle convoy) override;
  ITownBattleTroops* GetTownBattleTroops() override;
  void CloseTownBattleTroops() override;

  CGameMenu& Menu() const { return m_menu; }

 private:
  CGameMenu& m_menu;
};

// The store shows its questions through this game menu and is opened by the menu's update.
// Null for the menu: the game screen closes, and with it the running game's questions go (a
// store of null, gone already, is left alone).
void ConnectQuestionStore(CGameMenu* menu, CQuestionStore* store);
