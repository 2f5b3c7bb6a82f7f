#pragma once
// The route editor's console: one marker per station of the edited route, top to bottom in
// route order. A click on a marker selects its station, dragging a marker to another place in
// the console moves the station, dragging it out removes it, and the goods button asks for the
// route's goods. The console keeps no route data: the controller fills it and hears every
// edit through its signals.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CAutoTradeRouteDraft;
class CIconButton;
namespace NPlexa {
class CDragObject;
class CTextBoxEx;
}  // namespace NPlexa

class CAutoHandelConsole : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_CONSOLE_800x600.screen";
  static constexpr size_t kMaxEntries = 16;
  // The hint shows below fewer markers than this.
  static constexpr size_t kHintLimit = 10;
  // Drop index: no place, in front of the first entry.
  static constexpr int32_t kNoDrop = -2;
  static constexpr int32_t kDropFront = -1;
  static constexpr int kDragCursor = 157;
  static constexpr int kNormalCursor = 155;

  struct RouteMarkEntry {
    int32_t stationId = 0;
    CStadtHandle town;
    CIconButton* marker = nullptr;  // destroyed with the entry
  };

  CAutoHandelConsole();
  ~CAutoHandelConsole() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void AddStation(int32_t id, CStadtHandle town);
  void RemoveStation(int32_t id);
  void SetStationMode(int32_t id, int32_t mode);
  void SelectStation(int32_t id);
  // The draft's stations as markers. A draft that does not hold all of its route's stations
  // fixes them: a marker dragged out or to another place then stays and StationEditRefused
  // says so.
  void Fill(const CAutoTradeRouteDraft& draft);

  // The console's screen height for the layout's end y.
  static int32_t PanelHeight(int32_t y);
  // The drop index of a point relative to the console's screen.
  int32_t DropIndexAt(NPlexa::CPoint point) const;

  const std::vector<std::unique_ptr<RouteMarkEntry>>& Entries() const { return m_entries; }
  int32_t GetSelectedId() const { return m_selected ? m_selected->stationId : -1; }
  int32_t GetDropIndex() const { return m_dropIndex; }
  bool IsDragging() const { return m_dragging; }
  CIconButton* MarkerOf(int32_t id) const;

  sigc::signal<void(int32_t)> StationRemoved;
  sigc::signal<void(int32_t, int32_t)> StationMoved;
  sigc::signal<void()> GoodsButtonClicked;
  sigc::signal<void(int32_t)> StationSelected;
  sigc::signal<void()> StationDeselected;
  sigc::signal<void()> StationEditRefused;

 private:
  RouteMarkEntry* Find(int32_t id) const;
  void Layout();
  void OnMarkerToggled(bool on, int32_t id);
  void OnGoodsButton();
  void SwitchOffMarkers(const RouteMarkEntry* except);
  void MoveEntry(int32_t targetIndex, int32_t movedId);
  void StartDrag(RouteMarkEntry& entry, NPlexa::CPoint mouse);
  void EndDrag();
  void DestroyEntry(RouteMarkEntry& entry);

  std::vector<std::unique_ptr<RouteMarkEntry>> m_entries;
  RouteMarkEntry* m_selected = nullptr;
  bool m_dragging = false;
  bool m_stationsFixed = false;
  int32_t m_dropIndex = kNoDrop;
  CIconButton* m_template = nullptr;
  NPlexa::CTextBoxEx* m_hint = nullptr;
  NPlexa::CDrawable* m_goodsButton = nullptr;
  NPlexa::CDrawable* m_dragLine = nullptr;
  NPlexa::CDrawable* m_selectionFrame = nullptr;
  NPlexa::CDrawable* m_background = nullptr;
  std::unique_ptr<NPlexa::CDragObject> m_drag;
  bool m_filterInstalled = false;
};
