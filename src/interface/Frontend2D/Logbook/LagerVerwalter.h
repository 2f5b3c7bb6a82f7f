#pragma once
// The warehouse manager: the page on which the player sets the automatic trade of one of his
// trading offices, under the warehouse window's selling and buying tabs. For each of the 19
// tradeable goods the office sells (selling mode) or buys (buying mode) it or not, up to an
// amount and at a price limit, typed into two boxes or dragged on a slider; untraded goods show
// the office's stock and its daily growth. The settings live in the office's trade settings,
// the last price limits in the player's trader.

#include <array>
#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Templates/Handles.h"

class CHotkeyTable;
class CIconButton;
class CKontor;
class CTransferSlider;
namespace NPlexa {
class CButton;
class CEditBox;
class CStatic;
class CTextBoxEx;
}  // namespace NPlexa

class CLagerVerwalter : public CBaseControl, public IOfficeMenuPage {
 public:
  static constexpr const char* kScreenFile = "LAGER_VERWALTER_800x600.screen";
  static constexpr const char* kInputLock = "Warehouse";
  static constexpr int32_t kRows = 19;
  enum EMode : int32_t { kNoMode = -1, kSelling = 0, kBuying = 1 };
  // The page's own key: Tab is taken while the page is set up.
  static constexpr int32_t kTabAction = 88, kTabKey = 9;
  static constexpr uint32_t kTraded = 0xFFFFFFFFu, kUntraded = 0x96FFFFFFu;
  // Where a slider opens, from its row's slider button.
  static constexpr NPlexa::CPoint kSliderOffset{-90, 13};

  struct SRow {
    NPlexa::CEditBox* amount = nullptr;
    NPlexa::CEditBox* price = nullptr;
    CIconButton* goods = nullptr;
    NPlexa::CStatic* mark = nullptr;  // the production mark over the goods' symbol
    NPlexa::CTextBoxEx* stock = nullptr;
    NPlexa::CTextBoxEx* growth = nullptr;
    CIconButton* amountSlider = nullptr;
    CIconButton* priceSlider = nullptr;
  };

  CLagerVerwalter();
  ~CLagerVerwalter() override;

  void SetKontor(CKontorHandle office, CStadtHandle town);
  void SetMode(int32_t mode);
  // The warehouse window's tabs: the office, its town and the tab's mode.
  void ShowOffice(CStadtHandle town, CKontorHandle office, int32_t mode) override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // A focused edit box takes the game's keys away (and the input lock "Warehouse"); losing
  // the focus gives them back.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

  void OnTradeToggled(bool on, int32_t row);
  void OnMinimumStockToggled(bool on);
  void ApplyAmountEdit(int32_t row);
  void ApplyPriceEdit(int32_t row);
  void OnPriceSlider(int32_t row);
  void OnAmountSlider(int32_t row);
  void OnSliderValue(int32_t position);
  void OnSliderDone();

  int32_t GetMode() const { return m_mode; }
  int32_t GetActiveRow() const { return m_activeRow; }
  bool IsAmountSlider() const { return m_sliderKind == 1; }
  int32_t GetStep() const { return m_step; }
  int32_t GetMinimumPrice() const { return m_minimumPrice; }
  bool IsCursorVisible() const { return m_cursor.IsVisible(); }
  const SRow& Row(int32_t i) const { return m_rows[size_t(i)]; }
  CTransferSlider* Slider() const { return m_slider; }
  NPlexa::CButton* MinimumStockButton() const { return m_minimumStock; }
  CHotkeyTable* OwnHotkeys() const { return m_hotkeys.get(); }
  bool HoldsKeys() const { return m_keysTaken; }

 private:
  CKontor* Office() const;
  void FillRows();
  void ShowLimits(int32_t row);
  void ShowRowEditors(int32_t row, bool shown);
  void ShowStockInfo(int32_t row);
  void ShowHint(bool anyEnabled);
  void HideStockInfo(int32_t row);
  void OpenSlider(int32_t row, CIconButton* button, int32_t positions, int32_t position);
  void ApplyRow(int32_t row, bool remember);
  void GiveKeysBack();

  CKontorHandle m_office;
  CStadtHandle m_town;
  std::array<SRow, kRows> m_rows{};
  int32_t m_mode = kNoMode;
  std::unique_ptr<CHotkeyTable> m_hotkeys;
  int32_t m_activeRow = -1;
  CTransferSlider* m_slider = nullptr;
  // 1 while the amount slider is open, 0 for the price slider.
  uint8_t m_sliderKind = 0;
  CSliderCursor m_cursor;
  uint32_t m_rising = 0, m_falling = 0;
  NPlexa::CButton* m_minimumStock = nullptr;
  int32_t m_step = 1;
  int32_t m_minimumPrice = 0;
  int32_t m_positions = 0;
  // A focused box took the game's keys (its lock and the hotkeys).
  bool m_keysTaken = false;
};
