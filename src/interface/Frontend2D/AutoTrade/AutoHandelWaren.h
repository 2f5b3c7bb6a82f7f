#pragma once
// The station goods window of the route editor: a list of goods shown as a grid of goods
// buttons, two rows of ten. Its owner chooses what the player may do with them: drag goods to
// partner windows, reorder them within the window, or switch single goods on and off for the
// whole route by clicking. The window shows goods records of the edited route; it changes only
// their `excluded` member (by click) and, through its owner, list membership and order.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"
#include "Frontend2D/Drawables/BaseControl.h"

class CIconButton;
namespace NPlexa {
class CDragObject;
}

class CAutoHandelWaren : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_WAREN_800x600.screen";
  static constexpr int32_t kGoods = 20;
  static constexpr int32_t kColumns = 10;
  static constexpr int kStopIcon = 21, kProducedIcon = 20;
  static constexpr int kDragCursor = 157, kNormalCursor = 155;
  static constexpr uint32_t kDragTint = 0x96FFFFFF;

  CAutoHandelWaren();
  ~CAutoHandelWaren() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the window's screen and binds its controls; throws CException
  // "?::CreateControl : Could not load drawable: '%s'" for a goods button that is missing.
  void Setup(NPlexa::CObject* parent) override;
  // A named copy of the loaded window (its control names carry the prefix), bound the same way.
  void CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent) override;
  void Close() override;
  // The grid: entry i at origin + ((w + 1) (i mod 10), (h + 1) (i div 10)), with its symbols.
  void Update() override;
  // Hides the entries' buttons and forgets the entries (the goods records stay).
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Shows the goods in their order, sorted by goods id when the window is not reorderable. At
  // most 20 entries; a record whose goods id is not 0 to 19, or a goods shown already, is left
  // out.
  void SetGoods(const DraftGoodsList& goods);
  void SetGoodsArray(CAutoTradeDraftGood* goods, int32_t count);
  void GetGoods(DraftGoodsList& goods) const;
  void SetDragEnabled(bool enabled);
  // A window whose drops this one takes (only when that window lets goods be dragged).
  void AddPartner(CAutoHandelWaren* partner);

  // The insert index of a point relative to the window: -1 in front of the first goods, else
  // column + 10 x row (the insert marker moves there).
  int32_t InsertIndexAt(NPlexa::CPoint point);
  // A drop (event 28): a goods of a partner asks to move in, or a goods of this window moves
  // within it. Called by the owner's filter, followed by EndDrag of every window.
  void HandleDrop(NPlexa::CEvent* event);
  void EndDrag();

  bool HoldsGood(int32_t good) const;
  size_t EntryCount() const { return m_entries.size(); }
  CIconButton* GoodsButton(int32_t good) const { return good >= 0 && good < kGoods ? m_buttons[size_t(good)] : nullptr; }
  NPlexa::CDrawable* InsertMarker() const { return m_insertMarker; }
  bool IsDragging() const { return m_bDragging; }
  bool IsDropTarget() const { return m_bDropTarget; }

  // Settings, written by the owner.
  bool m_bDragEnabled = false;
  bool m_bReorderable = false;
  bool m_bToggleOnClick = false;
  bool m_bHideStop = false;

  sigc::signal<void(CAutoHandelWaren*, CAutoHandelWaren*, int32_t, int32_t)> DropRequested;
  sigc::signal<void(CAutoTradeDraftGood*)> GoodToggled;
  sigc::signal<void()> OrderChanged;

 private:
  struct SEntry {
    CIconButton* button = nullptr;
    CAutoTradeDraftGood* good = nullptr;
  };

  void BindControls();
  NPlexa::CDrawable* FindOwn(const std::string& name, const char* className);
  void OnGoodClicked(int32_t good);
  void StartDrag(int32_t good);
  void DragOver(NPlexa::CPoint point);
  // Moves the goods' entry behind the entry at the index (to the front for a negative index).
  void MoveEntry(int32_t good, int32_t index);
  int32_t OwnGoodAt(const NPlexa::CObject* target) const;
  bool Inside(NPlexa::CPoint point) const;
  void RemoveFilter();

  std::vector<SEntry> m_entries;
  std::array<CIconButton*, kGoods> m_buttons{};
  NPlexa::CPoint m_origin;
  NPlexa::CPoint m_stopOffset;
  NPlexa::CPoint m_producedOffset;
  NPlexa::CDrawable* m_insertMarker = nullptr;
  std::vector<CAutoHandelWaren*> m_partners;
  std::unique_ptr<NPlexa::CDragObject> m_drag;
  bool m_bDragging = false;
  bool m_bDropTarget = false;
  bool m_bFiltering = false;
};
