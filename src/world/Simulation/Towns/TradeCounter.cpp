/*
 * Computes the player's trade counter, licence price and sell-back value for one town from shared
 * state: the player handle, the difficulty level from the world services, and a walk over every
 * town's counter. The limit depends on how many towns hold a licence. For that reason, BuyLicence
 * and SellLicence read the old limit, flip the flag, and then let RescaleAll pass every town's
 * counter through Alter against the new limit.
 */
#include "Simulation/Towns/TradeCounter.h"

#include <algorithm>
#include <climits>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"

namespace {
CHaendler* Player() { return GetPlayerHandle().Get(); }

// Level 0 when no game service is registered.
uint8_t DifficultyLevel() {
  IWorldGame* game = GetWorldServices().game;
  return game ? game->GetLevel() : 0;
}

template <class F>
void ForEachTown(F&& f) {
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    if (CStadt* town = handle.Get()) f(*town);
  });
}
}  // namespace

uint8_t CTradeCounter::CountLicences() {
  uint32_t n = 0;
  // Each town adds 0 or 1, and the sum saturates at 255 before narrowing.
  ForEachTown([&](const CStadt& town) { n += town.GetTradeCounter().HoldsLicence(); });
  return static_cast<uint8_t>(std::min<uint32_t>(n, 255));
}

CFixed16 CTradeCounter::GetLimitAt(uint8_t level) {
  if (!Player()) return CFixed16();
  // Example: level 1 with 2 licences gives (1 + 1) × (2 × 2 + 3) = 14.
  return CFixed16::FromInt((level + 1) * (2 * CountLicences() + 3));
}

CFixed16 CTradeCounter::GetLimit() const { return GetLimitAt(DifficultyLevel()); }

CFixed16 CTradeCounter::GetValue() const { return HoldsLicence() ? GetLimit() : CFixed16::FromRaw(m_iValue); }

// Without a player nothing changes. A licensed town ignores the delta and stores the limit.
// Otherwise the sum is clamped in 64 bits, so with a limit of 14, a value of 12 plus 5 stores 14
// and 12 minus 20 stores 0.
void CTradeCounter::Alter(CFixed16 delta) {
  if (!Player()) return;
  const int64_t limit = GetLimit().GetRaw();
  if (HoldsLicence()) {
    m_iValue = static_cast<int32_t>(limit);
    return;
  }
  m_iValue = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_iValue} + delta.GetRaw(), 0, limit));
}

int32_t CTradeCounter::GetLicencePrice(uint8_t nation) const {
  const CHaendler* player = Player();
  if (!player) return -1;
  const int64_t licences = CountLicences();
  // Example: reputation level 2 with 2 licences gives (4 − 2) × 2 × 12 × 1000 = 48000. With no
  // licences, or a level of 4 or more, the product is 0 or negative and the clamp yields 1.
  const int64_t price = (4 - int64_t{player->GetRepLevel(nation)}) * licences * (licences + 10) * 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(price, 1, INT32_MAX));
}

uint8_t CTradeCounter::CanBuyLicence(uint8_t nation) const {
  const CHaendler* player = Player();
  if (!player) return kNoPlayer;
  if (HoldsLicence()) return kHeld;
  // The order matters: a held licence reports kHeld even when the counter is low, and a low
  // counter is reported before the price.
  if (GetValue() < GetLimit()) return kCounterLow;
  if (GetLicencePrice(nation) > player->GetMoney()) return kTooExpensive;
  return kCanBuy;
}

void CTradeCounter::RescaleAll(CFixed16 oldLimit, CFixed16 newLimit) {
  if (oldLimit.GetRaw() <= 0) return;
  ForEachTown([&](CStadt& town) {
    CTradeCounter& counter = town.GetTradeCounter();
    const int64_t value = counter.m_iValue;
    // Keeps each town's share: value × 65536 / old limit × new limit, shifted back, so 5 of a
    // limit of 3 becomes about 8.33 of a limit of 5. The difference goes through Alter, which
    // clamps it.
    const int64_t scaled = ((value << 16) / oldLimit.GetRaw() * newLimit.GetRaw()) >> 16;
    counter.Alter(CFixed16::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(scaled - value, INT32_MIN, INT32_MAX))));
  });
}

void CTradeCounter::BuyLicence(int32_t price, uint8_t nation) {
  CHaendler* player = Player();
  if (!player) return;
  // A price of 0 skips every check.
  if (price != 0 && CanBuyLicence(nation) != kCanBuy) return;
  player->GetAccount().Book(-price, CAccount::kOther);
  // Read before the flag changes, because the new limit counts this licence.
  const CFixed16 oldLimit = GetLimit();
  m_uLicence = 1;
  RescaleAll(oldLimit, GetLimit());
}

void CTradeCounter::SellLicence(CStadtHandle town, int32_t price) {
  CHaendler* player = Player();
  // Only a held licence can be sold back.
  if (!player || !HoldsLicence()) return;
  CHaendlerHandle merchant;
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle handle) {
    const CHaendler* trader = handle.Get();
    // The first trader with an inactive account whose home is this town takes the office; without
    // one, the sale does nothing.
    if (!trader || trader->GetAccount().IsActive() || !(trader->GetHomeTown() == town)) return true;
    merchant = handle;
    return false;
  });
  if (merchant.GetIndex() == NHandle::kNoIndex) return;
  const CHaendlerHandle playerHandle = player->GetHandle();
  TransferKontor(playerHandle, town, merchant);
  // The player is fetched again through the handle after the transfer instead of through the
  // earlier pointer.
  if (CHaendler* seller = playerHandle.Get()) seller->GetAccount().Book(price, CAccount::kOther);
  const CFixed16 oldLimit = GetLimit();
  m_uLicence = 0;
  RescaleAll(oldLimit, GetLimit());
}

int32_t CTradeCounter::GetSellBackValue(const CStadtGebaeude& town) const {
  if (!HoldsLicence() || !Player()) return 0;
  const CKontor* office = FindKontor(GetPlayerHandle(), town.GetTownHandle());
  if (!office) return 0;
  const auto value = [&town](uint8_t type) -> int64_t { return std::max<int64_t>(town.GetBuildingValue(type), 2000); };
  const CKontorGewerbe& building = office->GetBuilding();
  int64_t total = value(NBuildings::kFirstResidential) * building.GetResidential();
  for (const CEnterprise* e = office->GetFirstEnterprise(); e; e = e->GetNext()) {
    const uint32_t workers = NProduction::GetWorkersPerEnterprise(e->GetKind());
    // Capacity divided by workers counts whole buildings, plus pending ones; a kind with 0 workers
    // counts only pending. Example: capacity 25 at 10 workers with 1 pending gives 3.
    const int64_t buildings = (workers ? e->GetCapacity() / workers : 0) + e->GetPending();
    total += value(e->GetKind()) * buildings;
  }
  total += 2000 * (int64_t{building.GetWarehouses()} + building.GetWarehousesPending());
  return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

void CTradeCounter::Save(MemStream& stream) const {
  stream.WriteU8(m_uLicence);
  stream.WriteI32(m_iValue);
}

void CTradeCounter::Load(MemStream& stream) {
  m_uLicence = stream.ReadU8();
  m_iValue = stream.ReadI32();
}
