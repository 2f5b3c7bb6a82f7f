/*
 * Script natives for one town. Each reads a town handle, signed through IntTown or unsigned
 * through UnsignedTown, and resolves it with strict access. It then reads or changes the town's
 * state bits, store, population, sailors, buildings, harbour, characters or event filters.
 * Arguments are read from the top of the stack, so -1 is the last argument. Goods ids pass through
 * CheckedGoods against the 20 goods. Getters push one value and return 1, and setters return 0.
 */
#include "missions/TownFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldServices.h"
#include "kestrand/LuaCast.h"
#include "missions/Mission.h"
#include "missions/ObjectArguments.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NObjectArgs;
using namespace NTownState;

namespace {
constexpr uint8_t kGoods = NGoods::CARDWAREN;         // goods ids 0..19
constexpr uint8_t kProducible = 16;                   // goods a town can produce, 0..15
constexpr uint8_t kMarks = 4;                         // stock thresholds of a goods
constexpr uint32_t kMaxCannons = 10;                  // towers Town_GetHarbourCannons counts
constexpr uint32_t kPercent = 100;

// The two differ only in reading the handle argument as a signed or an unsigned number.
CStadt& IntTown(CLuaState& state, int position) { return Strict(IntHandle<CStadtHandle>(state, position)); }
CStadt& UnsignedTown(CLuaState& state, int position) { return Strict(UnsignedHandle<CStadtHandle>(state, position)); }

// Script truth values are the numbers 1 and 0.
int PushFlag(CLuaState& state, bool on) { return PushNumber(state, on ? 1 : 0); }
// A state bit of the town given as the only (unsigned) argument.
int PushStateBit(CLuaState& state, uint32_t bit) { return PushFlag(state, UnsignedTown(state, -1).HasState(bit)); }

int PushFloat(CLuaState& state, double value) {
  state.PushFloat(value);
  return 1;
}

// The town's harbour list of ships.
int PushHarbourShips(CLuaState& state, const CStadt& town) {
  // The handles are copied out as plain values so they can be pushed as a list.
  std::vector<uint32_t> ships;
  for (const CSchiffHandle ship : town.GetShips()) ships.push_back(ship.GetValue());
  return PushHandleList(state, ships);
}

// The goods of a town function: the low byte of the value; 20 and above is the named error.
uint8_t CheckedGoods(CLuaState& state, uint32_t value, const char* failure) {
  const uint8_t goods = static_cast<uint8_t>(value);
  // With value 276 the low byte is 20, which raises the error, while 260 gives 4 and passes.
  if (goods >= kGoods) state.Error(failure);
  return goods;
}
// A figure of the town's store for (town, goods), the goods checked after both are read.
template <class F>
int PushGoodsFigure(CLuaState& state, const char* failure, F&& figure) {
  // The goods value is read before the town is resolved, but it is checked only inside the call
  // below.
  const uint32_t value = static_cast<uint32_t>(Int(state, -1));
  const CStadt& town = IntTown(state, -2);
  return PushNumber(state, figure(town.GetGoods(), CheckedGoods(state, value, failure)));
}
}  // namespace

int LUATown_GetNation(CLuaState* L) {
  const CStadt& town = IntTown(*L, -1);
  const uint8_t nation = town.GetNation();
  // A nation above 3 is replaced by the town's home nation, so 4 pushes GetHomeNation().
  return PushNumber(*L, nation <= 3 ? nation : town.GetHomeNation());
}

int LUATown_SetNation(CLuaState* L) {
  CLuaState& state = *L;
  CStadt& town = UnsignedTown(state, -2);
  // Governor seats and founded towns are refused before the nation argument is read.
  if (town.HasFlags(NTownFlags::kGovernorSeat) || town.HasState(kFounded)) state.Error("LUATown_SetNation - invalid city type");
  const uint32_t nation = Unsigned(state, -1);
  // A value beyond a byte names no nation (rather than its low byte naming one).
  town.AddToNation(nation <= 0xFF ? static_cast<uint8_t>(nation) : CStadtLager::kNoNation, false);
  return 0;
}

int LUATown_IsGovernorTown(CLuaState* L) { return PushFlag(*L, IntTown(*L, -1).HasFlags(NTownFlags::kGovernorSeat)); }
int LUATown_IsPlayerTown(CLuaState* L) { return PushStateBit(*L, kFounded); }
int LUATown_IsKown(CLuaState* L) { return PushStateBit(*L, kKnown); }
int LUATown_GetPopulation(CLuaState* L) { return PushNumber(*L, IntTown(*L, -1).GetPopulation()); }

int LUATown_GetWorkers(CLuaState* L) {
  const CStadt& town = UnsignedTown(*L, -1);
  // The difference is cast to 16 bits before it is pushed.
  return PushNumber(*L, static_cast<uint16_t>(town.GetPopulation() - town.GetSoldiers()));
}

int LUATown_GetSettlersNeeded(CLuaState* L) { return PushNumber(*L, UnsignedTown(*L, -1).GetSettlersNeeded()); }
// This pushes the same figure as Town_GetSettlersNeeded.
int LUATown_GetWorkersNeeded(CLuaState* L) { return LUATown_GetSettlersNeeded(L); }

int LUATown_RemoveCitizens(CLuaState* L) {
  CLuaState& state = *L;
  // The percentage is capped at 100 and multiplied before dividing: 25 of a population of 2000
  // removes 500, and 150 counts as 100.
  const uint32_t percent = std::min(Unsigned(state, -1), kPercent);
  CStadt& town = UnsignedTown(state, -2);
  town.RemoveInhabitants(percent * town.GetPopulation() / kPercent);
  return 0;
}

// Only the player's sailors in this town are counted.
int LUATown_GetSailors(CLuaState* L) { return PushNumber(*L, UnsignedTown(*L, -1).GetSailors(GetPlayerHandle())); }

int LUATown_AlterSailors(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t delta = Int(state, -1);
  const CStadtHandle handle = UnsignedHandle<CStadtHandle>(state, -2);
  CStadt& town = Strict(handle);
  town.AlterSailors(delta);
  CHaendler* player = GetPlayerHandle().Get();
  CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  // The player's own record for this town follows the same delta only when one exists. It is
  // summed in 64 bits and clamped to 0..65535, so a record of 10 with delta -25 becomes 0.
  if (data && data->HasTownSailors(handle)) {
    const int64_t count = int64_t{data->GetTownSailors(handle)} + delta;
    data->SetTownSailors(handle, static_cast<uint16_t>(std::clamp<int64_t>(count, 0, UINT16_MAX)));
  }
  return 0;
}

int LUATown_GetPos(CLuaState* L) {
  const CStadt& town = UnsignedTown(*L, -1);
  // Map coordinates are cast to 16-bit signed values for the position.
  return PushPos(*L, CMapPos(static_cast<int16_t>(town.GetMapPosX()), static_cast<int16_t>(town.GetMapPosY())));
}

int LUATown_GetPosIdx(CLuaState* L) { return PushNumber(*L, UnsignedTown(*L, -1).GetTownNumber()); }
int LUATown_GetMiniRegion(CLuaState* L) {
  return PushHandle(*L, UnsignedTown(*L, -1).GetMiniRegion());
}
int LUATown_GetWealth(CLuaState* L) { return PushNumber(*L, UnsignedTown(*L, -1).GetWealthLevel()); }
// The stored quality has 256 steps per unit, so 384 is pushed as 1.5; ELQ reads the target quality
// the same way.
int LUATown_GetALQ(CLuaState* L) { return PushFloat(*L, UnsignedTown(*L, -1).GetAlq() / 256.0); }
int LUATown_GetELQ(CLuaState* L) { return PushFloat(*L, UnsignedTown(*L, -1).GetTargetAlq() / 256.0); }

int LUATown_AlterALQ(CLuaState* L) {
  CLuaState& state = *L;
  const double delta = NKestrand::lua_cast<double>(state, -1);
  CStadt& town = UnsignedTown(state, -2);
  // The whole part, taken as a 16-bit number (no float-to-integer overflow on any value).
  const double whole = std::isfinite(delta) ? std::fmod(std::trunc(delta), 65536.0) : 0.0;
  // A delta of 3.7 adds 768 and -2.9 adds -512. With 0.9 nothing changes, and 40000 wraps to
  // -25536 before scaling.
  const int16_t points = static_cast<int16_t>(static_cast<int32_t>(whole));
  if (points != 0) town.AlterAlq(int32_t{points} * 256);
  return 0;
}

int LUATown_GetGoodsAmount(CLuaState* L) {
  // This pushes the store's count in units, while the Kg variant pushes its amount.
  return PushGoodsFigure(*L, "LUATown_GetGoodsAmount - invalid goods id",
                         [](const CWarenLager& store, uint8_t goods) { return int32_t{store.GetUnits(goods)}; });
}

int LUATown_GetGoodsAmountKg(CLuaState* L) {
  return PushGoodsFigure(*L, "LUATown_GetGoodsAmountKg - invalid goods id",
                         [](const CWarenLager& store, uint8_t goods) { return store.GetAmount(goods); });
}

int LUATown_GetXAmount(CLuaState* L) {
  CLuaState& state = *L;
  const CStadt& town = IntTown(state, -3);
  const uint8_t goods =
      CheckedGoods(state, static_cast<uint32_t>(Int(state, -2)), "LUATown_GetXAmount - invalid goods id");
  // The arguments are (town, goods, mark), and only the low byte of the mark is checked against
  // 0..3.
  const uint8_t mark = static_cast<uint8_t>(Int(state, -1));
  if (mark >= kMarks) state.Error("LUATown_GetXAmount - invalid xmark");
  // The threshold is pushed through PushHandle like an unsigned value.
  return PushHandle(state, town.GetThreshold(goods, mark));
}

int LUATown_AlterGoodsAmount(CLuaState* L) {
  CLuaState& state = *L;
  // The arguments are (town, goods, amount), and the goods are checked after the town is resolved.
  const int32_t amount = Int(state, -1);
  const uint32_t value = Unsigned(state, -2);
  CStadt& town = UnsignedTown(state, -3);
  town.AlterGoods(CheckedGoods(state, value, "LUATown_AlterGoodsAmount - bas goods id"), amount);
  return 0;
}

int LUATown_AlterGoodsAmountKg(CLuaState* L) {
  CLuaState& state = *L;
  // The amount is cut to 16 bits, so 40000 arrives as -25536.
  const int16_t amount = static_cast<int16_t>(Int(state, -1));
  const uint32_t value = Unsigned(state, -2);
  CStadt& town = UnsignedTown(state, -3);
  town.GetGoods().AlterAmount(CheckedGoods(state, value, "LUATown_AlterGoodsAmountKg - bad goods id"), amount);
  return 0;
}

int LUATown_AlterWeapAmmoAmount(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t amount = Int(state, -1);
  const uint8_t kind = static_cast<uint8_t>(Unsigned(state, -2));
  CStadt& town = UnsignedTown(state, -3);
  // The low byte of the kind must be below the number of weapon and ammunition kinds.
  if (kind >= NGoods::CARDWEAPAMMO) state.Error("LUATown_AlterWeapAmmo - Invalid ammo id");
  town.GetGoods().AlterWeapons(kind, amount);
  return 0;
}

int LUATown_GetGoodsPrice(CLuaState* L) {
  CLuaState& state = *L;
  // Here the goods byte is checked before the town handle is resolved.
  const uint8_t goods = static_cast<uint8_t>(Unsigned(state, -1));
  if (goods >= kGoods) state.Error("LUATown_GetGoodsPrice - invalid goods number");
  CStadtHandle handle;
  handle.AssignValue(Unsigned(state, -2));
  const CStadt& town = Strict(handle);
  const NMarket::SQuote quote = NMarket::QuoteOf(town, goods);
  // This is the price of one unit at the town's current stock. The 64-bit fixed value has 32
  // fraction bits, so a raw value of 0x180000000 is pushed as 1.5.
  const CFixed64 price = NMarket::UnitPrice(quote, true, quote.stock, CFixed16::FromInt(1));
  return PushFloat(state, static_cast<double>(price.GetRaw()) / 4294967296.0);
}

int LUATown_CanProduce(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t goods = Unsigned(state, -1);
  const CStadt& town = UnsignedTown(state, -2);
  // Bit g of the mask marks goods g, and ids of 16 or more answer 0 before any shift.
  return PushFlag(state, goods < kProducible && ((town.GetGoodsMask() >> goods) & 1u) != 0);
}

int LUATown_GetAIEfficiency(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t goods = static_cast<uint8_t>(Unsigned(state, -1));
  const CStadtHandle handle = UnsignedHandle<CStadtHandle>(state, -2);
  const CStadt& town = Strict(handle);
  // Only the local trader's office in this town is searched. The first enterprise of the goods
  // kind gives the percentage, and with no office or no such enterprise the answer is 100.
  if (const CKontor* office = FindKontor(town.GetLocalTrader(), handle))
    for (const CEnterprise* e = office->GetEnterprises().GetFirst(); e; e = e->GetNext())
      if (e->GetKind() == goods) return PushNumber(state, e->GetPercent());
  return PushNumber(state, 100);
}

int LUATown_GetProductionCount(CLuaState* L) {
  CLuaState& state = *L;
  // Mode 1 skips offices whose owner is of kind 0, mode 2 skips all other offices, and any other
  // mode counts every office.
  const int32_t mode = Int(state, -1);
  const CStadt& town = IntTown(state, -2);
  std::array<int32_t, kProducible> counts{};
  CKontor::ForEachInTown(town, [&](const CKontor& office) {
    const CHaendler* owner = office.GetOwnerRecord();
    const bool player = owner && owner->GetKind() == 0;
    if ((mode == 1 && player) || (mode == 2 && !player)) return;
    for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext()) {
      const uint8_t perBusiness = NProduction::GetWorkersPerEnterprise(e->GetKind());
      // Whole enterprises are counted as workers over workers per enterprise, so 25 workers at 10
      // each count 2. Kinds of 16 or more and kinds with no per-enterprise figure are skipped,
      // which also avoids dividing by zero.
      if (e->GetKind() < kProducible && perBusiness != 0) counts[e->GetKind()] += e->GetWorkers() / perBusiness;
    }
  });
  // The table maps each producible goods id 0..15 to its count, zeros included.
  const int table = state.PushNewTable();
  for (uint8_t g = 0; g < kProducible; ++g) {
    state.PushNumber(g);
    state.PushNumber(counts[g]);
    state.SetFields(table);
  }
  return 1;
}

int LUATown_IsPlague(CLuaState* L) { return PushStateBit(*L, kPlague); }
int LUATown_IsPlagueRecovery(CLuaState* L) { return PushStateBit(*L, kPlagueHold); }
int LUATown_IsRecovery(CLuaState* L) { return PushStateBit(*L, kDisasterHold); }
int LUATown_IsStarvation(CLuaState* L) { return PushStateBit(*L, kFamine); }
int LUATown_IsStrike(CLuaState* L) { return PushStateBit(*L, kStrike); }

int LUATown_SetPlague(CLuaState* L) {
  CStadt& town = UnsignedTown(*L, -1);
  // SetPlague runs only when HasState answers false for the plague and protection bits together.
  if (!town.HasState(kPlague | kPlagueProtection)) town.SetPlague(true);
  return 0;
}

int LUATown_SetPlagueProtection(CLuaState* L) {
  CLuaState& state = *L;
  const bool on = Unsigned(state, -1) != 0;
  CStadt& town = UnsignedTown(state, -2);
  if (on)
    town.SetStateBits(kPlagueProtection);
  else
    town.ClearStateBits(kPlagueProtection);
  return 0;
}

int LUATown_SetStrike(CLuaState* L) {
  CLuaState& state = *L;
  // The duration is handed to the town unchanged.
  const uint32_t duration = Unsigned(state, -1);
  UnsignedTown(state, -2).SetStrike(duration);
  return 0;
}

int LUATown_EndStrike(CLuaState* L) {
  UnsignedTown(*L, -1).ClearStateBits(kStrike);
  return 0;
}

int LUATown_SetLuxuryShortage(CLuaState* L) {
  IntTown(*L, -1).SetStateBits(kLuxuryShortage);
  return 0;
}

int LUATown_EndLuxuryShortage(CLuaState* L) {
  IntTown(*L, -1).ClearStateBits(kLuxuryShortage);
  return 0;
}

int LUATown_SetStayAway(CLuaState* L) {
  CLuaState& state = *L;
  const bool on = Unsigned(state, -1) != 0;
  CStadt& town = UnsignedTown(state, -2);
  // Setting goes through SetStayAway, while clearing only drops the state bit.
  if (on)
    town.SetStayAway();
  else
    town.ClearStateBits(kStayAway);
  return 0;
}

int LUATown_DestroyStock(CLuaState* L) {
  UnsignedTown(*L, -1).DestroyStock();
  return 0;
}

int LUATown_FoodPoisoning(CLuaState* L) {
  UnsignedTown(*L, -1).FoodPoisoning();
  return 0;
}

int LUATown_HasBuilding(CLuaState* L) {
  CLuaState& state = *L;
  // The arguments are (town, type, completed), and a nonzero completed also requires the house to
  // be built.
  const bool completed = Int(state, -1) != 0;
  const uint32_t type = Unsigned(state, -2);
  const CStadt& town = UnsignedTown(state, -3);
  bool found = false;
  town.GetHouseList().ForEach(
      [&](const CHouse& house) { found = found || (house.GetType() == type && (!completed || house.IsBuilt())); });
  return PushFlag(state, found);
}

int LUATown_GetHarbourCannons(CLuaState* L) {
  const CStadt& town = UnsignedTown(*L, -1);
  uint32_t towers = 0;
  town.GetHouseList().ForEach([&](const CHouse& house) {
    // Built cannon towers are counted, capped at 10, so a town with 12 of them answers 10.
    if (towers < kMaxCannons && house.GetType() == NBuildings::kCannonTower && house.IsBuilt()) ++towers;
  });
  return PushHandle(*L, towers);
}

int LUATown_GetHarbourShips(CLuaState* L) { return PushHarbourShips(*L, UnsignedTown(*L, -1)); }
// This pushes the same list as Town_GetHarbourShips but reads the handle as a signed number.
int LUATown_GetShipList(CLuaState* L) { return PushHarbourShips(*L, IntTown(*L, -1)); }

int LUATown_GetFirstOffice(CLuaState* L) {
  const CKontorHandle first = IntTown(*L, -1).GetFirstKontorHandle();
  // -1 is pushed when the town has no office.
  return first.Get() ? PushHandle(*L, first.GetValue()) : PushNumber(*L, -1);
}

int LUATown_GetGovernor(CLuaState* L) {
  const CNPCHandle governor = IntTown(*L, -1).GetGovernor();
  // A governor whose index is kNoIndex is pushed as -1.
  return governor.GetIndex() != NHandle::kNoIndex ? PushHandle(*L, governor.GetValue()) : PushNumber(*L, -1);
}

int LUATown_IsTavernFree(CLuaState* L) { return PushFlag(*L, UnsignedTown(*L, -1).GetFreeTavernPlaces() > 0); }

int LUATown_DeleteTavernCaptains(CLuaState* L) {
  const CStadt& town = UnsignedTown(*L, -1);
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!npcs) return 0;
  // The list is taken first: each captain leaves it as he goes, and his end may run mission
  // handlers.
  const std::vector<CNPCHandle> characters(town.GetNpcs().begin(), town.GetNpcs().end());
  for (const CNPCHandle npc : characters) {
    // Each handle is checked again because an earlier captain's end may already have removed this
    // one.
    if (!npcs->Exists(npc) || npcs->GetType(npc) != IWorldNpcs::kCaptainForHire) continue;
    // A captain the player is talking to cannot be removed: he leaves when the talk ends.
    CNPC* captain = GetNPCHandler()->GetElement(npc);
    if (captain && captain->GetType() == CNPC::TYPE_CAPTAIN && NNpcKind::Partner(*captain))
      captain->ForceToLeave();
    else
      npcs->Destroy(npc);
  }
  return 0;
}

int LUATown_GetLocalTrader(CLuaState* L) { return PushHandle(*L, UnsignedTown(*L, -1).GetLocalTrader().GetValue()); }

int LUATown_InstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t mask = static_cast<uint32_t>(Int(state, -1));
  CStadt& town = IntTown(state, -2);
  // The filter is registered under the calling mission's handle, and uninstalling passes the same
  // mask and handle.
  town.GetEventSource().InstallEventFilter(mask, CallingMission(state).GetHandle());
  return 0;
}

int LUATown_UnInstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t mask = static_cast<uint32_t>(Int(state, -1));
  CStadt& town = IntTown(state, -2);
  town.GetEventSource().UnInstallEventFilter(mask, CallingMission(state).GetHandle());
  return 0;
}
