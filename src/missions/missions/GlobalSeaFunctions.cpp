/*
 * Implements the Lua global functions for sea positions and sea markers. These cover random
 * positions on a circle or at the chart edge, points along navigation routes, travel times, the
 * A-point table of hiding places with its use counts, region descriptions, and the creation and
 * removal of scripted markers, triggers and pirate position markers. Random choices draw from the
 * world's random generator. Scripted markers and triggers get an event filter so that their delete
 * and trigger events go to the mission that made them.
 */
#include "missions/GlobalSeaFunctions.h"

#include <array>
#include <vector>

#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Welt.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
// The mission events a mission's own markers report: OnSeaMarkerDelete and OnSeaMarkerTrigger.
constexpr uint32_t kMarkerEvents = 0x30;
// Smaller or negative radii given to FindPosOnCircle are raised to this value.
constexpr int32_t kMinRadius = 10;
// Pirate position markers accept only name indices below this count.
constexpr uint8_t kPirateNames = 30;
// Chart extent used by CalcEuropePoint: random coordinates fall in 0..4863 by 0..3839.
constexpr int16_t kChartWidth = 4864;
constexpr int16_t kChartHeight = 3840;

// The A-point functions all work on the hiding-place table.
CSeaMarkerPosTable& APoints() { return GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces); }

// The A-point number as the 16-bit entry index it is.
uint16_t APoint(uint32_t value) { return static_cast<uint16_t>(value); }

// Keeps only the low 16 bits of the value.
int16_t Coord(int32_t value) { return static_cast<int16_t>(value); }

// The marker's reports go to the calling mission. The marker is looked up again: what ran while
// it was made may have removed it.
int ListenAndPush(CLuaState& state, CSeaMarkerHandle handle, CMissionHandle mission) {
  CSeaMarker* marker = handle.Get();
  // A marker that is gone pushes the empty handle's value, and no filter is installed.
  if (!marker) return PushHandle(state, CSeaMarkerHandle().GetValue());
  marker->GetEventSource().InstallEventFilter(kMarkerEvents, mission);
  return PushHandle(state, handle.GetValue());
}
}  // namespace

int LUAGlobal_FindPosOnCircle(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments: centre position, then radius.
  const CMapPos centre = ReadPos(state, -2);
  if (!IsSeaPos(centre)) state.Error("LUAGlobal_FindPosOnCircle - invalid postion");
  // The radius is cut to 16 bits before the minimum applies, so -5 becomes 10.
  int32_t r = static_cast<int16_t>(Int(state, -1));
  if (r < kMinRadius) r = kMinRadius;
  // r times sin 22.5°, sin 45° and cos 22.5° in 16-bit fixed point.
  const int32_t a = (r * 25079) >> 16, b = (r * 46340) >> 16, c = (r * 60547) >> 16;
  const int32_t x = centre.x, y = centre.y;
  std::array<CMapPos, 16> candidates = {
      CMapPos(Coord(x), Coord(y - r)),     CMapPos(Coord(x + a), Coord(y - c)), CMapPos(Coord(x + b), Coord(y - b)),
      CMapPos(Coord(x + c), Coord(y - a)), CMapPos(Coord(x + r), Coord(y)),     CMapPos(Coord(x + c), Coord(y + a)),
      CMapPos(Coord(x + b), Coord(y + b)), CMapPos(Coord(x + a), Coord(y + c)), CMapPos(Coord(x), Coord(y + r)),
      CMapPos(Coord(x - a), Coord(y + c)), CMapPos(Coord(x - b), Coord(y + b)), CMapPos(Coord(x - c), Coord(y + a)),
      CMapPos(Coord(x - r), Coord(y)),     CMapPos(Coord(x - c), Coord(y - a)), CMapPos(Coord(x - b), Coord(y - b)),
      CMapPos(Coord(x - a), Coord(y - c)),
  };
  // Draws candidates without replacement: a failed candidate is overwritten by the last untried
  // one and n shrinks, so each of the 16 is tried at most once in random order. If none is at sea,
  // a Lua error is raised.
  for (uint32_t n = 16; n > 0; --n) {
    const uint32_t k = GetWelt().GetRandom().Next() % n;
    if (IsSeaPos(candidates[k])) return PushPos(state, candidates[k]);
    candidates[k] = candidates[n - 1];
  }
  state.Error("LUAGlobal_FindPosOnCircle - failed to find a valid postion");
}

int LUAGlobal_CalcRoutePoint(CLuaState* L) {
  CLuaState& state = *L;
  // Needs three arguments: from, to, percent. Without loaded navigation data, the start position
  // is pushed unchanged.
  if (state.GetTop() < 3) state.Error("LUAGlobal_CalcRoutePoint - invalid number of arguments");
  const uint32_t percent = Unsigned(state, -1);
  const CMapPos to = ReadPos(state, -2);
  const CMapPos from = ReadPos(state, -3);
  CMapPos point = from;
  if (CNavData* nav = GetNavData(); nav && nav->IsLoaded())
    nav->PosAlongRoute(from, to, static_cast<int32_t>(percent), point);
  return PushPos(state, point);
}

int LUAGlobal_CalcEuropePoint(CLuaState* L) {
  CLuaState& state = *L;
  // The side is cut to 8 bits, so 256 acts as 0.
  const uint8_t side = static_cast<uint8_t>(Int(state, -1));
  CRandom& random = GetWelt().GetRandom();
  // Side 0 gives x in 2580..4863 on row 1. Side 1 gives the last column with y in 0..1999. Any
  // other side takes a random chart point and lets RandomMapEdgePos move it to an edge.
  if (side == 0) return PushPos(state, CMapPos(Coord(random.Next() % 2284 + 2580), 1));
  if (side == 1) return PushPos(state, CMapPos(kChartWidth - 1, Coord(random.Next() % 2000)));
  const int16_t x = Coord(random.Next() % kChartWidth);
  const int16_t y = Coord(random.Next() % kChartHeight);
  return PushPos(state, RandomMapEdgePos(CMapPos(x, y)));
}

int LUAGlobal_GetTravelTime(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t speed = Unsigned(state, -1);
  const CMapPos to = ReadPos(state, -2);
  const CMapPos from = ReadPos(state, -3);
  // Arguments: from, to, speed. The time is pushed through PushHandle as an unsigned value.
  return PushHandle(state, CalcTravelTimeBetweenPositions(from.x, from.y, to.x, to.y, speed));
}

int LUAGlobal_FindSMPosOnSea(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t kind = Int(state, -1);
  // Accepts kinds 0 through kFxUnknown; anything else raises a Lua error.
  if (kind < 0 || kind > CSeaMarker::kFxUnknown)
    state.Error("CSeaMarker::Create - Attempted to create action seamarker with no GameWorld present");
  return PushPos(state, CSeaMarker::PickActionPosition(static_cast<uint8_t>(kind)));
}

int LUAGlobal_GetAPointPos(CLuaState* L) {
  CLuaState& state = *L;
  CMapPos pos;
  // A missing entry pushes -1 instead of a position.
  if (!APoints().GetEntry(APoint(Unsigned(state, -1)), pos)) return PushNumber(state, -1);
  return PushPos(state, pos);
}

int LUAGlobal_IsAPointUsed(CLuaState* L) {
  const uint16_t point = APoint(Unsigned(*L, -1));
  CSeaMarkerPosTable& points = APoints();
  // Points past the end of the table count as unused.
  return PushNumber(*L, point < points.GetCount() && points.GetUse(point) != 0 ? 1 : 0);
}

// Arguments: point, lock flag. A nonzero flag raises the entry's use count, 0 releases the entry,
// and points past the end of the table are ignored.
int LUAGlobal_LockAPoint(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t lock = Unsigned(state, -1);
  const uint16_t point = APoint(Unsigned(state, -2));
  CSeaMarkerPosTable& points = APoints();
  if (point >= points.GetCount()) return 0;
  if (lock != 0)
    points.IncUse(point);
  else
    points.ReleaseEntry(point, 0, 0);
  return 0;
}

// Picks uniformly among entries whose use count is 0, and pushes 0 when none is free.
int LUAGlobal_GetRandomAPoint(CLuaState* L) {
  CSeaMarkerPosTable& points = APoints();
  std::vector<uint16_t> free;
  for (uint16_t i = 0; i < points.GetCount(); ++i)
    if (points.GetUse(i) == 0) free.push_back(i);
  if (free.empty()) return PushNumber(*L, 0);
  return PushNumber(*L, free[GetWelt().GetRandom().Next() % free.size()]);
}

int LUAGlobal_GetPosDescrIdx(CLuaState* L) {
  const CMapPos pos = ReadPos(*L, -1);
  // Pushes the region index of the position's description; GetDirDescrIdx pushes the direction
  // region from the same lookup.
  return PushNumber(*L, GetMapPosDescrIdx(pos.x, pos.y).region);
}

int LUAGlobal_GetDirDescrIdx(CLuaState* L) {
  const CMapPos pos = ReadPos(*L, -1);
  return PushNumber(*L, GetMapPosDescrIdx(pos.x, pos.y).directionRegion);
}

int LUAGlobal_CreateSeaMarker(CLuaState* L) {
  CLuaState& state = *L;
  CMission& mission = CallingMission(state);
  // Arguments in order: artifact, position table, expiry.
  const uint32_t expiry = static_cast<uint32_t>(Int(state, -1));
  // A table without an X field places the marker through the table with no fixed entry instead of
  // at a given position.
  const bool onAPoint = FieldIsNil(state, -2, "X");
  CMapPos pos;
  if (!onAPoint) pos = ReadPos(state, -2);
  const int32_t artifact = Int(state, -3);
  CSeaMarker* marker = onAPoint ? CSeaMarker::Create(CSeaMarker::kScripted, CSeaMarkerPosTable::kNoEntry, expiry)
                                : CSeaMarker::CreateAt(CSeaMarker::kScripted, pos.x, pos.y, expiry);
  if (!marker) state.Error("LUAGlobal_CreateSeaMarker - Failed to create seamarker!");
  marker->SetArtifact(artifact);
  return ListenAndPush(state, marker->GetHandle(), mission.GetHandle());
}

int LUAGlobal_CreateTrigger(CLuaState* L) {
  CLuaState& state = *L;
  const CMapPos pos = ReadPos(state, -5);
  const uint32_t expiry = Unsigned(state, -1);
  // Arguments in order: position, radius, convoy, nation, expiry. The radius is cut to 16 bits
  // when it is set.
  const uint32_t radius = Unsigned(state, -4);
  CConvoyHandle convoy;
  convoy.Assign(Unsigned(state, -3));
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -2));
  CMission& mission = CallingMission(state);
  CSeaMarker* marker = CSeaMarker::CreateAt(CSeaMarker::kTrigger, pos.x, pos.y, expiry);
  if (!marker) state.Error("LUAGlobal_CreateTrigger - failed to create trigger");
  marker->SetVisibilityRadius(static_cast<uint16_t>(radius));
  marker->SetTriggerData(convoy, nation);
  return ListenAndPush(state, marker->GetHandle(), mission.GetHandle());
}

int LUAGlobal_CreatePiratePosMarker(CLuaState* L) {
  CLuaState& state = *L;
  const CMapPos pos = ReadPos(state, -1);
  if (!IsSeaPos(pos)) state.Error("LUAGlobal_CreatePiratePosMarker - invalid map position!");
  const uint8_t name = static_cast<uint8_t>(Unsigned(state, -2));
  // The name index must be below kPirateNames and is stored in the first kind-data byte.
  // ListenAndPush is not used, so no mission gets this marker's events.
  CSeaMarker* marker =
      name < kPirateNames ? CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, pos.x, pos.y, 0xFFFFFFFFu) : nullptr;
  if (!marker) state.Error("LUAGlobal_CreatePiratePosMarker - failed to create SM!");
  marker->GetKindData()[0] = name;
  return PushHandle(state, marker->GetHandle().GetValue());
}

int LUAGlobal_DeleteSeaMarker(CLuaState* L) {
  CLuaState& state = *L;
  CSeaMarkerHandle handle;
  handle.Assign(static_cast<uint32_t>(Int(state, -1)));
  CSeaMarker* marker = handle.Get();
  // An unknown handle raises a Lua error; otherwise the marker removes itself.
  if (!marker) state.Error("LUAGlobal_DeleteSeaMarker - Error executing function!");
  marker->Remove();
  return 0;
}
