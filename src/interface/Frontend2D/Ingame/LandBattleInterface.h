#pragma once
// The bar's panel during a land battle, in the control interface's place: one small panel for
// each of the player's units (up to ten, two rows of five) with the soldier's figure, its men
// and a selection mark, or a grave once the unit has fallen; a strength panel comparing both
// armies; and three command tabs in the bar's button column: select the sabre bearers, select
// the musketeers, flee. Selecting a panel sets its soldier's selected flag, which the battle's
// ground clicks order; a double click centres the town view on the soldier. The only command
// it gives the battle is the retreat.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"

class CInterfaceCreature;
class CLandBattle;
class CSoldierWalker;
namespace NPlexa {
class CStatic;
class CTextBox;
}  // namespace NPlexa

class CLandBattleInterface : public CBarLandBattle {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_LANDSCHLACHT_800x600.screen";
  static constexpr const char* kSoldierFile = "INTERFACE_SOLDAT_800x600.screen";
  static constexpr int kPanels = 10;
  static constexpr int kPerRow = 5;
  // The command tabs.
  enum : int { kTabMuskets = 50, kTabSabres = 60, kTabFlee = 70 };
  // The soldier walker types of the player's sabre and musket units.
  enum : uint8_t { kSabreWalker = 36, kMusketWalker = 37, kTownSabreWalker = 38 };
  // The strength panel's boxes: side 0 the attackers (the player), side 1 the town.
  enum EStrength : int {
    kAttackerSabreUnits, kDefenderSabreUnits, kAttackerMusketUnits, kDefenderMusketUnits, kAttackerSabreHealth,
    kDefenderSabreHealth, kAttackerMusketHealth, kDefenderMusketHealth, kStrengthBoxes
  };

  struct SUnitPanel {
    NPlexa::CDrawable* screen = nullptr;
    NPlexa::CTextBox* health = nullptr;
    NPlexa::CStatic* textBg = nullptr;
    CInterfaceCreature* figure = nullptr;
    CSoldierWalker* walker = nullptr;
    uint8_t selected = 0;
    NPlexa::CTextBox* mark = nullptr;
    NPlexa::CStatic* grave = nullptr;
  };

  CLandBattleInterface();
  ~CLandBattleInterface() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetBattle(CBattleHandle battle) override;
  void CreateCommandButtons() override;
  void SetStrengthPanel(int32_t side, int32_t sabreUnits, int32_t musketUnits, int32_t sabreHealth,
                        int32_t musketHealth) override;

  void SelectPanel(int panel);
  // -1: every panel.
  void DeselectPanel(int panel);
  void SelectByKind(uint8_t walkerType);
  void OnPanelClick(int panel);
  void OnPanelDoubleClick(int panel);
  void SelectSabres();
  void SelectMuskets();
  void Flee();
  void OnRetreat();

  CBattleHandle GetBattle() const { return m_battle; }
  const SUnitPanel& Panel(int i) const { return m_panels[size_t(i)]; }
  NPlexa::CTextBox* StrengthBox(int i) const { return i >= 0 && i < kStrengthBoxes ? m_strength[size_t(i)] : nullptr; }

  sigc::signal<void(CSoldierWalker*)> SignalUnitSelected;
  sigc::signal<void(CSoldierWalker*)> SignalUnitDeselected;

 private:
  CLandBattle* Battle() const;
  // The battle's soldiers leave the view: every panel lets go of its soldier at once.
  void ReleaseWalkers();
  void DisconnectBattle();
  void UpdatePanel(SUnitPanel& panel);
  void SetSelected(SUnitPanel& panel, bool selected);
  bool PanelUsable(int panel) const { return panel >= 0 && panel < kPanels && m_panels[size_t(panel)].walker; }

  std::array<SUnitPanel, kPanels> m_panels{};
  CBattleHandle m_battle;
  NPlexa::CDrawable* m_soldierTemplate = nullptr;
  std::array<NPlexa::CTextBox*, kStrengthBoxes> m_strength{};
  sigc::connection m_unitsChanged, m_retreat, m_leaving;
  bool m_filtering = false;
};
