#pragma once
// A window with a column of tab buttons (icon buttons copied from a template), one page
// controller per tab and a close button. Choosing a radio tab hides (or closes) the previous
// page and shows or sets up the new one inside the window; push tabs only report their
// click. The window refreshes its pages at a chosen interval.

#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/TabEntry.h"

class CIconButton;

class CTabScreen : public CBaseControl {
 public:
  static constexpr int kPanelMinimum = 125;
  static constexpr int kPanelStep = 37;

  CTabScreen();
  ~CTabScreen() override;

  NPlexa::CDrawable* CreateFromFile(const std::string& file, NPlexa::CObject* parent) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // Shows or hides the active page, then the window.
  void Show(bool visible) override;

  void SetTemplateNames(const std::string& tabTemplate, const std::string& userTemplate,
                        const std::string& closeTemplate, const std::string& panel, const std::string& background);
  void SetTabLayout(const NPlexa::CPoint& origin, const NPlexa::CPoint* firstTabPosition, int gap,
                    NPlexa::CDrawable* tabTemplate, NPlexa::CDrawable* closeTemplate, NPlexa::CDrawable* userTemplate);
  // The new tab's button, or nullptr for key 0, a used key or no template.
  CIconButton* AddTab(int key, CBaseControl* page, const NPlexa::CPoint& pagePosition, const std::u16string& tooltip,
                      int iconId, const NPlexa::CPoint* iconPosition, bool radio, bool userTemplate);
  void CreateCloseButton(int iconId);
  // Every tab, its button and the close button go; the tab signals lose their slots.
  void RemoveAllTabs() { RemoveTabs(); }
  void SelectTab(int key);
  int GetActiveTab() const;
  void CloseActivePage();
  void EnableTab(int key, bool enabled);
  void EnableTabs(bool enabled);
  void ShowTabs(bool visible);
  void TabsToFront();
  void SetTabUserData(int key, void* data);
  void* GetTabUserData(int key) const;
  CBaseControl* GetTabPage(int key) const;
  CTabEntry* FindTab(int key) const;
  CIconButton* GetTabButton(int key) const;
  void SetTabOffset(int key, const NPlexa::CPoint& offset);
  void ConnectTabActivated(int key, const sigc::slot<void()>& slot);
  void ConnectCloseClicked(const sigc::slot<void()>& slot);
  sigc::signal<void(int, int)>& SignalTabChanged() { return m_tabChanged; }
  sigc::signal<void(int, int)>& SignalTabChanging() { return m_tabChanging; }
  void SetUpdateInterval(int milliseconds) { m_updateInterval = milliseconds; }
  // Refreshes the pages once the interval has passed since the last time (always when forced).
  void UpdatePages(bool force);
  // 0: a page left is hidden; 1: it is closed.
  void SetPageSwitchMode(int mode) { m_pageSwitchMode = mode; }
  // 0: pages at their position; 1: their bottom at the window's bottom.
  void SetPagePlacementMode(int mode) { m_pagePlacementMode = mode; }
  // Whose screen receives the buttons (this window when null).
  void SetHost(CBaseControl* host) { m_host = host; }
  NPlexa::CDrawable* Panel() const { return m_panel; }
  NPlexa::CDrawable* Background() const { return m_background; }
  CIconButton* CloseButton() const { return m_closeButton; }
  const std::vector<CTabEntry*>& Tabs() const { return m_tabs; }
  CRadioButtonGroup& RadioGroup() { return m_radio; }

 private:
  void BuildTabBar();
  void LayoutTabs();
  void OnTabSelected(int radioIndex);
  void OnPushTab(int key);
  void LeavePage(CTabEntry* tab);
  void RemoveTabs();
  NPlexa::CDrawable* ButtonParent() const;

  sigc::signal<void(int, int)> m_tabChanged;
  sigc::signal<void(int, int)> m_tabChanging;
  CRadioButtonGroup m_radio;
  NPlexa::CDrawable* m_tabTemplate = nullptr;
  NPlexa::CDrawable* m_closeTemplate = nullptr;
  NPlexa::CDrawable* m_userTemplate = nullptr;
  std::vector<CTabEntry*> m_tabs;
  CTabEntry* m_active = nullptr;
  NPlexa::CPoint m_origin;
  NPlexa::CPoint m_firstTabPosition;
  int m_gap = 0;
  NPlexa::CDrawable* m_panel = nullptr;
  NPlexa::CDrawable* m_background = nullptr;
  CBaseControl* m_host = nullptr;
  sigc::connection m_closeConnection;
  int m_updateInterval = -1;
  uint32_t m_lastUpdate = 0;
  int m_pageSwitchMode = 0;
  std::string m_tabTemplateName = "TAB_Templ";
  std::string m_userTemplateName = "TAB_UserTempl";
  std::string m_closeTemplateName = "TAB_Close";
  std::string m_panelName = "TAB_Panel";
  std::string m_backgroundName = "TAB_BG";
  int m_pagePlacementMode = 0;
  sigc::signal<void()> m_closeClicked;
  CIconButton* m_closeButton = nullptr;
  sigc::connection m_radioConnection;
};
