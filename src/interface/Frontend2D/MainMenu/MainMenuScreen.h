#pragma once
// The full-screen stage of the main menu: behind everything the live harbour (start menu) or a
// still, sepia-toned picture of the game (in-game menu), the logo and the version line, and in
// front the pieces that move in and out: the page's panel, an information panel beside it and
// the plank board. When every movement has come to rest it emits transition finished, which
// advances the menu's step sequencer. It hands the Escape key to the menu.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/KeyFrameMover.h"

class CDynamicImg;
class CMainMenu;
class CMenuBoard;
class CStaticEx;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CMainMenuScreen : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "MAINMENU_800x600.screen";
  static constexpr const char* kHarbourName = "MainMenuHarbourScene";
  enum EShowMode : uint32_t { SHOW_NONE = 0, SHOW_STILL = 1, SHOW_HARBOUR = 2 };
  // Panel kinds: where SetPanel and ShowInfoPanel place a control.
  enum EPanelKind { PANEL_MENU = 0, PANEL_SCENARIO = 1, PANEL_ADD_INFO = 2, PANEL_CREDITS = 3 };
  // Where the sky shows behind the harbour's geometry.
  static constexpr uint32_t kSkyColour = 0xFF86B6DEu;

  explicit CMainMenuScreen(CMainMenu* owner);
  ~CMainMenuScreen() override;

  // Escape (key-down only) goes to the menu and is consumed, unless a page captures the keys.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Steps both movers while the screen is shown.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // While set (the keyboard page waits for a key), Escape is left to the page: it neither
  // leaves the page nor is consumed here.
  void SetKeyCapture(bool capture) { m_keyCapture = capture; }
  bool IsKeyCapture() const { return m_keyCapture; }

  void SetShowMode(uint32_t mode);
  uint32_t ShowMode() const { return m_showMode; }
  // The screen at (0, 0), the panel and board placed again, the backgrounds at display size.
  void Layout();
  void SetPanel(CBaseControl* control, int kind);
  void ForgetPanel();
  void SetProgressPanel(CBaseControl* control);
  void SetBoard(CMenuBoard* board);
  void PanelsIn(bool keepInfo);
  void PanelsOut(bool keepInfo);
  void ShowInfoPanel(CBaseControl* control, int kind);
  void HideInfoPanel(bool animate);
  // The harbour shown (true) or the still picture taken now (false).
  void ShowBackground(bool harbour);
  void ShowLogo(bool show);
  // Looks the version line up by name each time (the CreateControl exception when missing).
  void ShowVersion(bool show);
  // The still background from a picture of the back buffer, sepia-toned when asked.
  void LoadDynamicBackground(bool sepia);

  sigc::connection ConnectTransitionFinished(const sigc::slot<void()>& slot) { return m_transitionFinished.connect(slot); }

  CBaseControl* Panel() const { return m_panel; }
  CBaseControl* InfoPanel() const { return m_infoPanel; }
  CBaseControl* ProgressPanel() const { return m_progressPanel; }
  CMenuBoard* Board() const { return m_board; }
  NPlexa::CDrawable* Harbour() const { return m_harbour; }
  CDynamicImg* StillBackground() const { return m_stillBg; }
  const CKeyFrameMover& PanelMover() const { return m_panelMover; }
  const CKeyFrameMover& InfoMover() const { return m_infoMover; }

  // The program's version ("FileVersion" of its version block).
  static std::string GetFileVersionString();

 private:
  int DisplayWidth() const;
  int DisplayHeight() const;
  void SlideIn(CKeyFrameMover& mover, CBaseControl* control, const NPlexa::CPoint& target);
  void SlideOut(CKeyFrameMover& mover, CBaseControl* control);
  void Connect(CKeyFrameMover& mover, CBaseControl* control, bool show);
  void OnMoveStep(CBaseControl* control, NPlexa::CPoint point);
  void OnMoveFinished(CBaseControl* control, bool show);
  void OnBoardMoved(bool show);
  void TellIfAtRest();

  CMainMenu* m_owner;
  uint32_t m_showMode = SHOW_NONE;
  NPlexa::CDrawable* m_harbour = nullptr;
  CDynamicImg* m_stillBg = nullptr;
  NPlexa::CTextBox* m_plainBg = nullptr;
  CStaticEx* m_logo = nullptr;
  CMenuBoard* m_board = nullptr;
  CBaseControl* m_panel = nullptr;
  CBaseControl* m_infoPanel = nullptr;
  CBaseControl* m_progressPanel = nullptr;
  NPlexa::CPoint m_panelTarget, m_infoTarget;
  CKeyFrameMover m_panelMover;
  CKeyFrameMover m_infoMover;
  sigc::signal<void()> m_transitionFinished;
  bool m_filterInstalled = false;
  bool m_keyCapture = false;
};
