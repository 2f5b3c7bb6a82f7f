/*
 * Runs the town view as this page's screen. Setup creates or reuses the lightning view, enters the
 * current town, sizes the view to the display, passes on its click and rectangle signals, makes
 * the speech bubble and installs the page as the view's event filter. EventFilter turns mouse,
 * key, enter, leave and frame events into view calls, and each frame event runs UpdateKeyScroll
 * for zooming and scrolling. Once ConnectSelection has connected them, the selection signals
 * mirror ship and convoy selection on the harbour scene or on the sea battle's panels. Close and
 * the destructor undo Setup, and ObjectGone and ForgetView drop the pointers when the view or the
 * bubble goes first.
 */
#include "Frontend2D/TownView/TownScreen.h"

#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/SprechBlase.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "win/Keys.h"

namespace {
// The client's timer manager, or null without a context client; the bubble timer is then neither
// set nor removed.
NPlexa::CTimerManager* Timers() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTimerManager() : nullptr;
}
}  // namespace

CTownScreen::CTownScreen() = default;

CTownScreen::~CTownScreen() {
  // Every one of the six connections is cut, so that no lambda capturing this can run after the
  // page is gone.
  for (sigc::connection* c :
       {&m_shipSelected, &m_shipDeselected, &m_convoySelected, &m_convoyDeselected, &m_viewClick, &m_viewRectangle})
    c->disconnect();
  // Cancels a pending bubble timer, so the timer manager no longer calls this page.
  RemoveBubbleTimer();
  if (m_view) {
    m_view->RemoveEventFilter(this);
    // Only detaches the page if the view still names it; another page may have taken the view
    // since.
    if (m_view->GetPage() == this) m_view->SetPage(nullptr);
  }
  // The screen is the town view, which outlives the page.
  SetScreen(nullptr);
}

void CTownScreen::Setup(NPlexa::CObject*) {
  // A view that already exists is reused; one is created only when there is none.
  if (!GetLightningView()) CreateTownView();
  m_view = GetLightningView();
  // Without a view, nothing further is set up: no signals, no bubble and no event filter.
  if (!m_view) return;
  const CGameScreen* game = GetGameScreen();
  m_view->EnterTown(game ? game->GetCurrentTown() : CStadtHandle(), true);

  SetScreen(m_view);
  // Falls back to 800 x 600 when there is no context client to ask for the display size.
  int width = 800, height = 600;
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    width = client->DisplayXSize();
    height = client->DisplayYSize();
  }
  m_view->Resize(width, height);
  m_view->SetAbsPos(NPlexa::CPoint{0, 0});
  m_view->Create();
  // Created hidden and at the back; Show later follows the page's own visibility.
  m_view->Show(false);
  m_view->ToBack();
  m_view->SetPage(this);

  // Re-emits the view's clicks and rectangles unchanged, so that listeners connect to the page
  // rather than to the view. The connections are kept so that Close, ForgetView and the destructor
  // can cut them.
  m_viewClick = m_view->SignalClick.connect([this](NPlexa::CPoint p, int32_t flags) { SignalClick.emit(p, flags); });
  m_viewRectangle =
      m_view->SignalRectangle.connect([this](NPlexa::CRect r, int32_t flags) { SignalRectangle.emit(r, flags); });

  // The bubble is made only once, and only when the drawable factory exists. If creation fails,
  // m_bubble stays null and every bubble method returns early.
  if (!m_bubble && NPlexa::g_pDrawableFab) {
    auto* bubble = static_cast<CSprechBlase*>(
        NPlexa::g_pDrawableFab->CreateTypeRaw(CSprechBlase::kClassName, kBubbleName, m_view));
    if (bubble) {
      bubble->SetSize(kBubbleWidth, kBubbleHeight);
      // One line, as wide as the remark: the bubble takes the text's width.
      bubble->SetWrapping(false);
      bubble->SetFontName(kBubbleFont);
      bubble->SetTextColor(0xff000000u);
      bubble->SetFillColor(0x80ffffffu);
      bubble->SetOutlineColor(0x803c3c3cu);
      bubble->SetFrameColor(0x80323232u);
      // Stays hidden until ShowSpeechBubble shows it.
      bubble->Show(false);
      bubble->Create();
      m_bubble = bubble;
    }
  }
  // Installed last, so events reach EventFilter only once the view, its signals and the bubble are
  // in place.
  m_view->InstallEventFilter(this);
}

void CTownScreen::Close() {
  if (m_view) {
    // Only the ship connections are cut here; the convoy connections last until ConnectSelection
    // or the destructor.
    m_shipSelected.disconnect();
    m_shipDeselected.disconnect();
    m_view->RemoveEventFilter(this);
    m_viewClick.disconnect();
    m_viewRectangle.disconnect();
    m_view->Reset();
    m_view->Show(false);
    if (m_view->GetPage() == this) m_view->SetPage(nullptr);
    if (m_bubble) m_bubble->Destroy();
    m_bubble = nullptr;
    RemoveBubbleTimer();
    SetScreen(nullptr);
  }
  // The base Close runs even when there is no view.
  CBaseControl::Close();
}

void CTownScreen::Show(bool visible) {
  if (m_view) m_view->Show(visible);
  CBaseControl::Show(visible);
}

void CTownScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_bubble, object);
  // When the view is destroyed before the page, ForgetView drops it along with its connections.
  if (m_view && static_cast<NPlexa::CObject*>(m_view) == object) ForgetView(m_view);
  CBaseControl::ObjectGone(object);
}

void CTownScreen::ForgetView(CLightningView* view) {
  // A view other than the page's own is ignored.
  if (m_view != view) return;
  m_viewClick.disconnect();
  m_viewRectangle.disconnect();
  m_view = nullptr;
  // The bubble was made on the view in Setup, so it is dropped along with the view.
  m_bubble = nullptr;
  if (GetScreen() == view) SetScreen(nullptr);
}

int32_t CTownScreen::ViewMode() const {
  const CGameScreen* game = GetGameScreen();
  return game ? game->GetViewMode() : 0;
}

bool CTownScreen::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Nothing is handled unless there is a view and the page's screen is visible.
  if (!m_view || !GetScreen() || !GetScreen()->IsVisible() || !event) return false;
  // Mouse events reach the view whatever their target. Key, enter, leave, frame and begin-draw
  // events count only when aimed at the screen itself.
  const bool onScreen = target == GetScreen();
  auto mouse = [&](int32_t code) {
    m_view->OnMouseEvent(static_cast<NPlexa::CMouseEvent*>(event)->Point(), code);
  };
  // When both buttons are down, the left one wins.
  auto button = [&](int32_t left, int32_t right) {
    const uint32_t buttons = static_cast<NPlexa::CMouseEvent*>(event)->Buttons();
    if (buttons & NPlexa::MOUSE_LEFT)
      mouse(left);
    else if (buttons & NPlexa::MOUSE_RIGHT)
      mouse(right);
  };
  const CGameScreen* game = GetGameScreen();
  const bool keysBlocked = game && game->IsKeyBlocked();
  switch (event->Type()) {
    case NPlexa::EVENT_MOUSE_MOVE: mouse(CLightningView::kMove); break;
    case NPlexa::EVENT_MOUSE_DOWN: button(CLightningView::kLeftDown, CLightningView::kRightDown); break;
    case NPlexa::EVENT_MOUSE_UP: button(CLightningView::kLeftUp, CLightningView::kRightUp); break;
    case NPlexa::EVENT_MOUSE_DOUBLE_CLICK: button(CLightningView::kLeftDouble, CLightningView::kRightDouble); break;
    case NPlexa::EVENT_KEY_DOWN:
      // Ctrl is tracked only in a land battle. Its release is passed on in every mode, so the flag
      // is cleared.
      if (onScreen && !keysBlocked && m_view->IsLandBattle() &&
          static_cast<NPlexa::CKeyEvent*>(event)->Key() == win::VK_CONTROL)
        m_view->SetCtrl(true);
      break;
    case NPlexa::EVENT_KEY_UP:
      if (onScreen && !keysBlocked) {
        const int key = static_cast<NPlexa::CKeyEvent*>(event)->Key();
        if (key == win::VK_CONTROL) m_view->SetCtrl(false);
        m_view->OnKeyUp(key);
      }
      break;
    case NPlexa::EVENT_ENTER:
      if (onScreen) {
        if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
          const NPlexa::CPoint p = client->GetWindowManager().GetMousePos();
          // On entering the screen, the view's last mouse position is seeded from the window
          // manager's cursor.
          m_view->SetLastMouse(float(p.x), float(p.y));
        }
      }
      break;
    case NPlexa::EVENT_LEAVE:
      if (onScreen) m_view->ForgetMouse();
      break;
    case NPlexa::EVENT_FRAME:
      if (onScreen) {
        const auto* frame = dynamic_cast<NPlexa::CDrawEvent*>(event);
        // An event that is not a draw event gives a frame time of 0.
        UpdateKeyScroll(frame ? frame->FrameTime() : 0);
      }
      break;
    case NPlexa::EVENT_BEGIN_DRAW:
      // The view has moved for the frame: the ship panels follow their ships.
      if (onScreen)
        if (CGameMenu* menu = GetInGameInterface().Menu()) menu->RefreshShipInfo();
      break;
    default: break;
  }
  return false;
}

void CTownScreen::UpdateKeyScroll(uint32_t frameMilliseconds) {
  const CGameScreen* game = GetGameScreen();
  // Does nothing while an input lock is held or while the town has no keyboard focus.
  if (!m_view || (game && game->IsInputLocked()) || !HasTownKeyboardFocus()) return;
  // With Caps Lock on in the harbour battle, the view is recentred on the player's ship every
  // frame.
  if (IsTownCapsLockOn() && ViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE) CenterOnSelection(true);
  // For example, a 40 ms frame gives 0.04 s.
  m_view->SetFrameSeconds(float(frameMilliseconds) * 0.001f);
  // Page Down zooms out and Page Up zooms in; if both are held, Page Down wins.
  if (IsTownKeyHeld(win::VK_NEXT))
    m_view->ZoomOut();
  else if (IsTownKeyHeld(win::VK_PRIOR))
    m_view->ZoomIn();
  // Steps any zoom transition every frame, even when no zoom key is held.
  m_view->StepZoom();

  // Without the interface bar's town minimap the arrows and edges still scroll.
  const ITownViewMinimap* minimap = GetTownViewSeams().minimap;
  // A minimap drag or the switch being off stops the scrolling, but this frame's zoom has already
  // been applied.
  if ((minimap && minimap->IsDragging()) || !m_bScrollKeys) return;
  bool up = IsTownKeyHeld(win::VK_UP), down = IsTownKeyHeld(win::VK_DOWN);
  bool left = IsTownKeyHeld(win::VK_LEFT), right = IsTownKeyHeld(win::VK_RIGHT);
  // Opposite keys held together cancel each other out.
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  // An arrow key resets the game screen's edge scroll. With no arrow held, the edge zone under
  // m_mouse sets the directions.
  if (up || down || left || right) {
    if (game) game->ResetEdgeScroll();
  } else if (game) {
    CGameScreen::EdgeZoneDirections(game->GetEdgeScrollZone(m_mouse), left, up, right, down);
  }
  // One step of kScrollStep per direction. Two held directions, such as up and right, move the
  // view diagonally.
  if (up) m_view->ScrollBy(0.0f, -kScrollStep);
  if (down) m_view->ScrollBy(0.0f, kScrollStep);
  if (right) m_view->ScrollBy(kScrollStep, 0.0f);
  if (left) m_view->ScrollBy(-kScrollStep, 0.0f);
}

void CTownScreen::OnTimer(NPlexa::CTimerEvent* event) {
  // Only the bubble's own timer counts; an id of 0 means that no timer is pending.
  if (!event || event->Id() != m_bubbleTimer || m_bubbleTimer == 0) return;
  if (m_bubble) m_bubble->Show(false);
  RemoveBubbleTimer();
}

void CTownScreen::RemoveBubbleTimer() {
  if (m_bubbleTimer == 0) return;
  if (NPlexa::CTimerManager* timers = Timers()) timers->RemoveTimer(m_bubbleTimer);
  m_bubbleTimer = 0;
}

void CTownScreen::ActivateTown(uint32_t handle, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (m_view) m_view->Activate(CStadtHandle(handle), a, b, c, d);
}

// Every call cancels the old timer. Showing starts a fresh one-shot timer for m_bubbleDuration, so
// each remark gets the full time. Without a timer manager, the bubble stays up until it is hidden.
void CTownScreen::ShowSpeechBubble(bool show) {
  if (!m_bubble) return;
  m_bubble->Show(show);
  RemoveBubbleTimer();
  if (show)
    if (NPlexa::CTimerManager* timers = Timers()) m_bubbleTimer = timers->SetTimer(this, m_bubbleDuration, false);
}

void CTownScreen::SetSpeechText(const std::u16string& text) {
  if (!m_bubble) return;
  // Resets the box to the default 100 x 15 first, so a long earlier remark's width does not carry
  // over into the measurement.
  m_bubble->SetSize(kBubbleWidth, kBubbleHeight);
  m_bubble->SetText(text);
  // As wide as the text's widest line, then laid out again at that width.
  m_bubble->SetSize(m_bubble->GetWidth(), m_bubble->Height());
  m_bubble->SetText(text);
}

void CTownScreen::PlaceSpeechBubble(int32_t x, int32_t y) {
  // For example, a 100 x 15 bubble placed at (400, 300) goes to (350, 285).
  if (m_bubble) m_bubble->SetPos(x - m_bubble->Width() / 2, y - m_bubble->Height());
}

void CTownScreen::CenterOnObject(float x, float y) {
  if (m_view) m_view->CenterOn(x, y);
}

void CTownScreen::CenterOnSelection(bool battle) {
  if (!m_view) return;
  STownViewSeams& seams = GetTownViewSeams();
  // In a battle, the view centres on the player's ship of m_battle. Otherwise it centres on the
  // selection's first convoy in the current town's harbour scene. If a lookup fails, the view
  // stays where it is.
  if (battle) {
    float x = 0, y = 0;
    if (seams.seaBattle && seams.seaBattle->GetPlayerShipPosition(m_battle, x, y)) m_view->CenterOn(x, y);
    return;
  }
  const CGameScreen* game = GetGameScreen();
  const CSelectionManager* selection = game ? game->GetSelectionManager() : nullptr;
  const CConvoyHandle convoy = selection ? selection->GetFirstConvoy() : CConvoyHandle();
  float x = 0, z = 0;
  if (game && convoy.Get() && seams.harbour && seams.harbour->GetSceneShipPosition(game->GetCurrentTown(), convoy, x, z))
    m_view->CenterOn(x, z);
}

void CTownScreen::CenterOnBattleShip(uint8_t slot) {
  STownViewSeams& seams = GetTownViewSeams();
  float x = 0, y = 0;
  if (m_view && seams.seaBattle && seams.seaBattle->GetShipPosition(m_battle, slot, x, y)) m_view->CenterOn(x, y);
}

void CTownScreen::CenterOnMapPos(float x, float y) {
  if (!m_view || !GetScreen() || !GetScreen()->IsVisible()) return;
  m_view->SetCentre(x, y);
  m_view->ScrollBy(0.0f, 0.0f);
}

void CTownScreen::CenterOnMapRect(float x, float y, float width, float height) {
  // Only the right and bottom edges are clamped here. For example, with a width of 200, any x of
  // at least kMapWidth - 100 becomes kMapWidth - 1 - 100.
  if (x >= float(CLightningView::kMapWidth) - width / 2.0f) x = float(CLightningView::kMapWidth - 1) - width / 2.0f;
  if (y >= float(CLightningView::kMapHeight) - height / 2.0f) y = float(CLightningView::kMapHeight - 1) - height / 2.0f;
  CenterOnMapPos(x, y);
}

void CTownScreen::ScrollByVector(const NPlexa::CPoint& delta) {
  if (m_view) m_view->ScrollBy(float(delta.x), float(delta.y));
}

void CTownScreen::ForwardMouseWheel(int32_t delta) {
  if (m_view) m_view->OnMouseWheel(delta);
}

void CTownScreen::ConnectSelection(CSelectionManager* selection) {
  // Cuts all four earlier connections first, so that switching managers never delivers a signal
  // twice. A null manager leaves the page connected to nothing.
  DisconnectSelection();
  m_convoySelected.disconnect();
  m_convoyDeselected.disconnect();
  m_selection = selection;
  if (!selection) return;
  m_shipSelected = selection->SignalShipSelected.connect([this](CSchiffHandle s) { OnShipSelected(s); });
  m_shipDeselected = selection->SignalShipDeselected.connect([this](CSchiffHandle s) { OnShipDeselected(s); });
  m_convoySelected = selection->SignalConvoySelected.connect([this](CConvoyHandle c) { OnConvoySelected(c); });
  m_convoyDeselected = selection->SignalConvoyDeselected.connect([this](CConvoyHandle c) { OnConvoyDeselected(c); });
}

void CTownScreen::DisconnectSelection() {
  // Only the ship connections are cut; the convoy connections stay.
  m_shipSelected.disconnect();
  m_shipDeselected.disconnect();
}

void CTownScreen::OnShipSelected(CSchiffHandle ship) {
  STownViewSeams& seams = GetTownViewSeams();
  const CGameScreen* game = GetGameScreen();
  if (!game) return;
  // In the town view, only ships the player owns are marked, with selection value 2. In the
  // harbour battle, the ship is selected in the sea battle and its panel fades in.
  if (ViewMode() == CGameScreen::VIEW_TOWN) {
    const CSchiff* record = ship.Get();
    if (record && record->GetOwner() == GetPlayerHandle() && seams.harbour)
      seams.harbour->SetSceneShipSelection(game->GetCurrentTown(), ship.GetValue(), 2);
  } else if (ViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE) {
    if (seams.seaBattle) seams.seaBattle->SelectShip(m_battle, ship);
    FadeBattlePanel(ship, true);
  }
}

void CTownScreen::OnShipDeselected(CSchiffHandle ship) {
  STownViewSeams& seams = GetTownViewSeams();
  const CGameScreen* game = GetGameScreen();
  // In the town view, deselecting clears the mark to 0 with no owner check, unlike selecting.
  if (game && ViewMode() == CGameScreen::VIEW_TOWN && seams.harbour)
    seams.harbour->SetSceneShipSelection(game->GetCurrentTown(), ship.GetValue(), 0);
  else if (game && ViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE)
    FadeBattlePanel(ship, false);
}

void CTownScreen::FadeBattlePanel(CSchiffHandle ship, bool show) {
  // The page's battle, else the one the game screen shows (nothing binds the page to it yet).
  const CGameScreen* game = GetGameScreen();
  const CSeaBattle* sea = GetSeaBattleOfBattle(m_battle);
  if (!sea && game) sea = GetSeaBattleOfBattle(game->GetCurrentBattle());
  CGameMenu* menu = GetInGameInterface().Menu();
  CShipInfoManager* panels = menu ? menu->GetShipInfoManager() : nullptr;
  if (!sea || !panels) return;
  // Scans slots 0 to kPanelSlots - 1. The first slot holding the ship fades its panels and ends
  // the scan; a ship in none of the slots changes nothing.
  for (uint8_t slot = 0; slot < CShipInfoManager::kPanelSlots; ++slot)
    if (const CShipLocal* s = sea->GetShip(slot); s && s->GetShipHandle() == ship) {
      panels->FadePanels(ship, show, true);
      return;
    }
}

void CTownScreen::OnConvoySelected(CConvoyHandle convoy) {
  STownViewSeams& seams = GetTownViewSeams();
  const CGameScreen* game = GetGameScreen();
  const CKonvoi* record = convoy.Get();
  if (!game || ViewMode() != CGameScreen::VIEW_TOWN || !record || !seams.harbour) return;
  // The player's own convoys are marked 2 and other convoys 1.
  seams.harbour->SetSceneShipSelection(game->GetCurrentTown(), convoy.GetValue(),
                                       record->GetOwner() == GetPlayerHandle() ? 2 : 1);
}

void CTownScreen::OnConvoyDeselected(CConvoyHandle convoy) {
  STownViewSeams& seams = GetTownViewSeams();
  const CGameScreen* game = GetGameScreen();
  if (game && ViewMode() == CGameScreen::VIEW_TOWN && seams.harbour)
    seams.harbour->SetSceneShipSelection(game->GetCurrentTown(), convoy.GetValue(), 0);
}
