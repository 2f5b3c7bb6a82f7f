/*
 * Lua-callable functions that let mission scripts read and change convoys. Each reads its
 * arguments from the stack top downward, with the last argument at -1, turns the convoy number
 * into a handle and resolves it with Strict. It then either pushes one result or changes the
 * convoy and pushes nothing. Courses and mission tasks are skipped for convoys held by a battle,
 * and packets and event filters are keyed by the calling mission's handle.
 */
#include "missions/ConvoyFunctions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Logging.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NGoods;

namespace {
// Pushed in place of a handle when no object exists.
constexpr int32_t kNoObject = -1;
constexpr uint32_t kMaxShare = 100;
// Upper limit on each shot kind that SetArms adds.
constexpr int64_t kMaxShotPerKind = 32000;

CConvoyHandle ConvoyOf(uint32_t value) {
  CConvoyHandle convoy;
  convoy.Assign(value);
  return convoy;
}
// The two readers differ only in reading by Int or by Unsigned. Both end as a uint32 handle value,
// so -1 read by Int becomes 0xFFFFFFFF.
CConvoyHandle ConvoyArg(CLuaState& state, int position) { return ConvoyOf(static_cast<uint32_t>(Int(state, position))); }
CConvoyHandle ConvoyArgU(CLuaState& state, int position) { return ConvoyOf(Unsigned(state, position)); }
CKonvoi& Strict(CConvoyHandle convoy) { return NGlobalArgs::Strict<CConvoyHandle>(convoy.GetValue()); }

// Pushes the handle's value when the handle reaches an object, and kNoObject (-1) otherwise.
template <class H>
int PushLive(CLuaState& state, H handle) {
  return handle.Get() ? PushHandle(state, handle.GetValue()) : PushNumber(state, kNoObject);
}

// A battle holds the convoy: no course or task of a script reaches it.
bool HeldByBattle(const CKonvoi& convoy) {
  // Either test is enough: the battle state, or a battle index that is set.
  return convoy.GetState() == SHIPSTATE_BATTLE || convoy.GetBattle().GetIndex() != NHandle::kNoIndex;
}

// Truncated to 8 bits, so the later checks against CARDWAREN or CARDWEAPAMMO see only the low
// byte.
uint8_t GoodsArg(CLuaState& state, int position) { return static_cast<uint8_t>(Unsigned(state, position)); }

// The convoy is the single argument at -1, and `asUnsigned` picks its reader. f pushes the result
// and returns the count of pushed values.
template <class F>
int Query(CLuaState* L, bool asUnsigned, F&& f) {
  CLuaState& state = *L;
  const CConvoyHandle convoy = asUnsigned ? ConvoyArgU(state, -1) : ConvoyArg(state, -1);
  return f(state, Strict(convoy));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Queries

int LUAConvoy_GetOwner(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushHandle(s, c.GetOwner().GetValue()); });
}

int LUAConvoy_GetType(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetType()); });
}

int LUAConvoy_GetNation(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetNationByte()); });
}

int LUAConvoy_GetState(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetState()); });
}

int LUAConvoy_GetCondition(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetCondition()); });
}

int LUAConvoy_GetNumShips(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetShipCount()); });
}

int LUAConvoy_GetShipList(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) {
    // Scans every slot below kMaxShips and skips empty ones, so the list has no gaps.
    std::vector<uint32_t> ships;
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (const CSchiff* ship = c.GetShip(i)) ships.push_back(ship->GetHandle().GetValue());
    return PushHandleList(s, ships);
  });
}

int LUAConvoy_GetSailors(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetCrew()); });
}

int LUAConvoy_GetMaxSailors(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetMaxCrew()); });
}

int LUAConvoy_GetMaxCannons(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetCannonCapacity()); });
}

int LUAConvoy_GetMaxSpeed(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) {
    return PushNumber(s, static_cast<int32_t>(static_cast<const CConvoyShips&>(c).GetSpeed()));
  });
}

int LUAConvoy_GetCapacity(CLuaState* L) {
  return Query(L, true,
               [](CLuaState& s, CKonvoi& c) { return PushNumber(s, static_cast<int16_t>(c.GetCargoCapacity())); });
}

int LUAConvoy_GetRemainingCapacity(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetFreeCapacity()); });
}

int LUAConvoy_GetGoodsAmount(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments are (convoy, goods). The goods index is checked only after the convoy is resolved.
  const uint8_t goods = GoodsArg(state, -1);
  CKonvoi& convoy = Strict(ConvoyArg(state, -2));
  if (goods >= CARDWAREN) state.Error("LUAConvoy_GetGoodsAmount - Invalid goods number");
  return PushNumber(state, convoy.GetGoods(goods));
}

int LUAConvoy_GetWeapAmmoAmount(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t kind = GoodsArg(state, -1);
  CKonvoi& convoy = Strict(ConvoyArg(state, -2));
  if (kind >= CARDWEAPAMMO) state.Error("LUAConvoy_GetWeapAmmoAmount - Invalid ammo number");
  return PushNumber(state, convoy.GetArmsAmount(kind));
}

int LUAConvoy_IsVisible(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushNumber(s, c.GetSeen() ? 1 : 0); });
}

int LUAConvoy_GetCaptain(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushHandle(s, c.GetCaptainHandle().GetValue()); });
}

int LUAConvoy_GetPos(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushPos(s, c.GetPos()); });
}

int LUAConvoy_GetDest(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushPos(s, c.GetDestination()); });
}

int LUAConvoy_GetTown(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) {
    const CStadt* town = c.GetTown();
    // A convoy outside any town gives -1; otherwise the result is the town handle's value.
    return town ? PushHandle(s, c.GetTownHandle().GetValue()) : PushNumber(s, kNoObject);
  });
}

int LUAConvoy_GetDestTown(CLuaState* L) {
  return Query(L, false, [](CLuaState& s, CKonvoi& c) { return PushLive(s, c.GetDestTown()); });
}

int LUAConvoy_GetStartTown(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushLive(s, c.GetRouteTownA()); });
}

int LUAConvoy_GetNextTFTown(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) {
    // Only treasure convoys give a town here; every other type gives -1.
    return c.GetType() == CONVOY_TREASURE ? PushLive(s, c.GetTradeDestTown()) : PushNumber(s, kNoObject);
  });
}

int LUAConvoy_GetOwnerIsland(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) { return PushLive(s, c.GetOwnerIsland()); });
}

int LUAConvoy_GetDestIsland(CLuaState* L) {
  return Query(L, true, [](CLuaState& s, CKonvoi& c) {
    const CMapPos dest = c.GetDestination();
    CIslandHandle found;
    bool any = false;
    // The walk cannot stop early, so `any` keeps the first island at the destination and ignores
    // later matches.
    GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle island) {
      const CPiratesIsland* record = island.Get();
      if (any || !record || !(record->GetPos() == dest)) return;
      found = island;
      any = true;
    });
    return any ? PushHandle(s, found.GetValue()) : PushNumber(s, kNoObject);
  });
}

int LUAConvoy_TestPacket(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments are (convoy, data, packet). The check is made for the calling mission only.
  const uint8_t packet = static_cast<uint8_t>(Unsigned(state, -1));
  const uint8_t data = static_cast<uint8_t>(Unsigned(state, -2));
  const CConvoyHandle handle = ConvoyArgU(state, -3);
  const CMissionHandle mission = CallingMission(state).GetHandle();
  // The convoy's packet record keeps the script's data byte as its type and the packet byte
  // as its second byte, the one it matches packets by.
  return PushNumber(state, Strict(handle).HasPacket(mission.GetValue(), data, packet) ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Crew, cargo, arms, morale, name and flags

int LUAConvoy_AddSailors(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t count = Int(state, -1);
  Strict(ConvoyArg(state, -2)).AddSailors(count);
  return 0;
}

int LUAConvoy_SetMorale(CLuaState* L) {
  CLuaState& state = *L;
  // Truncated to int16 before the fixed-point conversion: 70000 becomes 4464.
  const int16_t morale = static_cast<int16_t>(Int(state, -1));
  Strict(ConvoyArg(state, -2)).GetMorale().Set(CFixed16::FromInt(morale));
  return 0;
}

int LUAConvoy_SetFlag(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t bits = Unsigned(state, -1);
  Strict(ConvoyArg(state, -2)).SetConvoyFlags(bits);
  return 0;
}

int LUAConvoy_ClearFlag(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t bits = Unsigned(state, -1);
  Strict(ConvoyArg(state, -2)).ClearConvoyFlags(bits);
  return 0;
}

int LUAConvoy_SetName(CLuaState* L) {
  CLuaState& state = *L;
  // The script passes a text key. The calling mission formats it, the text is stored as a custom
  // name, and the convoy keeps that name's index as int16.
  const std::string key = Text(state, -1);
  CKonvoi& convoy = Strict(ConvoyArg(state, -2));
  std::u16string text;
  CallingMission(state).FormatText(key.c_str(), text);
  convoy.SetNameIndex(static_cast<int16_t>(GetNames().AddCustomName(CNames::kCustomName, text)));
  return 0;
}

int LUAConvoy_AlterGoodsAmount(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t amount = Int(state, -1);
  const uint8_t goods = GoodsArg(state, -2);
  CKonvoi& convoy = Strict(ConvoyArg(state, -3));
  if (goods >= CARDWAREN) state.Error("LUAConvoy_AlterGoods - Invalid goods number");
  // Positive amounts add, and zero or negative ones remove: -5 gives 0u - 0xFFFFFFFB = 5. Both
  // paths truncate to uint16.
  if (amount >= 1)
    convoy.AddGoods(goods, static_cast<uint16_t>(amount));
  else
    convoy.RemoveGoods(goods, static_cast<uint16_t>(0u - static_cast<uint32_t>(amount)));
  return 0;
}

int LUAConvoy_AlterWeapAmmoAmount(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t amount = Int(state, -1);
  const uint8_t kind = GoodsArg(state, -2);
  CKonvoi& convoy = Strict(ConvoyArgU(state, -3));
  if (kind >= CARDWEAPAMMO) state.Error("LUAConvoy_AlterWeapAmmoAmount - Invalid ammo number");
  // Only the low 16 bits count: 70000 becomes 4464 and adds, while 65535 becomes -1 and removes 1.
  const int16_t low = static_cast<int16_t>(amount);
  if (low >= 1)
    convoy.AddArms(kind, low);
  else
    convoy.RemoveArms(kind, -int32_t{low});
  return 0;
}

int LUAConvoy_SetArms(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments are (convoy, cannon share, crew share, cutlass share, shot per cannon). The three
  // shares are clamped to at most 100.
  const uint32_t shotPerGun = Unsigned(state, -1);
  const uint32_t cutlassShare = std::min(Unsigned(state, -2), kMaxShare);
  const uint32_t crewShare = std::min(Unsigned(state, -3), kMaxShare);
  const uint32_t cannonShare = std::min(Unsigned(state, -4), kMaxShare);
  CKonvoi& convoy = *ConvoyArgU(state, -5).Fetch();

  // The crew and every arms kind are removed first, so the result does not depend on what the
  // convoy carried before.
  convoy.RemoveSailors(convoy.GetCrew());
  for (uint8_t kind = 0; kind < CARDWEAPAMMO; ++kind) convoy.RemoveArms(kind, convoy.GetArmsAmount(kind));
  const int64_t guns = convoy.SumCannonCapacity(CConvoyShips::kBattleShips);
  const int64_t crew = convoy.SumCrewCapacity(CConvoyShips::kBattleShips);
  const auto share = [](int64_t places, uint32_t percent) {
    return static_cast<int32_t>(std::min<int64_t>(places * 100 / percent, INT32_MAX));
  };
  // A zero share adds nothing and keeps the division inside share from running with zero.
  if (cannonShare != 0) convoy.AddArms(KANONEN, share(guns, cannonShare));
  // In 64 bits: a script's ammunition per cannon may be any unsigned number.
  const int64_t shot = std::min<int64_t>(int64_t{convoy.GetArmsAmount(KANONEN)} * shotPerGun, kMaxShotPerKind);
  // Cannons are counted after they were added, so each of the three shot kinds follows the new
  // count. For example, 40 cannons at 1000 each give 40000, capped to 32000.
  for (const uint8_t kind : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) convoy.AddArms(kind, static_cast<int32_t>(shot));
  if (crewShare != 0) convoy.AddSailors(share(crew, crewShare));
  // Cutlasses follow the crew just added, so this step must stay after AddSailors.
  if (cutlassShare != 0) convoy.AddArms(ENTERMESSER, share(convoy.GetCrew(), cutlassShare));
  return 0;
}

// ---------------------------------------------------------------------------------------
// Ships

int LUAConvoy_AddShips(CLuaState* L) {
  CLuaState& state = *L;
  std::vector<uint8_t> types;
  // At most kMaxShips entries are read. The first value outside 0..CARDKLASSEN-1, including any
  // negative one cast to uint32, is logged and noted, ends the list, and leaves the types read
  // before it in use.
  for (const int32_t value : ReadList(state, -1, CConvoyShips::kMaxShips)) {
    if (static_cast<uint32_t>(value) >= CARDKLASSEN) {
      NKestrand::Log().Printf(1, "LUAConvoy_AddShips - ship type %d ends the list\n", value);
      static CRefusal s_Refusal("ScriptFunctions", "Convoy_AddShips got no ship type");
      s_Refusal.Note([&] { return std::to_string(value); });
      break;
    }
    types.push_back(static_cast<uint8_t>(value));
  }
  const CConvoyHandle handle = ConvoyArgU(state, -2);
  // Resolved once before anything is created. Each pass then re-reads the handle and stops when it
  // reaches no convoy or the convoy is full.
  Strict(handle);
  for (const uint8_t type : types) {
    CKonvoi* convoy = handle.Get();
    if (!convoy || convoy->GetShipCount() >= CConvoyShips::kMaxShips) break;
    // The new ship is made in the convoy's town for the convoy's owner.
    const CSchiffHandle ship = CreateSchiff(convoy->GetTownHandle(), convoy->GetOwner(), type);
    if (!ship.Get()) break;
    if (!convoy->AddShip(ship)) {
      // A ship the convoy does not take is not left lying about.
      DeleteSchiff(ship);
      break;
    }
  }
  return 0;
}

int LUAConvoy_AddSingleShip(CLuaState* L) {
  CLuaState& state = *L;
  CSchiffHandle ship;
  ship.Assign(Unsigned(state, -1));
  const CConvoyHandle handle = ConvoyArgU(state, -2);
  CKonvoi& convoy = Strict(handle);
  const CSchiff* record = ship.Get();
  // A ship of another convoy stays there: taking it would leave that convoy's totals and
  // shares wrong.
  const CConvoyHandle place = record ? record->GetConvoy() : CConvoyHandle();
  // A ship with no convoy, or already in this one, goes on to AddShip.
  const bool elsewhere = place.Get() && !(place == handle);
  if (elsewhere || !convoy.AddShip(ship)) state.Error("LUAConvoy_AddSingleShip - failed to add ship");
  // After a successful add, the ship passes to the convoy's owner if its owner differs.
  if (CSchiff* added = ship.Get(); added && !(added->GetOwner() == convoy.GetOwner())) added->SetOwner(convoy.GetOwner());
  return 0;
}

// ---------------------------------------------------------------------------------------
// Courses and mission tasks

int LUAConvoy_MoveToTown(CLuaState* L) {
  CLuaState& state = *L;
  const CConvoyHandle handle = ConvoyArg(state, -2);
  CKonvoi& convoy = Strict(handle);
  const int32_t type = convoy.GetType();
  // AI traders and transports are not redirected: 0 is returned before the town is even read.
  if (type == CONVOY_AI_TRADER || type == CONVOY_TRANSPORT) return PushNumber(state, 0);
  CStadtHandle town;
  town.Assign(static_cast<uint32_t>(Int(state, -1)));
  if (HeldByBattle(convoy)) return PushNumber(state, 0);
  // Mission handlers of the departure run inside; the convoy is not touched after it.
  return PushNumber(state, convoy.StarteFahrtZu(town) ? 1 : 0);
}

int LUAConvoy_MoveToXY(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments are (convoy, position), with the position at -1.
  const CMapPos pos = ReadPosCast(state, -1);
  CKonvoi& convoy = Strict(ConvoyArg(state, -2));
  if (HeldByBattle(convoy)) return PushNumber(state, 0);
  return PushNumber(state, convoy.SailTo(pos) ? 1 : 0);
}

int LUAConvoy_SetMTaskAttack(CLuaState* L) {
  CLuaState& state = *L;
  const CConvoyHandle target = ConvoyArgU(state, -1);
  CKonvoi& convoy = Strict(ConvoyArgU(state, -2));
  // While a battle holds the convoy the task is dropped without notice; the script gets no result
  // to test.
  if (!HeldByBattle(convoy)) convoy.SetMTaskAttack(target);
  return 0;
}

int LUAConvoy_SetMTaskCircle(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t end = Unsigned(state, -1);
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -2));
  const CConvoyHandle target = ConvoyArgU(state, -3);
  const int16_t radius = static_cast<int16_t>(Int(state, -4));
  // Arguments are (convoy, centre, radius, target, nation, end), with the convoy at -6.
  const CMapPos centre = ReadPos(state, -5);
  CKonvoi& convoy = Strict(ConvoyArgU(state, -6));
  if (!HeldByBattle(convoy)) convoy.SetMTaskCircle(centre, radius, target, nation, end);
  return 0;
}

int LUAConvoy_SetMTaskStay(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t end = Unsigned(state, -1);
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -2));
  const CConvoyHandle target = ConvoyArgU(state, -3);
  const CMapPos pos = ReadPos(state, -4);
  CKonvoi& convoy = Strict(ConvoyArgU(state, -5));
  // Mission handlers of the departure run inside; the convoy is not touched after it.
  if (!HeldByBattle(convoy)) convoy.SetMTaskStay(pos, target, nation, end);
  return 0;
}

int LUAConvoy_SetMTaskNone(CLuaState* L) {
  CKonvoi& convoy = Strict(ConvoyArgU(*L, -1));
  if (!HeldByBattle(convoy)) convoy.SetMTaskNone();
  return 0;
}

// ---------------------------------------------------------------------------------------
// Packets and event filters

int LUAConvoy_AddPacket(CLuaState* L) {
  CLuaState& state = *L;
  const CConvoyHandle handle = ConvoyArg(state, -3);
  const uint8_t packet = static_cast<uint8_t>(Int(state, -1));
  const uint8_t data = static_cast<uint8_t>(Int(state, -2));
  const CMissionHandle mission = CallingMission(state).GetHandle();
  CMissionPacket record;
  // The record is addressed to the calling mission, with the data byte as type and the packet byte
  // as extra; TestPacket reads the same layout.
  record.destination = mission.GetValue();
  record.type = data;
  record.extra = packet;
  Strict(handle).AddPacket(record);
  return 0;
}

int LUAConvoy_RemovePacket(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t packet = static_cast<uint8_t>(Int(state, -1));
  const CConvoyHandle handle = ConvoyArg(state, -2);
  const CMissionHandle mission = CallingMission(state).GetHandle();
  // Removes the calling mission's packet that has this packet byte.
  Strict(handle).RemovePacket(mission.GetValue(), packet);
  return 0;
}

int LUAConvoy_InstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  // Read as an int and reinterpreted as uint32, so -1 keeps all 32 bits set.
  const uint32_t mask = static_cast<uint32_t>(Int(state, -1));
  const CConvoyHandle handle = ConvoyArg(state, -2);
  const CMissionHandle mission = CallingMission(state).GetHandle();
  // Filters are keyed by the calling mission; UnInstallEventFilter takes the same mask and mission
  // to undo one.
  Strict(handle).GetEventSource().InstallEventFilter(mask, mission);
  return 0;
}

int LUAConvoy_UnInstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t mask = static_cast<uint32_t>(Int(state, -1));
  const CConvoyHandle handle = ConvoyArg(state, -2);
  const CMissionHandle mission = CallingMission(state).GetHandle();
  Strict(handle).GetEventSource().UnInstallEventFilter(mask, mission);
  return 0;
}
