/*
 * Makes every convoy in a free slot of the world's convoy table and removes it again. Each New
 * function checks the ship, town, trader, island or nation it needs, takes a slot through NewSlot
 * and hands the ship to the matching Init method of the convoy. Military convoys create their
 * leader before the slot, then fill up with escorts whose count follows the player's rank through
 * MilitaryConvoySize. DeleteKonvoi is the one removal path: it tells missions, frees the convoy,
 * clears hunters' targets and emits the removal signal.
 */
#include "Simulation/ConvoyCreate.h"

#include <algorithm>

#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"

// A function-local static, so listeners can connect before any convoy is deleted; DeleteKonvoi
// emits it only after the table slot is gone.
sigc::signal<void(CConvoyHandle)>& GetConvoyRemovedSignal() {
  static sigc::signal<void(CConvoyHandle)> signal;
  return signal;
}

namespace {
// Per nation 0..3: the big type, then the two tables of smaller warships.
constexpr uint8_t kMilitaryTypes[4][3] = {
    {TYP_LINIENSCHIFF, TYP_FREGATTE, TYP_MILITAERFREGATTE},
    {TYP_KARAVELLE, TYP_KORVETTE, TYP_MILITAERKORVETTE},
    {TYP_KARACKE, TYP_FREGATTE, TYP_KORVETTE},
    {TYP_KRIEGSGALEONE, TYP_FREGATTE, TYP_GALEONE},
};

// Index 2 maps to the first column of kMilitaryTypes, e.g. TYP_LINIENSCHIFF for nation 0.
uint8_t BigType(uint8_t nation) { return MilitaryShipType(nation, 2); }

// Only these eight types count towards IsMilitaryConvoyComplete.
bool IsWarship(uint8_t type) {
  switch (type) {
    case TYP_KORVETTE:
    case TYP_FREGATTE:
    case TYP_MILITAERKORVETTE:
    case TYP_MILITAERFREGATTE:
    case TYP_KARACKE:
    case TYP_KARAVELLE:
    case TYP_KRIEGSGALEONE:
    case TYP_LINIENSCHIFF:
      return true;
    default:
      return false;
  }
}

// A new convoy in a free slot of the world's convoy table; null when there is none.
CKonvoi* NewSlot(CConvoyHandle& handle) {
  CConvoyTable* table = CConvoyHandle::GetTable();
  if (!table) return nullptr;
  // The caller's handle is written before the convoy pointer is returned, so callers get both from
  // one call.
  handle = table->Insert();
  return handle.Get();
}

// A new warship of a type without town or owner joins the convoy with a full hull; false
// (and no ship left behind) when it cannot be made or added.
bool AddWarship(CKonvoi& convoy, uint8_t type) {
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), type);
  CSchiff* record = ship.Get();
  // The ship is deleted whether its creation or the convoy's AddShip failed, so nothing is left
  // ownerless in the ship table.
  if (!record || !convoy.AddShip(ship)) {
    DeleteSchiff(ship);
    return false;
  }
  // The hull is filled only once the ship belongs to the convoy.
  record->SetHull(record->GetMaxHull());
  return true;
}

CSchiffHandle MakeLeader(CStadtHandle town, uint8_t nation) {
  const CSchiffHandle leader = CreateSchiff(town, CHaendlerHandle(), BigType(nation));
  // Throws rather than returning an unset handle, so callers never see a military convoy without a
  // leader.
  if (!leader.Get()) throw CException(0, "CConvoyCreate::NewKonvoiMilitary - failed to create leader ship");
  return leader;
}
}  // namespace

uint8_t MilitaryShipType(uint8_t nation, uint32_t index) {
  // Any nation past SPANIEN gets TYP_KORVETTE for every index.
  if (nation > SPANIEN) return TYP_KORVETTE;
  // For nation 0: index 0 gives TYP_FREGATTE, index 1 gives TYP_MILITAERFREGATTE, index 2 or more
  // gives TYP_LINIENSCHIFF.
  return index < 2 ? kMilitaryTypes[nation][1 + index] : kMilitaryTypes[nation][0];
}

SMilitarySize MilitaryConvoySize(uint8_t nation) {
  const CHaendler* player = GetPlayerHandle().Get();
  // Without a present player the defaults apply: one big ship of two.
  if (!player || !player->IsPresent()) return {};
  SMilitarySize size;
  // Rank 1 gives total 2 and big 1; rank 4 gives total 4 and big 2; rank 7 clamps to total 5 and
  // big 3, cut to 2 for England and Spain.
  size.total = std::clamp<int32_t>(player->GetRank(), 2, 5);
  size.big = (size.total + 1) / 2;
  if ((nation == ENGLAND || nation == SPANIEN) && size.total == 5) size.big = 2;
  return size;
}

// ---------------------------------------------------------------------------------------
// Creation

CConvoyHandle CConvoyCreate::NewKonvoiFromShip(CSchiffHandle ship, CCaptainHandle captain) {
  const CSchiff* record = ship.Get();
  // Only a ship whose owner is a present trader and that lies in a town can start such a convoy.
  if (!record || !IsPresentTrader(record->GetOwner())) return CConvoyHandle();
  const CHaendlerHandle owner = record->GetOwner();
  const CStadtHandle town = record->GetTown();
  if (!town.Get()) return CConvoyHandle();
  CConvoyHandle handle;
  CKonvoi* convoy = NewSlot(handle);
  if (!convoy) return CConvoyHandle();
  convoy->InitInTown(ship, owner, town);
  IShipCaptains* captains = GetShipSeams().captains;
  // A given, existing captain is moved to the new convoy; otherwise the convoy makes its own.
  if (captains && captains->Exists(captain)) {
    captains->SetConvoy(captain, handle);
    convoy->SetCaptain(captain);
  } else {
    convoy->CreateCaptain();
  }
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoi(CSchiffHandle ship, int32_t kind) {
  const CSchiff* record = ship.Get();
  if (!record || !record->GetTown().Get()) return CConvoyHandle();
  CConvoyHandle handle;
  // The handle is returned as NewSlot left it; Init runs only when the slot holds a convoy.
  if (CKonvoi* convoy = NewSlot(handle)) convoy->InitFromShip(ship, kind);
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoiAtSea(CMapPos pos, CSchiffHandle ship, int32_t type, uint8_t nation) {
  // A convoy of no ship would be no convoy.
  if (!ship.Get()) return CConvoyHandle();
  CConvoyHandle handle;
  if (CKonvoi* convoy = NewSlot(handle)) convoy->InitAtSea(pos, ship, type, nation);
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoiInBattle(int16_t x, int16_t y, CSchiffHandle ship, uint8_t nation,
                                               CBattleHandle battle) {
  if (!ship.Get()) return CConvoyHandle();
  CConvoyHandle handle;
  CKonvoi* convoy = NewSlot(handle);
  if (!convoy) return CConvoyHandle();
  convoy->InitForBattle(x, y, ship, nation);
  // The convoy is initialised before it joins the battle.
  convoy->EnterBattle(battle);
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoiMilitary(uint8_t nation, CMapPos pos, uint32_t target) {
  IShipNations* nations = GetShipSeams().nations;
  // Only nations up to SPANIEN that the nation seam knows get a navy.
  if (nation > SPANIEN || !nations || !nations->Exists(nation)) return CConvoyHandle();
  // The leader first: a failure then leaves no empty convoy behind.
  const CSchiffHandle leader = MakeLeader(CStadtHandle(), nation);
  CConvoyHandle handle;
  CKonvoi* convoy = NewSlot(handle);
  if (!convoy) {
    DeleteSchiff(leader);
    return CConvoyHandle();
  }
  convoy->InitAtSea(pos, leader, CONVOY_MILITARY, nation);
  convoy->SetMilitaryTarget(target);
  // Only the leader is flagged as battle ship here; escorts come from AddMilitaryEscorts.
  if (CSchiff* record = leader.Get()) record->SetBattleShip(true);
  // The town is unset, so the nation argument decides the escort types.
  AddMilitaryEscorts(*convoy, CStadtHandle(), nation);
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoiMilitaryForTown(CStadtHandle town) {
  const CStadt* place = town.Get();
  if (!place) throw CException(0, "CConvoyCreate::NewKonvoiMilitary - bad city handle");
  const CSchiffHandle leader = MakeLeader(town, place->GetNation());
  CConvoyHandle handle;
  CKonvoi* convoy = NewSlot(handle);
  if (!convoy) {
    DeleteSchiff(leader);
    return CConvoyHandle();
  }
  convoy->InitFromShip(leader, CONVOY_MILITARY);
  convoy->SetMilitaryTarget(NHandle::Unset(0));
  if (CSchiff* record = leader.Get()) record->SetBattleShip(true);
  AddMilitaryEscorts(*convoy, town, place->GetNation());
  return handle;
}

CConvoyHandle CConvoyCreate::NewKonvoiAtIsland(CIslandHandle island, CSchiffHandle ship) {
  IShipIslands* islands = GetShipSeams().islands;
  const CSchiff* record = ship.Get();
  // The island must have a harbour and the ship must already lie at that same island.
  if (!islands || !islands->GetHarbour(island) || !record || !(record->GetIsland() == island)) return CConvoyHandle();
  CConvoyHandle handle;
  if (CKonvoi* convoy = NewSlot(handle)) convoy->InitAtIsland(island, ship);
  return handle;
}

CConvoyHandle CConvoyCreate::CopyKonvoi(CConvoyHandle original) {
  if (!original.Get()) return CConvoyHandle();
  CConvoyHandle handle;
  CKonvoi* convoy = NewSlot(handle);
  if (!convoy) return CConvoyHandle();
  convoy->TakeOverConvoy(*original.Get());
  return handle;
}

void CConvoyCreate::DeleteKonvoi(CConvoyHandle handle) {
  const CKonvoi* convoy = handle.Get();
  if (!convoy) return;
  const CHaendlerHandle owner = convoy->GetOwner();
  // Missions hear of the destruction while the convoy still exists.
  if (IShipMissions* missions = GetShipSeams().missions) missions->TriggerConvoyDestroy(handle);
  // A mission may have deleted it meanwhile.
  CKonvoi* still = handle.Get();
  if (!still) return;
  // Parts are released before the slot is removed.
  still->ReleaseParts();
  CConvoyHandle::GetTable()->Remove(handle);
  // Convoys that hunted it keep no handle of a convoy that is gone.
  GetWelt().Convoys().WalkTakingNextAfter([handle](CConvoyHandle other) {
    if (CKonvoi* hunter = other.Get(); hunter && hunter->GetAttackTarget() == handle)
      hunter->SetAttackTargetHandle(CConvoyHandle());
  });
  // The owner's player data is rebuilt once the convoy is gone.
  if (CHaendler* trader = owner.Get()) trader->CreatePlayerData();
  GetConvoyRemovedSignal().emit(handle);
}

// ---------------------------------------------------------------------------------------
// Military convoys

void CConvoyCreate::AddMilitaryEscorts(CKonvoi& convoy, CStadtHandle town, uint8_t nation) {
  // A live town overrides the nation argument.
  if (const CStadt* place = town.Get()) nation = place->GetNation();
  const SMilitarySize size = MilitaryConvoySize(nation);
  // Big ships are added first, then random small ones; each loop stops at the first ship that
  // cannot be added.
  while (convoy.GetShipCount() < size.big)
    if (!AddWarship(convoy, BigType(nation))) break;
  while (convoy.GetShipCount() < size.total)
    if (!AddWarship(convoy, MilitaryShipType(nation, GetWelt().GetRandom().Next() & 1))) break;
  convoy.RedistributeArms();
}

bool CConvoyCreate::IsMilitaryConvoyComplete(CConvoyHandle handle) {
  const CKonvoi* convoy = handle.Get();
  // A missing convoy or a pirate or higher nation byte counts as complete, so it is never
  // reformed.
  if (!convoy || convoy->GetNationByte() >= PIRATEN_NATION) return true;
  if (convoy->GetShipCount() > 5) return false;
  int32_t warships = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy->GetShip(i); ship && IsWarship(ship->GetType())) ++warships;
  return warships >= MilitaryConvoySize(convoy->GetNationByte()).total;
}

void CConvoyCreate::ReformMilitaryConvoy(CConvoyHandle handle) {
  CKonvoi* convoy = handle.Get();
  if (!convoy) return;
  const uint8_t nation = convoy->GetNationByte();
  const SMilitarySize size = MilitaryConvoySize(nation);
  // Cannons are taken off before ships are deleted and given back afterwards, so none are lost
  // with a deleted ship.
  const int32_t cannons = convoy->RemoveArms(NGoods::KANONEN, convoy->GetArmsAmount(NGoods::KANONEN));
  // Kept in ship order: the big ships wanted, then any others up to the size.
  CSchiffHandle ships[CConvoyShips::kMaxShips];
  uint32_t count = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy->GetShip(i)) ships[count++] = ship->GetHandle();
  int32_t big = 0, others = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CSchiff* ship = ships[i].Get();
    if (!ship) continue;
    // With big 2 and total 5 and ships big, small, big, big, small, small, small: big reaches 2,
    // the third big and the next small take others to 3, and the last two smalls are deleted.
    if (ship->GetType() == BigType(nation) && big < size.big)
      ++big;
    else if (others < size.total - size.big)
      ++others;
    else
      DeleteSchiff(ships[i]);
  }
  // Big ships missing after the sort are made up first, the rest is filled like
  // AddMilitaryEscorts.
  for (; big < size.big; ++big)
    if (!AddWarship(*convoy, BigType(nation))) break;
  while (convoy->GetShipCount() < size.total)
    if (!AddWarship(*convoy, MilitaryShipType(nation, GetWelt().GetRandom().Next() & 1))) break;
  convoy->AddArms(NGoods::KANONEN, cannons);
  // Escort choice comes before arms are spread, so arms follow the new ship set.
  convoy->ChooseEscortShips();
  convoy->RedistributeArms();
}
