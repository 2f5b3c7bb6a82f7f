/*
 * Builds a convoy at sea from a list of ship descriptions. The first ship founds the convoy at a
 * random chart edge position taken from the town's map position. The remaining ships are made one
 * by one and added. SailFor then sends the convoy on its way.
 */
#include "Simulation/Events/SeaFleet.h"

#include "Simulation/ConvoyCreate.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"

namespace NSeaFleet {

CConvoyHandle Launch(CStadtHandle town, const std::vector<SShip>& ships, int32_t convoyType, uint8_t nation) {
  const CStadt* place = town.Get();
  if (!place || ships.empty()) return CConvoyHandle();
  const CMapPos from(static_cast<int16_t>(place->GetMapPosX()), static_cast<int16_t>(place->GetMapPosY()));
  // The ships are made with unset town and trader handles.
  const CSchiffHandle first = CreateSchiff(CStadtHandle(), CHaendlerHandle(), ships.front().type);
  const CConvoyHandle handle = CConvoyCreate::NewKonvoiAtSea(RandomMapEdgePos(from), first, convoyType, nation);
  CKonvoi* convoy = handle.Get();
  // If no convoy could be founded, the first ship is deleted and the caller gets the unset handle.
  if (!convoy) {
    DeleteSchiff(first);
    return CConvoyHandle();
  }
  if (ships.front().battleShip) first.Get()->SetBattleShip(true);
  for (size_t i = 1; i < ships.size(); ++i) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), ships[i].type);
    CSchiff* record = ship.Get();
    // A ship that cannot be made, or that the convoy refuses, is deleted and skipped, so the
    // convoy may hold fewer ships than the list asks for.
    if (!record || !convoy->AddShip(ship)) {
      DeleteSchiff(ship);
      continue;
    }
    if (ships[i].battleShip) record->SetBattleShip(true);
  }
  return handle;
}

void SailFor(CConvoyHandle convoy, CStadtHandle town) {
  if (CKonvoi* c = convoy.Get()) c->StarteFahrtZu(town);
}

}  // namespace NSeaFleet
