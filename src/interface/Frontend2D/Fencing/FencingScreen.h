#pragma once
// The duel's page: one CFencingView over the whole display, fed with the mouse (the right
// button captured while held), and the duel help shown in the first three duels of a game.

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CFencingView;
class CGameMenu;
class CGenericDialog;

class CFencingScreen : public CBaseControl {
 public:
  static constexpr const char* kViewName = "FencingView";
  // Duels of a game that begin with the help.
  static constexpr uint16_t kHelpedDuels = 3;

  ~CFencingScreen() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Creates the view over the display, installs the page's event filter and loads the view's
  // pictures.
  void Setup(NPlexa::CObject* parent) override;
  // Releases the duel, removes the filter and destroys the view.
  void Close() override;
  // Hiding the page also releases the duel.
  void Show(bool visible) override;

  // Builds the duel of the battle handle (the unset one for none) and shows the view.
  void StartDuel(CBattleHandle battle);
  // The help in a game's first three duels, else the countdown at once; counts the duel.
  void BeginDuel();
  void ShowHelp();
  void OnHelpClosed(CGenericDialog* box);
  // The duel's outcome was left unreported for want of a duel element.
  bool IsDetached() const;
  bool IsFinished() const;
  CFencingView* View() const { return m_view; }
  // The game menu that shows the help (the running game's when not set).
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void ObjectGone(NPlexa::CObject* object) override;

 private:
  CGameMenu* Menu() const;

  CFencingView* m_view = nullptr;
  CGameMenu* m_menu = nullptr;
  bool m_filter = false;
  bool m_captured = false;
};
