/*
 * Schedules the world's storms. The first run comes at a random time. Each run draws a start edge,
 * a target edge and a point on each edge from the world's random generator, creates the storm
 * between them, records a chronicle letter with its direction and reschedules itself.
 */
#include "Simulation/Events/EventStorm.h"

#include <cstdlib>
#include <memory>

#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered = CEventBase::RegisterClass(CEventStorm::kClassId, []() -> CEventBase* { return new CEventStorm; });

// The edges as {y1, x1, y2, x2}: west, south, north, east.
constexpr int16_t kEdges[4][4] = {{2650, -300, 3600, -300}, {4200, 250, 4200, 2250}, {-300, 2750, -300, 4600}, {250, 5200, 3000, 5200}};

uint32_t Draw() { return GetWelt().GetRandom().Next(); }

int16_t Between(int16_t a, int16_t b) {
  const int32_t span = std::abs(b - a);
  // Draws an offset in [0, span): on the south edge, x runs from 250 to 2249. A zero span returns
  // a without a draw.
  return span >= 1 ? static_cast<int16_t>(a + static_cast<int32_t>(Draw() % static_cast<uint32_t>(span))) : a;
}
}  // namespace

CEventHandle CEventStorm::Create() {
  auto event = std::make_unique<CEventStorm>();
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 10 + Draw() % 46080);
  event.release();
  return handle;
}

CMapPos CEventStorm::PointOnEdge(uint8_t edge) {
  // The mask keeps any edge value inside the table.
  const int16_t* e = kEdges[edge & 3];
  const int16_t x = Between(e[1], e[3]);
  const int16_t y = Between(e[0], e[2]);
  return CMapPos(x, y);
}

uint8_t CEventStorm::TargetEdge(uint8_t start) {
  return static_cast<uint8_t>(start <= kSouth ? kNorth + (Draw() & 1) : Draw() & 1);
}

uint32_t CEventStorm::Work() {
  const uint8_t start = static_cast<uint8_t>(Draw() & 3);
  const CMapPos from = PointOnEdge(start);
  const uint8_t target = TargetEdge(start);
  const CMapPos to = PointOnEdge(target);
  CUnwetter::Create(from, to);
  SStormRecord entry;
  entry.m_iType = NLetterType::kChronicleStorm;
  // direction is 1 for a storm heading north or east, else 0.
  entry.direction = target > kSouth ? 1 : 0;
  GetLetterHandler().CreateAndGet(entry);
  return (Draw() % 100 + 100) * CWelt::kTicksPerDay;
}
