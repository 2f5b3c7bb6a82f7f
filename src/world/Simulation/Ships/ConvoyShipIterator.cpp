/*
 * Walks a copy of one convoy's ship handles. Reset takes the copy from the convoy the handle
 * finds, and Next gives the live ships in place order. SortBy reorders that copy by a rating and
 * clears the handles of places it leaves out.
 */
#include "Simulation/Ships/ConvoyShipIterator.h"

#include <algorithm>
#include <limits>

#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"

void CConvoyShipIterator::Reset() {
  if (const CConvoyGoods* convoy = FindConvoy(m_hConvoy)) {
    convoy->GetShipHandles(m_ahShips);
    m_nPosition = 0;
    return;
  }
  // With no convoy found, the handle is cleared and the position set to the end, so Next gives
  // null at once.
  m_hConvoy = CConvoyHandle();
  m_nPosition = CConvoyShips::kMaxShips;
}

void CConvoyShipIterator::SetConvoy(CConvoyHandle convoy) {
  m_hConvoy = convoy;
  Reset();
}

CSchiff* CConvoyShipIterator::Next() {
  while (m_nPosition < CConvoyShips::kMaxShips)
    if (CSchiff* ship = m_ahShips[m_nPosition++].Get()) return ship;
  return nullptr;
}

void CConvoyShipIterator::SortBy(int32_t criterion, bool battleShipsOnly) {
  // A walk that has begun or ended starts again from the convoy's handles. At position 0 the copy
  // is sorted as it stands.
  if (m_nPosition != 0) Reset();
  // Below every rating a ship can have.
  constexpr int32_t kDropped = static_cast<int32_t>(0x80001000u);
  int32_t values[CConvoyShips::kMaxShips];
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* ship = m_ahShips[i].Get();
    const bool counted = ship && ship->GetHull() > 0 &&
                         (!battleShipsOnly || (ship->IsBattleShip() && ship->GetState() < SHIPSTATE_BESIEGT));
    if (!counted) {
      m_ahShips[i] = CSchiffHandle();
      values[i] = kDropped;
      continue;
    }
    const int64_t perHull = ship->GetMaxHull() / 256;
    // The factor is scaled by 256 × hull / maximum hull: 10 cannons with hull 12800 of 25600 gives
    // perHull 100 and a value of 1280. A maximum hull below 256 rates 0.
    const auto byHull = [&](int64_t factor) { return perHull > 0 ? factor * ship->GetHull() / perHull : 0; };
    int64_t value = 0;
    switch (criterion) {
      case kBySpeed: value = ship->GetSpeed(); break;
      case kByCannons: value = byHull(ship->GetCannons()); break;
      case kByAgility: value = byHull(ship->GetAgil()); break;
      case kByCargo: value = 2 * int64_t{ship->GetFass()}; break;
      default: break;
    }
    if (ship->GetType() == TYP_BONUSSCHIFF) value += 0x40000000;
    // Values are kept above kDropped, so every dropped place sorts behind every counted ship.
    values[i] = static_cast<int32_t>(std::clamp<int64_t>(value, kDropped + 1, std::numeric_limits<int32_t>::max()));
  }
  // The sort swaps only when the later value is strictly larger, so equal ratings keep their place
  // order.
  for (uint32_t pass = 0; pass + 1 < CConvoyShips::kMaxShips; ++pass)
    for (uint32_t i = 0; i + 1 < CConvoyShips::kMaxShips - pass; ++i)
      if (values[i] < values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        std::swap(m_ahShips[i], m_ahShips[i + 1]);
      }
}
