#pragma once
// The town page: the screen controller whose screen is the town view itself. The game screen
// shows it in the town view and in the battle views at a town. It passes the view's input on,
// scrolls and zooms the view once per frame by the arrow keys, the screen edges and Page
// Up/Down, owns the speech bubble of an inhabitant who speaks, and mirrors the player's
// convoy and ship selection on the harbour's ships.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CLightningView;
class CSelectionManager;
class CSprechBlase;

class CTownScreen : public CBaseControl {
 public:
  static constexpr uint16_t kBubbleMilliseconds = 3000;
  static constexpr const char* kBubbleName = "Stadt_Bewohner_Info";
  static constexpr const char* kBubbleFont = "fonts/Zarared_black13x13aaFHk.res";
  static constexpr int kBubbleWidth = 100, kBubbleHeight = 15;
  // The scroll step of a frame, in screen pixels (times the zoom).
  static constexpr float kScrollStep = 50.0f;

  CTownScreen();
  ~CTownScreen() override;

  // Creates or reuses the town view, enters it for the game screen's town (with loading),
  // makes it the page's screen at the display's size, hidden at the back, passes its click and
  // rectangle signals on and makes the bubble.
  void Setup(NPlexa::CObject* parent) override;
  // The selection let go, the view reset and hidden, the bubble gone; then the base Close.
  void Close() override;
  void Show(bool visible) override;
  // The view's input and frame while the page's screen is shown. Always lets the event pass.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void OnTimer(NPlexa::CTimerEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // A town handle (another kind counts as the unset town) and four values for the view.
  void ActivateTown(uint32_t handle, int32_t a = 0, int32_t b = 0, int32_t c = 1, int32_t d = 1);
  void ShowSpeechBubble(bool show);
  void SetSpeechText(const std::u16string& text);
  // The bubble's top-left corner at (x - width / 2, y - height): centred above the point.
  void PlaceSpeechBubble(int32_t x, int32_t y);
  void CenterOnObject(float x, float y);
  void CenterOnSelection(bool battle);
  // The view on the ship in a slot of the page's harbour battle.
  void CenterOnBattleShip(uint8_t slot);
  // Only while the page's screen is shown: the view's centre, kept inside by a null scroll.
  void CenterOnMapPos(float x, float y);
  // A map position with the rectangle around it (the land battle's units): the whole
  // rectangle stays on the map.
  void CenterOnMapRect(float x, float y, float width, float height);
  void ScrollByVector(const NPlexa::CPoint& delta);
  void ForwardMouseWheel(int32_t delta);
  void ConnectSelection(CSelectionManager* selection);
  void DisconnectSelection();

  // The frame step: the zoom keys and transition, the arrows and screen edges.
  void UpdateKeyScroll(uint32_t frameMilliseconds);
  // The game screen's input switch (off while an input lock is held) and its mouse point.
  void SetScrollKeys(bool on) { m_bScrollKeys = on; }
  bool GetScrollKeys() const { return m_bScrollKeys; }
  void SetMousePoint(const NPlexa::CPoint& point) { m_mouse = point; }
  void SetBattle(CBattleHandle battle) { m_battle = battle; }
  CBattleHandle GetBattle() const { return m_battle; }

  CLightningView* View() const { return m_view; }
  CSprechBlase* Bubble() const { return m_bubble; }
  uint32_t BubbleTimer() const { return m_bubbleTimer; }
  // The view went before the page.
  void ForgetView(CLightningView* view);

  sigc::signal<void(NPlexa::CPoint, int32_t)> SignalClick;
  sigc::signal<void(NPlexa::CRect, int32_t)> SignalRectangle;

 private:
  void OnShipSelected(CSchiffHandle ship);
  void OnShipDeselected(CSchiffHandle ship);
  // In the harbour battle a ship of the battle's slots 0 to 9 shows its panel while selected.
  void FadeBattlePanel(CSchiffHandle ship, bool show);
  void OnConvoySelected(CConvoyHandle convoy);
  void OnConvoyDeselected(CConvoyHandle convoy);
  void RemoveBubbleTimer();
  int32_t ViewMode() const;

  CLightningView* m_view = nullptr;
  CSprechBlase* m_bubble = nullptr;
  uint16_t m_bubbleDuration = kBubbleMilliseconds;
  uint32_t m_bubbleTimer = 0;
  bool m_bScrollKeys = true;
  NPlexa::CPoint m_mouse;
  CBattleHandle m_battle;
  CSelectionManager* m_selection = nullptr;
  sigc::connection m_shipSelected, m_shipDeselected, m_convoySelected, m_convoyDeselected;
  sigc::connection m_viewClick, m_viewRectangle;
};
