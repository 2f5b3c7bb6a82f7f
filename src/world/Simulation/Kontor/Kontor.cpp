/*
 * Implements a trader's office in one town: a store of goods and weapons with running average
 * buying prices, the enterprise list, the building record that links the office into its trader's
 * and its town's chains, and optional settings for automatic trade. Free functions create, find
 * and delete offices in the office table and value all of a trader's offices. Every trade with the
 * town first checks CanTrade, then books the money with the owner, moves the stock on both sides,
 * and reports the trade through a CTradeWatch opened before the change. Each day, computer traders
 * buy raw and building materials while the player's office trades by its settings; then the
 * enterprises work, and wages and rent are booked. Save and Load must write and read the parts in
 * the same order.
 */
#include "Simulation/Kontor/Kontor.h"

#include <algorithm>
#include <climits>
#include <new>

#include "Simulation/Haendler.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"

using namespace NGoods;

namespace {
// One half in 16.16; adding it before the fraction is cut rounds to the nearest value.
constexpr CFixed16 kHalf = CFixed16::FromRaw(0x8000);

int16_t ToBarrels(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, INT16_MAX)); }

// The 32.32 average after adding `added` of a stock of `held` bought at `average` (16.16 per
// unit of `per`), for `price` gold; 16.16, 0 when nothing is held afterwards.
CFixed16 NewAverage(CFixed16 average, int64_t held, int64_t added, int64_t price, int64_t per, bool emptyAfter) {
  if (emptyAfter || held + added <= 0) return CFixed16();
  // The value held (16.16 average times the amount, shifted to 32.32) plus the new gold per `per`
  // units. Example: 200 units at 25 with barrel size 100, plus 200 units bought for 70, gives
  // (5000 + 7000) / 400 = 30.0.
  const __int128 total = static_cast<__int128>(average.GetRaw()) * 65536 * held + (static_cast<__int128>(price) << 32) * per;
  const __int128 value = total / (held + added) >> 16;
  return CFixed16::FromRaw(static_cast<int32_t>(std::clamp<__int128>(value, 0, INT32_MAX)));
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

CKontor::CKontor(CKontorHandle self) : m_Self(self) { m_Building.Init(self); }

// Converts barrels to store units with the office's barrel size, saturating at the int32 range.
int32_t CKontor::Amount(int32_t barrels) {
  return Clamp32(int64_t{barrels} * GetBarrelSize());
}

CHaendler* CKontor::GetOwnerRecord() const { return m_Building.GetTrader().Get(); }
CStadt* CKontor::GetTownRecord() const { return m_Building.GetTown().Get(); }

// ---------------------------------------------------------------------------------------
// The office table

CKontor* CreateKontor(CHaendlerHandle trader, CStadtHandle town) {
  // A trader has at most one office per town, so an existing office is returned instead of a
  // second one being made.
  CHaendler* owner = trader.Get();
  CStadt* place = town.Get();
  auto* table = CKontorHandle::GetTable();
  if (!owner || !place || !table) return nullptr;
  if (CKontor* existing = FindKontor(trader, town)) return existing;
  const CKontorHandle handle = table->Insert();
  CKontor* office = handle.Get();
  if (!office) return nullptr;
  // Clears the table slot's leftover settings and figures before the list and building are tied to
  // their trader and town.
  office->Reset();
  office->GetEnterprises().Reset(town, trader == GetPlayerHandle());
  office->GetBuilding().Link(trader, town);
  // An office of a town being founded stores without warehouses.
  office->GetBuilding().Reset(place->HasState(NTownState::kFounded));
  // Builds the enterprise records from the houses the fresh building record counts.
  office->UpdateEnterprises();
  return office;
}

void DeleteKontor(CKontorHandle handle) {
  CKontor* office = handle.Get();
  if (!office) return;
  // Unlinks the office from its chains before its slot is freed, so that no chain keeps a handle
  // to a removed slot.
  office->GetBuilding().Unlink();
  CKontorHandle::GetTable()->Remove(handle);
}

CKontor* FindKontor(CHaendlerHandle trader, CStadtHandle town) {
  const CStadt* place = town.Get();
  const CHaendler* owner = trader.Get();
  if (!owner || !place) return nullptr;
  CKontor* found = nullptr;
  // Returning !found ends the walk at the first match; the town's offices are searched first, then
  // the trader's own chain.
  CKontor::ForEachInTown(*place, [&](CKontor& office) {
    if (office.GetOwner() == trader) found = &office;
    return !found;
  });
  if (!found)
    owner->ForEachKontor([&](CKontor& office) {
      if (office.GetTown() == town) found = &office;
      return !found;
    });
  return found;
}

// Size is warehouses plus residential houses plus enterprises; a nation above 3 accepts every
// town. Ties keep the office met first, and an office of size 0 is never chosen.
CKontor* CKontor::FindLargestOffice(CKontorHandle first, uint8_t nation) {
  CKontor* largest = nullptr;
  uint32_t best = 0;
  ForEachOfTrader(first, [&](CKontor& office) {
    const CStadt* town = office.GetTownRecord();
    if (!town || (nation <= 3 && town->GetNation() != nation)) return;
    const CKontorGewerbe& b = office.GetBuilding();
    const uint32_t size = uint32_t{b.GetWarehouses()} + b.GetResidential() + b.GetEnterprises();
    if (size > best) {
      best = size;
      largest = &office;
    }
  });
  return largest;
}

int32_t GetOfficesValue(CKontorHandle first) {
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  const int64_t houseGold = buildings ? buildings->GetBuildingGold(CKontorGewerbe::kFirstResidential) : 0;
  __int128 value = 0;  // 32.32
  CKontor::ForEachOfTrader(first, [&](const CKontor& office) {
    // Goods count at their rounded average price per barrel times the barrels held, shifted into
    // 32.32.
    for (uint8_t g = 0; g < CARDWAREN; ++g)
      value += (static_cast<__int128>(office.GetAveragePrice(g)) * office.GetUnits(g)) << 32;
    // Weapon averages are 16.16 already, so a shift by 16 brings them to 32.32.
    for (uint8_t k = 0; k < CARDWEAPAMMO; ++k)
      value += (static_cast<__int128>(office.GetAverageWeaponPrice(k).GetRaw()) * office.GetStore().GetWeaponCount(k))
               << 16;
    // Each residential house counts at the gold of the first residential building.
    value += static_cast<__int128>(office.GetBuilding().GetResidential()) * houseGold << 32;
  });
  // The fraction is cut, and totals beyond int32 saturate.
  return static_cast<int32_t>(std::clamp<__int128>(value >> 32, INT32_MIN, INT32_MAX));
}

void CKontor::FollowLink(CKontorHandle& stored, const CKontor& office) {
  // When the office was put in front of the stored head, the head moves to the office.
  if (office.m_Building.GetNextOfTrader() == stored) stored = office.m_Self;
}

void CKontor::FollowUnlink(CKontorHandle& stored, const CKontor& office) {
  // When the office has just lost its trader, a handle that pointed to it advances to its
  // successor.
  if (office.m_Building.GetTrader().GetIndex() == NHandle::kNoIndex) stored = office.m_Building.GetNextOfTrader();
}

// Clears only the settings, masks and figures; the store, enterprises and building are reset by
// their own calls.
void CKontor::Reset() {
  m_pSettings.reset();
  m_uBuyMask = m_uSellMask = 0;
  m_uSettingsFlags = 0;
  m_iReserved = 0;
  m_uShortage = 0;
  m_uReservedC = 0;
  m_uReservedA = m_uReservedB = 255;
  m_aAverage.fill(CFixed16());
  m_aWeaponAverage.fill(CFixed16());
  for (auto& week : m_aiWeekly) week.fill(0);
}

// ---------------------------------------------------------------------------------------
// Stock and average prices

CFixed16 CKontor::AddGoods(uint8_t goods, int32_t amount, int32_t price) {
  if (amount <= 0 || !IsGoods(goods)) return CFixed16();
  const int64_t held = m_Store.GetAmount(goods);
  m_Store.AlterAmount(goods, amount);
  // The average is spread over the whole amount held afterwards and drops to 0 when the store ends
  // up empty.
  m_aAverage[goods] = NewAverage(m_aAverage[goods], held, amount, price, GetBarrelSize(), m_Store.GetAmount(goods) == 0);
  return m_aAverage[goods];
}

void CKontor::DropAverageWhenEmpty(uint8_t goods) {
  if (m_Store.GetAmount(goods) == 0) m_aAverage[goods] = CFixed16();
}

void CKontor::RemoveGoods(uint8_t goods, int32_t amount) {
  if (goods >= kMarketGoods) return;
  m_Store.AlterAmount(goods, -amount);
  DropAverageWhenEmpty(goods);
}

// Takes barrels rather than units and returns the barrels left.
int32_t CKontor::RemoveGoodsUnits(uint8_t goods, int32_t barrels) {
  if (goods >= kMarketGoods) return 0;
  m_Store.AlterAmount(goods, -Amount(barrels));
  DropAverageWhenEmpty(goods);
  return m_Store.GetUnits(goods);
}

// With per = 1 the weapon average is gold per single weapon.
void CKontor::AddWeaponsWithPrice(uint8_t kind, int32_t count, int32_t price) {
  if (count <= 0 || kind >= CARDWEAPAMMO) return;
  const int64_t held = m_Store.GetWeaponCount(kind);
  m_Store.AlterWeapons(kind, count);
  m_aWeaponAverage[kind] =
      NewAverage(m_aWeaponAverage[kind], held, count, price, 1, m_Store.GetWeaponCount(kind) == 0);
}

uint16_t CKontor::GetAveragePrice(uint8_t goods) const {
  if (!IsGoods(goods)) return 0;
  // Rounds the 16.16 average to whole gold: 25.5 gives 26.
  return static_cast<uint16_t>(std::clamp<int64_t>((int64_t{m_aAverage[goods].GetRaw()} + 0x8000) >> 16, 0, 0xFFFF));
}

CFixed16 CKontor::GetAverageWeaponPrice(uint8_t kind) const {
  // Adds one half so that a caller cutting the fraction gets the rounded price.
  return kind < CARDWEAPAMMO ? m_aWeaponAverage[kind] + kHalf : CFixed16();
}

int32_t CKontor::GetTotalUnits() const {
  int32_t units = 0;
  for (uint8_t g = 0; g < kMarketGoods; ++g) units += m_Store.GetUnits(g);
  return units;
}

int32_t CKontor::GetOverload() const {
  const CStadt* town = GetTownRecord();
  if (!town) return 0;
  const int64_t barrel = GetBarrelSize();
  // The load is rounded up to whole barrels before it is compared with the warehouse capacity.
  const int64_t held = (m_Store.GetTotalLoad() + barrel - 1) / barrel;
  const int64_t capacity = m_Building.GetCapacity();
  if (held <= capacity) return 0;
  // The player's office in a town being founded may store without limit.
  if (GetOwner() == GetPlayerHandle() && town->HasState(NTownState::kFounded)) return 0;
  return Clamp32(held - capacity);
}

bool CKontor::IsShortOfRawMaterials() const {
  for (const CEnterprise* e = m_Enterprises.GetFirst(); e; e = e->GetNext()) {
    const uint8_t raw = NProduction::GetRawGoods(e->GetKind());
    // Short when one day's raw material for an enterprise exceeds the amount held.
    if (e->GetKind() < kProducible && IsGoods(raw) &&
        int64_t{m_Store.GetDailyRawMaterials(raw)} > m_Store.GetAmount(raw))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Trade settings

void CKontor::CreateTradeSettings() {
  // Calling it again keeps the existing settings; new settings start from the owner's price limits
  // with every goods kind switched off.
  if (m_pSettings) return;
  m_pSettings = std::make_unique<STradeSettings>();
  const CHaendler* owner = GetOwnerRecord();
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    m_pSettings->minPrice[g] = owner ? owner->GetPriceLimit(g, kSell) : 0;
    m_pSettings->maxPrice[g] = owner ? owner->GetPriceLimit(g, kBuy) : 0;
  }
  m_uBuyMask = m_uSellMask = 0;
}

void CKontor::EnableTrade(int32_t mode, uint8_t goods, bool on) {
  if (!IsGoods(goods) || !m_pSettings) return;
  uint32_t& mask = mode == kSell ? m_uSellMask : m_uBuyMask;
  if (!on) {
    mask &= ~(1u << goods);
    return;
  }
  mask |= 1u << goods;
  const CHaendler* owner = GetOwnerRecord();
  const uint16_t limit = owner ? owner->GetPriceLimit(goods, mode == kSell ? kSell : kBuy) : 0;
  if (mode == kSell) {
    // Switching a goods kind on restarts its amount at 0 and its price at the owner's limit;
    // switching it off leaves the limits in place.
    m_pSettings->keep[goods] = 0;
    m_pSettings->minPrice[goods] = limit;
  } else {
    m_pSettings->upTo[goods] = 0;
    m_pSettings->maxPrice[goods] = limit;
  }
}

bool CKontor::IsTradeEnabled(int32_t mode, uint8_t goods) const {
  if (!IsGoods(goods) || !m_pSettings) return false;
  return ((mode == kSell ? m_uSellMask : m_uBuyMask) >> goods) & 1;
}

void CKontor::SetTradeLimits(int32_t mode, uint8_t goods, uint16_t price, uint16_t amount) {
  // Values with bit 15 set are ignored, so limits stay within 0..0x7FFF.
  if (!IsGoods(goods) || !m_pSettings || (price & 0x8000) || (amount & 0x8000)) return;
  if (mode == kSell) {
    m_pSettings->keep[goods] = amount;
    m_pSettings->minPrice[goods] = price;
  } else {
    m_pSettings->upTo[goods] = amount;
    m_pSettings->maxPrice[goods] = price;
  }
}

uint16_t CKontor::GetAvailableUnits(uint8_t goods) const {
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (!CanTrade(owner, town)) return 0;
  const int32_t held = std::max<int32_t>(m_Store.GetUnits(goods), 0);
  // Only with the keep-from-convoys flag does the kept amount stay out of a convoy's reach.
  if (!m_pSettings || !(m_uSettingsFlags & kKeepFromConvoys) || !IsGoods(goods)) return static_cast<uint16_t>(held);
  return static_cast<uint16_t>(std::max(0, held - m_pSettings->keep[goods]));
}

void CKontor::LimitToBuyAmount(int32_t& barrels, uint8_t goods) const {
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (!CanTrade(owner, town)) {
    barrels = 0;
    return;
  }
  if (!m_pSettings || !IsGoods(goods)) return;
  // Buying stops at the upTo level: with upTo 50 and 30 held, at most 20 barrels.
  barrels = std::min(barrels, std::max(0, m_pSettings->upTo[goods] - int32_t{m_Store.GetUnits(goods)}));
}

// ---------------------------------------------------------------------------------------
// Trade with the town

bool CKontor::CanTrade(CHaendler*& owner, CStadt*& town) const {
  owner = GetOwnerRecord();
  town = GetTownRecord();
  // Fills in both records for the caller even when trade is refused; the owner's standing with the
  // town's nation decides.
  return owner && town && owner->MayTradeInNation(town->GetNation());
}

int32_t CKontor::BuyGoodsFromTown(uint8_t goods, int32_t wanted) {
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (goods >= kMarketGoods || !CanTrade(owner, town)) return 0;
  // The order is capped by the town's stock, then by the store's free room, and fitted into int16.
  int16_t barrels = ToBarrels(std::min<int32_t>(wanted, town->GetGoods().GetUnits(goods)));
  barrels = ToBarrels(m_Store.GetFreeUnits(goods, barrels));
  if (barrels < 1) return 0;
  const CStadtHandle place = GetTown();
  const CHaendlerHandle trader = GetOwner();
  int32_t price = GetBuyPrice(goods, place, barrels, trader, CConvoyHandle());
  if (owner->GetMoney() < price) {
    // Without enough money the order is cut to what the money covers and checked again for at
    // least one barrel.
    GetAffordableUnits(goods, place, owner->GetMoney(), price, barrels, trader, CConvoyHandle());
    if (barrels < 1) return 0;
  }
  // The watch is opened before the stock changes so that it sees the state before the trade.
  CTradeWatch watch({place, {}, GetHandle(), trader, goods, true});
  owner->BookPurchase(place, goods, price, barrels);
  town->AlterGoods(goods, -barrels);
  // Adds units, not barrels, so the new average uses the purchase price over the barrel size.
  AddGoods(goods, Amount(barrels), price);
  watch.Done(barrels, Amount(barrels), price);
  return barrels;
}

int32_t CKontor::SellGoodsToTown(uint8_t goods, int32_t wanted) {
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (goods >= kMarketGoods || !CanTrade(owner, town)) return 0;
  const int16_t barrels = ToBarrels(std::min<int32_t>(wanted, m_Store.GetUnits(goods)));
  if (barrels >= 1) {
    CTradeWatch watch({GetTown(), {}, GetHandle(), GetOwner(), goods, false});
    const int32_t price = GetSellPrice(goods, GetTown(), barrels);
    owner->BookSale(GetTown(), goods, price, barrels);
    RemoveGoodsUnits(goods, barrels);
    town->AlterGoods(goods, barrels);
    watch.Done(barrels, Amount(barrels), price);
  }
  // Returns the barrels left in the store, not the barrels sold.
  return m_Store.GetUnits(goods);
}

int32_t CKontor::BuyWeaponsFromTown(uint8_t kind, int32_t wanted) {
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (kind >= CARDWEAPAMMO || !CanTrade(owner, town)) return 0;
  int32_t count = std::min<int32_t>(wanted, town->GetGoods().GetWeaponCount(kind));
  count = m_Store.GetFreeWeapons(kind, count);
  // Shot is traded in tens: 37 becomes 30.
  if (IsShot(kind)) count = count / 10 * 10;
  if (count < 1) return 0;
  int32_t price = GetWeaponBuyPrice(GetTown(), kind, count);
  if (owner->GetMoney() < price) {
    GetAffordableWeapons(GetTown(), kind, owner->GetMoney(), count, price);
    if (count < 1) return 0;
  }
  owner->GetAccount().Book(-price, CAccount::kPurchases);
  m_Store.AlterWeapons(kind, count);
  town->GetGoods().AlterWeapons(kind, -count);
  return count;
}

int32_t CKontor::SellWeaponsToTown(uint8_t kind, int32_t wanted) {
  // -1 marks an unknown kind; when trade is refused, the current count comes back unchanged.
  if (kind >= CARDWEAPAMMO) return -1;
  CHaendler* owner = nullptr;
  CStadt* town = nullptr;
  if (!CanTrade(owner, town)) return m_Store.GetWeaponCount(kind);
  const SWeaponSale sale = QuoteWeaponSale(GetTown(), kind, std::min<int32_t>(wanted, m_Store.GetWeaponCount(kind)));
  if (sale.count >= 1) {
    owner->GetAccount().Book(sale.price, CAccount::kSales);
    m_Store.AlterWeapons(kind, -sale.count);
    town->GetGoods().AlterWeapons(kind, sale.count);
  }
  // An emptied weapon stock drops its average so that later purchases start afresh.
  if (m_Store.GetWeaponCount(kind) == 0) m_aWeaponAverage[kind] = CFixed16();
  return m_Store.GetWeaponCount(kind);
}

void CKontor::AutoTrade() {
  if (!m_pSettings) return;
  const CStadtHandle town = GetTown();
  const CHaendlerHandle owner = GetOwner();
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    if (m_uSellMask & (1u << g)) {
      // For each goods kind, selling comes before buying; only the part above the kept amount is
      // offered, and only as much as sells at or above the minimum price.
      const int32_t excess = m_Store.GetUnits(g) - m_pSettings->keep[g];
      if (excess > 0) {
        const int16_t limit = static_cast<int16_t>(std::min<int32_t>(m_pSettings->minPrice[g], INT16_MAX));
        SellGoodsToTown(g, std::min<int32_t>(excess, GetSellableUnits(limit, g, town, owner, CConvoyHandle())));
      }
    }
    if (m_uBuyMask & (1u << g)) {
      const int16_t limit = static_cast<int16_t>(std::min<int32_t>(m_pSettings->maxPrice[g], INT16_MAX));
      // Buys what the town offers at or below the maximum price, then limits it to the upTo level.
      int32_t barrels = GetBuyableUnits(limit, g, town, owner, CConvoyHandle());
      LimitToBuyAmount(barrels, g);
      BuyGoodsFromTown(g, barrels);
    }
  }
}

// Keeps fifteen days of raw material in stock. Example: 20 units a day at barrel size 100, with
// 120 held, needs 180 more, which is 2 barrels; with a town stock of 10 and a reserve of 5, both
// can be bought.
void CKontor::SupplyFromTown() {
  CHaendler* owner = GetOwnerRecord();
  CStadt* town = GetTownRecord();
  if (!owner || !town) return;
  const int64_t barrel = GetBarrelSize();
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    // Fifteen days of the enterprises' raw material.
    const int64_t need = int64_t{m_Store.GetDailyRawMaterials(g)} * 15;
    const int64_t held = m_Store.GetAmount(g);
    if (held >= need) continue;
    // Rounds up to whole barrels.
    int64_t barrels = (need - held + barrel - 1) / barrel;
    // The town keeps a fifth of its first threshold.
    const int64_t reserve = town->GetStockLevel(g, 0) / 5;
    const int64_t stock = town->GetGoods().GetUnits(g);
    if (stock <= reserve) continue;
    // The town never drops below its reserve through this purchase.
    barrels = std::min(barrels, stock - reserve);
    const int16_t n = ToBarrels(barrels);
    const int32_t price = GetBuyPrice(g, GetTown(), n, GetOwner(), CConvoyHandle());
    CTradeWatch watch({GetTown(), {}, GetHandle(), GetOwner(), g, true});
    owner->BookPurchase(GetTown(), g, price, n);
    town->AlterGoods(g, -n);
    AddGoods(g, Amount(n), price);
    watch.Done(n, Amount(n), price);
  }
}

void CKontor::BuyBuildingMaterials() {
  CHaendler* owner = GetOwnerRecord();
  CStadt* town = GetTownRecord();
  if (!owner || !town) return;
  for (uint8_t g : {LEHMZIEGEL, HOLZ}) {
    // Tops wood and bricks up to 60 barrels, the amount that StepComputerRecord keeps back from
    // sale, within the free room of the store.
    int32_t want = m_Store.GetFreeUnits(g, std::max(0, 60 - m_Store.GetUnits(g)));
    if (want <= 0) continue;
    want = std::min<int32_t>(want, std::max<int16_t>(town->GetGoods().GetUnits(g), 0));
    if (want <= 0) continue;
    const int16_t n = ToBarrels(want);
    const int32_t price = GetBuyPrice(g, GetTown(), n, GetOwner(), CConvoyHandle());
    CTradeWatch watch({GetTown(), {}, GetHandle(), GetOwner(), g, true});
    owner->BookPurchase(GetTown(), g, price, n);
    AddGoods(g, Amount(n), price);
    town->AlterGoods(g, -n);
    watch.Done(n, Amount(n), price);
  }
}

// ---------------------------------------------------------------------------------------
// Buildings

void CKontor::UpdateEnterprises() {
  // The counts come from the houses, so this must follow every change of houses.
  SEnterpriseCounts counts;
  m_Building.RecountHouses(counts);
  m_Enterprises.Rebuild(counts);
}

void CKontor::ShowUtilisationMarks() const {
  if (!(GetOwner() == GetPlayerHandle())) return;
  std::array<uint8_t, kProducible> percent{};
  if (m_Enterprises.GetUtilisations(percent)) m_Building.ShowUtilisation(percent);
}

void CKontor::TakeOver(CKontor& giving) {
  // Order matters: the houses move first, and this office's list is rebuilt so that it has records
  // of each kind before the giving office's workers merge into them; the giving list is rebuilt
  // last, on its emptied houses.
  giving.m_Building.TransferAllHouses(m_Building);
  UpdateEnterprises();
  giving.m_Enterprises.MergeInto(m_Enterprises);
  giving.m_Store.MoveAllGoodsTo(m_Store);
  giving.UpdateEnterprises();
}

bool CKontor::Expropriate() {
  const CStadt* town = GetTownRecord();
  if (!town) return false;
  const CHaendlerHandle owner = GetOwner();
  const CHaendlerHandle player = GetPlayerHandle();
  CKontor* taker = nullptr;
  ForEachInTown(*town, [&](CKontor& office) {
    // The taker is the first office in the town that belongs neither to this owner nor to the
    // player.
    if (!(office.GetOwner() == owner) && !(office.GetOwner() == player)) taker = &office;
    return !taker;
  });
  if (!taker) return false;
  const int32_t E = m_Building.GetEnterprises();
  const int32_t R = m_Building.GetResidential();
  const int32_t W = m_Building.GetWarehouses() + m_Building.GetWarehousesPending();
  // A single building is never taken.
  if (E + R + W <= 1) return false;

  // A tenth of the buildings, drawn in turns from the enterprises, the houses and the
  // warehouses; the office keeps one warehouse.
  int32_t remaining = (E + R + W + 8) / 10;
  // Example: 25 buildings give (25 + 8) / 10 = 3 to take.
  int32_t e = 0, r = 0, w = 0;
  int32_t exhausted = 0;
  CRandom& random = GetWelt().GetRandom();
  for (int step = 0; remaining > 0; step = (step + 1) % 4) {
    // Each turn draws 1..remaining buildings for the next kind.
    int32_t t = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(remaining)) + 1;
    const auto take = [&](int32_t& taken, int32_t all) {
      // A kind that cannot give the whole draw gives what it has, and is counted as exhausted.
      if (taken + t <= all) {
        taken += t;
      } else {
        t = all - taken;
        taken = all;
        ++exhausted;
      }
    };
    switch (step) {
      case 0: take(e, E); break;
      case 1: take(r, R); break;
      case 2:
        // Warehouses stop one short of W, which includes those pending, so the office always keeps
        // one.
        if (w + t < W) {
          w += t;
        } else {
          t = w < W ? W - w - 1 : 0;
          w = std::max(W - 1, 0);
          ++exhausted;
        }
        break;
      default:
        t = 0;
        // The fourth step closes a round; when all three kinds were exhausted within it, the
        // drawing ends even if buildings are still owed.
        if (exhausted >= 3) remaining = 0;
        exhausted = 0;
        break;
    }
    remaining -= t;
  }
  m_Building.SellHouses(taker->GetHandle(), static_cast<uint32_t>(e), static_cast<uint32_t>(r),
                        static_cast<uint32_t>(w));
  UpdateEnterprises();
  taker->UpdateEnterprises();
  if (ITraderNews* news = GetTraderSeams().news) {
    // The owner's letter carries the number of buildings lost.
    news->SendLetter(43, owner, GetTown(), e + r + w);
    news->AddMessage(16, static_cast<int32_t>(GetTown().GetValue()), -1, -1);
  }
  return true;
}

void CKontor::WeeklyUpdate() {
  for (auto& figure : m_aiWeekly) {
    // This week's figure becomes last week's, and the new week starts at 0.
    figure[1] = figure[0];
    figure[0] = 0;
  }
}

int32_t CKontor::GetWeeklyFigure(uint32_t i, bool lastWeek) const {
  // An index out of range answers 0.
  return i < kWeeklyFigures ? m_aiWeekly[i][lastWeek ? 1 : 0] : 0;
}

int32_t CKontor::GetWorkRate(const CStadt& town) {
  // Example: wealth level 8 pays 16/20 of the base rate, level 5 pays 19/20.
  const int32_t level = town.GetWealthLevel();
  // Rich towns pay less for the same work.
  return level > 4 ? kBaseWorkRate * (24 - level) / 20 : kBaseWorkRate;
}

int64_t CKontor::Wages(const CStadt* town, uint32_t workers) {
  const int64_t rate = town ? GetWorkRate(*town) : kBaseWorkRate;
  // The rate is in 1/256 gold per worker; without a town the base rate applies.
  return rate * workers / 256;
}

// ---------------------------------------------------------------------------------------
// The day

void CKontor::DailyUpdate() {
  // The shortage mark covers one day only and is raised again during the enterprises' step.
  m_uShortage = 0;
  CHaendler* owner = GetOwnerRecord();
  if (owner && !owner->IsPlayer()) {
    SupplyFromTown();
    BuyBuildingMaterials();
  } else if (owner) {
    AutoTrade();
  }
  // The daily production and raw-material figures are cleared before the enterprises work, so they
  // hold today's values only.
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    m_Store.SetDailyProduction(g, 0);
    m_Store.SetDailyRawMaterials(g, 0);
  }
  m_auProductionCost.fill(0);
  m_Enterprises.DailyStep(*this);
  if (owner) {
    // Wages are booked as a deferred cost and rent as deferred income from the residents.
    owner->GetAccount().BookDeferred(Clamp32(-GetDailyWages()), CAccount::kWages);
    owner->GetAccount().BookDeferred(m_Building.GetResidents(), CAccount::kRent);
  }
  // The load is recomputed after all of the day's trades and production.
  m_Store.RecomputeLoad();
  if (owner && m_uShortage && GetOwner() == GetPlayerHandle())
    if (ITraderNews* news = GetTraderSeams().news) news->AddMessage(4, static_cast<int32_t>(GetTown().GetValue()), -1, -1);
}

// ---------------------------------------------------------------------------------------
// Save record

void CKontor::Save(MemStream& stream) const {
  m_Store.Save(stream);
  m_Enterprises.Save(stream);
  m_Building.Save(stream);
  for (uint8_t b : {m_uReservedA, m_uReservedB, m_uShortage, m_uReservedC}) stream.WriteU8(b);
  stream.WriteI32(m_iReserved);
  for (CFixed16 v : m_aAverage) stream.WriteI32(v.GetRaw());
  for (CFixed16 v : m_aWeaponAverage) stream.WriteI32(v.GetRaw());
  for (uint16_t v : m_auProductionCost) stream.WriteU16(v);
  for (const auto& figure : m_aiWeekly) {
    stream.WriteI32(figure[0]);
    stream.WriteI32(figure[1]);
  }
  stream.WriteU8(m_pSettings ? 1 : 0);
  // The trade settings follow only when a presence byte of 1 says so.
  if (!m_pSettings) return;
  for (const auto* values : {&m_pSettings->keep, &m_pSettings->minPrice, &m_pSettings->upTo, &m_pSettings->maxPrice})
    for (uint16_t v : *values) stream.WriteU16(v);
  stream.WriteU32(m_uBuyMask);
  stream.WriteU32(m_uSellMask);
  stream.WriteU8(m_uSettingsFlags);
}

void CKontor::Load(MemStream& stream, uint32_t version) {
  m_Store.Load(stream, version);
  m_Enterprises.Load(stream, version);
  m_Building.Load(stream, version);
  // An office answers for its own slot only: the chains find it by this handle.
  if (!(m_Building.GetOffice() == m_Self)) throw CLoadExeption(kSource, kLineWrongHandle);
  for (uint8_t* b : {&m_uReservedA, &m_uReservedB, &m_uShortage, &m_uReservedC}) *b = stream.ReadU8();
  m_iReserved = stream.ReadI32();
  for (CFixed16& v : m_aAverage) v = CFixed16::FromRaw(stream.ReadI32());
  for (CFixed16& v : m_aWeaponAverage) v = CFixed16::FromRaw(stream.ReadI32());
  for (uint16_t& v : m_auProductionCost) v = stream.ReadU16();
  for (auto& figure : m_aiWeekly) {
    figure[0] = stream.ReadI32();
    figure[1] = stream.ReadI32();
  }
  // Old settings are cleared first, so that a record saved without settings loads without them.
  m_pSettings.reset();
  m_uBuyMask = m_uSellMask = 0;
  m_uSettingsFlags = 0;
  const uint8_t settings = stream.ReadU8();
  // The presence byte must be 0 or 1; any other value means the stream is out of step.
  if (settings > 1) throw CLoadExeption(kSource, kLineBadSettingsByte);
  if (settings == 0) return;
  m_pSettings.reset(new (std::nothrow) STradeSettings);
  if (!m_pSettings) throw CLoadExeption(kSource, kLineNoSettings);
  for (auto* values : {&m_pSettings->keep, &m_pSettings->minPrice, &m_pSettings->upTo, &m_pSettings->maxPrice})
    for (uint16_t& v : *values) v = stream.ReadU16();
  m_uBuyMask = stream.ReadU32();
  m_uSellMask = stream.ReadU32();
  m_uSettingsFlags = stream.ReadU8();
}
