/*
 * Runs one convoy: its reset and set-up, its reactions as a map object, the values derived from
 * its ships, a chain of mission packets, its sailing orders, the computer's choice of targets and
 * next orders, mission tasks, its part in battles, crew and ship transfers, and its save record.
 * Most orders come down to SailTo, which takes the convoy out of a harbour or an island and sets
 * its course, and StarteFahrtZu, which adds the town bookkeeping for traders and transports.
 * m_hAttackTarget, m_hTradeDestTown, m_nNotBefore and the m_nTask fields are shared by the order,
 * target and task methods, and each of them reads or clears the others' values. Every Init method
 * starts with BeginSetUp, so a reused convoy never keeps the fields of its last life. Load must
 * read the fields in exactly the order Save writes them.
 */
#include "Simulation/Konvoi.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

using namespace NGoods;

// One signal for all convoys, made on first use; MarkVisible emits it with the handle of the
// convoy that has just come into sight.
sigc::signal<void(CConvoyHandle)>& GetConvoyVisibleSignal() {
  static sigc::signal<void(CConvoyHandle)> signal;
  return signal;
}

namespace {
// Game clock and world random source; each NextRandom call moves the world's random sequence on.
uint32_t Now() { return GetWelt().GetGameTime(); }
uint32_t NextRandom() { return GetWelt().GetRandom().Next(); }
// A handle counts as set when its index is not the no-index marker, whether or not the object it
// names still exists.
bool IsSet(CStadtHandle town) { return town.GetIndex() != NHandle::kNoIndex; }
bool IsSet(CConvoyHandle convoy) { return convoy.GetIndex() != NHandle::kNoIndex; }

// Only the two pirate types count here; callers that also honour CONVOY_FLAG_PIRATE test that flag
// separately.
bool IsPirate(int32_t type) { return type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE; }

// The trader's player data gets made when the trader is the human player without one.
void CreatePlayerData(CHaendlerHandle trader) {
  // A handle that no longer resolves does nothing.
  if (CHaendler* record = trader.Get()) record->CreatePlayerData();
}

// The trade convoys of a town were changed: its goods under way are counted again.
void RecountUnderWay(CStadtHandle town) {
  // A handle that no longer resolves does nothing.
  if (CStadt* place = town.Get()) place->UpdateTransAmounts();
}

// Handles of the ships in place order (taken first: the steps may change the convoy).
uint32_t ShipHandles(const CConvoyShips& convoy, CSchiffHandle (&out)[CConvoyShips::kMaxShips]) {
  // Empty slots are skipped, so the first n entries of out are valid and in slot order, and the
  // remaining entries are left untouched.
  uint32_t n = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy.GetShip(i)) out[n++] = ship->GetHandle();
  return n;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CKonvoi::CKonvoi(CConvoyHandle self) : m_Self(self) { Reset(); }

// The packet chain is owned through unique_ptr links, and FreePackets takes it apart.
CKonvoi::~CKonvoi() { FreePackets(); }

void CKonvoi::FreePackets() {
  // One link at a time, so that freeing never recurses.
  while (m_pPackets) m_pPackets = std::move(m_pPackets->next);
  // The count is reset so that AddPacket's cap of kMaxPackets starts again from zero.
  m_nPackets = 0;
}

void CKonvoi::Reset() {
  // Every flag bit is cleared, including the registration, patrol counter and hunted bits that
  // other methods test.
  ClearConvoyFlags(0xFFFFFFFF);
  ClearCargo();
  m_nPatrolValue = 0;
  m_hAttackTarget = CConvoyHandle();
  m_nArrivalTick = 0;
  // 255 is the harbour wait a fresh convoy starts with; SetHarbourDelay and LendToViceroy
  // overwrite it before a repair starts.
  m_nHarbourWait = 255;
  m_nHarbourPhase = kNoPhase;
  m_nSpecialValue = 0;
  FreePackets();
  m_nNameIndex = kNoName;
  // A trade order that already exists is kept allocated and only reset, so AccessTradeOrder later
  // finds the same object.
  if (m_pTradeOrder) m_pTradeOrder->Reset();
  m_hTradeDestTown = CStadtHandle();
  m_nTradeBits = 0;
  m_nTaskKind = kTaskNone;
  m_nTradeState = kNoTradeState;
  // All 64 bits set; Save writes them as two 32-bit halves.
  m_nBuccaneerTowns = ~uint64_t{0};
  m_hTaskConvoy = CConvoyHandle();
  m_nTaskEnd = 0;
  m_nTaskNation = kNoNation;
  m_nTaskRadius = kDefaultTaskRadius;
}

void CKonvoi::BeginSetUp() {
  Reset();
  // Reset leaves the storm tick and the not-before tick alone, so only a new set-up clears them,
  // together with the special value and arrival tick.
  m_nSpecialValue = m_nArrivalTick = m_nLastStormTick = m_nNotBefore = 0;
}

void CKonvoi::InitHarbourPhase() {
  // A computer trader lying in a town starts at phase 0 and one at sea at phase 3; both pirate
  // types and treasure convoys always start at 3, and every other type at 0.
  switch (Type()) {
    case CONVOY_AI_TRADER:
      m_nHarbourPhase = GetTown() ? 0 : 3;
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
    case CONVOY_TREASURE:
      m_nHarbourPhase = 3;
      break;
    default:
      m_nHarbourPhase = 0;
      break;
  }
}

void CKonvoi::CreateCaptain() {
  // Without a captains service no captain is set and the convoy keeps the one it had.
  if (IShipCaptains* captains = GetShipSeams().captains) SetCaptain(captains->CreateForConvoy(m_Self));
}

// ---------------------------------------------------------------------------------------
// The map object

void CKonvoi::OnStorm(CUnwetterHandle, int32_t damage) {
  // Mission convoys ignore storms entirely; even the storm tick stays unchanged.
  if (Type() == CONVOY_MISSION) return;
  m_nLastStormTick = Now();
  // A harmless storm only records its tick.
  if (damage <= 0) return;
  ApplyHullDamage(damage);
  if (GetShipCount() > 0) return;
  // Nothing left afloat: its next step at sea deletes it.
  TakeOffChart();
  LeaveTown();
}

void CKonvoi::MarkVisible() {
  // Read before SetSeen, so that a convoy already marked in this tick is not announced twice.
  const bool markedBefore = GetSeen() != 0;
  SetSeen(1);
  // Announced once, when it is first seen after a tick out of sight.
  if (!markedBefore && GetSeenBefore() == 0) GetConvoyVisibleSignal().emit(m_Self);
}

int32_t CKonvoi::GetSpeed() const {
  // The ships' speeds are their types' top speeds in knots; the chart takes the convoy's in
  // 256ths of a knot (the shown speed rounds it back).
  const uint32_t slowest = ComputeSpeed();
  // ComputeSpeed's all-ones answer gives speed 0, and ComputeArrivalTime and GetDisplaySpeed treat
  // that as standing still.
  return slowest == 0xFFFFFFFF ? 0 : static_cast<int32_t>(slowest * kSpeedScale);
}

// ---------------------------------------------------------------------------------------
// The whole convoy

uint8_t CKonvoi::GetNation() const {
  const uint8_t nation = GetNationByte();
  // Nation bytes up to the pirate nation are used as stored, except that a military convoy chasing
  // a convoy of the present human player shows as pirate.
  if (nation <= PIRATEN_NATION) {
    const CKonvoi* target = m_hAttackTarget.Get();
    const CHaendlerHandle player = PresentPlayerHandle();
    if (Type() == CONVOY_MILITARY && target && IsPresentTrader(player) && target->GetOwner() == player)
      return PIRATEN_NATION;
    return nation;
  }
  const CHaendlerHandle owner = GetPresentOwner();
  // Above that range the present owner's nation is used; with no present owner the convoy counts
  // as pirate.
  return owner == CHaendlerHandle() ? uint8_t{PIRATEN_NATION} : ShipTraders()->GetNation(owner);
}

uint32_t CKonvoi::GetRepairTicksLeft() const {
  const int32_t state = GetState();
  // The harbour wait counts as repair time only in the town and island repair states; in every
  // other state it reads 0.
  return state == SHIPSTATE_TOWNREP || state == SHIPSTATE_ISLANDREP ? m_nHarbourWait : 0;
}

void CKonvoi::RedistributeArms() {
  // Cannons, sailors and cutlasses are spread over the ships first, and only then are the totals
  // and load counted again.
  DistributeCannons(GetArmsAmount(KANONEN));
  DistributeSailors();
  DistributeCutlasses(GetArmsAmount(ENTERMESSER));
  UpdateComposition();
}

void CKonvoi::UpdateComposition() {
  RecomputeTotals();
  RecountLoad();
  // The target mask follows the type: pirates from their island's hostility, military from its
  // nation's wars and the player's standing, peaceful types attack nothing; any other type keeps
  // its mask.
  switch (Type()) {
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      SetTargetMaskFromIsland(GetOwnerIsland());
      break;
    case CONVOY_MILITARY:
      SetTargetMaskForNation(GetNationByte());
      break;
    case CONVOY_AI_TRADER:
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
      SetTargetMask(0);
      break;
    default:
      break;
  }
}

void CKonvoi::ClampToCapacity() {
  // Crew, then cannons, then cargo are cut to what the ships hold; once cannons are removed they
  // are spread again so no ship keeps more than fits.
  if (GetCrew() > GetMaxCrew()) RemoveSailors(GetCrew() - GetMaxCrew());
  if (GetArmsAmount(KANONEN) > GetCannonCapacity()) {
    RemoveArms(KANONEN, GetArmsAmount(KANONEN) - GetCannonCapacity());
    DistributeCannons(GetArmsAmount(KANONEN));
  }
  if (GetLoad() > GetCargoCapacity()) TrimCargo();
}

void CKonvoi::DeleteConvoy() { CConvoyCreate::DeleteKonvoi(m_Self); }

// The pirate flag makes a convoy of any type report itself as CONVOY_PIRATE; Type() still gives
// the stored type.
int32_t CKonvoi::GetType() const { return (GetConvoyFlags() & CONVOY_FLAG_PIRATE) ? int32_t{CONVOY_PIRATE} : Type(); }

uint8_t CKonvoi::GetFlagNation() const {
  const CHaendlerHandle owner = GetPresentOwner();
  // An owned convoy flies its owner's nation; unowned pirates, by type or by flag, fly 8; all
  // others fly none.
  if (owner != CHaendlerHandle()) return ShipTraders()->GetNation(owner);
  if (IsPirate(Type()) || (GetConvoyFlags() & CONVOY_FLAG_PIRATE)) return 8;
  return kNoNation;
}

int32_t CKonvoi::GetDisplaySpeed() const {
  if (!IsOnChart() || (GetVelocityX() == 0 && GetVelocityY() == 0)) return 0;
  // Rounds 256ths of a knot to the nearest knot: a speed of 2688 gives (2688 + 128) / 256 = 11.
  return (GetSpeed() + 128) / 256;
}

// ---------------------------------------------------------------------------------------
// Packets

bool CKonvoi::AddPacket(const CMissionPacket& packet) {
  // A full chain, or a packet whose destination and extra match one already held, is refused; type
  // is not part of this test, so two types for the same pair never coexist.
  if (m_nPackets >= kMaxPackets) return false;
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get())
    if (p->destination == packet.destination && p->extra == packet.extra) return false;
  // Only the three data fields are copied, and the copy goes to the head of the chain.
  auto copy = std::make_unique<CMissionPacket>();
  copy->destination = packet.destination;
  copy->type = packet.type;
  copy->extra = packet.extra;
  copy->next = std::move(m_pPackets);
  m_pPackets = std::move(copy);
  ++m_nPackets;
  return true;
}

bool CKonvoi::RemovePacket(uint32_t destination, uint8_t extra) {
  // Walking the links themselves lets the head and an inner packet be unlinked the same way; only
  // the first match is removed.
  for (std::unique_ptr<CMissionPacket>* link = &m_pPackets; *link; link = &(*link)->next) {
    if ((*link)->destination != destination || (*link)->extra != extra) continue;
    *link = std::move((*link)->next);
    --m_nPackets;
    return true;
  }
  return false;
}

bool CKonvoi::HasPacket(uint32_t destination, uint8_t type, uint8_t extra) const {
  // Unlike the duplicate test in AddPacket, this also requires the type to match.
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get())
    if (p->destination == destination && p->type == type && p->extra == extra) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// Fields

void CKonvoi::ClearPlayerNotBefore() {
  // Only player convoys have the pause cleared here; for all others the call does nothing.
  if (Type() == CONVOY_PLAYER) m_nNotBefore = 0;
}

void CKonvoi::SetTraderStartByte(uint8_t value) {
  // Ignored unless the convoy is a computer trader.
  if (Type() == CONVOY_AI_TRADER) m_nTraderStart = value;
}

CConvoyTradeOrder& CKonvoi::AccessTradeOrder() {
  // The order is made on first access; Load also creates it this way when the record holds one.
  if (!m_pTradeOrder) m_pTradeOrder = std::make_unique<CConvoyTradeOrder>();
  return *m_pTradeOrder;
}

void CKonvoi::ClearTradeDestTown() {
  // The order must have let go of its town before the destination town can be cleared, or this
  // throws.
  if (m_pTradeOrder && IsSet(m_pTradeOrder->GetTown())) throw CException(0, "CKonvoi::ClearTradeDestTown");
  m_hTradeDestTown = CStadtHandle();
}

void CKonvoi::ClampTradeOrder() {
  if (!m_pTradeOrder) return;
  // Each ordered amount is capped at the goods of that kind on board; amounts already within reach
  // stay.
  for (uint8_t g = 0; g < CARDWAREN; ++g)
    if (m_pTradeOrder->GetAmount(g) > GetGoods(g)) m_pTradeOrder->SetAmount(g, GetGoods(g));
}

uint8_t CKonvoi::GetTransportPhase() const {
  // Only transport and treasure convoys report their harbour phase; all others report kNoPhase.
  return Type() == CONVOY_TRANSPORT || Type() == CONVOY_TREASURE ? m_nHarbourPhase : kNoPhase;
}

void CKonvoi::SetHarbourDelay(uint32_t ticks) {
  // Only a convoy lying in a town, in town or guard state, takes the delay; StartRepair then
  // counts down the wait set here.
  if (!GetTown() || (GetState() != SHIPSTATE_TOWN && GetState() != SHIPSTATE_GUARD)) return;
  m_nHarbourWait = ticks;
  StartRepair();
}

// ---------------------------------------------------------------------------------------
// Target masks and towns

void CKonvoi::SetTargetMaskFromIsland(CIslandHandle island) {
  IShipIslands* islands = GetShipSeams().islands;
  const bool exists = islands && islands->GetHarbour(island);
  // Without an islands service, or for an island without a harbour, the convoy attacks all;
  // otherwise the low six bits of the island's hostility form the mask.
  SetTargetMask(exists ? uint16_t(islands->GetHostility(island) & 0x3F) : kAttackAll);
}

void CKonvoi::SetTargetMaskForNation(uint8_t nation) {
  uint16_t mask = kAttackPirates;
  const CHaendlerHandle player = PresentPlayerHandle();
  if (player != CHaendlerHandle()) {
    const uint8_t level = ShipTraders()->GetRepLevel(player, nation);
    // A human player whose standing with this nation is at level 0 is always the target, and at
    // level 1 on one draw in five; this replaces the pirate mask rather than adding to it, and a
    // random number is drawn only at level 1.
    if (level == 0 || (level == 1 && NextRandom() % 5 == 1)) mask = kAttackPlayer;
  }
  IShipNations* nations = GetShipSeams().nations;
  if (nation <= SPANIEN && nations && nations->Exists(nation)) {
    std::vector<CConvoyHandle> military;
    std::vector<CStadtHandle> towns;
    nations->GetConvoys(nation, IShipNations::kMilitary, military);
    nations->GetTowns(nation, towns);
    // Strong means more than 1.2 military convoys per town: 7 convoys for 5 towns gives 70 > 60,
    // while 6 gives 60 > 60, which is false.
    const bool strong = military.size() * 10 > towns.size() * 12;
    for (uint8_t i = 0; i <= SPANIEN; ++i) {
      if (!nations->IsAtWar(nation, i)) continue;
      // Each nation up to SPANIEN at war with this one gets its bit, and a strong nation also gets
      // the same bit shifted by kStrongShift.
      mask = static_cast<uint16_t>(mask | (1u << i));
      if (strong) mask = static_cast<uint16_t>(mask | (1u << (i + kStrongShift)));
    }
  }
  SetTargetMask(mask);
}

CStadtHandle CKonvoi::FindNearestBaseTown(uint8_t nation) const {
  CStadtHandle best, first;
  int32_t bestDistance = std::numeric_limits<int32_t>::max();
  bool found = false;
  // The first existing town is kept as a fallback; among this nation's seats the nearest by
  // squared distance wins, and on a tie the earlier town stays.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (!town) return;
    if (!IsSet(first)) first = handle;
    if (town->GetNation() != nation || !town->HasFlags(NTownFlags::kSeat)) return;
    const int32_t d = GetPos().DistanceSq(town->GetPos());
    if (!found || d < bestDistance) {
      best = handle;
      bestDistance = d;
      found = true;
    }
  });
  // With no seat of that nation the first town is returned, and with no towns at all the default
  // handle.
  return found ? best : first;
}

int32_t CKonvoi::DistanceSqTo(CConvoyHandle other) const {
  const CKonvoi* o = other.Get();
  // Any convoy not at sea, or a missing one, counts as kFarAway, so AI_SetAttackTarget never picks
  // it.
  if (!o || GetState() != SHIPSTATE_ONSEA || o->GetState() != SHIPSTATE_ONSEA) return kFarAway;
  return GetPos().DistanceSq(o->GetPos());
}

// ---------------------------------------------------------------------------------------
// Orders

bool CKonvoi::SailTo(CMapPos pos) {
  const CStadtHandle fromTown = GetTownHandle();
  bool leftHarbour = false;
  // Only harbour states are left from here; at sea the course is just replaced, and any state not
  // listed refuses the order.
  switch (GetState()) {
    case SHIPSTATE_ONSEA:
      break;
    case SHIPSTATE_TOWN:
    case SHIPSTATE_TOWNREP:
    case SHIPSTATE_GUARD:
      // Cut to capacity before the readiness check, so excess crew, cannons or cargo do not by
      // themselves hold the convoy in port.
      ClampToCapacity();
      if (!CheckReadyToSail()) return false;
      // A landing skips the readiness check and leaves directly.
      [[fallthrough]];
    case SHIPSTATE_LANDUNG: {
      CStadt* town = fromTown.Get();
      SetAtSea();
      if (town && !IsOnChart() && !GetCourse()) {
        const IShipTowns* towns = GetShipSeams().towns;
        // A convoy off the chart with no course takes the town's start direction, or 0 without a
        // towns service.
        SetHeading(towns ? towns->GetStartDirection(fromTown) : 0);
      }
      // Off the chart it sets out from the town.
      ShowOnMap(town && !IsOnChart() ? town : nullptr);
      // Clamped again once at sea, since SetAtSea and ShowOnMap run after the first cut.
      ClampToCapacity();
      leftHarbour = true;
      break;
    }
    case SHIPSTATE_ISLANDREP:
      if (!CheckReadyToSail()) return false;
      [[fallthrough]];
    case SHIPSTATE_ISLAND: {
      const CIslandHandle island = GetIsland();
      IShipIslands* islands = GetShipSeams().islands;
      SetAtSea();
      if (islands && islands->GetHarbour(island)) {
        // The low three bits of the island's flags give the heading out.
        if (!IsOnChart() && !GetCourse()) SetHeading(islands->GetFlags(island) & 0x7);
        PlaceAt(islands->GetPosition(island));
      }
      ShowOnMap(nullptr);
      ClampToCapacity();
      leftHarbour = true;
      break;
    }
    default:
      return false;
  }
  // A new course ends any chase.
  m_hAttackTarget = CConvoyHandle();
  SetCourseTo(pos);
  if (Type() == CONVOY_PLAYER) {
    IShipCaptains* captains = GetShipSeams().captains;
    // Player convoys train the captain only when they actually leave a harbour, and always get a
    // new arrival time.
    if (leftHarbour && captains && captains->Exists(GetCaptainHandle())) captains->TrainDeparture(GetCaptainHandle());
    ComputeArrivalTime();
  }
  if (leftHarbour)
    if (IShipMissions* missions = GetShipSeams().missions) missions->TriggerConvoyLeaveTown(m_Self, fromTown);
  return true;
}

void CKonvoi::EnlistWith(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place) return;
  // A convoy is listed once, also when its order and destination are the same town.
  if (!place->GetIncomingConvoys().Contains(m_Self)) AddToTradeConvoys(town);
  // The goods under way are counted again even when the convoy was already listed.
  RecountUnderWay(town);
}

void CKonvoi::DelistFrom(CStadtHandle town) {
  CStadt* place = town.Get();
  // Nothing is removed or counted again for a town the convoy is not listed with.
  if (!place || !place->GetIncomingConvoys().Contains(m_Self)) return;
  RemoveFromTradeConvoys(town);
  RecountUnderWay(town);
}

bool CKonvoi::StarteFahrtZu(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place) throw CException(0, "CKonvoi::StarteFahrtZu - Bad city handle");
  // Asked to go where it already lies, the convoy enters the town again with phase 0 and reports
  // no voyage.
  if (GetTownHandle() == town) {
    m_nHarbourPhase = 0;
    EnterTown(town);
    return false;
  }
  // A failed departure, such as a failed readiness check, leaves all town bookkeeping as it was.
  if (!SailTo(place->GetPos())) return false;
  if (Type() == CONVOY_AI_TRADER) {
    const CStadtHandle orderTown = m_pTradeOrder ? m_pTradeOrder->GetTown() : CStadtHandle();
    // A computer trader may only head for its order's town, where it is listed at once, or for its
    // trade destination; any other town throws.
    if (IsSet(orderTown) && orderTown == town)
      EnlistWith(town);
    else if (!(m_hTradeDestTown == town))
      throw CException(0, "CKonvoi::StarteFahrtZu - Invalid destination town for CONVOY_AI_TRADER!");
    // The destination listing happens once per registration, through kFlagRegistered.
    if (!(GetConvoyFlags() & kFlagRegistered)) {
      EnlistWith(m_hTradeDestTown);
      SetConvoyFlags(kFlagRegistered);
    }
  } else if (Type() == CONVOY_TRANSPORT) {
    // A transport's destination is simply the town it heads for.
    m_hTradeDestTown = town;
    EnlistWith(town);
  }
  return true;
}

bool CKonvoi::SailToIsland(CIslandHandle island) {
  // Pirates reset their harbour phase even when the island turns out to have no harbour.
  if (IsPirate(Type())) m_nHarbourPhase = 0;
  IShipIslands* islands = GetShipSeams().islands;
  if (!islands || !islands->GetHarbour(island)) return false;
  return SailTo(islands->GetPosition(island));
}

void CKonvoi::SailRoute(const CPosList& waypoints) {
  // From any harbour state the convoy first sails for the first way-point; an empty list there
  // does nothing.
  switch (GetState()) {
    // Wherever it lies, it first leaves for the first way-point.
    case SHIPSTATE_TOWN:
    case SHIPSTATE_TOWNREP:
    case SHIPSTATE_LANDUNG:
    case SHIPSTATE_GUARD:
    case SHIPSTATE_ISLAND:
    case SHIPSTATE_ISLANDREP:
      if (waypoints.GetCount() == 0) return;
      SailTo(waypoints[0]);
      break;
    default:
      break;
  }
  // If it could not leave, as when it is not ready, the route is dropped.
  if (GetState() != SHIPSTATE_ONSEA) return;
  SetCourseVia(waypoints);
  ComputeArrivalTime();
  // A route given by hand ends any automatic trade route.
  DeactivateAutoTradeRoute();
}

void CKonvoi::ComputeArrivalTime() {
  const int64_t length = GetCourse() ? GetCourse()->Length() : 0;
  const int64_t speed = GetSpeed();
  // With length 100 and speed 2560: 100 * 65536 / (2560 * 39) = 65 ticks; a convoy that does not
  // move gets length * 65536 ticks.
  const int64_t ticks = speed != 0 ? (length * 65536) / (speed * 39) : length * 65536;
  // The sum is cut to 32 bits like the game clock.
  m_nArrivalTick = static_cast<uint32_t>(static_cast<int64_t>(Now()) + ticks);
}

bool CKonvoi::CheckReadyToSail() {
  const int32_t state = GetState();
  // At sea or landing nothing is checked.
  if (state == SHIPSTATE_ONSEA || state == SHIPSTATE_LANDUNG) return true;
  uint32_t problems = 0;
  if (GetMorale().Get() < CFixed16::FromInt(1)) problems |= kProblemMorale;
  bool damaged = false, sailorsOver = false, cannonsOver = false;
  ForEachShip([&](const CSchiff& ship) {
    // The limit is 26/256 of the hull, with the division first: a hull of 1000 gives 3 * 26 = 78,
    // so below about a tenth counts as damaged.
    if (ship.GetHull() < (ship.GetMaxHull() / 256) * 26) {
      // The first damaged ship sets kProblemDamaged, and every later one sets kProblemMoreDamaged.
      problems |= damaged ? kProblemMoreDamaged : kProblemDamaged;
      damaged = true;
    }
    sailorsOver = sailorsOver || ship.GetSailors() > ship.GetCrew();
    cannonsOver = cannonsOver || ship.GetCannons() > ship.GetGuns();
  });
  // Single ships over their own limits are evened out, which is not a problem by itself; only the
  // convoy's totals below count.
  if (sailorsOver) DistributeSailors();
  if (cannonsOver) DistributeCannons(GetArmsAmount(KANONEN));
  if (GetCrew() > GetMaxCrew()) problems |= kProblemCrew;
  if (GetArmsAmount(KANONEN) > GetCannonCapacity()) problems |= kProblemCannons;
  if (GetLoad() > GetCargoCapacity()) problems |= kProblemCargo;
  if (problems == 0) return true;
  const CHaendlerHandle player = PresentPlayerHandle();
  IWorldQuestions* questions = GetWorldServices().questions;
  // The question is asked only outside a tick, and only for the present human player's own convoy
  // without an automatic route; the order fails in every case.
  if (questions && !GetSynchronisation().IsInTick() && player != CHaendlerHandle() && GetOwner() == player &&
      !HasActiveAutoTradeRoute())
    questions->AddQuestion(kNotReadyQuestion, m_Self.GetValue(), problems, 0xFFFFFFFF);
  return false;
}

void CKonvoi::SetAttackTarget(CConvoyHandle target) {
  const CKonvoi* t = target.Get();
  // Player attacks need a visible convoy of another owner; a convoy cannot attack itself.
  if (!t || t == this || t->GetSeen() == 0 || t->GetOwner() == GetOwner()) return;
  DeactivateAutoTradeRoute();
  m_hAttackTarget = target;
}

void CKonvoi::AI_SetAttackTarget(CConvoyHandle target) {
  // Computer attacks need the target at sea and within kAttackRangeSq; both convoys must be at
  // sea, see DistanceSqTo.
  if (!target.Get() || DistanceSqTo(target) >= kAttackRangeSq) return;
  DeactivateAutoTradeRoute();
  m_hAttackTarget = target;
}

bool CKonvoi::AI_ConsiderTarget(CConvoyHandle other) {
  CKonvoi* o = other.Get();
  // Protected convoys are never chosen.
  if (!o || o == this || (o->GetConvoyFlags() & CONVOY_FLAG_PROTECTED)) return false;
  const uint32_t now = Now();
  // A convoy's pause after a battle or flight is over once its not-before tick lies in the past.
  const bool ownPast = m_nNotBefore < now;
  const bool otherPast = o->m_nNotBefore < now;
  const int64_t ownSpeed = GetSpeed(), otherSpeed = o->GetSpeed();
  // A faster convoy can only be caught while it comes closer.
  const bool catchable = otherSpeed <= ownSpeed || IsApproaching(*o);
  // Nearly as fast means at least nine tenths: own 1000 and other 900 gives 9000 >= 9000, which
  // holds.
  const bool nearlyAsFast = otherSpeed * 10 >= ownSpeed * 9;
  const uint8_t otherNation = o->GetNationByte();
  // Only nation bytes 0 to 15 can be in the 16-bit mask; any higher nation never matches.
  const bool maskHoldsNation = otherNation < 16 && (GetTargetMask() & (1u << otherNation));
  const int32_t ownCannons = GetArmsAmount(KANONEN), otherCannons = o->GetBattleCannons();
  const auto take = [&] {
    m_hAttackTarget = other;
    return true;
  };
  const bool force = (GetConvoyFlags() & CONVOY_FLAG_FORCE_ATTACK) != 0;
  // With a task, a convoy past its pause, or any convoy when attack is forced, must be the task's
  // convoy or of the task's nation; otherwise the choice falls through to the type rules below.
  if (m_nTaskKind != kTaskNone && (otherPast || force)) {
    if (!(other == m_hTaskConvoy) && otherNation != m_nTaskNation) return false;
    // A stay task only takes convoys inside its circle around the centre.
    if (m_nTaskKind == kTaskStay &&
        o->GetPos().DistanceSq(m_TaskCentre) > int32_t{m_nTaskRadius} * m_nTaskRadius)
      return false;
    if (force) return take();
    if (nearlyAsFast && !catchable) return false;
    return take();
  }
  const int32_t otherType = o->Type();
  const bool hunted = (GetConvoyFlags() & kFlagHunted) != 0;
  if (IsPirate(Type())) {
    switch (otherType) {
      case CONVOY_PLAYER:
        // Pirates attack a player only from an unhunted pirate convoy of the roaming type, and
        // only with more cannons.
        if (Type() == CONVOY_ISLAND_PIRATE || hunted || otherCannons >= ownCannons) return false;
        if (o->GetPresentOwner() == CHaendlerHandle() || !catchable) return false;
        return take();
      case CONVOY_AI_TRADER:
        // Computer traders are taken only if their nation is in the mask, their pause is over and
        // they have fewer cannons.
        if (!maskHoldsNation || hunted || !otherPast || otherCannons >= ownCannons) return false;
        if (nearlyAsFast && !catchable) return false;
        return take();
      case CONVOY_MILITARY:
      case CONVOY_BUCCANEER: {
        // Flight: four times the distance away on the far side.
        m_hAttackTarget = CConvoyHandle();
        // Reports true although no target is set; the pause keeps the pirate from choosing again
        // for 256 ticks.
        m_nNotBefore = now + 256;
        // From (100,100) fleeing a convoy at (90,100): (10,0) * 4 + (100,100) = (140,100), then
        // moved onto sea.
        CMapPos away = GetPos() - o->GetPos();
        away *= 4;
        away += GetPos();
        SailTo(MoveOntoSea(away));
        SetConvoyFlags(kFlagFleeing);
        return true;
      }
      default:
        return false;
    }
  }
  if (Type() != CONVOY_MILITARY) return false;
  switch (otherType) {
    case CONVOY_PLAYER: {
      const CHaendlerHandle player = PresentPlayerHandle();
      // A military convoy attacks a player only when either pause is over and the player's
      // standing with its nation is at level 0.
      if (!(ownPast || otherPast) || player == CHaendlerHandle()) return false;
      if (ShipTraders()->GetRepLevel(player, GetNationByte()) != 0 || otherCannons >= ownCannons) return false;
      // Fighting strength is cannons doubled, capped by crew: 20 cannons and 30 men give 30
      // against 10 cannons and 50 men giving 20, so the attack goes on.
      if (std::min(2 * ownCannons, int32_t{GetCrew()}) <= std::min(2 * otherCannons, int32_t{o->GetCrew()})) return false;
      if (!catchable) return false;
      return take();
    }
    case CONVOY_AI_TRADER:
      if (GetSeen() == 0 || !maskHoldsNation || !(ownPast || otherPast)) return false;
      return take();
    case CONVOY_PIRATE:
      if (!ownPast || !catchable) return false;
      // The pirate is marked hunted, so it stops attacking players and traders itself.
      o->SetConvoyFlags(kFlagHunted);
      return take();
    case CONVOY_MILITARY: {
      if (!(GetConvoyFlags() & kFlagMayAttackMilitary) || otherNation > 8 || !ownPast) return false;
      // Tests mask bit 7 + nation always, and bit nation too while this convoy is seen; only
      // nations up to 8 are considered.
      const uint32_t tested = (128u + (GetSeen() != 0 ? 1u : 0u)) << otherNation;
      if (!(GetTargetMask() & tested)) return false;
      return take();
    }
    case CONVOY_ISLAND_PIRATE:
      if (!ownPast || !otherPast || !catchable) return false;
      o->SetConvoyFlags(kFlagHunted);
      return take();
    default:
      return false;
  }
}

void CKonvoi::AI_MilitaryNextOrder() {
  const uint8_t nation = GetNationByte();
  // The mask is refreshed on every order, so changed wars and standing take effect here.
  SetTargetMaskForNation(nation);
  if (GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP) {
    SailTo(RandomMapEdgePos(GetPos()));
    return;
  }
  if (GetConvoyFlags() & kFlagReform) {
    // A reforming convoy heads for its nation's nearest seat, or for the first town when it has
    // none.
    m_hTradeDestTown = FindNearestBaseTown(nation);
    if (m_hTradeDestTown.Get()) StarteFahrtZu(m_hTradeDestTown);
    return;
  }
  // A set destination other than the town it lies in is pursued further.
  if (const CStadt* dest = m_hTradeDestTown.Get(); dest && !(m_hTradeDestTown == GetTownHandle())) {
    if (dest->GetNation() == nation) {
      StarteFahrtZu(m_hTradeDestTown);
      return;
    }
    // A foreign town is approached to 40 units off its harbour.
    if (GetPos().DistanceSq(dest->GetPos()) > 2499) {
      StarteFahrtZu(m_hTradeDestTown);
      ShortenCourseBy(40);
      return;
    }
  }
  m_hTradeDestTown = CStadtHandle();
  // Away from its order town, or with none, it sails home, first choosing a home of its own nation
  // if needed.
  if (!(GetOrderTown() == GetTownHandle()) || !IsSet(GetOrderTown())) {
    const CStadt* home = GetOrderTown().Get();
    if (!home || home->GetNation() != nation) EnsureOrderTown(nation);
    if (GetOrderTown().Get()) StarteFahrtZu(GetOrderTown());
    return;
  }
  // At home: every fifth time a strong nation sends it against an enemy town.
  uint32_t patrols = (((GetConvoyFlags() & kPatrolMask) >> kPatrolShift) + 1) & 0x7;
  const auto storePatrols = [this](uint32_t value) {
    ClearConvoyFlags(kPatrolMask);
    SetConvoyFlags((value << kPatrolShift) & kPatrolMask);
  };
  storePatrols(patrols);
  // From 4 to 5 the counter asks: a strong nation that finds an enemy town sends the convoy there
  // and resets; a weak one only resets; a strong one with no enemy town keeps counting.
  if (patrols >= 5) {
    IShipNations* nations = GetShipSeams().nations;
    const bool strong = nation <= SPANIEN && nations && nations->Exists(nation) && nations->GetStrength(nation) != 0;
    if (strong) {
      const CStadtHandle enemy = PickEnemyTownForNation(nation);
      if (enemy.Get()) {
        StarteFahrtZu(enemy);
        ShortenCourseBy(40);
        storePatrols(0);
        return;
      }
    } else {
      storePatrols(0);
    }
  }
  // Otherwise it patrols to a town picked from its home town.
  m_hTradeDestTown = PickPatrolTown(GetTownHandle());
  if (m_hTradeDestTown.Get()) StarteFahrtZu(m_hTradeDestTown);
}

void CKonvoi::ChooseEscortShips() {
  switch (Type()) {
    case CONVOY_PLAYER:
      LimitBattleShips();
      break;
    case CONVOY_AI_TRADER:
      ChooseTraderBattleShips();
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      // Pirates of more than two ships pass 1 as the second argument, smaller pirate convoys 0.
      MarkBattleShipsByCannons(GetArmsAmount(KANONEN), GetShipCount() > 2 ? 1 : 0);
      break;
    case CONVOY_MILITARY:
    case CONVOY_TREASURE:
    case CONVOY_BUCCANEER:
      MarkBattleShipsByCannons(GetArmsAmount(KANONEN), 0);
      break;
    case CONVOY_TRANSPORT:
      EnsureBattleShip();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Mission tasks

void CKonvoi::SetMTaskAttack(CConvoyHandle convoy) {
  // The old course is dropped before the task is set.
  ClearCourse();
  m_nTaskKind = kTaskAttack;
  // A target out of range is not taken; the task then has no target and its next CheckMTaskExpired
  // ends it.
  AI_SetAttackTarget(convoy);
  // Attack tasks never end by time.
  m_nTaskEnd = 0xFFFFFFFF;
}

void CKonvoi::SetMTaskCircle(CMapPos centre, int16_t radius, CConvoyHandle convoy, uint8_t nation, uint32_t end) {
  ClearCourse();
  // A radius of zero or less takes kCircleTaskRadius.
  const int16_t r = radius <= 0 ? kCircleTaskRadius : radius;
  // When no circle course can be set the task ends, with the old course already gone.
  if (!SetCourseCircle(centre, r)) {
    m_nTaskKind = kTaskNone;
    return;
  }
  m_nTaskKind = kTaskCircle;
  m_TaskCentre = centre;
  m_hTaskConvoy = convoy;
  m_nTaskNation = nation;
  m_nTaskRadius = r;
  m_nTaskEnd = end;
}

void CKonvoi::SetMTaskStay(CMapPos pos, CConvoyHandle convoy, uint8_t nation, uint32_t end) {
  ClearCourse();
  // When the convoy cannot sail there, the task ends with the old course already gone.
  if (!SailTo(pos)) {
    m_nTaskKind = kTaskNone;
    return;
  }
  // The radius is not set here; a stay task keeps the radius the last task or Reset left.
  m_nTaskKind = kTaskStay;
  m_TaskCentre = pos;
  m_hTaskConvoy = convoy;
  m_nTaskNation = nation;
  m_nTaskEnd = end;
}

void CKonvoi::SetMTaskNone() {
  // The course is dropped only when a task was running, so a plain course survives.
  if (m_nTaskKind != kTaskNone) ClearCourse();
  m_nTaskKind = kTaskNone;
}

bool CKonvoi::IsInsideMTaskArea() const {
  // Without an area task the convoy counts as inside.
  if (m_nTaskKind != kTaskCircle && m_nTaskKind != kTaskStay) return true;
  return GetPos().DistanceSq(m_TaskCentre) <= int32_t{m_nTaskRadius} * m_nTaskRadius;
}

bool CKonvoi::CheckMTaskExpired() {
  switch (m_nTaskKind) {
    // True means still running, or no task; false means the task has just ended and its course and
    // target were cleared.
    case kTaskNone:
      return true;
    case kTaskAttack:
      if (IsSet(m_hAttackTarget)) return true;
      break;
    case kTaskCircle:
    case kTaskStay:
      // The end tick itself still belongs to the task.
      if (Now() <= m_nTaskEnd) return true;
      break;
    default:
      break;
  }
  ClearCourse();
  m_hAttackTarget = CConvoyHandle();
  m_nTaskKind = kTaskNone;
  return false;
}

bool CKonvoi::TimeStepMTask() {
  switch (m_nTaskKind) {
    case kTaskAttack:
      if (IsSet(m_hAttackTarget)) break;
      // The attack has been fought: keep an eye on the convoy while it stays acceptable.
      if (m_hTaskConvoy.Get() && AI_ConsiderTarget(m_hTaskConvoy))
        SetMTaskCircle(GetPos(), kCircleTaskRadius, m_hTaskConvoy, m_nTaskNation, Now() + 128);
      else
        m_nTaskKind = kTaskNone;
      break;
    case kTaskCircle:
      // The circle course is set again each step with the same centre, radius and end.
      SetMTaskCircle(m_TaskCentre, m_nTaskRadius, m_hTaskConvoy, m_nTaskNation, m_nTaskEnd);
      break;
    case kTaskStay:
      // A stay task sails back whenever the convoy has drifted off its centre.
      if (!(GetPos() == m_TaskCentre)) SetMTaskStay(m_TaskCentre, m_hTaskConvoy, m_nTaskNation, m_nTaskEnd);
      break;
    default:
      break;
  }
  return m_nTaskKind != kTaskNone;
}

// ---------------------------------------------------------------------------------------
// Battles

void CKonvoi::EnterBattle(CBattleHandle battle) {
  // A convoy already in a battle stays in the first one.
  if (GetBattle().GetIndex() != NHandle::kNoIndex) return;
  // The arms are spread before it leaves the chart, so the battle starts from even ships.
  RedistributeArms();
  TakeOffChart();
  SetBattle(battle);
}

void CKonvoi::ReturnToSea() {
  ClampToCapacity();
  m_hAttackTarget = CConvoyHandle();
  const CBaseElement* battle = GetBattle().Get();
  // The battle is read before it is cleared; ordinary convoys get the fixed pause, and island
  // pirates get protection only when they were not the battle's first convoy.
  if (Type() != CONVOY_ISLAND_PIRATE)
    m_nNotBefore = Now() + kAfterBattlePause;
  else if (battle && !(battle->GetConvoy(0) == m_Self))
    m_nNotBefore = Now() + GetBattleConstants().piratesIsland.playerPirateProtection;
  // Put back on the map before its state turns to sea.
  AddToMap();
  SetAtSea();
}

void CKonvoi::ReturnToTown(CStadtHandle town) {
  // A town that is gone takes nobody in: the convoy goes back to sea instead of staying in a
  // battle that no longer exists.
  if (!town.Get()) {
    ReturnToSea();
    return;
  }
  ClampToCapacity();
  m_hAttackTarget = CConvoyHandle();
  m_nNotBefore = Now() + kAfterBattlePause;
  EnterTown(town);
  // The harbour phase restarts only if EnterTown actually left it in town state.
  if (GetState() == SHIPSTATE_TOWN) m_nHarbourPhase = 0;
}

// ---------------------------------------------------------------------------------------
// Set-up

void CKonvoi::InitInTown(CSchiffHandle ship, CHaendlerHandle trader, CStadtHandle town) {
  // The trader is set before the ship is added, and the convoy is placed at the town before
  // entering it.
  BeginSetUp();
  SetTrader(trader);
  AddShip(ship);
  if (const CStadt* place = town.Get(); place && !IsOnChart()) PlaceAt(place->GetPos());
  EnterTown(town);
  TakeOffChart();
  SetTargetMask(0);
  InitHarbourPhase();
  // A computer trader starts with its start byte at 1.
  if (Type() == CONVOY_AI_TRADER) m_nTraderStart = 1;
}

void CKonvoi::InitFromShip(CSchiffHandle ship, int32_t kind) {
  BeginSetUp();
  const CSchiff* record = ship.Get();
  const CStadtHandle town = record ? record->GetTown() : CStadtHandle();
  const CHaendlerHandle owner = record ? record->GetOwner() : CHaendlerHandle();
  // Island pirates are fully equipped and take their type from the ship's owner; any other kind
  // takes the nation of the ship's town, or none.
  if (kind == CONVOY_ISLAND_PIRATE) {
    FullyEquip();
    SetTypeFromShip(owner);
  } else {
    const CStadt* place = town.Get();
    SetType(kind, place ? place->GetNation() : kNoNation);
  }
  CreateCaptain();
  AddShip(ship);
  if (const CStadt* place = town.Get(); place && !IsOnChart()) PlaceAt(place->GetPos());
  EnterTown(town);
  TakeOffChart();
  InitHarbourPhase();
}

void CKonvoi::InitAtSea(CMapPos pos, CSchiffHandle ship, int32_t type, uint8_t nation) {
  BeginSetUp();
  switch (type) {
    case CONVOY_PLAYER:
    case CONVOY_AI_TRADER: {
      const CSchiff* record = ship.Get();
      SetTrader(record ? record->GetOwner() : CHaendlerHandle());
      SetTargetMask(0);
      InitHarbourPhase();
      break;
    }
    case CONVOY_PIRATE: {
      IShipIslands* islands = GetShipSeams().islands;
      const CIslandHandle island = islands ? islands->FindNearest(pos) : CIslandHandle();
      // A pirate made at sea belongs to the nearest island with a harbour, else it becomes
      // islandless.
      if (islands && islands->GetHarbour(island))
        SetPirateIsland(island);
      else
        SetIslandlessPirate(CONVOY_PIRATE);
      SetTargetMaskFromIsland(island);
      break;
    }
    case CONVOY_MILITARY:
      // The mask is set before the type, from the nation passed in.
      SetTargetMaskForNation(nation);
      SetType(CONVOY_MILITARY, nation);
      break;
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
      SetTargetMask(0);
      SetType(type, nation);
      // The at-sea flag is set before SetTreasureValue, so the value is set rather than added.
      SetConvoyFlags(kFlagCreatedAtSea);
      if (type == CONVOY_TREASURE) SetTreasureValue();
      break;
    case CONVOY_ISLAND_PIRATE:
      // Without an island of its own it is still a pirate, not a convoy of no type.
      SetIslandlessPirate(CONVOY_ISLAND_PIRATE);
      break;
    default:
      SetType(type, nation);
      break;
  }
  AddShip(ship);
  // The position asked for is moved onto sea before the convoy is placed there.
  PlaceAt(MoveOntoSea(pos));
  SetAtSea();
  ShowOnMap(nullptr);
  CreateCaptain();
  InitHarbourPhase();
}

void CKonvoi::InitForBattle(int16_t x, int16_t y, CSchiffHandle ship, uint8_t nation) {
  BeginSetUp();
  SetType(CONVOY_TEMPORARY, nation);
  // A convoy already on the chart keeps its position.
  if (!IsOnChart()) PlaceAt(CMapPos(x, y));
  AddShip(ship);
  SetConvoyFlags(kFlagBattleConvoy);
  SetBesieged();
}

void CKonvoi::InitAtIsland(CIslandHandle island, CSchiffHandle ship) {
  BeginSetUp();
  IShipIslands* islands = GetShipSeams().islands;
  // Without a harbour the convoy stays at its own position and is only moved onto sea.
  const CMapPos pos = islands && islands->GetHarbour(island) ? islands->GetPosition(island) : GetPos();
  PlaceAt(pos);
  SetPirateIsland(island);
  AddShip(ship);
  PlaceAt(MoveOntoSea(pos));
  SetAtSea();
  ShowOnMap(nullptr);
  SetTargetMaskFromIsland(island);
  CreateCaptain();
  InitHarbourPhase();
}

void CKonvoi::TakeOverConvoy(CKonvoi& other) {
  BeginSetUp();
  // Temporary type, so TakeShip skips its town and owner checks for the copied ships.
  SetType(CONVOY_TEMPORARY, kNoNation);
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(other, ships);
  for (uint32_t i = 0; i < count; ++i) TakeShip(CopyForTakeOver(ships[i]));
  RecomputeTotals();
  // The other convoy's goods and arms are added here, but not removed from it.
  for (uint8_t g = 0; g < CARDWAREN; ++g) AddGoods(g, other.GetGoods(g));
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) AddArms(k, other.GetArmsAmount(k));
  UpdateComposition();
}

void CKonvoi::SetMilitaryTarget(uint32_t target) {
  m_hAttackTarget = CConvoyHandle();
  m_hTradeDestTown = CStadtHandle();
  // The handle's type decides whether a town or a convoy is the target; for any other handle both
  // stay cleared.
  if (NHandle::TypeOf(target) == CStadtHandle::kType)
    m_hTradeDestTown = CStadtHandle(target);
  else if (NHandle::TypeOf(target) == CConvoyHandle::kType)
    m_hAttackTarget = CConvoyHandle(target);
  // Without a usable town the nation picks one for its military convoys.
  if (!m_hTradeDestTown.Get()) m_hTradeDestTown = PickTownForMilitaryConvoy(GetNationByte());
  EnsureOrderTown(GetNationByte());
}

void CKonvoi::SetTreasureValue() {
  if (Type() != CONVOY_TREASURE) return;
  const CHaendler* player = PresentPlayerHandle().Get();
  const uint32_t rank = player ? player->GetRank() : 0;
  // A player of rank 2 with a random draw of 3 gives (5 + 2 + 3) * 2500 = 25000; without a player
  // the rank is 0.
  const uint32_t value = (5 + rank + NextRandom() % 6) * 2500;
  // Convoys made at sea set the value, others add to what they carry.
  m_nSpecialValue = (GetConvoyFlags() & kFlagCreatedAtSea) ? value : m_nSpecialValue + value;
}

void CKonvoi::ReleaseParts() {
  if (Type() == CONVOY_AI_TRADER || Type() == CONVOY_TRANSPORT) {
    // Traders and transports are delisted from their destination and their order's stored town
    // before anything else is taken apart.
    DelistFrom(m_hTradeDestTown);
    if (m_pTradeOrder) DelistFrom(m_pTradeOrder->GetStoredTown());
  }
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(*this, ships);
  for (uint32_t i = 0; i < count; ++i) DeleteSchiff(ships[i]);
  IShipCaptains* captains = GetShipSeams().captains;
  // The captain is released only while it still belongs to this convoy.
  if (captains && captains->Exists(GetCaptainHandle()) && captains->GetConvoy(GetCaptainHandle()) == m_Self)
    captains->Release(GetCaptainHandle(), CStadtHandle());
  RemoveFromMap();
  Unregister();
  LeaveTown();
}

// ---------------------------------------------------------------------------------------
// Crew and composition

void CKonvoi::HireSailors(int32_t n) {
  CStadt* town = GetTown();
  if (!town || n <= 0) return;
  const CHaendlerHandle owner = GetOwner();
  // Limited by the owner's sailors in the town and by the free berths: asking 50 with 30 in town
  // and 20 berths free hires 20.
  n = std::min<int32_t>(n, town->GetSailors(owner));
  n = std::min<int32_t>(n, int32_t{GetMaxCrew()} - GetCrew());
  if (n <= 0) return;
  AddSailors(n);
  // The town's pool gives up exactly what was added to the crew.
  town->TakeSailors(owner, static_cast<uint16_t>(n));
}

void CKonvoi::DischargeSailors(int32_t n) {
  CStadt* town = GetTown();
  if (!town || n <= 0) return;
  n = std::min<int32_t>(n, GetCrew());
  if (n <= 0) return;
  // Morale drops by the loss against the crew plus 10, counted before the sailors leave.
  m_Morale.DecreaseByLoss(n, GetCrew() + 10);
  RemoveSailors(n);
  town->AddSailors(GetOwner(), static_cast<uint16_t>(n));
}

bool CKonvoi::TakeShip(CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  if (!record || GetShipCount() >= kMaxShips || HasShip(ship)) return false;
  // Outside temporary convoys only ships of the same owner, lying in the convoy's own town and not
  // under repair, are taken.
  if (Type() != CONVOY_TEMPORARY) {
    if (!GetTown() || !(record->GetTown() == GetTownHandle()) || record->GetState() == SHIPSTATE_TOWNREP ||
        !(record->GetOwner() == GetOwner()))
      return false;
  }
  // The ship is detached from where it lay before it is added.
  record->Detach();
  if (!AddShip(ship)) return false;
  UpdateComposition();
  // Adding a ship can make the owner's player data.
  CreatePlayerData(GetOwner());
  return true;
}

bool CKonvoi::TransferShip(CKonvoi& target, CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  if (!record || !HasShip(ship) || &target == this || target.GetShipCount() >= kMaxShips) return false;
  const CHaendlerHandle owner = record->GetOwner();
  // The ship's sailors go with it.
  const int32_t sailors = record->GetSailors();
  // The battle mark does not travel with the ship.
  record->SetBattleShip(false);
  RemoveShip(ship);
  RemoveSailors(sailors);
  RedistributeArms();
  // The ship takes the target's owner before it is added.
  if (!(owner == target.GetOwner())) record->SetOwner(target.GetOwner());
  if (target.AddShip(ship)) {
    target.AddSailors(sailors);
    target.RedistributeArms();
    return true;
  }
  // When the target refuses, owner, ship and sailors are put back as they were.
  record->SetOwner(owner);
  AddShip(ship);
  AddSailors(sailors);
  RedistributeArms();
  return false;
}

void CKonvoi::TransferSailors(CKonvoi& target, int32_t n) {
  // Both convoys must lie in the same town, and neither may be landing.
  if (&target == this || !GetTown() || !(GetTownHandle() == target.GetTownHandle())) return;
  if (GetState() == SHIPSTATE_LANDUNG || target.GetState() == SHIPSTATE_LANDUNG) return;
  // Capped by own crew and the target's free berths.
  n = std::min({n, int32_t{GetCrew()}, int32_t{target.GetMaxCrew()} - target.GetCrew()});
  // Nobody to move: the target's morale stays as it is.
  if (n <= 0) return;
  RemoveSailors(n);
  // The target's morale is averaged by head count before the newcomers are added: 30 men at one
  // morale and 10 at another count 3 to 1.
  target.m_Morale.MergeWeighted(target.GetCrew(), n, m_Morale.Get());
  target.AddSailors(n);
}

void CKonvoi::TransferCaptain(CKonvoi& target) {
  IShipCaptains* captains = GetShipSeams().captains;
  if (&target == this || !captains || !GetTown() || !(GetTownHandle() == target.GetTownHandle())) return;
  if (GetState() == SHIPSTATE_LANDUNG || target.GetState() == SHIPSTATE_LANDUNG) return;
  const CCaptainHandle mine = GetCaptainHandle();
  if (!captains->Exists(mine)) return;
  const CCaptainHandle theirs = target.GetCaptainHandle();
  // The captain is moved over first; the target's former captain returns here only if it now
  // points at this convoy.
  captains->SetConvoy(mine, target.m_Self);
  target.SetCaptain(mine);
  // The captains may have swapped their convoys.
  if (captains->Exists(theirs) && captains->GetConvoy(theirs) == m_Self)
    SetCaptain(theirs);
  else
    CheckCaptain();
}

void CKonvoi::LeaveShipInTown(CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  const CStadtHandle town = GetTownHandle();
  if (!record || !town.Get() || !HasShip(ship)) return;
  // The owner is read before the convoy may be deleted below.
  const CHaendlerHandle owner = GetOwner();
  record->LieInTown(town);
  if (GetShipCount() > 0) {
    RedistributeArms();
  } else {
    IShipCaptains* captains = GetShipSeams().captains;
    // With its last ship gone, the captain is released into the town and the convoy is deleted.
    if (captains && captains->Exists(GetCaptainHandle())) captains->Release(GetCaptainHandle(), town);
    CConvoyCreate::DeleteKonvoi(m_Self);
  }
  CreatePlayerData(owner);
}

void CKonvoi::Dissolve(CKonvoi* target) {
  // The handle and owner are copied first, because the convoy is deleted at the end.
  const CConvoyHandle self = m_Self;
  const CStadtHandle town = GetTownHandle();
  const CHaendlerHandle owner = GetPresentOwner();
  if (target && target != this) target->MergeCargo(*this);
  if (town.Get()) {
    // Goods below SIEDLER go into the owner's office, at most 32000 of each; without an office
    // nothing is stored.
    if (owner != CHaendlerHandle() && ShipTraders()->FindOffice(owner, town))
      for (uint8_t g = 0; g < SIEDLER; ++g)
        if (GetGoods(g) > 0) StoreGoods(g, std::min<int32_t>(GetGoods(g), 32000));
    CSchiffHandle ships[kMaxShips];
    const uint32_t count = ShipHandles(*this, ships);
    for (uint32_t i = 0; i < count; ++i)
      if (CSchiff* ship = ships[i].Get()) ship->LieInTown(town);
  }
  LeaveTown();
  IShipCaptains* captains = GetShipSeams().captains;
  // Unlike LeaveShipInTown, the captain is destroyed, not released.
  if (captains && captains->Exists(GetCaptainHandle()) && captains->GetConvoy(GetCaptainHandle()) == self)
    captains->Destroy(GetCaptainHandle());
  CConvoyCreate::DeleteKonvoi(self);
}

void CKonvoi::MoveShare(CKonvoi& target, const int32_t (&share)[kShareCounts], bool withCannons) {
  // Goods take the first CARDWAREN entries of the share and arms follow; the target gets what was
  // actually removed.
  for (uint8_t g = 0; g < CARDWAREN; ++g) target.AddGoods(g, RemoveGoods(g, share[g]));
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) {
    if (k == KANONEN && !withCannons) continue;
    target.AddArms(k, RemoveArms(k, share[CARDWAREN + k]));
  }
}

void CKonvoi::MoveShipWithCargo(CKonvoi& target, CSchiffHandle ship) {
  if (!ship.Get() || !HasShip(ship) || &target == this || target.GetShipCount() >= kMaxShips) return;
  int32_t share[kShareCounts];
  // The share is taken while the ship still belongs to this convoy.
  GetShipShare(ship, share, true);
  RemoveShip(ship);
  // When the target is full the ship comes back and nothing else moves.
  if (!target.AddShip(ship)) {
    AddShip(ship);
    return;
  }
  MoveShare(target, share, true);
  UpdateComposition();
  target.UpdateComposition();
  CreatePlayerData(GetOwner());
  CreatePlayerData(target.GetOwner());
}

CConvoyHandle CKonvoi::SplitForBattle() {
  CSchiffHandle moving[kMaxShips];
  uint32_t count = 0;
  int32_t cannons = 0, sailors = 0;
  ForEachShip([&](const CSchiff& ship) {
    // Fleeing and sunk ships stay behind.
    if (ship.GetState() == SHIPSTATE_FLIEHEN || ship.GetHull() <= 0) return;
    moving[count++] = ship.GetHandle();
    cannons += ship.GetCannons();
    sailors += ship.GetSailors();
  });
  // The moving ships' cannons go over as one amount at the end.
  cannons = RemoveArms(KANONEN, cannons);
  CConvoyHandle temporary;
  CKonvoi* split = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    CSchiff* ship = moving[i].Get();
    if (!ship) continue;
    const uint8_t fass = ship->GetFass();
    int32_t share[kShareCounts];
    GetShipShare(moving[i], share, true);
    RemoveShip(moving[i]);
    if (!split) {
      const CMapPos pos = GetPos();
      // The first moving ship founds the temporary convoy in this battle; the rest join it through
      // TakeShip.
      temporary = CConvoyCreate::NewKonvoiInBattle(pos.x, pos.y, moving[i], GetNationByte(), GetBattle());
      split = temporary.Get();
      if (!split) {
        AddShip(moving[i]);
        continue;
      }
    } else if (!split->TakeShip(moving[i])) {
      AddShip(moving[i]);
      continue;
    }
    if (Type() == CONVOY_TREASURE) {
      // The ship carries the treasure in proportion to its hold among the holds left.
      const int64_t hold = 2 * int64_t{fass};
      // A hold of 50 gives 100; with 300 capacity left and a treasure of 10000, 10000 * 100 / 401
      // = 2493 goes with the ship.
      const int64_t part = int64_t{m_nSpecialValue} * hold / (hold + GetCargoCapacity() + 1);
      split->m_nSpecialValue = static_cast<uint32_t>(split->m_nSpecialValue + part);
      m_nSpecialValue = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{m_nSpecialValue} - part));
    }
    // Cannons are left out here because they move as one amount below.
    MoveShare(*split, share, false);
  }
  if (!split) {
    // With no ship split off, the cannons go back and no handle is returned.
    AddArms(KANONEN, cannons);
    UpdateComposition();
    return CConvoyHandle();
  }
  split->UpdateComposition();
  // Sailors move only after every ship, so the new convoy has room for them.
  RemoveSailors(sailors);
  split->AddSailors(sailors);
  split->AddArms(KANONEN, cannons);
  if (Type() == CONVOY_AI_TRADER) {
    const int32_t capacity = split->GetCargoCapacity(), load = split->GetLoad();
    // Capacity 200, load 20 and 4 cannons give 200 > 5 * 20 - 60 = 40, so a quarter of the free
    // hold, 45, of the good picked by the handle's low four bits is added.
    if (capacity > 5 * load - 15 * split->GetArmsAmount(KANONEN))
      split->AddGoods(static_cast<uint8_t>(temporary.GetValue() & 0xF), (capacity - load) / 4);
  }
  UpdateComposition();
  return temporary;
}

void CKonvoi::MergeAfterBattle(CConvoyHandle temporary) {
  CKonvoi* split = temporary.Get();
  if (!split || split == this) return;
  // Only as many sailors as its ships hold come back.
  const int32_t sailors = std::min(split->GetCrew(), split->GetMaxCrew());
  // The ships come back before their crews and cargo, so that these have room again.
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(*split, ships);
  for (uint32_t i = 0; i < count; ++i) {
    split->RemoveShip(ships[i]);
    // A ship that does not fit is deleted.
    if (!AddShip(ships[i])) DeleteSchiff(ships[i]);
  }
  split->RemoveSailors(sailors);
  AddSailors(sailors);
  // At most 30000 of each good and of each arm from MASSIVKUGELN to KANONEN comes back.
  for (uint8_t g = 0; g < CARDWAREN; ++g) AddGoods(g, std::min<int32_t>(split->GetGoods(g), 30000));
  for (uint8_t k = MASSIVKUGELN; k <= KANONEN; ++k) AddArms(k, std::min<int32_t>(split->GetArmsAmount(k), 30000));
  // The return to sea uses this convoy's battle, which the temporary convoy's deletion follows.
  ReturnToSea();
  CConvoyCreate::DeleteKonvoi(temporary);
  UpdateComposition();
}

void CKonvoi::LendToViceroy() {
  const CStadt* town = GetTown();
  // Only a player convoy in a town of a nation up to SPANIEN is lent; otherwise nothing happens.
  if (Type() != CONVOY_PLAYER || !town || town->GetNation() > SPANIEN) return;
  // Sold while it is still the player's, who is paid for it.
  SellAll();
  SetType(CONVOY_MILITARY, town->GetNation());
  // The loan is a repair wait of kViceroyLoanTicks, marked with kFlagRepairOrdered.
  m_nHarbourWait = kViceroyLoanTicks;
  StartRepair();
  SetConvoyFlags(kFlagRepairOrdered);
}

// ---------------------------------------------------------------------------------------
// Save record

void CKonvoi::Save(MemStream& stream) {
  // Load reads every field in this order; a field added here must be read at the same place there.
  CKonvoiMapBase::Save(stream);
  CConvoyGoods::Save(stream);
  m_Morale.Save(stream);
  m_Self.MemoryWrite(stream);
  m_hAttackTarget.MemoryWrite(stream);
  m_SparePos.Save(stream);
  stream.WriteU32(m_nPatrolValue);
  stream.WriteU32(m_nSpecialValue);
  stream.WriteU32(m_nArrivalTick);
  stream.WriteU32(m_nLastStormTick);
  stream.WriteU32(m_nNotBefore);
  // The name index is stored as 16 bits and read back as signed.
  stream.WriteU16(static_cast<uint16_t>(m_nNameIndex));
  stream.WriteU32(m_nHarbourWait);
  stream.WriteU8(m_nHarbourPhase);
  stream.WriteU8(m_nTraderStart);
  stream.WriteU8(m_nPackets);
  // Packets are written head first, after their count.
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get()) {
    stream.WriteU8(p->type);
    stream.WriteU8(p->extra);
    stream.WriteU32(p->destination);
  }
  // A presence byte, 0 or 1, tells Load whether an order follows.
  stream.WriteU8(m_pTradeOrder ? 1 : 0);
  if (m_pTradeOrder) m_pTradeOrder->Save(stream);
  m_hTradeDestTown.MemoryWrite(stream);
  stream.WriteU8(m_nTradeState);
  stream.WriteU8(m_nTradeBits);
  // Low half first, then high half.
  stream.WriteU32(static_cast<uint32_t>(m_nBuccaneerTowns));
  stream.WriteU32(static_cast<uint32_t>(m_nBuccaneerTowns >> 32));
  stream.WriteU32(m_nTaskKind);
  stream.WriteU8(m_nTaskNation);
  stream.WriteI16(m_nTaskRadius);
  stream.WriteU32(m_nTaskEnd);
  m_hTaskConvoy.MemoryWrite(stream);
  m_TaskCentre.Save(stream);
  m_hBuccaneerTown.MemoryWrite(stream);
}

void CKonvoi::Load(MemStream& stream, uint32_t version) {
  CKonvoiMapBase::Load(stream, version);
  CConvoyGoods::Load(stream, version);
  m_Morale.Load(stream, version);
  // The stored handle must be this convoy's own, or loading fails.
  if (stream.ReadU32() != m_Self.GetValue()) throw CLoadExeption(kSource, kLineOwnHandle);
  m_hAttackTarget.MemoryRead(stream);
  m_SparePos.Load(stream);
  m_nPatrolValue = stream.ReadU32();
  m_nSpecialValue = stream.ReadU32();
  m_nArrivalTick = stream.ReadU32();
  m_nLastStormTick = stream.ReadU32();
  m_nNotBefore = stream.ReadU32();
  m_nNameIndex = static_cast<int16_t>(stream.ReadU16());
  m_nHarbourWait = stream.ReadU32();
  m_nHarbourPhase = stream.ReadU8();
  m_nTraderStart = stream.ReadU8();
  // Packets already held are dropped before the stored ones are read.
  FreePackets();
  const uint8_t packets = stream.ReadU8();
  // More packets than the cap fail the load.
  if (packets > kMaxPackets) throw CLoadExeption(kSource, kLinePacketCount);
  for (uint8_t i = 0; i < packets; ++i) {
    const uint8_t type = stream.ReadU8();
    const uint8_t extra = stream.ReadU8();
    const uint32_t destination = stream.ReadU32();
    std::unique_ptr<CMissionPacket> packet(new (std::nothrow) CMissionPacket);
    if (!packet) throw CLoadExeption(kSource, kLinePacketAlloc);
    packet->type = type;
    packet->extra = extra;
    packet->destination = destination;
    // Each read packet goes to the head: the chain comes back reversed.
    packet->next = std::move(m_pPackets);
    m_pPackets = std::move(packet);
    ++m_nPackets;
  }
  const uint8_t hasOrder = stream.ReadU8();
  // Any presence byte other than 0 or 1 fails the load.
  if (hasOrder > 1) throw CLoadExeption(kSource, kLineTradeOrderByte);
  if (hasOrder) AccessTradeOrder().Load(stream, version);
  m_hTradeDestTown.MemoryRead(stream);
  m_nTradeState = stream.ReadU8();
  m_nTradeBits = stream.ReadU8();
  const uint64_t low = stream.ReadU32();
  // The two halves join back into the 64-bit town mask.
  m_nBuccaneerTowns = low | (uint64_t{stream.ReadU32()} << 32);
  m_nTaskKind = stream.ReadU32();
  m_nTaskNation = stream.ReadU8();
  m_nTaskRadius = stream.ReadI16();
  m_nTaskEnd = stream.ReadU32();
  m_hTaskConvoy.MemoryRead(stream);
  m_TaskCentre.Load(stream);
  m_hBuccaneerTown.MemoryRead(stream);
}
