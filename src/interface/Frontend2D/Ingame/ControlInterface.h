#pragma once
// The panel of the interface bar that shows what the player has selected and lets him act on
// it: a head at the top (the convoy's or the ship's summary, one of five layouts) and tab pages
// below it (goods, ships, crew, attack mode). It follows four subjects: a convoy, a ship chosen
// in the ship list, the harbour of a town and a played sea battle; for each it picks the head,
// decides which tabs may be opened and tells the mission scripts what is shown.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Ingame/GameMenuParts.h"

class CDynamicImg;
class CFlag;
class CIconButton;
class CInterfaceAutoHandel;
class CInterfaceAttackModus;
class CInterfaceCrewFracht;
class CInterfaceSchiffe;
class CInterfaceWaren;
class CKonvoi;
class CProgressBarEx;
class CSeaBattle;
class CShipBase;
class CShipLocal;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
}  // namespace NPlexa

class CControlInterface : public CBarControlInterface {
 public:
  static constexpr const char* kScreenFile = "ControlInterface_800x600.screen";
  // Tab keys.
  static constexpr int kGoodsTab = 11;
  static constexpr int kShipsTab = 22;
  static constexpr int kCrewTab = 88;
  static constexpr int kAutoTradeTab = 99;
  static constexpr int kAttackTab = 222;
  // Head kinds.
  enum EHead : int32_t {
    kNoHead = -1,
    kOwnConvoy = 0,
    kOwnShip = 1,
    kHarbourShip = 2,
    kBattleShip = 3,
    kForeignConvoy = 4,
    kHeadKinds = 5
  };
  static const char* const kHeadFiles[kHeadKinds];

  CControlInterface();
  ~CControlInterface() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The bar's side.
  void SetConvoy(CConvoyHandle convoy) override;
  CConvoyHandle GetConvoy() const override { return m_convoy; }
  CSchiffHandle GetShip() const override { return m_ship; }
  void RefreshConvoyTabs() override;
  void SelectBattleChoice(int32_t index) override;
  void ReleaseFlagImages() override;
  int32_t GetHeadKind() const override { return m_headKind; }
  void SetHarbourTown(CStadtHandle town) override;
  void SetSeaBattle(CBattleHandle battle, bool boardingDisabled) override;
  // The route editor of the automatic-trade page.
  bool HasRouteEditor() const override;
  bool RouteEditorTakesRequest(int32_t modalCount) const override;
  void CloseRouteEditor() override;

  // The ship list's side: the ship shown in a ship head, with its sea-battle ship in a battle.
  void SetShip(CSchiffHandle ship, CShipBase* battleShip);
  void SetHeadKind(int32_t kind);
  static bool IsConvoyShowable(const CKonvoi* convoy);
  bool IsPlayerConvoy() const;

  CStadtHandle GetHarbourTown() const { return m_harbourTown; }
  CBattleHandle GetBattle() const { return m_battle; }
  int GetRememberedTab() const { return m_rememberedTab; }
  CInterfaceSchiffe* GetShipList() const { return m_shipList.get(); }
  CInterfaceWaren* GetGoodsPage() const { return m_goods.get(); }
  CInterfaceCrewFracht* GetCrewPage() const { return m_crew.get(); }
  CInterfaceAttackModus* GetAttackPage() const { return m_attack.get(); }
  CInterfaceAutoHandel* GetAutoTradePage() const { return m_autoTrade.get(); }
  CBaseControl* GetHeadController() const { return m_head.get(); }
  CRadioButtonGroup& GetBattleChoices() { return m_ammunition; }
  // The sea-battle ship shown, looked up afresh in its battle; null when it is gone.
  CShipLocal* GetBattleShip() const;

  // The head's parts.
  void ClearHead();
  void CreateHead();
  void UpdateConvoyHead();
  void UpdateShipHead();
  void OnEscortToggled(bool on);
  void ApplyBattleChoice(int index);

 private:
  // The head's controls; each layout binds those it has (a row of the head's layout table).
  struct SHead {
    CProgressBarEx* health = nullptr;
    CProgressBarEx* load = nullptr;
    CDynamicImg* playerFlag = nullptr;
    CFlag* flag = nullptr;
    NPlexa::CButton* escort = nullptr;
    NPlexa::CTextBox* crew = nullptr;
    NPlexa::CTextBox* cannons = nullptr;
    NPlexa::CTextBox* convoySpeed = nullptr;
    NPlexa::CTextBox* speed = nullptr;
    NPlexa::CTextBox* handWeapons = nullptr;
    NPlexa::CTextBox* upkeep = nullptr;
    NPlexa::CTextBox* capacity = nullptr;
    std::array<NPlexa::CTextBox*, 3> ammunition{};
    NPlexa::CTextBox* caption = nullptr;
    NPlexa::CTextBox* place = nullptr;
    NPlexa::CTextBox* activity = nullptr;
    std::array<NPlexa::CStatic*, 5> rank{};
    std::array<NPlexa::CStatic*, 5> morale{};
    std::array<NPlexa::CStatic*, 8> symbols{};
    NPlexa::CStatic* repair = nullptr;
    NPlexa::CTextBox* repairTime = nullptr;
    std::array<CIconButton*, 3> ammunitionButtons{};
    CIconButton* boarding = nullptr;
    NPlexa::CTextBox* boardingCount = nullptr;
  };

  void OnTabChanged(int newKey, int oldKey);
  // Before a mode switch: the tab of the player's own convoy is remembered, every tab disabled
  // and the page closed.
  void LeaveTabs();
  // Only the ship list may be opened.
  void OnlyShipList();
  void BindHead(int32_t kind);
  void ShowRank(const CKonvoi& convoy);
  void ShowMorale(const CKonvoi& convoy);
  void UpdateActivity(const CKonvoi& convoy);
  void UpdateFlag(const CKonvoi& convoy);
  static void SetText(NPlexa::CTextBox* box, const std::u16string& text);

  std::unique_ptr<CInterfaceWaren> m_goods;
  std::unique_ptr<CInterfaceSchiffe> m_shipList;
  std::unique_ptr<CInterfaceCrewFracht> m_crew;
  std::unique_ptr<CInterfaceAttackModus> m_attack;
  std::unique_ptr<CInterfaceAutoHandel> m_autoTrade;
  CConvoyHandle m_convoy;
  CSchiffHandle m_ship;
  CStadtHandle m_harbourTown;
  CBattleHandle m_battle;
  SHead m_h;
  NPlexa::CStatic* m_gapFiller = nullptr;
  CRadioButtonGroup m_ammunition;
  sigc::connection m_ammunitionConnection;
  sigc::connection m_escortConnection;
  int m_rememberedTab = -1;
  std::unique_ptr<CBaseControl> m_head;
  int32_t m_headKind = kNoHead;
  // The shown ship's place in its sea battle, looked up afresh each time (the battle may end).
  CBattleHandle m_battleShipBattle;
  uint8_t m_battleShipSlot = 255;
  bool m_boardingDisabled = false;
};
