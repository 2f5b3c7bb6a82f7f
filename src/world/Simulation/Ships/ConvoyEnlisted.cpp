/*
 * Keeps a convoy's identity and whereabouts in step with the world's registries. The type setters
 * (SetTrader, SetPirateIsland, SetType, SetIslandlessPirate, SetTypeFromShip) each call Unregister
 * first, so the convoy sits in one owner or nation list at a time. The place methods (EnterTown,
 * EnterIsland, LeaveTown and the state setters that call it) move the convoy between harbour lists
 * and decide admission from type and nation. A town's guard post is held through SHIPSTATE_GUARD,
 * and the town re-elects its guard whenever a holder leaves, repairs or loses the right. Save and
 * Load write and read the same fields in the same order after the ship data.
 */
#include "Simulation/Ships/ConvoyEnlisted.h"

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Exception.h"

// The signal is a function-local static, so it is built on the first call, from whichever
// subsystem calls first.
sigc::signal<void(CStadtHandle, CConvoyHandle)>& GetTownConvoySignal() {
  static sigc::signal<void(CStadtHandle, CConvoyHandle)> signal;
  return signal;
}

namespace {
// The nation list a convoy type is registered in; false for types without one.
bool NationList(int32_t type, IShipNations::EList& list) {
  // Military and buccaneer convoys share one nation list; mission, temporary, pirate and trader
  // types have none.
  switch (type) {
    case CONVOY_MILITARY:
    case CONVOY_BUCCANEER:
      list = IShipNations::kMilitary;
      return true;
    case CONVOY_TRANSPORT:
      list = IShipNations::kTransports;
      return true;
    case CONVOY_TREASURE:
      list = IShipNations::kTreasureFleets;
      return true;
    default:
      return false;
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Getters

CStadt* CConvoyEnlisted::GetTown() const { return m_hTown.Get(); }

// m_hOwner holds one raw value that reads as a trader or as an island handle; which reading holds
// depends on m_nType.
CHaendlerHandle CConvoyEnlisted::GetOwner() const { return CHaendlerHandle(m_hOwner); }

CIslandHandle CConvoyEnlisted::GetOwnerIsland() const { return CIslandHandle(m_hOwner); }

CHaendlerHandle CConvoyEnlisted::GetPresentOwner() const {
  const CHaendlerHandle owner = GetOwner();
  return IsPresentTrader(owner) ? owner : CHaendlerHandle();
}

// 255 means no name: the convoy is not of CONVOY_PIRATE type, or its owner island has no harbour.
uint8_t CConvoyEnlisted::GetPirateNameIndex() const {
  IShipIslands* islands = GetShipSeams().islands;
  if (m_nType != CONVOY_PIRATE || !islands || !islands->GetHarbour(GetOwnerIsland())) return 255;
  return islands->GetPirateNameIndex(GetOwnerIsland());
}

// With no captains subsystem the convoy counts as having no captain.
bool CConvoyEnlisted::HasCaptain() const {
  const IShipCaptains* captains = GetShipSeams().captains;
  return captains && captains->Exists(m_hCaptain);
}

CHarbour* CConvoyEnlisted::GetTownHarbour() const { return m_hTown.Get(); }

CHarbour* CConvoyEnlisted::GetIslandHarbour() const {
  IShipIslands* islands = GetShipSeams().islands;
  return islands ? islands->GetHarbour(m_hIsland) : nullptr;
}

// Does nothing while the convoy lies at no town.
void CConvoyEnlisted::UpdateHarbourEntry() {
  if (CHarbour* harbour = GetTownHarbour()) harbour->UpdateConvoyEntry(GetConvoyHandle());
}

// ---------------------------------------------------------------------------------------
// Captain

void CConvoyEnlisted::SetCaptain(CCaptainHandle captain) {
  IShipCaptains* captains = GetShipSeams().captains;
  const CConvoyHandle self = GetConvoyHandle();
  // Only an existing captain already assigned to this convoy is accepted; any other call leaves
  // the current captain in place.
  if (!captains || !captains->Exists(captain) || !(captains->GetConvoy(captain) == self)) return;
  const CCaptainHandle previous = m_hCaptain;
  m_hCaptain = captain;
  // The captain just given is never the one sent away.
  if (!(previous == captain) && captains->Exists(previous) && captains->GetConvoy(previous) == self)
    captains->Destroy(previous);
}

// Only a captain that still exists but now belongs to another convoy is dropped. A handle whose
// captain no longer exists is kept as it is.
void CConvoyEnlisted::CheckCaptain() {
  const IShipCaptains* captains = GetShipSeams().captains;
  if (captains && captains->Exists(m_hCaptain) && !(captains->GetConvoy(m_hCaptain) == GetConvoyHandle()))
    m_hCaptain = CCaptainHandle();
}

// ---------------------------------------------------------------------------------------
// Ships

bool CConvoyEnlisted::AddShip(CSchiffHandle ship) {
  // A player convoy under repair in town takes no ships.
  if (m_nType == CONVOY_PLAYER && GetState() == SHIPSTATE_TOWNREP) return false;
  const uint8_t largest = GetLargestType();
  if (!CConvoyShips::AddShip(ship)) return false;
  // The harbour entry is refreshed only when the largest ship type changes, because adding a ship
  // never lowers it.
  if (GetLargestType() != largest) UpdateHarbourEntry();
  return true;
}

bool CConvoyEnlisted::RemoveShip(CSchiffHandle ship) {
  if (!CConvoyShips::RemoveShip(ship)) return false;
  UpdateHarbourEntry();
  return true;
}

// ---------------------------------------------------------------------------------------
// Type and registration

void CConvoyEnlisted::Unregister() {
  const CConvoyHandle self = GetConvoyHandle();
  const SShipSeams& seams = GetShipSeams();
  IShipNations::EList list;
  if (m_nType == CONVOY_PLAYER || m_nType == CONVOY_AI_TRADER) {
    // Trader types leave the owner's list only while the owner trader is still present.
    if (IsPresentTrader(GetOwner())) seams.traders->RemoveConvoy(GetOwner(), self);
  } else if (m_nType == CONVOY_PIRATE || m_nType == CONVOY_ISLAND_PIRATE) {
    // Pirates leave an island's list only when m_hOwner really is typed as an island. Islandless
    // pirates keep kNoOwner and so skip this step.
    if (seams.islands && NHandle::TypeOf(m_hOwner) == CIslandHandle::kType) seams.islands->RemoveConvoy(GetOwnerIsland(), self);
  } else if (NationList(m_nType, list) && m_nNation <= SPANIEN && seams.nations) {
    seams.nations->RemoveConvoy(m_nNation, list, self);
  }
  // The convoy ends as CONVOY_NONE with no owner or nation, and every ship loses its owner too.
  ForEachShip([](CSchiff& ship) { ship.ReleaseOwner(); });
  m_nType = CONVOY_NONE;
  m_nNation = NO_NATION;
  m_hOwner = kNoOwner;
  m_hShipTrader = CHaendlerHandle();
}

void CConvoyEnlisted::SetTrader(CHaendlerHandle trader) {
  Unregister();
  // An absent trader leaves the convoy unregistered as CONVOY_NONE.
  if (!IsPresentTrader(trader)) return;
  IShipTraders* traders = ShipTraders();
  m_hOwner = trader.GetValue();
  traders->AddConvoy(trader, GetConvoyHandle());
  const bool player = trader == traders->GetPlayerHandle();
  m_nType = player ? CONVOY_PLAYER : CONVOY_AI_TRADER;
  m_nNation = player ? uint8_t{SPIELER_NATION} : traders->GetNation(trader);
  ForEachShip([trader](CSchiff& ship) { ship.SetOwner(trader); });
}

void CConvoyEnlisted::SetPirateIsland(CIslandHandle island) {
  IShipIslands* islands = GetShipSeams().islands;
  CHarbour* harbour = islands ? islands->GetHarbour(island) : nullptr;
  // The island is checked before Unregister, so an island without a harbour leaves the convoy
  // exactly as it was.
  if (!harbour) return;
  Unregister();
  // Islands flagged inactive make CONVOY_ISLAND_PIRATE convoys; active ones make CONVOY_PIRATE.
  m_nType = (islands->GetFlags(island) & IShipIslands::kInactive) ? CONVOY_ISLAND_PIRATE : CONVOY_PIRATE;
  m_nNation = PIRATEN_NATION;
  m_hOwner = island.GetValue();
  islands->AddConvoy(island, GetConvoyHandle());
  harbour->AddConvoyEntry(GetConvoyHandle());
}

void CConvoyEnlisted::SetType(int32_t type, uint8_t nation) {
  Unregister();
  IShipNations* nations = GetShipSeams().nations;
  IShipNations::EList list;
  if (NationList(type, list)) {
    m_nType = type;
    m_hOwner = kNoOwner;
    // A nation above SPANIEN or one that does not exist falls back to PIRATEN_NATION and joins no
    // list. For example, SetType(CONVOY_TRANSPORT, 4) gives an unlisted pirate-nation transport.
    if (nation <= SPANIEN && nations && nations->Exists(nation)) {
      m_nNation = nation;
      nations->AddConvoy(nation, list, GetConvoyHandle());
    } else {
      m_nNation = PIRATEN_NATION;
    }
  } else if (type == CONVOY_MISSION || type == CONVOY_TEMPORARY) {
    m_nType = type;
    m_nNation = nation;
    m_hOwner = kNoOwner;
  }
  UpdateHarbourEntry();
}

void CConvoyEnlisted::SetIslandlessPirate(int32_t type) {
  // Other types return before Unregister, so the convoy keeps its registration.
  if (type != CONVOY_PIRATE && type != CONVOY_ISLAND_PIRATE) return;
  Unregister();
  m_nType = type;
  m_nNation = PIRATEN_NATION;
  UpdateHarbourEntry();
}

// m_hShipTrader is set after Unregister, which clears it.
void CConvoyEnlisted::SetTypeFromShip(CHaendlerHandle trader) {
  Unregister();
  m_nType = CONVOY_ISLAND_PIRATE;
  m_hOwner = kNoOwner;
  m_nNation = PIRATEN_NATION;
  m_hShipTrader = trader;
}

void CConvoyEnlisted::EnsurePirateIsland(CMapPos pos) {
  IShipIslands* islands = GetShipSeams().islands;
  // Acts only for CONVOY_PIRATE convoys whose owner island has no harbour. The nearest island
  // found goes through SetPirateIsland, which leaves the convoy unchanged if that island has no
  // harbour either.
  if (m_nType != CONVOY_PIRATE || !islands || islands->GetHarbour(GetOwnerIsland())) return;
  SetPirateIsland(islands->FindNearest(pos));
}

// ---------------------------------------------------------------------------------------
// Places and states

void CConvoyEnlisted::EnterTown(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place) return;
  // Leaving the old place also clears the battle handle.
  LeaveTown();
  const CConvoyHandle self = GetConvoyHandle();
  m_hTown = town;
  place->GetConvoys().AddUnique(self);
  // Admission means SHIPSTATE_TOWN plus kFlagAdmitted. SHIPSTATE_LANDUNG keeps the convoy outside
  // the town.
  const auto admit = [this] {
    SetState(SHIPSTATE_TOWN);
    SetConvoyFlags(kFlagAdmitted);
  };
  switch (m_nType) {
    case CONVOY_PLAYER:
    case CONVOY_AI_TRADER:
      // A present trader is admitted only where it may trade in the town's nation. The signal is
      // sent whether or not it was admitted, and an owner that is gone gets no signal.
      if (IsPresentTrader(GetOwner())) {
        if (ShipTraders()->MayTradeInNation(GetOwner(), place->GetNation()))
          admit();
        else
          SetState(SHIPSTATE_LANDUNG);
        GetTownConvoySignal().emit(town, self);
      } else {
        SetState(SHIPSTATE_LANDUNG);
      }
      break;
    case CONVOY_PIRATE:
    case CONVOY_ISLAND_PIRATE:
      SetState(SHIPSTATE_LANDUNG);
      break;
    case CONVOY_MILITARY:
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
    case CONVOY_BUCCANEER:
      // Nation convoys are admitted only into towns of their own nation.
      if (place->GetNation() == m_nNation)
        admit();
      else
        SetState(SHIPSTATE_LANDUNG);
      break;
    case CONVOY_MISSION:
      admit();
      break;
    // CONVOY_NONE and CONVOY_TEMPORARY keep their state but are still listed in the town.
    default:
      break;
  }
  // The entry is added after the state is set, so the harbour view shows the admission result.
  place->AddConvoyEntry(self);
}

void CConvoyEnlisted::EnterIsland(CIslandHandle island) {
  IShipIslands* islands = GetShipSeams().islands;
  if (!islands || !islands->GetHarbour(island)) return;
  LeaveTown();
  m_hIsland = island;
  // Taken again: leaving the old place may have changed the islands.
  if (CHarbour* harbour = islands->GetHarbour(island)) {
    harbour->GetConvoys().AddUnique(GetConvoyHandle());
    harbour->AddConvoyEntry(GetConvoyHandle());
  }
  // An island admits every convoy; there is no type check here.
  SetState(SHIPSTATE_ISLAND);
}

void CConvoyEnlisted::LeavePlace() {
  const CConvoyHandle self = GetConvoyHandle();
  if (CStadt* town = m_hTown.Get()) {
    town->GetConvoys().Remove(self);
    town->RemoveConvoyEntry(self);
    // If this convoy held the guard post, the town elects a new guard after it has left the town's
    // list.
    if (town->GetGuard() == self) town->ElectGuard();
    // Sent for every convoy type leaving a town, unlike the arrival signal.
    GetTownConvoySignal().emit(m_hTown, self);
  }
  if (CHarbour* island = GetIslandHarbour()) {
    island->GetConvoys().Remove(self);
    island->RemoveConvoyEntry(self);
  }
  m_hTown = CStadtHandle();
  m_hIsland = CIslandHandle();
}

void CConvoyEnlisted::LeaveTown() {
  LeavePlace();
  m_hBattle = CBattleHandle();
}

void CConvoyEnlisted::SetAtSea() {
  SetState(SHIPSTATE_ONSEA);
  LeaveTown();
}

void CConvoyEnlisted::SetBattle(CBattleHandle battle) {
  LeaveTown();
  m_hBattle = battle;
  SetState(SHIPSTATE_BATTLE);
}

void CConvoyEnlisted::SetBesieged() {
  LeaveTown();
  SetState(SHIPSTATE_BESIEGT);
}

void CConvoyEnlisted::Vanish() {
  // Nothing of it stays behind: no ship in the harbour scene, no guard post held by a convoy
  // that is gone.
  LeavePlace();
  // Player convoys are kept as sunken. Every other type is deleted.
  if (m_nType == CONVOY_PLAYER)
    SetState(SHIPSTATE_SUNKEN);
  else
    DeleteConvoy();
}

void CConvoyEnlisted::StartRepair() {
  switch (GetState()) {
    case SHIPSTATE_TOWN:
      SetState(SHIPSTATE_TOWNREP);
      break;
    // A guard that starts repairing gives up its post, so the town elects a new guard.
    case SHIPSTATE_GUARD:
      SetState(SHIPSTATE_TOWNREP);
      if (CHarbour* harbour = GetTownHarbour()) harbour->ElectGuard();
      break;
    case SHIPSTATE_ISLAND:
      SetState(SHIPSTATE_ISLANDREP);
      break;
    // At sea, in battle or already repairing, the call does nothing.
    default:
      break;
  }
}

void CConvoyEnlisted::StopRepair() {
  if (GetState() != SHIPSTATE_TOWNREP) return;
  SetState(SHIPSTATE_TOWN);
  ClearConvoyFlags(kFlagRepairOrdered);
}

void CConvoyEnlisted::SendOutsideTown() {
  // Turns an admitted player convoy back out to the landing state; nothing else changes.
  if (m_nType == CONVOY_PLAYER && GetState() == SHIPSTATE_TOWN) SetState(SHIPSTATE_LANDUNG);
}

void CConvoyEnlisted::AdmitMilitary() {
  if (m_nType == CONVOY_MILITARY && GetState() == SHIPSTATE_LANDUNG) SetState(SHIPSTATE_TOWN);
}

// With ticks already 0 or less the repair ends at once. With ticks 1, one step runs, ticks reaches
// 0 and the call returns true.
bool CConvoyEnlisted::StepRepair(int32_t& ticks) {
  const uint8_t before = GetCondition();
  if (ticks > 0) {
    RepairStep(ticks);
    --ticks;
  }
  // The harbour entry follows the condition in steps of 4. For example, 11 to 12 updates it, while
  // 12 to 15 does not.
  if (GetCondition() / 4 != before / 4) UpdateHarbourEntry();
  if (ticks > 0) return false;
  if (GetState() == SHIPSTATE_TOWNREP) SetState(SHIPSTATE_TOWN);
  if (GetState() == SHIPSTATE_ISLANDREP) SetState(SHIPSTATE_ISLAND);
  ClearConvoyFlags(kFlagRepairOrdered);
  return true;
}

// ---------------------------------------------------------------------------------------
// Guard post

bool CConvoyEnlisted::OwnerMayGuard(const CStadt& town) const {
  // An ownerless convoy may always guard. An owner needs a non-zero reputation level in the town's
  // nation.
  const CHaendlerHandle owner = GetPresentOwner();
  return owner == CHaendlerHandle() || ShipTraders()->GetRepLevel(owner, town.GetNation()) != 0;
}

bool CConvoyEnlisted::CanGuardTown() const {
  const CStadt* town = m_hTown.Get();
  // The post must be free: a town has one guard at a time.
  return GetState() == SHIPSTATE_TOWN && town && town->GetGuard() == CConvoyHandle() && HasBattleShip() &&
         OwnerMayGuard(*town);
}

void CConvoyEnlisted::SetGuard(bool on) {
  CStadt* town = m_hTown.Get();
  if (on) {
    if (!CanGuardTown()) return;
    SetState(SHIPSTATE_GUARD);
    // The state is set before the election, so the town can see this convoy as a candidate.
    town->ElectGuard();
    return;
  }
  if (GetState() != SHIPSTATE_GUARD) return;
  SetState(SHIPSTATE_TOWN);
  if (town && town->GetGuard() == GetConvoyHandle()) town->ElectGuard();
}

void CConvoyEnlisted::CheckGuardPost() {
  if (GetState() != SHIPSTATE_GUARD) return;
  CStadt* town = m_hTown.Get();
  const bool holdsSlot = town && town->GetGuard() == GetConvoyHandle();
  // A guard keeps its post only with a battle ship, the town's slot and an owner allowed to guard.
  // Otherwise it drops back to SHIPSTATE_TOWN.
  if (HasBattleShip() && holdsSlot && OwnerMayGuard(*town)) return;
  SetState(SHIPSTATE_TOWN);
  if (holdsSlot) town->ElectGuard();
}

// ---------------------------------------------------------------------------------------
// Trade convoys

void CConvoyEnlisted::AddToTradeConvoys(CStadtHandle town) {
  CStadt* place = town.Get();
  // Only AI trader and transport convoys are listed as incoming; other types, or a missing town,
  // are silently ignored.
  if ((m_nType != CONVOY_AI_TRADER && m_nType != CONVOY_TRANSPORT) || !place) return;
  // Adding the same convoy twice throws.
  if (!place->GetIncomingConvoys().AddUnique(GetConvoyHandle()))
    throw CException(0, "CConvoyEnlisted::AddToTradeConvoys - Convoy already in list");
}

void CConvoyEnlisted::RemoveFromTradeConvoys(CStadtHandle town) {
  CStadt* place = town.Get();
  if ((m_nType != CONVOY_AI_TRADER && m_nType != CONVOY_TRANSPORT) || !place) return;
  // Removing a convoy that is not listed throws.
  if (!place->GetIncomingConvoys().Remove(GetConvoyHandle()))
    throw CException(0, "CConvoyEnlisted::RemoveFromTradeConvoys - Convoy is not in list");
}

// ---------------------------------------------------------------------------------------
// Save record

void CConvoyEnlisted::Save(MemStream& stream) const {
  // The base ship data is written first; Load must read the same fields in the same order.
  CConvoyShips::Save(stream);
  stream.WriteU32(static_cast<uint32_t>(m_nType));
  stream.WriteU8(m_nNation);
  stream.WriteU32(m_hOwner);
  m_hTown.MemoryWrite(stream);
  m_hIsland.MemoryWrite(stream);
  m_hBattle.MemoryWrite(stream);
  m_hCaptain.MemoryWrite(stream);
  m_hShipTrader.MemoryWrite(stream);
}

void CConvoyEnlisted::Load(MemStream& stream, uint32_t version) {
  CConvoyShips::Load(stream, version);
  m_nType = static_cast<int32_t>(stream.ReadU32());
  m_nNation = stream.ReadU8();
  m_hOwner = stream.ReadU32();
  m_hTown.MemoryRead(stream);
  m_hIsland.MemoryRead(stream);
  m_hBattle.MemoryRead(stream);
  m_hCaptain.MemoryRead(stream);
  m_hShipTrader.MemoryRead(stream);
  // The type is checked only after every field is read. Any value outside CONVOY_NONE to
  // CONVOY_TEMPORARY aborts the load.
  if (m_nType < CONVOY_NONE || m_nType > CONVOY_TEMPORARY) throw CLoadExeption(kSource, kLineBadType);
}

// A convoy that cannot be found yields the unset battle handle.
CBattleHandle GetConvoyBattle(CConvoyHandle convoy) {
  const CConvoyGoods* composition = FindConvoy(convoy);
  return composition ? composition->GetBattle() : CBattleHandle();
}
