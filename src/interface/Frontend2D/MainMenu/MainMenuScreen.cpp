/*
 * The main menu's stage: it loads the menu screen file, keeps the backgrounds, and moves the
 * page's panels. Before a game the background is a harbour scene; over a running game it is a
 * sepia still grabbed from the renderer. Panels slide up from below the display on two-key movers
 * stepped by Update, while the plank board drops in or rolls up. Every finished slide and board
 * move calls TellIfAtRest, which tells the owner the transition is over once nothing moves. An
 * event filter, installed in Setup and removed in Close or the destructor, turns Escape into the
 * owner's OnEscape.
 */
#include "Frontend2D/MainMenu/MainMenuScreen.h"

#include <cmath>
#include <vector>

#include "Base/ProgramObjects.h"
#include "Base/EngineHost.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/ToneConversion.h"
#include "kestrand/Core.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Text.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "skarnel/Renderer.h"

using NPlexa::CPoint;

namespace {
// Pixels past the display's bottom edge where a slide in starts and a slide out ends.
constexpr int kBelowScreen = 20;

// Straight-line distance in pixels, used as the time of a mover's last key, so a longer path takes
// longer; (0,0) to (3,4) gives 5.
double Distance(const CPoint& a, const CPoint& b) {
  const double dx = double(b.x - a.x), dy = double(b.y - a.y);
  return std::sqrt(dx * dx + dy * dy);
}

// Layout anchor for a panel kind; any kind other than scenario or credits uses the menu screen's
// anchor.
const char* PanelTemplate(int kind) {
  switch (kind) {
    case CMainMenuScreen::PANEL_SCENARIO: return "ML_ScenarioChoice";
    case CMainMenuScreen::PANEL_CREDITS: return "ML_MenuCredits";
    default: return "ML_MenuScreen";
  }
}
}  // namespace

// Begins with every cached pointer null and no show mode.
CMainMenuScreen::CMainMenuScreen(CMainMenu* owner) : m_owner(owner) { CMainMenuScreen::ResetControls(); }

// m_filterInstalled is cleared by Close, so the filter is removed only when Setup installed it and
// Close has not already removed it.
CMainMenuScreen::~CMainMenuScreen() {
  if (m_filterInstalled)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  m_panelMover.Reset();
  m_infoMover.Reset();
  if (m_harbour) m_harbour->Destroy();
}

// An empty string when the application plugin is not found, which then goes into the version text.
std::string CMainMenuScreen::GetFileVersionString() {
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  return app ? app->GetVersionReader().GetString("FileVersion") : std::string();
}

// Falls back to 800 by 600, the size the menu's screen files are made for, when there is no client
// context.
int CMainMenuScreen::DisplayWidth() const {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? client->DisplayXSize() : 800;
}

int CMainMenuScreen::DisplayHeight() const {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? client->DisplayYSize() : 600;
}

// Controls are looked up only after the file has built them. Every background, the logo and the
// version start hidden; SetShowMode, ShowBackground, ShowLogo and ShowVersion reveal them later.
void CMainMenuScreen::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_plainBg = FindControl<NPlexa::CTextBox>("MM_Bg", "CTextBox");
  m_stillBg = FindControl<CDynamicImg>("MM_DynamicBg", "CDynamicImg");
  m_logo = FindControl<CStaticEx>("MM_Cv2", "CStaticEx");
  m_logo->Show(false);
  if (m_owner && m_owner->IsInGame()) {
    LoadDynamicBackground(true);
  } else {
    m_harbour = NPlexa::g_pDrawableFab->CreateTypeRaw("C3DHarbourScene", kHarbourName, parent);
    if (m_harbour) {
      // The sky: where the harbour's geometry leaves the picture open.
      m_harbour->SetFillColor(kSkyColour);
      m_harbour->Create();
      m_harbour->ToBack();
    }
  }
  if (m_harbour) m_harbour->Show(false);
  m_stillBg->Show(false);
  m_plainBg->Show(false);
  auto* version = FindControl<NPlexa::CTextBoxEx>("MM_Version", "CTextBoxEx");
  version->SetText(NPlexa::g_pStringMgr->Format("IDCV_MM_VERSION", {NPlexa::Utf8ToUtf16(GetFileVersionString())}));
  version->ToFront();
  version->Show(false);
  // Installed only with a client context; the flag lets Close and the destructor remove it just
  // once.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_filterInstalled = true;
  }
}

void CMainMenuScreen::Close() {
  if (m_filterInstalled) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_filterInstalled = false;
  }
  ResetControls();
  CBaseControl::Close();
}

// The harbour is destroyed and its pointer nulled, so the destructor does not destroy it a second
// time.
void CMainMenuScreen::ResetControls() {
  m_showMode = SHOW_NONE;
  m_keyCapture = false;
  m_board = nullptr;
  m_panel = nullptr;
  m_infoPanel = nullptr;
  m_progressPanel = nullptr;
  m_panelMover.Reset();
  m_infoMover.Reset();
  if (m_harbour) m_harbour->Destroy();
  m_harbour = nullptr;
  m_stillBg = nullptr;
  m_plainBg = nullptr;
  m_logo = nullptr;
  CBaseControl::ResetControls();
}

void CMainMenuScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_harbour, object);
  Forget(m_stillBg, object);
  Forget(m_plainBg, object);
  Forget(m_logo, object);
  CBaseControl::ObjectGone(object);
}

// Only a key-down of key code 27, Escape, is consumed (returning true); while m_keyCapture is set
// every key passes on unhandled.
bool CMainMenuScreen::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  if (!event || event->Type() != NPlexa::EVENT_KEY_DOWN || m_keyCapture) return false;
  if (static_cast<NPlexa::CKeyEvent*>(event)->Key() != 27) return false;
  if (m_owner) m_owner->OnEscape();
  return true;
}

// Only the harbour and the still follow the mode; the plain background is left as it is.
void CMainMenuScreen::SetShowMode(uint32_t mode) {
  m_showMode = mode;
  if (m_harbour) m_harbour->Show(mode == SHOW_HARBOUR);
  if (m_stillBg) m_stillBg->Show(mode == SHOW_STILL);
}

// SetPanel and SetBoard recompute the positions for the current display size; SetPanel also hides
// the panel, and SetBoard reconnects the board's signals.
void CMainMenuScreen::Layout() {
  if (NPlexa::CDrawable* screen = GetScreen()) screen->SetPos(0, 0);
  if (m_panel) SetPanel(m_panel, PANEL_MENU);
  if (m_board) SetBoard(m_board);
  const NPlexa::CRect display = NPlexa::CRect::At(0, 0, DisplayWidth(), DisplayHeight());
  if (m_stillBg) {
    m_stillBg->SetRect(display);
    m_stillBg->SetSourceRect(display);
  }
  if (m_plainBg) m_plainBg->SetRect(display);
  if (m_harbour) m_harbour->SetRect(display);
}

// m_panelTarget is where the next SlideIn ends. The panel is placed there hidden until a slide
// shows it.
void CMainMenuScreen::SetPanel(CBaseControl* control, int kind) {
  m_panel = control;
  if (!control || !control->GetScreen()) return;
  m_panelTarget = GetLayoutPos(PanelTemplate(kind));
  control->GetScreen()->SetPos(m_panelTarget);
  control->GetScreen()->Show(false);
}

void CMainMenuScreen::ForgetPanel() {
  if (!m_panel) return;
  m_panelMover.Reset();
  m_panel = nullptr;
}

// The progress panel is only placed; neither mover moves it.
void CMainMenuScreen::SetProgressPanel(CBaseControl* control) {
  m_progressPanel = control;
  if (control && control->GetScreen()) control->GetScreen()->SetPos(GetLayoutPos("ML_ProgressBar"));
}

// Old signals are cleared first, so setting the same board again, as Layout does, does not call
// OnBoardMoved twice per move.
void CMainMenuScreen::SetBoard(CMenuBoard* board) {
  m_board = board;
  if (!board) return;
  if (NPlexa::CDrawable* screen = board->GetScreen()) screen->SetPos(GetLayoutPos("ML_MenuBoard"));
  board->ClearSignals();
  board->ConnectDroppedIn([this] { OnBoardMoved(true); });
  board->ConnectRolledUp([this] { OnBoardMoved(false); });
}

void CMainMenuScreen::Connect(CKeyFrameMover& mover, CBaseControl* control, bool show) {
  // Tied to the control: a control that goes while it moves takes its slots along.
  mover.SignalMoved().connect(sigc::track_obj([this, control](CPoint p) { OnMoveStep(control, p); }, *control));
  mover.SignalFinished().connect(sigc::track_obj([this, control, show] { OnMoveFinished(control, show); }, *control));
}

// Starts below the display in the target's column. The end key is at twice the distance, so a
// slide in takes twice as long as a slide out over the same path. A target of (100,200) on a
// 600-high display starts at (100,620): distance 420, end key at 840.
void CMainMenuScreen::SlideIn(CKeyFrameMover& mover, CBaseControl* control, const CPoint& target) {
  NPlexa::CDrawable* screen = control->GetScreen();
  if (!screen) return;
  const CPoint from{target.x, DisplayHeight() + kBelowScreen};
  mover.Reset();
  Connect(mover, control, true);
  mover.AddKey(0.0f, from);
  mover.AddKey(float(2.0 * Distance(from, target)), target);
  // Shown by its first step, so it never flashes at its place.
  screen->Show(false);
  mover.Start(1.0f);
}

// Falls straight down from where the panel stands; from (100,200) on a 600-high display it ends at
// (100,620) with its end key at 420.
void CMainMenuScreen::SlideOut(CKeyFrameMover& mover, CBaseControl* control) {
  NPlexa::CDrawable* screen = control->GetScreen();
  if (!screen) return;
  const CPoint from = screen->Pos();
  const CPoint to{from.x, DisplayHeight() + kBelowScreen};
  mover.Reset();
  Connect(mover, control, false);
  mover.AddKey(0.0f, from);
  mover.AddKey(float(Distance(from, to)), to);
  mover.Start(1.0f);
}

// Every step shows the screen, which is why SlideIn hides it before starting.
void CMainMenuScreen::OnMoveStep(CBaseControl* control, CPoint point) {
  if (NPlexa::CDrawable* screen = control->GetScreen()) {
    screen->Show(true);
    screen->SetPos(point);
  }
}

// Leaves the control shown after a slide in and hidden after a slide out.
void CMainMenuScreen::OnMoveFinished(CBaseControl* control, bool show) {
  if (NPlexa::CDrawable* screen = control ? control->GetScreen() : nullptr) screen->Show(show);
  TellIfAtRest();
}

void CMainMenuScreen::OnBoardMoved(bool show) {
  if (m_board && m_board->GetScreen()) m_board->GetScreen()->Show(show);
  TellIfAtRest();
}

// Each mover end and board change calls this, so the signal comes from whichever of them stops
// last. With no panels and no board, PanelsIn and PanelsOut make it fire at once.
void CMainMenuScreen::TellIfAtRest() {
  if (m_panelMover.IsRunning() || m_infoMover.IsRunning()) return;
  if (m_board && m_board->IsBusy()) return;
  m_transitionFinished.emit();
}

// keepInfo leaves the info panel where it stands, as during a page change that keeps it. Without a
// board, nothing else would start the rest check when no panel slides.
void CMainMenuScreen::PanelsIn(bool keepInfo) {
  if (m_panel) SlideIn(m_panelMover, m_panel, m_panelTarget);
  if (!keepInfo && m_infoPanel) SlideIn(m_infoMover, m_infoPanel, m_infoTarget);
  if (m_board)
    m_board->DropIn();
  else
    TellIfAtRest();
}

void CMainMenuScreen::PanelsOut(bool keepInfo) {
  if (m_panel) SlideOut(m_panelMover, m_panel);
  if (!keepInfo && m_infoPanel) SlideOut(m_infoMover, m_infoPanel);
  if (m_board)
    m_board->RollUp();
  else
    TellIfAtRest();
}

// The same panel again does nothing, so a running slide is not restarted.
void CMainMenuScreen::ShowInfoPanel(CBaseControl* control, int kind) {
  if (control == m_infoPanel) return;
  m_infoPanel = control;
  if (!control || !control->GetScreen()) return;
  m_infoTarget = GetLayoutPos(kind == PANEL_SCENARIO ? "ML_SzenarioInfoBoard" : "ML_AddInfoPanel");
  control->GetScreen()->SetPos(m_infoTarget);
  SlideIn(m_infoMover, control, m_infoTarget);
}

// Without animation the panel is only forgotten and stays on screen as it is.
void CMainMenuScreen::HideInfoPanel(bool animate) {
  if (animate && m_infoPanel) SlideOut(m_infoMover, m_infoPanel);
  m_infoPanel = nullptr;
}

// Switching to the still grabs the renderer's current picture without sepia, freezing the last
// frame behind the loading page.
void CMainMenuScreen::ShowBackground(bool harbour) {
  if (m_harbour) m_harbour->Show(harbour);
  if (m_stillBg) m_stillBg->Show(!harbour);
  if (!harbour) LoadDynamicBackground(false);
}

void CMainMenuScreen::ShowLogo(bool show) {
  if (m_logo) m_logo->Show(show);
}

void CMainMenuScreen::ShowVersion(bool show) {
  auto* version = FindControl<NPlexa::CTextBoxEx>("MM_Version", "CTextBoxEx");
  version->Show(show);
  version->ToFront();
}

// The pixels are 32-bit with a row pitch of 4*w bytes, toned sepia when asked. The picture is
// released whether or not the copy succeeds; a failed copy leaves the still as it was.
void CMainMenuScreen::LoadDynamicBackground(bool sepia) {
  if (!m_stillBg || !g_pRenderer) return;
  const std::string folder = GetUserFiles().FilePath(USERFILE_RUN);
  NSkarnel::IGrabbedPicture* picture = g_pRenderer->GetPictureWriter()->Grab(0, folder.c_str());
  if (!picture) return;
  const int w = picture->Width(), h = picture->Height();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  if (picture->CopyPixels(pixels.data(), 4 * w)) {
    if (sepia) SepiaTone(pixels.data(), w, h);
    m_stillBg->CreateFromPixels(pixels.data(), w, h, 4 * w);
  }
  picture->Release();
}

// The movers advance only while the screen is visible, so a hidden menu pauses its slides and its
// transition end.
void CMainMenuScreen::Update() {
  NPlexa::CDrawable* screen = GetScreen();
  if (!screen || !screen->IsVisible()) return;
  m_panelMover.Step();
  m_infoMover.Step();
}
