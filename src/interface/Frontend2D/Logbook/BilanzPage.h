#pragma once
// The logbook's balance page: the player's balance sheet (13 categories, the sum of the last
// days and the forecast, with their totals) or, switched by one button, the running loans
// with their sum.

#include <array>
#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/BaseControl.h"

class CBilanzKredite;
namespace NPlexa {
class CButton;
class CTextBoxEx;
}  // namespace NPlexa

class CBilanzPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "BILANZ_PAGE_800x600.screen";
  static constexpr const char* kInfoFile = "BILANZ_INFO_PAGE_800x600.screen";
  static constexpr int32_t kTabKey = 1092;
  static constexpr const char* kTabCaption = "IDT_LOG_BILANZ";
  enum EView : int32_t { kNone = -1, kBalance = 0, kLoans = 1 };
  static constexpr int kRows = 14;
  // The category each row of the sheet shows; row 13 holds the totals.
  static constexpr uint8_t kRowCategory[13] = {5, 4, 2, 3, 0, 1, 8, 6, 7, 9, 10, 11, 12};

  CBilanzPage();
  ~CBilanzPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void OnShow() override;
  void OnHide() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetView(int32_t view);
  int32_t GetView() const { return m_view; }
  CBilanzKredite* Loans() const { return m_loans.get(); }
  NPlexa::CButton* LoansButton() const { return m_loansButton; }
  NPlexa::CTextBoxEx* Cell(int row, int column) const { return m_cells[size_t(row)][size_t(column)]; }

 private:
  CBaseControl* SubPage(int32_t view) const;

  int32_t m_view = kNone;
  std::unique_ptr<CBaseControl> m_info;
  std::unique_ptr<CBilanzKredite> m_loans;
  std::array<std::array<NPlexa::CTextBoxEx*, 2>, kRows> m_cells{};
  NPlexa::CButton* m_loansButton = nullptr;
};
