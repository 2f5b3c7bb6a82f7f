#pragma once
// A whole map at a small scale: a background picture, markers of towns, objects and units
// (convoys or ships), one route and the outline of what the main view shows. Markers are given
// in world units and kept in the control's pixels. The control only draws: the screen that
// owns it handles the mouse through a drawable laid over it and asks the hit tests.

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Frontend2D/Drawables/MappedPart.h"
#include "Frontend2D/Drawables/ValueAnimator.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/TextureManager.h"

struct CMinimapMarker {
  NPlexa::CPoint position;  // control pixels; what it marks depends on the store
  int32_t type = 0;         // low byte the kind; 0x1000 highlight, 0x2000 blink
  uint32_t key = 0;         // the unit's handle in the unit list, 0 in the keyed stores
  int32_t size = 0;         // side of an object of kind 1; 0 means 3
};

class CMinimap : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int32_t kHighlight = 0x1000, kBlink = 0x2000;
  static constexpr uint32_t kOutlineColour = 0xFF6464C8u, kClosingColour = 0x64FF0000u;
  static const std::string& StaticClassName();

  CMinimap(std::string name, NPlexa::CObject* parent, int id);
  ~CMinimap() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Takes a reference to the texture (the owner releases its own) and maps the world onto the
  // whole control.
  void SetMapImage(NSkarnel::TextureHandle texture);
  void SetWorldSize(int16_t width, int16_t height);
  // The size the picture is drawn in (the control's when it was given); 0 x 0 without one.
  NPlexa::CPoint GetImageSize() const {
    return m_map ? NPlexa::CPoint{m_image.AbsWidth(), m_image.AbsHeight()} : NPlexa::CPoint{};
  }
  NPlexa::CRect GetWorldRect() const { return NPlexa::CRect{0, 0, m_worldHeight, m_worldWidth}; }
  void SetMainViewRect(const NPlexa::CRect& rect) { m_mainView = rect; }
  void SetZoom(float zoom);
  float GetZoom() const { return m_zoom; }
  void SetViewVisible(bool visible) { m_viewVisible = visible; }
  bool IsViewVisible() const { return m_viewVisible; }
  void SetOthersRed(int32_t on) { m_othersRed = on; }
  // The outline's top-left corner at a world point, or its centre.
  void SetViewPos(int x, int y);
  void SetViewCenter(int x, int y);
  const std::array<NPlexa::CPoint, 5>& ViewOutline() const { return m_outline; }

  void AddTownMarker(CStadtHandle town, int x, int y, int32_t kind);
  void SetTownMarkerKind(CStadtHandle town, int32_t kind);
  void SetTownMarkerFlags(CStadtHandle town, int32_t word);
  int32_t GetTownMarkerType(CStadtHandle town) const;
  bool HasTownMarker(CStadtHandle town) const { return m_towns.count(town.GetValue()) != 0; }
  void RemoveTownMarker(CStadtHandle town) { m_towns.erase(town.GetValue()); }
  void ClearTownMarkers() { m_towns.clear(); }
  CStadtHandle HitTestTown(int x, int y) const;

  void AddObjectMarker(uint32_t key, int x, int y, int32_t kind, int32_t size);
  // Only for present keys: the owner sets and clears the highlight through it.
  int32_t& GetObjectMarkerType(uint32_t key) { return m_objects.at(key).type; }
  bool HasObjectMarker(uint32_t key) const { return m_objects.count(key) != 0; }
  void RemoveObjectMarker(uint32_t key) { m_objects.erase(key); }
  void ClearObjectMarkers() { m_objects.clear(); }
  uint32_t HitTestObject(int32_t kind, int x, int y) const;

  void AddConvoyMarker(CConvoyHandle convoy, int x, int y, int32_t kind);
  void AddShipMarker(CSchiffHandle ship, int x, int y, int32_t kind);
  void SetConvoyMarkerPos(CConvoyHandle convoy, int x, int y);
  void SetShipMarkerPos(CSchiffHandle ship, int x, int y);
  void SetUnitMarkerFlags(uint32_t handle, int32_t word);
  int32_t GetUnitMarkerType(uint32_t handle) const;
  int32_t GetUnitMarkerFlags(uint32_t handle) const { return GetUnitMarkerType(handle) & 0xFF00; }
  void SetUnitMarkerKind(uint32_t handle, int32_t kind);
  void ChangeUnitMarkerKind(uint32_t handle, int32_t kind);
  bool HasUnitMarker(uint32_t handle) const { return FindUnitMarker(handle) != nullptr; }
  CMinimapMarker* FindUnitMarker(uint32_t handle) const;
  void RemoveUnitMarker(uint32_t handle);
  void ClearUnitMarkers() { m_units.clear(); }
  const std::vector<std::unique_ptr<CMinimapMarker>>& GetUnitMarkers() const { return m_units; }

  void SetRoute(const std::vector<NPlexa::CPoint>& points, uint32_t colour);
  void ClearRoute() { m_route.clear(); }
  const std::vector<NPlexa::CPoint>& GetRoute() const { return m_route; }
  uint32_t GetRouteColour() const { return m_routeColour; }
  // The unit, town and object markers go; route, outline and picture stay.
  void ClearAll();

  const CValueAnimator& BlinkAnimator() const { return m_blink; }
  // The y scale of the sea battle's camera that ship markers are placed with (21/34 once the
  // map panel has set the tilt).
  static void SetShipScaleY(float scale);

  // The mouse belongs to the owner's drawable laid over the map.
  bool OnMouseMove(NPlexa::CMouseEvent*) override { return false; }
  bool OnMouseDown(NPlexa::CMouseEvent*) override { return false; }
  bool OnMouseUp(NPlexa::CMouseEvent*) override { return false; }
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  int ScaleX(int x) const;
  int ScaleY(int y) const;
  std::pair<int, int> HitPoint(int x, int y) const;
  void Outline(int left, int top);
  void SortUnits();
  // A new unit marker at (0, 0); false when the handle has one.
  bool AppendUnit(uint32_t handle, int32_t kind);
  // The blink alpha of this frame: starts or steps the shared animator.
  int BlinkAlpha();

  int16_t m_worldWidth = 0, m_worldHeight = 0;
  NSkarnel::TextureHandle m_map = 0;
  NPlexa::CRect m_image;
  std::array<NPlexa::CPoint, 5> m_outline{};
  bool m_viewVisible = false;
  float m_zoom = 1.0f;
  std::map<uint32_t, CMinimapMarker> m_towns;
  std::vector<std::unique_ptr<CMinimapMarker>> m_units;
  std::map<uint32_t, CMinimapMarker> m_objects;
  std::vector<NPlexa::CPoint> m_route;
  uint32_t m_routeColour = 0;
  NPlexa::CRect m_mainView;
  NPlexa::CRect m_bigRect, m_crossRect, m_smallRect, m_storeRect;
  CMappedPart m_big, m_small, m_smallHighlight, m_cross, m_bigHighlight, m_store;
  CValueAnimator m_blink;
  int32_t m_othersRed = 0;
};
