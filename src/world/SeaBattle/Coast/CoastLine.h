#pragma once
// The coast before a town in a harbour battle, as a chain of short straight segments (at most
// 80 units along each axis) kept in a pool and ordered by their middles along x and along y.
// It tells whether a point is on land (a ray from the point crosses the coast an odd number of
// times) and pushes, slows and steers the ships that come close. Built once from the coast
// model of the harbour scene and saved with the battle.

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulation/Templates/SimuArrayLocal.h"

class CShipLocal;
class MemStream;

struct CCoastSegment {
  static constexpr uint16_t kNone = 65535;

  float midX = 0, midY = 0;
  float dirSin = 0, dirCos = 0;
  float halfLength = 0;
  uint16_t prevX = kNone, nextX = kNone;
  uint16_t prevY = kNone, nextY = kNone;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);
};

// What the coast does to one ship in one tick: how hard it brakes, the directions it blocks (up
// to 32 arcs in 1/256 turns, to ≥ from, to possibly past 255), whether the hull overlaps the
// line and whether the grounding sound plays.
struct SCoastContacts {
  static constexpr int kMaxArcs = 32;
  float factor = 0;
  uint16_t from[kMaxArcs] = {};
  uint16_t to[kMaxArcs] = {};
  uint8_t arcs = 0;
  bool overlap = false;
  bool sound = false;

  // The arc between the directions of the two vectors (x, y), the shorter way round, merged
  // with the arcs it overlaps; ignored once 32 are stored.
  void AddArc(float x0, float y0, float x1, float y1);
};

class CCoastLine {
 public:
  static constexpr uint16_t kGrowBy = 32;
  static constexpr float kMaxExtent = 80.0f;

  CCoastLine();

  // From the coast model's vertices (x, height, y every `stride` floats): the start and the
  // candidates 6g + 4 and 6g + 5 nearest the open sea's corner, with lead-in and lead-out
  // pieces past both ends; moved by the harbour scene's offset.
  void Build(const float* vertices, uint32_t stride, uint32_t count, float offsetX, float offsetY, uint8_t direction);
  // A piece of coast, split at halves until it fits; pieces the pool cannot hold are dropped.
  void AddSegment(float x0, float y0, float x1, float y1);
  // Sorts the two orders and sets the start cursors.
  void BuildOrders();

  bool IsOnLand(float x, float y) const;
  // The coast's pass over one ship, starting from its slot's cursors (moved to the segments
  // nearest to it).
  void Collide(CShipLocal& ship, uint16_t& xCursor, uint16_t& yCursor) const;
  // One segment against a ship of the hull length: what it adds to the contacts (and the nudge
  // out of an overlap).
  void Handle(SCoastContacts& contacts, CShipLocal& ship, uint16_t segment, float hullLength) const;
  static void Apply(const SCoastContacts& contacts, CShipLocal& ship);

  uint8_t GetHarbourDirection() const { return m_uHarbourDirection; }
  uint16_t GetCapacity() const { return m_Pool.GetCapacity(); }
  uint32_t GetSegmentCount() const;
  const CCoastSegment* GetSegment(uint16_t index) const;
  uint16_t GetXCursor() const { return m_uXCursor; }
  uint16_t GetYCursor() const { return m_uYCursor; }

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a damaged pool (its own source and lines), links outside it, links
  // that do not name each other back and orders that run in a circle.
  void Load(MemStream& stream, uint32_t version);

 private:
  // The used segments in creation order (the used chain runs newest first).
  std::vector<uint16_t> CreationOrder() const;
  // Moves a cursor to the segment nearest in the order's axis.
  uint16_t Nearest(uint16_t cursor, float v, bool alongX) const;
  bool IsSegment(uint16_t index) const;

  mutable SimuArrayLocal<CCoastSegment> m_Pool;
  uint16_t m_uXCursor = CCoastSegment::kNone;
  uint16_t m_uYCursor = CCoastSegment::kNone;
  uint8_t m_uHarbourDirection = 255;
  uint16_t m_uLast = CCoastSegment::kNone;  // the segment added last, while building
};
