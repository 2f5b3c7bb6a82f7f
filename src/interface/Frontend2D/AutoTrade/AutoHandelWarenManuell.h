#pragma once
// The manual quantities of the route editor: one row per goods of the station's ordered list,
// with an amount and, while the goods is traded with the town's market, a price limit; the same
// rows serve the unload and the load half of the orders, switched by two radio buttons. Values
// are typed, set with a value slider while a row's amount or price button is held, or changed
// for all rows at once. The screen writes into the edited route's goods records and, for price
// limits, into the player's trader; the controller applies the route on OrdersChanged.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"

class CIconButton;
class CTransferSlider;
namespace NPlexa {
class CButton;
class CEditBox;
class CSlider;
class CStatic;
}  // namespace NPlexa

class CAutoHandelWarenManuell : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_MANUELL_800x600.screen";
  static constexpr const char* kRowFile = "AUTOHANDEL_MANUELL_ZEILE_800x600.screen";
  static constexpr const char* kInputLock = "Autohandel";
  static constexpr int32_t kSettlers = 19;
  static constexpr int32_t kMax = CAutoTradeDraftGood::kAsManyAsPossible;
  enum ESide { kUnload = 0, kLoad = 1 };
  enum ESliderMode { kNoSlider = 0, kAmountSlider = 1, kPriceSlider = 2 };

  CAutoHandelWarenManuell();
  ~CAutoHandelWarenManuell() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Removes every row and switches the game's hotkeys on again.
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  void SetTown(CStadtHandle town) { m_town = town; }
  // A row for the goods in front of the row of `before` (at the end without one); a goods that
  // has a row is left alone.
  void AddRow(CAutoTradeDraftGood* good, CAutoTradeDraftGood* before);

  // The side's half of a record: amount, price limit and market flag.
  static int32_t& Amount(CAutoTradeDraftGood& good, int32_t side);
  static int32_t& Price(CAutoTradeDraftGood& good, int32_t side);
  static uint8_t& AtMarket(CAutoTradeDraftGood& good, int32_t side);
  // The all-rows amount steps: up from the maximum to MAX (-1), from MAX to 0, else + step up
  // to the maximum; down from MAX to the maximum, from 0 to MAX, else - step down to 0.
  static int32_t AmountUp(int32_t amount, int32_t maximum, int32_t step);
  static int32_t AmountDown(int32_t amount, int32_t maximum, int32_t step);
  // A typed amount: the MAX text (any case) is -1, else the leading number (0 for none),
  // negative numbers 0.
  static int32_t ParseAmount(const std::u16string& text, const std::u16string& maxText);
  // A typed price: the leading number, negative 0, at most 32,767 (price limits are 16 bits).
  static int32_t ParsePrice(const std::u16string& text);
  // A price limit times the percent, truncated, at most 32,767.
  static int32_t ScalePrice(int32_t price, int32_t percent);
  // The screen's height for the rows' bottom a: 200 up to 200, else in steps of 50, at most 500.
  static int32_t StepHeight(int32_t a);

  // The all-rows operations of the screen's buttons.
  void SelectSide(int32_t index);
  void AmountsUp();
  void AmountsDown();
  void SetPercent(int32_t percent);
  void ToggleAllMarket();
  void OpenAmountSlider(CAutoTradeDraftGood* good);
  void OpenPriceSlider(CAutoTradeDraftGood* good);
  void ApplySliderValue(int32_t value);
  void CloseSlider();

  int32_t Side() const { return m_side; }
  size_t RowCount() const { return m_rows.size(); }
  CAutoTradeDraftGood* RowGood(size_t i) const { return i < m_rows.size() ? m_rows[i].good : nullptr; }
  int32_t AmountMaximum() const { return m_amountMaximum; }
  int32_t AmountStep() const { return m_amountStep; }
  int32_t SliderStep() const { return m_sliderStep; }
  int32_t PriceMinimum() const { return m_priceMinimum; }
  bool IsCursorShown() const { return m_cursorShown; }
  const std::u16string& MaxText() const { return m_maxText; }

  sigc::signal<void(int32_t)> OrdersChanged;

 private:
  struct SRow {
    CAutoTradeDraftGood* good = nullptr;
    NPlexa::CDrawable* row = nullptr;
    NPlexa::CEditBox* amount = nullptr;
    NPlexa::CEditBox* price = nullptr;
    NPlexa::CDrawable* priceBg = nullptr;
    CIconButton* amountButton = nullptr;
    CIconButton* priceButton = nullptr;
    NPlexa::CButton* office = nullptr;  // "AMZ_Lager"
    NPlexa::CButton* market = nullptr;  // "AMZ_Stadt"
    NPlexa::CStatic* picture = nullptr;
  };

  SRow* FindRow(const CAutoTradeDraftGood* good);
  SRow* FindRowOf(const NPlexa::CObject* control);
  void RefreshRow(SRow& row);
  void RefreshRows();
  int32_t LayoutRows(int32_t offset);
  void ResizeScreen(int32_t contentHeight);
  void UpdateScrollBar(int32_t contentHeight);
  void CommitAmount(SRow& row);
  void CommitPrice(SRow& row);
  void SetMarket(SRow& row, bool market);
  bool HasOffice() const;
  void SetPlayerPriceLimit(int32_t good, int32_t side, int32_t price);
  void RestoreCursor();
  void DestroyRows();

  std::vector<SRow> m_rows;
  NPlexa::CDrawable* m_background = nullptr;
  NPlexa::CDrawable* m_posider = nullptr;
  NPlexa::CDrawable* m_scrollClient = nullptr;
  NPlexa::CDrawable* m_rowTemplate = nullptr;
  NPlexa::CSlider* m_scrollBar = nullptr;
  CTransferSlider* m_valueSlider = nullptr;
  CRadioButtonGroup m_sides;
  std::u16string m_maxText;
  int32_t m_side = -1;
  uint16_t m_percent = 100;
  uint16_t m_amountStep = 0;
  uint16_t m_amountMaximum = 0;
  CConvoyHandle m_convoy;
  CStadtHandle m_town;
  int32_t m_scrollOffset = 0;
  // The value slider.
  CAutoTradeDraftGood* m_edited = nullptr;
  int32_t m_sliderMode = kNoSlider;
  int32_t m_priceMinimum = 0;
  int32_t m_sliderStep = 1;
  int32_t m_sliderTop = 0;
  bool m_cursorShown = true;
  CSliderCursor m_cursor;
  bool m_allMarket = false;
  bool m_bFiltering = false;
};
