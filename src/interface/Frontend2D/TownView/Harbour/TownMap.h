#pragma once
// The town minimap of the interface bar ("CTownMap", type 118): the visited town's ground
// tinted from its ground layers over a water picture, every placed object as a coloured
// footprint, the town view's minimap markers and, in a land battle, the soldiers, under a
// pulsing frame round the part of the town the view shows. A press or drag moves the view
// there; in a land battle right clicks go to the battle's mouse callback.
//
// It reads the town view (GetLightningView()) directly and is told by it when to rebuild: the
// map panel that holds it registers it as the view's minimap seam.
//
// The picture is 256 x 226 texels of the grid from the town's origin cell: cell (c, r) is texel
// (2 (c - origin column) + ((r - origin row) & 1), r - origin row), a map point (x, y) texel
// (x 256 / 4352, y 226 / 2373).

#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/TownView/TownViewSeams.h"
#include "plexa/Drawable.h"
#include "skarnel/TextureManager.h"

class CTownMap : public NPlexa::CDrawable, public ITownViewMinimap {
 public:
  static constexpr const char* kClassName = "CTownMap";
  static constexpr int32_t kTypeId = 118;
  static constexpr int32_t kSide = 256, kShownRows = 226;
  static constexpr uint32_t kPulseMs = 35;
  static constexpr const char* kWaterPicture = "Images/Minimap_Wasser.yor";

  CTownMap(std::string name = "", NPlexa::CObject* parent = nullptr, int id = ID_NONE);
  ~CTownMap() override;
  const char* ClassName() const override { return kClassName; }

  // The colour of a placed object of a record type on the map, by its display state; the land
  // battle's table replaces the other.
  static uint32_t CellColour(int32_t recordType, int32_t displayState, bool landBattle);

  // The view's minimap seam.
  void LoadTextures(CLightningView& view) override;
  void BuildMarkers(CLightningView& view) override;
  void BuildBuildings(CLightningView& view) override;
  // The view has no overlay to give: an overlay held is released and none is shown.
  void SetOverlay(CLightningView& view) override;
  bool IsDragging() const override { return m_dragging; }

  void BuildShading(CLightningView& view);
  // A mouse event routed by the bar: the town page's codes (0 left down, 1 left up, 2 right
  // down, 3 right up, 4 and 5 double clicks, 255 moved), the point in screen pixels.
  void OnMouse(const NPlexa::CPoint& point, int32_t code);
  // The textures released; size, brightness, step and pulse time as at the start.
  void Reset();

  void OnBeginDraw(NPlexa::CRenderData& render) override;
  void OnDraw(NPlexa::CRenderData& render) override;

  int32_t GetBrightness() const { return m_brightness; }
  NSkarnel::TextureHandle ShadingTexture() const { return m_shading; }
  NSkarnel::TextureHandle BuildingTexture() const { return m_buildings; }
  NSkarnel::TextureHandle MarkerTexture() const { return m_markers; }
  NPlexa::CPoint GetTextureSize() const { return NPlexa::CPoint{m_width, m_height}; }

 private:
  void ReleaseTextures();
  NSkarnel::TextureHandle MakeTexture(const char* name, uint32_t width, uint32_t height);

  NSkarnel::TextureHandle m_shading = 0, m_buildings = 0, m_markers = 0, m_overlay = 0;
  // The control's size when the textures were made: the frame and the mouse scale by it.
  int32_t m_width = 0, m_height = 0;
  int32_t m_brightness = 0, m_step = 30;
  uint32_t m_nextPulse = 0;
  bool m_dragging = false;
  std::vector<uint32_t> m_texels;
};
