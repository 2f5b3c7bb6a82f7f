#pragma once
// The bar's map panel ("scripts/map_800x600.screen"): one of the Caribbean minimap (mode 2),
// the town map of the visited town (mode 1), the minimap of the running sea battle (mode 3)
// or a video (mode 4). It fills the minimaps from the world every update (towns, visible sea
// markers, known pirate islands, the convoys the game screen adds; the battle's ships), lights
// the visited town and the selection, draws one convoy's trade route, plays the game menu's
// videos, and turns the mouse over its maps into view moves and orders through the drawable
// laid over them ("MAP_EventFilter_Drwbl"), whose events it filters and never consumes.

#include <cstdint>
#include <string>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Geometry.h"

class CMinimap;
class CTownMap;
class CIconButton;
class CKonvoi;
namespace NPlexa {
class CVideoSKS;
class CMouseEvent;
}  // namespace NPlexa

class CInterfaceMap : public CBarMapPanel {
 public:
  static constexpr const char* kScreenFile = "scripts/map_800x600.screen";
  enum EMode : int32_t { kModeNone = 0, kModeTown = 1, kModeCaribbean = 2, kModeBattle = 3, kModeVideo = 4 };
  static constexpr int32_t kChartWidth = 4864, kChartHeight = 3840;
  static constexpr int32_t kBattleWidth = 8000;
  static constexpr int32_t kHighlight = 0x1000, kBlink = 0x2000;

  CInterfaceMap();
  ~CInterfaceMap() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The bar's panel.
  void SetMapMode(int32_t mode) override;
  int32_t GetMapMode() const override { return m_mode; }
  void SetRouteConvoy(CConvoyHandle convoy) override { m_routeConvoy = convoy; }
  void ShowConvoyRoute(bool show, uint32_t colour) override;
  void BuildConvoyRoute() override;
  void SetViewPosition(int32_t x, int32_t y) override;
  void SetZoom(float zoom) override;
  void SetConvoyMarkerFlags(CConvoyHandle convoy, uint32_t word) override;
  void SetShipMarkerFlags(CSchiffHandle ship, uint32_t word) override;
  void EnableModeSwitch(bool enable) override;
  void ShowChartOutline(bool show) override { SetViewVisible(kModeCaribbean, show); }
  void SetViewVisible(int32_t map, bool visible) override;
  bool IsVideoActive() const override { return m_videoActive; }
  void PlayVideo(const std::string& file, uint8_t playFlag) override;
  void StopVideo() override;
  void AddConvoy(CConvoyHandle convoy) override;

  void OnSwitchClicked();
  void OnVideoEnded(int32_t code);
  void PauseVideo(bool pause);
  void SetViewCenter(int32_t x, int32_t y);
  void RemoveConvoy(CConvoyHandle convoy);
  void ClearConvoys();
  void ClearTowns();
  void AddTown(CStadtHandle town, int32_t kind);
  void AddShip(CSchiffHandle ship, int32_t x, int32_t y);
  void RemoveShip(CSchiffHandle ship);
  void ClearShips();
  bool HasShip(CSchiffHandle ship) const;
  void Reset();

  // The marker kind of a convoy: 1 the player's, 2 pirates and nations at reputation level 0,
  // 3 the others.
  static int32_t ConvoyMarkerKind(const CKonvoi& convoy);

  CMinimap* GetCaribbeanMap() const { return m_caribbean; }
  CMinimap* GetBattleMap() const { return m_battle; }
  CTownMap* GetTownMap() const { return m_townMap; }
  NPlexa::CVideoSKS* GetVideo() const { return m_video; }
  CIconButton* GetSwitchButton() const { return m_switch; }
  NPlexa::CDrawable* GetEventFilterDrawable() const { return m_filter; }
  CStadtHandle GetHoveredTown() const { return m_hoveredTown; }
  CStadtHandle GetPressedTown() const { return m_pressedTown; }
  uint32_t GetHoveredIsland() const { return m_hoveredIsland; }
  int32_t GetModeBeforeVideo() const { return m_modeBeforeVideo; }

 private:
  void UpdateCaribbeanMap();
  void UpdateBattleMap();
  void ClearBattleMarkers();
  void ShowMaps(bool caribbean, bool battle, bool town);
  void FilterToFront();
  // The world point and the chart's top-left corner for a screen point on the Caribbean map.
  void CaribbeanPoint(const NPlexa::CPoint& screen, NPlexa::CPoint& world, NPlexa::CPoint& view) const;
  void MoveChart(const NPlexa::CPoint& view);
  void MoveBattleView(const NPlexa::CPoint& screen);
  void OnMove(const NPlexa::CMouseEvent& event);
  void OnPress(const NPlexa::CMouseEvent& event);
  void OnRelease(const NPlexa::CMouseEvent& event);
  void FollowConvoy(bool follow) const;
  int32_t BattleWorldHeight() const;

  int32_t m_mode = kModeNone, m_modeBeforeVideo = kModeNone;
  CStadtHandle m_hoveredTown, m_pressedTown;
  uint32_t m_hoveredIsland = 0;
  bool m_leftHeld = false, m_rightHeld = false;
  NPlexa::CDrawable* m_filter = nullptr;
  NPlexa::CVideoSKS* m_video = nullptr;
  CMinimap* m_caribbean = nullptr;
  CMinimap* m_battle = nullptr;
  CTownMap* m_townMap = nullptr;
  CIconButton* m_switch = nullptr;
  CConvoyHandle m_routeConvoy;
  uint32_t m_routeColour = 0;
  NPlexa::CRect m_display;
  bool m_videoLoops = false, m_videoActive = false;
};
