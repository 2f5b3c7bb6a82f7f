// The towns reach the ships of their harbours through their harbour seam; it is answered
// here from each town's harbour registry and the ship pool, and connected when the program's
// components start.

#include <ostream>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/HandleListIterator.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/TownHarbour.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "kestrand/Core.h"

namespace {
// Answers the towns' harbour seam by handing each call to the town's own record or to the ship
// pool; a handle that resolves to no town gives an empty list, false or the unset handle, and an
// offer to it is dropped.
class CTownHarbour : public ITownHarbour {
 public:
  void OfferShip(CStadtHandle town, uint8_t type) override {
    if (CStadt* place = town.Get()) place->EnsureShipForSale(type);
  }
  std::vector<SShipForSale> GetShipsForSale(CStadtHandle town) const override {
    std::vector<SShipForSale> ships;
    CStadt* place = town.Get();
    if (!place) return ships;
    CSchiffListIterator it;
    // Ships are listed in the order the iterator walks the town's for-sale list; a ship is intact
    // only when its hull equals its maximum hull, so one at 90 of 100 is not.
    it.Begin(place->GetForSale());
    while (const CSchiff* ship = it.Next())
      ships.push_back({ship->GetHandle(), ship->GetType(), ship->GetHull() == ship->GetMaxHull()});
    return ships;
  }
  void RemoveShip(CSchiffHandle ship) override { DeleteSchiff(ship); }
  void ForSaleUpkeep(CStadt& town) override { town.ForSaleUpkeep(); }
  bool GetShipFigures(CSchiffHandle ship, SShipFigures& out) const override {
    const CSchiff* record = ship.Get();
    // A type of 18 or above has no row in the type tables, so it gives false before wert is
    // indexed.
    if (!record || record->GetType() >= CARDKLASSEN) return false;
    out.type = record->GetType();
    out.priceThousands = ShipTypes().wert[out.type];
    out.hullFigure = record->GetHeal();
    out.hull = record->GetHull();
    return true;
  }
  CSchiffHandle FindIntactShipOfType(CStadtHandle town, uint8_t type) const override {
    CStadt* place = town.Get();
    return place ? place->FindIntactShipOfType(type) : CSchiffHandle();
  }
  bool HasPlayerShipInHarbour(CStadtHandle town) const override {
    const CStadt* place = town.Get();
    return place && place->HasPlayerShipLying();
  }
  // The qualified call runs CHarbour's Save and Load on the town, the harbour part only, without
  // virtual dispatch.
  void SaveHarbour(const CStadt& town, MemStream& stream) override { town.CHarbour::Save(stream); }
  void LoadHarbour(CStadt& town, MemStream& stream, uint32_t version) override { town.CHarbour::Load(stream, version); }
};

CTownHarbour g_Harbour;

// Copies the town seams, changes only the harbour member and stores them back, so the other
// members keep what they had.
void ConnectHarbour(ITownHarbour* harbour) {
  STownSeams seams = GetTownSeams();
  seams.harbour = harbour;
  SetTownSeams(seams);
}

// The first function connects the seam at delayed initialization; the second sets it back to null.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { ConnectHarbour(&g_Harbour); },
                                                                   [] { ConnectHarbour(nullptr); }, "TownHarbour: Application");
}  // namespace

// Gives the object whether or not it is connected to the town seams.
ITownHarbour& GetTownHarbourSeam() { return g_Harbour; }
