/*
 * Shows the stations of an auto-trade route draft as a column of marker buttons copied from a
 * hidden template, with a hint text, a drop line and a selection frame. The controller fills it
 * through Setup, Fill, AddStation, SetStationMode and SelectStation; user actions come back only
 * through the Station and GoodsButtonClicked signals. Setup installs the console as an event
 * filter, and that filter turns a left-button move over a marker into a drag, then turns the drop
 * into a reorder or a removal. The order of m_entries is the display order, and Layout recomputes
 * every position and the panel height after each change.
 */
#include "Frontend2D/AutoTrade/AutoHandelConsole.h"

#include <algorithm>

#include "Base/ProgramObjects.h"
#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/ContextObject.h"
#include "plexa/DragObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// Icon indexes and offsets for the mode marks that SetStationMode puts in the marker's second icon
// slot.
constexpr int kRepairIcon = 23;
constexpr int kSkipIcon = 22;
constexpr NPlexa::CPoint kRepairIconPos{142, 3};
constexpr NPlexa::CPoint kSkipIconPos{137, 5};
// Colour applied to the dragged copy and to each of its looks.
constexpr uint32_t kDragTint = 0x64FFFFFF;
}  // namespace

CAutoHandelConsole::CAutoHandelConsole() = default;

CAutoHandelConsole::~CAutoHandelConsole() {
  // The filter is removed only if Setup installed it and a context still exists.
  if (m_filterInstalled)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  m_drag.reset();
  for (auto& entry : m_entries) DestroyEntry(*entry);
}

void CAutoHandelConsole::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  // The template stays hidden; it serves as the copy source for each marker and as the origin and
  // row height of the layout.
  m_template = FindControl<CIconButton>("AHC_Btn_Tmpl", "CIconButton");
  m_template->Show(false);
  m_hint = FindControl<NPlexa::CTextBoxEx>("AHC_Hinweis", "CTextBoxEx");
  m_hint->Show(true);
  m_hint->SetText(NPlexa::g_pStringMgr->GetText("IDCV_AHC_HINWEIS"));
  auto* goods = FindControl<NPlexa::CButton>("AHC_Btn_Waren", "CIconButton");
  goods->ConnectClicked(sigc::mem_fun(*this, &CAutoHandelConsole::OnGoodsButton));
  m_goodsButton = goods;
  // Unlike the controls found with FindControl, these two are checked here and throw when missing.
  m_dragLine = FindAnyControl("AHC_DragLine");
  if (!m_dragLine) ThrowControlMissing("AHC_DragLine");
  m_selectionFrame = FindAnyControl("AHC_StadtMarkierung");
  if (!m_selectionFrame) ThrowControlMissing("AHC_StadtMarkierung");
  m_dragLine->Show(false);
  m_selectionFrame->Show(false);
  // Optional: Layout resizes it only when it is present.
  m_background = FindAnyControl("AHC_Bg");
  Layout();
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_filterInstalled = true;
  }
}

void CAutoHandelConsole::Close() {
  if (m_filterInstalled) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_filterInstalled = false;
  }
  // Restores the cursor in case a drag was active, and clears the entries before the base class
  // closes.
  SetApplicationCursor(kNormalCursor);
  ResetControls();
  CBaseControl::Close();
}

void CAutoHandelConsole::DestroyEntry(RouteMarkEntry& entry) {
  if (entry.marker) {
    entry.marker->Destroy();
    entry.marker = nullptr;
  }
}

// Cancels any drag in progress before the markers are destroyed, so the drag object does not
// outlive the marker it copied.
void CAutoHandelConsole::ResetControls() {
  if (m_drag) {
    m_drag->CancelDrag();
    m_drag.reset();
  }
  m_dragging = false;
  m_dropIndex = kNoDrop;
  for (auto& entry : m_entries) DestroyEntry(*entry);
  m_entries.clear();
  m_selected = nullptr;
}

// Every stored control pointer, each marker included, is checked against the object being
// destroyed.
void CAutoHandelConsole::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_template, object);
  Forget(m_hint, object);
  Forget(m_goodsButton, object);
  Forget(m_dragLine, object);
  Forget(m_selectionFrame, object);
  Forget(m_background, object);
  for (auto& entry : m_entries) Forget(entry->marker, object);
}

CAutoHandelConsole::RouteMarkEntry* CAutoHandelConsole::Find(int32_t id) const {
  for (const auto& entry : m_entries)
    if (entry->stationId == id) return entry.get();
  return nullptr;
}

CIconButton* CAutoHandelConsole::MarkerOf(int32_t id) const {
  const RouteMarkEntry* entry = Find(id);
  return entry ? entry->marker : nullptr;
}

// --- the controller's side -----------------------------------------------------------------

void CAutoHandelConsole::AddStation(int32_t id, CStadtHandle town) {
  // Returns silently for a duplicate id, an empty town handle, a full list, or a console without a
  // screen or template.
  if (Find(id) || !town.Get() || m_entries.size() >= kMaxEntries || !GetScreen() || !m_template) return;
  auto entry = std::make_unique<RouteMarkEntry>();
  entry->stationId = id;
  entry->town = town;
  // The copy's name carries the id in five digits: id 42 gives "AHC_RouteMarkBtn_00042".
  entry->marker = static_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      "CIconButton", FormatText("AHC_RouteMarkBtn_%05i", id), GetScreen(), m_template));
  // When the copy fails, the entry is freed here and never listed.
  if (!entry->marker) return;
  entry->marker->Create();
  entry->marker->Show(true);
  // The lambda captures the id rather than the entry, so the handler looks the entry up again and
  // finds nothing once it has been removed.
  entry->marker->SignalToggled().connect([this, id](bool on) { OnMarkerToggled(on, id); });
  entry->marker->SetHoverCursor(kDragCursor);
  entry->marker->SetCaption(TownName(town));
  m_entries.push_back(std::move(entry));
  // With fewer than kHintLimit entries, the hint switches to its second text; Layout hides it from
  // kHintLimit entries upward.
  if (m_entries.size() < kHintLimit && m_hint) m_hint->SetText(NPlexa::g_pStringMgr->GetText("IDCV_AHC_HINWEIS_2"));
  Layout();
}

void CAutoHandelConsole::RemoveStation(int32_t id) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->stationId == id; });
  if (it == m_entries.end()) return;
  // The selection is cleared before the entry is freed so that m_selected never points at freed
  // memory.
  if (m_selected == it->get()) m_selected = nullptr;
  DestroyEntry(**it);
  m_entries.erase(it);
  Layout();
  if (m_entries.empty() && m_hint) m_hint->SetText(NPlexa::g_pStringMgr->GetText("IDCV_AHC_HINWEIS"));
  // The signal is emitted after the list and layout have been updated.
  StationRemoved.emit(id);
}

void CAutoHandelConsole::SetStationMode(int32_t id, int32_t mode) {
  CIconButton* marker = MarkerOf(id);
  if (!marker) return;
  // Mode 1 shows the repair mark and mode 2 the skip mark; any other mode clears both icon slots.
  if (mode == 1) {
    marker->SetIcon(1, kRepairIcon, &kRepairIconPos, true, true);
  } else if (mode == 2) {
    marker->SetIcon(1, kSkipIcon, &kSkipIconPos, true, true);
  } else {
    marker->SetIcon(0, -1, nullptr, true, true);
    marker->SetIcon(1, -1, nullptr, true, true);
  }
}

void CAutoHandelConsole::SelectStation(int32_t id) {
  m_selected = Find(id);
  // An unknown id hides the frame; the offset of 3 matches the one Layout uses.
  if (!m_selectionFrame) return;
  m_selectionFrame->Show(m_selected != nullptr);
  if (m_selected && m_selected->marker)
    m_selectionFrame->SetPos(m_selectionFrame->Pos().x, m_selected->marker->Pos().y + 3);
}

void CAutoHandelConsole::Fill(const CAutoTradeRouteDraft& draft) {
  ResetControls();
  // A draft with hidden stations makes the list fixed, so MoveEntry and drops outside refuse
  // edits.
  m_stationsFixed = draft.HiddenStations() > 0;
  for (const auto& station : draft.Stations()) {
    AddStation(station->id, station->town);
    // A station that AddStation skipped has no marker, so its mode is ignored.
    SetStationMode(station->id, station->mode);
  }
  Layout();
}

// --- layout --------------------------------------------------------------------------------

int32_t CAutoHandelConsole::PanelHeight(int32_t y) {
  // Heights are multiples of 50, at least 150, with room beyond y: y = 151 gives 50 * (3 + 50 /
  // 50) = 200, and y = 201 gives 250.
  if (y <= 150) return 150;
  return 50 * (3 + (y - 150 + 49) / 50);
}

void CAutoHandelConsole::Layout() {
  NPlexa::CDrawable* screen = GetScreen();
  if (!screen || !m_template) return;
  const bool hint = m_entries.size() < kHintLimit;
  if (m_hint) m_hint->Show(hint);
  int32_t y = m_template->Pos().y;
  // Rows overlap by 2 pixels, so each row takes the template height minus 2.
  const int32_t h = m_template->Height() - 2;
  // A drop before the first entry opens a 5-pixel gap above it and puts the drag line there.
  if (m_dropIndex == kDropFront && m_dragLine) {
    m_dragLine->SetPos(m_dragLine->Pos().x, y - 4);
    y += 5;
  }
  NPlexa::CDrawable* previous = nullptr;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    RouteMarkEntry& entry = *m_entries[i];
    if (entry.marker) entry.marker->SetPos(m_template->Pos().x, y);
    if (&entry == m_selected && m_selectionFrame) m_selectionFrame->SetPos(m_selectionFrame->Pos().x, y + 3);
    y += h;
    // A drop after entry i puts the line below that row and pushes the later rows down by 5.
    if (m_dropIndex == int32_t(i) && m_dragLine) {
      m_dragLine->SetPos(m_dragLine->Pos().x, y - 4);
      y += 5;
    }
    if (entry.marker) {
      // Chains the markers in list order, each one after the marker before it.
      if (previous) entry.marker->InsertAfter(previous);
      previous = entry.marker;
    }
  }
  if (hint && m_hint) {
    if (!m_entries.empty()) y += 10;
    // Takes back 5 of the 10-pixel spacing while the drag line is showing.
    if (m_dropIndex != kNoDrop) y -= 5;
    m_hint->SetPos(m_hint->Pos().x, y);
    y += m_hint->Height();
  }
  const int32_t height = PanelHeight(y);
  screen->SetRect(NPlexa::CRect::At(0, 0, screen->Width(), height));
  if (m_background) m_background->SetRect(NPlexa::CRect::At(0, 0, screen->Width(), height));
}

int32_t CAutoHandelConsole::DropIndexAt(NPlexa::CPoint point) const {
  if (!m_template) return kNoDrop;
  const int32_t h = m_template->Height() - 2;
  if (h <= 0) return kNoDrop;
  // With a row height of 30, points from 15 to 44 below the template's top give 0 (drop behind the
  // first entry), and points above that give -1. The result is capped at the last entry.
  const int32_t index = (h / 2 + point.y - m_template->Pos().y) / h - 1;
  return std::min(index, int32_t(m_entries.size()) - 1);
}

// --- markers and the goods button ----------------------------------------------------------

void CAutoHandelConsole::SwitchOffMarkers(const RouteMarkEntry* except) {
  for (const auto& entry : m_entries) {
    // Only toggle markers are switched off, and the given entry is left alone; a disabled marker
    // keeps its look.
    if (entry.get() == except || !entry->marker || !entry->marker->IsToggle()) continue;
    entry->marker->SetChecked(false);
    if (entry->marker->IsEnabled()) entry->marker->SetState(NPlexa::CButton::LOOK_NORMAL);
  }
}

void CAutoHandelConsole::OnMarkerToggled(bool on, int32_t id) {
  // Unchecking a marker, including through SwitchOffMarkers, reports a deselection without an id.
  if (!on) {
    StationDeselected.emit();
    return;
  }
  SwitchOffMarkers(Find(id));
  StationSelected.emit(id);
}

void CAutoHandelConsole::OnGoodsButton() {
  // The goods button switches off every marker before its signal is emitted.
  SwitchOffMarkers(nullptr);
  GoodsButtonClicked.emit();
}

// --- dragging ------------------------------------------------------------------------------

void CAutoHandelConsole::StartDrag(RouteMarkEntry& entry, NPlexa::CPoint) {
  // The station id is the drag value that the drop event reads back.
  m_drag = std::make_unique<NPlexa::CDragObject>("CIconButton", "myDragObject", entry.marker, entry.stationId);
  // If the copy fails, the drag object is dropped and no drag state is set.
  if (!m_drag->DragCopy()) {
    m_drag.reset();
    return;
  }
  if (auto* copy = dynamic_cast<NPlexa::CButton*>(m_drag->Drawable())) copy->SetColorValue(kDragTint);
  if (auto* copy = dynamic_cast<CIconButton*>(m_drag->Drawable()))
    for (int look = 0; look < CIconButton::kLooks; ++look) copy->SetStateColor(look, kDragTint);
  // The marker is carried, not clicked: letting go over it again must not switch it.
  entry.marker->OnCaptureLost();
  m_dragging = true;
  SetApplicationCursor(kDragCursor);
}

void CAutoHandelConsole::MoveEntry(int32_t targetIndex, int32_t movedId) {
  const RouteMarkEntry* target =
      targetIndex >= 0 && size_t(targetIndex) < m_entries.size() ? m_entries[size_t(targetIndex)].get() : nullptr;
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [movedId](const auto& e) { return e->stationId == movedId; });
  // Dropping an entry onto itself does nothing.
  if (it == m_entries.end() || target == it->get()) return;
  if (m_stationsFixed) {
    // A marker let go where it stands (directly behind the entry before it) asks for nothing.
    if (targetIndex + 1 != int32_t(it - m_entries.begin())) StationEditRefused.emit();
    return;
  }
  // StationMoved gets -1 as the target for a move to the front.
  const int32_t targetId = target ? target->stationId : -1;
  std::unique_ptr<RouteMarkEntry> moved = std::move(*it);
  m_entries.erase(it);
  auto at = m_entries.begin();
  if (target)
    at = std::find_if(m_entries.begin(), m_entries.end(), [target](const auto& e) { return e.get() == target; }) + 1;
  m_entries.insert(at, std::move(moved));
  StationMoved.emit(targetId, movedId);
}

bool CAutoHandelConsole::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  NPlexa::CDrawable* screen = GetScreen();
  if (!event || !screen) return false;
  if (event->Type() == NPlexa::EVENT_MOUSE_MOVE) {
    const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
    // Converts to the console's own coordinates, the ones DropIndexAt and the bounds test expect.
    const NPlexa::CPoint p = mouse->Point() - screen->AbsPos();
    if (m_dragging) {
      if (p.x >= 0 && p.x < screen->Width() && p.y >= 0 && p.y < screen->Height()) {
        m_dropIndex = DropIndexAt(p);
        if (m_dragLine) m_dragLine->Show(m_dropIndex != kNoDrop);
      } else {
        m_dropIndex = kNoDrop;
        if (m_dragLine) m_dragLine->Show(false);
      }
      // Every event returns false, so the filter only watches and never consumes.
      Layout();
      return false;
    }
    NPlexa::CWindowManager* wm = screen->WindowManager();
    // A drag starts only with the left button held, no window-manager drag active and the pointer
    // over an icon button that is one of the markers.
    if (!wm || wm->Dragging() || !(mouse->Buttons() & NPlexa::MOUSE_LEFT)) return false;
    auto* over = dynamic_cast<NPlexa::CDrawable*>(target);
    if (!over || over->ClassName() != CIconButton::StaticClassName()) return false;
    for (auto& entry : m_entries)
      if (entry->marker == over) {
        StartDrag(*entry, mouse->Point());
        break;
      }
    return false;
  }
  if (event->Type() == NPlexa::EVENT_DROP && m_dragging) {
    const auto* drop = static_cast<NPlexa::CDropEvent*>(event);
    m_dragging = false;
    if (m_dragLine) m_dragLine->Show(false);
    m_dropIndex = kNoDrop;
    SetApplicationCursor(kNormalCursor);
    // Without a drag object the id is -1.
    const int32_t id = drop->Drag() ? drop->Drag()->Value() : -1;
    auto* under = dynamic_cast<NPlexa::CDrawable*>(target);
    // A drop on neither the screen nor one of its direct children counts as dragging the station
    // out: it is removed, or the edit is refused when the list is fixed.
    if (under != screen && (!under || under->ParentDrawable() != screen)) {
      if (m_stationsFixed)
        StationEditRefused.emit();
      else
        RemoveStation(id);
      Layout();
      return false;
    }
    NPlexa::CWindowManager* wm = screen->WindowManager();
    // Prefers the window manager's current mouse position and falls back to the drop event's
    // point.
    const NPlexa::CPoint p = (wm ? wm->GetMousePos() : drop->Point()) - screen->AbsPos();
    const int32_t index = DropIndexAt(p);
    if (index != kNoDrop) {
      MoveEntry(index, id);
      Layout();
    }
    return false;
  }
  return false;
}
