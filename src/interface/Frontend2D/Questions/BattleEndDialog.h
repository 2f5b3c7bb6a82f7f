#pragma once
// The small window that sums up what one side of a finished sea battle or automatic battle
// gained or lost: two ship counts, cannons and crew, and a row of up to five goods with their
// amounts under a caption. It only shows; closing it answers the battle's question.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"

class CStaticEx;
struct SBattleResultBlock;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CBattleEndDialog : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "SCHLACHT_ENDE_DIALOG_800x600.screen";
  static constexpr size_t kMaxGoods = 5;

  CBattleEndDialog();
  ~CBattleEndDialog() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetShipCounts(int32_t first, int32_t second);
  void SetCannons(int32_t cannons);
  void SetCrew(int32_t crew);
  void SetCaption(const std::u16string& text);
  void AddGood(uint8_t goods, int32_t amount);
  // The height applied: at most 500, snapped up to 225 + k x 75.
  int SetHeight(int height);
  void LayoutEntries();
  // Fills the dialog from a side's result block: the four numbers and the largest goods.
  void Fill(const SBattleResultBlock& block);

  // The snapped height of a requested one.
  static int SnapHeight(int height);
  // The goods of a result block that are not 0, largest amount first, of equal amounts the
  // higher goods id first.
  static std::vector<std::pair<uint8_t, int32_t>> OrderLoot(const SBattleResultBlock& block);

  size_t GoodsCount() const { return m_entries.size(); }
  uint8_t GoodsAt(size_t i) const { return m_entries[i].goods; }
  CStaticEx* SymbolAt(size_t i) const { return m_entries[i].symbol; }
  NPlexa::CTextBoxEx* AmountAt(size_t i) const { return m_entries[i].amount; }
  NPlexa::CTextBox* ValueBox(int i) const { return i >= 0 && i < 4 ? m_values[i] : nullptr; }

 private:
  struct SEntry {
    CStaticEx* symbol = nullptr;
    NPlexa::CTextBoxEx* amount = nullptr;
    uint8_t goods = 0;
  };
  void SetValue(int box, int32_t value);
  void DestroyEntries();

  std::vector<SEntry> m_entries;
  NPlexa::CDrawable* m_marker = nullptr;
  CStaticEx* m_goodsTemplate = nullptr;
  NPlexa::CTextBoxEx* m_amountTemplate = nullptr;
  NPlexa::CStatic* m_background = nullptr;
  NPlexa::CButton* m_closeButton = nullptr;
  NPlexa::CTextBox* m_values[4] = {};
};
