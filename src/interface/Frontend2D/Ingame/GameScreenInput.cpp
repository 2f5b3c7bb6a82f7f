// The main game screen's raw input: the named input locks, the screen-edge zones, drag
// scrolling, the keyboard convoy groups, the convoy cycling and the hotkeys it handles.

#include <algorithm>
#include <deque>

#include "Base/ProgramObjects.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Base/Utilities.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Base/SfxPlayer.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/ContextObject.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/WindowManager.h"
#include "win/Keys.h"

namespace {
// The hotkey actions of the game screen.
constexpr int32_t kFastForward = 0, kLeaveTown = 13, kAim = 14, kCycle = 16, kSpeedUp = 18, kSlowDown = 19,
                  kCentre = 22;
constexpr int kDragCursor = 157, kNormalCursor = 155;
constexpr int32_t kSfxNegative = 79;
// Convoy states the cycling reads.
constexpr int32_t kStateAtSea = 0, kStateInTown = 2, kStateOutside = 4, kStateGuard = 5;

// A function-local static, so the source exists on first use; it stays empty until SetCursorSource
// fills it.
std::function<bool()>& CursorInWindow() {
  static std::function<bool()> source;
  return source;
}
// The game view has one keyboard source: the chart's.
bool Held(int key) { return CSeaChartScreen::IsKeyHeld(key); }
// Uses the source set through SetCursorSource when there is one, otherwise the window layer's own
// answer.
bool CursorInside() { return CursorInWindow() ? CursorInWindow()() : IsCursorInWindow(); }

// Without a menu peer this reports no open windows, so drag scrolling and the convoy-group keys
// are not held back.
int32_t OpenWindows() {
  IGameScreenMenu* menu = GetGameScreenPeers().menu;
  return menu ? menu->GetOpenWindowCount() : 0;
}

// When the application plugin is not found, the cursor is left as it is.
void SetCursor(int cursor) {
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(cursor);
}

// The next, previous or first entry of the candidates after the current one.
CConvoyHandle Step(const std::deque<CConvoyHandle>& list, CConvoyHandle current, bool backwards) {
  if (list.empty()) return CConvoyHandle();
  const auto found = std::find(list.begin(), list.end(), current);
  if (found == list.end()) return list.front();
  if (backwards) return found == list.begin() ? list.back() : *(found - 1);
  return found + 1 == list.end() ? list.front() : *(found + 1);
}

// The screen-edge rectangles in the order they are tested: the corners before the edges.
struct SZone {
  const char* first;
  const char* second;
  int32_t zone;
};
// GetEdgeScrollZone stops at the first hit, so where a corner rectangle overlaps an edge strip the
// corner's zone is reported.
constexpr SZone kZones[] = {
    {"TMPL_TL_1", "TMPL_TL_2", 5},           {"TMPL_TR_1", "TMPL_TR_2", 6},
    {"TMPL_BL_1", "TMPL_BL_2", 7},           {"TMPL_BR_1", "TMPL_BR_2", 8},
    {"TMPL_ScrollArea_left", nullptr, 1},   {"TMPL_ScrollArea_right", nullptr, 3},
    {"TMPL_ScrollArea_bottom", nullptr, 4}, {"TMPL_ScrollArea_top", nullptr, 2},
};

// The template's rectangle is moved by its layout position before the point is tested.
bool InTemplate(const char* name, const NPlexa::CPoint& point) {
  // A layout without the template has no such zone.
  return name && HasLayoutTemplate(name) && OffsetRect(GetLayoutRect(name), GetLayoutPos(name)).Contains(point);
}
}  // namespace

// An empty function sends the question back to the window layer.
void CGameScreen::SetCursorSource(std::function<bool()> cursorInWindow) {
  CursorInWindow() = std::move(cursorInWindow);
}

// The chart loses mouse and keyboard input; the battle and town pages only their input flag, and a
// missing page is skipped.
void CGameScreen::SwitchPageInput(bool on) {
  SGameScreenPeers& peers = GetGameScreenPeers();
  if (m_seaChart) {
    m_seaChart->SetInputEnabled(on);
    m_seaChart->SetKeyboardEnabled(on);
  }
  if (peers.battle) peers.battle->SetInputEnabled(on);
  if (peers.town) peers.town->SetInputEnabled(on);
}

// Only the step from no locks to one switches input off; further names are just recorded.
void CGameScreen::PushInputLock(const std::string& name) {
  m_locks.push_back(name);
  if (m_locks.size() == 1) SwitchPageInput(false);
}

// std::erase removes every entry with this name, so one pop undoes all pushes of it; input comes
// back once the list is empty, even if the name was never pushed.
void CGameScreen::PopInputLock(const std::string& name) {
  std::erase(m_locks, name);
  if (m_locks.empty()) SwitchPageInput(true);
}

void CGameScreen::EdgeZoneDirections(int32_t zone, bool& left, bool& up, bool& right, bool& down) {
  // 1 left, 2 top, 3 right, 4 bottom, then the corners: top left, top right, bottom left,
  // bottom right.
  static constexpr uint8_t kDirections[9] = {0, 1, 2, 4, 8, 3, 6, 9, 12};
  // The bits are 1 left, 2 up, 4 right, 8 down: zone 7 (bottom left) gives 9, left and down; a
  // zone outside 0 to 8 gives 0.
  const uint8_t d = zone >= 0 && zone <= 8 ? kDirections[zone] : 0;
  // Only ever sets flags, so directions from other sources stay; the caller clears them.
  left = left || (d & 1);
  up = up || (d & 2);
  right = right || (d & 4);
  down = down || (d & 8);
}

// Edge scrolling switched off in the options, or a drag in progress, always gives 0.
int32_t CGameScreen::GetEdgeScrollZone(const NPlexa::CPoint& point) const {
  if (!GetOptions().Settings().edgeScrolling || m_bDragScrolling) return 0;
  // A mouse that never moved since the game opened does not scroll where it happens to lie.
  if (!m_bMouseMoved) {
    // Until the mouse leaves the point last recorded, nothing scrolls; ResetEdgeScroll re-arms
    // this check.
    if (point == m_lastMouse) return 0;
    m_bMouseMoved = true;
  }
  // m_lastMouse is shared with drag scrolling, which also writes it.
  m_lastMouse = point;
  // Leaving the window forgets the zone, so coming back needs two calls in a zone again.
  if (!CursorInside()) {
    m_edgeZone = 0;
    return 0;
  }
  int32_t zone = 0;
  for (const SZone& z : kZones)
    if (InTemplate(z.first, point) || InTemplate(z.second, point)) {
      zone = z.zone;
      break;
    }
  if (zone == 0) {
    m_edgeZone = 0;
    return 0;
  }
  // First call in zone 3 stores it and gives 0; the next call still in 3 gives 3; moving on to 6
  // gives 0 again.
  if (zone == m_edgeZone) return zone;
  m_edgeZone = zone;
  return 0;
}

// Without a context client this gives a default point.
NPlexa::CPoint CGameScreen::MousePointNow() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? client->GetWindowManager().GetMousePos() : NPlexa::CPoint{};
}

void CGameScreen::ResetEdgeScroll() const {
  m_edgeZone = 0;
  m_bMouseMoved = false;
}

// Does nothing while a drag runs or a menu window is open.
void CGameScreen::BeginDragScroll(const NPlexa::CPoint& point) {
  if (m_bDragScrolling || OpenWindows() > 0) return;
  m_bDragScrolling = true;
  SetCursor(kDragCursor);
  // The first move is measured from the press point.
  m_dragStart = m_lastMouse = point;
  // Old connections go, so only the current view's page gets the deltas.
  m_drag.clear();
  SGameScreenPeers& peers = GetGameScreenPeers();
  switch (m_viewMode) {
    case VIEW_CHART:
      if (m_seaChart) {
        // The chart stops following a convoy for the drag; EndDragScroll turns following back on.
        m_seaChart->SetFollowKonvoi(false);
        m_drag.connect(sigc::mem_fun(*m_seaChart, &CSeaChartScreen::ScrollBy));
      }
      break;
    case VIEW_TOWN:
    case VIEW_HARBOUR_BATTLE:
    case VIEW_LAND_BATTLE:
      // The peer is looked up at each emit, not captured, so a page gone mid-drag is skipped.
      if (peers.town) m_drag.connect([](NPlexa::CPoint delta) {
          if (IGameScreenTown* town = GetGameScreenPeers().town) town->ScrollBy(delta);
        });
      break;
    case VIEW_SEA_BATTLE:
      if (peers.battle) m_drag.connect([](NPlexa::CPoint delta) {
          if (IGameScreenBattle* battle = GetGameScreenPeers().battle) battle->ScrollBy(delta);
        });
      break;
    // Other modes connect nothing; the drag then only changes the cursor.
    default: break;
  }
}

void CGameScreen::DragScrollMove(const NPlexa::CPoint& point) {
  // A repeat of the last point emits nothing.
  if (!m_bDragScrolling || point == m_lastMouse) return;
  // The delta is old minus new: moving from (100,50) to (110,50) emits (-10,0).
  m_drag.emit(NPlexa::CPoint{m_lastMouse.x - point.x, m_lastMouse.y - point.y});
  m_lastMouse = point;
}

void CGameScreen::EndDragScroll() {
  if (!m_bDragScrolling) return;
  // Following is switched back on whatever page was dragged.
  if (m_seaChart) m_seaChart->SetFollowKonvoi(true);
  m_bDragScrolling = false;
  SetCursor(kNormalCursor);
  m_drag.clear();
}

bool CGameScreen::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Returns true only for an event it consumed; everything else goes on to the pages.
  if (!m_bEnabled || !event) return false;
  SGameScreenPeers& peers = GetGameScreenPeers();
  switch (event->Type()) {
    case NPlexa::EVENT_MOUSE_MOVE: {
      const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
      // Coordinates are narrowed to int16_t.
      const NPlexa::CPoint point{int16_t(mouse->Point().x), int16_t(mouse->Point().y)};
      // Moves drag only while the right button is reported held.
      if (mouse->Buttons() & NPlexa::MOUSE_RIGHT) DragScrollMove(point);
      // The town page gets the point in both battle modes on land and in town mode when it has a
      // page; otherwise the chart in chart mode.
      if ((m_viewMode == VIEW_HARBOUR_BATTLE || m_viewMode == VIEW_LAND_BATTLE ||
           (m_viewMode == VIEW_TOWN && peers.town && peers.town->HasPage())) &&
          peers.town)
        peers.town->SetMousePoint(point);
      else if (m_viewMode == VIEW_CHART && m_seaChart)
        m_seaChart->SetMousePoint(point);
      return false;
    }
    case NPlexa::EVENT_MOUSE_WHEEL: {
      if (m_viewMode != VIEW_TOWN && m_viewMode != VIEW_HARBOUR_BATTLE && m_viewMode != VIEW_LAND_BATTLE) return false;
      // Locks and open windows block the wheel, except while the menu has its bar tab window.
      if ((IsInputLocked() || OpenWindows() > 0) && !(peers.menu && peers.menu->HasBarTabWindow())) return false;
      if (m_bKeyBlock || !peers.town) return false;
      peers.town->OnMouseWheel(static_cast<const NPlexa::CMouseEvent*>(event)->WheelDelta());
      return true;
    }
    case NPlexa::EVENT_MOUSE_DOWN: {
      const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
      // A right press starts a drag but is still passed on.
      if ((mouse->Buttons() & NPlexa::MOUSE_RIGHT) && OpenWindows() == 0) BeginDragScroll(mouse->Point());
      return false;
    }
    case NPlexa::EVENT_MOUSE_UP:
      if (static_cast<const NPlexa::CMouseEvent*>(event)->Buttons() & NPlexa::MOUSE_RIGHT) EndDragScroll();
      return false;
    // Key presses go to the convoy groups and battle choices, releases to the Ctrl check that ends
    // way-point mode.
    case NPlexa::EVENT_KEY_DOWN: return OnDigitKey(static_cast<const NPlexa::CKeyEvent*>(event)->Key());
    case NPlexa::EVENT_KEY_UP: return OnCtrlReleased(static_cast<const NPlexa::CKeyEvent*>(event)->Key());
    default: return false;
  }
}

// Returns true only when a battle choice was picked; group handling lets the key pass on.
bool CGameScreen::OnDigitKey(int32_t key) {
  if (IsInputLocked()) return false;
  int32_t slot = -1;
  // Two ranges of nine codes map to slots 0 to 8: 0x33 and 0x63 both give slot 2.
  if (key >= 0x61 && key <= 0x69) slot = key - 0x61;
  if (key >= 0x31 && key <= 0x39) slot = key - 0x31;
  if (slot < 0) return false;
  if (OpenWindows() == 0 && (m_viewMode == VIEW_CHART || m_viewMode == VIEW_TOWN)) {
    if (!m_selection) return false;
    const CConvoyHandle first = m_selection->GetFirstConvoy();
    // Ctrl with a digit stores the first selected convoy in that group; with nothing selected it
    // stores nothing.
    if (Held(win::VK_CONTROL)) {
      if (first.Get()) m_selection->SetGroupConvoy(uint32_t(slot), first);
      return false;
    }
    const CConvoyHandle group = m_selection->GetGroupConvoy(uint32_t(slot));
    if (const CKonvoi* k = group.Get()) {
      // A group convoy owned by someone else leaves the selection alone.
      if (k->GetOwner() != GetPlayerHandle()) return false;
      // Pressing the group of the convoy already first in the selection switches from town to
      // chart and centres on it.
      if (group == first) {
        if (m_viewMode == VIEW_TOWN) SetViewMode(VIEW_CHART);
        if (m_viewMode == VIEW_CHART) CenterOnConvoy(group);
        return false;
      }
    }
    m_selection->SelectConvoy(group);
    return false;
  }
  // Digits for slots 0 to 3 pick a battle choice in sea and harbour battles.
  if ((m_viewMode == VIEW_SEA_BATTLE || m_viewMode == VIEW_HARBOUR_BATTLE) && slot <= 3) {
    if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->SelectBattleChoice(slot);
    return true;
  }
  return false;
}

CConvoyHandle CGameScreen::NextConvoyInTown(CStadtHandle town, CConvoyHandle current, bool includeAll,
                                            bool backwards) const {
  // Guard convoys go to the back and the rest to the front, so those come in reverse of the town's
  // order.
  const CStadt* t = town.Get();
  if (!t) return CConvoyHandle();
  const CHaendlerHandle player = GetPlayerHandle();
  std::deque<CConvoyHandle> list;
  for (CConvoyHandle convoy : t->GetConvoys()) {
    const CKonvoi* k = convoy.Get();
    if (!k || k->GetOwner() != player) continue;
    const int32_t state = k->GetState();
    // Without includeAll only convoys in town or outside it, without a running trade route, count;
    // that excludes the guard state, so the guard ordering matters only with includeAll.
    if (!includeAll && ((state != kStateInTown && state != kStateOutside) || k->HasActiveAutoTradeRoute())) continue;
    // The town's guard comes last.
    if (state == kStateGuard)
      list.push_back(convoy);
    else
      list.push_front(convoy);
  }
  return Step(list, current, backwards);
}

// A convoy at sea with display speed 0 counts; one in town on a switched-on trade route does not.
bool CGameScreen::IsAtAnchor(const CKonvoi& k) {
  const int32_t state = k.GetState();
  const bool idle =
      state == kStateInTown || state == kStateOutside || (state == kStateAtSea && k.GetDisplaySpeed() == 0);
  return idle && !k.HasActiveAutoTradeRoute();
}

CConvoyHandle CGameScreen::NextConvoyAtSea(CConvoyHandle current, bool busy, bool backwards) const {
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return CConvoyHandle();
  std::deque<CConvoyHandle> list;
  for (CConvoyHandle convoy : player->GetConvoys()) {
    const CKonvoi* k = convoy.Get();
    if (!k) continue;
    // With busy true every convoy not at anchor is kept, whatever its state.
    if (IsAtAnchor(*k) != busy) list.push_back(convoy);
  }
  return Step(list, current, backwards);
}

void CGameScreen::OnCycleKey() {
  if (!m_selection) return;
  // Shift held cycles backwards.
  const bool backwards = Held(win::VK_SHIFT);
  const CConvoyHandle first = m_selection->GetFirstConvoy();
  if (m_viewMode == VIEW_TOWN) {
    const CConvoyHandle next = NextConvoyInTown(m_currentTown, first, false, backwards);
    // Selection changes only when a convoy was found.
    if (const CKonvoi* k = next.Get(); k && !k->HasActiveAutoTradeRoute()) m_selection->SelectConvoy(next);
  } else if (m_viewMode == VIEW_CHART) {
    const CConvoyHandle next = NextConvoyAtSea(first, false, backwards);
    if (next.Get()) m_selection->SelectConvoy(next);
  }
}

void CGameScreen::OnTownPicked(CStadtHandle town) {
  // Kept for later use; the search includes every owned convoy in the town, and an empty result is
  // still handed to SelectConvoy.
  m_pickedTown = town;
  if (m_selection)
    m_selection->SelectConvoy(NextConvoyInTown(town, m_selection->GetFirstConvoy(), true, false));
}

void CGameScreen::OnSpeedUp() {
  // Game speed is left alone in sea and harbour battles.
  if (m_viewMode != VIEW_SEA_BATTLE && m_viewMode != VIEW_HARBOUR_BATTLE) GetSynchronisation().SpeedUp();
}

void CGameScreen::OnSlowDown() {
  if (m_viewMode != VIEW_SEA_BATTLE && m_viewMode != VIEW_HARBOUR_BATTLE) GetSynchronisation().SpeedDown();
}

void CGameScreen::OnFastForwardKey(bool down) {
  IMainGameState* game = GetMainGameState();
  // In those battles a paused game is resumed instead; both press and release slots reach here, so
  // a release can resume too.
  if ((m_viewMode == VIEW_SEA_BATTLE || m_viewMode == VIEW_HARBOUR_BATTLE) && game && !game->IsGameRunning()) {
    game->ResumeGame();
    if (IGameScreenMenu* menu = GetGameScreenPeers().menu) {
      menu->ActivateShipInfo(false);
      menu->ShowScreenMessage(nullptr);
    }
    return;
  }
  GetSynchronisation().SetFastForward(down);
}

// Actions not listed, the centre key among them, are always enabled.
bool CGameScreen::IsHotkeyEnabled(int32_t action) const {
  switch (action) {
    case kFastForward: return m_viewMode != VIEW_DUEL;
    case kLeaveTown: return m_viewMode == VIEW_TOWN;
    case kAim: return m_viewMode == VIEW_SEA_BATTLE || m_viewMode == VIEW_HARBOUR_BATTLE;
    case kCycle:
    case kSpeedUp:
    case kSlowDown: return m_viewMode == VIEW_CHART || m_viewMode == VIEW_TOWN;
    default: return true;
  }
}

void CGameScreen::OnHandleClicked(uint32_t handle) {
  if (m_viewMode != VIEW_CHART && m_viewMode != VIEW_TOWN) return;
  // The link's kind is its handle's type; the serial above it names the slot's use.
  const uint32_t kind = NHandle::TypeOf(handle), index = NHandle::IndexOf(handle);
  // A town handle without an index falls through to the negative sound.
  if (kind == CStadtHandle::kType && index != NHandle::kNoIndex) {
    EnterTown(CStadtHandle(handle));
  } else if (kind == CConvoyHandle::kType) {
    if (m_selection) m_selection->SelectConvoy(CConvoyHandle(handle));
  } else {
    PlaySfx(kSfxNegative);
  }
}

void CGameScreen::OnConvoyPicked(CConvoyHandle convoy) {
  if (m_viewMode != VIEW_CHART && m_viewMode != VIEW_TOWN) return;
  const CKonvoi* k = convoy.Get();
  if (!k) {
    PlaySfx(kSfxNegative);
    return;
  }
  // A convoy outside any town is centred on; one in a town opens that town.
  if (!k->GetTownHandle().Get())
    CenterOnConvoy(convoy);
  else
    EnterTown(k->GetTownHandle());
}

void CGameScreen::BindHotkeys() {
  // The flag keeps the filter from being installed twice across repeated Init calls.
  if (IMainGameState* game = GetMainGameState(); game && !m_bFilterInstalled) {
    game->InstallEventFilter(this);
    m_bFilterInstalled = true;
  }
  CHotkeyTable* hotkeys = GetHotkeyTable();
  if (!hotkeys) return;
  // Each slot finds the screen through GetGameScreen at key time instead of capturing this, and
  // does nothing outside a game.
  auto run = [](void (CGameScreen::*step)()) {
    return sigc::slot<int()>([step] {
      if (CGameScreen* screen = GetGameScreen()) (screen->*step)();
      return 1;
    });
  };
  const sigc::slot<int()> fastDown = [] {
    if (CGameScreen* screen = GetGameScreen()) screen->OnFastForwardKey(true);
    return 1;
  };
  const sigc::slot<int()> fastUp = [] {
    if (CGameScreen* screen = GetGameScreen()) screen->OnFastForwardKey(false);
    return 1;
  };
  const sigc::slot<int()> aim = [] {
    if (IGameScreenBattle* battle = GetGameScreenPeers().battle) battle->FirePlayerShip();
    return 1;
  };
  const sigc::slot<int()> leave = run(&CGameScreen::LeaveTown), cycle = run(&CGameScreen::OnCycleKey),
                          up = run(&CGameScreen::OnSpeedUp), down = run(&CGameScreen::OnSlowDown),
                          centre = run(&CGameScreen::CenterOnSelectedConvoy);
  // Fast forward gets a press and a release slot; the others only a press slot.
  hotkeys->SetSlots(kFastForward, &fastDown, &fastUp);
  hotkeys->SetSlots(kLeaveTown, &leave, nullptr);
  hotkeys->SetSlots(kAim, &aim, nullptr);
  hotkeys->SetSlots(kCycle, &cycle, nullptr);
  hotkeys->SetSlots(kSpeedUp, &up, nullptr);
  hotkeys->SetSlots(kSlowDown, &down, nullptr);
  hotkeys->SetSlots(kCentre, &centre, nullptr);
  // The guard is registered under this so UnbindHotkeys can remove it.
  hotkeys->AddGuard([this](int32_t action) { return IsHotkeyEnabled(action); }, this);
}

// Only the guard and the filter go; the slots stay set and keep finding the screen through
// GetGameScreen.
void CGameScreen::UnbindHotkeys() {
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->RemoveGuard(this);
  if (m_bFilterInstalled) {
    if (IMainGameState* game = GetMainGameState()) game->RemoveEventFilter(this);
    m_bFilterInstalled = false;
  }
}
