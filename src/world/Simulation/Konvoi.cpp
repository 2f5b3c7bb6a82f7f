/*
 * Runs a convoy of ships through its life: set-up in a town, at sea, at an island or for a battle;
 * the per-tick step, which dispatches on its state and then on its type; the orders that send it
 * to a position or a town; the behaviour of traders, pirates, military, transport, treasure and
 * buccaneer convoys; mission tasks, battles, the moving of ships, crew and cargo between convoys;
 * and the save record. Two fields carry harbour work from tick to tick: m_nHarbourWait counts
 * ticks down to the next harbour step, and m_nHarbourPhase walks from 0 to 3, where phase 3 is the
 * departure. Mission and battle hooks can delete the convoy in mid-call, so a method that calls
 * them keeps a copy of its handle and stops once self.Get() no longer gives this. Services reached
 * through the seam objects may be absent, and their work is then skipped. Save and Load keep one
 * field order.
 */
#include "Simulation/Konvoi.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/ConvoyHooks.h"
#include "Simulation/ConvoyServices.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/NameSeams.h"
#include "Simulation/RandomTown.h"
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

// Made on first use, one signal for all convoys; MarkVisible emits it with the handle of the
// convoy that came into sight.
sigc::signal<void(CConvoyHandle)>& GetConvoyVisibleSignal() {
  static sigc::signal<void(CConvoyHandle)> signal;
  return signal;
}

namespace {
uint32_t Now() { return GetWelt().GetGameTime(); }
uint32_t NextRandom() { return GetWelt().GetRandom().Next(); }
// Only the index is tested, not whether the object still exists. Callers that need the object
// itself use Get() instead.
bool IsSet(CStadtHandle town) { return town.GetIndex() != NHandle::kNoIndex; }
bool IsSet(CConvoyHandle convoy) { return convoy.GetIndex() != NHandle::kNoIndex; }

bool IsPirate(int32_t type) { return type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE; }

// A message of the message book (nothing without it).
void Announce(int32_t kind, int32_t a, int32_t b = -1, int32_t c = -1) {
  if (IShipNews* news = GetShipSeams().news) news->AddMessage(kind, a, b, c);
}

// The trader's player data gets made when the trader is the human player without one.
void CreatePlayerData(CHaendlerHandle trader) {
  if (CHaendler* record = trader.Get()) record->CreatePlayerData();
}

// The trade convoys of a town were changed: its goods under way are counted again.
void RecountUnderWay(CStadtHandle town) {
  if (CStadt* place = town.Get()) place->UpdateTransAmounts();
}

// Handles of the ships in place order (taken first: the steps may change the convoy).
uint32_t ShipHandles(const CConvoyShips& convoy, CSchiffHandle (&out)[CConvoyShips::kMaxShips]) {
  // The ship handles are packed into out[0..n), skipping empty places. Callers then loop over this
  // copy while they remove, move or delete ships.
  uint32_t n = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy.GetShip(i)) out[n++] = ship->GetHandle();
  return n;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CKonvoi::CKonvoi(CConvoyHandle self) : m_Self(self) { Reset(); }

CKonvoi::~CKonvoi() { FreePackets(); }

void CKonvoi::FreePackets() {
  // One link at a time, so that freeing never recurses.
  while (m_pPackets) m_pPackets = std::move(m_pPackets->next);
  // With the chain gone, the count goes back to zero with it.
  m_nPackets = 0;
}

// Puts the convoy's own fields back to their idle values. A trade order object that already exists
// is reset and kept, not freed. The buccaneer mask gets all 64 bits set, so every town slot counts
// as not yet visited.
void CKonvoi::Reset() {
  ClearConvoyFlags(0xFFFFFFFF);
  ClearCargo();
  m_nPatrolValue = 0;
  m_hAttackTarget = CConvoyHandle();
  m_nArrivalTick = 0;
  m_nHarbourWait = 255;
  m_nHarbourPhase = kNoPhase;
  m_nSpecialValue = 0;
  FreePackets();
  m_nNameIndex = kNoName;
  if (m_pTradeOrder) m_pTradeOrder->Reset();
  m_hTradeDestTown = CStadtHandle();
  m_nTradeBits = 0;
  m_nTaskKind = kTaskNone;
  m_nTradeState = kNoTradeState;
  m_nBuccaneerTowns = ~uint64_t{0};
  m_hTaskConvoy = CConvoyHandle();
  m_nTaskEnd = 0;
  m_nTaskNation = kNoNation;
  m_nTaskRadius = kDefaultTaskRadius;
}

// Every Init* method and TakeOverConvoy start here. The storm tick and the not-before time, which
// Reset leaves alone, are zeroed as well.
void CKonvoi::BeginSetUp() {
  Reset();
  m_nSpecialValue = m_nArrivalTick = m_nLastStormTick = m_nNotBefore = 0;
}

// In the harbour steps, phase 0 begins the arrival work and phase 3 sends the convoy away. A
// computer trader outside a town, pirates and treasure fleets start at 3, so their first harbour
// step is a departure.
void CKonvoi::InitHarbourPhase() {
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
  if (IShipCaptains* captains = GetShipSeams().captains) SetCaptain(captains->CreateForConvoy(m_Self));
}

// ---------------------------------------------------------------------------------------
// The map object

void CKonvoi::OnStorm(CUnwetterHandle, int32_t damage) {
  // Mission convoys ignore storms entirely, including the storm tick. Other convoys note the tick
  // even for zero or negative damage; only positive damage reaches the hulls.
  if (Type() == CONVOY_MISSION) return;
  m_nLastStormTick = Now();
  if (damage <= 0) return;
  ApplyHullDamage(static_cast<uint32_t>(damage));
  if (GetShipCount() > 0) return;
  // Nothing left afloat: its next step at sea deletes it.
  TakeOffChart();
  LeaveTown();
}

void CKonvoi::MarkVisible() {
  // This is read before SetSeen, so a convoy already marked during this tick is not announced a
  // second time.
  const bool markedBefore = GetSeen() != 0;
  SetSeen(1);
  // Announced once, when it is first seen after a tick out of sight.
  if (!markedBefore && GetSeenBefore() == 0) GetConvoyVisibleSignal().emit(m_Self);
}

int32_t CKonvoi::GetSpeed() const {
  // The ships' speeds are their types' top speeds in knots; the chart takes the convoy's in
  // 256ths of a knot (the shown speed rounds it back).
  const uint32_t slowest = ComputeSpeed();
  // An all-ones result from ComputeSpeed is taken as no speed at all, and the convoy's speed
  // becomes 0.
  return slowest == 0xFFFFFFFF ? 0 : static_cast<int32_t>(slowest * kSpeedScale);
}

// ---------------------------------------------------------------------------------------
// The whole convoy

uint8_t CKonvoi::GetNation() const {
  // A nation byte up to PIRATEN_NATION is used as it is, with one exception: a military convoy
  // whose attack target belongs to the present player shows as pirate. Above that, the present
  // owner's nation is used, and a convoy without an owner counts as pirate.
  const uint8_t nation = GetNationByte();
  if (nation <= PIRATEN_NATION) {
    const CKonvoi* target = m_hAttackTarget.Get();
    const CHaendlerHandle player = PresentPlayerHandle();
    if (Type() == CONVOY_MILITARY && target && IsPresentTrader(player) && target->GetOwner() == player)
      return PIRATEN_NATION;
    return nation;
  }
  const CHaendlerHandle owner = GetPresentOwner();
  return owner == CHaendlerHandle() ? uint8_t{PIRATEN_NATION} : ShipTraders()->GetNation(owner);
}

uint32_t CKonvoi::GetRepairTicksLeft() const {
  const int32_t state = GetState();
  // Only the two repair states report the harbour wait as repair time. In other states the wait is
  // counting something else, so 0 is returned.
  return state == SHIPSTATE_TOWNREP || state == SHIPSTATE_ISLANDREP ? m_nHarbourWait : 0;
}

void CKonvoi::RedistributeArms() {
  // Cannons and cutlasses are spread over the ships from the convoy's totals. The following
  // UpdateComposition also redraws the target mask for the convoy's type.
  DistributeCannons(GetArmsAmount(KANONEN));
  DistributeSailors();
  DistributeCutlasses(GetArmsAmount(ENTERMESSER));
  UpdateComposition();
}

void CKonvoi::UpdateComposition() {
  RecomputeTotals();
  RecountLoad();
  // Totals come first, then the load. Next comes a target mask by type: pirates take it from their
  // island's hostility, military convoys from their nation's wars and the player's reputation, and
  // traders, transports and treasure fleets attack nothing. Other types keep the mask they have.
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
  // Crew, cannons and load are cut to what the ships can hold. Removed cannons are followed by a
  // new spread, so no single ship keeps more than its gun places.
  if (GetCrew() > GetMaxCrew()) RemoveSailors(GetCrew() - GetMaxCrew());
  if (GetArmsAmount(KANONEN) > GetCannonCapacity()) {
    RemoveArms(KANONEN, GetArmsAmount(KANONEN) - GetCannonCapacity());
    DistributeCannons(GetArmsAmount(KANONEN));
  }
  if (GetLoad() > GetCargoCapacity()) TrimCargo();
}

void CKonvoi::DeleteConvoy() { CConvoyCreate::DeleteKonvoi(m_Self); }

// The pirate flag turns any type into a pirate for callers of GetType. The rest of this file tests
// the stored type through Type().
int32_t CKonvoi::GetType() const { return (GetConvoyFlags() & CONVOY_FLAG_PIRATE) ? int32_t{CONVOY_PIRATE} : Type(); }

uint8_t CKonvoi::GetFlagNation() const {
  const CHaendlerHandle owner = GetPresentOwner();
  if (owner != CHaendlerHandle()) return ShipTraders()->GetNation(owner);
  if (IsPirate(Type()) || (GetConvoyFlags() & CONVOY_FLAG_PIRATE)) return 8;
  return kNoNation;
}

// A convoy off the chart or standing still shows 0.
int32_t CKonvoi::GetDisplaySpeed() const {
  if (!IsOnChart() || (GetVelocityX() == 0 && GetVelocityY() == 0)) return 0;
  // The 256ths are rounded to the nearest knot. For example, 1,700 gives (1,700 + 128) / 256 = 7.
  return (GetSpeed() + 128) / 256;
}

// ---------------------------------------------------------------------------------------
// Packets

bool CKonvoi::AddPacket(const CMissionPacket& packet) {
  // At most kMaxPackets packets are held. A packet with the same destination and extra byte as one
  // already held is refused; the type is not compared. The copy goes to the head of the chain, and
  // the caller's packet is not linked in.
  if (m_nPackets >= kMaxPackets) return false;
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get())
    if (p->destination == packet.destination && p->extra == packet.extra) return false;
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
  // The walk holds the owning link itself, so unlinking a match is one move of its successor into
  // that link. Only the first match by destination and extra is removed, which AddPacket keeps
  // unique.
  for (std::unique_ptr<CMissionPacket>* link = &m_pPackets; *link; link = &(*link)->next) {
    if ((*link)->destination != destination || (*link)->extra != extra) continue;
    *link = std::move((*link)->next);
    --m_nPackets;
    return true;
  }
  return false;
}

bool CKonvoi::HasPacket(uint32_t destination, uint8_t type, uint8_t extra) const {
  // Unlike AddPacket and RemovePacket, this also compares the packet type.
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get())
    if (p->destination == destination && p->type == type && p->extra == extra) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// Fields

void CKonvoi::ClearPlayerNotBefore() {
  // Only a player's convoy has its not-before time cleared here; other types keep theirs through a
  // town visit.
  if (Type() == CONVOY_PLAYER) m_nNotBefore = 0;
}

void CKonvoi::SetTraderStartByte(uint8_t value) {
  if (Type() == CONVOY_AI_TRADER) m_nTraderStart = value;
}

CConvoyTradeOrder& CKonvoi::AccessTradeOrder() {
  // The order is made on first access and then kept: Reset only clears it, and Load fills it
  // through this method.
  if (!m_pTradeOrder) m_pTradeOrder = std::make_unique<CConvoyTradeOrder>();
  return *m_pTradeOrder;
}

void CKonvoi::ClearTradeDestTown() {
  // The destination may not be cleared while the trade order still names a town. The order's town
  // must be cleared first, or this throws.
  if (m_pTradeOrder && IsSet(m_pTradeOrder->GetTown())) throw CException(0, "CKonvoi::ClearTradeDestTown");
  m_hTradeDestTown = CStadtHandle();
}

void CKonvoi::ClampTradeOrder() {
  if (!m_pTradeOrder) return;
  // Order amounts are cut goods by goods to what is aboard, so an order never asks for more than
  // the convoy holds.
  for (uint8_t g = 0; g < CARDWAREN; ++g)
    if (m_pTradeOrder->GetAmount(g) > GetGoods(g)) m_pTradeOrder->SetAmount(g, GetGoods(g));
}

uint8_t CKonvoi::GetTransportPhase() const {
  // Only transports and treasure fleets report their harbour phase; every other type gives
  // kNoPhase.
  return Type() == CONVOY_TRANSPORT || Type() == CONVOY_TREASURE ? m_nHarbourPhase : kNoPhase;
}

void CKonvoi::SetHarbourDelay(uint32_t ticks) {
  // Only a convoy in a town, in the town or guard state, is affected. The wait becomes the repair
  // time that StartRepair runs with and that GetRepairTicksLeft reports.
  if (!GetTown() || (GetState() != SHIPSTATE_TOWN && GetState() != SHIPSTATE_GUARD)) return;
  m_nHarbourWait = ticks;
  StartRepair();
}

// ---------------------------------------------------------------------------------------
// Target masks and towns

void CKonvoi::SetTargetMaskFromIsland(CIslandHandle island) {
  IShipIslands* islands = GetShipSeams().islands;
  const bool exists = islands && islands->GetHarbour(island);
  // An island with a harbour gives the low six bits of its hostility as the mask. Without the
  // island seam or a harbour, the convoy attacks all.
  SetTargetMask(exists ? uint16_t(islands->GetHostility(island) & 0x3F) : kAttackAll);
}

void CKonvoi::SetTargetMaskForNation(uint8_t nation) {
  // The mask starts at attacking pirates. A present player with reputation level 0 with this
  // nation, or level 1 on a draw of one in five, replaces that with attacking the player. The
  // random number is drawn only at level 1, so other levels leave the random sequence untouched.
  uint16_t mask = kAttackPirates;
  const CHaendlerHandle player = PresentPlayerHandle();
  if (player != CHaendlerHandle()) {
    const uint8_t level = ShipTraders()->GetRepLevel(player, nation);
    if (level == 0 || (level == 1 && NextRandom() % 5 == 1)) mask = kAttackPlayer;
  }
  IShipNations* nations = GetShipSeams().nations;
  if (nation <= SPANIEN && nations && nations->Exists(nation)) {
    std::vector<CConvoyHandle> military;
    std::vector<CStadtHandle> towns;
    nations->GetConvoys(nation, IShipNations::kMilitary, military);
    nations->GetTowns(nation, towns);
    // Strong means more than 1.2 military convoys per town. Five towns need seven convoys (70 >
    // 60); six convoys are not enough (60 > 60 fails). For a strong nation, each enemy's bit is
    // set a second time kStrongShift places higher.
    const bool strong = military.size() * 10 > towns.size() * 12;
    for (uint8_t i = 0; i <= SPANIEN; ++i) {
      if (!nations->IsAtWar(nation, i)) continue;
      mask = static_cast<uint16_t>(mask | (1u << i));
      if (strong) mask = static_cast<uint16_t>(mask | (1u << (i + kStrongShift)));
    }
  }
  SetTargetMask(mask);
}

CStadtHandle CKonvoi::FindNearestBaseTown(uint8_t nation) const {
  // Among the nation's towns that carry the seat flag, the nearest by squared distance is
  // returned, and a tie keeps the one met first. With no such town, the first existing town of the
  // walk is returned, or an unset handle when there are no towns.
  CStadtHandle best, first;
  int32_t bestDistance = std::numeric_limits<int32_t>::max();
  bool found = false;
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
  return found ? best : first;
}

int32_t CKonvoi::DistanceSqTo(CConvoyHandle other) const {
  const CKonvoi* o = other.Get();
  // If either convoy is gone or not on the open sea, the result is kFarAway instead of a distance.
  if (!o || GetState() != SHIPSTATE_ONSEA || o->GetState() != SHIPSTATE_ONSEA) return kFarAway;
  return GetPos().DistanceSq(o->GetPos());
}

// ---------------------------------------------------------------------------------------
// Orders

bool CKonvoi::SailTo(CMapPos pos) {
  // The town is read before the state changes. It supplies the start heading and is passed to the
  // mission trigger at the end.
  const CStadtHandle fromTown = GetTownHandle();
  bool leftHarbour = false;
  switch (GetState()) {
    case SHIPSTATE_ONSEA:
      break;
    case SHIPSTATE_TOWN:
    case SHIPSTATE_TOWNREP:
    case SHIPSTATE_GUARD:
      // Clamping first settles the crew, cannon and cargo limits before the ready check. A convoy
      // in town or under repair that is still not ready stays where it is, and SailTo returns
      // false with nothing changed.
      ClampToCapacity();
      if (!CheckReadyToSail()) return false;
      [[fallthrough]];
    case SHIPSTATE_LANDUNG: {
      CStadt* town = fromTown.Get();
      SetAtSea();
      // Only a convoy that is off the chart and has no course takes the town's start direction;
      // without the towns seam the heading is 0.
      if (town && !IsOnChart() && !GetCourse()) {
        const IShipTowns* towns = GetShipSeams().towns;
        SetHeading(towns ? towns->GetStartDirection(fromTown) : 0);
      }
      // Off the chart it sets out from the town.
      ShowOnMap(town && !IsOnChart() ? town : nullptr);
      // The clamp is repeated here because an anchored convoy comes straight to this case and
      // skips the first one.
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
        // The low three bits of the island's flags give the heading.
        if (!IsOnChart() && !GetCourse()) SetHeading(islands->GetFlags(island) & 0x7);
        PlaceAt(islands->GetPosition(island));
      }
      // The convoy was already placed at the island above, so it is shown with no town.
      ShowOnMap(nullptr);
      ClampToCapacity();
      leftHarbour = true;
      break;
    }
    default:
      return false;
  }
  // A new course drops any attack target. Every player convoy gets a new arrival tick, and a
  // player convoy that left a harbour also trains its captain. The mission seam hears of
  // departures only, not of a course change at sea.
  m_hAttackTarget = CConvoyHandle();
  SetCourseTo(pos);
  if (Type() == CONVOY_PLAYER) {
    IShipCaptains* captains = GetShipSeams().captains;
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
  // The town's goods under way are recounted even when the convoy was already listed there.
  RecountUnderWay(town);
}

// A convoy that is not listed in the town causes nothing, not even a recount. Together with
// EnlistWith, this keeps each convoy at most once in a town's list.
void CKonvoi::DelistFrom(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place || !place->GetIncomingConvoys().Contains(m_Self)) return;
  RemoveFromTradeConvoys(town);
  RecountUnderWay(town);
}

// A handle that is no town throws. A convoy already in that town re-enters it at phase 0 and
// returns false, since no voyage starts. Otherwise SailTo decides, and true means it sailed, even
// if it was deleted on the way out.
bool CKonvoi::StarteFahrtZu(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place) throw CException(0, "CKonvoi::StarteFahrtZu - Bad city handle");
  if (GetTownHandle() == town) {
    m_nHarbourPhase = 0;
    EnterTown(town);
    return false;
  }
  const CConvoyHandle self = m_Self;
  if (!SailTo(place->GetPos())) return false;
  // A mission handler of the departure (OnConvoyLeaveTown) may have deleted the convoy.
  if (self.Get() != this) return true;
  // A computer trader may head only for its trade-order town, where it is then listed, or for its
  // trade destination; any other town throws. It is listed with its destination once, marked by
  // kFlagRegistered, which is cleared together with the delisting. A transport's destination
  // becomes the town, and it is listed there.
  if (Type() == CONVOY_AI_TRADER) {
    const CStadtHandle orderTown = m_pTradeOrder ? m_pTradeOrder->GetTown() : CStadtHandle();
    if (IsSet(orderTown) && orderTown == town)
      EnlistWith(town);
    else if (!(m_hTradeDestTown == town))
      throw CException(0, "CKonvoi::StarteFahrtZu - Invalid destination town for CONVOY_AI_TRADER!");
    if (!(GetConvoyFlags() & kFlagRegistered)) {
      EnlistWith(m_hTradeDestTown);
      SetConvoyFlags(kFlagRegistered);
    }
  } else if (Type() == CONVOY_TRANSPORT) {
    m_hTradeDestTown = town;
    EnlistWith(town);
  }
  return true;
}

bool CKonvoi::SailToIsland(CIslandHandle island) {
  // The pirate's phase is reset before the harbour test, so it goes to 0 even when there is no
  // harbour to sail to.
  if (IsPirate(Type())) m_nHarbourPhase = 0;
  IShipIslands* islands = GetShipSeams().islands;
  if (!islands || !islands->GetHarbour(island)) return false;
  return SailTo(islands->GetPosition(island));
}

void CKonvoi::SailRoute(const CPosList& waypoints) {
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
  // In a harbour, SailTo leaves for the first way-point, and an empty list leaves the convoy lying
  // there. If the convoy is at sea by now, whether it was already there or just left, the whole
  // list becomes its course, the arrival tick is computed and the automatic trade route is
  // switched off. A refused departure changes nothing else.
  if (GetState() != SHIPSTATE_ONSEA) return;
  SetCourseVia(waypoints);
  ComputeArrivalTime();
  DeactivateAutoTradeRoute();
}

void CKonvoi::ComputeArrivalTime() {
  const int64_t length = GetCourse() ? GetCourse()->Length() : 0;
  const int64_t speed = GetSpeed();
  // Ticks are length × 65,536 / (speed × 39), with the speed in 256ths of a knot; a speed of 0
  // leaves out the division. A course of 100 at speed 1,536 gives 6,553,600 / 59,904 = 109 ticks.
  // The sum is done in 64 bits and cut to 32 at the end.
  const int64_t ticks = speed != 0 ? (length * 65536) / (speed * 39) : length * 65536;
  m_nArrivalTick = static_cast<uint32_t>(static_cast<int64_t>(Now()) + ticks);
}

bool CKonvoi::CheckReadyToSail() {
  const int32_t state = GetState();
  // A convoy at sea or anchored is always ready. Otherwise problems gather as bits: morale below
  // 1, a damaged ship (a second one adds the 'more damaged' bit), and too much crew, too many
  // cannons or too much cargo. Ships holding more sailors or cannons than their places have them
  // spread again first, and this by itself is not a problem.
  if (state == SHIPSTATE_ONSEA || state == SHIPSTATE_LANDUNG) return true;
  uint32_t problems = 0;
  if (GetMorale().Get() < CFixed16::FromInt(1)) problems |= kProblemMorale;
  bool damaged = false, sailorsOver = false, cannonsOver = false;
  ForEachShip([&](const CSchiff& ship) {
    // A ship is damaged below 26/256 of its maximum hull. With a maximum of 10,000, the limit is
    // (10,000 / 256) × 26 = 39 × 26 = 1,014.
    if (ship.GetHull() < (ship.GetMaxHull() / 256) * 26) {
      problems |= damaged ? kProblemMoreDamaged : kProblemDamaged;
      damaged = true;
    }
    sailorsOver = sailorsOver || ship.GetSailors() > ship.GetCrew();
    cannonsOver = cannonsOver || ship.GetCannons() > ship.GetGuns();
  });
  if (sailorsOver) DistributeSailors();
  if (cannonsOver) DistributeCannons(GetArmsAmount(KANONEN));
  if (GetCrew() > GetMaxCrew()) problems |= kProblemCrew;
  if (GetArmsAmount(KANONEN) > GetCannonCapacity()) problems |= kProblemCannons;
  if (GetLoad() > GetCargoCapacity()) problems |= kProblemCargo;
  if (problems == 0) return true;
  const CHaendlerHandle player = PresentPlayerHandle();
  IWorldQuestions* questions = GetWorldServices().questions;
  // The question is asked only outside the synchronised tick, and only for the present player's
  // own convoy without an active automatic route. Every other convoy simply returns false without
  // asking.
  if (questions && !GetSynchronisation().IsInTick() && player != CHaendlerHandle() && GetOwner() == player &&
      !HasActiveAutoTradeRoute())
    questions->AddQuestion(kNotReadyQuestion, m_Self.GetValue(), problems, 0xFFFFFFFF);
  return false;
}

void CKonvoi::SetAttackTarget(CConvoyHandle target) {
  const CKonvoi* t = target.Get();
  // A target that is missing, is this convoy, has not been seen, or has the same owner is refused.
  // Otherwise the automatic route is switched off. The course is not touched, because
  // PursuePlayerTarget does the steering.
  if (!t || t == this || t->GetSeen() == 0 || t->GetOwner() == GetOwner()) return;
  DeactivateAutoTradeRoute();
  m_hAttackTarget = target;
}

void CKonvoi::AI_SetAttackTarget(CConvoyHandle target) {
  // The AI variant skips the sighting and owner tests. It needs the target within kAttackRangeSq,
  // which DistanceSqTo allows only while both convoys are at sea.
  if (!target.Get() || DistanceSqTo(target) >= kAttackRangeSq) return;
  DeactivateAutoTradeRoute();
  m_hAttackTarget = target;
}

bool CKonvoi::AI_ConsiderTarget(CConvoyHandle other) {
  CKonvoi* o = other.Get();
  // Sets m_hAttackTarget and returns true when this convoy goes after the other. A pirate that
  // turns to flee also returns true, but without a target. Missing and protected convoys are never
  // taken. 'Past' means that a convoy's not-before time lies behind the current time.
  if (!o || o == this || (o->GetConvoyFlags() & CONVOY_FLAG_PROTECTED)) return false;
  const uint32_t now = Now();
  const bool ownPast = m_nNotBefore < now;
  const bool otherPast = o->m_nNotBefore < now;
  // The speeds cost a pass over both convoys' ships: read only by the cases that ask.
  int64_t ownSpeed = -1, otherSpeed = -1;
  const auto readSpeeds = [&] {
    if (ownSpeed >= 0) return;
    ownSpeed = GetSpeed();
    otherSpeed = o->GetSpeed();
  };
  // A faster convoy can only be caught while it comes closer.
  const auto catchable = [&] {
    readSpeeds();
    return otherSpeed <= ownSpeed || IsApproaching(*o);
  };
  const auto nearlyAsFast = [&] {
    readSpeeds();
    // Nearly as fast means at least 90% of the own speed: 1,000 against 1,100 gives 10,000 ≥
    // 9,900.
    return otherSpeed * 10 >= ownSpeed * 9;
  };
  const uint8_t otherNation = o->GetNationByte();
  // Nation bytes of 16 and up have no bit in the 16-bit mask and never match.
  const bool maskHoldsNation = otherNation < 16 && (GetTargetMask() & (1u << otherNation));
  const int32_t ownCannons = GetArmsAmount(KANONEN), otherCannons = o->GetBattleCannons();
  const auto take = [&] {
    m_hAttackTarget = other;
    return true;
  };
  const bool force = (GetConvoyFlags() & CONVOY_FLAG_FORCE_ATTACK) != 0;
  // A mission task overrides the type rules once the other's not-before time has passed or the
  // force flag is set. Only the task's convoy, or a convoy of the task's nation, can then be
  // taken, and for a stay task only inside its radius. A forced target is taken at once; otherwise
  // a nearly-as-fast convoy that cannot be caught is skipped.
  if (m_nTaskKind != kTaskNone && (otherPast || force)) {
    if (!(other == m_hTaskConvoy) && otherNation != m_nTaskNation) return false;
    if (m_nTaskKind == kTaskStay &&
        o->GetPos().DistanceSq(m_TaskCentre) > int32_t{m_nTaskRadius} * m_nTaskRadius)
      return false;
    if (force) return take();
    if (nearlyAsFast() && !catchable()) return false;
    return take();
  }
  const int32_t otherType = o->Type();
  const bool hunted = (GetConvoyFlags() & kFlagHunted) != 0;
  if (IsPirate(Type())) {
    switch (otherType) {
      case CONVOY_PLAYER:
        // Player convoys are left alone by island pirates, by hunted pirates, and by pirates with
        // no more cannons than the player convoy. A convoy without a present owner, or one that
        // cannot be caught, is also left alone.
        if (Type() == CONVOY_ISLAND_PIRATE || hunted || otherCannons >= ownCannons) return false;
        if (o->GetPresentOwner() == CHaendlerHandle() || !catchable()) return false;
        return take();
      case CONVOY_AI_TRADER:
        // A computer trader is taken only when its nation is in the mask, the pirate is not
        // hunted, the trader's not-before time has passed and the trader has fewer cannons.
        if (!maskHoldsNation || hunted || !otherPast || otherCannons >= ownCannons) return false;
        if (nearlyAsFast() && !catchable()) return false;
        return take();
      case CONVOY_MILITARY:
      case CONVOY_BUCCANEER: {
        // Flight: four times the distance away on the far side.
        m_hAttackTarget = CConvoyHandle();
        m_nNotBefore = now + 256;
        // The 256 ticks of not-before keep the pirate from reconsidering at once. The escape point
        // is its own position plus four times the vector from the other convoy, moved onto sea.
        // Own (100,100) and other (90,100) give (140,100).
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
  // Apart from pirates, only military convoys choose targets here; every other type returns false.
  if (Type() != CONVOY_MILITARY) return false;
  switch (otherType) {
    case CONVOY_PLAYER: {
      const CHaendlerHandle player = PresentPlayerHandle();
      // A present player's convoy is taken when one not-before time has passed, the player's
      // reputation level is 0, the player has fewer cannons, and min(2 × cannons, crew) is higher
      // on this side. For example, 20 cannons and 30 crew give 30, against 10 cannons and 50 crew
      // giving 20. The target must also be catchable.
      if (!(ownPast || otherPast) || player == CHaendlerHandle()) return false;
      if (ShipTraders()->GetRepLevel(player, GetNationByte()) != 0 || otherCannons >= ownCannons) return false;
      if (std::min(2 * ownCannons, int32_t{GetCrew()}) <= std::min(2 * otherCannons, int32_t{o->GetCrew()})) return false;
      if (!catchable()) return false;
      return take();
    }
    case CONVOY_AI_TRADER:
      // A military convoy that has not been seen itself leaves traders alone.
      if (GetSeen() == 0 || !maskHoldsNation || !(ownPast || otherPast)) return false;
      return take();
    case CONVOY_PIRATE:
      if (!ownPast || !catchable()) return false;
      // The hunted flag keeps the pirate away from player and trader convoys, and makes
      // PursueTarget give up its own chases.
      o->SetConvoyFlags(kFlagHunted);
      return take();
    case CONVOY_MILITARY: {
      if (!(GetConvoyFlags() & kFlagMayAttackMilitary) || otherNation > 8 || !ownPast) return false;
      // Bit 7 + n is tested, plus bit n when this convoy has been seen. For nation 2 and a seen
      // convoy, 129 << 2 = 516 tests bits 2 and 9. Nations above 8 were refused earlier, so the
      // shift stays within 16 bits.
      const uint32_t tested = (128u + (GetSeen() != 0 ? 1u : 0u)) << otherNation;
      if (!(GetTargetMask() & tested)) return false;
      return take();
    }
    case CONVOY_ISLAND_PIRATE:
      if (!ownPast || !otherPast || !catchable()) return false;
      o->SetConvoyFlags(kFlagHunted);
      return take();
    default:
      return false;
  }
}

// Chooses a military convoy's next voyage, in this order. It leaves the map when told to. It goes
// to its nation's nearest seat when reforming. It keeps on to a trade destination other than its
// current town: all the way to its own nation's town, or to 40 short of a foreign one while 50 or
// more away (squared distance over 2,499). Otherwise it goes home to its order town, and from home
// it patrols.
void CKonvoi::AI_MilitaryNextOrder() {
  const uint8_t nation = GetNationByte();
  // The mask is redrawn each time, so the current war state is in place for the scans that follow.
  SetTargetMaskForNation(nation);
  if (GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP) {
    SailTo(RandomMapEdgePos(GetPos()));
    return;
  }
  if (GetConvoyFlags() & kFlagReform) {
    m_hTradeDestTown = FindNearestBaseTown(nation);
    if (m_hTradeDestTown.Get()) StarteFahrtZu(m_hTradeDestTown);
    return;
  }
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
  // When it is not at home, or has no order town, a missing order town or one of another nation is
  // replaced through EnsureOrderTown before it heads there.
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
      // Pirates with more than two ships pass 1 as the second argument; the other fighting types
      // pass 0.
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
  ClearCourse();
  // An attack task has no end tick (0xFFFFFFFF). It ends in CheckMTaskExpired only once the target
  // handle is cleared. If AI_SetAttackTarget refuses a target out of range, the task has no target
  // and ends at the next check.
  m_nTaskKind = kTaskAttack;
  AI_SetAttackTarget(convoy);
  m_nTaskEnd = 0xFFFFFFFF;
}

void CKonvoi::SetMTaskCircle(CMapPos centre, int16_t radius, CConvoyHandle convoy, uint8_t nation, uint32_t end) {
  ClearCourse();
  // A radius of 0 or less means kCircleTaskRadius. When no circle course can be set, the task is
  // cleared and the other task fields keep their old values.
  const int16_t r = radius <= 0 ? kCircleTaskRadius : radius;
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
  const CConvoyHandle self = m_Self;
  const bool sailing = SailTo(pos);
  // A mission handler may have deleted the convoy: one of the departure (OnConvoyLeaveTown),
  // or of the pause that the question of a convoy not ready to sail brings (OnPauseGame).
  if (self.Get() != this) return;
  // SailTo from a harbour may refuse, for example when the convoy is not ready, and then no task
  // is set.
  if (!sailing) {
    m_nTaskKind = kTaskNone;
    return;
  }
  m_nTaskKind = kTaskStay;
  m_TaskCentre = pos;
  m_hTaskConvoy = convoy;
  m_nTaskNation = nation;
  m_nTaskEnd = end;
}

void CKonvoi::SetMTaskNone() {
  // The course is cleared only when a task was running, so a convoy without a task keeps its own
  // course.
  if (m_nTaskKind != kTaskNone) ClearCourse();
  m_nTaskKind = kTaskNone;
}

bool CKonvoi::IsInsideMTaskArea() const {
  // A convoy without an area task, with no task or an attack task, always counts as inside. A
  // radius of 50 allows a squared distance of up to 2,500.
  if (m_nTaskKind != kTaskCircle && m_nTaskKind != kTaskStay) return true;
  return GetPos().DistanceSq(m_TaskCentre) <= int32_t{m_nTaskRadius} * m_nTaskRadius;
}

// Returns true while the task goes on, or when there is none, and false when it has just ended;
// the course and attack target are then cleared. A circle or stay task still runs at the tick
// equal to its end.
bool CKonvoi::CheckMTaskExpired() {
  switch (m_nTaskKind) {
    case kTaskNone:
      return true;
    case kTaskAttack:
      if (IsSet(m_hAttackTarget)) return true;
      break;
    case kTaskCircle:
    case kTaskStay:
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
  // Renews the running task. A circle task has its circle course set again, and a stay task sails
  // back when the convoy is off the centre. After a fought attack, an acceptable task convoy is
  // watched by a circle task of 128 ticks around the current position. Returns whether a task is
  // left.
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
      SetMTaskCircle(m_TaskCentre, m_nTaskRadius, m_hTaskConvoy, m_nTaskNation, m_nTaskEnd);
      break;
    case kTaskStay:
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
  // A convoy already in a battle ignores a second one. Arms are spread before it leaves the chart,
  // so the battle sees each ship's share.
  if (GetBattle().GetIndex() != NHandle::kNoIndex) return;
  RedistributeArms();
  TakeOffChart();
  SetBattle(battle);
}

void CKonvoi::ReturnToSea() {
  ClampToCapacity();
  m_hAttackTarget = CConvoyHandle();
  const CBaseElement* battle = GetBattle().Get();
  // The not-before pause keeps the convoy from fighting again at once. An island pirate that is
  // not the battle's convoy 0 gets the island protection time instead. As convoy 0, or with the
  // battle gone, it keeps its old not-before time.
  if (Type() != CONVOY_ISLAND_PIRATE)
    m_nNotBefore = Now() + kAfterBattlePause;
  else if (battle && !(battle->GetConvoy(0) == m_Self))
    m_nNotBefore = Now() + GetBattleConstants().piratesIsland.playerPirateProtection;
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
  // Harbour work starts at phase 0 only if EnterTown left the convoy in the town state; in any
  // other state it keeps its phase.
  if (GetState() == SHIPSTATE_TOWN) m_nHarbourPhase = 0;
}

// ---------------------------------------------------------------------------------------
// The per-tick step

void CKonvoi::TimeStep() {
  // A convoy flagged for delayed destruction goes as soon as it is out of sight and not in a
  // battle. Then the step goes by state. In town the harbour wait counts down to the next harbour
  // step. Repair states step their repair, an anchored convoy acts every tick, and at an island
  // the wait counts down before the island step. Battle and other states do nothing here.
  if ((GetConvoyFlags() & CONVOY_FLAG_DELAYED_DESTRUCTION) && GetSeen() == 0 && GetState() != SHIPSTATE_BATTLE) {
    CConvoyCreate::DeleteKonvoi(m_Self);
    return;
  }
  // Nearly every convoy stepped is at sea: a test of its own, which the processor predicts,
  // instead of the jump by state, which it does not as convoys in other states come between.
  if (GetState() == SHIPSTATE_ONSEA) {
    // Sunk by a storm since its last step: it goes before its course can bring it into a
    // town without a ship.
    if (GetShipCount() == 0) {
      CConvoyCreate::DeleteKonvoi(m_Self);
      return;
    }
    m_Morale.DecayTick();
    // MoveStep returns true when the course ended during this move.
    if (MoveStep())
      OnCourseEnd();
    else
      TimeStepAtSea();
    return;
  }
  switch (GetState()) {
    case SHIPSTATE_TOWN:
      m_Morale.RecoverTick();
      if (m_nHarbourWait != 0)
        --m_nHarbourWait;
      else
        TimeStepHarbourTasks();
      break;
    case SHIPSTATE_TOWNREP: {
      m_Morale.RecoverTick();
      if (!StepHarbourRepair()) break;
      // A finished repair is announced to the present player for their own convoy, but not when an
      // automatic route is running it.
      const CHaendlerHandle player = PresentPlayerHandle();
      if (player != CHaendlerHandle() && GetPresentOwner() == player && !HasActiveAutoTradeRoute())
        Announce(kMessageRepaired, static_cast<int32_t>(m_Self.GetValue()));
      break;
    }
    case SHIPSTATE_LANDUNG:
      TimeStepAnchored();
      break;
    case SHIPSTATE_GUARD:
      m_Morale.RecoverTick();
      break;
    case SHIPSTATE_ISLAND:
      if (m_nHarbourWait != 0)
        --m_nHarbourWait;
      else
        TimeStepAtIsland();
      break;
    case SHIPSTATE_ISLANDREP:
      StepHarbourRepair();
      break;
    default:
      break;
  }
}

bool CKonvoi::StepHarbourRepair() {
  // The wait is passed to StepRepair as a signed count, clamped to INT32_MAX. Any negative result
  // is written back as 0.
  int32_t ticks = static_cast<int32_t>(std::min<uint32_t>(m_nHarbourWait, INT32_MAX));
  const bool done = StepRepair(ticks);
  m_nHarbourWait = static_cast<uint32_t>(std::max(ticks, 0));
  return done;
}

// Spreads the work over the ticks by handle. A convoy acts when the low three bits of its handle
// and of the game time agree, so once in 8 ticks and not all on the same tick. Handle 5 acts at
// times 5, 13, 21 and so on.
bool CKonvoi::EveryEighthTick() const { return ((m_Self.GetValue() ^ Now()) & 7) == 0; }

// Works like EveryEighthTick, but on the low eight bits, so once in 256 ticks.
bool CKonvoi::OnceADay() const { return ((m_Self.GetValue() ^ Now()) & 0xFF) == 0; }

void CKonvoi::TrainCaptainAtSea() {
  IShipCaptains* captains = GetShipSeams().captains;
  if (captains && captains->Exists(GetCaptainHandle())) captains->TrainAtSea(GetCaptainHandle());
}

int32_t CKonvoi::CaptainNameByte() const {
  SCaptainNames names;
  const INameCaptains* captains = GetNameSeams().captains;
  // The captain's surname byte for messages, or 255 without the name seam or a known captain.
  return captains && captains->GetCaptain(GetCaptainHandle(), names) ? names.surname : 255;
}

void CKonvoi::TimeStepAtSea() {
  // The handle is kept because PursueTarget, ScanForTargets and the AI steps may start battles or
  // missions that delete the convoy. After such calls, this is used only while self.Get() still
  // returns it. Each tick at sea costs one point of hull, and a convoy with no ships left goes.
  const CConvoyHandle self = m_Self;
  ApplyHullDamage(1);
  if (GetShipCount() == 0) {
    CConvoyCreate::DeleteKonvoi(self);
    return;
  }
  // A running mission task comes before the type's own behaviour. Outside its area, the task is
  // renewed when there is no course or when a target is being chased, and that target is dropped.
  // Inside, the convoy chases or scans.
  CheckMTaskExpired();
  if (m_nTaskKind != kTaskNone) {
    if (Type() == CONVOY_PLAYER) TrainCaptainAtSea();
    const bool inside = IsInsideMTaskArea();
    if (!inside && !GetCourse()) {
      TimeStepMTask();
      return;
    }
    if (!inside && m_hAttackTarget.Get()) {
      m_hAttackTarget = CConvoyHandle();
      TimeStepMTask();
      return;
    }
    if (!PursueTarget() && self.Get() == this) ScanForTargets();
    return;
  }
  switch (Type()) {
    case CONVOY_PLAYER:
      PursuePlayerTarget();
      if (self.Get() == this) TrainCaptainAtSea();
      break;
    case CONVOY_AI_TRADER:
      if (!GetCourse()) AI_TraderSailOn();
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE: {
      if (PursueTarget() || self.Get() != this) return;
      if (!GetCourse()) {
        AI_PirateNextOrder();
        return;
      }
      // A roaming pirate does not scan before its not-before time has passed, and then only on one
      // tick in eight. The fleeing flag is cleared before the scan, so afterwards it shows only a
      // flight chosen in this scan.
      const bool waiting = Type() == CONVOY_PIRATE && Now() <= m_nNotBefore;
      if (!EveryEighthTick() || waiting) return;
      ClearConvoyFlags(kFlagFleeing);
      ScanForTargets();
      // A pirate that had to flee lets itself be hunted.
      if (self.Get() == this && (GetConvoyFlags() & kFlagFleeing)) {
        ClearConvoyFlags(kFlagFleeing);
        SetConvoyFlags(kFlagHunted);
      }
      break;
    }
    case CONVOY_MILITARY:
      // Once in 256 ticks, the military mask is drawn again, since it depends on wars and on a
      // random draw.
      if (OnceADay()) SetTargetMaskForNation(GetNationByte());
      if (PursueTarget() || self.Get() != this) return;
      if (GetCourse())
        ScanForTargets();
      else
        AI_MilitaryNextOrder();
      break;
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
      // Transports and treasure fleets without a course head for the fixed exit point kExitX,
      // kExitY.
      if (!GetCourse()) SailTo(CMapPos(kExitX, kExitY));
      break;
    case CONVOY_MISSION:
      if (PursueTarget() || self.Get() != this) return;
      if (!GetCourse() && (GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP)) SailTo(RandomMapEdgePos(GetPos()));
      break;
    case CONVOY_BUCCANEER:
      if (!GetCourse()) AI_BuccaneerNextOrder();
      break;
    default:
      break;
  }
}

void CKonvoi::AI_TraderSailOn() {
  // Choices in order: the trade-order town, the trade destination, then the present owner's home
  // town. Without an owner or home town, the convoy stays where it is with no course.
  const CStadtHandle orderTown = m_pTradeOrder ? m_pTradeOrder->GetTown() : CStadtHandle();
  if (IsSet(orderTown)) {
    StarteFahrtZu(orderTown);
    return;
  }
  if (m_hTradeDestTown.Get()) {
    StarteFahrtZu(m_hTradeDestTown);
    return;
  }
  const CHaendler* owner = GetPresentOwner().Get();
  const CStadtHandle home = owner ? owner->GetHomeTown() : CStadtHandle();
  if (!home.Get()) return;
  // A computer trader sails only for its trade-order town or its destination: home becomes
  // the destination, and a registration with the old one is undone.
  if (GetConvoyFlags() & kFlagRegistered) {
    DelistFrom(m_hTradeDestTown);
    ClearConvoyFlags(kFlagRegistered);
  }
  m_hTradeDestTown = home;
  StarteFahrtZu(home);
}

CStadtHandle CKonvoi::GetDestTown() const {
  // Without a course there is no town. A course on a town route names its far town; otherwise the
  // town found at the end point is returned.
  if (!GetCourse()) return CStadtHandle();
  if (GetRouteTownB().Get()) return GetRouteTownB();
  CStadtHandle town;
  CNavData::FindTownAt(GetDestination(), town);
  return town;
}

void CKonvoi::OnCourseEnd() {
  // The town a course ends in: the far end of a shared town route, else the town lying at the
  // end point (a course from the open sea to a town has no route towns).
  CStadtHandle town = GetRouteTownB();
  // The route town is read while the course still exists.
  ClearCourse();
  const CMapPos here = GetPos();
  const CStadt* place = town.Get();
  // A route town counts only if the convoy stands exactly on its position; otherwise the town at
  // the current position is looked up. Stopping anywhere else ends the course at sea.
  if (!place || !(place->GetPos() == here)) {
    town = CStadtHandle();
    CNavData::FindTownAt(here, town);
    place = town.Get();
  }
  if (place && place->GetPos() == here)
    ArriveInTown(town);
  else
    EndCourseAtSea();
}

void CKonvoi::ArriveInTown(CStadtHandle town) {
  // The convoy leaves the chart, enters the town at phase 0, and the mission seam hears of the
  // arrival. What follows depends first on the owner and then on the type.
  const CConvoyHandle self = m_Self;
  SetConvoyFlags(kFlagEntered);
  TakeOffChart();
  ClearPlayerNotBefore();
  EnterTown(town);
  m_nHarbourPhase = 0;
  if (IShipMissions* missions = GetShipSeams().missions) {
    missions->TriggerConvoyEnterTown(self, town);
    // A mission may have done away with the convoy.
    if (self.Get() != this) return;
  }
  CStadt* place = town.Get();
  if (!place) return;
  const CHaendlerHandle owner = GetPresentOwner();
  // An owned convoy that is not the present player's waits kArrivalWait. The player's convoy
  // starts a coast battle in a town that is not founded when its mask holds kAttackTown. Otherwise
  // it may act at once, with a sneak message when anchored and a smuggler battle when smuggling.
  if (owner != CHaendlerHandle()) {
    if (owner != ShipPlayerHandle()) {
      m_nHarbourWait = kArrivalWait;
      return;
    }
    if ((GetTargetMask() & kAttackTown) && !place->HasState(NTownState::kFounded)) {
      if (const auto& coast = GetConvoyHooks().newCoastBattle) coast(self);
      return;
    }
    m_nHarbourWait = 0;
    if (GetState() == SHIPSTATE_LANDUNG) Announce(kMessageSneak, static_cast<int32_t>(town.GetValue()));
    if (GetConvoyFlags() & CONVOY_FLAG_SMUGGLE)
      if (const auto& smuggler = GetConvoyHooks().newSmugglerBattle) smuggler(self);
    return;
  }
  // Used for ownerless player, trader and transport convoys. They wait kArrivalWait, or
  // kDelayedArrivalWait once when the delay flag is set, and the flag is then cleared.
  const auto delayedWait = [this] {
    m_nHarbourWait = kArrivalWait;
    if (!(GetConvoyFlags() & CONVOY_FLAG_DELAY_5)) return;
    m_nHarbourWait = kDelayedArrivalWait;
    ClearConvoyFlags(CONVOY_FLAG_DELAY_5);
  };
  switch (Type()) {
    case CONVOY_PLAYER:
    case CONVOY_AI_TRADER:
    case CONVOY_TRANSPORT:
      delayedWait();
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      m_nHarbourWait = 0;
      // The pirate decides on a raid from its cannons. A raid through kAttackTown starts a coast
      // battle. If the convoy still exists afterwards, the bit is cleared so that its next arrival
      // does not raid again.
      DecideRaidTown(town, GetArmsAmount(KANONEN));
      if (GetTargetMask() & kAttackTown) {
        if (const auto& coast = GetConvoyHooks().newCoastBattle) coast(self);
        if (self.Get() == this) SetTargetMask(GetTargetMask() & ~kAttackTown);
      }
      break;
    case CONVOY_BUCCANEER:
      // A buccaneer that is no longer active first goes back to military service. The type test
      // after this shows which way it went.
      if (!IsBuccaneerActive()) EndBuccaneer();
      if (Type() == CONVOY_BUCCANEER) {
        if (!ChooseBuccaneerAction() && !(town == GetOrderTown())) {
          // Nothing it may do here: the town is not sought again, so the tour comes to an end.
          ForgetBuccaneerTown(town);
          AI_BuccaneerNextOrder();
          return;
        }
        // Only action 1 is fought at once, as a coast battle. Any other action waits kArrivalWait
        // and is carried out by ExecuteBuccaneerAction in the harbour step.
        if (GetBuccaneerAction() != 1) {
          m_nHarbourWait = kArrivalWait;
          return;
        }
        m_nHarbourWait = 0;
        if (const auto& coast = GetConvoyHooks().newCoastBattle) coast(self);
        if (self.Get() == this) ClearTradeDestTown();
        return;
      }
      // Back in military service: it arrives as a military convoy.
      [[fallthrough]];
    case CONVOY_MILITARY:
      m_hTradeDestTown = CStadtHandle();
      // An anchored military convoy chooses its next order at once; one in the town starts harbour
      // work without waiting.
      if (GetState() == SHIPSTATE_LANDUNG)
        AI_MilitaryNextOrder();
      else
        m_nHarbourWait = 0;
      break;
    case CONVOY_TREASURE: {
      // In a town of its own nation, the treasure fleet stays, and the town gets the treasure
      // fleet flag.
      if (place->GetNation() == GetNationByte()) {
        delayedWait();
        place->SetStateFlags(NTownFlags::kTreasureFleet);
        break;
      }
      // A foreign town: on to the next town of the tour, or off the chart.
      m_hTradeDestTown = NextNationTown(town, GetNationByte());
      if (m_hTradeDestTown.Get())
        StarteFahrtZu(m_hTradeDestTown);
      else
        SailTo(RandomMapEdgePos(GetPos()));
      break;
    }
    case CONVOY_MISSION:
      if (GetConvoyFlags() & CONVOY_FLAG_PIRATE) {
        // It does not stay: back to sea off the town's harbour, instead of lying nowhere.
        SetAtSea();
        AddToMap();
      } else {
        m_nHarbourWait = kArrivalWait;
      }
      break;
    default:
      break;
  }
}

void CKonvoi::EndCourseAtSea() {
  // A course ended off every town. A remaining mission task takes over; otherwise the type
  // decides. The player's convoy may meet an island battle, and a trader sails on or goes when it
  // has no owner. Pirates and military choose again, transports and treasure fleets head for the
  // map edge and go once they are there, and buccaneers and temporary convoys go.
  const CConvoyHandle self = m_Self;
  if (TimeStepMTask()) return;
  switch (Type()) {
    case CONVOY_PLAYER:
      if (const auto& island = GetConvoyHooks().testIslandMainBattle) island(self);
      break;
    case CONVOY_AI_TRADER:
      if (GetPresentOwner() != CHaendlerHandle())
        AI_TraderSailOn();
      else
        CConvoyCreate::DeleteKonvoi(self);
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      AI_PirateNextOrder();
      break;
    case CONVOY_MILITARY:
      if ((GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP) && IsAtMapEdge())
        CConvoyCreate::DeleteKonvoi(self);
      else
        AI_MilitaryNextOrder();
      break;
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
      if (!IsAtMapEdge()) {
        m_nHarbourPhase = 3;
        SailTo(RandomMapEdgePos(GetPos()));
        break;
      }
      if (Type() == CONVOY_TRANSPORT) {
        // Home with the colonial goods: tobacco, dyes, cocoa, sugar, cotton.
        const auto count = [this](uint8_t goods) { return static_cast<uint16_t>(std::max<int16_t>(GetGoods(goods), 0)); };
        // Negative holdings count as none.
        const uint16_t delivered[5] = {count(TABAK), count(FARBEN), count(KAKAO), count(ZUCKER), count(BAUMWOLLE)};
        if (IShipNations* nations = ShipNation(GetNationByte())) nations->AddTransportCounts(GetNationByte(), delivered);
      }
      CConvoyCreate::DeleteKonvoi(self);
      break;
    case CONVOY_MISSION:
      if (!(GetConvoyFlags() & CONVOY_FLAG_LEAVE_MAP)) break;
      if (IsAtMapEdge())
        CConvoyCreate::DeleteKonvoi(self);
      else
        SailTo(RandomMapEdgePos(GetPos()));
      break;
    case CONVOY_BUCCANEER:
    case CONVOY_TEMPORARY:
      CConvoyCreate::DeleteKonvoi(self);
      break;
    default:
      break;
  }
}

// Runs each tick while anchored. A player's automatic route counts its wait down and steps at 0. A
// trader runs harbour tasks in phase 3, which means departure. Pirates make for their island and
// military convoys choose again. Transports leave their destination's list and head off the map,
// as treasure fleets do. Buccaneers wait, then act, and other types are deleted.
void CKonvoi::TimeStepAnchored() {
  if (GetShipCount() == 0) {
    CConvoyCreate::DeleteKonvoi(m_Self);
    return;
  }
  switch (Type()) {
    case CONVOY_PLAYER:
      if (!HasActiveAutoTradeRoute()) break;
      if (m_nHarbourWait > 0)
        --m_nHarbourWait;
      else
        m_nHarbourWait = StepAutoTradeRoute();
      break;
    case CONVOY_AI_TRADER:
      m_nHarbourPhase = 3;
      TimeStepHarbourTasks();
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      SailToIsland(GetOwnerIsland());
      break;
    case CONVOY_MILITARY:
      AI_MilitaryNextOrder();
      break;
    case CONVOY_TRANSPORT:
      DelistFrom(m_hTradeDestTown);
      m_hTradeDestTown = CStadtHandle();
      m_nHarbourPhase = 3;
      SailTo(RandomMapEdgePos(GetPos()));
      break;
    case CONVOY_TREASURE:
      m_nHarbourPhase = 3;
      SailTo(RandomMapEdgePos(GetPos()));
      break;
    case CONVOY_MISSION:
      break;
    case CONVOY_BUCCANEER:
      if (m_nHarbourWait > 0)
        --m_nHarbourWait;
      else
        TimeStepHarbourTasks();
      break;
    default:
      CConvoyCreate::DeleteKonvoi(m_Self);
      break;
  }
}

void CKonvoi::TimeStepAtIsland() {
  const CIslandHandle island = GetOwnerIsland();
  IShipIslands* islands = GetShipSeams().islands;
  const bool home = islands && islands->GetHarbour(island);
  const bool ready = m_nHarbourPhase != 0 && GetCondition() >= 99;
  // A pirate at an island with a harbour rests kIslandWait ticks at a time until it is out of
  // phase 0 and its condition is at least 99. Without the island seam or a harbour it goes
  // straight on, and the goods it unloads are then added to no island.
  if (home && !ready) {
    m_nHarbourWait = kIslandWait;
    return;
  }
  m_hTradeDestTown = PickTownOfWeakestEnemy(GetTargetMask());
  // Below 90% of the maximum crew, 10,000 sailors are added: with a maximum of 100 and 89 aboard,
  // 890 < 900.
  if (GetCrew() * 10 < GetMaxCrew() * 9) AddSailors(10000);
  if (GetLoad() > 0) {
    int32_t unloaded = 0;
    for (uint8_t g = 0; g < kMarketGoods; ++g) unloaded += RemoveGoods(g, 30000);
    if (home) islands->AddStrength(island, unloaded);
  }
  CStadtHandle raid = m_hTradeDestTown;
  SailTo(RandomSeaPosOnNationRoute(raid));
  m_nHarbourPhase = 3;
}

// ---------------------------------------------------------------------------------------
// Harbour work

void CKonvoi::TimeStepHarbourTasks() {
  // Runs when the harbour wait has reached 0. A running mission task comes first and is renewed
  // when the convoy is outside its area or has no course. Otherwise each type's step sets the next
  // wait or sends the convoy off.
  CheckMTaskExpired();
  if (m_nTaskKind != kTaskNone) {
    if (!IsInsideMTaskArea() || !GetCourse()) TimeStepMTask();
    return;
  }
  switch (Type()) {
    case CONVOY_PLAYER:
      if (!HasActiveAutoTradeRoute()) break;
      m_nHarbourWait = StepAutoTradeRoute();
      if (AutoTradeRouteWantsRepair()) AI_RepairIfNeeded();
      break;
    case CONVOY_AI_TRADER:
      ComputerTraderHarbourStep();
      break;
    case CONVOY_MILITARY:
      MilitaryHarbourStep();
      break;
    case CONVOY_TRANSPORT:
      TransportHarbourStep();
      break;
    case CONVOY_TREASURE:
      TreasureHarbourStep();
      break;
    case CONVOY_MISSION:
      m_nHarbourWait = 255;
      break;
    case CONVOY_BUCCANEER:
      BuccaneerHarbourStep();
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      SailTo(RandomFreeSeaPosNear(GetPos()));
      break;
    default:
      break;
  }
}

// The first two harbour phases, shared by traders and transports. Phase 0 waits 16 ticks and moves
// to 1. Phase 1 sells, moves to 2 and waits 128 ticks, unless a repair started and its quote set
// the wait. Returns true when it handled the phase, and false from phase 2 on, which the caller
// then handles.
template <class F>
bool CKonvoi::SaleOnArrivalStep(F&& sell) {
  if (m_nHarbourPhase == 0) {
    m_nHarbourWait = 16;
    m_nHarbourPhase = 1;
    return true;
  }
  if (m_nHarbourPhase != 1) return false;
  m_nHarbourPhase = 2;
  sell();
  if (!AI_RepairIfNeeded()) m_nHarbourWait = 128;
  return true;
}

void CKonvoi::ComputerTraderHarbourStep() {
  // In phase 2 the trader either renews and arms its fighting ships or plans a trade, both moving
  // it to phase 3; otherwise it waits 128 ticks and tries again. From phase 3 on it sails to its
  // stored order town or its destination.
  if (!GetTown()) throw CException(0, "CKonvoi::TimeStepHarbourTasks - Convoy is not in town");
  if (SaleOnArrivalStep([this] { AI_SellAll(); })) return;
  switch (m_nHarbourPhase) {
    case 2:
      // A crew in low spirits waits, and the planning goes on all the same.
      if (m_Morale.Get() < CFixed16::FromInt(1)) m_nHarbourWait = 128;
      if (AI_NeedsFleetRenewal()) {
        AI_ArmFightingShips();
        m_nHarbourPhase = 3;
      } else if (AI_PlanTrade()) {
        m_nHarbourPhase = 3;
      } else {
        m_nHarbourWait = 128;
      }
      return;
    default:
      break;
  }
  const CStadtHandle orderTown = m_pTradeOrder ? m_pTradeOrder->GetStoredTown() : CStadtHandle();
  const CStadtHandle destination = IsSet(orderTown) ? orderTown : m_hTradeDestTown;
  // A destination that is no town counts as a departure that failed.
  if (destination.Get() && StarteFahrtZu(destination)) return;
  // It stays: bound for the town it lies in, listed there alone.
  const CStadtHandle here = GetTownHandle();
  // Both listings are undone and the order reset before the convoy is listed here, so the town
  // holds it once. It then sells again and starts over at phase 0 after 128 ticks.
  ClearConvoyFlags(kFlagRegistered);
  DelistFrom(m_hTradeDestTown);
  DelistFrom(orderTown);
  if (m_pTradeOrder) m_pTradeOrder->Reset();
  m_hTradeDestTown = here;
  m_nHarbourPhase = 1;
  EnlistWith(here);
  ClearConvoyFlags(kFlagShipyardChosen);
  AI_SellAll();
  m_nHarbourWait = 128;
  m_nHarbourPhase = 0;
}

void CKonvoi::MilitaryHarbourStep() {
  // Phase 0 repairs if needed, with the repair setting its own wait, or moves on at once. Phase 1
  // empties the hold, buys cannons and chooses battle ships, then waits 512. Phase 2 reforms in a
  // seat town or flags a reform when the convoy is incomplete, then waits 256. Phase 3 rearms and
  // gives the next order.
  switch (m_nHarbourPhase) {
    case 0:
      if (AI_RepairIfNeeded()) return;
      m_nHarbourWait = 0;
      m_nHarbourPhase = 1;
      return;
    case 1: {
      for (uint8_t g = 0; g < CARDWAREN; ++g) RemoveGoods(g, 10000);
      const int32_t cannons = GetArmsAmount(KANONEN), capacity = GetCannonCapacity();
      // Cannons are bought up to capacity but at most a third of the free hold: capacity 40, 10
      // aboard and 60 free give min(30, 20) = 20.
      if (cannons < capacity) AddArms(KANONEN, std::min(capacity - cannons, (GetCargoCapacity() - GetLoad()) / 3));
      ChooseEscortShips();
      m_nHarbourWait = 512;
      m_nHarbourPhase = 2;
      return;
    }
    case 2: {
      const CStadt* town = GetTown();
      if (town && town->HasFlags(NTownFlags::kSeat)) {
        CConvoyCreate::ReformMilitaryConvoy(m_Self);
        ClearConvoyFlags(kFlagReform);
      } else if (!CConvoyCreate::IsMilitaryConvoyComplete(m_Self)) {
        SetConvoyFlags(kFlagReform);
      }
      m_nHarbourWait = 256;
      m_nHarbourPhase = 3;
      return;
    }
    default:
      m_Morale.Reset();
      AI_ArmFightingShips();
      AI_MilitaryNextOrder();
      return;
  }
}

void CKonvoi::TransportHarbourStep() {
  // The arrival sale sells to the destination town and arms the fighting ships. Phase 2 loads
  // goods and moves to 3, and from phase 3 on the convoy heads for the map edge.
  if (SaleOnArrivalStep([this] {
        Transport_SellAll();
        AI_ArmFightingShips();
      }))
    return;
  switch (m_nHarbourPhase) {
    case 2:
      m_nHarbourPhase = 3;
      Transport_LoadCargo();
      return;
    default:
      SailTo(RandomMapEdgePos(GetPos()));
      return;
  }
}

void CKonvoi::TreasureHarbourStep() {
  // Phase 0 announces a fleet made at sea at its first harbour and chooses the next town of its
  // nation. Phase 1 repairs. Phase 2 waits 256 to 383 ticks, arms the fleet and adds to the
  // treasure. After that the fleet sails on, or off the map.
  const CStadtHandle here = GetTownHandle();
  switch (m_nHarbourPhase) {
    case 0:
      m_nHarbourWait = 128;
      m_nHarbourPhase = 1;
      if (GetConvoyFlags() & kFlagCreatedAtSea) {
        // Its first harbour: the world hears of the fleet.
        ClearConvoyFlags(kFlagCreatedAtSea);
        if (IShipNews* news = GetShipSeams().news) news->PublishTreasureFleet(here);
        Announce(kMessageTreasureFleet, static_cast<int32_t>(here.GetValue()));
      }
      m_hTradeDestTown = NextNationTown(here, GetNationByte());
      return;
    case 1:
      if (!AI_RepairIfNeeded()) m_nHarbourWait = 128;
      m_nHarbourPhase = 2;
      return;
    case 2:
      m_nHarbourWait = 256 + (NextRandom() & 127);
      m_nHarbourPhase = 3;
      AI_ArmFightingShips();
      SetTreasureValue();
      return;
    default:
      if (m_hTradeDestTown.Get())
        StarteFahrtZu(m_hTradeDestTown);
      else
        SailTo(RandomMapEdgePos(GetPos()));
      // The town it left no longer shows a fleet (whichever way it left).
      UpdateTownTreasureFleetFlag(here);
      return;
  }
}

void CKonvoi::BuccaneerHarbourStep() {
  // In a foreign town the buccaneer waits 128 ticks at its target and acts in phase 1; at any
  // other foreign town it skips to phase 3. At home it repairs, sells, arms and sets out, 256
  // ticks apart.
  const bool home = GetOrderTown().Get() && GetTownHandle() == GetOrderTown();
  switch (m_nHarbourPhase) {
    case 0:
      if (!home) {
        const bool target = IsSet(m_hTradeDestTown) && GetTownHandle() == m_hTradeDestTown;
        if (target) m_nHarbourWait = 128;
        m_nHarbourPhase = target ? 1 : 3;
        return;
      }
      if (AI_RepairIfNeeded()) return;
      m_nHarbourWait = 256;
      m_nHarbourPhase = 1;
      return;
    case 1:
      if (!home) {
        ExecuteBuccaneerAction();
        m_nHarbourWait = 10;
        m_nHarbourPhase = 3;
        return;
      }
      SellAll();
      m_nHarbourWait = 256;
      m_nHarbourPhase = 2;
      return;
    case 2:
      AI_ArmFightingShips();
      m_nHarbourWait = 256;
      m_nHarbourPhase = 3;
      return;
    default:
      AI_BuccaneerNextOrder();
      m_Morale.Reset();
      return;
  }
}

void CKonvoi::AI_SellAll() {
  // Each hook may be unset. Then nothing is sold, and planning and renewal count as false.
  if (const auto& sell = GetConvoyHooks().sellAll) sell(*this);
}

bool CKonvoi::AI_PlanTrade() {
  const auto& plan = GetConvoyHooks().planTrade;
  return plan && plan(*this);
}

bool CKonvoi::AI_NeedsFleetRenewal() {
  const auto& renew = GetConvoyHooks().needsFleetRenewal;
  return renew && renew(*this);
}

void CKonvoi::Transport_SellAll() {
  // This throws unless the transport lies in its destination town.
  CStadt* town = GetTown();
  if (!town || !(GetTownHandle() == m_hTradeDestTown))
    throw CException(0, "CKonvoi::Transport_SellAll - Transport is not in DestTradeTown");
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    // Each market good is sold up to what the town lacks below its stock level 3. With a level of
    // 500, 420 in town and 200 aboard, 80 are sold.
    const int32_t wanted = int32_t(town->GetStockLevel(g, 3)) - town->GetGoods().GetUnits(g);
    const int32_t n = std::min<int32_t>(GetGoods(g), std::max(wanted, 0));
    if (n > 0) SellGoods(g, n);
  }
  // Settlers go only to a town that holds fewer than the convoy brings.
  if (town->GetGoods().GetUnits(SIEDLER) < GetGoods(SIEDLER)) SellGoods(SIEDLER, GetGoods(SIEDLER));
  DelistFrom(m_hTradeDestTown);
  m_hTradeDestTown = CStadtHandle();
}

void CKonvoi::Transport_LoadCargo() {
  CStadt* town = GetTown();
  if (!town) return;
  const uint8_t nation = GetNationByte();
  IShipNations* nations = ShipNation(nation);
  const auto totals = [&](uint8_t g) { return nations ? nations->GetGoodsTotals(nation, g) : IShipNations::SGoodsTotals(); };
  const auto spare = [&](uint8_t g) {
    return std::max<int64_t>(0, int64_t{town->GetGoods().GetUnits(g)} - town->GetStockLevel(g, 0));
  };

  // The colonial goods the homeland wants, by the town's share of the people of the nation's
  // seats and the time until the next transport.
  constexpr uint8_t kColonial[4] = {KAFFEE, KAKAO, FARBEN, TABAK};
  int64_t wanted[4] = {};
  int64_t total = 0;
  const uint32_t seatPopulation = nations ? nations->GetSeatPopulation(nation) : 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t g = kColonial[i];
    if (spare(g) <= 0) continue;
    int64_t w = totals(g).demand;
    if (town->GetPopulation() > 0 && seatPopulation > 0) w = w * town->GetPopulation() / seatPopulation;
    // The scaling runs in integer steps from left to right. Demand 48,000 and interval 1,000 give
    // 528,000,000 / 2,560 = 206,250, then / 19,200 = 10.
    w = w * 11 * town->GetExportInterval() / 2560 / 19200;
    wanted[i] = std::min(w, spare(g));
    total += wanted[i];
  }
  const int64_t room = GetFreeCapacity();
  for (int i = 0; i < 4; ++i) {
    // When the four wanted amounts exceed the free hold, each is scaled by room / total. Wanting
    // 60 and 40 with room for 50 loads 30 and 20.
    if (total > room && total > 0) wanted[i] = wanted[i] * std::max<int64_t>(room, 0) / total;
    if (wanted[i] > 0) BuyGoods(kColonial[i], static_cast<int32_t>(wanted[i]));
  }

  // Then what the town can spare of the rest, from the highest goods down, when the
  // nation's own stock would last 15 days of its demand.
  for (int g = RUM; g >= 0 && GetFreeCapacity() > 0; --g) {
    const uint8_t goods = static_cast<uint8_t>(g);
    // Goods in the town's goods mask are skipped, and the loop from RUM down stops once the hold
    // is full. The 15-day test passes a stock of 1,500 against a demand of 100 (1,500 ≥ 1,500).
    if (spare(goods) <= 0 || (town->GetGoodsMask() & (1u << goods))) continue;
    const IShipNations::SGoodsTotals t = totals(goods);
    if (uint64_t{t.stock} < uint64_t{t.demand} * 15) continue;
    BuyGoods(goods, static_cast<int32_t>(std::min<int64_t>(spare(goods), GetFreeCapacity())));
  }

  // Settlers come free when the town holds three times what the convoy carries.
  const int32_t settlers = GetGoods(SIEDLER);
  // A town holding 30 settlers and a convoy carrying 10 pass the test (30 ≥ 30). The town loses
  // 10, and the convoy gains 10 more.
  if (settlers > 0 && town->GetGoods().GetUnits(SIEDLER) >= 3 * settlers) {
    town->AlterGoods(SIEDLER, -settlers);
    town->UpdateSettlerFlags();
    AddGoods(SIEDLER, settlers);
  }
}

// The mark is in 256ths of the maximum hull, and the result is true when any ship lies below mark
// × (max / 256). A mark of 256 asks for a full hull, within the rounding of max / 256.
bool CKonvoi::HullBelow(int32_t mark) const {
  bool below = false;
  ForEachShip([&](const CSchiff& ship) {
    below = below || int64_t{ship.GetHull()} < int64_t{mark} * (ship.GetMaxHull() / 256);
  });
  return below;
}

bool CKonvoi::AI_RepairIfNeeded() {
  // First crew is hired from the town up to a share set by the type; player and mission convoys
  // hire none. Then, if a ship lies below the type's mark and the town can repair, the owner pays
  // the quote and its ticks become the wait. Returns true only when a repair started.
  const int32_t most = GetMaxCrew();
  int32_t crew = 0, mark = 217;
  switch (Type()) {
    case CONVOY_PLAYER:
    case CONVOY_MISSION:
      break;
    case CONVOY_AI_TRADER:
      // A crew of fewer than three leaves nothing to draw a share of.
      crew = most >= 3 ? static_cast<int32_t>(NextRandom() % uint32_t(most / 3)) : 0;
      break;
    case CONVOY_MILITARY:
    case CONVOY_BUCCANEER:
      crew = most;
      break;
    case CONVOY_TRANSPORT:
      // A transport's crew share is 66% to 100% of the maximum: 66 plus a draw of 0 to 34.
      crew = most * static_cast<int32_t>(NextRandom() % 35 + 66) / 100;
      mark = 230;
      break;
    case CONVOY_TREASURE:
      crew = most;
      mark = 256;
      break;
    default:
      return false;
  }
  if (GetCrew() < crew) HireSailors(crew - GetCrew());
  if (!HullBelow(mark)) return false;
  CStadt* town = GetTown();
  if (!town) return false;
  const SRepairQuote quote = town->QuoteConvoyRepair(m_Self);
  if (!quote.possible) {
    // An impossible repair that has a price switches off an automatic route with that reason; the
    // result stays false.
    if (HasActiveAutoTradeRoute() && quote.price > 0) SwitchOffAutoTradeRoute(kRouteRepairImpossible);
    return false;
  }
  if (const CHaendlerHandle owner = GetPresentOwner(); owner != CHaendlerHandle()) {
    ShipTraders()->Book(owner, -quote.price, kCategoryShipCosts);
    if (HasActiveAutoTradeRoute()) NoteAutoTradeRepairCost(quote.price);
  }
  m_nHarbourWait = quote.ticks;
  StartRepair();
  return true;
}

bool CKonvoi::NeedsRepair() const {
  switch (Type()) {
    case CONVOY_PLAYER:
      // These are the marks of AI_RepairIfNeeded, except two: a player's convoy on an automatic
      // route uses 26, and a computer trader uses 26 instead of 217.
      return HullBelow(HasActiveAutoTradeRoute() ? 26 : 217);
    case CONVOY_AI_TRADER:
      return HullBelow(26);
    case CONVOY_MILITARY:
    case CONVOY_MISSION:
    case CONVOY_BUCCANEER:
      return HullBelow(217);
    case CONVOY_TRANSPORT:
      return HullBelow(230);
    case CONVOY_TREASURE:
      return HullBelow(256);
    default:
      return false;
  }
}

void CKonvoi::ArmBattleShips(int32_t shotPerGun) {
  // Crew and arms are replaced completely. Everything is taken off, battle ships are chosen, and
  // exactly their crew and gun places are filled, with one cutlass per sailor and shotPerGun of
  // each shot kind per gun. For example, 20 guns at 10 give 200 of each shot.
  RemoveSailors(GetCrew());
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) RemoveArms(k, GetArmsAmount(k));
  ChooseEscortShips();
  const int32_t guns = SumCannonCapacity(kBattleShips), crew = SumCrewCapacity(kBattleShips);
  AddSailors(crew);
  AddArms(KANONEN, guns);
  AddArms(ENTERMESSER, crew);
  for (uint8_t shot : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) AddArms(shot, shotPerGun * guns);
  UpdateComposition();
}

void CKonvoi::AI_ArmFightingShips() {
  switch (Type()) {
    case CONVOY_AI_TRADER:
      ArmBattleShips(10);
      break;
    case CONVOY_TRANSPORT:
      ChooseEscortShips();
      ArmBattleShips(20);
      break;
    case CONVOY_MILITARY:
    case CONVOY_TREASURE:
    case CONVOY_BUCCANEER:
      ChooseEscortShips();
      FullyEquip();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Encounters at sea

template <class F>
bool CKonvoi::ForEachConvoyNear(int32_t belowSq, F&& f) {
  const CMapPos own = GetPos();
  const int32_t x = own.x;
  // The distance first: most objects of the strip lie far to the north or south.
  for (CMapObject* o = GetPrev(); o && o->GetPos().x >= x - 100; o = o->GetPrev())
    if (own.DistanceSq(o->GetPos()) < belowSq && o->IsKonvoi() && f(static_cast<CKonvoi&>(*o))) return true;
  for (CMapObject* o = GetNext(); o && o->GetPos().x <= x + 100; o = o->GetNext())
    if (own.DistanceSq(o->GetPos()) < belowSq && o->IsKonvoi() && f(static_cast<CKonvoi&>(*o))) return true;
  return false;
}

void CKonvoi::StartChooseBattle() {
  // The target is cleared before the hook runs, so the convoy is not still chasing when the battle
  // returns it. Without a hook no battle starts, and the target stays cleared.
  const CConvoyHandle target = m_hAttackTarget;
  m_hAttackTarget = CConvoyHandle();
  if (const auto& battle = GetConvoyHooks().newChooseBattle) battle(m_Self, target, CBattleHandle());
}

void CKonvoi::InterceptTarget(const CKonvoi& target) {
  SetCourseIntercept(target);
  // A convoy still standing still after the intercept course is set takes one move step now.
  if (GetVelocityX() == 0 && GetVelocityY() == 0) MoveStep();
}

bool CKonvoi::PursueTarget() {
  // Returns true while the target is kept, either because a battle starts within kBattleRangeSq or
  // because the chase goes on. Out of attack range or off the chart, the target is dropped along
  // with the course. Once in 256 ticks, or always for a hunted convoy, the chase is given up. The
  // intercept course is renewed on every eighth tick, or when there is no course.
  const CKonvoi* target = m_hAttackTarget.Get();
  if (!target) return false;
  const int32_t d = DistanceSqTo(m_hAttackTarget);
  if (d > kAttackRangeSq || !target->IsOnChart()) {
    ClearCourse();
    m_hAttackTarget = CConvoyHandle();
    return false;
  }
  if (d <= kBattleRangeSq) {
    StartChooseBattle();
    return true;
  }
  if (OnceADay() || (GetConvoyFlags() & kFlagHunted)) {
    m_hAttackTarget = CConvoyHandle();
    return false;
  }
  if (GetCourse() && !EveryEighthTick()) return true;
  InterceptTarget(*target);
  return true;
}

void CKonvoi::PursuePlayerTarget() {
  const CKonvoi* target = m_hAttackTarget.Get();
  if (!target) return;
  // The player's chosen target is followed while it is seen and on the chart, with no range limit.
  if (target->GetSeen() == 0 || !target->IsOnChart()) {
    ClearCourse();
    m_hAttackTarget = CConvoyHandle();
    return;
  }
  if (DistanceSqTo(m_hAttackTarget) <= kBattleRangeSq) {
    StartChooseBattle();
    return;
  }
  // While the convoy has a course, the intercept course is renewed only when both positions are
  // sea.
  if (GetCourse()) {
    const CNavData* nav = GetNavData();
    if (!nav || !nav->IsSea(GetPos()) || !nav->IsSea(target->GetPos())) return;
  }
  InterceptTarget(*target);
}

bool CKonvoi::ScanForTargets() {
  // Returns true when some convoy in scan range was taken, or was fled from by a pirate.
  return ForEachConvoyNear(kScanRangeSq, [&](CKonvoi& other) { return AI_ConsiderTarget(other.m_Self); });
}

bool CKonvoi::PatrolSearch(uint8_t minRank) {
  const CMapPos own = GetPos();
  const uint32_t now = Now();
  const int64_t ownSpeed = GetSpeed();
  const int32_t ownCannons = GetArmsAmount(KANONEN);
  const CHaendlerHandle player = PresentPlayerHandle();
  // Starting one above the range lets the first convoy in range qualify; after that, each
  // candidate must be nearer than the current best.
  int32_t best = kScanRangeSq + 1;
  bool found = false;
  // A convoy out of range never gets past the distance test below.
  ForEachConvoyNear(kScanRangeSq + 1, [&](CKonvoi& c) {
    if (c.m_nNotBefore >= now) return false;
    if (c.Type() == CONVOY_MISSION && !(c.GetConvoyFlags() & CONVOY_FLAG_PIRATE)) return false;
    const uint8_t nation = c.GetNationByte();
    if (nation >= 16 || !(GetTargetMask() & (1u << nation))) return false;
    const int32_t d = own.DistanceSq(c.GetPos());
    // Their cannons times 4 may not exceed own cannons times 5: against 40 of its own, a target
    // may have up to 50.
    if (d >= best || int32_t{c.GetBattleCannons()} * 4 > ownCannons * 5) return false;
    if (c.m_nPatrolValue <= kPatrolValueMark) return false;
    if (c.GetSpeed() > ownSpeed && !IsApproaching(c)) return false;
    // The coin flip is drawn only for convoys that passed every test before it, one draw per such
    // convoy.
    if (!(NextRandom() & 1)) return false;
    const CHaendlerHandle owner = c.GetPresentOwner();
    if (const CHaendler* trader = owner.Get()) {
      const int32_t rank = owner == player ? trader->GetRank() : kComputerTraderRank;
      if (rank < minRank) return false;
    }
    if (nation == SPIELER_NATION && Type() == CONVOY_MILITARY) {
      const CHaendler* trader = owner.Get();
      if (!trader) return false;
      const int32_t reputation = trader->GetReputation(GetNationByte());
      // A player convoy meeting a military convoy is taken only at reputation 0, or at reputation
      // 1 within half the scan range.
      if (reputation >= 2 || (reputation == 1 && d > (kScanRangeSq - 1) / 2)) return false;
    }
    best = d;
    m_hAttackTarget = c.m_Self;
    found = true;
    // Returning false keeps the walk going over every nearby convoy, so the nearest accepted one
    // ends up as the target.
    return false;
  });
  return found;
}

void CKonvoi::AI_PirateNextOrder() {
  // Without the island seam or a harbour on its own island, the pirate adopts the nearest island
  // with a harbour and sails there; with none anywhere, it stays. At its island's position, unless
  // it is leaving (phase 3), it docks and may reveal the island when seen.
  IShipIslands* islands = GetShipSeams().islands;
  const CIslandHandle island = GetOwnerIsland();
  if (!islands || !islands->GetHarbour(island)) {
    const CIslandHandle nearest = islands ? islands->FindNearest(GetPos()) : CIslandHandle();
    // No island anywhere: it keeps its place until one exists.
    if (!islands || !islands->GetHarbour(nearest)) return;
    SetPirateIsland(nearest);
    SailToIsland(nearest);
    m_nHarbourPhase = 0;
    SetTargetMask(0);
    return;
  }
  if (GetPos() == islands->GetPosition(island) && m_nHarbourPhase != 3) {
    SetConvoyFlags(kFlagEntered);
    if (GetSeen() != 0) islands->TryDiscover(island);
    TakeOffChart();
    EnterIsland(island);
    m_nHarbourPhase = 0;
    m_nHarbourWait = 0;
    return;
  }
  // Ready means: condition at least 90, some battle cannon places, cannons at 90% or more of them,
  // crew at 80% or more of the battle crew, and a load of at most 95% of capacity. With 30 places,
  // 27 cannons are needed (270 ≥ 270).
  const bool ready = GetCondition() >= 90 && GetBattleCannonCapacity() > 0 &&
                     GetBattleCannons() * 10 >= GetBattleCannonCapacity() * 9 &&
                     GetCrew() * 10 >= GetBattleCrewCapacity() * 8 && GetLoad() * 100 <= GetCargoCapacity() * 95;
  if (!ready) {
    SailToIsland(island);
    SetTargetMask(0);
    return;
  }
  const uint32_t ships = islands->CountShips(island);
  const CStadt* raid = m_hTradeDestTown.Get();
  // A new raid town is drawn when there is none, or when the convoy is within 60 units of it
  // (squared 3,600) and no more than kIslandRaidShips lie at the island.
  if (!raid || (GetPos().DistanceSq(raid->GetPos()) < 3600 && ships <= kIslandRaidShips)) {
    SetTargetMaskFromIsland(island);
    m_hTradeDestTown = PickTownOfWeakestEnemy(GetTargetMask());
    raid = m_hTradeDestTown.Get();
  }
  if (!raid) {
    SailToIsland(island);
    m_nHarbourPhase = 3;
    return;
  }
  CStadtHandle route = m_hTradeDestTown;
  const CMapPos lurk = RandomSeaPosOnNationRoute(route);
  // More than 20 units from the lurking point, the pirate first sails there. Close to it, many
  // ships at the island send it against the town itself, and few send it into hiding.
  if (GetPos().DistanceSq(lurk) > 400) {
    SailTo(lurk);
  } else if (ships > kIslandRaidShips) {
    StarteFahrtZu(m_hTradeDestTown);
  } else {
    // Only the first 32 free hiding places can be drawn; none free: somewhere off the town.
    const uint32_t seed = NextRandom() & 31;
    CMapPos hide;
    const auto& pick = GetConvoyHooks().pickHidingPlace;
    if (!pick || !pick(seed, hide)) hide = RandomFreeSeaPosNear(raid->GetPos());
    SailTo(hide);
  }
  m_nHarbourPhase = 3;
}

// ---------------------------------------------------------------------------------------
// Buccaneers

void CKonvoi::SetBuccaneerAction(uint8_t action) {
  // The action sits in bits 8 to 15 of m_nSpecialValue. HireAsBuccaneer keeps bits 24 to 31 and
  // puts the hunted nation into bits 16 to 23 and the hire byte into bits 0 to 7, which also sets
  // the action to 0.
  m_nSpecialValue = (m_nSpecialValue & ~0xFF00u) | (uint32_t{action} << 8);
}

bool CKonvoi::HireAsBuccaneer(uint8_t nation, uint8_t hired) {
  const CHaendler* player = PresentPlayerHandle().Get();
  const uint8_t own = GetNationByte();
  // Only a military convoy can be hired, for a different nation up to SPANIEN, with a present
  // player above rank 1, and while not in battle.
  if (Type() != CONVOY_MILITARY || nation > SPANIEN || nation == own || !player || player->GetRank() <= 1 ||
      GetState() == SHIPSTATE_BATTLE || GetBattle().GetIndex() != NHandle::kNoIndex)
    return false;
  SetType(CONVOY_BUCCANEER, own);
  m_nSpecialValue = (m_nSpecialValue & 0xFF000000u) | (uint32_t{nation} << 16) | hired;
  // A convoy back from an earlier hire, flagged by EndBuccaneer, keeps its captain's name.
  if (!(GetConvoyFlags() & kFlagReturnedToService))
    if (IShipCaptains* captains = GetShipSeams().captains; captains && captains->Exists(GetCaptainHandle()))
      captains->TakeBuccaneerName(GetCaptainHandle(), own);
  EnsureOrderTown(own);
  // At sea the buccaneer starts at once; in a harbour, the next harbour step, now a buccaneer
  // step, takes it on.
  if (GetState() == SHIPSTATE_ONSEA) {
    m_hAttackTarget = CConvoyHandle();
    ClearTradeDestTown();
    AI_BuccaneerNextOrder();
  }
  return true;
}

bool CKonvoi::IsBuccaneerActive() const {
  // Active means hired, more than one ship, and its nation at war with the hunted one.
  if (Type() != CONVOY_BUCCANEER || GetBuccaneerHired() == 0 || GetShipCount() <= 1) return false;
  IShipNations* nations = ShipNation(GetNationByte());
  return nations && nations->IsAtWar(GetNationByte(), GetHuntedNation());
}

void CKonvoi::EndBuccaneer() {
  if (Type() != CONVOY_BUCCANEER) return;
  // Back in military service, the town mask is full again and the last buccaneer town is
  // forgotten.
  ClearConvoyFlags(kFlagBuccaneerFresh);
  SetConvoyFlags(kFlagReturnedToService);
  SetType(CONVOY_MILITARY, GetNationByte());
  m_nBuccaneerTowns = ~uint64_t{0};
  m_hBuccaneerTown = CStadtHandle();
}

void CKonvoi::AI_BuccaneerNextOrder() {
  // A set destination other than the current town is sailed to first. Away from home, the convoy
  // heads for its order town, made sure of by EnsureOrderTown.
  const uint8_t own = GetNationByte();
  if (m_hTradeDestTown.Get() && !(m_hTradeDestTown == GetTownHandle())) {
    StarteFahrtZu(m_hTradeDestTown);
    return;
  }
  if (!GetOrderTown().Get() || !(GetTownHandle() == GetOrderTown())) {
    ClearTradeDestTown();
    EnsureOrderTown(own);
    if (GetOrderTown().Get()) StarteFahrtZu(GetOrderTown());
    return;
  }
  // At home: every town of the hunted nation (or a colony of more than 1,000) not visited
  // yet; a town where the player holds the building licence counts twice.
  const uint8_t hunted = GetHuntedNation();
  const IShipTowns* shipTowns = GetShipSeams().towns;
  std::vector<CStadtHandle> candidates;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    // The mask has a bit for the first 64 slots only: a town beyond them is never a target.
    if (!town || handle.GetIndex() >= 64 || !((m_nBuccaneerTowns >> handle.GetIndex()) & 1)) return;
    if (town->GetNation() != hunted && !(town->HasState(NTownState::kFounded) && town->GetPopulation() > 1000)) return;
    candidates.push_back(handle);
    if (shipTowns && shipTowns->PlayerHoldsLicence(handle)) candidates.push_back(handle);
  });
  // With no town left, the hire ends.
  if (candidates.empty()) {
    ClearTradeDestTown();
    EndBuccaneer();
    return;
  }
  m_hTradeDestTown = PickRandomTown(candidates);
  StarteFahrtZu(m_hTradeDestTown);
}

bool CKonvoi::ChooseBuccaneerAction() {
  // The action is cleared first, so a refusal leaves it at 0. The convoy acts only in its target
  // town, which must belong to the hunted nation; DecideTownAttack sets or leaves kAttackTown
  // before the choice.
  SetBuccaneerAction(0);
  CStadt* town = GetTown();
  if (!town || !(GetTownHandle() == m_hTradeDestTown) || town->GetNation() != GetHuntedNation()) return false;
  const CHaendlerHandle playerHandle = PresentPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  const int32_t rank = player ? player->GetRank() : 0;
  int32_t officeUnits = 0;
  if (const ITownOffice* office = town->FindKontor(playerHandle))
    for (uint8_t g = 0; g < kMarketGoods; ++g) officeUnits += office->GetUnits(g);
  DecideTownAttack(GetTownHandle(), GetArmsAmount(KANONEN), GetCrew(), GetNationByte());
  uint8_t allowed[11];
  uint32_t count = 0;
  const auto allow = [&](uint8_t action, bool yes) {
    if (yes) allowed[count++] = action;
  };
  // At rank 3, for example, the allowed actions are 3, 5 and 9 (without rats), plus 1 when
  // kAttackTown is set. Action 11 needs rank 9.
  allow(1, (GetTargetMask() & kAttackTown) && rank > 1);
  allow(2, player && officeUnits > 50 && rank > 5);
  allow(3, rank > 2);
  allow(4, rank > 3);
  allow(5, rank > 1);
  allow(6, town->GetWealthLevel() > 3 && !town->HasState(NTownState::kPlague) && rank > 6 &&
               !town->HasState(NTownState::kPlagueProtection));
  allow(7, !town->HasState(NTownState::kStayAway) && rank > 3);
  allow(8, !town->HasState(NTownState::kStrike) && rank > 7);
  allow(9, !town->HasState(NTownState::kRats) && rank > 2);
  allow(10, rank > 4);
  allow(11, !town->HasState(NTownState::kProductionStop) && rank > 8);
  // Nothing allowed (a player of a low rank, or none): nothing is chosen, nothing is drawn.
  if (count == 0) return false;
  const uint8_t action = allowed[NextRandom() % count];
  SetBuccaneerAction(action);
  // Actions 4, 5 and 8 also call AdmitMilitary.
  if (action == 4 || action == 5 || action == 8) AdmitMilitary();
  return true;
}

void CKonvoi::ExecuteBuccaneerAction() {
  CStadt* town = GetTown();
  const CStadtHandle here = GetTownHandle();
  const uint8_t own = GetNationByte(), hunted = GetHuntedNation(), action = GetBuccaneerAction();
  IShipNations* nations = ShipNation(own);
  const bool atWar = nations && nations->IsAtWar(own, hunted);
  // Actions 2 to 11 are carried out only while the buccaneer is still in its target town of the
  // hunted nation and the two nations are at war. Each deed is announced with the captain's name,
  // published, noted on the town, and its time is stored for the pair of nations. Either way, the
  // destination is cleared and the town is struck from the mask.
  if (town && here == m_hTradeDestTown && town->GetNation() == hunted && atWar && action >= 2 && action <= 11) {
    int32_t settlers = 0;
    switch (action) {
      case 2:
        town->DestroyPlayerStock();
        break;
      case 3:
        town->DestroyStock();
        break;
      case 4: {
        const int32_t before = GetGoods(SIEDLER);
        // The settlers taken are the growth of the convoy's own settlers.
        town->ConvoyTakesSettlers(m_Self);
        settlers = GetGoods(SIEDLER) - before;
        break;
      }
      case 5:
        town->ConvoyTakesGoods(m_Self);
        break;
      case 6:
        town->SetPlague(false);
        break;
      case 7:
        town->SetStayAway();
        TownNews().CreateTownStateEvent(here, CStadtZustand::kConditionTicks, CStadtZustand::kEndStayAway);
        break;
      case 8:
        town->SetStrike(CStadtZustand::kShortConditionTicks);
        break;
      case 9:
        town->SetRats(false);
        break;
      case 10:
        town->FoodPoisoning();
        break;
      default:
        town->SetProductionStop();
        break;
    }
    Announce(kMessageBuccaneerStrike, static_cast<int32_t>(here.GetValue()), CaptainNameByte());
    if (IShipNews* news = GetShipSeams().news)
      news->PublishBuccaneerDeed({here, m_Self, action, false, true, static_cast<uint32_t>(settlers)});
    town->SetLastSabotage(action);
    nations->SetLastBuccaneerAction(own, hunted, Now());
    m_hBuccaneerTown = here;
  }
  ClearTradeDestTown();
  ForgetBuccaneerTown(here);
}

void CKonvoi::ForgetBuccaneerTown(CStadtHandle town) {
  // Only slots 0 to 63 have a bit; a higher index is ignored.
  if (town.GetIndex() < 64) m_nBuccaneerTowns &= ~(uint64_t{1} << town.GetIndex());
}

// ---------------------------------------------------------------------------------------
// Set-up

void CKonvoi::InitInTown(CSchiffHandle ship, CHaendlerHandle trader, CStadtHandle town) {
  // Crew and arms aboard are read before AddShip, while the ship still lies in the town by itself.
  // Computer traders also get the start byte 1.
  BeginSetUp();
  SetTrader(trader);
  // A ship that lay in the town with men and guns of its own brings them into its convoy.
  const CSchiff* record = ship.Get();
  const SCrewAndArms aboard = record ? LyingShipsCrewAndArms(*record) : SCrewAndArms{};
  AddShip(ship);
  TakeCrewAndArms(aboard);
  if (const CStadt* place = town.Get(); place && !IsOnChart()) PlaceAt(place->GetPos());
  EnterTown(town);
  TakeOffChart();
  SetTargetMask(0);
  InitHarbourPhase();
  if (Type() == CONVOY_AI_TRADER) m_nTraderStart = 1;
}

void CKonvoi::InitFromShip(CSchiffHandle ship, int32_t kind) {
  BeginSetUp();
  const CSchiff* record = ship.Get();
  const CStadtHandle town = record ? record->GetTown() : CStadtHandle();
  const CHaendlerHandle owner = record ? record->GetOwner() : CHaendlerHandle();
  // An island pirate is fully equipped and takes its type from the ship's owner. Any other kind
  // takes the nation of the ship's town, or none without a town. The captain is made before the
  // ship joins.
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
  // The convoy is placed on sea near pos. A pirate takes the nearest island with a harbour, or
  // becomes islandless without one.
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
      if (islands && islands->GetHarbour(island))
        SetPirateIsland(island);
      else
        SetIslandlessPirate(CONVOY_PIRATE);
      SetTargetMaskFromIsland(island);
      break;
    }
    case CONVOY_MILITARY:
      SetTargetMaskForNation(nation);
      SetType(CONVOY_MILITARY, nation);
      break;
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
      SetTargetMask(0);
      SetType(type, nation);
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
  PlaceAt(MoveOntoSea(pos));
  SetAtSea();
  ShowOnMap(nullptr);
  CreateCaptain();
  InitHarbourPhase();
}

void CKonvoi::InitForBattle(int16_t x, int16_t y, CSchiffHandle ship, uint8_t nation) {
  BeginSetUp();
  // A temporary convoy for a battle split, placed at x, y, flagged as a battle convoy and set
  // besieged.
  SetType(CONVOY_TEMPORARY, nation);
  if (!IsOnChart()) PlaceAt(CMapPos(x, y));
  AddShip(ship);
  SetConvoyFlags(kFlagBattleConvoy);
  SetBesieged();
}

void CKonvoi::InitAtIsland(CIslandHandle island, CSchiffHandle ship) {
  BeginSetUp();
  IShipIslands* islands = GetShipSeams().islands;
  // The convoy is placed at the island, or where it is without one, and then moved onto the
  // nearest sea of that point.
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
  // The ships are taken as a temporary convoy, so TakeShip skips its town and owner tests. Then
  // the other convoy's goods and arms are added.
  SetType(CONVOY_TEMPORARY, kNoNation);
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(other, ships);
  for (uint32_t i = 0; i < count; ++i) TakeShip(CopyForTakeOver(ships[i]));
  RecomputeTotals();
  for (uint8_t g = 0; g < CARDWAREN; ++g) AddGoods(g, other.GetGoods(g));
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) AddArms(k, other.GetArmsAmount(k));
  UpdateComposition();
}

void CKonvoi::SetMilitaryTarget(uint32_t target) {
  m_hAttackTarget = CConvoyHandle();
  m_hTradeDestTown = CStadtHandle();
  // A raw handle value is sorted by its type: a town becomes the destination, a convoy the attack
  // target. Without a valid town, one is picked for the nation, and an order town is made sure of.
  if (NHandle::TypeOf(target) == CStadtHandle::kType)
    m_hTradeDestTown = CStadtHandle(target);
  else if (NHandle::TypeOf(target) == CConvoyHandle::kType)
    m_hAttackTarget = CConvoyHandle(target);
  if (!m_hTradeDestTown.Get()) m_hTradeDestTown = PickTownForMilitaryConvoy(GetNationByte());
  EnsureOrderTown(GetNationByte());
}

void CKonvoi::SetTreasureValue() {
  if (Type() != CONVOY_TREASURE) return;
  const CHaendler* player = PresentPlayerHandle().Get();
  const uint32_t rank = player ? player->GetRank() : 0;
  // The value is (5 + rank + a draw of 0 to 5) × 2,500: rank 3 with a draw of 2 gives 25,000. A
  // fleet still flagged as made at sea has the value set; otherwise it is added.
  const uint32_t value = (5 + rank + NextRandom() % 6) * 2500;
  m_nSpecialValue = (GetConvoyFlags() & kFlagCreatedAtSea) ? value : m_nSpecialValue + value;
}

void CKonvoi::ReleaseParts() {
  // Before the convoy goes, this undoes what it holds outside itself: its trade listings, its
  // ships, its captain (only while the captain still points to this convoy), its map place, its
  // registration and its town.
  if (Type() == CONVOY_AI_TRADER || Type() == CONVOY_TRANSPORT) {
    DelistFrom(m_hTradeDestTown);
    if (m_pTradeOrder) DelistFrom(m_pTradeOrder->GetStoredTown());
  }
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(*this, ships);
  for (uint32_t i = 0; i < count; ++i) DeleteSchiff(ships[i]);
  IShipCaptains* captains = GetShipSeams().captains;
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
  // Hiring is limited by the sailors the town has for this owner and by the free crew places, and
  // the town loses as many as are hired.
  n = std::min<int32_t>(n, town->GetSailors(owner));
  n = std::min<int32_t>(n, int32_t{GetMaxCrew()} - GetCrew());
  if (n <= 0) return;
  AddSailors(n);
  town->TakeSailors(owner, static_cast<uint16_t>(n));
}

void CKonvoi::DischargeSailors(int32_t n) {
  CStadt* town = GetTown();
  if (!town || n <= 0) return;
  n = std::min<int32_t>(n, GetCrew());
  if (n <= 0) return;
  // Morale drops by the loss, measured against the crew plus 10, before the sailors leave.
  m_Morale.DecreaseByLoss(n, GetCrew() + 10);
  RemoveSailors(n);
  town->AddSailors(GetOwner(), static_cast<uint16_t>(n));
}

bool CKonvoi::TakeShip(CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  // A non-temporary convoy takes only a ship lying in its own town, not under repair, and of the
  // same owner. In every case the ship's cannons and cutlasses must fit completely.
  if (!record || GetShipCount() >= kMaxShips || HasShip(ship)) return false;
  if (Type() != CONVOY_TEMPORARY) {
    if (!GetTown() || !(record->GetTown() == GetTownHandle()) || record->GetState() == SHIPSTATE_TOWNREP ||
        !(record->GetOwner() == GetOwner()))
      return false;
  }
  // Asked before anything moves: the arms left over would be lost.
  if (!HasRoomForArmsOf(ship)) return false;
  const SCrewAndArms aboard = LyingShipsCrewAndArms(*record);
  record->Detach();
  if (!AddShip(ship)) return false;
  TakeCrewAndArms(aboard);
  UpdateComposition();
  CreatePlayerData(GetOwner());
  return true;
}

bool CKonvoi::HasRoomForArmsOf(CSchiffHandle ship) const {
  const CSchiff* record = ship.Get();
  if (!record) return false;
  const SCrewAndArms aboard = LyingShipsCrewAndArms(*record);
  const int32_t hold = record->GetHold();
  // Both kinds of arms must fit in full, with the ship's own hold counted in.
  return GetArmsFit(KANONEN, aboard.cannons, hold) == aboard.cannons &&
         GetArmsFit(ENTERMESSER, aboard.cutlasses, hold) == aboard.cutlasses;
}

CKonvoi::SCrewAndArms CKonvoi::LyingShipsCrewAndArms(const CSchiff& ship) {
  // Only a ship lying in a town carries men and guns of its own; in a convoy they are the
  // convoy's, which counts them already.
  if (ship.GetConvoy() != CConvoyHandle() || !ship.GetTown().Get() || ship.GetState() != SHIPSTATE_TOWN) return {};
  return {ship.GetCannons(), ship.GetCutlasses(), ship.GetSailors()};
}

void CKonvoi::TakeCrewAndArms(const SCrewAndArms& aboard) {
  AddSailors(aboard.sailors);
  // The arms come in at the convoy's own average price, paid only for the pieces that fit.
  for (const auto& [kind, pieces] : {std::pair{KANONEN, aboard.cannons}, std::pair{ENTERMESSER, aboard.cutlasses}}) {
    const int32_t fit = GetArmsFit(kind, pieces);
    AddArmsAtPrice(kind, fit, GetArmsAveragePrice(kind) * fit);
  }
}

bool CKonvoi::TransferShip(CKonvoi& target, CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  // The ship leaves with its sailors, and its battle-ship mark is cleared. It passes to the
  // target's owner. If the target cannot take it, the ship, its owner and its sailors return here
  // and false is returned.
  if (!record || !HasShip(ship) || &target == this || target.GetShipCount() >= kMaxShips) return false;
  const CHaendlerHandle owner = record->GetOwner();
  // The ship's sailors go with it.
  const int32_t sailors = record->GetSailors();
  record->SetBattleShip(false);
  RemoveShip(ship);
  RemoveSailors(sailors);
  RedistributeArms();
  if (!(owner == target.GetOwner())) record->SetOwner(target.GetOwner());
  if (target.AddShip(ship)) {
    target.AddSailors(sailors);
    target.RedistributeArms();
    return true;
  }
  record->SetOwner(owner);
  AddShip(ship);
  AddSailors(sailors);
  RedistributeArms();
  return false;
}

void CKonvoi::TransferSailors(CKonvoi& target, int32_t n) {
  if (&target == this || !GetTown() || !(GetTownHandle() == target.GetTownHandle())) return;
  if (GetState() == SHIPSTATE_LANDUNG || target.GetState() == SHIPSTATE_LANDUNG) return;
  // Both convoys must lie in the same town and neither may be anchored. The number moved is
  // limited by the own crew and by the target's free places.
  n = std::min({n, int32_t{GetCrew()}, int32_t{target.GetMaxCrew()} - target.GetCrew()});
  // Nobody to move: the target's morale stays as it is.
  if (n <= 0) return;
  RemoveSailors(n);
  // The target's morale is merged, weighted by its crew and the newcomers, before they are added.
  target.m_Morale.MergeWeighted(target.GetCrew(), n, m_Morale.Get());
  target.AddSailors(n);
}

void CKonvoi::TransferCaptain(CKonvoi& target) {
  if (&target == this || !GetTown() || !(GetTownHandle() == target.GetTownHandle())) return;
  SwapCaptainWith(target);
}

void CKonvoi::ExchangeCaptains(CKonvoi& other) {
  if (&other == this || !(GetOwner() == other.GetOwner())) return;
  SwapCaptainWith(other);
}

void CKonvoi::SwapCaptainWith(CKonvoi& target) {
  IShipCaptains* captains = GetShipSeams().captains;
  // Only this convoy's captain is moved explicitly. The target's old captain is taken over only if
  // the captain seam now links it to this convoy; otherwise CheckCaptain settles this convoy's
  // captain.
  if (!captains || GetState() == SHIPSTATE_LANDUNG || target.GetState() == SHIPSTATE_LANDUNG) return;
  const CCaptainHandle mine = GetCaptainHandle();
  if (!captains->Exists(mine)) return;
  const CCaptainHandle theirs = target.GetCaptainHandle();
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
  // The last ship ends the convoy, and a harbour has no place for its cargo.
  const bool last = GetShipCount() == 1;
  if (last && CarriesCargo()) return;
  const CHaendlerHandle owner = GetOwner();
  // Bought arms, and those of a convoy formed around a hired captain, are not spread over the
  // ships at once: the shares are made right first.
  RedistributeArms();
  // The ship goes ashore with its own men and guns: the convoy stops counting them (it would
  // drop what its other ships cannot hold when it sails), and they come back with the ship.
  // The last one takes every cutlass, also those beyond its men.
  const int32_t sailors = record->GetSailors(), cannons = record->GetCannons();
  const int32_t cutlasses = last ? GetArmsAmount(ENTERMESSER) : record->GetCutlasses();
  record->LieInTown(town);
  RemoveSailors(sailors);
  const int32_t cannonsAshore = RemoveArms(KANONEN, cannons);
  const int32_t cutlassesAshore = RemoveArms(ENTERMESSER, cutlasses);
  record->KeepCrewAndArms(cannonsAshore, cutlassesAshore, sailors);
  if (GetShipCount() > 0) {
    RedistributeArms();
  } else {
    // The last ship's convoy goes: men its ship could not hold go ashore into the town.
    if (CStadt* place = town.Get(); place && GetCrew() > 0) place->AddSailors(owner, static_cast<uint16_t>(GetCrew()));
    IShipCaptains* captains = GetShipSeams().captains;
    if (captains && captains->Exists(GetCaptainHandle())) captains->Release(GetCaptainHandle(), town);
    CConvoyCreate::DeleteKonvoi(m_Self);
  }
  CreatePlayerData(owner);
}

bool CKonvoi::HandMissionsTo(CKonvoi& target) {
  const CConvoyHandle self = m_Self, other = target.m_Self;
  // A packet the target cannot take (it holds five, or one of the same mission and byte) goes
  // with this convoy: its mission finds it missing from the target.
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get()) target.AddPacket(*p);
  FreePackets();
  // The packets are already freed at this point. A merge trigger that deletes this convoy makes
  // the hand-over return false.
  if (IShipMissions* missions = GetShipSeams().missions) {
    missions->TriggerConvoyMerge(self, other);
    if (self.Get() != this) return false;
  }
  // The event source is handed over only if the target still exists after the trigger.
  if (CKonvoi* still = other.Get()) GetEventSource().HandOver(still->GetEventSource());
  return true;
}

bool CKonvoi::CarriesCargo() const {
  // Goods, packets, muskets, any shot, or cutlasses above CSchiff::kMostCutlasses count as cargo.
  if (GetLoad() != 0 || m_pPackets || GetArmsAmount(ENTERMESSER) > CSchiff::kMostCutlasses) return true;
  for (uint8_t kind : {MUSKETEN, MASSIVKUGELN, STREUKUGELN, KETTENKUGELN})
    if (GetArmsAmount(kind) > 0) return true;
  return false;
}

void CKonvoi::Dissolve(CKonvoi* target) {
  // The convoy ends in its town. Missions and cargo go to the target when one is given; the
  // owner's office there stores the remaining goods below SIEDLER, up to 32,000 each. The ships
  // lie down in the town, the captain is destroyed while still its own, and the convoy is deleted.
  const CConvoyHandle self = m_Self;
  if (target && target != this) {
    const CConvoyHandle into = target->m_Self;
    if (!HandMissionsTo(*target)) return;
    // The target is looked up again by handle, since the merge trigger may have deleted it.
    target = into.Get();
  }
  const CStadtHandle town = GetTownHandle();
  const CHaendlerHandle owner = GetPresentOwner();
  if (target && target != this) target->MergeCargo(*this);
  if (town.Get()) {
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
  if (captains && captains->Exists(GetCaptainHandle()) && captains->GetConvoy(GetCaptainHandle()) == self)
    captains->Destroy(GetCaptainHandle());
  CConvoyCreate::DeleteKonvoi(self);
}

void CKonvoi::MoveShare(CKonvoi& target, const int32_t (&share)[kShareCounts], bool withCannons) {
  // The share holds the goods amounts first and the arms from index CARDWAREN on; cannons move
  // only when asked.
  for (uint8_t g = 0; g < CARDWAREN; ++g) target.AddGoods(g, RemoveGoods(g, share[g]));
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) {
    if (k == KANONEN && !withCannons) continue;
    target.AddArms(k, RemoveArms(k, share[CARDWAREN + k]));
  }
}

void CKonvoi::MoveShipWithCargo(CKonvoi& target, CSchiffHandle ship) {
  // The share is read before the ship leaves. If the target cannot take the ship, it comes back
  // here and nothing moves.
  if (!ship.Get() || !HasShip(ship) || &target == this || target.GetShipCount() >= kMaxShips) return;
  int32_t share[kShareCounts];
  GetShipShare(ship, share, true);
  RemoveShip(ship);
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
  // Every ship that is neither fleeing nor sunk moves, with its goods and arms share, into a new
  // temporary convoy in this convoy's battle. The first ship creates that convoy and later ones
  // join it. Sailors and cannons move over as totals at the end. Returns the new convoy, or an
  // unset handle with the cannons given back.
  CSchiffHandle moving[kMaxShips];
  uint32_t count = 0;
  int32_t cannons = 0, sailors = 0;
  ForEachShip([&](const CSchiff& ship) {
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
      // The treasure is split in proportion to the holds: 100,000 of treasure, a hold byte of 50
      // and 899 capacity left give 100,000 × 100 / 1,000 = 10,000.
      const int64_t part = int64_t{m_nSpecialValue} * hold / (hold + GetCargoCapacity() + 1);
      split->m_nSpecialValue = static_cast<uint32_t>(split->m_nSpecialValue + part);
      m_nSpecialValue = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{m_nSpecialValue} - part));
    }
    MoveShare(*split, share, false);
  }
  if (!split) {
    AddArms(KANONEN, cannons);
    UpdateComposition();
    return CConvoyHandle();
  }
  split->UpdateComposition();
  RemoveSailors(sailors);
  split->AddSailors(sailors);
  split->AddArms(KANONEN, cannons);
  if (Type() == CONVOY_AI_TRADER) {
    const int32_t capacity = split->GetCargoCapacity(), load = split->GetLoad();
    // With capacity 200, load 20 and 4 cannons, 100 − 60 = 40 < 200, so the split gets (200 − 20)
    // / 4 = 45 units of goods number handle & 15.
    if (capacity > 5 * load - 15 * split->GetArmsAmount(KANONEN))
      split->AddGoods(static_cast<uint8_t>(temporary.GetValue() & 0xF), (capacity - load) / 4);
  }
  UpdateComposition();
  return temporary;
}

void CKonvoi::MergeAfterBattle(CConvoyHandle temporary) {
  CKonvoi* split = temporary.Get();
  if (!split || split == this) return;
  // Only as many sailors as the split's ships can hold come back.
  const int32_t sailors = std::min(split->GetCrew(), split->GetMaxCrew());
  // The ships come back before their crews and cargo, so that these have room again.
  CSchiffHandle ships[kMaxShips];
  const uint32_t count = ShipHandles(*split, ships);
  for (uint32_t i = 0; i < count; ++i) {
    split->RemoveShip(ships[i]);
    // A ship that does not fit back into this convoy is deleted.
    if (!AddShip(ships[i])) DeleteSchiff(ships[i]);
  }
  split->RemoveSailors(sailors);
  AddSailors(sailors);
  // Each goods and arms amount is capped at 30,000 on the way back; what is beyond the cap goes
  // with the deleted split.
  for (uint8_t g = 0; g < CARDWAREN; ++g) AddGoods(g, std::min<int32_t>(split->GetGoods(g), 30000));
  for (uint8_t k = MASSIVKUGELN; k <= KANONEN; ++k) AddArms(k, std::min<int32_t>(split->GetArmsAmount(k), 30000));
  ReturnToSea();
  CConvoyCreate::DeleteKonvoi(temporary);
  UpdateComposition();
}

void CKonvoi::LendToViceroy() {
  const CStadt* town = GetTown();
  // Only a player's convoy in a town of a nation up to SPANIEN can be lent. It becomes a military
  // convoy of that nation, kept in repair for kViceroyLoanTicks and flagged as ordered.
  if (Type() != CONVOY_PLAYER || !town || town->GetNation() > SPANIEN) return;
  // Sold while it is still the player's, who is paid for it.
  SellAll();
  SetType(CONVOY_MILITARY, town->GetNation());
  m_nHarbourWait = kViceroyLoanTicks;
  StartRepair();
  SetConvoyFlags(kFlagRepairOrdered);
}

// ---------------------------------------------------------------------------------------
// Save record

void CKonvoi::Save(MemStream& stream) {
  // The field order here is the record format. Load reads the same fields in the same order, so a
  // field added to one must be added to the other at the same place.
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
  stream.WriteU16(static_cast<uint16_t>(m_nNameIndex));
  stream.WriteU32(m_nHarbourWait);
  stream.WriteU8(m_nHarbourPhase);
  stream.WriteU8(m_nTraderStart);
  // The count byte comes before the packets, and each packet is written as type, extra,
  // destination.
  stream.WriteU8(m_nPackets);
  for (const CMissionPacket* p = m_pPackets.get(); p; p = p->next.get()) {
    stream.WriteU8(p->type);
    stream.WriteU8(p->extra);
    stream.WriteU32(p->destination);
  }
  stream.WriteU8(m_pTradeOrder ? 1 : 0);
  if (m_pTradeOrder) m_pTradeOrder->Save(stream);
  m_hTradeDestTown.MemoryWrite(stream);
  stream.WriteU8(m_nTradeState);
  stream.WriteU8(m_nTradeBits);
  // The 64-bit town mask is written low half first.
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
  // The stored own handle must equal this convoy's handle, or the load fails.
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
  // Packets held before are dropped, so the count starts again from zero.
  FreePackets();
  const uint8_t packets = stream.ReadU8();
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
  // Only 0 or 1 is a valid presence byte for the trade order.
  if (hasOrder > 1) throw CLoadExeption(kSource, kLineTradeOrderByte);
  if (hasOrder) AccessTradeOrder().Load(stream, version);
  m_hTradeDestTown.MemoryRead(stream);
  m_nTradeState = stream.ReadU8();
  m_nTradeBits = stream.ReadU8();
  const uint64_t low = stream.ReadU32();
  m_nBuccaneerTowns = low | (uint64_t{stream.ReadU32()} << 32);
  m_nTaskKind = stream.ReadU32();
  m_nTaskNation = stream.ReadU8();
  m_nTaskRadius = stream.ReadI16();
  m_nTaskEnd = stream.ReadU32();
  m_hTaskConvoy.MemoryRead(stream);
  m_TaskCentre.Load(stream);
  m_hBuccaneerTown.MemoryRead(stream);
}
