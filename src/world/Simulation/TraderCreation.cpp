/*
 * Creates merchants and their convoys from fixed tables and random draws, and installs one
 * CTraderCreation instance into the trader seams when the components start. Start conditions come
 * from a table indexed by difficulty and start kind. Ship types come from per-nation candidate
 * lists and can be stepped down to types the nation builds. CreateLocalTrader builds a trader, its
 * warehouse, its ships and one convoy. AcquireConvoy gives an existing trader a convoy by buying a
 * ship nearby or creating one at home.
 */
#include "Simulation/TraderCreation.h"

#include <algorithm>
#include <ostream>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
CTraderCreation g_Creation;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      STraderSeams seams = GetTraderSeams();
      seams.creation = &g_Creation;
      SetTraderSeams(seams);
    },
    [] {
      STraderSeams seams = GetTraderSeams();
      // Only its own pointer is cleared, so a creation installed by another component stays in
      // place.
      if (seams.creation == &g_Creation) seams.creation = nullptr;
      SetTraderSeams(seams);
    },
    "TraderCreation: Traders, Convoys");

// Rows are indexed by difficulty level and columns by start kind; GetStartConditions clamps both
// indexes to 2.
constexpr NTraderCreation::SStartConditions kStart[3][3] = {
    {{30000, 2}, {40000, 1}, {50000, 0}},
    {{20000, 2}, {30000, 1}, {40000, 0}},
    {{5000, 2}, {15000, 1}, {25000, 0}},
};

// The eight ship types a nation's merchants sail.
constexpr uint8_t kCandidates[4][8] = {
    {0, 1, 2, 3, 5, 7, 8, 10},
    {0, 1, 2, 3, 5, 7, 8, 9},
    {0, 1, 2, 3, 5, 7, 6, 8},
    {0, 1, 2, 3, 5, 7, 8, 11},
};

// Bit n: nation n builds the type.
constexpr uint8_t kBuilders[CARDKLASSEN] = {255, 255, 255, 255, 4, 255, 2, 255, 255, 1, 0, 3, 2, 1, 3, 0, 5, 5};

uint32_t WorldRandom() { return GetWelt().GetRandom().Next(); }
}  // namespace

namespace NTraderCreation {

SStartConditions GetStartConditions(uint8_t level, uint8_t startKind) {
  return kStart[std::min<uint8_t>(level, 2)][std::min<uint8_t>(startKind, 2)];
}

bool NationBuilds(uint8_t nation, uint8_t type) {
  // Nations outside 0 to 3 and types outside the table build nothing.
  return nation < 4 && type < CARDKLASSEN && (kBuilders[type] & (1u << nation)) != 0;
}

uint8_t PickShipType(uint8_t nation, uint32_t random, bool builtOnly) {
  uint8_t type = kCandidates[nation & 3][random % 8];
  if (builtOnly)
    while (type > 0 && !NationBuilds(nation & 3, type)) --type;
  return type;
}

CHaendlerHandle CreateLocalTrader(CStadtHandle townHandle, uint32_t seed) {
  if (!townHandle.Get()) return CHaendlerHandle();
  // Names come from a generator seeded with seed, so one seed gives the same name and reputations.
  // Ships, cannons and sailors use the world's generator.
  CRandom names;
  names.Seed(seed);
  CHaendler* record = CHaendler::Create();
  if (!record) return CHaendlerHandle();
  // The trader table may move its records while ships and convoys are made: keep the handle.
  const CHaendlerHandle trader = record->GetHandle();
  const uint8_t nation = townHandle.Get()->GetNation();
  record->SetNation(nation);
  record->SetHomeTown(townHandle);
  record->GetAccount().Init(kLocalTraderMoney, false);
  record->SetKind(kLocalTraderKind);
  townHandle.Get()->CreateBuilding(trader, NBuildings::kWarehouse, true);

  const SShipTypeTable& types = ShipTypes();
  uint8_t type = PickShipType(nation, WorldRandom(), false);
  const CSchiffHandle first = CreateSchiff(townHandle, trader, type);
  // Additional ships are paid from 200 minus twice the first ship's cargo, each costing twice its
  // own cargo. Adding stops when the budget reaches 0 or the convoy holds kLocalTraderShips.
  int32_t budget = 200 - 2 * types.fass[type];
  int32_t crew = types.crew[type];
  const CConvoyHandle convoyHandle = CConvoyCreate::NewKonvoiFromShip(first, CCaptainHandle());
  CKonvoi* convoy = convoyHandle.Get();
  if (convoy) {
    if (const CSchiff* ship = first.Get()) convoy->AddArms(NGoods::ENTERMESSER, ship->GetSailors());
    while (budget > 0 && convoy->GetShipCount() < kLocalTraderShips) {
      type = PickShipType(nation, WorldRandom(), true);
      const CSchiffHandle ship = CreateSchiff(townHandle, trader, type);
      // Crew counts every ship made, including one that fails to join.
      crew += types.crew[type];
      budget -= 2 * types.fass[type];
      // A ship that cannot join stays in the harbour as the trader's.
      if (convoy->TakeShip(ship))
        if (const CSchiff* taken = ship.Get()) convoy->AddArms(NGoods::ENTERMESSER, taken->GetSailors());
    }
    const int32_t half = convoy->GetCannonCapacity() / 2;
    // Cannons range from half the capacity to all of it: a capacity of 20 gives 10 plus 0 to 10.
    convoy->AddArms(NGoods::KANONEN, half + static_cast<int32_t>(WorldRandom() % static_cast<uint32_t>(half + 1)));
    // Sailors are 60 to 100 percent of the summed crew: a crew of 40 gives 24 to 40.
    convoy->AddSailors(static_cast<int32_t>((WorldRandom() % 41 + 60) * static_cast<uint32_t>(crew) / 100));
  }
  uint16_t firstName = 0, surname = 0;
  GetNames().PickName(firstName, surname, static_cast<uint8_t>(names.Next()), nation);
  if (CHaendler* made = trader.Get()) {
    made->SetNames(static_cast<uint8_t>(firstName), static_cast<uint8_t>(surname));
    made->InitReputations(nation, names.Next());
  }
  return trader;
}

}  // namespace NTraderCreation

CTraderCreation& GetTraderCreation() { return g_Creation; }

void CTraderCreation::AcquireConvoy(CHaendlerHandle trader) {
  CHaendler* record = trader.Get();
  if (!record) return;
  const CStadtHandle home = record->GetHomeTown();
  // The nearest town with a ship for sale.
  CStadtHandle market;
  // Only towns reachable in under 200 qualify. Because the comparison is strict, the earlier town
  // wins a tie.
  CFixed16 best = CFixed16::FromInt(200);
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    const CStadt* place = town.Get();
    if (!place || place->GetForSale().GetCount() == 0) return;
    const CFixed16 time = CalcTravelTime(home, town, CConvoyHandle());
    if (time < best) {
      best = time;
      market = town;
    }
  });
  if (const CStadt* place = market.Get()) {
    // The ship that carries most among those whose cargo outweighs their guns.
    const SShipTypeTable& types = ShipTypes();
    CSchiffHandle chosen;
    int32_t most = 0;
    for (const CSchiffHandle ship : place->GetForSale()) {
      const CSchiff* offer = ship.Get();
      if (!offer) continue;
      const int32_t cargo = 2 * types.fass[offer->GetType()];
      if (cargo - 3 * types.guns[offer->GetType()] > 0 && cargo > most) {
        most = cargo;
        chosen = ship;
      }
    }
    if (chosen.Get()) {
      trader.Get()->BuyShipFromTown(market, chosen, 0);
      // When there is no market, no fitting ship or no convoy, the code below builds a ship of a
      // random type for the nation in the home town.
      if (CConvoyCreate::NewKonvoiFromShip(chosen, CCaptainHandle()).Get()) return;
    }
  }
  const CHaendler* owner = trader.Get();
  if (!owner) return;
  const CSchiffHandle ship = CreateSchiff(home, trader, RandomShipTypeForNation(owner->GetNation(), false));
  CConvoyCreate::NewKonvoiFromShip(ship, CCaptainHandle());
}
