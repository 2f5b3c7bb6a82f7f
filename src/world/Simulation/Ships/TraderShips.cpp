// The traders reach their ships and convoys through their ship seam; it is answered here from
// the ship pool, the harbour registries of the towns and the composition side of the convoys,
// and connected when the program's components start.

#include "Simulation/Ships/TraderShips.h"

#include <ostream>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"

namespace {
// Answers the traders' ship seam from the convoys' composition side, the ship pool and the town
// records; a handle that names nothing gives false, or the call does nothing.
class CTraderShips : public ITraderShips {
 public:
  bool GetConvoy(CConvoyHandle handle, STraderConvoy& out) const override {
    const CConvoyGoods* convoy = FindConvoy(handle);
    if (!convoy) return false;
    // A convoy flying the pirate flag counts as a pirate.
    out.type = static_cast<uint8_t>((convoy->GetConvoyFlags() & CONVOY_FLAG_PIRATE) ? int32_t{CONVOY_PIRATE} : convoy->GetType());
    out.nation = convoy->GetNation();
    out.state = convoy->GetState();
    out.town = convoy->GetTownHandle();
    out.sailors = convoy->GetCrew();
    out.upkeep = convoy->GetGSpTSum();
    out.captain = convoy->GetCaptainHandle();
    out.cargoValue = 0;
    // The cargo value sums units times the convoy's average price over every goods, each product
    // widened to 64 bits first; 30 units at 12 and 5 at 100 give 860.
    for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g)
      out.cargoValue += int64_t{convoy->GetGoods(g)} * convoy->GetAveragePrice(g);
    return true;
  }
  bool GetShip(CSchiffHandle handle, STraderShip& out) const override {
    const CSchiff* ship = handle.Get();
    // A type of 18 or above has no row in wert, so such a ship gives false.
    if (!ship || ship->GetType() >= CARDKLASSEN) return false;
    out.owner = ship->GetOwner();
    out.town = ship->GetTown();
    out.type = ship->GetType();
    out.sailors = ship->GetSailors();
    out.cannons = ship->GetCannons();
    // cargo is the Fass byte, half of the units GetHold adds to a convoy's hold.
    out.cargo = ship->GetFass();
    out.value = ShipTypes().wert[out.type];
    return true;
  }
  bool IsForSale(CStadtHandle town, CSchiffHandle ship) const override {
    const CStadt* place = town.Get();
    return place && place->IsForSale(ship);
  }
  // Sets the new owner first, then lays the ship in the town; no money is booked in this method,
  // and a dead handle does nothing.
  void BuyFromTown(CSchiffHandle handle, CHaendlerHandle trader, CStadtHandle town) override {
    CSchiff* ship = handle.Get();
    if (!ship) return;
    ship->SetOwner(trader);
    ship->LieInTown(town);
  }
  void SellToTown(CSchiffHandle handle, CStadtHandle town) override {
    // How the men and arms aboard are handled is left to PutUpForSale.
    if (CSchiff* ship = handle.Get()) ship->PutUpForSale(town);
  }
};

CTraderShips g_Ships;

// Copies the trader seams, changes only the ships member and stores them back.
void ConnectTraderShips(ITraderShips* ships) {
  STraderSeams seams = GetTraderSeams();
  seams.ships = ships;
  SetTraderSeams(seams);
}

// Connects at delayed initialization; the second function disconnects again.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { ConnectTraderShips(&g_Ships); },
                                                                   [] { ConnectTraderShips(nullptr); },
                                                                   "TraderShips: Traders, ShipPool");
}  // namespace

// Gives the object whether or not the trader seams hold it.
ITraderShips& GetTraderShipsSeam() { return g_Ships; }
