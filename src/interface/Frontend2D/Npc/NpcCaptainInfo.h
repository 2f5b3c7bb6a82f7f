#pragma once
// The captain panel of the conversation window: the captain a character offers for hire, his
// name with his level, his wages and his three skills. The window sets the captain and calls
// Update.

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CNpcCaptainInfo : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "NPC_CAPTAIN_INFO_800x600.screen";

  ~CNpcCaptainInfo() override;
  // A screen file that does not load leaves the panel without a screen.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // While shown, the texts of the captain; a captain that is gone leaves them as they are.
  void Update() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetCaptain(CCaptainHandle captain) { m_Captain = captain; }
  CCaptainHandle GetCaptain() const { return m_Captain; }

 private:
  CCaptainHandle m_Captain;
  NPlexa::CTextBoxEx* m_pName = nullptr;
  NPlexa::CTextBox* m_pGold = nullptr;
  NPlexa::CTextBox* m_pBattle = nullptr;
  NPlexa::CTextBox* m_pNavigation = nullptr;
  NPlexa::CTextBox* m_pTrade = nullptr;
};
