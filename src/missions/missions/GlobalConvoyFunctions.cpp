/*
 * Global_ natives that make, list, count and remove convoys and ships. A script's arguments are
 * read from the stack's end, so -1 is the last argument. Convoy creation runs through CNewShips:
 * it makes every ship, builds the convoy from the first one, joins the rest and, for traders and
 * pirates, adds the standard outfit. Ships that never joined a convoy are deleted when the
 * CNewShips goes out of scope. Removal sinks buccaneer convoys by setting hull 0 instead of
 * deleting them. Refusals give -1 or the empty handle, and some inputs raise script errors.
 */
#include "missions/GlobalConvoyFunctions.h"

#include <algorithm>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Nation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/GlobalArguments.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
// The longest type list a trader or pirate convoy reads.
constexpr size_t kTraderTypes = 10;
constexpr size_t kMissionTypes = 10;
// The mission convoy's first list holds at most 5 types, and both lists together hold at most 10.
constexpr size_t kMissionFirstTypes = 5;
constexpr uint8_t kPirateNation = 4;  // PIRATEN_NATION
constexpr int32_t kMaxMilitaryConvoys = 80;
// A filter value in GetConvoyList that matches every pirate name or nation.
constexpr uint32_t kAnyFilter = 0xFFFFFFFF;

// One row per nation up to SPANIEN, holding three types each; RandomEscortShipType picks one with
// Next() % 3.
const uint8_t kEscortTypes[4][3] = {
    {TYP_FREGATTE, TYP_MILITAERFREGATTE, TYP_LINIENSCHIFF},
    {TYP_KORVETTE, TYP_MILITAERKORVETTE, TYP_KARAVELLE},
    {TYP_KORVETTE, TYP_FREGATTE, TYP_KARACKE},
    {TYP_FREGATTE, TYP_GALEONE, TYP_KRIEGSGALEONE},
};
// The 255 fills an unused slot. RandomTransportShipType draws from three slots for ENGLAND and
// from four for the other nations.
const uint8_t kTransportTypes[4][4] = {
    {TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, 255},
    {TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, TYP_KARAVELLE},
    {TYP_FLEUTE, TYP_HANDELSFLEUTE, TYP_KORVETTE, TYP_FREGATTE},
    {TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, TYP_GALEONE},
};

// Negative script values become large after the unsigned cast, so they fail this test too.
bool IsShipType(uint32_t type) { return type < CARDKLASSEN; }

// A ship-type list: the numbers of the table, ended by the first that names no ship type.
std::vector<uint8_t> ReadTypes(CLuaState& state, int position, size_t limit, const char* function) {
  // For a list {a, b, x, c} where x is no ship type, the result is [a, b], and x is logged and
  // noted.
  std::vector<uint8_t> types;
  for (const int32_t value : ReadList(state, position, limit)) {
    if (!IsShipType(static_cast<uint32_t>(value))) {
      NKestrand::Log().Printf(1, "%s - ship type %d ends the list\n", function, value);
      static CRefusal s_Refusal("ScriptFunctions", "a ship type list holds no ship type");
      s_Refusal.Note([&] { return std::string(function) + ": " + std::to_string(value); });
      break;
    }
    types.push_back(static_cast<uint8_t>(value));
  }
  return types;
}

// The ships of a convoy in the making; those not yet in a convoy go again when it fails.
class CNewShips {
 public:
  // Only ships still loose and still resolving are deleted; a ship that joined a convoy was
  // removed from m_Loose by Keep.
  ~CNewShips() {
    for (const CSchiffHandle ship : m_Loose)
      if (ship.Get()) DeleteSchiff(ship);
  }
  // Makes the ships (in the town when it is live); false when one cannot be made.
  bool Make(const std::vector<uint8_t>& types, CStadtHandle town, CHaendlerHandle owner) {
    // Making stops at the first failure, and the ships already made stay loose for the destructor.
    // Crew and guns are summed here for Outfit.
    for (const uint8_t type : types) {
      const CSchiffHandle ship = CreateSchiff(town, owner, type);
      if (!ship.Get()) return false;
      m_Ships.push_back(ship);
      m_Loose.push_back(ship);
      m_iCrew += ship->GetCrew();
      m_iCannons += ship->GetGuns();
    }
    return true;
  }
  const std::vector<CSchiffHandle>& Ships() const { return m_Ships; }
  // The convoy holds its first ship: the others join it (one it cannot take goes again).
  void Join(CKonvoi& convoy) {
    // Joining starts at index 1 because the convoy was built from ship 0. A ship the convoy
    // rejects stays loose and is deleted later. This needs at least one made ship, because of
    // front().
    for (size_t i = 1; i < m_Ships.size(); ++i) {
      if (!convoy.AddShip(m_Ships[i])) {
        NKestrand::Log().Printf(1, "Global convoy creation - a convoy could not take a ship\n");
        static CRefusal s_Refusal("ScriptFunctions", "a made convoy could not take a ship");
        s_Refusal.Note([&] { return std::string("ship " + std::to_string(i)); });
        continue;
      }
      Keep(m_Ships[i]);
    }
    Keep(m_Ships.front());
  }
  // The standard outfit of a scripted trader or pirate convoy.
  void Outfit(CKonvoi& convoy) const {
    // Two ships with crew 20 and 30 and guns 10 and 12 give 50 sailors, 22 KANONEN, 50 ENTERMESSER
    // and 220 each of MASSIVKUGELN, STREUKUGELN and KETTENKUGELN.
    convoy.AddSailors(m_iCrew);
    convoy.AddArms(NGoods::KANONEN, m_iCannons);
    convoy.AddArms(NGoods::ENTERMESSER, m_iCrew);
    convoy.AddArms(NGoods::MASSIVKUGELN, 10 * m_iCannons);
    convoy.AddArms(NGoods::STREUKUGELN, 10 * m_iCannons);
    convoy.AddArms(NGoods::KETTENKUGELN, 10 * m_iCannons);
  }

 private:
  // std::erase removes every copy of the handle from the loose list.
  void Keep(CSchiffHandle ship) { std::erase(m_Loose, ship); }
  std::vector<CSchiffHandle> m_Ships;
  std::vector<CSchiffHandle> m_Loose;
  int32_t m_iCrew = 0;
  int32_t m_iCannons = 0;
};

// Every slot up to kMaxShips is visited, and empty slots are skipped.
template <class F>
void ForEachShip(const CKonvoi& convoy, F&& f) {
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = convoy.GetShip(i)) f(*ship);
}

// The type as stored (a buccaneer stays one whatever flags it carries).
int32_t StoredType(const CKonvoi& convoy) { return static_cast<const CConvoyEnlisted&>(convoy).GetType(); }

// Used in place of DeleteKonvoi for buccaneer convoys.
void SinkShips(CKonvoi& convoy) {
  ForEachShip(convoy, [](CSchiff& ship) { ship.SetHull(0); });
}

// A dead town gives a default CMapPos.
CMapPos TownPos(CStadtHandle town) {
  const CStadt* record = town.Get();
  return record ? CMapPos(static_cast<int16_t>(record->GetMapPosX()), static_cast<int16_t>(record->GetMapPosY()))
                : CMapPos();
}

// A military convoy of the nation coming in from the chart's edge toward a town it picks.
CConvoyHandle MilitaryFromEdge(uint8_t nation) {
  // Gives the empty handle when no town is picked for the nation.
  const CStadtHandle town = PickTownForMilitaryConvoy(nation);
  if (!town.Get()) return CConvoyHandle();
  return CConvoyCreate::NewKonvoiMilitary(nation, RandomMapEdgePos(TownPos(town)), town.GetValue());
}

// The handles are copied into a vector, so SetMilConvoys walks its own list while it deletes
// convoys.
std::vector<CConvoyHandle> MilitaryList(uint8_t nation) {
  std::vector<CConvoyHandle> list;
  if (const CNation* record = GetWelt().GetNation(nation))
    for (const CConvoyHandle convoy : record->GetMilitaryConvoys()) list.push_back(convoy);
  return list;
}
}  // namespace

// The arguments are the trader, then a town number or position table, then the type list. An empty
// list, a stale trader or a town that does not resolve gives the empty handle.
int LUAGlobal_CreateTraderConvoy(CLuaState* L) {
  CLuaState& state = *L;
  const std::vector<uint8_t> types = ReadTypes(state, -1, kTraderTypes, "LUAGlobal_CreateTraderConvoy");
  if (types.empty()) return PushHandle(state, CConvoyHandle().GetValue());
  CStadtHandle town;
  CMapPos pos;
  bool placed = true;
  if (state.IsTable(-2)) {
    pos = ReadPos(state, -2);
  } else if (IsNumberValue(state, -2)) {
    town.Assign(static_cast<uint32_t>(state.ToNumber(-2)));
    // A stale town number leaves the town empty and marks the convoy unplaced.
    if (!town.Get()) town = CStadtHandle();
    placed = town.Get() != nullptr;
  } else {
    placed = false;
  }
  CHaendlerHandle trader;
  trader.Assign(static_cast<uint32_t>(Int(state, -3)));
  CHaendler* owner = trader.Get();
  // A convoy with neither a town nor a position would have no place on the chart.
  if (!owner || !placed) return PushHandle(state, CConvoyHandle().GetValue());
  // At sea only when a position table was given, because a number needs a live town to be placed.
  const bool atSea = !town.Get();
  // An owner of kind 0 makes a player convoy; any other owner makes an AI trader convoy.
  const int32_t type = owner->GetKind() == 0 ? CONVOY_PLAYER : CONVOY_AI_TRADER;
  const uint8_t nation = owner->GetNation();

  CNewShips ships;
  CConvoyHandle convoy;
  if (ships.Make(types, town, trader)) {
    const CSchiffHandle first = ships.Ships().front();
    // The in-town path builds from the first ship with an empty captain, and passes neither type
    // nor nation.
    convoy = atSea ? CConvoyCreate::NewKonvoiAtSea(pos, first, type, nation)
                   : CConvoyCreate::NewKonvoiFromShip(first, CCaptainHandle());
  }
  CKonvoi* record = convoy.Get();
  if (!record) state.Error("LUAGlobal_CreateTraderConvoy - failed to create convoy");
  ships.Join(*record);
  ships.Outfit(*record);
  return PushHandle(state, convoy.GetValue());
}

// The arguments are an island, a sea position and the type list; every refusal gives -1. ReadPos
// raises a script error on a bad table before the sea check runs. The island is set only when it
// is live.
int LUAGlobal_CreatePirateConvoy(CLuaState* L) {
  CLuaState& state = *L;
  const bool listGiven = state.IsTable(-1);
  const std::vector<uint8_t> types = ReadTypes(state, -1, kTraderTypes, "LUAGlobal_CreatePirateConvoy");
  const CMapPos pos = ReadPos(state, -2);
  if (!IsSeaPos(pos) || !listGiven || types.empty()) return PushNumber(state, -1);
  CIslandHandle island;
  island.Assign(Unsigned(state, -3));
  const bool hasIsland = GetWelt().Islands().IsLive(island);

  CNewShips ships;
  if (!ships.Make(types, CStadtHandle(), CHaendlerHandle())) return PushNumber(state, -1);
  const CConvoyHandle convoy = CConvoyCreate::NewKonvoiAtSea(pos, ships.Ships().front(), CONVOY_PIRATE, kPirateNation);
  CKonvoi* record = convoy.Get();
  if (!record) return PushNumber(state, -1);
  if (hasIsland) record->SetPirateIsland(island);
  ships.Join(*record);
  // Every ship of a pirate convoy is marked as a battle ship.
  ForEachShip(*record, [](CSchiff& ship) { ship.SetBattleShip(true); });
  ships.Outfit(*record);
  return PushHandle(state, convoy.GetValue());
}

// The arguments are a nation, a town or position, a second type list and a first type list. With 3
// types in the first list, the second list may add up to 7. Ships 0 to 2 are then marked as no
// battle ship, and every later ship as one. An empty total raises a script error.
int LUAGlobal_CreateMissionConvoy(CLuaState* L) {
  CLuaState& state = *L;
  std::vector<uint8_t> types = ReadTypes(state, -1, kMissionFirstTypes, "LUAGlobal_CreateMissionConvoy");
  const size_t unescorted = types.size();
  const std::vector<uint8_t> more =
      ReadTypes(state, -2, kMissionTypes - unescorted, "LUAGlobal_CreateMissionConvoy");
  types.insert(types.end(), more.begin(), more.end());
  if (types.empty()) state.Error("LUAGlobal_CreateMissionConvoy - no ships");
  CStadtHandle town;
  CMapPos pos;
  if (state.IsTable(-3)) {
    pos = ReadPos(state, -3);
    if (!IsSeaPos(pos)) state.Error("LUAGlobal_CreateMissionConvoy - Received bad spawn coordinates");
  } else {
    town.Assign(Unsigned(state, -3));
    if (!town.Get()) town = CStadtHandle();
  }
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -4));

  CNewShips ships;
  if (!ships.Make(types, town, CHaendlerHandle())) return PushNumber(state, -1);
  const CSchiffHandle first = ships.Ships().front();
  // NewKonvoi takes no nation, so a convoy made in a town gets its type and nation set afterwards.
  const CConvoyHandle convoy = town.Get() ? CConvoyCreate::NewKonvoi(first, CONVOY_MISSION)
                                          : CConvoyCreate::NewKonvoiAtSea(pos, first, CONVOY_MISSION, nation);
  CKonvoi* record = convoy.Get();
  if (!record) return PushNumber(state, -1);
  if (town.Get()) record->SetType(CONVOY_MISSION, nation);
  // A convoy of the pirate nation also carries the pirate flag. Unlike trader and pirate convoys,
  // mission convoys get no Outfit.
  if (record->GetNationByte() == kPirateNation) record->SetConvoyFlags(CONVOY_FLAG_PIRATE);
  ships.Join(*record);
  for (size_t i = 0; i < ships.Ships().size(); ++i)
    if (CSchiff* ship = ships.Ships()[i].Get()) ship->SetBattleShip(i >= unescorted);
  return PushHandle(state, convoy.GetValue());
}

// The arguments are a nation and a town or position; a nation above SPANIEN, or no convoy made,
// gives -1. With a position, a town is still picked for the convoy. A town number that does not
// resolve falls back to a convoy coming in from the chart's edge.
int LUAGlobal_CreateMilitaryConvoy(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -2));
  if (nation > SPANIEN) return PushNumber(state, -1);
  CConvoyHandle convoy;
  if (state.IsTable(-1)) {
    const CMapPos pos = ReadPos(state, -1);
    const CStadtHandle town = PickTownForMilitaryConvoy(nation);
    convoy = CConvoyCreate::NewKonvoiMilitary(nation, pos, town.GetValue());
  } else {
    CStadtHandle town;
    town.Assign(Unsigned(state, -1));
    convoy = town.Get() ? CConvoyCreate::NewKonvoiMilitaryForTown(town) : MilitaryFromEdge(nation);
  }
  return convoy.Get() ? PushHandle(state, convoy.GetValue()) : PushNumber(state, -1);
}

// The arguments are a nation and a count, with the count clamped to 0..80. With 5 listed convoys
// and a count of 8, up to 3 are added from the edge, stopping at the first failure. With a count
// of 2, three are removed: first others are deleted, then buccaneers are sunk. Handles that no
// longer resolve are skipped and are not counted.
int LUAGlobal_SetMilConvoys(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t count = std::clamp(Int(state, -1), 0, kMaxMilitaryConvoys);
  const uint32_t nationValue = Unsigned(state, -2);
  const uint8_t nation = static_cast<uint8_t>(nationValue);
  if (nation > SPANIEN || !GetWelt().GetNation(nation))
    state.Error(NKestrand::FormatString("LUAGlobal_SetMilConvoys - invalid nation id %u!", nationValue));
  const std::vector<CConvoyHandle> list = MilitaryList(nation);
  int32_t change = count - static_cast<int32_t>(list.size());
  for (; change > 0; --change)
    if (!MilitaryFromEdge(nation).Get()) break;
  // Covers both an equal count and the case where new convoys were added.
  if (change >= 0) return 0;
  std::vector<CConvoyHandle> others, buccaneers;
  for (const CConvoyHandle convoy : list) {
    const CKonvoi* record = convoy.Get();
    if (!record) continue;
    (StoredType(*record) == CONVOY_BUCCANEER ? buccaneers : others).push_back(convoy);
  }
  for (const CConvoyHandle convoy : others) {
    if (change == 0) break;
    CConvoyCreate::DeleteKonvoi(convoy);
    ++change;
  }
  for (const CConvoyHandle convoy : buccaneers) {
    if (change == 0) break;
    if (CKonvoi* record = convoy.Get()) SinkShips(*record);
    ++change;
  }
  return 0;
}

int LUAGlobal_DeleteConvoy(CLuaState* L) {
  CConvoyHandle convoy;
  convoy.Assign(Unsigned(*L, -1));
  // Strict access: a stale handle throws here, before any deletion, and the guard turns that into
  // a script error.
  CKonvoi* record = convoy.operator->();
  if (StoredType(*record) == CONVOY_BUCCANEER)
    SinkShips(*record);
  else
    CConvoyCreate::DeleteKonvoi(convoy);
  return 0;
}

int LUAGlobal_ConvoyExists(CLuaState* L) {
  CConvoyHandle convoy;
  convoy.Assign(Unsigned(*L, -1));
  // Non-strict: a stale handle gives 0.
  return PushNumber(*L, convoy.Get() ? 1 : 0);
}

// The arguments are a type and a filter. For AI traders, a filter that resolves to a trader
// selects by owner. Otherwise the filter is matched against the pirate name index for pirates, and
// against the nation byte for AI trader, military, transport and buccaneer convoys. Every other
// type takes all its convoys.
int LUAGlobal_GetConvoyList(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t filter = Unsigned(state, -1);
  // The type keeps only its low byte.
  const int32_t type = static_cast<uint8_t>(Unsigned(state, -2));
  CHaendlerHandle trader;
  trader.Assign(filter);
  const bool byOwner = type == CONVOY_AI_TRADER && trader.Get();
  std::vector<uint32_t> listed;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle handle) {
    const CKonvoi* convoy = handle.Get();
    if (!convoy || convoy->GetType() != type) return;
    bool take = true;
    if (byOwner)
      take = convoy->GetOwner() == trader;
    else if (type == CONVOY_PIRATE)
      take = filter == kAnyFilter || filter == convoy->GetPirateNameIndex();
    else if (type == CONVOY_AI_TRADER || type == CONVOY_MILITARY || type == CONVOY_TRANSPORT || type == CONVOY_BUCCANEER)
      take = filter == kAnyFilter || filter == convoy->GetNationByte();
    if (take) listed.push_back(handle.GetValue());
  });
  return PushHandleList(state, listed);
}

// The arguments are a ship type, a trader and a town. A value that names no ship type is logged
// and noted, and gives -1.
int LUAGlobal_CreateShip(CLuaState* L) {
  CLuaState& state = *L;
  CStadtHandle town;
  town.Assign(Unsigned(state, -1));
  CHaendlerHandle trader;
  trader.Assign(Unsigned(state, -2));
  const uint32_t type = Unsigned(state, -3);
  town.Fetch();
  trader.Fetch();
  if (!IsShipType(type)) {
    NKestrand::Log().Printf(1, "LUAGlobal_CreateShip - no ship type %u\n", type);
    static CRefusal s_Refusal("ScriptFunctions", "Global_CreateShip got no ship type");
    s_Refusal.Note([&] { return std::to_string(type); });
    return PushNumber(state, -1);
  }
  const CSchiffHandle ship = CreateSchiff(town, trader, static_cast<uint8_t>(type));
  return ship.Get() ? PushHandle(state, ship.GetValue()) : PushNumber(state, -1);
}

int LUAGlobal_CreateShipyardShip(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t type = Unsigned(state, -1);
  CStadtHandle town;
  town.Assign(Unsigned(state, -2));
  // Strict access: a stale town throws. A closed shipyard gives -1, and it is checked before the
  // type.
  if (!town->HasState(NTownState::kShipyardOpen)) return PushNumber(state, -1);
  if (!IsShipType(type)) {
    NKestrand::Log().Printf(1, "LUAGlobal_CreateShipyardShip - no ship type %u\n", type);
    static CRefusal s_Refusal("ScriptFunctions", "Global_CreateShipyardShip got no ship type");
    s_Refusal.Note([&] { return std::to_string(type); });
    return PushNumber(state, -1);
  }
  // The ship is made without an owner and then put up for sale in the town.
  const CSchiffHandle ship = CreateSchiff(town, CHaendlerHandle(), static_cast<uint8_t>(type));
  CSchiff* record = ship.Get();
  if (!record) return PushNumber(state, -1);
  record->PutUpForSale(town);
  return PushHandle(state, ship.GetValue());
}

int LUAGlobal_DeleteShip(CLuaState* L) {
  CSchiffHandle ship;
  // This reads stack position 1, the first argument, unlike the negative positions used elsewhere.
  // Strict access below throws on a stale handle before DeleteSchiff runs.
  ship.Assign(Unsigned(*L, 1));
  ship.operator->();
  DeleteSchiff(ship);
  return 0;
}

// The arguments are a ship type and a nation, where nation 255 counts every nation. Only ships
// inside convoys are counted.
int LUAGlobal_GetShipTypeCount(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -1));
  const uint32_t type = Unsigned(state, -2);
  int32_t count = 0;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle handle) {
    const CKonvoi* convoy = handle.Get();
    if (!convoy || (nation != 255 && convoy->GetNationByte() != nation)) return;
    ForEachShip(*convoy, [&](const CSchiff& ship) { count += ship.GetType() == type ? 1 : 0; });
  });
  return PushNumber(state, count);
}

int LUAGlobal_RandomEscortShipType(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -1));
  if (nation > SPANIEN) state.Error("LUAGlobal_RandomEscortShipType - bad nation id");
  // A nation above SPANIEN raises a script error before the table lookup.
  return PushNumber(state, kEscortTypes[nation][GetWelt().GetRandom().Next() % 3]);
}

int LUAGlobal_RandomTransportShipType(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -1));
  if (nation > SPANIEN) state.Error("LUAGlobal_RandomTransportShipType - bad nation id");
  // ENGLAND draws from three slots, so its row's fourth entry is never picked.
  const uint32_t slots = nation == ENGLAND ? 3 : 4;
  return PushNumber(state, kTransportTypes[nation][GetWelt().GetRandom().Next() % slots]);
}
