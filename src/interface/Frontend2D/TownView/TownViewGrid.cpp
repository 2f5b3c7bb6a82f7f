/*
 * Tracks the objects placed in the town view. Each object is a node in a doubly linked list, a
 * cell grid points every cell to the node covering it, and a second grid keeps the one square each
 * cell shows. AddTownObject puts a new or template object into the view's table, links a node,
 * claims its footprint by removing what lies beneath, and mirrors towers and trees in the harbour
 * scene; RemoveTownObject undoes every step. The grid also paints light spots and streets into a
 * 256 x 256 ground texture, keeps the scroll cell, refills ambient walkers, collects nearby sound
 * sources and serves the buildings as their view, where a house-map (row, column) is the grid's
 * (column, row). A single static grid is published through the seams at delayed initialization.
 */
#include "Frontend2D/TownView/TownViewGrid.h"

#include <algorithm>
#include <cmath>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/Objects/TownObjectDraw.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"

namespace {
// Initialization publishes the grid to the town view seams and to the building seams. Teardown
// clears each one only if it still points at this grid, so a grid set there in between is left
// alone.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      GetTownViewSeams().grid = &GetTownViewGrid();
      // The building seams are read by value, so they are copied, changed and written back.
      SBuildingSeams seams = GetBuildingSeams();
      seams.view = &GetTownViewGrid();
      SetBuildingSeams(seams);
    },
    [] {
      if (GetTownViewSeams().grid == &GetTownViewGrid()) GetTownViewSeams().grid = nullptr;
      SBuildingSeams seams = GetBuildingSeams();
      if (seams.view == &GetTownViewGrid()) seams.view = nullptr;
      SetBuildingSeams(seams);
    },
    "TownViewGrid: TownLoading");

constexpr int32_t kTreeType = 5, kSquareType = 26, kFireType = 32, kGateType = 45, kTowerType = 39;
// The deeds of the town's condition byte that leave it burning.
constexpr uint8_t kBurnedTown = 1, kBurnedHarvest = 11;

bool IsField(int32_t type) { return type >= 90 && type <= 99; }

// The types that carry lights in the painted ground map.
bool IsLit(int32_t type) {
  switch (type) {
    case 59: case 60: case 61: case 66: case 67: case 68: case 69: case 70:
    case 73: case 74: case 79: case 80: case 81: case 82: return true;
    default: return false;
  }
}

// The types whose buildings sound near the view centre.
bool IsSounding(int32_t type) {
  return (type >= 30 && type <= 34) || type == 36 || type == 41 || type == 46 || type == 47 ||
         (type >= 59 && type <= 61) || (type >= 63 && type <= 68) || (type >= 71 && type <= 86);
}

// A template's variant bits: the record its class values chose (a tree's its first value).
int32_t VariantBits(const CTownObject& object) {
  // An object of neither class has variant bits of 0.
  if (const auto* animated = dynamic_cast<const CAnimatedTownObject*>(&object)) return animated->variant;
  if (const auto* tree = dynamic_cast<const CTreeObject*>(&object)) return tree->variant;
  return 0;
}

bool IsBusy(const CTownObject* object) {
  const auto* animated = dynamic_cast<const CAnimatedTownObject*>(object);
  return animated && animated->IsBusy();
}

void Footprint(const CTownObject* object, int32_t& columns, int32_t& rows) {
  const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr;
  // An object without a picture still holds its own cell.
  columns = gfx && gfx->columns ? gfx->columns : 1;
  rows = gfx && gfx->rows ? gfx->rows : 1;
}

// The footprint walk: `columns` cells up the map from each row start, `rows` row starts.
template <class F>
void WalkFootprint(int32_t column, int32_t row, int32_t columns, int32_t rows, F&& visit) {
  // For example, column 5, row 10, three columns and two rows first visit (5,10), (4,9) and (4,8):
  // each step lowers the row and, on reaching an odd row, the column. The next row start is (5,9),
  // because the column grows by 10 & 1 = 0; it gives (5,9), (5,8) and (4,7).
  int32_t c0 = column, r0 = row;
  for (int32_t b = 0; b < rows; ++b) {
    int32_t c = c0, r = r0;
    for (int32_t a = 0; a < columns; ++a) {
      visit(c, r);
      --r;
      if (r & 1) --c;
    }
    c0 += r0 & 1;
    --r0;
  }
}

CLightningView* View() { return GetLightningView(); }
}  // namespace

CTownViewGrid& GetTownViewGrid() {
  // A function-local static, made on first use and shared by the seams and the buildings.
  static CTownViewGrid grid;
  return grid;
}

// Both grids hold kColumns * kRows null pointers, one per cell.
CTownViewGrid::CTownViewGrid() : m_cells(size_t(kColumns) * kRows, nullptr), m_squares(size_t(kColumns) * kRows, nullptr) {}

CTownViewGrid::~CTownViewGrid() {
  // Deletes the nodes without telling any view, unlike FreeNodes.
  for (SNode* node = m_head; node;) {
    SNode* next = node->next;
    delete node;
    node = next;
  }
}

CTownViewGrid::SNode* CTownViewGrid::NodeAt(int32_t column, int32_t row) const {
  // Returns null for cells outside the grid.
  return InGrid(column, row) ? m_cells[Cell(column, row)] : nullptr;
}

void CTownViewGrid::ForEachPlacedObject(CLightningView&, const std::function<void(const SPlacedObject&)>& visit) {
  for (SNode* node = m_head; node;) {
    // The visitor may remove the node it is given.
    SNode* next = node->next;
    visit(*node);
    node = next;
  }
}

const SPlacedObject* CTownViewGrid::ObjectAtCell(CLightningView&, int32_t column, int32_t row) {
  return NodeAt(column, row);
}

// ---------------------------------------------------------------------------------------------
// The list

CTownViewGrid::SNode* CTownViewGrid::AddObjectNode(CLightningView& view, int32_t column, int32_t row, uint16_t object,
                                           uint16_t type, int16_t variant) {
  auto* node = new SNode;
  node->column = uint8_t(column);
  node->row = uint8_t(row);
  node->object = object;
  node->type = type;
  node->variant = variant;
  // Each node owns its own cell by default. For a field, FindFarmOfField gets the field's
  // house-map position in houseRow and houseColumn. When it succeeds and the position left there
  // lies in the grid, that position becomes the owner cell.
  node->ownerColumn = uint8_t(column);
  node->ownerRow = uint8_t(row);
  if (IsField(type))
    if (const CStadt* town = view.GetTown().Get()) {
      // The house map's (row, column) is the view's (column, row).
      uint8_t houseRow = uint8_t(column), houseColumn = uint8_t(row);
      if (town->FindFarmOfField(houseRow, houseColumn) && InGrid(houseRow, houseColumn)) {
        node->ownerColumn = houseRow;
        node->ownerRow = houseColumn;
      }
    }
  // Appended at the tail, so the list keeps the order of placement.
  node->previous = m_tail;
  (m_tail ? m_tail->next : m_head) = node;
  m_tail = node;
  const CTownObject* placed = view.GetObject(object);
  if (type == kSquareType) {
    // Squares lie flat on whatever is there: they take no cell. The one square a cell shows is
    // kept aside, so that the house map can lift it again.
    SNode*& square = m_squares[Cell(column, row)];
    // The cell's earlier square is fully removed, from the list and from the table, before the new
    // one takes the slot.
    if (square) RemoveTownObject(view, square);
    square = node;
  } else {
    int32_t columns = 1, rows = 1;
    Footprint(placed, columns, rows);
    // Everything under the new footprint is removed first, and then the cells are claimed for the
    // new node.
    ClearFootprint(view, column, row, columns, rows, true);
    SetFootprint(column, row, columns, rows, node);
  }
  // Counts every node, squares included.
  ++m_placed;
  if (type == kFireType)
    if (const CTownObjectGfx* gfx = placed ? placed->GetGfx() : nullptr) AddFireSpots(column, row, *gfx);
  return node;
}

bool CTownViewGrid::AddTownObject(CLightningView& view, int32_t column, int32_t row, int32_t type, int32_t variant,
                              int32_t flags) {
  // Nodes hold their cell in bytes: what lies outside the grid is not placed at all.
  if (!InGrid(column, row) || type < 0 || type >= int32_t(CTownObjectTable::kTypes)) return false;
  // Gate variants 2 and 5 paint a spot of strength 127 two rows below the gate. A lit type paints
  // strength 0, for which PaintSpot takes a strength from the cell.
  if (!view.IsCounting()) {
    // While the surface objects load, the lights are painted together on activation.
    if (type == kGateType && (variant == 2 || variant == 5))
      PaintLightSpot(view, column, row + 2, 127);
    else if (type >= 59 && type <= 86 && IsLit(type))
      PaintLightSpot(view, column, row, 0);
  }
  uint16_t placedType = 0;
  // A newly created object goes to a free table index. When CreateTownObject returns nothing, a
  // template already in the table is found and shared instead.
  if (std::unique_ptr<CTownObject> object = CreateTownObject(type, variant, false, flags)) {
    const uint16_t objectType = uint16_t(object->type);
    const uint32_t index = view.FreeIndex();
    // If the table refuses the object, nothing is linked and false is returned.
    if (!view.PutAt(std::move(object), index)) return false;
    AddObjectNode(view, column, row, uint16_t(index), objectType, int16_t(variant));
    placedType = objectType;
  } else {
    const uint16_t index = FindTemplate(view, type, variant, flags);
    const CTownObject* found = view.GetObject(index);
    // Also false when the index FindTemplate returns holds no object.
    if (!found) return false;
    AddObjectNode(view, column, row, index, uint16_t(found->type), int16_t(variant));
    placedType = uint16_t(found->type);
  }
  view.SetObjectsChanged();
  // Towers and trees stand in the 3D harbour scene as well.
  if (placedType == kTowerType || placedType == kTreeType)
    if (ITownViewHarbour* harbour = GetTownViewSeams().harbour)
      harbour->PlaceObject(view, placedType, column, row, variant, false);
  return true;
}

void CTownViewGrid::RemoveTownObject(CLightningView& view, const SPlacedObject* placed) {
  SNode* node = nullptr;
  // A linear search checks that the pointer is in this list, so an unknown or already removed node
  // does nothing.
  for (SNode* n = m_head; n && !node; n = n->next)
    if (n == placed) node = n;
  if (!node) return;
  if (node->type == kTowerType || node->type == kTreeType)
    if (ITownViewHarbour* harbour = GetTownViewSeams().harbour)
      harbour->RemoveObject(view, node->type, node->column, node->row);
  int32_t columns = 1, rows = 1;
  // The footprint is worked out again from the object's picture, the same way AddObjectNode
  // claimed it.
  Footprint(view.GetObject(node->object), columns, rows);
  // Only the cells that still point at this node: a later object over part of it keeps its own.
  WalkFootprint(node->column, node->row, columns, rows, [&](int32_t c, int32_t r) {
    if (InGrid(c, r) && m_cells[Cell(c, r)] == node) m_cells[Cell(c, r)] = nullptr;
  });
  SNode*& square = m_squares[Cell(node->column, node->row)];
  if (square == node) square = nullptr;
  view.CTownObjectTable::RemoveAt(node->object, false);
  view.ForgetObject(node);
  // Tower entries become null instead of being erased, so the positions of the other entries in
  // m_towers stay the same.
  std::replace(m_towers.begin(), m_towers.end(), static_cast<const SPlacedObject*>(node),
               static_cast<const SPlacedObject*>(nullptr));
  (node->previous ? node->previous->next : m_head) = node->next;
  (node->next ? node->next->previous : m_tail) = node->previous;
  delete node;
  --m_placed;
  view.SetObjectsChanged();
}

void CTownViewGrid::SetFootprint(int32_t column, int32_t row, int32_t columns, int32_t rows, const SPlacedObject* node) {
  // Cells outside the grid are skipped.
  auto* owner = const_cast<SNode*>(static_cast<const SNode*>(node));
  WalkFootprint(column, row, columns, rows, [&](int32_t c, int32_t r) {
    if (InGrid(c, r)) m_cells[Cell(c, r)] = owner;
  });
}

void CTownViewGrid::ClearFootprint(CLightningView& view, int32_t column, int32_t row, int32_t extent1, int32_t extent2,
                               bool remove, bool squares) {
  view.SetObjectsChanged();
  // Both extents are clamped to 0 to kRows; a negative extent walks no cells at all.
  extent1 = std::clamp(extent1, 0, kRows);
  extent2 = std::clamp(extent2, 0, kRows);
  WalkFootprint(column, row, extent1, extent2, [&](int32_t c, int32_t r) {
    if (!InGrid(c, r)) return;
    if (remove) {
      // Removing a node clears all of its cells, so the later cells of the same object already
      // read null.
      if (SNode* node = m_cells[Cell(c, r)]) RemoveTownObject(view, node);
      if (squares)
        if (SNode* square = m_squares[Cell(c, r)]) RemoveTownObject(view, square);
    }
    // With remove false, the cell only forgets its node; the object stays listed and in the table.
    m_cells[Cell(c, r)] = nullptr;
  });
}

void CTownViewGrid::FreeNodes(CLightningView& view) {
  for (SNode* node = m_head; node;) {
    SNode* next = node->next;
    // The view forgets each node before it is deleted. The cell grids are not touched here, which
    // is why ClearObjects nulls them first.
    view.ForgetObject(node);
    delete node;
    node = next;
  }
  m_head = m_tail = nullptr;
}

void CTownViewGrid::ClearObjects(CLightningView& view) {
  // Both grids are nulled before the nodes are freed, so no cell points at a deleted node.
  std::fill(m_cells.begin(), m_cells.end(), nullptr);
  std::fill(m_squares.begin(), m_squares.end(), nullptr);
  m_placed = 0;
  FreeNodes(view);
  m_towers.clear();
  RemoveAmbientWalkers(view);
  view.TruncateToLoaded();
  view.ClearWalkers(false);
  // Setting the scroll cells to -1 makes the next SetScrollCell always report a change.
  m_scrollColumn = m_scrollRow = m_previousColumn = m_previousRow = -1;
}

// ---------------------------------------------------------------------------------------------
// Templates and variants

uint16_t CTownViewGrid::FindTemplate(CLightningView& view, int32_t type, int32_t parameter, int32_t mode) {
  return FindTemplate(static_cast<const CLightningView&>(view), type, parameter, mode);
}

uint16_t CTownViewGrid::FindTemplate(const CLightningView& view, int32_t type, int32_t p, int32_t mode) {
  // Returns the table index of a matching object of the type, or 0 when there is none.
  if (type < 0 || type >= int32_t(CTownObjectTable::kTypes)) return 0;
  const int32_t n = int32_t(view.CountOfType(uint32_t(type)));
  if (n == 0) return 0;
  auto at = [&](int32_t k) {
    int32_t i = k;
    return uint16_t(view.NthOfType(uint32_t(type), i));
  };
  // Type 0 takes a random object of its type.
  if (type == 0) return at(InterfaceRandom().Next() % n);
  // For trees, the parameter indexes the objects directly; an index out of range gives the first
  // one.
  if (type == kTreeType) return at(p >= 0 && p < n ? p : 0);
  if (type == 6) {
    // The size of the first loading group; none divides nothing.
    const int32_t k = int32_t(CTownViewLoading::LetGroup(1).size());
    // For example, with p = -1, k = 4 and n = 3: ((-1 % 4) + 4) % 4 = 3, and 3 % 3 = 0.
    return k > 0 ? at(((p % k) + k) % k % n) : uint16_t(0);
  }
  const STownObjectBinding& town = TownObjectBinding();
  const int32_t style = town.style, seat = town.seat, flag = town.flag;
  // The first object of the type that passes the type's test is chosen; types without a test take
  // the first object of the type.
  for (int32_t k = 0; k < n; ++k) {
    const uint16_t index = at(k);
    const CTownObject* object = view.GetObject(index);
    if (!object) continue;
    // v holds the variant bits and getter the sub-variant. For type 31, for instance, v = 6 gives
    // style bits 2 and seat bits 1.
    const int32_t v = VariantBits(*object), getter = object->SubVariant();
    bool match = true;
    switch (type) {
      case 1: case 3: case 71: case 72: case 75: case 76: case 77: case 78: case 83: case 84: case 85: case 86:
        match = getter == p;
        break;
      case 25: match = (v & 31) == p; break;
      case 26: match = (v & 7) == p; break;
      case 30: case 47: match = (v & 3) == style; break;
      // The seat kind picks the town hall; a seat's shipyard differs from a town's.
      case 31: match = (v & 3) == style && ((v / 4) & 3) == seat; break;
      case 34: match = (v & 3) == p && ((v / 4) & 1) == (seat != 0 ? 1 : 0); break;
      case 36: match = ((v / 4) & 3) == p && (v & 3) == style; break;
      case 37: match = (v & 3) == style && ((v / 4) & 1) == p && ((v / 8) & 1) == flag; break;
      case 38: match = ((v / 2) & 31) == p && (v & 1) == flag; break;
      case 41: match = (v & 15) == p; break;
      case 45: match = getter == p && (v & 1) == flag; break;
      case 46: match = getter == (flag ? 1 : 0); break;
      case 60: match = getter == (mode == 2 ? 1 : 0); break;
      case 62: match = getter == p && (v & 1) == 0; break;
      case 63: match = (v & 7) == p; break;
      case 64: case 65: case 66: case 68: match = (v & 3) == style && ((v / 4) & 1) == p; break;
      case 67: match = (v & 3) == style && ((v / 4) & 3) == p; break;
      default: break;
    }
    if (match) return index;
  }
  return 0;
}

int32_t CTownViewGrid::ClimateOf(uint8_t n) {
  if (n <= 12) return 0;
  if (n <= 14) return 2;
  if (n <= 17) return 0;
  if (n <= 44) return 1;
  if (n == 45) return 2;
  if (n <= 47) return 1;
  if (n <= 59) return 2;
  return 0;
}

int32_t CTownViewGrid::RandomVariant(uint8_t townNumber, int32_t column, int32_t row) {
  win::CRand& rand = InterfaceRandom();
  // The shared generator is seeded from the cell, so each cell always gets the same variant; later
  // draws on InterfaceRandom follow that seed.
  rand.Seed(unsigned(column + row * 57));
  const int32_t c = rand.Next() % 7;
  // Values 0 to 3 are kept, and 4 to 6 move up by 3 for each climate step. For example, 5 with
  // climate 2 gives 11.
  return c < 4 ? c : c + 3 * ClimateOf(townNumber);
}

// ---------------------------------------------------------------------------------------------
// Gates, fire, highlight

void CTownViewGrid::ReplaceGates(CLightningView& view, int32_t from1, int32_t to1, int32_t from2, int32_t to2) {
  // The gates are collected first, because replacing a gate removes its node and appends a new one
  // while the list is being walked.
  std::vector<const SNode*> gates;
  for (SNode* node = m_head; node; node = node->next)
    if (node->type == kGateType) gates.push_back(node);
  for (const SNode* gate : gates) {
    const CTownObject* object = view.GetObject(gate->object);
    if (!object) continue;
    const int32_t sub = object->SubVariant();
    // Sub-variant from1 becomes to1 and from2 becomes to2; every other gate is left as it is.
    const int32_t to = sub == from1 ? to1 : sub == from2 ? to2 : -1;
    if (to < 0) continue;
    // Position and display state are copied before RemoveTownObject deletes the node. The state
    // becomes the new gate's flags.
    const int32_t column = gate->column, row = gate->row, state = object->displayState;
    RemoveTownObject(view, gate);
    AddTownObject(view, column, row, kGateType, to, state);
  }
}

// Closing turns 1 into 6 and 4 into 7; opening reverses both.
void CTownViewGrid::CloseGates(CLightningView& view) { ReplaceGates(view, 1, 6, 4, 7); }
void CTownViewGrid::OpenGates(CLightningView& view) { ReplaceGates(view, 6, 1, 7, 4); }

void CTownViewGrid::SetTownAlight(CLightningView& view) {
  // The town's condition is the buccaneers' last deed there, kept for two weeks: a burned
  // harvest sets every second field alight, a burned town everything but its fields. An island
  // keeps no condition.
  const CStadt* town = view.GetTown().Get();
  if (!town) return;
  switch (town->GetLastSabotage()) {
    case kBurnedHarvest: SetTownAlight(view, 1); break;
    case kBurnedTown: SetTownAlight(view, 0); break;
    default: break;
  }
}

void CTownViewGrid::SetTownAlight(CLightningView& view, int32_t mode) {
  // In mode 1, only fields burn, alternating: the first, third, fifth field and so on. Any other
  // mode burns everything except fields. Fire objects never add spots.
  bool every = true;
  for (SNode* node = m_head; node; node = node->next) {
    if (node->type == kFireType) continue;
    if (mode == 1) {
      if (!IsField(node->type)) continue;
      every = !every;
      if (every) continue;
    } else if (IsField(node->type)) {
      continue;
    }
    const CTownObject* object = view.GetObject(node->object);
    if (const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr) AddFireSpots(node->column, node->row, *gfx);
  }
}

void CTownViewGrid::ClearObjectFlags(CLightningView& view) {
  for (SNode* node = m_head; node; node = node->next)
    if (CTownObject* object = view.GetObject(node->object)) object->highlight = 0;
}

uint16_t CTownViewGrid::FlagObjectAt(CLightningView& view, int32_t column, int32_t row) {
  // The highlight is restarted even when the cell is empty. Earlier flags are kept until
  // ClearObjectFlags.
  view.RestartHighlight();
  const SNode* node = NodeAt(column, row);
  CTownObject* object = node ? view.GetObject(node->object) : nullptr;
  if (!object) return 0;
  object->highlight = 1;
  return node->object;
}

void CTownViewGrid::CentreOnObject(CLightningView& view, int32_t type, int32_t displayState) {
  // Centres 70 pixels above the first node of the type in the given display state; if there is
  // none, the view stays where it is.
  for (SNode* node = m_head; node; node = node->next) {
    if (node->type != type) continue;
    const CTownObject* object = view.GetObject(node->object);
    if (!object || object->displayState != displayState) continue;
    const NPlexa::CPoint p = CLightningView::CellToMapPos(node->column, node->row);
    view.SetCentre(float(p.x), float(p.y - 70));
    view.ScrollBy(0.0f, 0.0f);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// The painted ground map

void CTownViewGrid::PaintLine(float x1, float y1, float x2, float y2, uint32_t* texels) {
  if (!texels || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const float dx = x2 - x1, dy = y2 - y1;
  // Far outside the map nothing is painted; the stamps stay bounded.
  const float length = std::min(std::sqrt(dx * dx + dy * dy), 4.0f * kGroundMapSize);
  // One stamp every 2 texels, both ends included. For example, a length of 10 gives n = 5 and six
  // stamps.
  const int32_t n = int32_t(length / 2.0f);
  const float sx = n > 0 ? dx / float(n) : 0.0f, sy = n > 0 ? dy / float(n) : 0.0f;
  float x = x1, y = y1;
  for (int32_t i = 0; i <= n; ++i, x += sx, y += sy) {
    // Each stamp covers a 6 x 6 box starting at floor(x - 3), clamped to the texture.
    const int32_t c0 = std::max(0, int32_t(std::floor(x - 3.0f))), r0 = std::max(0, int32_t(std::floor(y - 3.0f)));
    const int32_t c1 = std::min(255, int32_t(std::floor(x - 3.0f)) + 6), r1 = std::min(255, int32_t(std::floor(y - 3.0f)) + 6);
    for (int32_t r = r0; r < r1; ++r)
      for (int32_t c = c0; c < c1; ++c) {
        const float ex = x - (float(c) + 0.5f), ey = y - (float(r) + 0.5f);
        const float d = std::sqrt(ex * ex + ey * ey);
        // Full weight within 0.5 of a texel's centre, falling linearly to 0 at a distance of 2; at
        // d = 1.25 it is 0.5.
        const float weight = d < 0.5f ? 1.0f : d < 2.0f ? (2.0f - d) * 2.0f / 3.0f : 0.0f;
        uint32_t& texel = texels[size_t(r) * kGroundMapSize + size_t(c)];
        // Alpha adds up and saturates at 255, while the colour bits are kept.
        const uint32_t alpha = std::min<uint32_t>(255u, (texel >> 24) + uint32_t(weight * 255.0f));
        texel = (texel & 0x00FFFFFFu) | alpha << 24;
      }
  }
}

namespace {
// A soft round spot of 20 x 19 texels: 190 over a core about ten texels across, falling to 0
// over three to four texels, 0 along the rim.
const std::array<uint8_t, 20 * 19>& SpotBrush() {
  // Built once, on first use.
  static const std::array<uint8_t, 20 * 19> brush = [] {
    std::array<uint8_t, 20 * 19> b{};
    // The outer rows and columns stay 0.
    for (int r = 1; r < 18; ++r)
      for (int c = 1; c < 19; ++c) {
        // Vertical distances are stretched by 1.1, so the spot is a little flatter than it is
        // wide.
        const float dx = float(c) - 9.5f, dy = (float(r) - 8.0f) * 1.1f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // For example, d = 6.75 gives w = 0.5 and a value of 95.
        const float w = d <= 5.0f ? 1.0f : d >= 8.5f ? 0.0f : (8.5f - d) / 3.5f;
        b[size_t(r) * 20 + size_t(c)] = uint8_t(std::lround(190.0f * w));
      }
    return b;
  }();
  return brush;
}
}  // namespace

void CTownViewGrid::PaintSpot(int32_t c, int32_t r, int32_t k, const NPlexa::CPoint& offset, uint32_t* texels) {
  if (!texels) return;
  // A strength of 0 is taken from the cell: the masks keep it between 32 and 127. For example, c =
  // 1 and r = 0 give 53.
  if (k == 0) k = ((c * 53 - r * 57) & 0x5F) | 0x20;
  // The cell's map pixel is scaled by 256 / 4352 across and 256 / 2373 down into texels. For
  // example, cell (0, 0) with no offset gives x = 1 and top = -16.
  const int32_t x = ((34 * c + 17 * (r & 1) + offset.x + 17) * 256) / 4352;
  const int32_t top = ((21 * (r / 2) + 11 * (r & 1) + offset.y + 11) * 256) / 2373 - 17;
  const auto& brush = SpotBrush();
  for (int32_t j = 0; j < 19; ++j)
    for (int32_t i = 0; i < 20; ++i) {
      const int32_t tx = x - 10 + i, ty = top + j;
      if (tx < 0 || tx > 255 || ty < 0 || ty > 255) continue;
      uint32_t& texel = texels[size_t(ty) * kGroundMapSize + size_t(tx)];
      // A strength of 127 adds almost the brush value; 64 adds about half of it.
      int32_t alpha = int32_t(texel >> 24) + k * brush[size_t(j) * 20 + size_t(i)] / 128;
      // Alpha is capped at 190, the brush's peak.
      if (alpha > 189) alpha = 190;
      texel = (texel & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    }
}

namespace {
// The painted ground map's texels read into the buffer; false without the map.
bool ReadGroundMap(std::vector<uint32_t>& texels, NSkarnel::TextureHandle& map) {
  map = GetTownViewLoading().GroundTile(4);
  // Only a 256 x 256 map is read, with rows of 256 * 4 bytes.
  if (!map || !g_pTextureMgr || g_pTextureMgr->GetWidth(map) != 256 || g_pTextureMgr->GetHeight(map) != 256)
    return false;
  texels.resize(256 * 256);
  return g_pTextureMgr->ReadPixels(map, texels.data(), 256 * 4);
}
}  // namespace

void CTownViewGrid::PaintLightSpot(CLightningView& view, int32_t column, int32_t row, int32_t strength) {
  NSkarnel::TextureHandle map = 0;
  // Reads, paints and writes the whole texture for a single spot; PaintLights does the same for
  // every spot in one pass.
  if (!ReadGroundMap(m_texels, map)) return;
  PaintSpot(column, row, strength, view.GetMapOffset(), m_texels.data());
  g_pTextureMgr->WritePixels(map, m_texels.data(), 256 * 4);
  view.SetObjectsChanged();
}

void CTownViewGrid::PaintStreetMap(CLightningView& view, int32_t column1, int32_t row1, int32_t column2, int32_t row2) {
  // Nothing is painted in the harbour battle or for cells outside the grid.
  if (view.IsHarbourBattle() || !InGrid(column1, row1) || !InGrid(column2, row2)) return;
  NSkarnel::TextureHandle map = 0;
  if (!ReadGroundMap(m_texels, map)) return;
  const NPlexa::CPoint a = CLightningView::CellToMapPos(column1, row1), b = CLightningView::CellToMapPos(column2, row2);
  PaintLine(float(a.x) * 256.0f / 4352.0f, float(a.y) * 256.0f / 2373.0f, float(b.x) * 256.0f / 4352.0f,
            float(b.y) * 256.0f / 2373.0f, m_texels.data());
  g_pTextureMgr->WritePixels(map, m_texels.data(), 256 * 4);
}

void CTownViewGrid::PaintLights(CLightningView& view) {
  NSkarnel::TextureHandle map = 0;
  if (!m_head || !ReadGroundMap(m_texels, map)) return;
  for (SNode* node = m_head; node; node = node->next) {
    const CTownObject* object = view.GetObject(node->object);
    // Takes the object's sub-variant, or the node's stored variant when the object is gone.
    const int32_t variant = object ? object->SubVariant() : node->variant;
    if (node->type == kGateType && (variant == 2 || variant == 5))
      PaintSpot(node->column, node->row + 2, 127, view.GetMapOffset(), m_texels.data());
    else if (node->type >= 59 && node->type <= 86 && IsLit(node->type))
      PaintSpot(node->column, node->row, 0, view.GetMapOffset(), m_texels.data());
  }
  g_pTextureMgr->WritePixels(map, m_texels.data(), 256 * 4);
  view.SetObjectsChanged();
}

// ---------------------------------------------------------------------------------------------
// The scroll cell

bool CTownViewGrid::SetScrollCell(CLightningView& view, int32_t column, int32_t row) {
  const float width = float(view.Width()), height = float(view.Height());
  // n and m are the visible columns and rows. At 800 x 600, n = ceil(817 / 34) = 25 and m =
  // ceil(611 / 11) = 56.
  const int32_t n = int32_t(std::ceil((width + 17.0f) / 34.0f)), m = int32_t(std::ceil((height + 11.0f) / 11.0f));
  if (column < 0) column = 0;
  if (column >= kColumns - n) column = std::max(0, kColumns - n);
  if (row < 0) row = 0;
  // The last scroll row is the bound it is compared with.
  if (row >= kRows - m - 1) row = std::max(0, kRows - m - 1);
  // The row is forced even, so that rows step in pairs.
  row &= ~1;
  // Returns false when the cell has not changed, so callers can skip the refresh.
  if (column == m_scrollColumn && row == m_scrollRow) return false;
  m_scrollColumn = column;
  m_scrollRow = row;
  // For example, cell (2, 4) gives the point (85, 54).
  m_scrollPoint = NPlexa::CPoint{34 * column + 17, 22 * (row / 2) + 10};
  return true;
}

void CTownViewGrid::CentreScrollCell(CLightningView& view, int32_t column, int32_t row) {
  const float width = float(view.Width()), height = float(view.Height());
  const int32_t n = int32_t(std::ceil((width + 17.0f) / 34.0f)), m = int32_t(std::ceil((height + 11.0f) / 11.0f));
  // Moves the corner half a screen up and left, so the given cell ends up near the middle.
  SetScrollCell(view, column - n / 2, row - m / 2);
}

void CTownViewGrid::RefreshScrollCell(CLightningView& view) {
  const int32_t column = std::max(m_scrollColumn, 0), row = std::max(m_scrollRow, 0);
  // The -1 makes SetScrollCell accept the cell again, and the previous cell then matches the
  // result.
  m_scrollColumn = m_scrollRow = -1;
  SetScrollCell(view, column, row);
  m_previousColumn = m_scrollColumn;
  m_previousRow = m_scrollRow;
}

void CTownViewGrid::FollowScrollCell(CLightningView&) {
  m_previousColumn = m_scrollColumn;
  m_previousRow = m_scrollRow;
}

// ---------------------------------------------------------------------------------------------
// Ambient walkers

void CTownViewGrid::RemoveAmbientWalkers(CLightningView& view) {
  for (CWalker*& walker : m_ambient) {
    if (!walker) continue;
    // The slot is emptied first. The walker is removed only if the view still lists it, since the
    // view may have dropped it already.
    CWalker* gone = walker;
    walker = nullptr;
    bool held = false;
    view.ForEachWalker([&](CWalker& w) { held = held || &w == gone; });
    if (held) view.CWalkerList::RemoveAt(gone->listIndex);
  }
}

void CTownViewGrid::SpawnAmbientWalkers(CLightningView& view) {
  // Detail levels below 2 get no ambient walkers.
  if (view.GetTownDetail() < 2) return;
  int32_t width = 0, height = 0;
  view.GetMapSize(width, height);
  if (width <= 0 || height <= 0) width = CLightningView::kMapWidth, height = CLightningView::kMapHeight;
  win::CRand& rand = InterfaceRandom();
  for (CWalker*& slot : m_ambient) {
    // Three numbers are drawn for every slot, filled or not, so the sequence does not depend on
    // which slots are full.
    const int32_t h = rand.Next(), v = rand.Next(), u = rand.Next();
    if (slot) continue;
    // Positions are shifted left by 16 bits, and the heading is one of eight multiples of 32.
    slot = view.AddWalker((u % width) << 16, (v % height) << 16, 0, kAmbientKind, uint8_t((h % 8) * 32), 0);
  }
}

void CTownViewGrid::OnWalkerRemoved(CLightningView& view, const CWalker* gone, uint8_t type, int16_t height,
                                uint8_t setIndex, uint16_t listIndex) {
  for (CWalker*& slot : m_ambient) {
    if (!gone || slot != gone) continue;
    slot = nullptr;
    // A land battle clears the streets: its walkers are not replaced.
    if (!view.IsAmbientWalkerFlagSet() || view.IsLandBattle() || type != kAmbientKind) return;
    int32_t x = 0, y = 0;
    PickHiddenSpawnPoint(view, 50, x, y);
    const uint8_t heading = uint8_t((InterfaceRandom().Next() % 8) * 32);
    CWalker* walker = nullptr;
    if (ITownViewWalkers* walkers = GetTownViewSeams().walkers) walker = walkers->CreateWalker(view, kAmbientKind);
    if (!walker) return;
    // The walker takes the removed walker's list index, or a free index when that was 0.
    const uint32_t index = listIndex ? listIndex : view.FindFreeIndex(1);
    // If the view refuses the walker, the slot stays empty.
    if (!view.Insert(std::unique_ptr<CWalker>(walker), index)) return;
    walker->Init(x << 16, y << 16, height, heading, uint16_t(index), setIndex);
    slot = walker;
    return;
  }
}

void CTownViewGrid::PickHiddenSpawnPoint(const CLightningView& view, int32_t a, int32_t& x, int32_t& y) {
  int32_t width = 0, height = 0;
  view.GetMapSize(width, height);
  if (width <= 0 || height <= 0) width = CLightningView::kMapWidth, height = CLightningView::kMapHeight;
  const CLightningView::SViewRect& r = view.GetViewRect();
  win::CRand& rand = InterfaceRandom();
  // An empty range draws over the whole map.
  auto draw = [&rand](int32_t range, int32_t whole) { return rand.Next() % (range > 0 ? range : std::max(whole, 1)); };
  const int32_t q = a / 4;
  const int32_t w = int32_t(r.right - r.left), h = int32_t(r.bottom - r.top);
  // x lies from q + 20 up to about width - 20.
  x = draw(width - q - 40, width) + q + 20;
  // When x is horizontally outside the view (with a 20 pixel margin), any y will do.
  if (float(x) < r.left - 20.0f || float(x + q) > r.right + 20.0f) {
    y = draw(height - a - 40, height) + a + 20;
    return;
  }
  // Otherwise y must lie above or below the view: a y that is not above the top is pushed down by
  // the view's height plus 40.
  const int32_t g = height - h - a - 80;
  if (g > 0) {
    y = a + draw(g, height) + 20;
    if (float(y) > r.top - 20.0f) y = h + y + 40;
    return;
  }
  // With no room above or below, x is pushed to the right of the view instead.
  y = draw(height - a - 40, height) + a + 20;
  x = q + draw(width - w - q - 80, width) + 20;
  if (float(x) > r.left - 20.0f) x = w + x + 40;
}

// ---------------------------------------------------------------------------------------------
// Sound sources

void CTownViewGrid::CollectSoundSources(CLightningView& view, int32_t radius, std::vector<SSoundSource>& out,
                                    size_t limit) {
  // Appends to out, counting only the new entries toward the limit, which is capped at 99.
  limit = std::min<size_t>(limit, 99);
  const size_t start = out.size();
  const float cx = view.GetCentreX(), cy = view.GetCentreY();
  const int64_t r2 = int64_t(radius) * radius;
  for (SNode* node = m_head; node && out.size() - start < limit; node = node->next) {
    if (!IsSounding(node->type)) continue;
    // The cell's centre in map pixels. For example, column 2, row 3 gives (102, 43).
    const int32_t mx = 34 * node->column + ((node->row & 1) ? 34 : 17);
    const int32_t my = 21 * (node->row / 2) + ((node->row & 1) ? 22 : 11);
    const int32_t dx = mx - int32_t(cx), dy = my - int32_t(cy);
    // Squared distances are compared in 64 bits so that large radii cannot overflow.
    const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
    if (d2 > r2) continue;
    out.push_back(SSoundSource{node->type, dx, dy, node, d2, IsBusy(view.GetObject(node->object))});
  }
}

// ---------------------------------------------------------------------------------------------
// The buildings' view: the house map's (row, column) is the view's (column, row).

CStadtHandle CTownViewGrid::GetShownTown() const {
  const CLightningView* view = View();
  return view ? GetTownViewLoading().Base().townHandle : CStadtHandle();
}

void CTownViewGrid::AddTownObject(uint8_t row, uint8_t column, uint8_t object, uint16_t variant, int32_t extra) {
  // The house-map row becomes the grid column, and the house-map column becomes the grid row.
  if (CLightningView* view = View()) AddTownObject(*view, row, column, object, int16_t(variant), extra);
}

void CTownViewGrid::RemoveObjects(uint8_t row, uint8_t column, uint8_t depth, uint8_t width, bool alsoPlazas) {
  // The depth runs up the map from each row start, and the width counts the row starts.
  if (CLightningView* view = View()) ClearFootprint(*view, row, column, depth, width, true, alsoPlazas);
}

void CTownViewGrid::ShowProgress(uint8_t row, uint8_t column, uint32_t elapsed, uint32_t total) {
  CLightningView* view = View();
  const SNode* node = NodeAt(row, column);
  auto* object = view && node ? dynamic_cast<CAnimatedTownObject*>(view->GetObject(node->object)) : nullptr;
  if (!object) return;
  // The progress keeps 16 bits: a longer build is scaled down with its share kept.
  while (total > 0xFFFF) total >>= 1, elapsed >>= 1;
  // Elapsed time past the total is shown as complete.
  object->SetProgress(uint16_t(std::min(elapsed, total)), uint16_t(total));
}

void CTownViewGrid::ShowMark(uint8_t row, uint8_t column, uint8_t percent) {
  if (CLightningView* view = View()) DrawWarningSymbol(*view, row, column, percent);
}

void CTownViewGrid::DrawMarker(uint8_t row, uint8_t column, uint8_t kind) {
  if (CLightningView* view = View()) DrawMissionSymbol(*view, row, column, kind);
}

void CTownViewGrid::ShowFarmSpot(uint8_t row, uint8_t column) {
  if (CLightningView* view = View()) view->SetHighlightCell(row, column);
}

uint16_t CTownViewGrid::GetCursorVariant() const {
  const CLightningView* view = View();
  return view ? uint16_t(view->GetPlacementVariant()) : uint16_t(0);
}

void CTownViewGrid::AddStreetSegment(uint8_t row1, uint8_t column1, uint8_t row2, uint8_t column2) {
  if (CLightningView* view = View()) PaintStreetMap(*view, row1, column1, row2, column2);
}

void CTownViewGrid::ClearHighlights() {
  if (CLightningView* view = View()) ClearObjectFlags(*view);
}

void CTownViewGrid::HighlightObjectAt(uint8_t row, uint8_t column) {
  if (CLightningView* view = View()) FlagObjectAt(*view, row, column);
}
