#pragma once
// One fighter's panel during a duel ("FECHTKAMPFINTERFACE_800x600.screen"): the name with a
// rank title, the health bar, the condition bar with the exhaustion sign, and the crew and
// cannons of the fighter's ship, read from the duel element every frame.

#include "Frontend2D/Ingame/GameMenuParts.h"

class CProgressBarEx;
class CStaticEx;
namespace NPlexa {
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CFencingInterface : public CFencerPanelBase {
 public:
  static constexpr const char* kScreenFile = "FECHTKAMPFINTERFACE_800x600.screen";
  static constexpr uint32_t kHealthColour = 0xFFFF1932u, kConditionColour = 0xFF3219FFu;
  static constexpr uint32_t kBlinkColour = 0xFFFF0000u;

  void Setup(NPlexa::CObject* parent) override;
  void SetupCopy(const std::string& copyName, NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // The game menu's call: the duel's battle handle and the side (0 the player).
  void Fill(CBattleHandle battle, int32_t side) override { Fill(side, battle, CSchiffHandle()); }
  void Fill(int32_t side, CBattleHandle battle, CSchiffHandle ship);
  // Finds the eight controls and prepares the bars.
  void Create();

  CProgressBarEx* HealthBar() const { return m_health; }
  CProgressBarEx* ConditionBar() const { return m_condition; }
  NPlexa::CTextBoxEx* NameBox() const { return m_name; }
  NPlexa::CTextBox* CrewBox() const { return m_crew; }
  NPlexa::CTextBox* CannonsBox() const { return m_cannons; }
  CStaticEx* ExhaustionSymbol() const { return m_exhausted; }
  bool IsBlinking() const { return m_blinking; }

 private:
  CProgressBarEx* m_health = nullptr;
  CProgressBarEx* m_condition = nullptr;
  NPlexa::CTextBoxEx* m_name = nullptr;
  NPlexa::CTextBox* m_crew = nullptr;
  NPlexa::CTextBox* m_cannons = nullptr;
  NPlexa::CStatic* m_crewSymbol = nullptr;
  NPlexa::CStatic* m_cannonSymbol = nullptr;
  CStaticEx* m_exhausted = nullptr;
  int32_t m_side = 0;
  CBattleHandle m_battle;
  bool m_blinking = false;
};
