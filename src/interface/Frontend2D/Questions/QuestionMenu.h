#pragma once
// What the question store needs of the game menu: its message boxes and the screens it opens
// for a question. The game menu implements it and registers itself with the store
// (CQuestionStore::SetMenu). The openers of screens that later parts of the game menu bring
// (the encounter and troop dialogs, the transfer windows) answer null until they exist: the
// store then treats the screen as one that cannot be opened.

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"

class CArtifactDisplay;
class CBaseControl;
class CBattleEndDialog;
class CGenericDialog;
namespace NPlexa {
class CButton;
}

// The troop dialog of a town battle as the store sees it.
class ITownBattleTroops {
 public:
  virtual ~ITownBattleTroops() = default;
  virtual NPlexa::CButton* GetOkButton() = 0;
  // The musketeers chosen; the rest of the sailors fight with sabres.
  virtual int32_t GetTroops() const = 0;
};

class IQuestionMenu {
 public:
  virtual ~IQuestionMenu() = default;

  virtual void CloseAll(bool refocus) = 0;
  // A question's box or screen is on screen (true) or gone (false).
  virtual void SetQuestionOpen(bool) {}
  // A new modal message box on the menu's stack; the caller adds its buttons.
  virtual CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal) = 0;
  // Closes the box, or the newest one when null.
  virtual void CloseMessageBox(CGenericDialog* box) = 0;

  // The battle-end dialog, made modal and placed; null while one is open.
  virtual CBattleEndDialog* OpenBattleEndDialog() = 0;
  // The open artifact display, or a new one with its close button, modal and placed.
  virtual CArtifactDisplay* ShowArtifacts() = 0;

  // Encounter dialogs (message boxes the store adds its buttons to).
  virtual void SetEncounterFlag(bool) {}
  virtual CGenericDialog* OpenSeaEncounter(CConvoyHandle /*other*/, CConvoyHandle /*player*/, bool /*playerAttacks*/) {
    return nullptr;
  }
  virtual CGenericDialog* OpenSmugglerEncounter(CConvoyHandle, CConvoyHandle) { return nullptr; }
  virtual CGenericDialog* OpenTownAttackEncounter(CStadtHandle, CConvoyHandle) { return nullptr; }
  virtual CGenericDialog* OpenIslandAttackEncounter(CIslandHandle, CConvoyHandle) { return nullptr; }
  virtual void CloseEncounterDialog() {}
  // The troop dialog of a town battle; GetTownBattleTroops is the open one (null for none).
  virtual ITownBattleTroops* OpenTownBattleTroops(CStadtHandle, CConvoyHandle) { return nullptr; }
  virtual ITownBattleTroops* GetTownBattleTroops() { return nullptr; }
  virtual void CloseTownBattleTroops() {}
  // Transfer windows; null when one is open already or the mode cannot be shown.
  virtual CBaseControl* OpenConvoyTransfer(CConvoyHandle, CConvoyHandle, int32_t /*mode*/) { return nullptr; }
  virtual CBaseControl* OpenTownTransfer(CStadtHandle, CConvoyHandle) { return nullptr; }
};
