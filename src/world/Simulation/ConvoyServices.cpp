/*
 * Connects one shared service object to the world services and to the ship, town and name seams,
 * so that those parts reach convoys through it, and takes it out again. Connect installs the
 * world's convoy table and then points each seam at the object. Disconnect clears each seam only
 * while it still points here, and removes the table last. Nearly every call resolves a convoy
 * handle to the live convoy and forwards to it. When the handle no longer resolves, the call
 * answers with a neutral value: 0, false, the unset handle or the unplaced state. The town-number
 * queries read the sea chart's table of town positions, and UpdateTownTreasureFleetFlag recomputes
 * one town flag from the convoys lying there.
 */
#include "Simulation/ConvoyServices.h"

#include <ostream>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
// The one instance; the registered start and stop calls and GetConvoyServices all reach it.
CConvoyServices g_Services;

// Registers Connect to run at the program's delayed initialization and Disconnect to run at its
// end. The bool only makes the registration run during static initialization. The stream passed to
// the start call is not used.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "Convoys: Traders, ShipPool, Battles");

// Resolves a handle to its convoy, or null when the convoy is gone; every forwarder below checks
// for null before using the result.
CKonvoi* Convoy(CConvoyHandle convoy) { return convoy.Get(); }
}  // namespace

CConvoyServices& GetConvoyServices() { return g_Services; }

void CConvoyServices::Connect() {
  // The table is installed before any seam points here, so it exists by the time a call can be
  // routed to this object.
  GetWelt().Convoys().Install<CConvoyTable>(uint16_t{32});
  GetWorldServices().convoys = this;
  // The ship and town seams are copied, changed and set back whole, which keeps their other
  // members as they were; the name seams are changed in place.
  SShipSeams shipSeams = GetShipSeams();
  shipSeams.convoys = this;
  SetShipSeams(shipSeams);
  STownSeams townSeams = GetTownSeams();
  townSeams.convoys = this;
  SetTownSeams(townSeams);
  GetNameSeams().convoys = this;
}

void CConvoyServices::Disconnect() {
  // Each seam is cleared only if it still points here, so a different service connected since then
  // is left alone.
  if (GetNameSeams().convoys == this) GetNameSeams().convoys = nullptr;
  STownSeams townSeams = GetTownSeams();
  if (townSeams.convoys == this) townSeams.convoys = nullptr;
  SetTownSeams(townSeams);
  SShipSeams shipSeams = GetShipSeams();
  if (shipSeams.convoys == this) shipSeams.convoys = nullptr;
  SetShipSeams(shipSeams);
  if (GetWorldServices().convoys == this) GetWorldServices().convoys = nullptr;
  // The table goes last, once no seam routes calls here any more.
  GetWelt().Convoys().Uninstall();
}

// ---------------------------------------------------------------------------------------
// IWorldConvoys

void CConvoyServices::TimeStep(CConvoyHandle convoy) {
  // A convoy that is gone is skipped.
  if (CKonvoi* c = Convoy(convoy)) c->TimeStep();
}

void CConvoyServices::TimeStep(CUnwetterHandle storm) { Storms_TimeStep(storm); }

void CConvoyServices::UpdateVisibility() { MapObjects_UpdateVisibility(*this); }

int32_t CConvoyServices::GetSpeed(CConvoyHandle convoy) {
  const CKonvoi* c = Convoy(convoy);
  // A convoy that is gone reports speed 0.
  return c ? c->GetSpeed() : 0;
}

// The town-number list is the sea chart's table of town positions, which the new game loads
// and the save game keeps.
uint32_t CConvoyServices::GetTownNumberCount() {
  return GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetCount();
}

void CConvoyServices::GetTownNumberPosition(uint8_t number, int16_t& x, int16_t& y) {
  CMapPos pos;
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetEntry(number, pos);
  x = pos.x;
  y = pos.y;
}

uint8_t CConvoyServices::GetTownNumberCode(uint8_t number) {
  const CSeaMarkerPosTable& table = GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions);
  // A number past the table's end answers 0 without reading the table; with 30 entries, number 30
  // gives 0.
  return number < table.GetCount() ? table.GetKey(number) : 0;
}

uint8_t CConvoyServices::GetTownNumberUse(uint8_t number) {
  const CSeaMarkerPosTable& table = GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions);
  return number < table.GetCount() ? table.GetUse(number) : 0;
}

int32_t CConvoyServices::GetState(CConvoyHandle convoy) {
  const CKonvoi* c = Convoy(convoy);
  // A convoy that is gone reports SHIPSTATE_UNPLACED.
  return c ? c->GetState() : SHIPSTATE_UNPLACED;
}

bool CConvoyServices::CheckReadyToSail(CConvoyHandle convoy) {
  CKonvoi* c = Convoy(convoy);
  return c && c->CheckReadyToSail();
}

void CConvoyServices::SwitchOffAutoTrade(CConvoyHandle convoy) {
  if (CKonvoi* c = Convoy(convoy)) c->DeactivateAutoTradeRoute();
}

bool CConvoyServices::LiesInTown(CConvoyHandle convoy) {
  const CKonvoi* c = Convoy(convoy);
  // True only when the convoy exists and reports a town.
  return c && c->GetTown();
}

bool CConvoyServices::StarteFahrtZu(CConvoyHandle convoy, CStadtHandle town) {
  CKonvoi* c = Convoy(convoy);
  return c && c->StarteFahrtZu(town);
}

bool CConvoyServices::SailTo(CConvoyHandle convoy, int16_t x, int16_t y) {
  CKonvoi* c = Convoy(convoy);
  return c && c->SailTo(CMapPos(x, y));
}

void CConvoyServices::SailRoute(CConvoyHandle convoy, CHaendlerHandle listOwner) {
  CKonvoi* c = Convoy(convoy);
  CHaendler* trader = listOwner.Get();
  // The waypoints come from the trader passed in, not from the convoy's owner; if either is gone,
  // nothing happens.
  if (c && trader) c->SailRoute(trader->GetWaypoints());
}

void CConvoyServices::MarkVisible(CConvoyHandle convoy) {
  if (CKonvoi* c = Convoy(convoy)) c->MarkVisible();
}

void CConvoyServices::SetAttackTarget(CConvoyHandle attacker, CConvoyHandle target) {
  if (CKonvoi* c = Convoy(attacker)) c->SetAttackTarget(target);
}

CHaendlerHandle CConvoyServices::GetOwner(CConvoyHandle convoy) {
  const CKonvoi* c = Convoy(convoy);
  return c ? c->GetOwner() : CHaendlerHandle();
}

bool CConvoyServices::IsSea(int16_t x, int16_t y) {
  const CNavData* nav = GetNavData();
  // False when no navigation data is loaded.
  return nav && nav->IsSea(CMapPos(x, y));
}

void CConvoyServices::UpdateTreasureFleetFlag(CStadtHandle town) { UpdateTownTreasureFleetFlag(town); }

// ---------------------------------------------------------------------------------------
// IMapViewers

void CConvoyServices::ForEachPlayerConvoyOnChart(const std::function<void(CMapObject&)>& visit) {
  const CHaendler* player = GetPlayerHandle().Get();
  // Nothing is visited when there is no player or the player is not present.
  if (!player || !player->IsPresent()) return;
  // Only the player's convoys that still resolve and are on the chart are handed to the visitor.
  for (CConvoyHandle handle : player->GetConvoys())
    if (CKonvoi* convoy = handle.Get(); convoy && convoy->IsOnChart()) visit(*convoy);
}

// ---------------------------------------------------------------------------------------
// IShipConvoys

CConvoyGoods* CConvoyServices::Find(CConvoyHandle convoy) { return Convoy(convoy); }

// ---------------------------------------------------------------------------------------
// ITownConvoys

bool CConvoyServices::IsConvoyValid(CConvoyHandle convoy) const { return Convoy(convoy) != nullptr; }

// The const overload for the towns gives the same answer as the non-const one.
CHaendlerHandle CConvoyServices::GetOwner(CConvoyHandle convoy) const {
  const CKonvoi* c = Convoy(convoy);
  return c ? c->GetOwner() : CHaendlerHandle();
}

bool CConvoyServices::HasActiveAutoTradeRoute(CConvoyHandle convoy) const {
  const CKonvoi* c = Convoy(convoy);
  return c && c->HasActiveAutoTradeRoute();
}

int32_t CConvoyServices::GetCaptainBarterLevel(CConvoyHandle convoy) const {
  const CKonvoi* c = Convoy(convoy);
  const IShipCaptains* captains = GetShipSeams().captains;
  // -1 stands for no level: the convoy is gone, there is no captains service, or the convoy's
  // captain does not exist.
  if (!c || !captains || !captains->Exists(c->GetCaptainHandle())) return -1;
  return captains->GetBarterLevel(c->GetCaptainHandle());
}

bool CConvoyServices::ReadIncomingConvoy(CConvoyHandle convoy, SIncomingConvoy& out) {
  CKonvoi* c = Convoy(convoy);
  if (!c) return false;
  // ClampTradeOrder runs before anything is read, so the order amounts copied below are the ones
  // left after it.
  c->ClampTradeOrder();
  out.kind = static_cast<uint8_t>(c->CConvoyEnlisted::GetType());
  out.destination = c->GetTradeDestTown();
  // Copies the cargo for every goods index from 0 up to CARDWAREN - 1.
  for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) out.cargo[g] = c->GetGoods(g);
  const CConvoyTradeOrder* order = c->GetTradeOrder();
  out.hasOrder = order != nullptr;
  // The town as stored is copied, even when it no longer resolves. Without an order the town is
  // unset and every order amount is 0.
  out.orderTown = order ? order->GetStoredTown() : CStadtHandle();
  for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) out.order[g] = order ? order->GetAmount(g) : 0;
  // The index comes from the handle itself, not from the convoy.
  out.index = convoy.GetIndex();
  out.state = static_cast<uint8_t>(c->GetState());
  out.townState = c->GetTransportPhase();
  return true;
}

int32_t CConvoyServices::GetFreeRoom(CConvoyHandle convoy) const {
  const CKonvoi* c = Convoy(convoy);
  return c ? c->GetFreeCapacity() : 0;
}

void CConvoyServices::AddCargo(CConvoyHandle convoy, uint8_t goods, int32_t barrels) {
  if (CKonvoi* c = Convoy(convoy)) c->AddGoods(goods, barrels);
}

bool CConvoyServices::HasPlayerConvoyOutside(CStadtHandle town) const {
  const CStadt* place = town.Get();
  const CHaendlerHandle player = GetPlayerHandle();
  if (!place || !player.Get()) return false;
  for (CConvoyHandle handle : place->GetConvoys()) {
    const CKonvoi* c = Convoy(handle);
    // Stops at the first convoy at the town that belongs to the player and is in state
    // SHIPSTATE_LANDUNG. A town that is gone, or a game without a player, gives false.
    if (c && c->GetState() == SHIPSTATE_LANDUNG && c->GetOwner() == player) return true;
  }
  return false;
}

// The :: picks the free function; an unqualified name here would find this member and call itself.
bool CConvoyServices::IsBattleAtTown(CStadtHandle town) const { return ::IsBattleAtTown(town); }

// A seat's military step comes with the nations' navies.
void CConvoyServices::HarbourMilitaryStep(CStadtHandle) {}
// The supply convoy is sent through the town-day event.
void CConvoyServices::SendHomelandSupply(CStadtHandle town) { CEventTownDay::SendSupplyConvoy(town); }

// ---------------------------------------------------------------------------------------
// INameConvoys

bool CConvoyServices::GetConvoy(CConvoyHandle convoy, SConvoyNames& out) const {
  const CKonvoi* c = Convoy(convoy);
  // False leaves out untouched when the convoy is gone.
  if (!c) return false;
  out.type = c->GetType();
  // The name index is narrowed to 16 bits.
  out.customName = static_cast<uint16_t>(c->GetNameIndex());
  out.captain = c->GetCaptainHandle();
  out.island = c->GetOwnerIsland();
  return true;
}

// ---------------------------------------------------------------------------------------

void UpdateTownTreasureFleetFlag(CStadtHandle town) {
  CStadt* place = town.Get();
  if (!place) return;
  bool fleet = false;
  // The loop stops at the first convoy that qualifies.
  for (CConvoyHandle handle : place->GetConvoys()) {
    const CKonvoi* c = Convoy(handle);
    // A treasure convoy flying the pirate flag does not count.
    if (c && c->CConvoyEnlisted::GetType() == CONVOY_TREASURE && !(c->GetConvoyFlags() & CONVOY_FLAG_PIRATE)) {
      fleet = true;
      break;
    }
  }
  // The flag is set or cleared on each call, so it follows convoys as they arrive and leave.
  if (fleet)
    place->SetStateFlags(NTownFlags::kTreasureFleet);
  else
    place->ClearStateFlags(NTownFlags::kTreasureFleet);
}
