/*
 * Fills a CBaukosten for the human player and one building type in a town. Compute first resets
 * the record and sets the main reason from the type's group, then takes the needs from the
 * per-type tables. It counts the materials at hand in the office or, through CountConvoyMaterials,
 * in the convoys. It then caps what must be bought by the town's stock, prices those purchases and
 * adds the shortage and money bits to the reason.
 */
#include "Simulation/Towns/Baukosten.h"

#include <algorithm>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/HandleListIterator.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"

using namespace NBuildings;
using namespace NTownState;

namespace {
// Clamps to 65,535 so large sums fit the 16-bit fields; 70,000 becomes 65,535.
uint16_t U16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }
}  // namespace

void CountConvoyMaterials(CStadt& town, uint32_t& wood, uint32_t& bricks) {
  wood = bricks = 0;
  const CHaendlerHandle player = GetPlayerHandle();
  CKonvoiListIterator it;
  it.Begin(town.GetConvoys());
  while (CConvoyGoods* convoy = it.Next()) {
    // Counts only convoys owned by the player, without an active auto trade route and in state 2.
    if (!(convoy->GetOwner() == player) || convoy->HasActiveAutoTradeRoute() || convoy->GetState() != 2) continue;
    // Negative cargo counts as zero, so it never lowers the total.
    wood += static_cast<uint32_t>(std::max<int16_t>(convoy->GetGoods(NGoods::HOLZ), 0));
    bricks += static_cast<uint32_t>(std::max<int16_t>(convoy->GetGoods(NGoods::LEHMZIEGEL), 0));
  }
}

void CBaukosten::Clear() { *this = CBaukosten(); }

void CBaukosten::Compute(CStadtHandle townHandle, uint8_t buildingType) {
  *this = CBaukosten();
  // The reset leaves reason at 255; setting 0 here means that 0 stands for buildable.
  reason = 0;
  type = buildingType;
  CStadt* town = townHandle.Get();
  CHaendler* player = GetPlayerHandle().Get();
  // Without a player or a town, and for market stalls and type numbers past the table, nothing
  // else is computed.
  if (!player || !town || buildingType == kMarketStall || buildingType >= kTypeCount) {
    reason = kNotBuildable;
    return;
  }
  const CKontor* office = FindKontor(player->GetHandle(), townHandle);
  const bool licence = town->GetTradeCounter().HoldsLicence();
  const bool founded = town->HasState(kFounded);
  uint8_t main = 0, added = 0;
  // A later check overwrites main, so the last failing one wins. For types below 16, a missing
  // licence shows even when the office is also missing.
  if (buildingType < 16) {
    // A type below 16 is allowed only if the bit of its own number is set in the town's goods
    // mask.
    if (!(town->GetGoodsMask() & (1u << buildingType))) main = kNotPermitted;
    if (!office) main = kNoOffice;
    if (!licence) main = kNoLicence;
  } else if (IsResidential(buildingType) || buildingType == kPlaza || buildingType == kTree) {
    if (!office) main = kNoOffice;
    if (!licence) main = kNoLicence;
  } else if (buildingType == kWarehouse) {
    if (!licence)
      main = kNoLicence;
    else if (founded)
      main = kAlreadyThere;
  } else {
    switch (buildingType) {
      case kSchool:
        if (town->HasState(kSchoolPlaced)) main = kAlreadyThere;
        break;
      case kHospital:
        if (town->HasState(kHospitalPlaced)) main = kAlreadyThere;
        break;
      case kCannonTower:
        // In an unfounded town the cannon tower returns at once, with needs, stock and prices left
        // at zero.
        if (!founded) {
          reason = kNotPermitted;
          return;
        }
        if (town->GetHouseList().GetTowers() >= 10) main = kAlreadyThere;
        break;
      default: {
        const uint32_t placed = buildingType == kTavern ? kTavernPlaced : buildingType == kShipyard ? kShipyardPlaced
                                                                                                    : kChurchPlaced;
        if (town->HasState(placed)) main = kAlreadyThere;
        // This is an added bit, so it combines with whatever main reason is set.
        if (!founded) added |= kNotPermitted;
        break;
      }
    }
    if (!licence) main = kNoLicence;
    // Set after the licence check, so a missing office outranks a missing licence in this group.
    if (!office) main = kNoOffice;
  }

  woodNeeded = GetWood(buildingType);
  bricksNeeded = GetBricks(buildingType);
  gold = GetGold(buildingType);
  days = GetBuildDays(buildingType);

  const CKontorGewerbe* building = office ? &office->GetBuilding() : nullptr;
  // Office stock counts when the office has warehouses, built or pending, or the town is founded.
  // Otherwise the harbour convoys count.
  if (office && (building->GetWarehouses() > 0 || building->GetWarehousesPending() > 0 || founded)) {
    woodAtHand = U16(static_cast<uint32_t>(std::max<int16_t>(office->GetUnits(NGoods::HOLZ), 0)));
    bricksAtHand = U16(static_cast<uint32_t>(std::max<int16_t>(office->GetUnits(NGoods::LEHMZIEGEL), 0)));
    source = kInOffice;
  } else {
    uint32_t wood = 0, bricks = 0;
    CountConvoyMaterials(*town, wood, bricks);
    woodAtHand = U16(wood);
    bricksAtHand = U16(bricks);
    source = kInConvoys;
  }

  woodToBuy = woodNeeded > woodAtHand ? static_cast<uint16_t>(woodNeeded - woodAtHand) : 0;
  bricksToBuy = bricksNeeded > bricksAtHand ? static_cast<uint16_t>(bricksNeeded - bricksAtHand) : 0;
  const int32_t woodStock = std::max<int16_t>(town->GetGoods().GetUnits(NGoods::HOLZ), 0);
  const int32_t bricksStock = std::max<int16_t>(town->GetGoods().GetUnits(NGoods::LEHMZIEGEL), 0);
  // Purchases cannot exceed the town's stock. With 50 wood needed, 20 at hand and 10 in the town,
  // 10 is bought and kTownLacksWood is set.
  if (woodStock < woodToBuy) {
    woodToBuy = static_cast<uint16_t>(woodStock);
    added |= kTownLacksWood;
  }
  if (bricksStock < bricksToBuy) {
    bricksToBuy = static_cast<uint16_t>(bricksStock);
    added |= kTownLacksBricks;
  }
  const CHaendlerHandle buyer = player->GetHandle();
  woodPrice = woodToBuy ? GetBuyPrice(NGoods::HOLZ, townHandle, static_cast<int16_t>(woodToBuy), buyer, CConvoyHandle()) : 0;
  bricksPrice =
      bricksToBuy ? GetBuyPrice(NGoods::LEHMZIEGEL, townHandle, static_cast<int16_t>(bricksToBuy), buyer, CConvoyHandle()) : 0;
  // GetTotal sums in 64 bits, so the two prices and the gold cannot overflow.
  if (player->GetMoney() < GetTotal()) added |= kTooExpensive;
  reason = static_cast<uint8_t>(main | added);
}
