/*
 * Builds and runs the in-game interface bar. Setup loads the bar's screen and a separate, hidden
 * experience-bar window. The other parts are created lazily from the game menu's part factories
 * and placed at their layout templates: button panel, control interface, minimap, message box,
 * land-battle interface and one tab window. Update steps these parts each frame while the bar is
 * shown. Clicks on the minimap and message box reach the game screen through the owning game menu,
 * and ConnectViewSignals ties the minimap to the chart, sea-battle and selection signals.
 * ResetControls tears every part down and drops the owner.
 */
#include "Frontend2D/Ingame/InterfaceBar.h"

#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/PlayerData.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"

namespace {
constexpr const char* kTabTemplate = "IBP_Btn";
constexpr const char* kCloseTemplate = "IBP_Close";
constexpr const char* kUserTemplate = "IBP_UserBtn";
constexpr const char* kXpMarker = "COI_XpBar_Posider";
constexpr const char* kXpBar = "XPB_XpBar";
// Marker flag passed to the minimap for a selected convoy or ship; 0 clears it again.
constexpr uint32_t kHighlighted = 0x1000;
// Number of blinks started each time the experience value changes.
constexpr int32_t kXpPulses = 19;

// These template drawables only lend their place and look to the tabs, so they are hidden wherever
// the panel holding them may have just been made.
void HideTemplates() {
  for (const char* name : {kTabTemplate, kCloseTemplate, kUserTemplate})
    if (NPlexa::CDrawable* d = CBaseControl::FindDrawable(name)) d->Show(false);
}

// The part is closed while still alive, then freed; a null part is a no-op, so repeated teardown
// is harmless.
template <class T>
void CloseAndDelete(std::unique_ptr<T>& part) {
  if (!part) return;
  part->Close();
  part.reset();
}

// A null owner gives a null screen, so every handler that routes through it checks the result.
CGameScreen* Screen(const CGameMenu* owner) { return owner ? owner->GetGameScreen() : nullptr; }
}  // namespace

// The message box's ids count on for the program run: they only keep its messages apart.
int32_t& CInterfaceBar::MessageCounter() {
  // A function-local static starting at 0, shared by every bar and incremented once per message
  // added.
  static int32_t counter = 0;
  return counter;
}

CInterfaceBar::CInterfaceBar() = default;

CInterfaceBar::~CInterfaceBar() {
  // The signal connections held on the chart, battle page and selection manager are cut so none of
  // them calls into the bar after it is gone.
  ResetControls();
  for (sigc::connection* c : {&m_chartView, &m_battleView, &m_battleZoom, &m_convoySelected, &m_convoyDeselected,
                              &m_shipSelected, &m_shipDeselected})
    c->disconnect();
  CloseAndDelete(m_xpScreen);
  CBaseControl::Close();
}

void CInterfaceBar::ObjectGone(NPlexa::CObject* object) {
  Forget(m_xpMarker, object);
  // The experience bar is a CXpBar, so it is compared as a CObject pointer and cleared before the
  // base class handles the notice.
  if (m_xpBar && static_cast<NPlexa::CObject*>(m_xpBar) == object) m_xpBar = nullptr;
  CBaseControl::ObjectGone(object);
}

void CInterfaceBar::SetXpTooltip(const std::u16string& text) {
  // The text is kept even while no bar exists.
  m_xpTooltip = text;
  if (m_xpBar) m_xpBar->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, text);
}

void CInterfaceBar::Setup(NPlexa::CObject* parent) {
  try {
    SetupFromFile(parent, kScreenFile);
  } catch (const CException&) {
    // Without its screen the bar stays empty and its update does nothing.
    return;
  }
  // The experience window has no parent and starts hidden; its bar is then found by name.
  m_xpScreen = std::make_unique<CBaseControl>();
  m_xpScreen->CreateFromFile(kXpBarFile, nullptr);
  m_xpBar = FindControl<CXpBar>(kXpBar, "CXpBar");
  m_xpScreen->Show(false);
  const CHaendler* player = GetPlayerHandle().Get();
  if (player) {
    const uint8_t rank = player->GetRank();
    // The tooltip shows the wealth still missing for the next rank, or for the top rank's entry
    // once the player has reached it. Example: rank 2, a next threshold of 50000 and wealth 42000
    // give 8000.
    const int32_t next = rank < kTopRank ? CHaendler::kRankTable[rank + 1].wealth : CHaendler::kRankTable[kTopRank].wealth;
    SetXpTooltip(NPlexa::g_pStringMgr->Format("IDT_XPBAR_DESC", {FormatGold(next - player->GetWealth(), false)}));
  }
  m_xpBar->SetBlinkPeriod(250);
  m_xpBar->SetHighlightAnimation("scripts\\Cv2_XpBar_hl.anim");
  // Connects only what exists now; SetMinimapMode calls it again for pages made later.
  ConnectViewSignals();
}

void CInterfaceBar::Close() {
  // Close does the teardown of the destructor, except for cutting the view connections.
  CloseAndDelete(m_xpScreen);
  m_xpBar = nullptr;
  ResetControls();
  CBaseControl::Close();
}

void CInterfaceBar::PrepareTabs(CTabScreen& tabs, bool closeButton) {
  // The tabs are drawn on the button panel. Close and user templates are passed only for windows
  // that have a close button.
  tabs.SetHost(m_buttonPanel.get());
  NPlexa::CDrawable* tab = FindDrawable(kTabTemplate);
  // The column starts where the template stands.
  const NPlexa::CPoint first = tab ? tab->Pos() : NPlexa::CPoint{4, 15};
  tabs.SetTabLayout({0, 0}, &first, -4, tab, closeButton ? FindDrawable(kCloseTemplate) : nullptr,
                    closeButton ? FindDrawable(kUserTemplate) : nullptr);
}

void CInterfaceBar::CreateButtonPanel() {
  // Made once, and only after the bar's own screen exists.
  if (m_buttonPanel || !GetScreen()) return;
  m_buttonPanel = std::make_unique<CBaseControl>();
  m_buttonPanel->CreateFromFile(kButtonPanelFile, GetScreen());
  m_buttonPanel->SetPos(GetLayoutPos("TMPL_ButtonPanel"));
  HideTemplates();
}

void CInterfaceBar::CreateControlInterface() {
  // Nothing happens if the interface already exists or no factory is registered.
  if (m_controlInterface || !GetGameMenuParts().controlInterface) return;
  CreateButtonPanel();
  if (NPlexa::CDrawable* tab = FindDrawable(kTabTemplate)) tab->Show(false);
  m_controlInterface = GetGameMenuParts().controlInterface();
  // The factory may return null; the marker then stays null, and every experience-bar placement
  // returns early.
  if (!m_controlInterface) return;
  PrepareTabs(*m_controlInterface, false);
  m_controlInterface->Setup(GetScreen());
  m_controlInterface->SetPos(GetLayoutPos("TMPL_ControlInterface"));
  m_controlInterface->TabsToFront();
  // The marker only gives the experience bar its place, so it is hidden.
  m_xpMarker = FindControl(kXpMarker, "CDrawable");
  m_xpMarker->Show(false);
}

void CInterfaceBar::ShowControlInterface(bool show) {
  if (show && !m_controlInterface) CreateControlInterface();
  if (!m_controlInterface) return;
  m_controlInterface->Show(show);
  if (show) {
    if (NPlexa::CDrawable* panel = m_controlInterface->GetScreen()) {
      // The minimap and message box are moved after the panel in the drawable order.
      if (m_minimap && m_minimap->GetScreen()) m_minimap->GetScreen()->InsertAfter(panel);
      if (m_messageBox && m_messageBox->GetScreen()) m_messageBox->GetScreen()->InsertAfter(panel);
    }
  } else {
    // Hiding also hides the interface's tabs, which are not part of its screen.
    m_controlInterface->ShowTabs(false);
  }
  // The experience bar is raised again after the reordering above.
  if (m_xpScreen && m_xpScreen->GetScreen()) m_xpScreen->GetScreen()->ToFront();
}

void CInterfaceBar::DestroyControlInterface() {
  // The marker lives on the control interface's screen, so it is cleared together with it; the
  // panel goes last.
  CloseAndDelete(m_controlInterface);
  m_xpMarker = nullptr;
  CloseAndDelete(m_buttonPanel);
}

// Only one window can be open. A second request returns the open window, ignoring that request's
// mode and place.
CTabScreen* CInterfaceBar::OpenTabWindow(const STabWindowRequest& request) {
  if (m_tabWindow) return m_tabWindow.get();
  CreateButtonPanel();
  m_tabWindow = std::make_unique<CTabScreen>();
  HideTemplates();
  // Mode 1 loads the tab-window file and uses TMPL_InterfaceTabWindow for any position or size the
  // request leaves out. Mode 0 uses only what the request gives and moves the experience bar on
  // tab changes. Mode 2 covers the control interface's place. Any other mode leaves the window
  // neither set up nor placed.
  switch (request.mode) {
    case 1: {
      m_tabWindow->CreateFromFile(kTabWindowFile, nullptr);
      const NPlexa::CRect rect = GetLayoutRect("TMPL_InterfaceTabWindow");
      m_tabWindow->SetPos(request.position.value_or(GetLayoutPos("TMPL_InterfaceTabWindow")));
      const NPlexa::CPoint size = request.size.value_or(NPlexa::CPoint{rect.AbsWidth(), rect.AbsHeight()});
      if (m_tabWindow->GetScreen()) m_tabWindow->GetScreen()->SetSize(size.x, size.y);
      m_bTabOverControl = false;
      break;
    }
    case 0:
      m_tabWindow->Setup(nullptr);
      if (request.position) m_tabWindow->SetPos(*request.position);
      if (request.size && m_tabWindow->GetScreen()) m_tabWindow->GetScreen()->SetSize(request.size->x, request.size->y);
      m_bTabOverControl = false;
      m_tabWindow->SignalTabChanged().connect(sigc::mem_fun(*this, &CInterfaceBar::OnTabWindowTabChanged));
      break;
    case 2: {
      m_tabWindow->Setup(nullptr);
      const NPlexa::CRect rect = GetLayoutRect("TMPL_ControlInterface");
      m_tabWindow->SetPos(request.position.value_or(GetLayoutPos("TMPL_ControlInterface")));
      const NPlexa::CPoint size = request.size.value_or(NPlexa::CPoint{rect.AbsWidth(), rect.AbsHeight()});
      if (m_tabWindow->GetScreen()) m_tabWindow->GetScreen()->SetSize(size.x, size.y);
      // With this flag set, showing the window keeps the control interface shown beneath it.
      m_bTabOverControl = true;
      PlaceXpBar();
      break;
    }
    default: break;
  }
  PrepareTabs(*m_tabWindow, true);
  // The click runs inside the window's own button: the window closes at the next frame.
  m_tabWindow->ConnectCloseClicked([this] { m_bCloseRequested = true; });
  ShowTabWindow(true);
  return m_tabWindow.get();
}

void CInterfaceBar::ShowTabWindow(bool show) {
  // Showing with no window opens one from an empty request; that call ends by calling back here
  // with show set to true.
  if (show && !m_tabWindow) OpenTabWindow({});
  if (!m_tabWindow) return;
  if (show) {
    m_tabWindow->Show(true);
    if (m_tabWindow->GetScreen()) m_tabWindow->GetScreen()->ToFront();
    if (m_controlInterface) {
      // The control interface stays visible only for a window over its place. Its tabs are hidden
      // either way, because the window's own tabs take their row.
      ShowControlInterface(m_bTabOverControl);
      m_controlInterface->ShowTabs(false);
    }
    if (m_messageBox && m_messageBox->GetScreen()) m_messageBox->GetScreen()->ToFront();
    // The bar's screen is raised last among these, so it stays over the window and the message
    // box.
    if (GetScreen()) GetScreen()->ToFront();
    PlaceXpBar();
    if (m_messageBox) m_messageBox->BringFrontElementsToFront();
  } else {
    m_tabWindow->Show(false);
    if (m_controlInterface) {
      // Closing brings the control interface back and catches it up on the selection made
      // meanwhile.
      ShowControlInterface(true);
      ShowSelectedConvoy();
    }
  }
}

// A convoy selected or let go while the window covered the bar (a click on the town's ground
// under the build menu lets it go) is what the bar shows now: the trade and the orders that
// follow act on the convoy the player sees.
void CInterfaceBar::ShowSelectedConvoy() {
  const CGameScreen* screen = Screen(m_owner);
  const CSelectionManager* selection = screen ? screen->GetSelectionManager() : nullptr;
  // Called only when the control interface exists. With no selection manager, or the same convoy
  // selected, the tabs are just refreshed.
  if (selection && selection->GetFirstConvoy() != m_controlInterface->GetConvoy())
    m_controlInterface->SetConvoy(selection->GetFirstConvoy());
  else
    m_controlInterface->RefreshConvoyTabs();
}

void CInterfaceBar::HandleCloseRequest() {
  if (!m_bCloseRequested) return;
  // The flag is cleared first, so a close that runs again inside this one is not repeated.
  m_bCloseRequested = false;
  // A screen of the game menu in the window closes through the game menu, which counts it.
  if (!m_owner || !m_owner->CloseBarWindow()) CloseTabWindow();
}

void CInterfaceBar::CloseTabWindow() {
  // Also drops a pending request, so a window closed some other way is not closed again at the
  // next HandleCloseRequest.
  m_bCloseRequested = false;
  if (!m_tabWindow) return;
  ShowTabWindow(false);
  m_bTabOverControl = false;
  // The close button's signal may be what runs this: the window goes after the emission.
  std::unique_ptr<CTabScreen> window = std::move(m_tabWindow);
  window->Close();
  // With the window moved out, the experience bar returns to its marker.
  PlaceXpBar();
  window.reset();
}

void CInterfaceBar::OnTabWindowTabChanged(int key, int) {
  if (!m_xpMarker || !m_xpScreen || !m_tabWindow || !m_tabWindow->GetTabPage(key)) return;
  CBaseControl* page = m_tabWindow->GetTabPage(key);
  if (!page->GetScreen() || !m_xpScreen->GetScreen() || !m_controlInterface || !m_controlInterface->GetScreen()) return;
  // The bar keeps the marker's x offset from the control interface and sits 4 pixels above the
  // page. Example: a marker at x 300 and the interface at x 100 give offset 200, so a page at (50,
  // 400) puts the bar at (250, 396).
  const int offset = m_xpMarker->AbsPos().x - m_controlInterface->GetScreen()->AbsPos().x;
  m_xpScreen->GetScreen()->SetAbsPos(page->GetScreen()->AbsPos() + NPlexa::CPoint{offset, -4});
}

void CInterfaceBar::PlaceXpBar() {
  if (!m_xpMarker || !m_xpScreen || !m_xpScreen->GetScreen()) return;
  NPlexa::CDrawable* xp = m_xpScreen->GetScreen();
  if (!m_tabWindow || !m_tabWindow->GetScreen()) {
    // With no window, the bar sits exactly on its marker.
    xp->SetAbsPos(m_xpMarker->AbsPos());
    return;
  }
  const NPlexa::CDrawable* control = m_controlInterface ? m_controlInterface->GetScreen() : nullptr;
  // Without a control interface the offset is 0, which puts the bar at the window's left edge.
  const int offset = control ? m_xpMarker->AbsPos().x - control->AbsPos().x : 0;
  xp->SetAbsPos(m_tabWindow->GetScreen()->AbsPos() + NPlexa::CPoint{offset, -4});
}

void CInterfaceBar::ShowXpBar(bool show) {
  if (!m_xpMarker || !m_xpScreen || !m_xpScreen->GetScreen()) return;
  if (show) {
    m_xpScreen->Show(true);
    PlaceXpBar();
    m_xpScreen->GetScreen()->ToFront();
  } else {
    m_xpScreen->Show(false);
  }
}

void CInterfaceBar::UpdateXpBar() {
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player || !player->IsPresent() || !m_xpBar) return;
  const uint8_t rank = player->GetRank();
  if (rank >= kTopRank) {
    SetXpTooltip(NPlexa::g_pStringMgr->GetText("IDT_XPBAR_MAX"));
    return;
  }
  // The bar spans from the current rank's threshold to the next one.
  int32_t low = CHaendler::kRankTable[rank].wealth;
  // A threshold of 0 is replaced by the player's start value, when player data exists.
  if (low == 0)
    if (const CPlayerData* data = player->GetPlayerData()) low = data->GetStartValue();
  const int32_t high = CHaendler::kRankTable[rank + 1].wealth;
  // If the next threshold is not above the lower bound, the span is 0. Example: low 10000 and high
  // 50000 give span 40000, and wealth 25000 gives value 15000.
  const uint32_t span = high > low ? static_cast<uint32_t>(high - low) : 0;
  if (m_xpBar->Maximum() != span) m_xpBar->SetMaximum(span);
  // The bar shows the highest wealth reached: losses never lower it.
  const int32_t value = player->GetWealth() - low;
  // A value below the threshold leaves the bar as it is. The bar blinks only when its value
  // actually changes.
  if (value >= 0 && static_cast<uint32_t>(value) != m_xpBar->Value()) {
    m_xpBar->SetValue(static_cast<uint32_t>(value));
    m_xpBar->StartBlink(kXpPulses);
  }
  // Unlike the tooltip made at Setup, this one counts from the company value, not from wealth.
  SetXpTooltip(NPlexa::g_pStringMgr->Format("IDT_XPBAR_DESC", {FormatGold(high - player->GetCompanyValue(), false)}));
}

void CInterfaceBar::CreateMinimap() {
  if (m_minimap || !GetGameMenuParts().mapPanel) return;
  m_minimap = GetGameMenuParts().mapPanel();
  if (!m_minimap) return;
  m_minimap->Setup(GetScreen());
  m_minimap->SetPos(GetLayoutPos("TMPL_Map"));
  // Every minimap signal goes to the game screen through the owner, and is dropped while no owner
  // is set.
  m_minimap->SignalTownClicked.connect([this](CStadtHandle town) {
    if (CGameScreen* screen = Screen(m_owner)) screen->EnterTown(town);
  });
  m_minimap->SignalChartView.connect([this](int16_t x, int16_t y) {
    if (CGameScreen* screen = Screen(m_owner)) screen->MoveChartView(x, y);
  });
  m_minimap->SignalBattleView.connect([this](int16_t x, int16_t y) {
    if (CGameScreen* screen = Screen(m_owner)) screen->MoveSeaBattleView(x, y);
  });
  // A right click on a town sends the selected convoys there; a sea click comes from outside the
  // chart, so it may leave the town view for it.
  m_minimap->SignalTownOrder.connect([this](CStadtHandle town) {
    if (CGameScreen* screen = Screen(m_owner)) screen->OrderToTown(town);
  });
  m_minimap->SignalSeaClicked.connect([this](NPlexa::CPoint point, int32_t button) {
    if (CGameScreen* screen = Screen(m_owner)) screen->OnSeaClicked(point.x, point.y, button, true);
  });
  m_minimap->SignalVideoFinished.connect([this] {
    if (m_owner) m_owner->OnVideoFinished();
  });
}

void CInterfaceBar::SetMinimapMode(int32_t mode) {
  // Mode 0 only hides the minimap; it is kept for the next mode.
  if (mode == 0) {
    if (m_minimap) m_minimap->Show(false);
    return;
  }
  CreateMinimap();
  if (m_minimap) {
    m_minimap->Show(true);
    m_minimap->SetMapMode(mode);
    // The outline of what the main view shows, on the chart's and the sea battle's map.
    if (mode == 2 || mode == 3) m_minimap->SetViewVisible(mode, true);
    CGameScreen* screen = Screen(m_owner);
    // In chart mode the outline starts at the chart's current origin, so it matches before the
    // first view move.
    if (mode == 2 && screen && screen->GetSeaChartPage()) {
      const NPlexa::CPoint origin = screen->GetSeaChartPage()->GetViewOrigin();
      m_minimap->SetViewPosition(origin.x, origin.y);
    }
  }
  // The button panel is raised above the minimap.
  if (m_buttonPanel && m_buttonPanel->GetScreen()) m_buttonPanel->GetScreen()->ToFront();
  // Called on each mode change: pages made since are connected, and a chart that is gone is
  // disconnected.
  ConnectViewSignals();
}

void CInterfaceBar::ConnectViewSignals() {
  CGameScreen* screen = Screen(m_owner);
  CSeaChartScreen* chart = screen ? screen->GetSeaChartPage() : nullptr;
  if (chart) {
    // The connected() check keeps each signal from being connected twice.
    if (!m_chartView.connected()) m_chartView = chart->ViewMoved.connect(sigc::mem_fun(*this, &CInterfaceBar::OnChartViewMoved));
  } else {
    m_chartView.disconnect();
  }
  // The sea-battle page's camera, while the page exists.
  if (CSeaBattleScreen* page = GetSeaBattlePage()) {
    if (!m_battleView.connected())
      m_battleView = page->CentreChanged.connect(sigc::mem_fun(*this, &CInterfaceBar::OnBattleViewMoved));
    if (!m_battleZoom.connected())
      m_battleZoom = page->ZoomChanged.connect(sigc::mem_fun(*this, &CInterfaceBar::OnBattleViewZoomed));
  } else {
    m_battleView.disconnect();
    m_battleZoom.disconnect();
  }
  // The selection connections are not cut here when the manager is missing; only the destructor
  // disconnects them.
  if (CSelectionManager* selection = screen ? screen->GetSelectionManager() : nullptr) {
    if (!m_convoySelected.connected())
      m_convoySelected = selection->SignalConvoySelected.connect(sigc::mem_fun(*this, &CInterfaceBar::OnConvoySelected));
    if (!m_convoyDeselected.connected())
      m_convoyDeselected =
          selection->SignalConvoyDeselected.connect(sigc::mem_fun(*this, &CInterfaceBar::OnConvoyDeselected));
    if (!m_shipSelected.connected())
      m_shipSelected = selection->SignalShipSelected.connect(sigc::mem_fun(*this, &CInterfaceBar::OnShipSelected));
    if (!m_shipDeselected.connected())
      m_shipDeselected = selection->SignalShipDeselected.connect(sigc::mem_fun(*this, &CInterfaceBar::OnShipDeselected));
  }
}

void CInterfaceBar::OnChartViewMoved(int32_t x, int32_t y) {
  if (m_minimap) m_minimap->SetViewPosition(x, y);
}

void CInterfaceBar::OnBattleViewMoved(int32_t x, int32_t y) {
  if (m_minimap) m_minimap->SetViewPosition(x, y);
}

void CInterfaceBar::OnBattleViewZoomed(float zoom, int32_t x, int32_t y) {
  if (!m_minimap) return;
  m_minimap->SetZoom(zoom);
  m_minimap->SetViewPosition(x, y);
}

void CInterfaceBar::OnConvoySelected(CConvoyHandle convoy) {
  if (m_minimap) m_minimap->SetConvoyMarkerFlags(convoy, kHighlighted);
  // The control interface follows the selection only while no tab window is open;
  // ShowSelectedConvoy catches it up when the window closes.
  if (m_controlInterface && !m_tabWindow) m_controlInterface->SetConvoy(convoy);
}

void CInterfaceBar::OnConvoyDeselected(CConvoyHandle convoy) {
  if (m_minimap) m_minimap->SetConvoyMarkerFlags(convoy, 0);
  if (m_controlInterface && !m_tabWindow) m_controlInterface->SetConvoy(CConvoyHandle());
}

void CInterfaceBar::OnShipSelected(CSchiffHandle ship) {
  if (m_minimap) m_minimap->SetShipMarkerFlags(ship, kHighlighted);
}

void CInterfaceBar::OnShipDeselected(CSchiffHandle ship) {
  if (m_minimap) m_minimap->SetShipMarkerFlags(ship, 0);
}

void CInterfaceBar::CreateMessageBox() {
  if (m_messageBox || !GetGameMenuParts().messageBox) return;
  m_messageBox = GetGameMenuParts().messageBox();
  if (!m_messageBox) return;
  m_messageBox->Setup(GetScreen());
  m_messageBox->SetPos(GetLayoutPos("TMPL_MessageBox"));
  // Both message-box signals are routed to the game screen through the owner.
  m_messageBox->SignalHandleClicked.connect([this](uint32_t handle) {
    if (CGameScreen* screen = Screen(m_owner)) screen->OnHandleClicked(handle);
  });
  m_messageBox->SignalConvoyPicked.connect([this](uint32_t convoy) {
    if (CGameScreen* screen = Screen(m_owner)) screen->OnConvoyPicked(CConvoyHandle(convoy));
  });
}

void CInterfaceBar::ShowMessageBox(bool show) {
  if (show && !m_messageBox) CreateMessageBox();
  if (m_messageBox) m_messageBox->Show(show);
}

void CInterfaceBar::FeedMessageBox() {
  if (!m_messageBox) return;
  const int32_t mode = m_messageBox->GetDisplayMode();
  // Messages are fed only in display modes 0 and 3. Mode 1 belongs to the land-battle hourglass.
  if (mode != 0 && mode != 3) return;
  const SGameMenuParts& parts = GetGameMenuParts();
  if (parts.nextMessage) {
    std::u16string text;
    int32_t link = 0, kind = 0, video = -1;
    // Drains the queue and gives each message a fresh id. Kind 70 gets flag 0 and every other kind
    // gets 1; a video is started through the owner when its value is not -1.
    while (parts.nextMessage(text, link, kind, video)) {
      m_messageBox->AddMessage(MessageCounter()++, text, link, 0, kind != 70 ? 1 : 0);
      if (video != -1 && m_owner) m_owner->PlayVideo(video, 0x100);
    }
  }
  // The player's current mission; a scenario's logbook entries stay out of its sea battles.
  const CGameScreen* screen = GetGameScreen();
  const bool skipLogs = GetGameInfo().m_uGameKind != 0 && screen && screen->GetViewMode() == 3;
  m_messageBox->SetMissionLine(NMissionLetters::CurrentMissionLine(GetPlayerHandle(), skipLogs));
}

void CInterfaceBar::ShowLandBattleInterface(CBattleHandle battle) {
  // Only one land battle at a time: a second call is ignored, even for another battle.
  if (m_landBattle || !GetGameMenuParts().landBattle) return;
  m_landBattle = GetGameMenuParts().landBattle();
  if (!m_landBattle) return;
  CreateButtonPanel();
  // On the bar, as the control interface: its layout place is the bar's.
  m_landBattle->Setup(GetScreen());
  HideTemplates();
  PrepareTabs(*m_landBattle, true);
  m_landBattle->SetPos(GetLayoutPos("TMPL_ControlInterface"));
  m_landBattle->SetBattle(battle);
  m_landBattle->CreateCommandButtons();
  // A unit activated: the town view centres on its soldier.
  m_landBattle->SignalUnitActivated.connect([](CSoldierWalker* soldier) {
    if (IGameScreenTown* town = GetGameScreenPeers().town; town && soldier)
      town->CentreOnMapPos(float(soldier->PixelX()), float(soldier->PixelY()));
  });
  if (m_controlInterface) {
    // The control interface is hidden while the land battle occupies its place, and the experience
    // bar is raised above the result.
    m_controlInterface->Show(false);
    m_controlInterface->ShowTabs(false);
    if (m_xpScreen && m_xpScreen->GetScreen()) m_xpScreen->GetScreen()->ToFront();
  }
  m_landBattleHandle = battle;
  int32_t limit = 0, elapsed = 0;
  // The hourglass maximum is set only when a timing query is registered and answers for this
  // battle.
  if (m_messageBox && GetGameMenuParts().landBattleTime && GetGameMenuParts().landBattleTime(battle, limit, elapsed))
    m_messageBox->SetHourglassMaximum(limit);
}

void CInterfaceBar::CloseLandBattleInterface() {
  if (!m_landBattle) return;
  CloseAndDelete(m_landBattle);
  // This may create the control interface if it does not exist yet.
  ShowControlInterface(true);
  m_landBattleHandle = CBattleHandle();
}

void CInterfaceBar::UpdateLandBattleTimer() {
  // Runs only while the message box is in display mode 1.
  if (!m_messageBox || m_messageBox->GetDisplayMode() != 1) return;
  int32_t limit = 0, elapsed = 0;
  const auto& time = GetGameMenuParts().landBattleTime;
  if (!time || !time(m_landBattleHandle, limit, elapsed)) return;
  m_messageBox->SetHourglassValue(elapsed);
  // The sand runs only while synchronisation is running.
  m_messageBox->RunSand(GetSynchronisation().IsRunning());
  // The big number appears once the remaining count is 10 or less. Example: maximum 1200 and value
  // 1000 give 200 / 20 = 10, so it shows.
  const int32_t remaining = (m_messageBox->GetHourglassMaximum() - m_messageBox->GetHourglassValue()) / 20;
  const bool show = remaining <= 10;
  m_messageBox->ShowBigNumber(show, show ? FormatNumber(remaining, false) : std::u16string(), 20 * 30);
}

void CInterfaceBar::Update() {
  // Nothing is stepped while the bar is hidden.
  if (!IsShown()) return;
  if (m_minimap) m_minimap->Update();
  if (m_controlInterface) m_controlInterface->Update();
  if (m_xpScreen) UpdateXpBar();
  if (m_landBattle) m_landBattle->Update();
  FeedMessageBox();
  UpdateLandBattleTimer();
}

void CInterfaceBar::ResetControls() {
  // The land battle is closed first, because closing it shows the control interface that is freed
  // just below.
  CloseLandBattleInterface();
  CloseAndDelete(m_minimap);
  CloseAndDelete(m_messageBox);
  CloseAndDelete(m_controlInterface);
  m_xpMarker = nullptr;
  if (m_tabWindow) {
    // The window is hidden directly, not through ShowTabWindow, so the control interface that is
    // about to go is not shown again.
    m_tabWindow->Show(false);
    m_bTabOverControl = false;
    CloseAndDelete(m_tabWindow);
    PlaceXpBar();
  }
  CloseAndDelete(m_buttonPanel);
  // With the owner cleared, any handlers still connected get a null screen and do nothing.
  m_owner = nullptr;
}
