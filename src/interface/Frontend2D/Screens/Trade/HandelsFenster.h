#pragma once
// The trade window: two sides, each a town's market, the player's trading office in it or his
// convoy lying there, and between them per goods the amount on each side and two buttons that
// move goods one way or the other, captioned with the unit price the market asks or pays. Its
// cargo page does the same for arms, ammunition, cannons, sailors and settlers. A press on a
// goods symbol opens a transfer slider on which the player drags an amount and sees the unit
// price and the total. The window prices and moves nothing itself: every price comes from the
// market and every move is one call into the town, office or convoy, and each move that moved
// something tells the missions (OnGameMenu 23 to 26) how much it was.

#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Templates/Handles.h"

class CRadioButtonGroup;
class CStaticEx;
class CTransferSlider;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CHandelsFenster : public CBaseControl, public ITradeMenuPage, public IGameMenuPage {
 public:
  static constexpr const char* kGoodsScreen = "HANDELSFENSTER_800x600.screen";
  static constexpr const char* kCargoScreen = "HANDELSFENSTER_CARGO_800x600.screen";
  static constexpr const char* kSliderKit = "SLIDER_BUILD_KIT_800x600.screen";
  static constexpr int kGoodsRows = 19;
  static constexpr int kCargoRows = 8;
  // The cargo rows: arms and ammunition (shot counted in tens), cannons, sailors, settlers.
  enum ECargo : int { kCutlasses = 0, kMuskets, kRoundShot, kGrapeshot, kChainShot, kCannons, kSailors, kSettlers };
  // Where the cargo page lies in the window.
  static constexpr NPlexa::CPoint kCargoPagePosition{0, 97};
  // The slider's place over a pressed symbol.
  static constexpr NPlexa::CPoint kSliderOffset{-85, -31};
  static constexpr uint32_t kUsableColour = 0xFFFFFFFFu, kUnusableColour = 0x64FFFFFFu;
  // OnGameMenu ids of the moves.
  enum : int32_t { kMenuBuy = 23, kMenuSell = 24, kMenuStore = 25, kMenuLoad = 26 };

  // One row of goods or cargo: its controls, and per side the amount and whether the market
  // is short of it (colours a town's amount); per button the unit price of moving that way.
  struct SRow {
    NPlexa::CButton* button[2] = {nullptr, nullptr};  // 0 moves right to left, 1 left to right
    CStaticEx* symbol = nullptr;
    NPlexa::CTextBox* amountText[2] = {nullptr, nullptr};
    NPlexa::CTextBox* averageText[2] = {nullptr, nullptr};  // goods rows only
    NPlexa::CDrawable* marker = nullptr;                    // goods rows only
    int32_t amount[2] = {0, 0};
    bool shortage[2] = {false, false};
    int32_t price[2] = {0, 0};
    int32_t average[2] = {0, 0};
  };
  struct SSide {
    int32_t kind = 0;  // 0 none, else an ITradeMenuPage::EPartner
    uint32_t handle = 0;
  };

  CHandelsFenster();
  ~CHandelsFenster() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  // The cargo page goes with the goods page.
  void Show(bool visible) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // One side: 0 left, 1 right; a handle that names no object of the kind leaves it empty.
  void SetSide(int32_t side, int32_t kind, uint32_t handle);
  void SetCargoPage(bool cargo);
  void Reset();
  // The side's handle when it holds that kind, else 0xFFFFFFFF.
  uint32_t GetSideHandle(int32_t side, int32_t kind) const;
  void SetUnits(int32_t n);

  // The page of the game menu's trade window.
  void SetTown(CStadtHandle town) override { m_Town = town; }
  CStadtHandle GetTown() const override { return m_Town; }
  void ClearPartners() override { Reset(); }
  void SetPartner(int32_t side, int32_t kind, uint32_t handle) override { SetSide(side, kind, handle); }
  uint32_t GetPartner(int32_t side, int32_t kind) const override { return GetSideHandle(side, kind); }
  bool IsCargoMode() const override { return m_bCargoPage; }
  void SetCargoMode(bool cargo) override { SetCargoPage(cargo); }
  void ShowView(int32_t view) override { SetCargoPage(view == 1); }
  void OnConvoySelected(CConvoyHandle convoy) override;
  int32_t GetAmountStep() const override;
  void SetAmountStep(int32_t step) override { SetUnits(step); }
  int32_t GetMenuMode() const override { return m_bCargoPage ? 1 : 0; }
  int32_t GetMenuHandle(int index) const override;

  // The buttons of a row (its goods or cargo kind) and the transfer slider.
  void OnMoveLeft(int row);
  void OnMoveRight(int row);
  void OpenSlider(int row);
  void OnSliderValue(int value);
  void OnSliderLeft(int amount);
  void OnSliderRight(int amount);
  void CloseSlider();
  // Moves n shown units of the row's kind from one side to the other.
  void Transfer(int from, int to, int row, int32_t n);

  const SRow& GoodsRow(int kind) const { return m_GoodsRows[kind]; }
  const SRow& CargoRow(int kind) const { return m_CargoRows[kind]; }
  const SSide& Side(int side) const { return m_Sides[side]; }
  bool IsCargoPage() const { return m_bCargoPage; }
  int SelectedRow() const { return m_iSelectedRow; }
  bool PricesShown() const { return m_bPricesShown; }
  CTransferSlider* ActiveSlider() const { return m_pSlider[m_bCargoPage ? 1 : 0]; }
  NPlexa::CDrawable* CargoScreen() const { return m_pCargoScreen; }
  CRadioButtonGroup* UnitGroup() const { return m_pUnits.get(); }

 private:
  SRow* Rows() { return m_bCargoPage ? m_CargoRows : m_GoodsRows; }
  int RowCount() const { return m_bCargoPage ? kCargoRows : kGoodsRows; }
  SRow* RowOf(int row);
  void BindRow(SRow& row, int kind, bool cargo);
  void FillGoodsRows(int side);
  void FillCargoRows(int side);
  void UpdateRow(SRow& row, int kind);
  void ShowExtraCargoRows(bool townConvoy, bool townOffice);
  void UpdateCargoInfo();
  void UpdateAddInfo();
  // The unit price (and total) of buying from or selling to the town n shown units of the
  // row's kind on the current page.
  int32_t GetBuyUnitPrice(CStadtHandle town, int kind, int32_t n, int32_t* total) const;
  int32_t GetSellUnitPrice(CStadtHandle town, int kind, int32_t n, int32_t* total) const;
  // The side of a kind (or -1) and the town of the window's sides.
  int FindSide(int32_t kind) const;
  CStadtHandle SidesTown() const;
  CConvoyHandle SidesConvoy() const;
  // A release of the slider: the amount from the giving side (0 left, 1 right) to the other.
  void ReleaseSlider(int amount, int giver);
  void ShowSliderPrices(CTransferSlider& slider, bool shown);

  SSide m_Sides[2];
  CStadtHandle m_Town;
  NPlexa::CDrawable* m_pSymbols[2][3] = {};  // per side: convoy, office, town
  SRow m_GoodsRows[kGoodsRows];
  SRow m_CargoRows[kCargoRows];
  std::unique_ptr<CRadioButtonGroup> m_pUnits;
  CTransferSlider* m_pSlider[2] = {nullptr, nullptr};
  int m_iSelectedRow = -1;
  bool m_bPricesShown = false;
  bool m_bCargoPage = false;
  NPlexa::CDrawable* m_pModal = nullptr;
  NPlexa::CTextBoxEx* m_pAddInfo[2] = {nullptr, nullptr};
  NPlexa::CTextBox* m_pTitle[2] = {nullptr, nullptr};
  CSliderCursor m_Cursor;
  NPlexa::CDrawable* m_pGoodsScreen = nullptr;
  NPlexa::CDrawable* m_pCargoScreen = nullptr;
  NPlexa::CDrawable* m_pSliderKit = nullptr;
  // The cargo page's information: the sailors' and settlers' boxes, the convoy's cannon and
  // crew places.
  NPlexa::CDrawable* m_pSailorsBg = nullptr;
  NPlexa::CDrawable* m_pSettlersBg = nullptr;
  NPlexa::CDrawable* m_pMiniIcon[2] = {nullptr, nullptr};
  NPlexa::CStatic* m_pMiniIconA[2] = {nullptr, nullptr};
  NPlexa::CTextBox* m_pSailorsText = nullptr;
  NPlexa::CTextBox* m_pSettlersText = nullptr;
  NPlexa::CTextBox* m_pConvoyText = nullptr;
  NPlexa::CTextBox* m_pCannonsText = nullptr;
  NPlexa::CTextBox* m_pCrewText[2] = {nullptr, nullptr};
  NPlexa::CDrawable* m_pMessagePos[4] = {};
  uint32_t m_uHighlightColour = 0xFFC02020u;
  uint32_t m_uNormalColour = 0xFF202020u;
};

// The game menu's creator of the trade page.
FnMenuPage MakeTradePageCreator();
