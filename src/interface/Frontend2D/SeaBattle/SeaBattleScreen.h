#pragma once
// The page of the played sea battle: one CSeaBattleView over the whole display and no screen
// file. It turns the mouse, the wheel, the arrows and the screen edges into camera moves, zoom
// steps, steering and firing; follows the interface's ship selection; publishes the camera's
// centre and zoom for the interface bar's minimap; and asks the leave question. The game screen
// makes it once, binds and shows it in the sea-battle mode and hides it when the mode is left.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CGenericDialog;
class CSeaBattle;
class CSeaBattleView;
class CSelectionManager;
class CShipInfoManager;

class CSeaBattleScreen : public CBaseControl {
 public:
  static constexpr const char* kViewName = "SeaBattleView";
  static constexpr int32_t kAccelerationThreshold = 0;
  static constexpr int32_t kScrollStepLimit = 75;
  static constexpr int32_t kScrollSpeed = 1000;

  ~CSeaBattleScreen() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // The view over the display, the page as the game client's event filter, the game area.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Binds the view to the battle.
  void SetBattle(CBattleHandle battle);
  CBattleHandle GetBattle() const;
  CSeaBattle* Battle() const;
  void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
  bool IsInputEnabled() const { return m_inputEnabled; }
  // The mouse point the screen edges are read at; the page takes the mouse's when it is shown.
  void SetMousePoint(const NPlexa::CPoint& point) { m_mouse = point; }
  // The view's centre ((0, 0) without a view) and zoom.
  void GetViewCentre(int32_t& x, int32_t& y) const;
  float GetViewZoom() const;

  // The minimap's wish: the camera at a map point (only the centre's signal while it flies).
  void MoveCamera(int16_t x, int16_t y);
  void CentreOnArena();
  void CentreOnShip(uint8_t slot);
  void CentreOnPlayerShip();
  void CentreOnSteeredShip();
  // The hotkey actions 20 and 21: one level in or out and its first step.
  void ZoomInStep();
  void ZoomOutStep();
  // The game screen's drag: five map units a pixel.
  void ScrollBy(int32_t dx, int32_t dy);
  // The player's fire key.
  void FirePlayerShip();

  void ConnectSelection(CSelectionManager* selection);
  void DisconnectSelection();
  void OnShipSelected(CSchiffHandle ship);
  void OnShipDeselected(CSchiffHandle ship);
  // The game menu's ship panels: a ship they ask to follow is centred on.
  void ConnectShipInfo(CGameMenu* menu);
  void DisconnectShipInfo();
  void OnShipInfoClicked(uint8_t slot);

  // The leave question: without a box it asks; with its box (the answer yes) the battle lets
  // the retreating ships go and the box closes.
  void AskLeave(CGenericDialog* box);
  // The game menu that asks (the running game's when not set).
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }

  // The per-frame input: the running zoom, Caps Lock, the arrows and the screen edges.
  void OnKeyboard(uint32_t frameMs);

  CSeaBattleView* View() const { return m_view; }
  // The part of the display the view answers the mouse in: the display rectangle down to the
  // interface bar.
  static NPlexa::CRect GameArea();
  static bool InGameArea(const NPlexa::CPoint& point);
  int32_t ScrollStep() const { return m_scrollStep; }

  // After every zoom step (zoom, centre) and every camera move the page makes (centre).
  sigc::signal<void(float, int32_t, int32_t)> ZoomChanged;
  sigc::signal<void(int32_t, int32_t)> CentreChanged;

 private:
  CGameMenu* Menu() const;
  CShipInfoManager* ShipInfo() const;
  void EmitCentre();
  void EmitZoom();
  void OnWheel(int delta, uint32_t frameMs);
  void Accelerate(uint32_t frameMs);
  void PlaceAt(float x, float y);

  int32_t m_scrollStep = 20;
  int32_t m_accelerationTime = 0;
  NPlexa::CPoint m_mouse{2, 2};
  bool m_inputEnabled = true;
  sigc::connection m_shipSelected, m_shipDeselected, m_shipInfo;
  CSeaBattleView* m_view = nullptr;
  CGameMenu* m_menu = nullptr;
  bool m_filter = false;
};
