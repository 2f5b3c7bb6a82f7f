// The town view's input: the pick of the town object and walker under a point (every frame for
// hovering, on a press for clicking), the mouse handler with its signals, the rubber band of
// the land battle and the placement of a building chosen in the build menu.

#include <algorithm>
#include <climits>
#include <cmath>

#include "Base/EngineHost.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/TownView/Camera/ScenePick.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/TownHouseMap.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "win/Keys.h"

namespace {
// The types the mouse can pick.
bool IsPickable(int32_t type) {
  return type == 30 || type == 31 || type == 33 || type == 34 || type == 36 || (type >= 39 && type <= 47) ||
         (type >= 59 && type <= 68) || (type >= 71 && type <= 86) || (type >= 90 && type <= 99);
}

// The click sound of a walker type.
int CreatureSound(uint8_t type) {
  switch (type) {
    case 9: return 93;   // SFX_TYP_CREATURECLICK_FRAU
    case 11: return 94;  // SFX_TYP_CREATURECLICK_KIND
    case 12: return 95;  // SFX_TYP_CREATURECLICK_HUND
    case 13: return 96;  // SFX_TYP_CREATURECLICK_ZIEGE
    default: return 92;  // SFX_TYP_CREATURECLICK_MANN
  }
}

constexpr int32_t kTreeType = 5, kSquareType = 26, kTowerType = 39;
constexpr float kFlashSeconds = 0.3f;
constexpr uint8_t kWaterKind = 14;

// Map coordinates far outside the map stay integers.
int32_t Whole(float v) { return int32_t(std::clamp(v, -1e6f, 1e6f)); }

STownViewSeams& Seams() { return GetTownViewSeams(); }
}  // namespace

NPlexa::CPoint CLightningView::MapPoint(const NPlexa::CPoint& screen) const {
  return NPlexa::CPoint{Whole(float(screen.x) * m_zoom + m_viewRect.left),
                        Whole(float(screen.y) * m_zoom + m_viewRect.top)};
}

// Returns the alpha of one texel, or 0 for an invalid texture or a point outside it. Alpha maps
// are cached by texture name, so each name is read back once until the cache is cleared.
uint8_t CLightningView::AlphaAt(NSkarnel::TextureHandle texture, int32_t x, int32_t y) {
  if (!g_pTextureMgr || !g_pTextureMgr->IsValid(texture)) return 0;
  const std::string name = g_pTextureMgr->GetName(texture);
  auto found = m_pickCache.find(name);
  if (found == m_pickCache.end()) {
    // Read once, kept until the view resets: only the alpha is needed.
    SAlpha entry;
    entry.width = g_pTextureMgr->GetWidth(texture);
    entry.height = g_pTextureMgr->GetHeight(texture);
    std::vector<uint32_t> argb(size_t(entry.width) * entry.height);
    // The pixels come back as 32-bit ARGB with a row pitch of width*4 bytes, and only the top byte
    // of each is kept as the alpha.
    if (!argb.empty() && g_pTextureMgr->ReadPixels(texture, argb.data(), entry.width * 4)) {
      entry.alpha.resize(argb.size());
      for (size_t i = 0; i < argb.size(); ++i) entry.alpha[i] = uint8_t(argb[i] >> 24);
    } else {
      // A failed or empty read is cached as a 0x0 entry, so every later lookup of that name
      // returns 0 without retrying the read.
      entry.width = entry.height = 0;
    }
    found = m_pickCache.emplace(name, std::move(entry)).first;
  }
  const SAlpha& entry = found->second;
  // Textures sharing a name may differ in size: what lies outside the cached one is clear.
  if (x < 0 || y < 0 || uint32_t(x) >= entry.width || uint32_t(y) >= entry.height) return 0;
  // The index is row-major: with width 64, point (3,2) reads entry 2*64+3 = 131.
  return entry.alpha[size_t(y) * entry.width + size_t(x)];
}

// Hit-tests a view-relative point against town objects and walkers. Hovering refreshes the hover
// state and always returns false; a click returns true only when it reaches ClickBuilding, which
// never happens in a land battle.
bool CLightningView::PickAt(float x, float y, bool click) {
  ITownViewGrid* grid = Seams().grid;
  UpdateViewRect();
  const float mx = x * m_zoom + m_viewRect.left, my = y * m_zoom + m_viewRect.top;
  // A hover drops the old hover at once, while a click keeps it until the result is known; both
  // cases set m_pHovered again before returning.
  if (!click) m_pHovered = nullptr;

  // The town object whose picture is opaque under the point; among several, the one whose
  // strip under the point reaches lowest.
  const SPlacedObject* hit = nullptr;
  // Holds the bottom of the winning object's strip under the point; the largest value wins and
  // ties keep the object visited first.
  float best = 0.0f;
  if (grid) {
    grid->ForEachPlacedObject(*this, [&](const SPlacedObject& node) {
      if (!IsPickable(node.type)) return;
      const CTownObject* object = GetObject(node.object);
      const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr;
      if (!gfx || !gfx->mainTexture || gfx->strips.empty()) return;
      const NPlexa::CPoint cell = CellToMapPos(node.column, node.row);
      // The picture box extends 17 map units left of the cell per strip column and ends at the
      // cell's y plus the map offset.
      const float left = float(cell.x + m_mapOffset.x - 17 * gfx->columns);
      const float top = float(cell.y + m_mapOffset.y - gfx->height);
      if (mx < left || my < top || mx >= left + float(gfx->width) || my >= top + float(gfx->height)) return;
      // Transparent pixels inside the box fall through, so objects behind a picture's empty
      // corners can still be picked.
      if (AlphaAt(gfx->mainTexture, Whole(mx) - Whole(left), Whole(my) - Whole(top)) == 0) return;
      // The strip index is counted from the box's left edge. With columns 2 and mx 5 units right
      // of cell.x, the index is 5/17+2 = 2.
      int32_t strip = (Whole(mx) - cell.x) / 17 + gfx->columns;
      // A point right of the last strip counts on the last one.
      strip = std::clamp(strip, 0, int32_t(gfx->strips.size()) - 1);
      const float value = top + float(gfx->strips[size_t(strip)].h);
      if (!hit || value > best) {
        hit = &node;
        best = value;
      }
    });
    // Only a hover resets gate flashes, and pieces whose flash equals 2 are left as they are.
    if (!click)
      grid->ForEachPlacedObject(*this, [this](const SPlacedObject& node) {
        if (node.type != CTownGateObject::kType) return;
        if (auto* gate = dynamic_cast<CTownGateObject*>(GetObject(node.object)); gate && gate->flash != 2)
          gate->flash = CTownGateObject::kFlashNone;
      });
    // When no picture is opaque under the point, the object standing on the cell under it is still
    // accepted if its type is pickable.
    if (!hit) {
      int32_t column = 0, row = 0;
      MapPosToCell(Whole(mx), Whole(my), column, row);
      const SPlacedObject* under = grid->ObjectAtCell(*this, column, row);
      if (under && IsPickable(under->type)) hit = under;
    }
  }

  // Walkers are picked whatever the object result, so one click can both select a walker and click
  // a building.
  PickWalker(mx, my, x, y, click);

  if (!hit) {
    m_pHovered = nullptr;
    return false;
  }
  m_pHovered = hit;
  m_highlightTimer = 0.0f;
  // In a land battle no building is clicked. Only gate pieces react, by flashing their neighbours.
  if (m_bLandBattle) {
    if (hit->type == CTownGateObject::kType) SetGateFlashAround(*hit, click);
    return false;
  }
  // A farm field stands for its farm (both its column and its row differ from the farm's).
  if (hit->ownerColumn != hit->column && hit->ownerRow != hit->row && grid)
    if (const SPlacedObject* owner = grid->ObjectAtCell(*this, hit->ownerColumn, hit->ownerRow)) m_pHovered = owner;
  if (!click) {
    // Hovering a gate piece leaves nothing hovered outside a battle.
    if (hit->type == CTownGateObject::kType) m_pHovered = nullptr;
    return false;
  }
  // m_pHovered may be the owning farm while hit is still the field, so the cell comes from the
  // owner and the type from the field.
  ClickBuilding(*m_pHovered, *hit);
  return true;
}

// mx and my are map coordinates used for hit-testing; x and y are the view-relative point, used
// only to place the speech bubble.
void CLightningView::PickWalker(float mx, float my, float x, float y, bool click) {
  if (!click) {
    // A hover first clears every soldier's hover mark and, unless the soldier was clicked, its
    // state, so only the walker under the point ends up marked.
    ForEachWalker([](CWalker& walker) {
      if (!CSoldierWalker::IsSoldierType(walker.GetType())) return;
      if (auto* soldier = dynamic_cast<CSoldierWalker*>(&walker)) {
        soldier->hoverMark = 0;
        if (soldier->state != CSoldierWalker::kStateClicked) soldier->state = CSoldierWalker::kStateNone;
      }
    });
  } else if (!m_bCtrl) {
    // A plain click deselects all walkers; with Ctrl held the selection accumulates.
    ForEachWalker([](CWalker& walker) { walker.selection = 0; });
  }

  // The nearest of the walkers whose frame lies under the point, by its frame's centre.
  CWalker* winner = nullptr;
  int64_t nearest = 0;
  ForEachWalker([&](CWalker& walker) {
    if (!walker.active) return;
    SWalkerFrame frame;
    if (!walker.GetFrame(frame)) return;
    const float left = float(walker.PixelX() + frame.offsetX + m_mapOffset.x);
    const float top = float(walker.PixelY() - walker.height + frame.offsetY + m_mapOffset.y);
    if (mx < left || my < top || mx >= left + float(frame.width) || my >= top + float(frame.height)) return;
    // This is the squared distance from the point to the frame's centre. A 20x40 frame at left
    // 100, top 50, with the point at (105,60), gives dx 5, dy 10 and distance 125.
    const int64_t dx = Whole(left + float(frame.width) / 2.0f - mx), dy = Whole(top + float(frame.height) / 2.0f - my);
    const int64_t distance = dx * dx + dy * dy;
    if (!winner || distance < nearest) {
      winner = &walker;
      nearest = distance;
    }
  });
  // A click replaces the clicked walker even with null and always drops any running speech.
  if (click) {
    m_pClickedWalker = winner;
    m_pSpeakingWalker = nullptr;
    m_speakingText.clear();
  }
  if (!winner) return;

  if (CSoldierWalker::IsSoldierType(winner->GetType())) {
    auto* soldier = dynamic_cast<CSoldierWalker*>(winner);
    if (!soldier) return;
    soldier->ShowBars();
    if (!click) {
      if (soldier->state != CSoldierWalker::kStateClicked) soldier->state = CSoldierWalker::kStateHover;
      soldier->hoverMark = 1;
    } else {
      soldier->state = CSoldierWalker::kStateClicked;
      soldier->flashTime = kFlashSeconds;
      // Only soldier types 36 and 37 change their selection: Ctrl toggles it, a plain click sets
      // it.
      if (soldier->GetType() == 36 || soldier->GetType() == 37) soldier->selection = m_bCtrl ? !soldier->selection : 1;
    }
    return;
  }
  // Non-soldiers react only to clicks, and in a land battle they are selected without sound or
  // speech.
  if (!click) return;
  winner->selection = 1;
  if (m_bLandBattle) return;
  PlaySfx(CreatureSound(winner->GetType()));
  const uint8_t type = winner->GetType();
  // These types play their click sound but get no speech bubble.
  if (type == 11 || type == 12 || type == 13) return;
  m_pSpeakingWalker = winner;
  m_speakingText = u"Bla, Bla, Bla...";
  // The bubble is anchored at the view-relative point that was clicked.
  SignalSpeak.emit(NPlexa::CPoint{Whole(x), Whole(y)}, 1);
}

// Flashes each gate piece within 6 columns and 6 rows of the picked one. A piece already showing
// the click flash keeps it, so a hover never replaces a click flash.
void CLightningView::SetGateFlashAround(const SPlacedObject& gate, bool click) {
  if (ITownViewGrid* grid = Seams().grid)
    grid->ForEachPlacedObject(*this, [&](const SPlacedObject& node) {
      if (node.type != CTownGateObject::kType || std::abs(node.column - gate.column) >= 7 ||
          std::abs(node.row - gate.row) >= 7)
        return;
      auto* piece = dynamic_cast<CTownGateObject*>(GetObject(node.object));
      if (!piece || piece->flash == CTownGateObject::kFlashClick) return;
      if (click) {
        piece->flash = CTownGateObject::kFlashClick;
        piece->flashTimer = kFlashSeconds;
      } else {
        piece->flash = CTownGateObject::kFlashHover;
      }
    });
}

void CLightningView::ClickBuilding(const SPlacedObject& hovered, const SPlacedObject& hit) {
  ITownViewHouseMap& houseMap = TownViewHouseMap();
  if (!houseMap.HasHouseMap(*this)) return;
  int32_t column = hovered.column, row = hovered.row;
  if (hit.type == CTownGateObject::kType) {
    // A gate piece reports the cell its gate stands on.
    const int32_t odd = row & 1;
    switch (hit.variant) {
      case 0: column += 1 + odd, row += 3; break;
      case 1: column += odd, row += 1; break;
      case 3: column += -2 + odd, row += 3; break;
      case 4: column += -1 + odd, row += 1; break;
      // Any other variant keeps the piece's own cell.
      default: break;
    }
    m_pHovered = nullptr;
  }
  houseMap.OnBuildingClicked(*this, column, row, hit.type);
}

// Routes one mouse event. During placement outside battles, events inside the view go only to
// OnPlacementMouse. Otherwise presses pick, start the land battle's band or emit signals, and in a
// land battle each button event inside the view also reaches m_mouseCallback.
void CLightningView::OnMouseEvent(const NPlexa::CPoint& point, int32_t code) {
  STownViewSeams& seams = Seams();
  m_lastMouseX = float(point.x);
  m_lastMouseY = float(point.y);
  const bool inside = AbsRect().Contains(point);
  // Dragged placement stops on any left release, even one outside the view.
  if (code == kLeftUp) m_bDragBuild = false;
  if (m_bPlacing && !m_bHarbourBattle && !m_bLandBattle) {
    if (inside) OnPlacementMouse(point, code);
    return;
  }
  // In a land battle Ctrl is read live; elsewhere m_bCtrl is used as it stands.
  if (m_bLandBattle) m_bCtrl = IsTownKeyHeld(win::VK_CONTROL);
  const int32_t modifiers = (m_bCtrl ? kFlagCtrl : 0) | (IsTownKeyHeld(win::VK_SHIFT) ? kFlagShift : 0);
  UpdateViewRect();
  switch (code) {
    case kLeftDown:
      // A second left press without a release in between is ignored.
      if (m_bLeftButton) break;
      if (m_bHarbourBattle) {
        if (seams.seaBattle) seams.seaBattle->OnLeftPress(*this, point);
      } else if (!PickAt(float(point.x), float(point.y), true)) {
        if (m_bLandBattle) {
          // The band is kept in map coordinates and is converted back to pixels with the view
          // rectangle current at release.
          const NPlexa::CPoint start = MapPoint(point);
          m_bandStartX = m_bandEndX = float(start.x);
          m_bandStartY = m_bandEndY = float(start.y);
          m_bBand = true;
          SetCapture();
        } else if (uint32_t id = 0; PickSceneObject(point, id)) {
          // A ship or convoy of the harbour: the game screen's click selects it, as a right
          // click on it opens its transfer.
          SignalClick.emit(point, kFlagLeft | modifiers);
        } else {
          int32_t column = 0, row = 0;
          ScreenToCell(point, column, row);
          if (TownViewHouseMap().CellKind(*this, column, row) == kWaterKind)
            SignalPlotClick.emit(point, 1);
          else
            SignalPress.emit(1);
        }
      }
      // The button counts as held whether or not the press picked something.
      m_bLeftButton = true;
      break;
    case kLeftUp:
      if (m_bBand) {
        // The band in screen pixels, normalised.
        const float x0 = (m_bandStartX - m_viewRect.left) * m_scale, y0 = (m_bandStartY - m_viewRect.top) * m_scale;
        const float x1 = (m_bandEndX - m_viewRect.left) * m_scale, y1 = (m_bandEndY - m_viewRect.top) * m_scale;
        const NPlexa::CRect band{Whole(std::min(y0, y1)), Whole(std::min(x0, x1)), Whole(std::max(y0, y1)),
                                 Whole(std::max(x0, x1))};
        const int32_t flags = kFlagLeft | modifiers;
        // A band no more than one pixel wide and high counts as a click at the release point.
        if (band.Width() > 1 || band.Height() > 1)
          SignalRectangle.emit(band, flags);
        else
          SignalClick.emit(point, flags);
        // The grid selects in map coordinates, using the stored corners rather than the converted
        // pixels.
        if (seams.grid)
          seams.grid->SelectInBand(*this, std::min(m_bandStartX, m_bandEndX), std::min(m_bandStartY, m_bandEndY),
                                   std::max(m_bandStartX, m_bandEndX), std::max(m_bandStartY, m_bandEndY));
        ReleaseCapture();
        m_bBand = false;
      }
      m_bLeftButton = false;
      break;
    case kRightDown:
      m_bRightButton = true;
      if (!m_bHarbourBattle && !m_bLandBattle) {
        int32_t column = 0, row = 0;
        ScreenToCell(point, column, row);
        // A right press on water emits SignalPlotClick with 2, where a left press on water uses 1.
        if (TownViewHouseMap().CellKind(*this, column, row) == kWaterKind) SignalPlotClick.emit(point, 2);
      }
      break;
    case kRightUp:
      m_bRightButton = false;
      // Every right release outside a harbour battle emits SignalClick, land battles included.
      if (!m_bHarbourBattle) SignalClick.emit(point, kFlagRight | modifiers);
      break;
    case kMove:
      if (m_bBand) {
        const NPlexa::CPoint end = MapPoint(point);
        m_bandEndX = float(end.x);
        m_bandEndY = float(end.y);
      }
      // Moving with the right button held in a harbour battle steers toward the map point under
      // the cursor, which the camera converts to world coordinates.
      if (m_bRightButton && m_bHarbourBattle)
        if (seams.seaBattle) {
          const NPlexa::CPoint at = MapPoint(point);
          const CViewCamera& camera = GetViewCamera();
          seams.seaBattle->SetSteeringTarget(*this, camera.MapToWorldX(float(at.x)), camera.MapToWorldY(float(at.y)));
        }
      break;
    default: break;
  }

  // This relies on the codes kLeftDown through kRightDouble forming one range. A hover pick runs
  // again so that m_pHovered and the soldier marks match the point before the callback.
  if (m_bLandBattle && code >= kLeftDown && code <= kRightDouble && inside && m_mouseCallback) {
    PickAt(float(point.x), float(point.y), false);
    CWalker* marked = nullptr;
    ForEachWalker([&](CWalker& walker) {
      // The first soldier with hover mark 1 is passed on; a hover pick leaves at most one walker
      // marked.
      if (auto* soldier = dynamic_cast<CSoldierWalker*>(&walker); soldier && !marked && soldier->hoverMark == 1)
        marked = soldier;
    });
    int32_t column = 0, row = 0;
    // Gate pieces report their own cell; anything else reports the cell under the point.
    if (m_pHovered && m_pHovered->type == CTownGateObject::kType) {
      column = m_pHovered->column;
      row = m_pHovered->row;
    } else {
      ScreenToCell(point, column, row);
    }
    m_mouseCallback(marked, column, row, code);
  }
}

void CLightningView::StartPlacement(int32_t type, int32_t variant, uint8_t) {
  STownViewSeams& seams = Seams();
  // The template is looked up and the old type's harbour preview removed before m_placementType is
  // replaced, so the removal uses the old type.
  const uint16_t preview = seams.grid ? seams.grid->FindTemplate(*this, type, variant, 2) : 0;
  if ((m_placementType == kTowerType || m_placementType == kTreeType) && seams.harbour)
    seams.harbour->RemovePreview(*this, m_placementType);
  m_placementType = type;
  m_previewVariant = 0;
  SetPreviewObject(preview);
  // SetPreviewObject returns early when the index is unchanged, so placement mode is set here as
  // well.
  m_bPlacing = true;
  if (seams.loading) seams.loading->SetPlotType(*this, m_placementType);
  ClearHighlightCell();
}

void CLightningView::SetPreviewObject(uint16_t index) {
  if (index == m_previewObject) return;
  STownViewSeams& seams = Seams();
  // The previous preview's type is read before the index changes; a missing object counts as type
  // 0.
  const int32_t previous = m_previewObject ? int32_t(GetObject(m_previewObject) ? GetObject(m_previewObject)->type : 0) : 0;
  m_previewObject = index;
  if (index != 0) {
    if ((previous == kTreeType || previous == kTowerType) && seams.harbour) seams.harbour->RemovePreview(*this, previous);
    m_bPlacing = true;
    if (seams.loading) seams.loading->SetPlotType(*this, m_placementType);
    if (seams.minimap) seams.minimap->SetOverlay(*this);
  } else {
    // Clearing the preview also ends placement mode, but m_placementType keeps its value until
    // EndPlacement.
    m_bPlacing = false;
    if (seams.loading) seams.loading->SetPlotType(*this, -1);
  }
}

void CLightningView::EndPlacement() {
  STownViewSeams& seams = Seams();
  if ((m_placementType == kTowerType || m_placementType == kTreeType) && seams.harbour)
    seams.harbour->RemovePreview(*this, m_placementType);
  m_placementType = 0;
  m_bPlacing = false;
  if (seams.loading) seams.loading->SetPlotType(*this, -1);
  ClearHighlightCell();
}

// Without a preview object the variant is reported as 0.
int32_t CLightningView::GetPlacementVariant() const { return m_previewObject ? m_previewVariant : 0; }

void CLightningView::OnPlacementMouse(const NPlexa::CPoint& point, int32_t code) {
  ITownViewHouseMap& houseMap = TownViewHouseMap();
  UpdateViewRect();
  int32_t column = 0, row = 0;
  ScreenToCell(point, column, row);
  // The footprint colour is recomputed only when the cursor enters a new cell.
  if (column != m_placeColumn || row != m_placeRow) {
    m_placeColumn = column;
    m_placeRow = row;
    m_placePoint = CellToMapPos(column, row);
    ClearHighlightCell();
    m_footprintColour =
        houseMap.IsBuildBlocked(*this, column, row, m_placementType) ? kFootprintBlocked : kFootprintAllowed;
  }
  // Trees and squares are painted while the button is held, up to the cell it is let go on;
  // any other building is built once, where the button went down.
  const bool painted = m_placementType == kTreeType || m_placementType == kSquareType;
  if (code == kLeftDown && painted) m_bDragBuild = true;
  // For a tree or square, the press builds on its cell and starts dragging, each move builds on
  // the current cell, and the release builds once more. Other types build on the press only.
  if (code == kLeftDown || m_bDragBuild || (code == kLeftUp && painted))
    houseMap.ConstructBuilding(*this, m_placementType, m_placeColumn, m_placeRow);
}
