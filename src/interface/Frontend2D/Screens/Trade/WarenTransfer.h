#pragma once
// The goods transfer page: goods, arms, sailors and settlers move free of charge between two
// convoys lying together (after a boarding, mode 1, or two of the player's convoys in one
// town, mode 2), or between a town's store and a convoy (after a battle at the town, mode 2).
// One list line per goods or cargo kind with the amount on each side, a button per direction
// and a symbol that opens a transfer slider; on the cargo page of two of the player's convoys
// with captains the two captains can be exchanged.

#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Templates/Handles.h"

class CIconButton;
class CRadioButtonGroup;
class CTransferSlider;
namespace NPlexa {
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CWarenTransfer : public CScrollListControl, public ITransferMenuPage, public IGameMenuPage {
 public:
  static constexpr const char* kScreenFile = "WARENTRANSFER_800x600.screen";
  static constexpr const char* kLineFile = "WARENTRANSFER_LINE_800x600.screen";
  static constexpr const char* kCaptainFile = "KAPITAEN_TRANSFER_800x600.screen";
  enum EPage : int32_t { kNoPage = 0, kGoodsPage = 1, kCargoPage = 2 };
  enum EMode : int32_t { kNoMode = 0, kBoardedMode = 1, kTogetherMode = 2 };
  // Cargo kinds: arms and shot as the stores count them, sailors, and settlers by their goods.
  enum ECargo : int32_t { kRoundShot = 2, kChainShot = 4, kCannons = 5, kSailors = 6, kSettlers = 19 };
  static constexpr int32_t kCargoOrder[] = {5, 2, 4, 3, 0, 1, 6, 19};
  // What take-all asks for: every barrel, every tenth of the balls a store can count.
  static constexpr int32_t kAllGoods = 32767, kAllCargo = 3276;

  // A line of the list: its kind (a goods on the goods page, a cargo kind on the cargo page).
  struct SLine : CScrollListEntry {
    int32_t kind = 0;
  };

  CWarenTransfer();
  ~CWarenTransfer() override;

  void SetMode(int32_t mode) override { m_iMode = mode; }
  int32_t GetMode() const { return m_iMode; }
  void SetConvoys(CConvoyHandle left, CConvoyHandle right) override;
  void SetTownAndConvoy(CStadtHandle town, CConvoyHandle right) override;
  CConvoyHandle GetLeftConvoy() const { return m_Left; }
  CConvoyHandle GetRightConvoy() const { return m_Right; }
  CStadtHandle GetTownHandle() const { return m_Town; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override {}
  void ResetControls() override;
  void FillEntry(CScrollListEntry* entry) override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetPage(int32_t page);
  int32_t GetPage() const { return m_iPage; }
  void SetUnits(int32_t n);
  // Whether a goods has units on the left side (1; the town's store without a left convoy),
  // on the right convoy (2) or on either (0).
  bool HasGoods(int32_t selector) const override;
  // In mode 2 with two convoys: asks to close once they no longer lie in one town.
  void CheckTogether();

  // The game menu's transfer window.
  uint32_t GetPartnerHandle(int32_t index) const override;
  void ShowView(int32_t view) override { SetPage(view); }
  int32_t GetAmountStep() const override;
  void SetAmountStep(int32_t step) override { SetUnits(step); }
  void CheckPartners() override { CheckTogether(); }
  int32_t GetMenuMode() const override { return m_iMode; }

  // A kind's move of n shown units (balls in tens on the cargo page).
  void MoveLeftToRight(int32_t kind, int32_t n);
  void MoveRightToLeft(int32_t kind, int32_t n);
  void TakeAll();
  void OpenSlider(int32_t kind);
  void OnSliderValue(int value);
  void OnSliderLeft(int amount);
  void OnSliderRight(int amount);
  void CloseSlider();
  void ExchangeCaptains();

  // The shown amounts of a kind on the left and the right side.
  void GetAmounts(int32_t kind, int32_t& left, int32_t& right) const;
  SLine* FindLine(int32_t kind) const;
  int32_t OpenKind() const { return m_iOpenKind; }
  CTransferSlider* Slider() const { return m_pSlider; }
  NPlexa::CDrawable* CaptainPanel() const { return m_pCaptainPanel; }
  bool RemembersHundred() const { return m_bRememberedHundred; }
  CRadioButtonGroup* UnitGroup() const { return m_pUnits.get(); }

 private:
  bool HasLeft() const;
  void AddLine(int32_t kind);
  void Move(int32_t kind, int32_t n, bool toRight);
  void UpdateAddInfo();
  void ShowCapacity(bool shown);
  void ShowCaptainPanel(bool shown);
  void FillCaptains();
  // A release of the slider: the amount toward the right or the left.
  void ReleaseSlider(int amount, bool toRight);
  bool InsideList(const NPlexa::CDrawable& line) const;

  CConvoyHandle m_Left;
  CConvoyHandle m_Right;
  CStadtHandle m_Town;
  int32_t m_iPage = kNoPage;
  std::unique_ptr<CRadioButtonGroup> m_pUnits;
  NPlexa::CTextBoxEx* m_pAddInfo[2] = {nullptr, nullptr};  // left, right
  CTransferSlider* m_pSlider = nullptr;
  NPlexa::CDrawable* m_pCaptainPanel = nullptr;
  int32_t m_iOpenKind = -1;
  CSliderCursor m_Cursor;
  struct SCapacity {
    NPlexa::CTextBox* cannons = nullptr;
    NPlexa::CTextBox* ships = nullptr;
    NPlexa::CStatic* cannonsIcon = nullptr;
    NPlexa::CStatic* shipsIcon = nullptr;
  };
  SCapacity m_Capacity[4];
  int32_t m_iMode = kNoMode;
  bool m_bRememberedHundred = false;
  NPlexa::CDrawable* m_pArea = nullptr;
  NPlexa::CDrawable* m_pTemplate = nullptr;
};

// The game menu's creators of the two transfer pages.
FnMenuPage MakeGoodsTransferPageCreator();
