/*
 * Owns the sea-battle view that it makes through the drawable factory, and acts as an event filter
 * on the client. The filter routes mouse, wheel, per-frame keyboard and pre-draw events into
 * camera moves and view input. Each camera move ends by emitting CentreChanged or ZoomChanged with
 * the view's centre. The screen also follows the selection manager's ship signals and the
 * ship-info panels' clicks, and it asks the leave question. Setup must run first: every method
 * checks m_view and does nothing without it. Close undoes Setup, and the destructor calls it.
 */
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"

#include <algorithm>
#include <cmath>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "win/Keys.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
// Slots the interface looks at for the selection (the battle's first ten).
constexpr uint8_t kSelectableSlots = 10;
// 180 / pi, turning a ship's heading in radians into degrees for the windrose.
constexpr float kDegreesPerRadian = 57.2957763671875f;
}  // namespace

NPlexa::CRect CSeaBattleScreen::GameArea() {
  // With the bar's template at y 700 on a display ending at 768, the game area ends at 700.
  NPlexa::CRect area = GetDisplayRect();
  // The display rectangle of the layouts covers the interface bar too: the bar's clicks are not
  // the view's.
  if (HasLayoutTemplate("TMPL_InterfaceBar")) area.bottom = std::min(area.bottom, GetLayoutPos("TMPL_InterfaceBar").y);
  return area;
}

bool CSeaBattleScreen::InGameArea(const NPlexa::CPoint& p) {
  const NPlexa::CRect area = GameArea();
  // The right and bottom edges are excluded, so a point at y == bottom is on the bar.
  return p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom;
}

CSeaBattleScreen::~CSeaBattleScreen() { Close(); }

CGameMenu* CSeaBattleScreen::Menu() const { return m_menu ? m_menu : GetInGameInterface().Menu(); }

void CSeaBattleScreen::Setup(NPlexa::CObject* parent) {
  // Repeated calls keep the first view. If the factory fails, m_view stays null and every other
  // method does nothing.
  if (m_view) return;
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  auto* view = static_cast<CSeaBattleView*>(NPlexa::g_pDrawableFab->CreateTypeRaw(CSeaBattleView::kClassName, kViewName, parent));
  if (!view) return;
  m_view = view;
  SetScreen(view);
  view->SetSize(client ? client->DisplayXSize() : 800, client ? client->DisplayYSize() : 600);
  view->SetPos(NPlexa::CPoint(0, 0));
  view->Create();
  view->Enable(true);
  // m_filter keeps the filter from being installed twice and tells Close whether to remove it.
  if (client && !m_filter) {
    client->InstallEventFilter(this);
    m_filter = true;
  }
  const NPlexa::CRect area = GameArea();
  view->SetViewport(area.AbsWidth(), client ? client->DisplayYSize() : area.bottom, area.top, area.AbsHeight());
}

// The signals and the filter go first, so no handler runs on a half-closed screen. m_view is
// cleared before Destroy, so anything reached during destruction finds no view here.
void CSeaBattleScreen::Close() {
  if (!m_view) return;
  DisconnectSelection();
  DisconnectShipInfo();
  if (m_filter) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_filter = false;
  }
  m_view->Unbind();
  CSeaBattleView* view = m_view;
  m_view = nullptr;
  SetScreen(nullptr);
  view->Destroy();
}

void CSeaBattleScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_view, object);
  CBaseControl::ObjectGone(object);
}

void CSeaBattleScreen::SetBattle(CBattleHandle battle) {
  if (m_view) m_view->SetBattle(battle);
}

CBattleHandle CSeaBattleScreen::GetBattle() const { return m_view ? m_view->GetBattle() : CBattleHandle(); }

CSeaBattle* CSeaBattleScreen::Battle() const { return m_view ? m_view->Battle() : nullptr; }

void CSeaBattleScreen::GetViewCentre(int32_t& x, int32_t& y) const {
  x = m_view ? m_view->GetCentreX() : 0;
  y = m_view ? m_view->GetCentreY() : 0;
}

// Without a view the zoom reads as 1.
float CSeaBattleScreen::GetViewZoom() const { return m_view ? m_view->Zoom() : 1.0f; }

// ---------------------------------------------------------------------------------------------
// The camera

void CSeaBattleScreen::EmitCentre() {
  int32_t x = 0, y = 0;
  GetViewCentre(x, y);
  CentreChanged.emit(x, y);
}

void CSeaBattleScreen::EmitZoom() {
  int32_t x = 0, y = 0;
  GetViewCentre(x, y);
  ZoomChanged.emit(GetViewZoom(), x, y);
}

void CSeaBattleScreen::PlaceAt(float x, float y) {
  // Truncates toward zero: 12.7 becomes 12 and -3.6 becomes -3.
  if (m_view) m_view->PlaceCamera(float(int32_t(x)), float(int32_t(y)));
}

void CSeaBattleScreen::MoveCamera(int16_t x, int16_t y) {
  if (!m_view) return;
  // During a camera fly the move is refused, but the current centre is still emitted so listeners
  // stay in step with the view.
  if (m_view->IsFlying()) {
    EmitCentre();
    return;
  }
  m_view->PlaceCamera(x, y);
}

void CSeaBattleScreen::CentreOnArena() {
  const CSeaBattle* battle = Battle();
  if (!battle) return;
  // The arena's middle in battle coordinates, mapped into view coordinates.
  PlaceAt(m_view->MapX(float(battle->GetWidth()) / 2), m_view->MapY(float(battle->GetHeight()) / 2));
  EmitCentre();
}

void CSeaBattleScreen::CentreOnShip(uint8_t slot) {
  const CSeaBattle* battle = Battle();
  const CShipLocal* ship = battle ? battle->GetShip(slot) : nullptr;
  if (!ship) return;
  PlaceAt(m_view->MapX(ship->GetX()), m_view->MapY(ship->GetY()) + m_view->GetCentreOffsetY());
  EmitCentre();
}

void CSeaBattleScreen::CentreOnPlayerShip() {
  const CSeaBattle* battle = Battle();
  if (const CShipLocal* ship = battle ? battle->GetPlayerShip() : nullptr) CentreOnShip(ship->GetSlot());
}

// Scans slots up to the first empty one. A ship in the SEASHIP_PLAYER state wins at once;
// otherwise the last ship in state 9, 10 or 11 is used. With slots 2 and 5 in state 10 and no
// player ship, slot 5 is chosen.
void CSeaBattleScreen::CentreOnSteeredShip() {
  const CSeaBattle* battle = Battle();
  if (!battle) return;
  uint8_t found = CSeaBattle::kNoSlot;
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* ship = battle->GetShip(i);
    if (!ship) break;
    const int32_t state = ship->GetState();
    if (state == SEASHIP_PLAYER) {
      found = i;
      break;
    }
    if (state == 9 || state == 10 || state == 11) found = i;
  }
  if (found != CSeaBattle::kNoSlot) CentreOnShip(found);
}

void CSeaBattleScreen::ZoomInStep() {
  // The view's ZoomIn is applied by StepZoom before the new zoom is emitted.
  if (!m_view) return;
  m_view->ZoomIn();
  m_view->StepZoom();
  EmitZoom();
}

void CSeaBattleScreen::ZoomOutStep() {
  if (!m_view) return;
  m_view->ZoomOut();
  m_view->StepZoom();
  EmitZoom();
}

void CSeaBattleScreen::ScrollBy(int32_t dx, int32_t dy) {
  if (!m_view) return;
  // Five units per step: dx = -2 moves the centre 10 to the left.
  PlaceAt(m_view->CentreX() + float(5 * dx), m_view->CentreY() + float(5 * dy));
  EmitCentre();
}

void CSeaBattleScreen::FirePlayerShip() {
  if (CSeaBattle* battle = Battle()) battle->FirePlayerShip();
}

// ---------------------------------------------------------------------------------------------
// Input

bool CSeaBattleScreen::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Events are only observed: false is always returned, so they still reach their targets. Nothing
  // is done while the view is hidden.
  if (!event || !m_view || !m_view->IsVisible()) return false;
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  const uint32_t frameMs = client ? client->FrameTime() : 0;
  switch (event->Type()) {
    case NPlexa::EVENT_MOUSE_MOVE: {
      // The last mouse point is kept even outside the game area, because the edge scrolling reads
      // it; the view gets it only inside the area. The codes are 255 for a move, 0 and 1 for left
      // down and up, and 2 and 3 for right down and up. With both buttons held, left wins.
      m_mouse = static_cast<NPlexa::CMouseEvent*>(event)->Point();
      if (InGameArea(m_mouse)) m_view->OnMouseInput(m_mouse, 255);
      break;
    }
    case NPlexa::EVENT_MOUSE_WHEEL: {
      const CGameScreen* game = GetGameScreen();
      if (game && game->IsKeyBlocked()) break;
      OnWheel(static_cast<NPlexa::CMouseEvent*>(event)->WheelDelta(), frameMs);
      break;
    }
    case NPlexa::EVENT_MOUSE_DOWN:
    case NPlexa::EVENT_MOUSE_UP: {
      const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
      if (!InGameArea(mouse->Point())) break;
      const bool down = event->Type() == NPlexa::EVENT_MOUSE_DOWN;
      if (mouse->Buttons() & NPlexa::MOUSE_LEFT)
        m_view->OnMouseInput(mouse->Point(), down ? 0 : 1);
      else if (mouse->Buttons() & NPlexa::MOUSE_RIGHT)
        m_view->OnMouseInput(mouse->Point(), down ? 2 : 3);
      break;
    }
    case NPlexa::EVENT_FRAME:
      // Keyboard scrolling runs once per frame of the view itself, and only while the town keys
      // have focus.
      if (target == m_view && HasTownKeyboardFocus()) {
        const auto* frame = dynamic_cast<NPlexa::CDrawEvent*>(event);
        OnKeyboard(frame ? frame->FrameTime() : frameMs);
      }
      break;
    case NPlexa::EVENT_BEGIN_DRAW:
      // Just before the view draws: the ship panels follow the ships.
      if (target == m_view)
        if (CGameMenu* menu = Menu()) menu->RefreshShipInfo();
      break;
    default: break;
  }
  return false;
}

// Frame time builds up; past kAccelerationThreshold the scroll step grows by one, up to
// kScrollStepLimit, and the count restarts.
void CSeaBattleScreen::Accelerate(uint32_t frameMs) {
  m_accelerationTime += int32_t(frameMs);
  if (m_accelerationTime > kAccelerationThreshold && m_scrollStep < kScrollStepLimit) {
    ++m_scrollStep;
    m_accelerationTime = 0;
  }
}

// Each 120 of delta is one zoom step, and a remainder counts as a whole step: -240 gives two
// zoom-out steps, 120 gives one zoom-in step.
void CSeaBattleScreen::OnWheel(int delta, uint32_t frameMs) {
  if (delta < 0) {
    const int steps = (-delta - 1) / 120 + 1;
    for (int i = 0; i < steps; ++i) {
      ZoomOutStep();
      Accelerate(frameMs);
    }
    delta += 120 * steps;
  }
  if (delta > 0) {
    const int steps = (delta - 1) / 120 + 1;
    for (int i = 0; i < steps; ++i) {
      ZoomInStep();
      Accelerate(frameMs);
    }
  }
}

void CSeaBattleScreen::OnKeyboard(uint32_t frameMs) {
  if (!m_view) return;
  // A zoom still in progress is applied first, and the camera is re-placed at the centre.
  if (m_view->StepZoom()) {
    PlaceAt(m_view->CentreX(), m_view->CentreY());
    EmitZoom();
  }
  const CSeaBattle* battle = Battle();
  // With Caps Lock on, the camera sticks to the player's ship and scrolling is skipped.
  if (IsTownCapsLockOn() && battle && battle->GetPlayerShip()) {
    CentreOnPlayerShip();
    return;
  }
  const CGameScreen* game = GetGameScreen();
  if (game && game->IsInputLocked()) {
    m_scrollStep = 0;
    return;
  }
  bool left = false, right = false, up = false, down = false;
  if (HasTownKeyboardFocus()) {
    left = IsTownKeyHeld(win::VK_LEFT);
    right = IsTownKeyHeld(win::VK_RIGHT);
    down = IsTownKeyHeld(win::VK_DOWN);
    up = IsTownKeyHeld(win::VK_UP);
  }
  // Edge scrolling by the mouse counts only while no arrow key is held.
  if (m_inputEnabled && !left && !right && !up && !down && game)
    CGameScreen::EdgeZoneDirections(game->GetEdgeScrollZone(m_mouse), left, up, right, down);
  if (!left && !right && !up && !down) {
    m_scrollStep = 0;
    return;
  }
  // The move uses the step from the previous frame. After a reset the first scrolling frame moves
  // 0, and the step is then set to kScrollSpeed per 1000 ms of this frame, rounded.
  float x = float(int32_t(m_view->CentreX())), y = float(int32_t(m_view->CentreY()));
  if (left) x -= float(m_scrollStep);
  if (right) x += float(m_scrollStep);
  if (down) y += float(m_scrollStep);
  if (up) y -= float(m_scrollStep);
  m_scrollStep = int32_t(std::floor(float(frameMs) * float(kScrollSpeed) * 0.001f + 0.5f));
  PlaceAt(x, y);
  EmitCentre();
}

// ---------------------------------------------------------------------------------------------
// The selection and the leave question

void CSeaBattleScreen::ConnectSelection(CSelectionManager* selection) {
  // Disconnecting first keeps repeated calls from connecting twice; a null manager leaves the
  // screen unconnected.
  DisconnectSelection();
  if (!selection) return;
  m_shipSelected = selection->SignalShipSelected.connect(sigc::mem_fun(*this, &CSeaBattleScreen::OnShipSelected));
  m_shipDeselected = selection->SignalShipDeselected.connect(sigc::mem_fun(*this, &CSeaBattleScreen::OnShipDeselected));
}

void CSeaBattleScreen::DisconnectSelection() {
  m_shipSelected.disconnect();
  m_shipDeselected.disconnect();
}

// Control passes to the selected ship first, so the windrose then shows the heading of the ship
// now steered. Only the first ten slots are searched, empty slots are skipped, and the search
// stops at the first match.
void CSeaBattleScreen::OnShipSelected(CSchiffHandle handle) {
  CSeaBattle* battle = Battle();
  if (!battle) return;
  battle->TakeControl(handle);
  if (const CShipLocal* ship = battle->GetPlayerShip()) {
    CGameMenu* menu = Menu();
    CInterfaceBar* bar = menu ? menu->GetInterfaceBar() : nullptr;
    auto* box = bar ? dynamic_cast<CMessageBox*>(bar->GetMessageBox()) : nullptr;
    if (CWindrose* rose = box ? box->Windrose() : nullptr) rose->SetDirection(ship->GetHeading() * kDegreesPerRadian, true);
  }
  for (uint8_t i = 0; i < kSelectableSlots; ++i) {
    const CShipLocal* ship = battle->GetShip(i);
    if (!ship || ship->GetShipHandle() != handle) continue;
    // Before the first tick the camera keeps the opening view.
    if (battle->GetBattleTicks() > 0) CentreOnShip(i);
    if (CShipInfoManager* panels = ShipInfo()) panels->FadePanels(handle, true, true);
    break;
  }
}

CShipInfoManager* CSeaBattleScreen::ShipInfo() const {
  const CGameMenu* menu = Menu();
  return menu ? menu->GetShipInfoManager() : nullptr;
}

void CSeaBattleScreen::ConnectShipInfo(CGameMenu* menu) {
  // Replaces any earlier connection; a panel click centres on the clicked slot.
  DisconnectShipInfo();
  if (CShipInfoManager* panels = menu ? menu->GetShipInfoManager() : nullptr)
    m_shipInfo = panels->SignalShip.connect(sigc::mem_fun(*this, &CSeaBattleScreen::OnShipInfoClicked));
}

void CSeaBattleScreen::DisconnectShipInfo() { m_shipInfo.disconnect(); }

void CSeaBattleScreen::OnShipInfoClicked(uint8_t slot) { CentreOnShip(slot); }

void CSeaBattleScreen::OnShipDeselected(CSchiffHandle handle) {
  const CSeaBattle* battle = Battle();
  CShipInfoManager* panels = ShipInfo();
  if (!battle || !panels) return;
  // Fades that ship's panels out for each of the first ten slots holding the handle.
  for (uint8_t i = 0; i < kSelectableSlots; ++i)
    if (const CShipLocal* ship = battle->GetShip(i); ship && ship->GetShipHandle() == handle) panels->FadePanels(handle, false, true);
}

// Serves both steps of the question. Called without a box, it opens the question, and its yes
// button calls back here with that box. Called with the box, it ends the battle's retreats and
// closes the box. The no button only closes the box.
void CSeaBattleScreen::AskLeave(CGenericDialog* box) {
  CGameMenu* menu = Menu();
  if (!box) {
    CGenericDialog* question =
        menu ? menu->ShowMessageBox(Text("IDCV_POP_SEABATTLE_LEAVE_HDR"), Text("IDCV_POP_SEABATTLE_LEAVE_TXT"), true,
                                    false, this)
             : nullptr;
    if (!question) return;
    question->AddButton(1, Text("IDCV_JA"), true, [this, question] { AskLeave(question); });
    question->AddButton(1, Text("IDCV_NEIN"), true, [menu, question] { menu->CloseMessageBoxLater(question); });
    return;
  }
  if (CSeaBattle* battle = Battle()) battle->EndRetreats();
  if (menu) menu->CloseMessageBoxLater(box);
}
