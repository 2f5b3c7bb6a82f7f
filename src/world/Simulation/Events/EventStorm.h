#pragma once
// The storms of the world (event class 15, one for the game): every 100 to 199 days a storm
// crosses the chart from the west or south edge to the north or east edge, or back.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Map/MapPos.h"

class CEventStorm : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 15;
  enum EEdge : uint8_t { kWest, kSouth, kNorth, kEast };

  // Due now + 10 + up to 46,079 ticks.
  static CEventHandle Create();
  // A random point on an edge of the chart.
  static CMapPos PointOnEdge(uint8_t edge);
  // The edge a storm from `start` goes to: the north or east edge from the west or south edge,
  // else the west or south edge.
  static uint8_t TargetEdge(uint8_t start);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override;
};
