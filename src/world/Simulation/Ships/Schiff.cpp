/*
 * Holds ship records kept in a pool and the free functions that create, copy, delete and fix them
 * up. A ship's single place value names a convoy, a town or an island, and its handle type tells
 * which. Every move first calls Detach, so the ship leaves the previous place's list and scene
 * view. Then m_hPlace, the state, and the new place's list and view are set together. Owner links
 * are mirrored in the trader registry through ShipTraders. The after-load passes drop dangling
 * convoy links and recreate missing repair events.
 */
#include "Simulation/Ships/Schiff.h"

#include <algorithm>
#include <vector>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
// An out-of-range type reads 0 instead of indexing past the table, so every type rating of such a
// ship is zero.
uint8_t TypeValue(const uint8_t (&table)[CARDKLASSEN], uint8_t type) { return type < CARDKLASSEN ? table[type] : 0; }

CHarbour* IslandHarbour(CIslandHandle island) {
  IShipIslands* islands = GetShipSeams().islands;
  return islands ? islands->GetHarbour(island) : nullptr;
}

// The handle type of a place value. Callers compare it with each handle class's kType to tell a
// convoy, a town or an island apart.
uint8_t PlaceType(uint32_t place) { return NHandle::TypeOf(place); }

// The arms a ship keeps aboard outside a convoy.
constexpr uint8_t kArmsKept[] = {NGoods::KANONEN, NGoods::ENTERMESSER};
}  // namespace

// ---------------------------------------------------------------------------------------
// The record

void CSchiff::SetPresent(bool present) {
  if (present)
    m_nFlags |= kInUse;
  else
    m_nFlags &= static_cast<uint8_t>(~kInUse);
}

uint8_t CSchiff::GetFass() const { return TypeValue(ShipTypes().fass, m_nType); }
uint8_t CSchiff::GetHeal() const { return TypeValue(ShipTypes().heal, m_nType); }
uint8_t CSchiff::GetCrew() const { return TypeValue(ShipTypes().crew, m_nType); }
uint8_t CSchiff::GetGuns() const { return TypeValue(ShipTypes().guns, m_nType); }
uint8_t CSchiff::GetAgil() const { return TypeValue(ShipTypes().agil, m_nType); }
uint8_t CSchiff::GetVmax() const { return TypeValue(ShipTypes().vmax, m_nType); }
uint16_t CSchiff::GetGSpT() const { return m_nType < CARDKLASSEN ? ShipTypes().gspt[m_nType] : 0; }

// The owner is linked only if it is a present trader; otherwise the ship starts ownerless. The
// place starts as kNowhere, so the Detach in a following move has nothing to remove.
void CSchiff::Init(CHaendlerHandle owner, uint8_t type) {
  m_hOwner = CHaendlerHandle();
  if (IsPresentTrader(owner)) {
    m_hOwner = owner;
    ShipTraders()->AddShip(owner, m_hSelf);
  }
  m_nType = type;
  m_nFlags = kInUse;
  m_nMaxHull = m_nHull = m_nSails = int32_t{TypeValue(ShipTypes().heal, type)} << kHullShift;
  ClearShares();
  m_hCopyOf = CSchiffHandle();
  m_hPlace = kNowhere;
  m_nState = SHIPSTATE_UNPLACED;
}

CConvoyGoods* CSchiff::PlaceConvoy() const {
  return PlaceType(m_hPlace) == CConvoyHandle::kType ? FindConvoy(CConvoyHandle(m_hPlace)) : nullptr;
}

// A town is returned as its own harbour. An island's harbour is reached through the island seam
// and is null without it.
CHarbour* CSchiff::PlaceHarbour() const {
  switch (PlaceType(m_hPlace)) {
    case CStadtHandle::kType:
      return CStadtHandle(m_hPlace).Get();
    case CIslandHandle::kType:
      return IslandHarbour(CIslandHandle(m_hPlace));
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Places and owners

void CSchiff::Detach() {
  // The convoy case is tried first. A convoy only drops the ship if it still lists it, so a
  // half-built link does no harm. Shares and the placed and battle-ship flags are always cleared,
  // and the ship ends at kNowhere.
  if (CConvoyGoods* convoy = PlaceConvoy()) {
    if (convoy->HasShip(m_hSelf)) convoy->RemoveShip(m_hSelf);
  } else if (CHarbour* harbour = PlaceHarbour()) {
    // A ship lying there leaves the list and the view; otherwise it was for sale.
    if (harbour->GetShips().Remove(m_hSelf))
      harbour->RemoveShipEntry(m_hSelf);
    else if (PlaceType(m_hPlace) == CStadtHandle::kType)
      harbour->GetForSale().Remove(m_hSelf);
  }
  ClearShares();
  m_nFlags &= static_cast<uint8_t>(~(kPlaced | kBattleShip));
  m_hPlace = kNowhere;
}

void CSchiff::ReleaseOwner() {
  if (IsPresentTrader(m_hOwner)) ShipTraders()->RemoveShip(m_hOwner, m_hSelf);
  m_hOwner = CHaendlerHandle();
}

void CSchiff::SetOwner(CHaendlerHandle trader) {
  // Setting the current owner again does nothing, so the registry is not asked to add the ship
  // twice. A trader that is not present leaves the ship ownerless.
  if (trader == m_hOwner) return;
  ReleaseOwner();
  if (!IsPresentTrader(trader)) return;
  ShipTraders()->AddShip(trader, m_hSelf);
  m_hOwner = trader;
}

// Detach comes first, so the ship is listed at one place only. If the town does not resolve, the
// ship is left at kNowhere.
void CSchiff::LieInTown(CStadtHandle town) {
  Detach();
  CStadt* place = town.Get();
  if (!place) return;
  m_hPlace = town.GetValue();
  m_nState = SHIPSTATE_TOWN;
  place->GetShips().AddUnique(m_hSelf);
  place->AddShipEntry(m_hSelf);
}

void CSchiff::PutUpForSale(CStadtHandle town) {
  // A ship sold where it lay puts its men and guns ashore (a ship left there by its convoy
  // kept them aboard): the sailors to its owner's crews of the town; the arms the market buys
  // from the owner, as it buys the arms a convoy sells there.
  if (CStadt* place = town.Get(); place && GetConvoy() == CConvoyHandle() && GetTown() == town) {
    if (m_nSailors > 0) place->AddSailors(m_hOwner, m_nSailors);
    for (uint8_t kind : kArmsKept) {
      const SWeaponSale sale = QuoteWeaponSale(town, kind, ArmsAboard(kind));
      if (sale.count < 1) continue;
      // An ownerless ship still hands its arms to the market's stock, but the price is booked to
      // nobody.
      if (IsPresentTrader(m_hOwner)) ShipTraders()->Book(m_hOwner, sale.price, CConvoyGoods::kCategorySales);
      place->GetGoods().AlterWeapons(kind, sale.count);
    }
  }
  // A ship for sale has no owner and stays out of the view's list; only the sale list holds it.
  Detach();
  ReleaseOwner();
  CStadt* place = town.Get();
  if (!place) return;
  m_hPlace = town.GetValue();
  m_nState = SHIPSTATE_SALE;
  place->GetForSale().AddUnique(m_hSelf);
}

void CSchiff::LieAtIsland(CIslandHandle island) {
  Detach();
  CHarbour* harbour = IslandHarbour(island);
  if (!harbour) return;
  m_hPlace = island.GetValue();
  m_nState = SHIPSTATE_ISLAND;
  harbour->GetShips().AddUnique(m_hSelf);
  harbour->AddShipEntry(m_hSelf);
}

// Joining takes two passes. On the first pass the convoy does not list the ship yet, so the call
// only asks the convoy to add it. The second pass arrives through the convoy's callback and moves
// the ship over. If the convoy is missing and the ship claims to be in it, the ship is detached.
void CSchiff::JoinConvoy(CConvoyHandle convoy) {
  CConvoyGoods* target = FindConvoy(convoy);
  if (!target) {
    if (convoy.GetValue() == m_hPlace) Detach();
    return;
  }
  if (convoy.GetValue() == m_hPlace) return;
  if (!target->HasShip(m_hSelf)) {
    // The convoy adds the ship and calls back here with the ship in its list.
    target->AddShip(m_hSelf);
    return;
  }
  if (m_hPlace != kNowhere) Detach();
  // The ship takes the convoy's owner and state, so a convoy's ships agree with it on both.
  SetOwner(target->GetOwner());
  m_hPlace = convoy.GetValue();
  m_nState = target->GetState();
}

// ---------------------------------------------------------------------------------------
// States

bool CSchiff::StartRepair(uint32_t ticks) {
  // Only a ship lying in a town or at an island can start a repair. A ship in a convoy or for sale
  // is refused with false.
  if (m_nState != SHIPSTATE_TOWN && m_nState != SHIPSTATE_ISLAND) return false;
  // Without its event a repair could never end.
  IShipRepairs* repairs = GetShipSeams().repairs;
  if (!repairs) return false;
  repairs->CreateRepairEvent(m_hSelf, ticks);
  m_nState = m_nState == SHIPSTATE_TOWN ? SHIPSTATE_TOWNREP : SHIPSTATE_ISLANDREP;
  return true;
}

// Only a running repair is ended; any other state is left as it is.
void CSchiff::StopRepair() {
  if (m_nState == SHIPSTATE_TOWNREP) m_nState = SHIPSTATE_TOWN;
  if (m_nState == SHIPSTATE_ISLANDREP) m_nState = SHIPSTATE_ISLAND;
}

void CSchiff::SetFleeing() {
  if (m_nState == SHIPSTATE_BATTLE) m_nState = SHIPSTATE_FLIEHEN;
}

void CSchiff::SetBesieged() {
  if (m_nState == SHIPSTATE_BATTLE || m_nState == SHIPSTATE_FLIEHEN) m_nState = SHIPSTATE_BESIEGT;
}

void CSchiff::TakeConvoyState() {
  if (const CConvoyGoods* convoy = PlaceConvoy()) m_nState = convoy->GetState();
}

// ---------------------------------------------------------------------------------------
// Ratings

int32_t CSchiff::GetSpeedFactor() const {
  // The hull band is checked first. At hull 50 of 100, h = 500 exceeds 4*100, so the factor is 90.
  // In battle, sails of 30 give q = 120/100 = 1, which lowers it to 80. Sails under a quarter give
  // 70, and no sails at all give 60.
  const int64_t h = 10 * int64_t{m_nHull};
  const int64_t m = m_nMaxHull;
  int32_t factor = h > 6 * m ? 100 : h > 4 * m ? 90 : h > 2 * m ? 80 : 70;
  if (m_nState == SHIPSTATE_BATTLE) {
    if (m_nSails <= 0) return 60;
    // A ratio over a maximum hull of 0 is 0.
    const int64_t q = m > 0 ? 4 * int64_t{m_nSails} / m : 0;
    if (q == 0) return 70;
    if (q == 1) factor = std::min(factor, 80);
    if (q == 2) factor = std::min(factor, 90);
  }
  return factor;
}

// Integer division: a factor of 90 with vmax 12 gives 1080/100 = 10.
int32_t CSchiff::GetSpeed() const { return GetSpeedFactor() * GetVmax() / 100; }

float CSchiff::GetTypeRating() const {
  const SShipTypeTable& types = ShipTypes();
  return static_cast<float>(TypeValue(types.vmax, m_nType) * (TypeValue(types.agil, m_nType) + 100) *
                            TypeValue(types.vmin, m_nType)) *
         0.00018604651f;
}

float CSchiff::GetFirepower() const {
  if (m_nMaxHull <= 0) return 0.0f;
  return static_cast<float>(m_nCannons) * static_cast<float>(m_nMaxHull) * 0.5f / static_cast<float>(m_nMaxHull);
}

int32_t CSchiff::GetSize() const {
  if (m_nType == TYP_BONUSSCHIFF) return 0x3FFFFFFF;
  return int32_t{GetFass()} + GetHeal() + GetGuns();
}

// The nation comes from the first of these that resolves: the owner, the convoy, the town. If none
// resolves, the ship counts as a pirate.
uint8_t CSchiff::GetNation() const {
  if (IsPresentTrader(m_hOwner)) return ShipTraders()->GetNation(m_hOwner);
  if (const CConvoyGoods* convoy = PlaceConvoy()) return convoy->GetNation();
  if (PlaceType(m_hPlace) == CStadtHandle::kType)
    if (const CStadt* town = CStadtHandle(m_hPlace).Get()) return town->GetNation();
  return PIRATEN_NATION;
}

CConvoyHandle CSchiff::GetConvoy() const {
  return PlaceType(m_hPlace) == CConvoyHandle::kType ? CConvoyHandle(m_hPlace) : CConvoyHandle();
}

// Outside a convoy the raw place value is wrapped as a town handle unchanged, whatever kind of
// place it names.
CStadtHandle CSchiff::GetTown() const {
  if (PlaceType(m_hPlace) == CConvoyHandle::kType) {
    const CConvoyGoods* convoy = PlaceConvoy();
    return convoy ? convoy->GetTownHandle() : CStadtHandle();
  }
  return CStadtHandle(m_hPlace);
}

CIslandHandle CSchiff::GetIsland() const {
  if (PlaceType(m_hPlace) == CConvoyHandle::kType) {
    const CConvoyGoods* convoy = PlaceConvoy();
    return convoy ? convoy->GetIsland() : CIslandHandle();
  }
  return CIslandHandle(m_hPlace);
}

// Only a repair in a town has ticks left here; a repair at an island reads 0. An overdue event
// reads 1, never 0: with due 1000 the result is 10 at time 990 and 1 at time 1005.
uint32_t CSchiff::GetRepairTicksLeft() const {
  if (const CConvoyGoods* convoy = PlaceConvoy()) return convoy->GetRepairTicksLeft();
  if (m_nState != SHIPSTATE_TOWNREP) return 0;
  const IShipRepairs* repairs = GetShipSeams().repairs;
  uint32_t due = 0;
  if (!repairs || !repairs->FindRepairEvent(m_hSelf, due)) return 0;
  const uint32_t now = GetWelt().GetGameTime();
  return due > now ? due - now : 1;
}

// Arms aboard only have a sale value outside a convoy. They are priced at the town GetTown gives.
int32_t CSchiff::GetArmsSaleValue() const {
  if (GetConvoy() != CConvoyHandle()) return 0;
  int32_t value = 0;
  for (uint8_t kind : kArmsKept) value += QuoteWeaponSale(GetTown(), kind, ArmsAboard(kind)).price;
  return value;
}

uint8_t CSchiff::GetCaptainSkill() const {
  const CConvoyGoods* convoy = PlaceConvoy();
  const IShipCaptains* captains = GetShipSeams().captains;
  if (!convoy || !captains || !captains->Exists(convoy->GetCaptainHandle())) return 0;
  return captains->GetFirstSkillByte(convoy->GetCaptainHandle()) & 0x7F;
}

// ---------------------------------------------------------------------------------------
// Crew, arms and the battle-ship flag

int32_t CSchiff::ArmsAboard(uint8_t kind) const {
  return kind == NGoods::KANONEN ? m_nCannons : kind == NGoods::ENTERMESSER ? m_nCutlasses : 0;
}

// Only a ship lying in a town and not repairing keeps crew and arms. Each count is clamped into 0
// up to its type's room, so a negative count stores 0.
void CSchiff::KeepCrewAndArms(int32_t cannons, int32_t cutlasses, int32_t sailors) {
  if (PlaceType(m_hPlace) != CStadtHandle::kType || m_nState != SHIPSTATE_TOWN) return;
  const auto share = [](int32_t n, uint8_t most) { return static_cast<uint8_t>(std::clamp<int32_t>(n, 0, most)); };
  m_nCannons = share(cannons, GetGuns());
  m_nSailors = share(sailors, GetCrew());
  m_nCutlasses = share(cutlasses, kMostCutlasses);
}

// Outside a convoy the ship keeps no cannons. A negative pending count leaves the value unchanged;
// otherwise the count is capped by the guns: 35 pending on 20 guns stores 20. The two functions
// below follow the same rule.
void CSchiff::SetCannonsFromConvoy() {
  const CConvoyGoods* convoy = PlaceConvoy();
  if (!convoy) {
    m_nCannons = 0;
  } else if (convoy->GetPending() >= 0) {
    m_nCannons = static_cast<uint8_t>(std::min<int32_t>(GetGuns(), convoy->GetPending()));
  }
}

void CSchiff::SetSailorsFromConvoy() {
  const CConvoyGoods* convoy = PlaceConvoy();
  if (!convoy) {
    m_nSailors = 0;
  } else if (convoy->GetPending() >= 0) {
    m_nSailors = static_cast<uint8_t>(std::min<int32_t>(GetCrew(), convoy->GetPending()));
  }
}

void CSchiff::SetCutlassesFromConvoy() {
  const CConvoyGoods* convoy = PlaceConvoy();
  if (!convoy) {
    m_nCutlasses = 0;
  } else if (convoy->GetPending() >= 0) {
    m_nCutlasses = static_cast<uint8_t>(std::min<int32_t>(kMostCutlasses, convoy->GetPending()));
  }
}

// A negative count removes nothing, and the total never drops below 0. The convoy then recounts,
// so its total matches its ships.
void CSchiff::RemoveCannons(int32_t n) {
  CConvoyGoods* convoy = PlaceConvoy();
  if (!convoy) {
    m_nCannons = 0;
    return;
  }
  m_nCannons = static_cast<uint8_t>(std::max(0, m_nCannons - std::max(0, n)));
  convoy->RecountCannons();
}

// Both removals are capped at what is aboard. Only the cutlasses actually taken leave the convoy's
// arms: asking for 8 with 5 aboard takes 5.
void CSchiff::RemoveCrew(int32_t sailors, int32_t cutlasses) {
  CConvoyGoods* convoy = PlaceConvoy();
  if (!convoy) {
    m_nSailors = m_nCutlasses = 0;
    return;
  }
  m_nSailors = static_cast<uint8_t>(m_nSailors - std::clamp<int32_t>(sailors, 0, m_nSailors));
  convoy->RecountSailors();
  const int32_t taken = std::clamp<int32_t>(cutlasses, 0, m_nCutlasses);
  m_nCutlasses = static_cast<uint8_t>(m_nCutlasses - taken);
  convoy->RemoveArms(NGoods::ENTERMESSER, taken);
}

void CSchiff::SetBattleShip(bool on) {
  CConvoyGoods* convoy = PlaceConvoy();
  // Outside a convoy a ship never fights for one.
  if (!convoy) {
    m_nFlags &= static_cast<uint8_t>(~kBattleShip);
    return;
  }
  if (IsBattleShip() == on) return;
  const auto apply = [this, on] {
    if (on)
      m_nFlags |= kBattleShip;
    else
      m_nFlags &= static_cast<uint8_t>(~kBattleShip);
  };
  // A temporary convoy skips the state check and the limit on battle ships; its arms are only
  // shared out again.
  if (convoy->GetType() == CONVOY_TEMPORARY) {
    apply();
    convoy->RedistributeArms();
    return;
  }
  // The state check relies on the state order: a convoy past SHIPSTATE_ISLANDREP cannot change its
  // battle ships. Switching one on is also refused once the convoy holds kMaxBattleShips.
  if (convoy->GetState() > SHIPSTATE_ISLANDREP) return;
  if (on && convoy->CountBattleShips() >= CConvoyShips::kMaxBattleShips) return;
  apply();
  convoy->RedistributeArms();
  if (convoy->GetState() == SHIPSTATE_GUARD) convoy->CheckGuardPost();
}

// ---------------------------------------------------------------------------------------
// Save record

void CSchiff::Save(MemStream& stream) const {
  // The flags are always written, the rest only for a present ship, and the fields only when a
  // type is set. Load reads in exactly this order.
  stream.WriteU8(m_nFlags);
  if (!IsPresent()) return;
  m_hSelf.MemoryWrite(stream);
  stream.WriteU8(m_nType);
  if (m_nType == kNoType) return;
  m_hOwner.MemoryWrite(stream);
  m_hCopyOf.MemoryWrite(stream);
  stream.WriteU32(m_hPlace);
  stream.WriteI32(m_nMaxHull);
  stream.WriteI32(m_nHull);
  stream.WriteI32(m_nSails);
  stream.WriteI32(m_nState);
  stream.WriteU8(m_nCannons);
  stream.WriteU8(m_nSailors);
  stream.WriteU8(m_nCutlasses);
}

// The flags are read before the record is reset, so the reset cannot lose them. The reset clears
// the fields left from an earlier record. A type outside the table throws instead of loading.
void CSchiff::Load(MemStream& stream, uint32_t) {
  const uint8_t flags = stream.ReadU8();
  *this = CSchiff();
  m_nFlags = flags;
  if (!IsPresent()) return;
  m_hSelf.MemoryRead(stream);
  m_nType = stream.ReadU8();
  if (m_nType == kNoType) return;
  if (m_nType >= CARDKLASSEN) throw CLoadExeption(kSource, kLineBadType);
  m_hOwner.MemoryRead(stream);
  m_hCopyOf.MemoryRead(stream);
  m_hPlace = stream.ReadU32();
  m_nMaxHull = stream.ReadI32();
  m_nHull = stream.ReadI32();
  m_nSails = stream.ReadI32();
  m_nState = stream.ReadI32();
  m_nCannons = stream.ReadU8();
  m_nSailors = stream.ReadU8();
  m_nCutlasses = stream.ReadU8();
}

// ---------------------------------------------------------------------------------------
// The pool

CSchiffHandle CreateSchiff(CStadtHandle town, CHaendlerHandle owner, uint8_t type) {
  if (type >= CARDKLASSEN) return CSchiffHandle();
  CShipPool* pool = GetShipPool();
  if (!pool) throw CException(0, "CreateSchiff - no ship pool");
  const CSchiffHandle handle = pool->Insert();
  CSchiff* ship = handle.Get();
  if (!ship) return CSchiffHandle();
  ship->Init(owner, type);
  if (town.Get()) ship->LieInTown(town);
  return handle;
}

// The value is taken in whole thousands: 4500 gives 4. A type is a candidate only if it can be
// built at all and its band contains that number. One candidate is then drawn at random.
CSchiffHandle CreateSchiffForIsland(CIslandHandle island, uint32_t value) {
  // The bands of island values (in thousands, taken as a byte) in which each type is built.
  struct SBand {
    uint8_t lower, upper;
    bool ever;
  };
  static constexpr SBand kBands[CARDKLASSEN] = {
      {0, 0, true},   {0, 0, true},     {0, 0, true},     {0, 0, true},   {0, 255, true}, {255, 255, true},
      {0, 0, false},  {1, 255, true},   {1, 255, true},   {4, 255, true}, {4, 255, true}, {255, 255, true},
      {2, 255, true}, {2, 255, true},   {4, 255, true},   {0, 0, false},  {0, 0, false},  {0, 0, false}};
  const auto d = static_cast<uint8_t>(value / 1000);
  uint8_t candidates[CARDKLASSEN];
  uint32_t count = 0;
  for (uint8_t t = 0; t < CARDKLASSEN; ++t) {
    if (!kBands[t].ever || d < kBands[t].lower || d > kBands[t].upper) continue;
    candidates[count++] = t;
    // The pirates' own bark weighs three times.
    if (t == TYP_PIRATENBARKE)
      for (int extra = 0; extra < 2 && count < CARDKLASSEN; ++extra) candidates[count++] = t;
  }
  const uint8_t type = candidates[GetWelt().GetRandom().Next() % count];
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), type);
  if (CSchiff* record = ship.Get()) record->LieAtIsland(island);
  return ship;
}

// Nations beyond SPANIEN always get a sloop. A small ship is one of the types 0 to 3; a large one
// comes from the nation's row.
uint8_t RandomShipTypeForNation(uint8_t nation, bool small) {
  if (nation > SPANIEN) return TYP_SCHALUPPE;
  static constexpr uint8_t kLarge[4][4] = {{5, 7, 8, 10}, {5, 7, 8, 9}, {5, 7, 6, 8}, {5, 7, 8, 11}};
  const uint32_t pick = GetWelt().GetRandom().Next() % 4;
  return small ? static_cast<uint8_t>(pick) : kLarge[nation][pick];
}

// The owner link and the place are undone before the slot is freed, so no list keeps the handle.
void DeleteSchiff(CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  if (!record) return;
  record->ReleaseOwner();
  record->Detach();
  GetShipPool()->Remove(ship);
}

// The copy starts at kNowhere with no owner-registry entry and points back to the original through
// m_hCopyOf. Of the original's flags it keeps those outside the low three bits, and it is marked
// in use.
CSchiffHandle CopyForTakeOver(CSchiffHandle ship) {
  const CSchiff* original = ship.Get();
  if (!original) return CSchiffHandle();
  // Taken by value first: making the copy may move every record of the pool.
  const CSchiff from = *original;
  const CSchiffHandle handle = GetShipPool()->Insert();
  CSchiff* copy = handle.Get();
  if (!copy) return CSchiffHandle();
  copy->m_nHull = from.m_nHull;
  copy->m_nSails = from.m_nSails;
  copy->m_nMaxHull = from.m_nMaxHull;
  copy->m_nState = from.m_nState;
  copy->m_nCannons = from.m_nCannons;
  copy->m_nCutlasses = from.m_nCutlasses;
  copy->m_nSailors = from.m_nSailors;
  copy->m_hOwner = from.m_hOwner;
  copy->m_nType = from.m_nType;
  copy->m_hCopyOf = ship;
  copy->m_hPlace = CSchiff::kNowhere;
  copy->m_nFlags = static_cast<uint8_t>(CSchiff::kInUse | (from.m_nFlags & 0xF8));
  return handle;
}

namespace {
// The live ships of the pool, newest first; taken as handles, so that the steps may change
// the pool.
std::vector<CSchiffHandle> LiveShips() {
  std::vector<CSchiffHandle> ships;
  CShipPool* pool = GetShipPool();
  if (!pool) return ships;
  for (CSchiff* ship = pool->First(); ship; ship = pool->Next(ship->GetHandle()))
    if (ship->IsPresent()) ships.push_back(ship->GetHandle());
  return ships;
}
}  // namespace

// A ship whose convoy is gone, or no longer lists it, is detached and left at kNowhere.
void RepairShipPoolAfterLoad() {
  for (CSchiffHandle handle : LiveShips()) {
    CSchiff* ship = handle.Get();
    if (!ship || PlaceType(ship->GetPlace()) != CConvoyHandle::kType) continue;
    const CConvoyGoods* convoy = FindConvoy(ship->GetConvoy());
    if (!convoy || !convoy->HasShip(handle)) ship->Detach();
  }
}

// A repairing ship without an event gets a new one of kRestoredRepairTicks. A convoy ship in a
// town repair is left out, because its remaining time is read from the convoy.
void RestoreShipRepairEvents() {
  IShipRepairs* repairs = GetShipSeams().repairs;
  if (!repairs) return;
  for (CSchiffHandle handle : LiveShips()) {
    const CSchiff* ship = handle.Get();
    if (!ship) continue;
    const bool repairing = ship->GetState() == SHIPSTATE_ISLANDREP ||
                           (ship->GetState() == SHIPSTATE_TOWNREP && PlaceType(ship->GetPlace()) != CConvoyHandle::kType);
    uint32_t due = 0;
    if (repairing && !repairs->FindRepairEvent(handle, due))
      repairs->CreateRepairEvent(handle, CSchiff::kRestoredRepairTicks);
  }
}
