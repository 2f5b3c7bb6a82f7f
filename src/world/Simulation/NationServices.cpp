/*
 * Exposes the world's nations to the rest of the game through three interfaces: the world calls
 * for making, deleting and updating nations, the convoys' calls for their lists and figures, and
 * the nation records of the save game. Each call finds the nation through GetWelt().GetNation and,
 * when the index names no nation, returns 0, false, an empty result or does nothing. IsAtWar is
 * the exception: it returns true for a missing nation. Connect must run before any of these are
 * reached through the seams, and Disconnect unhooks them again in reverse order.
 */
#include "Simulation/NationServices.h"

#include <ostream>

#include "Simulation/Nation.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
// The one instance that the registration below connects and disconnects.
CNationServices g_Services;

// Registers Connect to run when the program's components start and Disconnect to run when they
// stop, under the name "Nations: Application". The stream argument is not used.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "Nations: Application");

// Returns null for an index that names no nation; every caller below checks for that.
CNation* Nation(uint8_t nation) { return GetWelt().GetNation(nation); }

// Maps a list kind to the nation's matching convoy list. It returns null for a missing nation and
// for any EList value outside the three cases.
THandleList<CConvoyHandle>* List(uint8_t nation, IShipNations::EList list) {
  CNation* n = Nation(nation);
  if (!n) return nullptr;
  switch (list) {
    case IShipNations::kMilitary:
      return &n->GetMilitaryConvoys();
    case IShipNations::kTransports:
      return &n->GetTransports();
    case IShipNations::kTreasureFleets:
      return &n->GetTreasureFleets();
  }
  return nullptr;
}
}  // namespace

CNationServices& GetNationServices() { return g_Services; }

// Points the world's nation services, the ships' nation seam and the save part at this object.
void CNationServices::Connect() {
  GetWorldServices().nations = this;
  ConnectShipSeam<IShipNations>(&SShipSeams::nations, this);
  GetSaveParts().nations = this;
}

// Clears the save part only while it still names this object, so a part connected by something
// else stays in place.
void CNationServices::Disconnect() {
  if (GetSaveParts().nations == this) GetSaveParts().nations = nullptr;
  DisconnectShipSeam<IShipNations>(&SShipSeams::nations, this);
  // The world's nations are this one's objects: they go with it.
  if (GetWorldServices().nations == this) {
    // The nations are deleted while the world's nation pointer still names this object, and that
    // pointer is cleared only afterwards.
    GetWelt().DeleteNations();
    GetWorldServices().nations = nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// IWorldNations

CNation* CNationServices::CreateNation(uint8_t index) { return new CNation(index); }

// Frees a nation that CreateNation made with new, so the two must always be used as a pair.
void CNationServices::DeleteNation(CNation* nation) { delete nation; }

void CNationServices::DailyUpdate(CNation& nation) { nation.DailyUpdate(); }

// A missing nation counts as at war with every other nation.
bool CNationServices::IsAtWar(uint8_t nation, uint8_t other) {
  const CNation* n = Nation(nation);
  return !n || n->IsAtWar(other);
}

void CNationServices::AddTrader(uint8_t nation, CHaendlerHandle trader) {
  // A nation index with no nation drops the trader; the same holds for the town calls below.
  if (CNation* n = Nation(nation)) n->GetTraders().AddUnique(trader);
}

void CNationServices::RemoveTrader(uint8_t nation, CHaendlerHandle trader) {
  if (CNation* n = Nation(nation)) n->GetTraders().Remove(trader);
}

void CNationServices::AddTown(uint8_t nation, CStadtHandle town) {
  if (CNation* n = Nation(nation)) n->GetTowns().AddUnique(town);
}

void CNationServices::RemoveTown(uint8_t nation, CStadtHandle town) {
  if (CNation* n = Nation(nation)) n->GetTowns().Remove(town);
}

// Demand and population read 0 for a missing nation.
uint32_t CNationServices::GetDemand(uint8_t nation, uint8_t goods) {
  const CNation* n = Nation(nation);
  return n ? n->GetDemand(goods) : 0;
}

uint32_t CNationServices::GetPopulation(uint8_t nation) {
  const CNation* n = Nation(nation);
  return n ? n->GetPopulation() : 0;
}

// ---------------------------------------------------------------------------------------
// IShipNations

bool CNationServices::Exists(uint8_t nation) const { return Nation(nation) != nullptr; }

// Adding to or removing from a list that List cannot find does nothing.
void CNationServices::AddConvoy(uint8_t nation, EList list, CConvoyHandle convoy) {
  if (THandleList<CConvoyHandle>* l = List(nation, list)) l->AddUnique(convoy);
}

void CNationServices::RemoveConvoy(uint8_t nation, EList list, CConvoyHandle convoy) {
  if (THandleList<CConvoyHandle>* l = List(nation, list)) l->Remove(convoy);
}

void CNationServices::GetConvoys(uint8_t nation, EList list, std::vector<CConvoyHandle>& out) const {
  // The vector is emptied first, so a missing nation or list yields an empty result rather than
  // the caller's old contents.
  out.clear();
  if (const THandleList<CConvoyHandle>* l = List(nation, list)) out.assign(l->begin(), l->end());
}

void CNationServices::GetTowns(uint8_t nation, std::vector<CStadtHandle>& out) const {
  out.clear();
  if (const CNation* n = Nation(nation)) out.assign(n->GetTowns().begin(), n->GetTowns().end());
}

// This is the const twin of the IsAtWar above, with the same rule for a missing nation.
bool CNationServices::IsAtWar(uint8_t nation, uint8_t other) const {
  const CNation* n = Nation(nation);
  return !n || n->IsAtWar(other);
}

uint8_t CNationServices::GetStrength(uint8_t nation) const {
  const CNation* n = Nation(nation);
  return n ? n->GetStrength() : 0;
}

void CNationServices::AddTransportCounts(uint8_t nation, const uint16_t (&counts)[5]) {
  if (CNation* n = Nation(nation)) n->AddTransportCounts(counts);
}

void CNationServices::SetLastBuccaneerAction(uint8_t nation, uint8_t hunted, uint32_t tick) {
  if (CNation* n = Nation(nation)) n->SetLastBuccAction(hunted, tick);
}

IShipNations::SGoodsTotals CNationServices::GetGoodsTotals(uint8_t nation, uint8_t goods) const {
  const CNation* n = Nation(nation);
  // A missing nation gives value-initialized totals. Otherwise the values come in the order
  // demand, production, stock.
  if (!n) return {};
  return {n->GetDemand(goods), n->GetProduction(goods), n->GetStock(goods)};
}

uint32_t CNationServices::GetSeatPopulation(uint8_t nation) const {
  const CNation* n = Nation(nation);
  return n ? n->GetSeatPopulation() : 0;
}

// ---------------------------------------------------------------------------------------
// ISavePart

void CNationServices::Save(MemStream& stream) {
  // Always writes kCount records in index order. An index without a nation writes the record of a
  // freshly constructed CNation, so the stream's layout does not depend on which nations exist.
  for (uint8_t i = 0; i < CNation::kCount; ++i) {
    if (const CNation* nation = Nation(i))
      nation->Save(stream);
    else
      CNation(i).Save(stream);
  }
}

void CNationServices::Load(MemStream& stream, uint32_t version) {
  // Reads kCount records in the same order. A record for an index without a nation is read into a
  // temporary and discarded, which keeps the stream position in step for the records that follow.
  for (uint8_t i = 0; i < CNation::kCount; ++i) {
    if (CNation* nation = Nation(i))
      nation->Load(stream, version);
    else
      CNation(i).Load(stream, version);
  }
}
