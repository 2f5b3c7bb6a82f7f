#pragma once
// The ship-list tab of the control interface: up to ten ships as small panels in two rows of
// five, each with bars of hull, cannons and crew, its type's animation, a state sign and a
// tooltip. Mode 1 shows one convoy's ships, mode 2 the fighting ships of both sides of a played
// sea battle over their flags, mode 3 the player's ships lying in a town (one panel per type
// when there are more than ten). A click selects a ship: the host shows it and the selection
// manager selects it. In convoy mode the escort sign of a panel switches the ship's escort flag.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CControlInterface;
class CDynamicImg;
class CProgressBarEx;
class CSeaBattle;
class CShipBase;
class CShipLocal;
class CStaticEx;
namespace NPlexa {
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

struct ShipInfoSlot {
  NPlexa::CDrawable* panel = nullptr;
  CSchiffHandle ship;
  // The slot of the ship in the sea battle (mode 2), 255 for none.
  uint8_t battleSlot = 255;
  std::array<CProgressBarEx*, 3> bars{};
  CStaticEx* symbol = nullptr;
  std::array<NPlexa::CStatic*, 5> signs{};
  NPlexa::CTextBox* countText = nullptr;
  int32_t shownType = -1;
  uint8_t pinned = 0;
  int32_t count = 0;
};

class CInterfaceSchiffe : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_SCHIFFE_800x600.screen";
  static constexpr const char* kPanelFile = "SMALL_SCHIFF_INFO_800x600.screen";
  static constexpr int kSlots = 10;
  static constexpr int kPerRow = 5;
  enum EMode : int32_t { kNoMode = 0, kConvoyMode = 1, kBattleMode = 2, kTownMode = 3 };
  enum ESign : int { kSignEscort = 0, kSignBoarded = 1, kSignSunk = 2, kSignFleet = 3, kSignRepair = 4 };

  CInterfaceSchiffe();
  ~CInterfaceSchiffe() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetHost(CControlInterface* host) { m_host = host; }
  void SetConvoy(CConvoyHandle convoy);
  void SetTown(CStadtHandle town);
  void SetBattle(CBattleHandle battle);
  void SetMode(int32_t mode);
  void DeselectEntry();
  void OnShipSelected(CSchiffHandle ship);
  void ReleasePortraits();
  void SelectEntry(int slot, bool notify);
  void OnEntryClicked(int slot);

  int32_t GetMode() const { return m_mode; }
  int GetSelected() const { return m_selected; }
  const ShipInfoSlot& GetSlot(int i) const { return m_slots[size_t(i)]; }
  // The sea-battle ship of a slot, looked up in the battle; null when none.
  CShipLocal* GetBattleShip(int slot) const;
  // The flag picture of a battle's side (empty for none).
  static std::string BattlePortraitName(CBattleHandle battle, int side);

  // An enemy panel clicked in a battle: (ship, its sea-battle ship).
  sigc::signal<void(CSchiffHandle, CShipBase*)> SignalEnemyShip;

 private:
  void FillSlot(int i);
  std::u16string TooltipText(int i) const;
  void LoadBattlePortraits();
  void ShowSlotBackgrounds(bool show);
  void ShowHint(bool show);
  void HandleEscortSpot(int slot, bool click);
  CSeaBattle* Battle() const;
  bool IsShown(int slot) const;

  NPlexa::CDrawable* m_template = nullptr;
  std::array<ShipInfoSlot, kSlots> m_slots;
  CConvoyHandle m_convoy;
  CStadtHandle m_town;
  CBattleHandle m_battle;
  CStaticEx* m_selectionFrame = nullptr;
  CStaticEx* m_hoverFrame = nullptr;
  int m_selected = -1;
  NPlexa::CPoint m_origin;
  NPlexa::CPoint m_cell;
  NPlexa::CPoint m_selectionOffset;
  NPlexa::CPoint m_hoverOffset;
  CControlInterface* m_host = nullptr;
  int32_t m_mode = kNoMode;
  sigc::connection m_selection;
  NPlexa::CStatic* m_hintBg = nullptr;
  NPlexa::CTextBoxEx* m_hintText = nullptr;
  std::array<CDynamicImg*, kSlots> m_slotBg{};
  bool m_filtering = false;
};
