/*
 * Lua-callable functions on sea markers, treasure-map letters and pirates' islands. Each one
 * resolves its object from a handle on the stack through Strict, StrictMarker or StrictIsland.
 * OnIsland and OnIslandWith fix the layout of the island functions: the island alone at -1 with
 * one pushed result, or the island at -2 and an unsigned value at -1 with no result. Lists
 * returned to scripts pass through LiveValues first.
 */
#include "missions/MarkerFunctions.h"

#include <algorithm>
#include <vector>

#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Konvoi.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
// Visibility radii are clamped to 0..100 after truncation to 16 bits, so a negative radius becomes
// 0.
constexpr int16_t kMaxMarkerRadius = 100;
// Pirate ids run from 0 to 29.
constexpr uint32_t kPirateNames = 30;
constexpr uint32_t kMaxPercent = 100;

CSeaMarker& StrictMarker(uint32_t value) { return Strict<CSeaMarkerHandle>(value); }
CPiratesIsland& StrictIsland(uint32_t value) { return Strict<CIslandHandle>(value); }

// The island (unsigned), the only argument, to f, which pushes the result.
template <class F>
int OnIsland(CLuaState* L, F&& f) {
  return f(*L, StrictIsland(Unsigned(*L, -1)));
}
// The island (unsigned) and the unsigned value after it, to f; no result.
template <class F>
int OnIslandWith(CLuaState* L, F&& f) {
  CLuaState& state = *L;
  const uint32_t value = Unsigned(state, -1);
  f(StrictIsland(Unsigned(state, -2)), value);
  return 0;
}

template <class H>
std::vector<uint32_t> LiveValues(const THandleList<H>& list) {
  std::vector<uint32_t> values;
  // Handles whose Get gives null are dropped, so scripts receive only live objects.
  for (const H handle : list)
    if (handle.Get()) values.push_back(handle.GetValue());
  return values;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Sea markers

int LUASeaMarker_GetPos(CLuaState* L) { return PushPos(*L, StrictMarker(static_cast<uint32_t>(Int(*L, -1))).GetPos()); }

int LUASeaMarker_SetVisibilityRadius(CLuaState* L) {
  CLuaState& state = *L;
  // Truncated before the clamp: 65536 + 50 becomes 50, not 100.
  const int16_t radius = static_cast<int16_t>(Int(state, -1));
  StrictMarker(static_cast<uint32_t>(Int(state, -2)))
      .SetVisibilityRadius(static_cast<uint16_t>(std::clamp<int16_t>(radius, 0, kMaxMarkerRadius)));
  return 0;
}

int LUASeaMarker_AutoExtendLifeSpan(CLuaState* L) {
  CLuaState& state = *L;
  const bool on = Unsigned(state, -1) != 0;
  StrictMarker(Unsigned(state, -2)).SetAutoExtend(on);
  return 0;
}

int LUASeaMarker_SetFX(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t effect = Unsigned(state, -1);
  StrictMarker(Unsigned(state, -2)).SetEffect(static_cast<int32_t>(effect));
  return 0;
}

int LUASeaMarker_SetPirateData(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t pirate = static_cast<uint8_t>(Unsigned(state, -1));
  CSeaMarker& marker = StrictMarker(Unsigned(state, -2));
  uint8_t* data = marker.GetKindData();
  if (pirate >= kPirateNames || !data) state.Error("LUASeaMarker_SetPirateData - invalid pirate id");
  // The pirate id goes into the first byte of the marker's kind data; a marker without kind data
  // is rejected above.
  data[0] = pirate;
  return 0;
}

int LUASeaMarker_InstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t mask = static_cast<uint32_t>(Int(state, -1));
  const uint32_t value = static_cast<uint32_t>(Int(state, -2));
  const CMissionHandle mission = CallingMission(state).GetHandle();
  // The calling mission is registered as the receiver of the marker's events that pass the mask.
  StrictMarker(value).GetEventSource().InstallEventFilter(mask, mission);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Map letters

int LUAMapLetter_AddRandomPiece(CLuaState* L) {
  CLetterHandle handle;
  handle.Assign(Unsigned(*L, -1));
  // The cast turns away letters that are not treasure maps.
  auto* map = dynamic_cast<CLetterTreasureMap*>(handle.operator->());
  if (!map) L->Error("LUAMapLetter_AddRandomPiece - Letter has invalid type");
  map->AddRandomPiece();
  return 0;
}

// ---------------------------------------------------------------------------------------
// Pirates' islands

int LUAIsland_GetPos(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushPos(s, i.GetPos()); });
}

int LUAIsland_GetNameIndex(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushNumber(s, i.GetNameIndex()); });
}

int LUAIsland_SetNameIndex(CLuaState* L) {
  // The island keeps its name for an index of 30 or more.
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t index) { i.SetNameIndex(static_cast<uint8_t>(index)); });
}

int LUAIsland_IsKnown(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushNumber(s, i.IsKnown() ? 1 : 0); });
}

int LUAIsland_Discover(CLuaState* L) {
  return OnIsland(L, [](CLuaState&, CPiratesIsland& i) {
    i.Discover();
    return 0;
  });
}

int LUAIsland_EnableAutoDiscovery(CLuaState* L) {
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t on) { i.EnableAutoDiscovery(on != 0); });
}

int LUAIsland_SetDiscoveryProbability(CLuaState* L) {
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t percent) {
    // Truncated to a byte before the cap: 250 becomes 100, but 300 becomes 44.
    i.SetDiscoveryProbability(std::min<uint32_t>(static_cast<uint8_t>(percent), kMaxPercent));
  });
}

int LUAIsland_SetDelayStrength(CLuaState* L) {
  // Only the low 16 bits of the delay are kept.
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t delay) { i.SetDelayStrength(static_cast<uint16_t>(delay)); });
}

int LUAIsland_IsActive(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushNumber(s, i.IsActive() ? 1 : 0); });
}

int LUAIsland_GetNumConvoys(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushNumber(s, i.GetConvoyCount().convoys); });
}

int LUAIsland_GetConvoyList(CLuaState* L) {
  return OnIsland(L, [](CLuaState& s, CPiratesIsland& i) { return PushHandleList(s, LiveValues(i.GetIslandConvoys())); });
}

int LUAIsland_GetShipList(CLuaState* L) {
  // This function reads the island with Int, where the others use Unsigned.
  CPiratesIsland& island = StrictIsland(static_cast<uint32_t>(Int(*L, -1)));
  return PushHandleList(*L, LiveValues(island.GetShips()));
}

int LUAIsland_SetCannons(CLuaState* L) {
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t count) {
    // Counts above kMaxTowers are capped there.
    i.SetCannonTowers(static_cast<uint8_t>(std::min<uint32_t>(count, CPiratesIsland::kMaxTowers)));
  });
}

int LUAIsland_AddStrength(CLuaState* L) {
  // The island adds at most 65535 points at a time.
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t points) {
    i.AddStrength(static_cast<uint16_t>(std::min<uint32_t>(points, UINT16_MAX)));
  });
}

int LUAIsland_SetStrength(CLuaState* L) {
  // Takes the full 32-bit value, unlike AddStrength.
  return OnIslandWith(L, [](CPiratesIsland& i, uint32_t points) { i.SetStrength(points); });
}

int LUAIsland_DisableFencing(CLuaState* L) {
  return OnIsland(L, [](CLuaState&, CPiratesIsland& i) {
    i.DisableFencing();
    return 0;
  });
}

int LUAIsland_DestroyAllConvoys(CLuaState* L) {
  Unsigned(*L, -1);
  return 0;
}
