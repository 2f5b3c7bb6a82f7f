/*
 * Runs a vertical tab bar over a screen. Setup or CreateFromFile create the screen, then
 * BuildTabBar connects the radio group and finds the panel and background. SetTabLayout sets where
 * the buttons start. AddTab copies a template into an icon button for each key: radio tabs join
 * m_radio, while push tabs react on mouse-down. Choosing a radio tab runs OnTabSelected, which
 * leaves the old page and shows or builds, updates and places the new one. LayoutTabs stacks the
 * close button and the tab buttons downward and sizes the panel. RemoveTabs destroys the buttons
 * and entries, and ObjectGone hands each kept drawable pointer to Forget.
 */
#include "Frontend2D/Drawables/TabScreen.h"

#include <algorithm>
#include <cstring>

#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "plexa/DrawableFactory.h"
#include "plexa/StringManager.h"
#include "win/Time.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {

std::string ButtonName(const CDrawable* tabTemplate, int key) {
  char suffix[16];
  // Pads the key to two digits: template "Tab" with key 7 gives "Tab_07", and the close button's
  // -1 gives "Tab_-1".
  std::snprintf(suffix, sizeof suffix, "_%02i", key);
  return tabTemplate->Name() + suffix;
}
}  // namespace

CTabScreen::CTabScreen() = default;

CTabScreen::~CTabScreen() {
  // Cut first, so the radio group's selection signal no longer reaches this object while its tabs
  // are removed.
  m_radioConnection.disconnect();
  RemoveTabs();
}

void CTabScreen::SetTemplateNames(const std::string& tabTemplate, const std::string& userTemplate,
                                  const std::string& closeTemplate, const std::string& panel,
                                  const std::string& background) {
  m_tabTemplateName = tabTemplate;
  m_userTemplateName = userTemplate;
  m_closeTemplateName = closeTemplate;
  m_panelName = panel;
  m_backgroundName = background;
}

void CTabScreen::Setup(NPlexa::CObject* parent) {
  // Without a screen file, a fixed 500 by 700 screen at 0,0. If the factory fails, the tab bar is
  // not built.
  CDrawable* screen = NPlexa::g_pDrawableFab->CreateTypeRaw("CScreen", "TabScreen", parent);
  if (!screen) return;
  screen->Create();
  screen->SetPos(0, 0);
  screen->SetSize(500, 700);
  screen->Show(true);
  SetScreen(screen);
  BuildTabBar();
}

CDrawable* CTabScreen::CreateFromFile(const std::string& file, NPlexa::CObject* parent) {
  CDrawable* screen = CBaseControl::CreateFromFile(file, parent);
  BuildTabBar();
  return screen;
}

void CTabScreen::BuildTabBar() {
  m_radioConnection.disconnect();
  // Disconnected and reconnected, so building the bar a second time does not call OnTabSelected
  // twice per selection.
  m_radioConnection = m_radio.SignalSelectionChanged().connect(sigc::mem_fun(*this, &CTabScreen::OnTabSelected));
  m_panel = FindDrawable(m_panelName);
  m_background = FindDrawable(m_backgroundName);
  m_lastUpdate = 0;
  m_closeButton = nullptr;
  m_closeConnection.disconnect();
  m_closeClicked.clear();
  // By default the close signal closes this screen, until ConnectCloseClicked swaps in another
  // slot.
  m_closeConnection = m_closeClicked.connect(sigc::mem_fun(*this, &CTabScreen::Close));
}

CDrawable* CTabScreen::ButtonParent() const {
  // Buttons go on the host's screen when a host is set, otherwise on this control's own screen.
  CBaseControl* host = m_host ? m_host : const_cast<CTabScreen*>(this);
  return host->GetScreen();
}

void CTabScreen::SetTabLayout(const CPoint& origin, const CPoint* firstTabPosition, int gap, CDrawable* tabTemplate,
                              CDrawable* closeTemplate, CDrawable* userTemplate) {
  m_origin = origin;
  m_gap = gap;
  m_tabTemplate = tabTemplate ? tabTemplate : FindDrawable(m_tabTemplateName);
  // A template found by name is hidden, while one passed in is left as it is.
  if (m_tabTemplate && !tabTemplate) m_tabTemplate->Show(false);
  m_userTemplate = userTemplate;
  m_closeTemplate = closeTemplate;
  if (firstTabPosition)
    m_firstTabPosition = *firstTabPosition;
  else if (m_tabTemplate)
    m_firstTabPosition = m_tabTemplate->Pos();
  LayoutTabs();
  if (m_closeTemplate) m_closeTemplate->Show(false);
}

CIconButton* CTabScreen::AddTab(int key, CBaseControl* page, const CPoint& pagePosition, const std::u16string& tooltip,
                                int iconId, const CPoint* iconPosition, bool radio, bool userTemplate) {
  // Templates are looked up lazily and kept hidden, because they only serve as sources for copies.
  if (!m_tabTemplate) m_tabTemplate = FindDrawable(m_tabTemplateName);
  if (!m_tabTemplate) return nullptr;
  m_tabTemplate->Show(false);
  if (userTemplate) {
    if (!m_userTemplate) m_userTemplate = FindDrawable(m_userTemplateName);
    if (!m_userTemplate) return nullptr;
    m_userTemplate->Show(false);
  }
  // Key 0 and keys already in use are refused, and no button is made for them.
  if (key == 0 || FindTab(key)) return nullptr;
  CDrawable* source = userTemplate ? m_userTemplate : m_tabTemplate;
  auto* button = static_cast<CIconButton*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy(CIconButton::StaticClassName(), ButtonName(m_tabTemplate, key),
                                             ButtonParent(), source));
  if (!button) return nullptr;
  auto* tab = new CTabEntry;
  tab->key = key;
  tab->page = page;
  tab->pagePosition = pagePosition;
  tab->button = button;
  button->Create();
  button->SetIcon(0, iconId, iconPosition, true, true);
  button->Show(true);
  button->Enable(true);
  button->SetClickSound(SFX_TYP_MENUCLICK_SOUND);
  if (!tooltip.empty()) button->SetTTip(kOptionalTooltips, tooltip);
  m_tabs.push_back(tab);
  tab->radio = radio;
  if (radio) {
    button->SetToggle(true);
    const int index = m_radio.AddButton(button);
    if (index < 0) return nullptr;
    // Maps the radio index back to the tab key, which OnTabSelected reads.
    m_radio.SetButtonKey(index, key);
  } else {
    // Push tabs never become active. A press emits tab-changed with old key -1 and then the tab's
    // activated signal.
    button->ConnectMouseDown(sigc::bind(sigc::mem_fun(*this, &CTabScreen::OnPushTab), key));
  }
  LayoutTabs();
  return button;
}

void CTabScreen::LayoutTabs() {
  // With a first position y of 20, gap 4, a close button 30 high and two tabs 40 high, the close
  // button sits at 20 and the tabs at 54 and 98, ending at 142. Each tab's offset is added even
  // when it has no button.
  int x = m_firstTabPosition.x, y = m_firstTabPosition.y;
  if (m_closeButton) {
    m_closeButton->SetPos(x, y);
    y += m_closeButton->Height() + m_gap;
  }
  for (CTabEntry* tab : m_tabs) {
    y += tab->buttonOffset.y;
    if (!tab->button) continue;
    tab->button->SetPos(x, y);
    y += tab->button->Height() + m_gap;
  }
  if (m_panel) {
    // Panel height is the minimum, or the minimum plus as many whole steps as needed to reach the
    // end of the stack, rounded up.
    const int height =
        y <= kPanelMinimum ? kPanelMinimum : kPanelMinimum + kPanelStep * ((y - kPanelMinimum + kPanelStep - 1) / kPanelStep);
    m_panel->SetSize(m_panel->Width(), height);
  }
}

void CTabScreen::LeavePage(CTabEntry* tab) {
  if (!tab || !tab->page) return;
  // Mode 0 only hides the page and keeps its screen. Otherwise the page's screen is closed, so the
  // next selection builds it again with Setup.
  if (m_pageSwitchMode == 0)
    tab->page->Show(false);
  else if (tab->page->GetScreen())
    tab->page->Close();
}

void CTabScreen::OnTabSelected(int radioIndex) {
  // An index outside the group, such as -1 for no selection, gives key -1.
  const int key = radioIndex >= 0 && radioIndex < m_radio.GetCount() ? m_radio.GetButtonKey(radioIndex) : -1;
  const int oldKey = m_active ? m_active->key : -1;
  CTabEntry* old = m_active;
  m_active = FindTab(key);
  // The old page is left after m_active is updated and before the new page appears, and
  // tab-changing fires only when the new tab has a page.
  LeavePage(old);
  if (m_active && m_active->page) {
    CBaseControl* page = m_active->page;
    m_tabChanging.emit(key, oldKey);
    // A page that still has a screen is shown again, and one without gets built on this screen.
    if (page->GetScreen())
      page->Show(true);
    else
      page->Setup(GetScreen());
    page->Update();
    if (CDrawable* pageScreen = page->GetScreen()) {
      // Mode 0 uses the tab's position as it is. Otherwise y is shifted by the screen height minus
      // the page height: with a 700 high screen, a 500 high page and y 0, the page lands at 200,
      // bottom-aligned.
      if (m_pagePlacementMode == 0)
        pageScreen->SetPos(m_active->pagePosition);
      else
        pageScreen->SetPos(m_active->pagePosition.x,
                           m_active->pagePosition.y + (GetScreen() ? GetScreen()->Height() : 0) - pageScreen->Height());
    }
    m_tabChanged.emit(key, oldKey);
  }
  // Activated fires even for a tab with no page.
  if (m_active) m_active->activated.emit();
}

void CTabScreen::OnPushTab(int key) {
  m_tabChanged.emit(key, -1);
  if (CTabEntry* tab = FindTab(key)) tab->activated.emit();
}

void CTabScreen::SelectTab(int key) {
  CTabEntry* tab = FindTab(key);
  // Does nothing for an unknown or already active key. Push tabs are not in the radio group, so
  // for them the index is negative and nothing happens.
  if (!tab || tab == m_active) return;
  const int index = m_radio.IndexOfButton(tab->button);
  if (index < 0) return;
  m_radio.Select(index);
  OnTabSelected(index);
}

int CTabScreen::GetActiveTab() const { return m_active ? m_active->key : -1; }

void CTabScreen::CloseActivePage() {
  LeavePage(m_active);
  m_active = nullptr;
  m_radio.Select(-1);
}

void CTabScreen::EnableTab(int key, bool enabled) {
  CTabEntry* tab = FindTab(key);
  if (!tab) return;
  if (tab->button) tab->button->Enable(enabled);
  tab->enabled = enabled;
  if (enabled || tab != m_active) return;
  // The active tab goes: the next enabled radio tab after it, wrapping around, takes over.
  const auto at = std::find(m_tabs.begin(), m_tabs.end(), tab) - m_tabs.begin();
  const size_t count = m_tabs.size();
  for (size_t step = 1; step < count; ++step) {
    CTabEntry* next = m_tabs[(size_t(at) + step) % count];
    if (next->enabled && next->radio) {
      SelectTab(next->key);
      return;
    }
  }
  LeavePage(tab);
}

void CTabScreen::EnableTabs(bool enabled) {
  for (CTabEntry* tab : m_tabs) {
    if (tab->button) tab->button->Enable(enabled);
    tab->enabled = enabled;
    if (!enabled) LeavePage(tab);
  }
}

void CTabScreen::ShowTabs(bool visible) {
  for (CTabEntry* tab : m_tabs)
    if (tab->button) tab->button->Show(visible);
  if (m_closeButton) m_closeButton->Show(visible);
}

void CTabScreen::TabsToFront() {
  for (CTabEntry* tab : m_tabs)
    if (tab->button) tab->button->ToFront();
  if (m_closeButton) m_closeButton->ToFront();
}

CTabEntry* CTabScreen::FindTab(int key) const {
  for (CTabEntry* tab : m_tabs)
    if (tab->key == key) return tab;
  return nullptr;
}

CIconButton* CTabScreen::GetTabButton(int key) const {
  CTabEntry* tab = FindTab(key);
  return tab ? tab->button : nullptr;
}

void CTabScreen::SetTabUserData(int key, void* data) {
  if (CTabEntry* tab = FindTab(key)) tab->userData = data;
}

void* CTabScreen::GetTabUserData(int key) const {
  CTabEntry* tab = FindTab(key);
  return tab ? tab->userData : nullptr;
}

CBaseControl* CTabScreen::GetTabPage(int key) const {
  CTabEntry* tab = FindTab(key);
  return tab ? tab->page : nullptr;
}

void CTabScreen::SetTabOffset(int key, const CPoint& offset) {
  CTabEntry* tab = FindTab(key);
  if (!tab) return;
  tab->buttonOffset = offset;
  LayoutTabs();
}

void CTabScreen::ConnectTabActivated(int key, const sigc::slot<void()>& slot) {
  if (CTabEntry* tab = FindTab(key)) tab->activated.connect(slot);
}

void CTabScreen::ConnectCloseClicked(const sigc::slot<void()>& slot) {
  m_closeClicked.clear();
  m_closeConnection = m_closeClicked.connect(slot);
}

void CTabScreen::CreateCloseButton(int iconId) {
  if (!m_closeTemplate) m_closeTemplate = FindDrawable(m_closeTemplateName);
  if (!m_closeTemplate || std::strcmp(m_closeTemplate->ClassName(), "CIconButton") != 0)
    ThrowControlMissing(m_closeTemplateName);
  // Any earlier close button is destroyed before the new one replaces it.
  if (m_closeButton) m_closeButton->Destroy();
  m_closeButton = static_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      CIconButton::StaticClassName(), ButtonName(m_closeTemplate, -1), ButtonParent(), m_closeTemplate));
  if (!m_closeButton) return;
  m_closeButton->Create();
  m_closeButton->Show(true);
  m_closeButton->SetIcon(0, iconId, nullptr, true, true);
  m_closeButton->SetTTip(kOptionalTooltips, NPlexa::g_pStringMgr->GetText("IDT_SCHLIESSEN"));
  m_closeButton->SetClickSound(SFX_TYP_MENUCLICK_SOUND);
  // Clicks go through m_closeClicked, so whatever slot is connected to it at that moment receives
  // them.
  m_closeButton->ConnectClicked([this] { m_closeClicked.emit(); });
  LayoutTabs();
}

void CTabScreen::UpdatePages(bool force) {
  const uint32_t now = win::timeGetTime();
  // Elapsed time in unsigned arithmetic, so the clock's wrap does not stop the refreshing.
  if (!force && m_updateInterval >= 0 && uint32_t(now - m_lastUpdate) <= uint32_t(m_updateInterval)) return;
  // A page shared by several tabs is updated once per pass.
  std::vector<CBaseControl*> done;
  for (CTabEntry* tab : m_tabs)
    if (tab->page && std::find(done.begin(), done.end(), tab->page) == done.end()) {
      done.push_back(tab->page);
      tab->page->Update();
    }
  m_lastUpdate = now;
}

void CTabScreen::Show(bool visible) {
  // The active page is shown or hidden together with the tab screen.
  if (m_active && m_active->page) m_active->page->Show(visible);
  CBaseControl::Show(visible);
}

void CTabScreen::RemoveTabs() {
  // Cleared first, so no tab-change handler runs during teardown, and handlers connected earlier
  // stay gone afterwards.
  m_tabChanged.clear();
  m_tabChanging.clear();
  // Out of the window first: each button going is reported back here.
  std::vector<CTabEntry*> tabs;
  tabs.swap(m_tabs);
  m_active = nullptr;
  for (CTabEntry* tab : tabs) {
    m_radio.RemoveButton(tab->button);
    if (tab->button) tab->button->Destroy();
    if (tab->page && tab->page->GetScreen()) tab->page->Close();
    delete tab;
  }
  if (m_closeButton) m_closeButton->Destroy();
  m_closeButton = nullptr;
}

void CTabScreen::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_tabTemplate, object);
  Forget(m_closeTemplate, object);
  Forget(m_userTemplate, object);
  Forget(m_panel, object);
  Forget(m_background, object);
  Forget(m_closeButton, object);
  for (CTabEntry* tab : m_tabs) Forget(tab->button, object);
}

void CTabScreen::Close() {
  RemoveTabs();
  // The template pointer is dropped, so the next SetTabLayout or AddTab looks it up by name on the
  // new screen.
  m_gap = 0;
  m_tabTemplate = nullptr;
  CBaseControl::Close();
}
