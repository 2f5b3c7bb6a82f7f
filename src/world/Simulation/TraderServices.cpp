/*
 * Answers questions about traders and their offices for the world, the towns, the ships, the
 * missions and the name tables. Per-trader questions go to the trader record; clock, generator,
 * nation, convoy, captain and NPC questions go to the world, the synchronisation and the world
 * services. Each per-trader method resolves its handle first, and a handle that names no record
 * gives zero, false, an unset handle, the passed-in sailor count, or no action. One instance is
 * connected when the components start and disconnected when they stop, through the delayed
 * initialization registered under "Traders: TownTable".
 */
#include "Simulation/TraderServices.h"

#include <ostream>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"

namespace {
// The one instance that GetTraderServices hands out; Connect points the seams at it.
CTraderServices g_Services;

// The registration runs during static initialization. The first callback connects the services
// when the components start and ignores its stream; the second disconnects them.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "Traders: TownTable");

// Read-only lookup that gives the record, or null when the handle names none; the methods that
// change a record call Get on the handle itself.
const CHaendler* Trader(CHaendlerHandle trader) { return trader.Get(); }
}  // namespace

CTraderServices& GetTraderServices() { return g_Services; }

void CTraderServices::Connect() {
  CWelt& world = GetWelt();
  // The tables are installed before any seam points here, so a call that arrives through a seam
  // already finds them.
  world.Traders().Install<SimuArrayDyn<CHaendler, CHaendlerHandle>>();
  world.Kontors().Install<SimuArrayFixed<CKontor, CKontorHandle>>(uint16_t{32});
  GetWorldServices().traders = this;
  // The town seams are read, changed and written back, so the seams other components have set stay
  // as they are; the ship seams at 239 are handled the same way.
  STownSeams seams = GetTownSeams();
  seams.world = this;
  seams.offices = this;
  SetTownSeams(seams);
  SShipSeams shipSeams = GetShipSeams();
  shipSeams.traders = this;
  SetShipSeams(shipSeams);
  // The mission and name seams are returned by reference and are set in place.
  GetMissionSeams().player = this;
  GetNameSeams().traders = this;
}

void CTraderServices::Disconnect() {
  // Each seam is cleared only while it still points at this instance, so a seam that something
  // else has taken over is left alone.
  if (GetMissionSeams().player == this) GetMissionSeams().player = nullptr;
  if (GetNameSeams().traders == this) GetNameSeams().traders = nullptr;
  STownSeams seams = GetTownSeams();
  if (seams.world == this) seams.world = nullptr;
  if (seams.offices == this) seams.offices = nullptr;
  SetTownSeams(seams);
  SShipSeams shipSeams = GetShipSeams();
  if (shipSeams.traders == this) shipSeams.traders = nullptr;
  SetShipSeams(shipSeams);
  if (GetWorldServices().traders == this) GetWorldServices().traders = nullptr;
  // The tables go last, after no seam points here any more; this is the reverse of Connect's
  // order.
  CWelt& world = GetWelt();
  world.Kontors().Uninstall();
  world.Traders().Uninstall();
}

// ---------------------------------------------------------------------------------------
// IWorldTraders

void CTraderServices::DailyUpdate(CHaendlerHandle trader, uint8_t weekday) {
  if (CHaendler* record = trader.Get()) record->DailyUpdate(weekday);
}

// The scope qualifier calls the free function of the same name instead of recursing into this
// member.
CHaendlerHandle CTraderServices::GetPlayerHandle() { return ::GetPlayerHandle(); }

// An absent trader counts as rank 0 with 0 money.
int32_t CTraderServices::GetRank(CHaendlerHandle trader) {
  const CHaendler* record = Trader(trader);
  return record ? record->GetRank() : 0;
}

int32_t CTraderServices::GetMoney(CHaendlerHandle trader) {
  const CHaendler* record = Trader(trader);
  return record ? record->GetMoney() : 0;
}

CConvoyHandle CTraderServices::GetWaypointConvoy(CHaendlerHandle trader) {
  const CHaendler* record = Trader(trader);
  return record ? record->GetWaypointConvoy() : CConvoyHandle();
}

void CTraderServices::SetWaypointConvoy(CHaendlerHandle trader, CConvoyHandle convoy) {
  if (CHaendler* record = trader.Get()) record->SetWaypointConvoy(convoy);
}

void CTraderServices::ClearWaypoints(CHaendlerHandle trader) {
  // Truncating to 0 empties the way-point list; AppendWaypoint then rebuilds it point by point,
  // and HasWaypoints reports whether any point is held.
  if (CHaendler* record = trader.Get()) record->GetWaypoints().Truncate(0);
}

void CTraderServices::AppendWaypoint(CHaendlerHandle trader, int16_t x, int16_t y) {
  if (CHaendler* record = trader.Get()) record->GetWaypoints().AppendXY(x, y);
}

bool CTraderServices::HasWaypoints(CHaendlerHandle trader) {
  CHaendler* record = trader.Get();
  return record && record->GetWaypoints().GetCount() > 0;
}

// ---------------------------------------------------------------------------------------
// ITownWorld: the world

uint32_t CTraderServices::GetGameTime() const { return GetWelt().GetGameTime(); }
uint16_t CTraderServices::GetDayOfYear() const { return GetWelt().GetDayOfYear(); }
uint8_t CTraderServices::GetDayOfMonth() const { return GetWelt().GetDate().day; }
// There are two generators, the world's own and the synchronisation's; the caller chooses which
// stream a draw advances.
CRandom& CTraderServices::GetWorldRandom() { return GetWelt().GetRandom(); }
CRandom& CTraderServices::GetSyncRandom() { return GetSynchronisation().GetRandom(); }

// A nation exists when the world has a record for its number; the nation forwards below check this
// and also need a connected nations service.
bool CTraderServices::HasNation(uint8_t nation) const { return GetWelt().GetNation(nation) != nullptr; }

void CTraderServices::AddTownToNation(uint8_t nation, CStadtHandle town) {
  // Skipped without a nations service or for a nation the world lacks.
  if (IWorldNations* nations = GetWorldServices().nations; nations && HasNation(nation)) nations->AddTown(nation, town);
}

void CTraderServices::RemoveTownFromNation(uint8_t nation, CStadtHandle town) {
  if (IWorldNations* nations = GetWorldServices().nations; nations && HasNation(nation))
    nations->RemoveTown(nation, town);
}

// Gives 0 when there is no nations service or no such nation; population at 328 follows the same
// rule.
uint32_t CTraderServices::GetNationDemand(uint8_t nation, uint8_t goods) const {
  IWorldNations* nations = GetWorldServices().nations;
  return nations && HasNation(nation) ? nations->GetDemand(nation, goods) : 0;
}

uint32_t CTraderServices::GetNationPopulation(uint8_t nation) const {
  IWorldNations* nations = GetWorldServices().nations;
  return nations && HasNation(nation) ? nations->GetPopulation(nation) : 0;
}

// Counts the towns flagged as governor seat; a town handle that resolves to nothing is skipped.
uint8_t CTraderServices::CountMarkedTowns() const {
  uint8_t seats = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    if (const CStadt* town = handle.Get(); town && town->HasFlags(NTownFlags::kGovernorSeat)) ++seats;
  });
  return seats;
}

// Does nothing without a convoys service.
void CTraderServices::UpdateTreasureFleetFlag(CStadtHandle town) {
  if (IWorldConvoys* convoys = GetWorldServices().convoys) convoys->UpdateTreasureFleetFlag(town);
}

// Fails without a convoys service or for a number at or past the town-number count. With a count
// of 24, number 24 fails and number 23 is looked up. The check runs on the 16-bit number before it
// is narrowed.
bool CTraderServices::GetTownPosition(uint16_t number, int16_t& x, int16_t& y) const {
  IWorldConvoys* convoys = GetWorldServices().convoys;
  if (!convoys || number >= convoys->GetTownNumberCount()) return false;
  convoys->GetTownNumberPosition(static_cast<uint8_t>(number), x, y);
  return true;
}

// Does nothing without a captains service.
void CTraderServices::CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) {
  if (IWorldCaptains* captains = GetWorldServices().captains) captains->CreateTavernCaptain(town, skillPoints, nation);
}

// Gives an unset NPC handle without an NPC service.
CNPCHandle CTraderServices::GetWanderingNpc(uint8_t type, CStadtHandle town) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  return npcs ? npcs->GetWandering(type, town) : CNPCHandle();
}

// ---------------------------------------------------------------------------------------
// ITownWorld: the traders

CHaendlerHandle CTraderServices::GetPlayerHandle() const { return ::GetPlayerHandle(); }

bool CTraderServices::IsTraderPresent(CHaendlerHandle trader) const { return Trader(trader) != nullptr; }

// Kind 0 for an absent trader; the record's kind is narrowed to 8 bits.
uint8_t CTraderServices::GetTraderKind(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record ? static_cast<uint8_t>(record->GetKind()) : 0;
}

// An absent trader gets a default-constructed surcharge.
CFixed16 CTraderServices::GetPriceSurcharge(CHaendlerHandle trader, uint8_t nation) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetPriceSurcharge(nation) : CFixed16();
}

uint8_t CTraderServices::GetPlayerAttribute(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetAttribute() : 0;
}

uint8_t CTraderServices::GetRank(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetRank() : 0;
}

int32_t CTraderServices::GetMoney(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetMoney() : 0;
}

// An absent trader gets back the requested sailor count unchanged, not 0.
uint16_t CTraderServices::GetHireableSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t sailors) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetHireableSailors(town, sailors) : sailors;
}

// The sailor changes here and at 402 do nothing for an absent trader.
void CTraderServices::TakeSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n, uint16_t sailors) {
  if (CHaendler* record = trader.Get()) record->TakeSailors(town, n, sailors);
}

void CTraderServices::AddTownSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n) {
  if (CHaendler* record = trader.Get()) record->AddTownSailors(town, n);
}

// An absent trader has never visited; marking a visit for it at 411 does nothing.
bool CTraderServices::HasVisitedToday(CHaendlerHandle trader, CStadtHandle town) const {
  const CHaendler* record = Trader(trader);
  return record && record->HasVisitedToday(town);
}

void CTraderServices::MarkVisitedToday(CHaendlerHandle trader, CStadtHandle town) {
  if (CHaendler* record = trader.Get()) record->MarkVisitedToday(town);
}

// A trader owns a convoy while its convoy list holds at least one entry.
bool CTraderServices::OwnsConvoy(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record && record->GetConvoys().GetCount() > 0;
}

void CTraderServices::AcquireConvoy(CHaendlerHandle trader) {
  // The creation seam is asked only when it is connected and the trader exists; otherwise no new
  // convoy is granted.
  if (ITraderCreation* creation = GetTraderSeams().creation; creation && Trader(trader)) creation->AcquireConvoy(trader);
}

uint8_t CTraderServices::GetRepLevel(CHaendlerHandle trader, uint8_t nation) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetRepLevel(nation) : 0;
}

// True when the record's loan lookup gives a handle with a real index, since NHandle::kNoIndex
// stands for no loan in that town.
bool CTraderServices::FindLoanInTown(CHaendlerHandle trader, CStadtHandle town) const {
  const CHaendler* record = Trader(trader);
  return record && record->FindLoanInTown(town).GetIndex() != NHandle::kNoIndex;
}

// ---------------------------------------------------------------------------------------
// ITownOffices

ITownOffice* CTraderServices::Resolve(CKontorHandle office) { return office.Get(); }

// The office comes from CreateKontor; its result is not passed on.
void CTraderServices::OpenKontor(CHaendlerHandle trader, CStadtHandle town) { CreateKontor(trader, town); }

// ---------------------------------------------------------------------------------------
// IShipTraders

bool CTraderServices::IsPresent(CHaendlerHandle trader) const { return Trader(trader) != nullptr; }

// An absent trader reads as nation 0; IsPresent tells that apart from a real nation 0.
uint8_t CTraderServices::GetNation(CHaendlerHandle trader) const {
  const CHaendler* record = Trader(trader);
  return record ? record->GetNation() : 0;
}

// False for an absent trader.
bool CTraderServices::MayTradeInNation(CHaendlerHandle trader, uint8_t nation) const {
  const CHaendler* record = Trader(trader);
  return record && record->MayTradeInNation(nation);
}

void CTraderServices::AddShip(CHaendlerHandle trader, CSchiffHandle ship) {
  // AddUnique keeps a ship from entering the list twice; RemoveShip at 460 takes it out again.
  if (CHaendler* record = trader.Get()) record->GetShips().AddUnique(ship);
}

void CTraderServices::RemoveShip(CHaendlerHandle trader, CSchiffHandle ship) {
  if (CHaendler* record = trader.Get()) record->GetShips().Remove(ship);
}

void CTraderServices::AddConvoy(CHaendlerHandle trader, CConvoyHandle convoy) {
  // Like the ship list, a convoy enters its owner's list at most once.
  if (CHaendler* record = trader.Get()) record->GetConvoys().AddUnique(convoy);
}

void CTraderServices::RemoveConvoy(CHaendlerHandle trader, CConvoyHandle convoy) {
  if (CHaendler* record = trader.Get()) record->GetConvoys().Remove(convoy);
}

// Purchases and sales are booked on the record by town, goods, price and units; an absent trader
// books nothing.
void CTraderServices::BookPurchase(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price,
                                   int32_t units) {
  if (CHaendler* record = trader.Get()) record->BookPurchase(town, goods, price, units);
}

void CTraderServices::BookSale(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price, int32_t units) {
  if (CHaendler* record = trader.Get()) record->BookSale(town, goods, price, units);
}

void CTraderServices::BookSettlers(CHaendlerHandle trader, CStadtHandle town, int32_t settlers) {
  // The settlers are booked through the record's settler sale.
  if (CHaendler* record = trader.Get()) record->SellSettlers(town, settlers);
}

// The amount goes straight to the trader's account under the given category.
void CTraderServices::Book(CHaendlerHandle trader, int32_t amount, uint8_t category) {
  if (CHaendler* record = trader.Get()) record->GetAccount().Book(amount, category);
}

IShipOffice* CTraderServices::FindOffice(CHaendlerHandle trader, CStadtHandle town) {
  // Null for an absent trader; otherwise the office that FindKontor finds, handed out as
  // IShipOffice.
  return Trader(trader) ? FindKontor(trader, town) : nullptr;
}

// ---------------------------------------------------------------------------------------
// IMissionPlayer

bool CTraderServices::HasPlayer() const { return ::GetPlayerHandle().Get() != nullptr; }

// The counts are reported only when a player with player data exists; on false the outputs are
// left untouched.
bool CTraderServices::GetMissionCounts(uint16_t& accepted, uint16_t& achieved) const {
  const CHaendler* player = ::GetPlayerHandle().Get();
  const CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  if (!data) return false;
  accepted = data->GetMissionsAccepted();
  achieved = data->GetMissionsCompleted();
  return true;
}

// Without a player or player data, the counts are dropped.
void CTraderServices::SetMissionCounts(uint16_t accepted, uint16_t achieved) {
  CHaendler* player = ::GetPlayerHandle().Get();
  if (CPlayerData* data = player ? player->GetPlayerData() : nullptr) data->SetMissionCounts(accepted, achieved);
}

// ---------------------------------------------------------------------------------------
// INameTraders

bool CTraderServices::GetTrader(CHaendlerHandle trader, uint8_t& first, uint8_t& surname, uint8_t& rank) const {
  // The name indices and the rank are filled only for an existing trader; on false the outputs
  // stay as they were passed.
  const CHaendler* record = Trader(trader);
  if (!record) return false;
  first = record->GetFirstNameIndex();
  surname = record->GetLastNameIndex();
  rank = record->GetRank();
  return true;
}
