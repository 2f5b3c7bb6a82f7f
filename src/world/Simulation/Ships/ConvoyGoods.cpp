/*
 * Keeps the goods and arms a convoy carries, with their average purchase prices, and moves them
 * between the convoy, town markets, the owner's trading office and other convoys. m_nLoad counts
 * goods units plus 3 hold units per cannon, and every change that adds or removes either keeps it
 * in step; RecountLoad rebuilds it from scratch. Averages are 16.16 fixed-point gold, mixed by
 * piece count on each addition and cleared when a goods kind runs out. Market trades check the
 * town state and the owner's rights through TradingOwner, book money with the traders subsystem
 * and report through CTradeWatch. It also splits cargo among ships for losses, picks battle ships
 * by convoy type, and owns the lazily built automatic trade route, saved after the base record.
 */
#include "Simulation/Ships/ConvoyGoods.h"

#include <algorithm>
#include <limits>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"
#include "kestrand/Exception.h"

using namespace NGoods;

namespace {
// Counts are int16_t, so every sum is worked out in 64 bits and clamped to 0 to 32767 by ToCount.
constexpr int32_t kMaxCount = std::numeric_limits<int16_t>::max();

int16_t ToCount(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, 0, kMaxCount)); }

// The average after `added` pieces costing `totalRaw` (16.16 gold) joined `count` pieces at
// `average`: worked out in 32.32 and kept as 16.16.
CFixed16 MixAverage(CFixed16 average, int64_t count, int64_t totalRaw, int64_t added) {
  const int64_t pieces = count + added;
  if (pieces <= 0) return CFixed16();
  const int64_t raw = (int64_t{average.GetRaw()} * count + totalRaw) / pieces;
  return CFixed16::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, 0, std::numeric_limits<int32_t>::max())));
}

// Rounds half up: 12.5 gold (raw 819200) becomes 13.
int32_t WholeGold(CFixed16 average) { return (average.GetRaw() + 0x8000) >> 16; }

// Ammunition is the enum range from solid shot to chain shot. It is dealt in tens.
bool IsAmmunition(uint8_t kind) { return kind >= MASSIVKUGELN && kind <= KETTENKUGELN; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Queries

int64_t CConvoyGoods::FreeHold(int32_t addedHold) const {
  // Each cannon takes 3 hold units. The result can be negative when the hold is overfilled, and
  // addedHold tries the room a larger hold would give.
  int64_t used = 3 * int64_t{m_anArms[KANONEN]};
  for (int16_t units : m_anGoods) used += units;
  return int64_t{GetCargoCapacity()} + addedHold - used;
}

int16_t CConvoyGoods::GetFreeCapacity() const { return ToCount(FreeHold(0)); }

CFixed16 CConvoyGoods::GetExactAveragePrice(uint8_t goods) const {
  return goods < CARDWAREN ? m_afGoodsPrice[goods] : CFixed16();
}

int32_t CConvoyGoods::GetAveragePrice(uint8_t goods) const {
  return goods < CARDWAREN ? WholeGold(m_afGoodsPrice[goods]) : 0;
}

int32_t CConvoyGoods::GetArmsAveragePrice(uint8_t kind) const {
  return kind < CARDWEAPAMMO ? WholeGold(m_afArmsPrice[kind]) : 0;
}

// Ammunition room is rounded down to tens, so 37 free becomes 30. Room can be negative when the
// count is above kMaxArms.
int32_t CConvoyGoods::GetArmsRoom(uint8_t kind, int32_t n) const {
  if (kind >= CARDWEAPAMMO) return 0;
  int32_t room = kMaxArms - m_anArms[kind];
  if (IsAmmunition(kind)) room = room / 10 * 10;
  return std::min(n, room);
}

// Returns the load beyond the cannons as a share of the non-cannon hold, on a 0 to 256 scale. For
// example, capacity 100, 10 cannons (30) and load 65 give 35 × 256 / 70 = 128. A hold taken up
// wholly by cannons counts as full.
int32_t CConvoyGoods::GetLoadRatio() const {
  const int64_t c3 = 3 * int64_t{m_anArms[KANONEN]};
  const int64_t capacity = GetCargoCapacity();
  if (capacity == c3) return 256;
  return static_cast<int32_t>(std::clamp<int64_t>((m_nLoad - c3) * 256 / (capacity - c3), 0, 256));
}

// ---------------------------------------------------------------------------------------
// Free additions and removals

void CConvoyGoods::AddGoodsAtRawPrice(uint8_t goods, int32_t n, int64_t totalRaw) {
  if (goods >= CARDWAREN) return;
  // n is capped by the free hold, so a full hold adds nothing.
  n = std::min<int32_t>(n, GetFreeCapacity());
  if (n <= 0) return;
  m_afGoodsPrice[goods] = MixAverage(m_afGoodsPrice[goods], m_anGoods[goods], totalRaw, n);
  m_anGoods[goods] = ToCount(int64_t{m_anGoods[goods]} + n);
  m_nLoad = ToCount(int64_t{m_nLoad} + n);
}

void CConvoyGoods::AddGoodsAtPrice(uint8_t goods, int32_t n, int32_t totalPrice) {
  AddGoodsAtRawPrice(goods, n, int64_t{totalPrice} * CFixed16::kOne);
}

int32_t CConvoyGoods::RemoveGoods(uint8_t goods, int32_t n) {
  if (goods >= CARDWAREN) return 0;
  n = std::clamp<int32_t>(n, 0, m_anGoods[goods]);
  m_anGoods[goods] = static_cast<int16_t>(m_anGoods[goods] - n);
  // When n would take the load to zero or below, the load is rebuilt from the counts instead of
  // being subtracted.
  if (n < m_nLoad)
    m_nLoad = static_cast<int16_t>(m_nLoad - n);
  else
    RecountLoad();
  // An emptied kind loses its average, so the next purchase starts fresh.
  if (m_anGoods[goods] == 0) m_afGoodsPrice[goods] = CFixed16();
  return n;
}

int32_t CConvoyGoods::GetArmsFit(uint8_t kind, int32_t n, int32_t addedHold) const {
  if (kind >= CARDWEAPAMMO) return 0;
  // An overloaded hold has no room until the added hold covers the excess.
  return kind == KANONEN ? std::min({n, ToCount(FreeHold(addedHold)) / 3, GetArmsRoom(KANONEN, n)})
                         : GetArmsRoom(kind, n);
}

int32_t CConvoyGoods::AddArmsAtPrice(uint8_t kind, int32_t n, int32_t totalPrice) {
  if (n <= 0 || kind >= CARDWEAPAMMO) return 0;
  const int32_t added = GetArmsFit(kind, n);
  if (added <= 0) return 0;
  m_afArmsPrice[kind] = MixAverage(m_afArmsPrice[kind], m_anArms[kind], int64_t{totalPrice} * CFixed16::kOne, added);
  m_anArms[kind] = ToCount(int64_t{m_anArms[kind]} + added);
  // Only cannons change the load and are spread over the ships again; other arms take no hold.
  if (kind == KANONEN) {
    m_nLoad = ToCount(int64_t{m_nLoad} + 3 * int64_t{added});
    DistributeCannons(m_anArms[KANONEN]);
  }
  return added;
}

int32_t CConvoyGoods::RemoveArms(uint8_t kind, int32_t n) {
  if (kind >= CARDWEAPAMMO || n <= 0) return 0;
  const int32_t removed = std::min<int32_t>(n, m_anArms[kind]);
  m_anArms[kind] = static_cast<int16_t>(m_anArms[kind] - removed);
  if (kind == KANONEN) {
    m_nLoad = ToCount(int64_t{m_nLoad} - 3 * int64_t{removed});
    DistributeCannons(m_anArms[KANONEN]);
  } else if (kind == ENTERMESSER) {
    DistributeCutlasses(m_anArms[ENTERMESSER]);
  }
  return removed;
}

void CConvoyGoods::RecountLoad() {
  int64_t load = 3 * int64_t{m_anArms[KANONEN]};
  for (int16_t units : m_anGoods) load += units;
  m_nLoad = ToCount(load);
}

void CConvoyGoods::RecountCannons() {
  // The convoy's cannon count is rebuilt from the ships, then the load is rebuilt with it.
  m_anArms[KANONEN] = ToCount(SumCannons(kAllShips));
  RecountLoad();
}

void CConvoyGoods::TrimCargo() {
  // Each pass keeps of every goods its share of the hold; passes end when the cargo fits, or
  // when no goods are left to throw over (cannons alone may overfill the hold).
  while (m_nLoad > GetCargoCapacity()) {
    bool removed = false;
    for (uint8_t g = 0; g < CARDWAREN; ++g) {
      const int32_t d = m_anGoods[g];
      if (d <= 0 || m_nLoad <= 0) continue;
      // Shares are taken against the load as it shrinks within a pass. For example, capacity 100
      // with A 90 and B 60: A keeps 100×90/150 = 60, the load falls to 120, then B keeps
      // 100×60/120 = 50, leaving 110 for another pass.
      const int32_t keep = static_cast<int32_t>(int64_t{GetCargoCapacity()} * d / m_nLoad);
      removed = RemoveGoods(g, d - keep) > 0 || removed;
    }
    if (!removed) return;
  }
}

void CConvoyGoods::ClearCargo() {
  // Clearing the cargo also drops the automatic trade route.
  m_pAutoTradeRoute.reset();
  m_nLoad = 0;
  std::fill(std::begin(m_anGoods), std::end(m_anGoods), 0);
  std::fill(std::begin(m_anArms), std::end(m_anArms), 0);
  std::fill(std::begin(m_afGoodsPrice), std::end(m_afGoodsPrice), CFixed16());
  std::fill(std::begin(m_afArmsPrice), std::end(m_afArmsPrice), CFixed16());
}

void CConvoyGoods::InitAmmunition(bool random) {
  CRandom& generator = GetWelt().GetRandom();
  for (uint8_t kind : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) {
    // The random factor is 0 to 15, the fixed one 54. With 20 cannons the fixed value gives
    // 60×20/4 = 300 of each kind, and a random 0 gives 30.
    const int64_t x = random ? generator.Next() & 15 : 54;
    // Held within the counts' range instead of wrapping round.
    m_anArms[kind] = ToCount((x + 6) * m_anArms[KANONEN] / 4);
  }
}

void CConvoyGoods::FullyEquip() {
  // The crew is replaced by a full crew before any arms are counted.
  RemoveSailors(GetCrew());
  AddSailors(GetMaxCrew());
  // Cannons are topped up to the ship capacity as far as the free hold allows at 3 units each.
  const int32_t room = (GetCargoCapacity() - m_nLoad) / 3;
  const int32_t added = std::max(0, std::min<int32_t>(GetCannonCapacity() - m_anArms[KANONEN], room));
  m_anArms[KANONEN] = ToCount(int64_t{m_anArms[KANONEN]} + added);
  m_nLoad = ToCount(int64_t{m_nLoad} + 3 * int64_t{added});
  DistributeCannons(m_anArms[KANONEN]);
  const int32_t crew = GetMaxCrew();
  m_anArms[ENTERMESSER] = ToCount(crew);
  // A crew of up to 10 gets 2 muskets. A crew of 40 gets 4 plus a random 0 to 3.
  m_anArms[MUSKETEN] = ToCount(crew <= 10 ? 2 : crew / 10 + GetWelt().GetRandom().Next() % (crew / 10));
  m_anArms[MASSIVKUGELN] = ToCount(50 * int64_t{m_anArms[KANONEN]});
  m_anArms[STREUKUGELN] = m_anArms[KETTENKUGELN] = ToCount(30 * int64_t{m_anArms[KANONEN]});
}

void CConvoyGoods::MergeCargo(CConvoyGoods& other) {
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    const int32_t a = other.m_anGoods[g];
    if (a <= 0) continue;
    const int32_t b = m_anGoods[g];
    // The other convoy's average is weighted by its count, so mixing 10 pieces at 8 gold into 10
    // at 12 gives 10 gold. An empty kind here simply takes the other's average.
    m_afGoodsPrice[g] = b > 0 ? MixAverage(m_afGoodsPrice[g], b, int64_t{other.m_afGoodsPrice[g].GetRaw()} * a, a)
                              : other.m_afGoodsPrice[g];
    m_anGoods[g] = ToCount(int64_t{a} + b);
    m_nLoad = ToCount(int64_t{m_nLoad} + a);
    other.m_anGoods[g] = 0;
    other.m_afGoodsPrice[g] = CFixed16();
  }
  // The other convoy's cannons join the load at 3 units each, and the other convoy is left with
  // nothing.
  m_nLoad = ToCount(int64_t{m_nLoad} + 3 * int64_t{other.m_anArms[KANONEN]});
  other.m_nLoad = 0;
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) {
    const int32_t a = other.m_anArms[k];
    if (a <= 0) continue;
    const int32_t b = m_anArms[k];
    m_afArmsPrice[k] = b > 0 ? MixAverage(m_afArmsPrice[k], b, int64_t{other.m_afArmsPrice[k].GetRaw()} * a, a)
                             : other.m_afArmsPrice[k];
    m_anArms[k] = ToCount(int64_t{a} + b);
    other.m_anArms[k] = 0;
    other.m_afArmsPrice[k] = CFixed16();
  }
  // The sailors move with the cargo.
  const int32_t sailors = other.GetCrew();
  other.RemoveSailors(sailors);
  AddSailors(sailors);
}

// ---------------------------------------------------------------------------------------
// Trade at the market

CHaendlerHandle CConvoyGoods::TradingOwner(const CStadt& town, bool& allowed) const {
  const CHaendlerHandle owner = GetPresentOwner();
  // An ownerless convoy may always trade. An owner needs the right to trade in the town's nation.
  allowed = owner == CHaendlerHandle() || ShipTraders()->MayTradeInNation(owner, town.GetNation());
  return owner;
}

int32_t CConvoyGoods::BuyGoods(uint8_t goods, int32_t n) {
  CStadt* town = GetTown();
  if (goods >= CARDWAREN || n < 1 || !town || GetState() != SHIPSTATE_TOWN) return 0;
  bool allowed = false;
  const CHaendlerHandle owner = TradingOwner(*town, allowed);
  if (!allowed) return 0;
  const bool hasOwner = owner != CHaendlerHandle();
  // The amount is capped by the town's stock, then for settlers by the surplus (player) or spare
  // settlers (others), then by the free hold.
  n = std::min<int32_t>(n, town->GetGoods().GetUnits(goods));
  if (goods == SIEDLER && hasOwner)
    n = std::min(n, owner == ShipTraders()->GetPlayerHandle() ? town->GetSettlerSurplus() : town->GetSpareSettlers());
  n = std::min<int32_t>(n, GetFreeCapacity());
  if (n <= 0) return 0;
  int32_t price = 0;
  // Settlers and ownerless trades are not priced or booked.
  const bool priced = hasOwner && goods != SIEDLER;
  if (priced) {
    const CStadtHandle place = GetTownHandle();
    auto barrels = static_cast<int16_t>(n);
    // barrels is passed by reference and price is returned. When the owner's money falls short,
    // GetAffordableUnits lowers both to what the money buys.
    price = GetBuyPrice(goods, place, barrels, owner, GetConvoyHandle());
    const int32_t money = ShipTraders()->GetMoney(owner);
    if (money < price) GetAffordableUnits(goods, place, money, price, barrels, owner, GetConvoyHandle());
    n = barrels;
    if (n <= 0) return 0;
  }
  // The watch is opened before any stock or money moves and is closed with the units, their barrel
  // volume and the price.
  CTradeWatch watch({GetTownHandle(), GetConvoyHandle(), {}, owner, goods, true});
  if (priced) ShipTraders()->BookPurchase(owner, GetTownHandle(), goods, price, n);
  town->AlterGoods(goods, -n);
  if (goods == SIEDLER) town->UpdateSettlerFlags();
  // Unpriced additions mix in at 0 gold and lower the average.
  AddGoodsAtPrice(goods, n, price);
  watch.Done(n, int64_t{n} * NGoods::GetBarrelSize(), price);
  return n;
}

int32_t CConvoyGoods::SellGoods(uint8_t goods, int32_t n) {
  CStadt* town = GetTown();
  if (!town || GetState() != SHIPSTATE_TOWN || goods >= CARDWAREN || m_anGoods[goods] < 1 || n < 1) return 0;
  // Only as many units as the town's store can take are sold.
  const int32_t taken = town->GetGoods().GetFreeUnits(goods, n);
  if (taken <= 0) return 0;
  bool allowed = false;
  const CHaendlerHandle owner = TradingOwner(*town, allowed);
  if (!allowed) return 0;
  CTradeWatch watch({GetTownHandle(), GetConvoyHandle(), {}, owner, goods, false});
  // The goods leave the convoy before pricing; the sale price is taken for the amount actually
  // sold.
  const int32_t sold = RemoveGoods(goods, taken);
  int32_t price = 0;
  if (owner != CHaendlerHandle()) {
    // Settlers are booked with no money and skip the sale price.
    if (goods == SIEDLER) {
      ShipTraders()->BookSettlers(owner, GetTownHandle(), sold);
      town->AlterGoods(goods, sold);
      town->UpdateSettlerFlags();
      watch.Done(sold, int64_t{sold} * NGoods::GetBarrelSize(), 0);
      return sold;
    }
    price = GetSellPrice(goods, GetTownHandle(), static_cast<int16_t>(sold));
    ShipTraders()->BookSale(owner, GetTownHandle(), goods, price, sold);
  }
  town->AlterGoods(goods, sold);
  watch.Done(sold, int64_t{sold} * NGoods::GetBarrelSize(), price);
  return sold;
}

void CConvoyGoods::SellAll() {
  // Each kind is offered in full. Amounts the town cannot take stay aboard.
  for (uint8_t g = 0; g < CARDWAREN; ++g) SellGoods(g, m_anGoods[g]);
}

int32_t CConvoyGoods::BuyArms(uint8_t kind, int32_t n) {
  CStadt* town = GetTown();
  if (n < 1 || GetState() != SHIPSTATE_TOWN || kind >= CARDWEAPAMMO || !town) return 0;
  bool allowed = false;
  const CHaendlerHandle owner = TradingOwner(*town, allowed);
  if (!allowed) return 0;
  n = std::min<int32_t>(n, town->GetGoods().GetWeaponCount(kind));
  if (kind == KANONEN) {
    // Cannons are capped by the ships' cannon capacity and by 3 hold units each; ammunition is
    // capped to tens.
    n = std::max(0, std::min<int32_t>(n, GetCannonCapacity() - m_anArms[KANONEN]));
    if (GetFreeCapacity() < 3 * n) n = GetFreeCapacity() / 3;
  } else {
    n = GetArmsRoom(kind, n);
    if (IsAmmunition(kind)) n = n / 10 * 10;
  }
  if (n <= 0) return 0;
  int32_t price = 0;
  if (owner != CHaendlerHandle()) {
    price = GetWeaponBuyPrice(GetTownHandle(), kind, n);
    const int32_t money = ShipTraders()->GetMoney(owner);
    // When money falls short, n and price are lowered to what the owner can afford. The money is
    // booked before the arms are added.
    if (money < price) GetAffordableWeapons(GetTownHandle(), kind, money, n, price);
    if (n <= 0) return 0;
    ShipTraders()->Book(owner, -price, kCategoryPurchases);
  }
  const int32_t added = AddArmsAtPrice(kind, n, price);
  // The town loses only what the convoy actually took.
  town->GetGoods().AlterWeapons(kind, -added);
  return added;
}

int32_t CConvoyGoods::SellArms(uint8_t kind, int32_t n) {
  // Returns -1 for a bad kind or no town, 0 when not trading, and otherwise the count left aboard.
  if (kind >= CARDWEAPAMMO) return -1;
  if (n < 1) return 0;
  CStadt* town = GetTown();
  if (!town) return -1;
  if (GetState() != SHIPSTATE_TOWN) return 0;
  bool allowed = false;
  const CHaendlerHandle owner = TradingOwner(*town, allowed);
  if (!allowed) return 0;
  // The quote decides how many the town takes and what it pays; the owner is paid only if
  // something was sold.
  const SWeaponSale sale = QuoteWeaponSale(GetTownHandle(), kind, std::min<int32_t>(n, m_anArms[kind]));
  const int32_t sold = RemoveArms(kind, sale.count);
  if (owner != CHaendlerHandle() && sold > 0) ShipTraders()->Book(owner, sale.price, kCategorySales);
  town->GetGoods().AlterWeapons(kind, sold);
  return m_anArms[kind];
}

// ---------------------------------------------------------------------------------------
// The owner's trading office

int32_t CConvoyGoods::TakeFromKontor(uint8_t goods, int32_t n) {
  const CHaendlerHandle owner = GetPresentOwner();
  // Only market goods below kMarketGoods, for a present owner in town, can be taken from the
  // office.
  if (goods >= kMarketGoods || owner == CHaendlerHandle() || n < 1 || GetState() != SHIPSTATE_TOWN) return 0;
  IShipOffice* office = ShipTraders()->FindOffice(owner, GetTownHandle());
  if (!office) return 0;
  n = std::min<int32_t>({n, office->GetStore().GetUnits(goods), GetFreeCapacity()});
  if (n <= 0) return 0;
  // The goods keep the office's average price.
  const int32_t price = office->GetAveragePrice(goods) * n;
  office->RemoveGoodsUnits(goods, n);
  AddGoodsAtPrice(goods, n, price);
  return n;
}

int32_t CConvoyGoods::StoreGoods(uint8_t goods, int32_t n) {
  if (n < 1 || GetState() != SHIPSTATE_TOWN) return 0;
  const CHaendlerHandle owner = GetPresentOwner();
  // Only goods before SIEDLER can be stored. A missing owner or office throws instead of returning
  // 0.
  IShipOffice* office = goods < SIEDLER && owner != CHaendlerHandle() ? ShipTraders()->FindOffice(owner, GetTownHandle()) : nullptr;
  if (!office) throw CException(0, "CConvoyGoods::StoreGoods - bad parameters");
  const int32_t fits = office->GetStore().GetFreeUnits(goods, std::min<int32_t>(n, m_anGoods[goods]));
  // Priced before the goods leave: the last unit out clears the average.
  const int32_t average = GetAveragePrice(goods);
  const int32_t stored = RemoveGoods(goods, fits);
  if (stored > 0) office->AddGoodsUnitsWithPrice(goods, stored, average * stored);
  return stored;
}

int32_t CConvoyGoods::TakeArmsFromKontor(uint8_t kind, int32_t n) {
  const CHaendlerHandle owner = GetPresentOwner();
  if (n <= 0 || GetState() != SHIPSTATE_TOWN || kind >= CARDWEAPAMMO || owner == CHaendlerHandle()) return 0;
  IShipOffice* office = ShipTraders()->FindOffice(owner, GetTownHandle());
  if (!office) return 0;
  n = std::min<int32_t>(n, office->GetStore().GetWeaponCount(kind));
  if (kind == KANONEN)
    n = std::min({n, std::max(0, GetCannonCapacity() - m_anArms[KANONEN]), GetFreeCapacity() / 3});
  else
    n = GetArmsRoom(kind, n);
  if (n <= 0) return 0;
  // Arms keep the office's average weapon price, cut to whole gold.
  const int32_t added = AddArmsAtPrice(kind, n, office->GetAverageWeaponPrice(kind).ToInt() * n);
  office->GetStore().AlterWeapons(kind, -added);
  return added;
}

int32_t CConvoyGoods::StoreArms(uint8_t kind, int32_t n) {
  if (kind >= CARDWEAPAMMO) return 0;
  const CHaendlerHandle owner = GetPresentOwner();
  // Every refusal returns the count still aboard, as does success.
  if (n <= 0 || GetState() != SHIPSTATE_TOWN || !GetTown() || owner == CHaendlerHandle()) return m_anArms[kind];
  IShipOffice* office = ShipTraders()->FindOffice(owner, GetTownHandle());
  if (!office) return m_anArms[kind];
  const int32_t fits = office->GetStore().GetFreeWeapons(kind, std::min<int32_t>(n, m_anArms[kind]));
  // Ammunition moves in tens: room for 25 moves 20.
  const int32_t moved = IsAmmunition(kind) ? fits / 10 * 10 : fits;
  const int32_t average = GetArmsAveragePrice(kind);
  const int32_t stored = RemoveArms(kind, moved);
  if (stored > 0) office->AddWeaponsWithPrice(kind, stored, average * stored);
  return m_anArms[kind];
}

// ---------------------------------------------------------------------------------------
// Moves between the convoy and a town

int32_t CConvoyGoods::TakeGoodsFromTown(CStadtHandle townHandle, uint8_t goods, int32_t n) {
  CStadt* town = townHandle.Get();
  if (!town || goods >= CARDWAREN || n < 1) return 0;
  n = std::min<int32_t>(n, town->GetGoods().GetUnits(goods));
  const CHaendlerHandle owner = GetPresentOwner();
  // The same settler limits as in BuyGoods apply.
  if (goods == SIEDLER && owner != CHaendlerHandle())
    n = std::min(n, owner == ShipTraders()->GetPlayerHandle() ? town->GetSettlerSurplus() : town->GetSpareSettlers());
  n = std::min<int32_t>(n, GetFreeCapacity());
  if (n <= 0) return 0;
  town->AlterGoods(goods, -n);
  AddGoods(goods, n);
  return n;
}

int32_t CConvoyGoods::GiveGoodsToTown(CStadtHandle townHandle, uint8_t goods, int32_t n) {
  CStadt* town = townHandle.Get();
  if (!town || goods >= CARDWAREN || n < 1) return 0;
  const int32_t given = town->GetGoods().GetFreeUnits(goods, std::min<int32_t>(n, m_anGoods[goods]));
  if (given <= 0) return 0;
  town->AlterGoods(goods, given);
  if (goods == SIEDLER && GetPresentOwner() != CHaendlerHandle()) town->UpdateSettlerFlags();
  // The town is credited first; the count returned is what left the convoy.
  return RemoveGoods(goods, given);
}

int32_t CConvoyGoods::TakeArmsFromTown(CStadtHandle townHandle, uint8_t kind, int32_t n) {
  CStadt* town = townHandle.Get();
  if (!town || kind >= CARDWEAPAMMO || n < 1) return 0;
  n = std::min<int32_t>(n, town->GetGoods().GetWeaponCount(kind));
  if (IsAmmunition(kind)) n = n / 10 * 10;
  // Ammunition is cut to tens before the cannon and room limits are applied.
  if (kind == KANONEN) n = std::min({n, std::max(0, GetCannonCapacity() - m_anArms[KANONEN]), GetFreeCapacity() / 3});
  n = GetArmsRoom(kind, n);
  const int32_t added = AddArms(kind, n);
  town->GetGoods().AlterWeapons(kind, -added);
  return added;
}

int32_t CConvoyGoods::GiveArmsToTown(CStadtHandle townHandle, uint8_t kind, int32_t n) {
  CStadt* town = townHandle.Get();
  if (!town || kind >= CARDWEAPAMMO || n < 1) return 0;
  // Asking for more than is aboard gives everything, with ammunition cut to tens.
  if (n > m_anArms[kind]) n = IsAmmunition(kind) ? m_anArms[kind] / 10 * 10 : m_anArms[kind];
  const int32_t given = RemoveArms(kind, town->GetGoods().GetFreeWeapons(kind, n));
  town->GetGoods().AlterWeapons(kind, given);
  return given;
}

// ---------------------------------------------------------------------------------------
// Moves between two convoys

bool CConvoyGoods::MayTransferTo(const CConvoyGoods& other, bool& withPrice) const {
  // Same owner, same town and lying in a town: goods move with their average price.
  withPrice = GetOwner() == other.GetOwner() && GetTownHandle() == other.GetTownHandle() && GetTown() != nullptr;
  // Otherwise a move is allowed only between convoys in the same battle, and then goods arrive at
  // no cost.
  return withPrice || (!(GetBattle() == CBattleHandle()) && GetBattle() == other.GetBattle());
}

int32_t CConvoyGoods::TransferGoods(CConvoyGoods& other, uint8_t goods, int32_t n) {
  bool withPrice = false;
  if (goods >= CARDWAREN || &other == this || !MayTransferTo(other, withPrice)) return 0;
  n = std::min<int32_t>({n, m_anGoods[goods], other.GetFreeCapacity()});
  if (n <= 0) return 0;
  // The receiving convoy is filled first; the count returned is what left this convoy.
  other.AddGoodsAtRawPrice(goods, n, withPrice ? int64_t{m_afGoodsPrice[goods].GetRaw()} * n : 0);
  return RemoveGoods(goods, n);
}

int32_t CConvoyGoods::TransferArms(CConvoyGoods& other, uint8_t kind, int32_t n) {
  bool withPrice = false;
  if (kind >= CARDWEAPAMMO || &other == this || !MayTransferTo(other, withPrice)) return 0;
  n = std::min<int32_t>(n, m_anArms[kind]);
  // The limits are the receiving convoy's cannon capacity, free hold and arms room.
  if (kind == KANONEN)
    n = std::min({n, std::max(0, other.GetCannonCapacity() - other.m_anArms[KANONEN]), other.GetFreeCapacity() / 3});
  else
    n = other.GetArmsRoom(kind, n);
  if (n <= 0) return 0;
  const int32_t moved = RemoveArms(kind, n);
  other.AddArms(kind, moved);
  return moved;
}

// ---------------------------------------------------------------------------------------
// Ship shares

bool CConvoyGoods::GetShipShare(CSchiffHandle ship, int32_t (&out)[kShareCounts], bool clear) const {
  // Without clear the shares are added to what out already holds.
  if (clear) std::fill(std::begin(out), std::end(out), 0);
  const CSchiff* record = ship.Get();
  const bool belongs = record && HasShip(ship);
  // A convoy of one ship gives it everything and returns true even when the ship is not its own;
  // that ship then gets nothing.
  if (GetShipCount() < 2) {
    if (belongs) {
      for (uint8_t g = 0; g < CARDWAREN; ++g) out[g] += m_anGoods[g];
      for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) out[CARDWAREN + k] += m_anArms[k];
    }
    return true;
  }
  // A ship's usable hold is 2 × GetFass minus 3 per cannon. The sums are kept separately for
  // battle ships (sB) and the others (sN).
  const auto hold = [](const CSchiff& s) { return 2 * int64_t{s.GetFass()} - 3 * int64_t{s.GetCannons()}; };
  int64_t sB = 0, sN = 0;
  ForEachShip([&](const CSchiff& s) { (s.IsBattleShip() ? sB : sN) += hold(s); });
  if (!belongs) return false;

  int64_t goodsTotal = 0;
  for (int16_t units : m_anGoods) goodsTotal += units;
  if (sB + sN != 0 && goodsTotal > 0) {
    const int64_t l = hold(*record);
    int64_t m = 0;
    CFixed64 ratio;
    // The other ships are filled first; the battle ships share what is left.
    if (record->IsBattleShip()) {
      if (sN < goodsTotal && sB > 0) {
        // Battle ships share only the goods beyond sN, each in proportion to its hold over sB.
        m = (CFixed64::FromRaw(l * CFixed64::kOne / sB) * CFixed64::FromInt(static_cast<int32_t>(goodsTotal - sN))).GetHigh();
        ratio = CFixed64::FromRaw(m * CFixed64::kOne / goodsTotal);
      }
    } else if (sN < goodsTotal) {
      m = l;
      ratio = CFixed64::FromRaw(l * CFixed64::kOne / goodsTotal);
    } else if (sN > 0) {
      ratio = CFixed64::FromRaw(l * CFixed64::kOne / sN);
      m = (ratio * CFixed64::FromInt(static_cast<int32_t>(goodsTotal))).GetHigh();
    }
    const CFixed64 almostOne = CFixed64::FromQuotient(99, 100);
    for (uint8_t g = 0; g < CARDWAREN && m >= 1; ++g) {
      const int64_t t = m_anGoods[g];
      if (t < 1) continue;
      // Adding 0.99 rounds each kind up unless it is nearly whole. The share never exceeds the
      // kind's count, and the loop stops once m drops below 1.
      const int64_t w = std::min(t, int64_t{(ratio * CFixed64::FromInt(static_cast<int32_t>(t)) + almostOne).GetHigh()});
      out[g] += static_cast<int32_t>(w);
      m -= w;
    }
  }
  if (record->IsBattleShip() && GetCargoCapacity() > 0) {
    // Battle ships carry muskets and ammunition in proportion to their hold over the convoy's
    // capacity.
    const CFixed64 share = CFixed64::FromQuotient(2 * record->GetFass(), GetCargoCapacity());
    for (uint8_t k : {MUSKETEN, MASSIVKUGELN, STREUKUGELN, KETTENKUGELN})
      out[CARDWAREN + k] += (share * CFixed64::FromInt(m_anArms[k])).GetHigh();
  }
  // Cutlasses and cannons come from the ship itself and replace any earlier value.
  out[CARDWAREN + ENTERMESSER] = record->GetCutlasses();
  out[CARDWAREN + KANONEN] = record->GetCannons();
  return true;
}

CConvoyGoods::SLost CConvoyGoods::RemoveShipShare(CSchiffHandle ship) {
  SLost lost;
  int32_t share[kShareCounts];
  // If the ship does not belong to the convoy, the cleared share removes nothing.
  GetShipShare(ship, share, true);
  for (uint8_t g = 0; g < CARDWAREN; ++g) lost.goods += RemoveGoods(g, share[g]);
  // This loop relies on the arms enum running in order from cutlasses to chain shot.
  for (uint8_t k = ENTERMESSER; k <= KETTENKUGELN; ++k) RemoveArms(k, share[CARDWAREN + k]);
  if (CSchiff* record = ship.Get()) {
    lost.cannons = record->GetCannons();
    // The cannons are taken off the ship record, and their count is reported as lost.
    record->RemoveCannons(lost.cannons);
  }
  return lost;
}

// ---------------------------------------------------------------------------------------
// Battle ships and damage

void CConvoyGoods::PickBattleShips() {
  const int32_t cannons = m_anArms[KANONEN];
  const int32_t count = GetShipCount();
  switch (GetType()) {
    case CONVOY_AI_TRADER:
      ChooseTraderBattleShips();
      break;
    case CONVOY_PIRATE:
      // A pirate convoy of 3 or more ships keeps one ship out of battle, so 4 ships give 3 battle
      // ships.
      PickBattleShipsByStrength(count >= 3 ? count - 1 : kMaxBattleShips, cannons);
      break;
    case CONVOY_MILITARY:
    case CONVOY_TREASURE:
    case CONVOY_ISLAND_PIRATE:
    case CONVOY_MISSION:
    case CONVOY_BUCCANEER:
      PickBattleShipsByStrength(kMaxBattleShips, cannons);
      break;
    case CONVOY_TRANSPORT:
      // A transport uses half its ships, rounded up, so 5 give 3.
      PickBattleShipsByStrength((count + 1) / 2, cannons);
      break;
    default:
      break;
  }
}

void CConvoyGoods::RemoveSunkShips(int32_t sunk) {
  const CHaendlerHandle owner = GetPresentOwner();
  IShipNews* news = GetShipSeams().news;
  // Losses are reported only for the present player's convoy, outside a battle, when a news
  // service exists.
  const bool report = owner != CHaendlerHandle() && GetBattle() == CBattleHandle() &&
                      owner == ShipTraders()->GetPlayerHandle() && news;
  const CConvoyHandle self = GetConvoyHandle();
  for (int32_t i = 0; i < sunk; ++i) {
    CSchiff* ship = FindSunkShip();
    if (!ship) break;
    const CSchiffHandle handle = ship->GetHandle();
    const uint8_t type = ship->GetType();
    // The share is taken while the ship still belongs to the convoy, because GetShipShare gives
    // nothing for a foreign ship. The sailors are read before the ship is deleted.
    const SLost lost = RemoveShipShare(handle);
    const int32_t sailors = ship->GetSailors();
    RemoveShip(handle);
    RemoveSailors(sailors);
    if (report) news->SendShipLostLetter({self, type, lost.goods, lost.cannons, sailors});
    DeleteSchiff(handle);
  }
  // The final message depends only on whether any ship is left.
  if (report) news->AddMessage(GetShipCount() > 0 ? 7 : 37, static_cast<int32_t>(self.GetValue()), -1, -1);
  // After all ships are removed, the convoy's composition is updated and its cargo held to the new
  // capacity.
  UpdateComposition();
  ClampToCapacity();
}

// ---------------------------------------------------------------------------------------
// The automatic trade route

CConvoyGoods::CConvoyGoods() = default;

CConvoyGoods::~CConvoyGoods() = default;

CAutoTradeLogic* CConvoyGoods::GetAutoTradeRoute() {
  // The route is built on first request and only for kPlayerConvoy-type convoys; others get null.
  if (!m_pAutoTradeRoute && CConvoyEnlisted::GetType() == kPlayerConvoy)
    m_pAutoTradeRoute = std::make_unique<CAutoTradeLogic>(GetConvoyHandle());
  return m_pAutoTradeRoute.get();
}

void CConvoyGoods::DeactivateAutoTradeRoute() {
  if (m_pAutoTradeRoute) m_pAutoTradeRoute->SetActive(false, 0);
}

bool CConvoyGoods::HasActiveAutoTradeRoute() const { return m_pAutoTradeRoute && m_pAutoTradeRoute->IsActive(); }

uint32_t CConvoyGoods::StepAutoTradeRoute() {
  // Returns 0 when there is no route.
  return m_pAutoTradeRoute ? static_cast<uint32_t>(m_pAutoTradeRoute->Step()) : 0;
}

bool CConvoyGoods::AutoTradeRouteWantsRepair() const {
  return HasActiveAutoTradeRoute() && m_pAutoTradeRoute->WantsRepair();
}

void CConvoyGoods::NoteAutoTradeRepairCost(int32_t cost) {
  if (m_pAutoTradeRoute) m_pAutoTradeRoute->AddRepairCost(cost);
}

void CConvoyGoods::SwitchOffAutoTradeRoute(uint8_t reason) {
  if (m_pAutoTradeRoute) m_pAutoTradeRoute->SetActive(false, reason);
}

// ---------------------------------------------------------------------------------------
// Save record

void CConvoyGoods::Save(MemStream& stream) const {
  // The base record comes first, and the route flag and route record come last; Load reads the
  // same order.
  CConvoyEnlisted::Save(stream);
  stream.WriteI16(m_nLoad);
  for (int16_t units : m_anGoods) stream.WriteI16(units);
  for (int16_t count : m_anArms) stream.WriteI16(count);
  for (CFixed16 price : m_afGoodsPrice) stream.WriteU32(static_cast<uint32_t>(price.GetRaw()));
  for (CFixed16 price : m_afArmsPrice) stream.WriteU32(static_cast<uint32_t>(price.GetRaw()));
  stream.WriteU8(m_pAutoTradeRoute ? 1 : 0);
  if (m_pAutoTradeRoute) m_pAutoTradeRoute->Save(stream);
}

void CConvoyGoods::Load(MemStream& stream, uint32_t version) {
  CConvoyEnlisted::Load(stream, version);
  m_nLoad = stream.ReadI16();
  bool negative = m_nLoad < 0;
  // Every count is read before the check, so the stream position stays right until the throw.
  for (int16_t& units : m_anGoods) negative = (units = stream.ReadI16()) < 0 || negative;
  for (int16_t& count : m_anArms) negative = (count = stream.ReadI16()) < 0 || negative;
  for (CFixed16& price : m_afGoodsPrice) price = CFixed16::FromRaw(static_cast<int32_t>(stream.ReadU32()));
  for (CFixed16& price : m_afArmsPrice) price = CFixed16::FromRaw(static_cast<int32_t>(stream.ReadU32()));
  if (negative) throw CLoadExeption(kSource, kLineBadCount);
  // Any route left from earlier is dropped before the flag is read.
  m_pAutoTradeRoute.reset();
  const uint8_t route = stream.ReadU8();
  // The flag must be 0 or 1, and 1 is valid only for kPlayerConvoy-type convoys.
  if (route > 1 || (route == 1 && CConvoyEnlisted::GetType() != kPlayerConvoy)) throw CLoadExeption(kSource, kLineRoute);
  if (route == 1) {
    m_pAutoTradeRoute = std::make_unique<CAutoTradeLogic>(GetConvoyHandle());
    m_pAutoTradeRoute->Load(stream, version);
  }
}
