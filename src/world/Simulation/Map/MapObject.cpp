/*
 * Keeps all chart objects in one intrusive, doubly linked list, sorted by raw 16.16 x, around a
 * fixed anchor object. Objects are linked before or after neighbours found by walking from a start
 * node. Resort repairs the order after a move by swapping an object one step at a time. The
 * visibility pass moves every listed object's seen byte to seen-before by walking both ways from
 * the anchor, then marks the objects around each player convoy. Save and Load carry the raw
 * position and seen bytes but leave the linking to the owner.
 */
#include "Simulation/Map/MapObject.h"

#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

namespace {
constexpr int32_t kChartWidth = 4864;
constexpr int32_t kChartHeight = 3840;
constexpr uint16_t kSightRange = 100;

// The integer part with the given fraction.
int32_t Raw(int16_t v, int32_t fraction) {
  // The shift goes through uint32 so a negative coordinate is not left-shifted as a signed value.
  // Example: x = 3 with fraction 0x7FFF gives 0x00037FFF.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 16) | fraction;
}
}  // namespace

CMapObject::~CMapObject() { RemoveFromList(); }


void CMapObject::Unlink() {
  // The neighbours are joined to each other. Both own pointers are cleared, so IsLinked becomes
  // false.
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pPrev = m_pNext = nullptr;
}

void CMapObject::RemoveFromList() {
  Unlink();
  // Unlike Unlink, removal also clears both seen bytes.
  m_uSeen = m_uSeenBefore = 0;
}

void CMapObject::LinkAfter(CMapObject& node) {
  m_pPrev = &node;
  m_pNext = node.m_pNext;
  if (m_pNext) m_pNext->m_pPrev = this;
  node.m_pNext = this;
}

void CMapObject::LinkBefore(CMapObject& node) {
  m_pNext = &node;
  m_pPrev = node.m_pPrev;
  if (m_pPrev) m_pPrev->m_pNext = this;
  node.m_pPrev = this;
}

void CMapObject::SetPosition(int16_t x, int16_t y) {
  RemoveFromList();
  m_iX = Raw(x, 0x7FFF);
  m_iY = Raw(y, 0x7FFF);
}

void CMapObject::SnapTo(const CMapPos& p) {
  m_iX = Raw(p.x, 0x8000);
  m_iY = Raw(p.y, 0x8000);
  // The object stays linked and only moves within the list. On an unlinked object Resort does
  // nothing.
  Resort();
}

void CMapObject::InsertIntoList(CMapObject* start) {
  // Its seen bytes stay: a loaded object keeps what the save held.
  Unlink();
  // A null start, or the object itself as start, means the search begins at the anchor.
  CMapObject* node = (start && start != this) ? start : &GetMapListAnchor();
  if (node == this) return;  // the anchor has nothing to link to but itself
  // The search walks forward past smaller x values or backward past larger ones. An equal x stops
  // the walk.
  if (node->m_iX < m_iX) {
    while (node->m_pNext && node->m_pNext->m_iX < m_iX) node = node->m_pNext;
    LinkAfter(*node);
  } else {
    while (node->m_pPrev && node->m_pPrev->m_iX > m_iX) node = node->m_pPrev;
    LinkBefore(*node);
  }
}

void CMapObject::InsertNear(CMapObject& other) {
  if (&other == this) return;
  const CMapPos p = other.GetPos();
  RemoveFromList();
  m_iX = Raw(p.x, 0x7FFF);
  m_iY = Raw(p.y, 0x7FFF);
  InsertIntoList(&other);
}

void CMapObject::Resort() {
  // Each step swaps the object with one neighbour. The strict comparisons leave objects with equal
  // x in place.
  while (m_pPrev && m_iX < m_pPrev->m_iX) {
    CMapObject& before = *m_pPrev;
    Unlink();
    LinkBefore(before);
  }
  while (m_pNext && m_pNext->m_iX < m_iX) {
    CMapObject& after = *m_pNext;
    Unlink();
    LinkAfter(after);
  }
}

void CMapObject::MarkVisibleAround(uint16_t r) {
  MarkVisible();
  // Distances are squared in 64 bits: r = 100 gives 10000.
  const int64_t r2 = int64_t{r} * r;
  // The band only bounds x; this test also checks y, so the marked area is a circle.
  ForEachInBand(r, [r2](CMapObject& o, int64_t dx, int64_t dy) {
    if (dx * dx + dy * dy <= r2) o.MarkVisible();
  });
}

void CMapObject::Save(MemStream& stream) const {
  // The field order here must match Load.
  GetEventSource().MemoryWrite(stream);
  stream.WriteI32(m_iX);
  stream.WriteI32(m_iY);
  stream.WriteU8(m_uSeen);
  stream.WriteU8(m_uSeenBefore);
}

void CMapObject::Load(MemStream& stream, uint32_t version) {
  // The object is unlinked first; the seen bytes it clears are then overwritten by the saved ones.
  RemoveFromList();
  GetEventSource().MemoryRead(stream, version);
  m_iX = stream.ReadI32();
  m_iY = stream.ReadI32();
  m_uSeen = stream.ReadU8();
  m_uSeenBefore = stream.ReadU8();
}

// This places the anchor at the centre, unit (2432, 1920).
void CMapObjectListAnchor::Place() { SetPosition(kChartWidth / 2, kChartHeight / 2); }

void CMapObjectListAnchor::Reset() {
  RemoveFromList();
  m_uPassRunning = 0;
}

CMapObjectListAnchor& GetMapListAnchor() {
  static CMapObjectListAnchor anchor;
  return anchor;
}

void MapObjects_UpdateVisibility(IMapViewers& viewers) {
  CMapObjectListAnchor& anchor = GetMapListAnchor();
  // A pass that is already running makes a nested call return at once.
  if (anchor.m_uPassRunning) return;
  anchor.m_uPassRunning = 1;
  auto age = [](CMapObject& o) {
    o.m_uSeenBefore = o.m_uSeen;
    o.m_uSeen = 0;
  };
  age(anchor);
  // Only objects linked after or before the anchor are aged; unlinked objects keep their bytes.
  for (CMapObject* o = anchor.m_pNext; o; o = o->m_pNext) age(*o);
  for (CMapObject* o = anchor.m_pPrev; o; o = o->m_pPrev) age(*o);
  try {
    viewers.ForEachPlayerConvoyOnChart([](CMapObject& convoy) { convoy.MarkVisibleAround(kSightRange); });
  } catch (...) {
    // The flag is cleared before the rethrow, so later passes can still run.
    anchor.m_uPassRunning = 0;
    throw;
  }
  anchor.m_uPassRunning = 0;
}
