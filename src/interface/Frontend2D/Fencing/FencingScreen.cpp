/*
 * Wraps one CFencingView as the page's screen and copies the client's mouse events into it through
 * an event filter. Setup must come first: it creates the view, sizes it to the display, installs
 * the filter and loads the view's pictures. StartDuel then builds a duel on the view, and
 * BeginDuel shows the help or starts the countdown. m_filter and m_captured record what Close has
 * to undo, and Close clears m_view before destroying it, so every later call returns early.
 */
#include "Frontend2D/Fencing/FencingScreen.h"

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Simulation/GameInfo.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
}  // namespace

CFencingScreen::~CFencingScreen() { Close(); }

// Asks the running game's interface on each call unless SetGameMenu set a menu.
CGameMenu* CFencingScreen::Menu() const { return m_menu ? m_menu : GetInGameInterface().Menu(); }

void CFencingScreen::Setup(NPlexa::CObject* parent) {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  auto* view = static_cast<CFencingView*>(
      NPlexa::g_pDrawableFab->CreateTypeRaw(CFencingView::kClassName, kViewName, parent));
  if (!view) return;
  m_view = view;
  SetScreen(view);
  // Without a client the view keeps its kWidth x kHeight size.
  const int width = client ? client->DisplayXSize() : CFencingView::kWidth;
  const int height = client ? client->DisplayYSize() : CFencingView::kHeight;
  view->SetSize(width, height);
  view->SetPos(NPlexa::CPoint(0, 0));
  view->Create();
  view->Enable(true);
  view->Show(true);
  // m_filter keeps a second Setup from installing the filter twice.
  if (client && !m_filter) {
    client->InstallEventFilter(this);
    m_filter = true;
  }
  view->LoadResources();
}

void CFencingScreen::Close() {
  if (!m_view) return;
  m_view->ReleaseDuel();
  if (m_filter) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_filter = false;
  }
  if (m_captured) m_view->ReleaseCapture();
  m_captured = false;
  // m_view is cleared before Destroy, so calls reaching this page while the view is destroyed find
  // no view.
  CFencingView* view = m_view;
  m_view = nullptr;
  SetScreen(nullptr);
  view->Destroy();
}

void CFencingScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_view, object);
  CBaseControl::ObjectGone(object);
}

void CFencingScreen::Show(bool visible) {
  CBaseControl::Show(visible);
  // Releasing the duel deletes its scene and clips, so none stay loaded behind a hidden page.
  if (!visible && m_view) m_view->ReleaseDuel();
}

void CFencingScreen::StartDuel(CBattleHandle battle) {
  if (!m_view) return;
  m_view->SetupDuel(battle);
  m_view->Show(true);
}

void CFencingScreen::BeginDuel() {
  // A duel the view could not show is over already: no help, no countdown.
  if (!m_view || m_view->IsFinished()) return;
  // The count lives in the game info, not in this page. With counts 0, 1 and 2 the help shows;
  // from 3 on the countdown starts at once.
  uint16_t& count = GetGameInfo().m_uFencingHelpCount;
  if (count < kHelpedDuels)
    ShowHelp();
  else
    m_view->SetStartCountdown();
  // Stopping at 0xFFFF keeps the counter from wrapping to 0 and bringing the help back.
  if (count < 0xFFFF) ++count;
}

void CFencingScreen::ShowHelp() {
  CGameMenu* menu = Menu();
  CGenericDialog* box = menu ? menu->ShowMessageBox(Text("IDCV_POP_FECHTKAMPF_HELP_HDR"),
                                                     Text("IDCV_POP_FECHTKAMPF_HELP_TXT"), true, false, this)
                             : nullptr;
  // Without a box to wait for, the duel starts at once.
  if (!box) {
    // A null box skips closing any box and goes straight to the countdown.
    OnHelpClosed(nullptr);
    return;
  }
  // The OK callback captures the box, so OnHelpClosed can pass it to CloseMessageBoxLater.
  box->AddButton(2, Text("IDCV_OK"), true, [this, box] { OnHelpClosed(box); });
}

void CFencingScreen::OnHelpClosed(CGenericDialog* box) {
  if (box)
    if (CGameMenu* menu = Menu()) menu->CloseMessageBoxLater(box);
  if (m_view) m_view->SetStartCountdown();
}

bool CFencingScreen::IsDetached() const { return m_view && m_view->IsDetached(); }
bool CFencingScreen::IsFinished() const { return m_view && m_view->IsFinished(); }

bool CFencingScreen::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Every path returns false, so events go on to their usual targets; the filter only copies mouse
  // input while the view is visible.
  if (!event || !m_view || !m_view->IsVisible()) return false;
  const int type = event->Type();
  if (type != NPlexa::EVENT_MOUSE_MOVE && type != NPlexa::EVENT_MOUSE_DOWN && type != NPlexa::EVENT_MOUSE_UP) return false;
  const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
  NPlexa::CPoint point = mouse->Point();
  // Makes display coordinates relative to the view: a click at (500, 300) on a view at (100, 50)
  // arrives as (400, 250).
  point.x = static_cast<int16_t>(point.x - m_view->AbsPos().x);
  point.y = static_cast<int16_t>(point.y - m_view->AbsPos().y);
  // A press without bit 0 of the button mask counts as the other button.
  const bool left = (mouse->Buttons() & 1) != 0;
  switch (type) {
    case NPlexa::EVENT_MOUSE_MOVE:
      // Moves pass code 255; presses and releases pass 0 and 1 for the left button, 2 and 3 for
      // the other.
      m_view->OnMouseInput(point, 255);
      break;
    case NPlexa::EVENT_MOUSE_DOWN:
      if (!left) {
        // The other button is captured while held, so its release still reaches the view.
        m_view->SetCapture();
        m_captured = true;
      }
      m_view->OnMouseInput(point, left ? 0 : 2);
      break;
    // After the type check above, only EVENT_MOUSE_UP arrives here.
    default:
      if (!left) {
        m_view->ReleaseCapture();
        m_captured = false;
      }
      m_view->OnMouseInput(point, left ? 1 : 3);
      break;
  }
  return false;
}
