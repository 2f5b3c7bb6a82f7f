/*
 * Implements the Office_ and House_ script calls over a town's trading office (CKontor) and its
 * town's house table. Arguments are read from the stack top down, so -1 is the last one. An office
 * is reached through strict handle access, which throws the handle's own failure before anything
 * of it is read. The goods readers share PushGoodsFigure, the two Alter calls share AlteredGoods
 * for the goods check, and both House_ calls find their house through TownHouse.
 */
#include "missions/OfficeFunctions.h"

#include <algorithm>
#include <cstdint>

#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Templates/TPtr.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/ObjectArguments.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NObjectArgs;

namespace {
// The highest goods id any call accepts; a larger id fails with the call's own text.
constexpr int32_t kLastGoods = NGoods::CARDWAREN - 1;
// A type argument of -1 matches every enterprise and house type.
constexpr int32_t kAnyType = -1;

CKontor& IntOffice(CLuaState& state, int position) { return Strict(IntHandle<CKontorHandle>(state, position)); }

// A goods read of an office: compared with 19 as a signed number, so a negative id passes and
// the store reads its low byte (0 for 20 and above).
template <class F>
int PushGoodsFigure(CLuaState& state, const char* failure, F&& figure) {
  // Goods is read before the office but checked after it, so a bad office fails with the handle's
  // text even when the goods id is also bad. The figure reaches the script as its 32-bit unsigned
  // pattern through PushHandle.
  const int32_t goods = Int(state, -1);
  const CKontor& office = IntOffice(state, -2);
  if (goods > kLastGoods) state.Error(failure);
  return PushHandle(state, static_cast<uint32_t>(figure(office.GetStore(), static_cast<uint8_t>(goods))));
}

// Goods of the Alter functions: the low byte, above 19 refused.
uint8_t AlteredGoods(CLuaState& state, uint32_t value, const char* failure) {
  const uint8_t goods = static_cast<uint8_t>(value);
  if (goods > kLastGoods) state.Error(failure);
  return goods;
}

// The house of the town's table; "TPtr::operator->() - m_pClient is NULL" when the table has no
// such slot in use (the slot is checked before anything of it is read).
const CHouse& TownHouse(CLuaState& state) {
  // The house id is the first argument and the town the second. Only the town uses strict access,
  // and the house is looked for in that town's table alone.
  const CHouseHandle house(static_cast<uint32_t>(Int(state, -2)));
  const CStadt& town = Strict(IntHandle<CStadtHandle>(state, -1));
  return *TPtr<const CHouse>(town.GetHouseList().Get(house)).operator->();
}
}  // namespace

int LUAOffice_GetOwner(CLuaState* L) { return PushHandle(*L, IntOffice(*L, -1).GetOwner().GetValue()); }

int LUAOffice_GetNextTownOffice(CLuaState* L) {
  const CKontorHandle next = IntOffice(*L, -1).GetNextInTown();
  return next.Get() ? PushHandle(*L, next.GetValue()) : PushNumber(*L, -1);
}

int LUAOffice_GetGoodsAmount(CLuaState* L) {
  return PushGoodsFigure(*L, "LUAOffice_GetGoodsAmount - bad goods id",
                         [](const CWarenLager& store, uint8_t goods) { return int32_t{store.GetUnits(goods)}; });
}

int LUAOffice_GetGoodsAmountKg(CLuaState* L) {
  return PushGoodsFigure(*L, "LUAOffice_GetGoodsAmountKg - invalid goods id",
                         [](const CWarenLager& store, uint8_t goods) { return store.GetAmount(goods); });
}

int LUAOffice_GetDailyProduction(CLuaState* L) {
  return PushGoodsFigure(*L, "LUAOffice_GetDailyProduction - bad goods id",
                         [](const CWarenLager& store, uint8_t goods) { return store.GetDailyProduction(goods); });
}

int LUAOffice_GetDailyRawMaterials(CLuaState* L) {
  return PushGoodsFigure(*L, "LUAOffice_GetDailyRawMaterials - bad goods id",
                         [](const CWarenLager& store, uint8_t goods) { return store.GetDailyRawMaterials(goods); });
}

int LUAOffice_AlterGoodsAmount(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t amount = Int(state, -1);
  const uint32_t value = Unsigned(state, -2);
  // The office's strict access comes before the goods check, so a bad office wins over a bad goods
  // id.
  CKontor& office = Strict(UnsignedHandle<CKontorHandle>(state, -3));
  const uint8_t goods = AlteredGoods(state, value, "LUAOffice_AlterGoods - bas goods id");
  // Only the low 16 bits choose the branch, while adding uses the whole amount. 98304 has the low
  // half -32768, so it takes the remove branch, and -98304 clamped at 0 removes nothing. -5
  // removes 5 barrels.
  if (static_cast<int16_t>(amount) > 0) {
    office.AddGoodsUnits(goods, amount);
  } else {
    // The negated amount, in 64 bits: a value whose sign differs from its low half's removes
    // nothing rather than adding.
    const int64_t removed = std::clamp<int64_t>(-int64_t{amount}, 0, INT32_MAX);
    office.RemoveGoodsUnits(goods, static_cast<int32_t>(removed));
  }
  return 0;
}

int LUAOffice_AlterGoodsAmountKg(CLuaState* L) {
  CLuaState& state = *L;
  // The amount is cut to 16 bits before its sign is taken. 70000 becomes 4464 and is added, 0
  // removes 0, and -32768 negates to 32768 in 32 bits.
  const int16_t amount = static_cast<int16_t>(Int(state, -1));
  const uint32_t value = Unsigned(state, -2);
  CKontor& office = Strict(UnsignedHandle<CKontorHandle>(state, -3));
  const uint8_t goods = AlteredGoods(state, value, "LUAOffice_AlterGoodsAmountKg - bad goods id");
  if (amount > 0)
    office.AddGoods(goods, amount, 0);
  else
    office.RemoveGoods(goods, -int32_t{amount});
  return 0;
}

int LUAOffice_GetNumFactories(CLuaState* L) {
  CLuaState& state = *L;
  // Any nonzero third argument counts built businesses only.
  const bool onlyExisting = Int(state, -1) != 0;
  const int32_t type = Int(state, -2);
  const CKontor& office = IntOffice(state, -3);
  int32_t count = 0;
  // Only the first matching enterprise gives a count, so type -1 yields the first enterprise's
  // built buildings, not a sum.
  for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext()) {
    if (type != kAnyType && e->GetKind() != type) continue;
    count = e->GetBuiltBuildings();
    break;
  }
  // Adds each house of the office's town that this office owns, of the type (any type for -1), and
  // not yet built. An office without a town record adds none.
  if (!onlyExisting)
    if (const CStadt* town = office.GetTownRecord())
      town->GetHouseList().ForEach([&](const CHouse& house) {
        if (house.GetOffice() == office.GetHandle() && (type == kAnyType || house.GetType() == type) && !house.IsBuilt())
          ++count;
      });
  return PushNumber(state, count);
}

int LUAOffice_GetNumWorkers(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t type = Int(state, -1);
  const CKontor& office = IntOffice(state, -2);
  int32_t workers = 0;
  // Unlike GetNumFactories, type -1 sums every enterprise's workers, while a given type stops at
  // its first match. No match pushes 0.
  for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext()) {
    if (type != kAnyType && e->GetKind() != type) continue;
    workers += e->GetWorkers();
    if (type != kAnyType) break;
  }
  return PushNumber(state, workers);
}

int LUAOffice_GetNumHouses(CLuaState* L) { return PushNumber(*L, IntOffice(*L, -1).GetBuilding().GetResidential()); }
int LUAOffice_GetNumWarehouses(CLuaState* L) { return PushNumber(*L, IntOffice(*L, -1).GetBuilding().GetWarehouses()); }

int LUAHouse_GetType(CLuaState* L) { return PushNumber(*L, TownHouse(*L).GetType()); }

int LUAHouse_GetOwner(CLuaState* L) {
  // A house whose office handle is unset or stale throws the office handle's failure.
  const CKontor& office = Strict(TownHouse(*L).GetOffice());
  return PushHandle(*L, office.GetOwner().GetValue());
}
