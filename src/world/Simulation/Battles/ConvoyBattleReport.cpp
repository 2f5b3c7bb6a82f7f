/*
 * Records a convoy's standing at a battle's start and turns it into losses at the end. Begin fills
 * the ship list and figures from the convoy FindConvoy finds. End, run once, subtracts what the
 * convoy still holds, strikes each ship still in it from the list and counts sunk ships; only
 * after that does TakeLostShip hand out the ships that left. GoodsLostTotal and LossValue sum the
 * figures. Save and Load keep every field in one order, or the handle alone when no convoy is
 * kept.
 */
#include "Simulation/Battles/ConvoyBattleReport.h"

#include <algorithm>
#include <limits>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/MarketPrice.h"

namespace {
// A ship's value in gold: the type's value in thousands.
uint32_t ShipValue(const CSchiff& ship) {
  // A type at or past CARDKLASSEN is worth 0; a table value of 12 gives 12000.
  return ship.GetType() < CARDKLASSEN ? uint32_t{ShipTypes().wert[ship.GetType()]} * 1000 : 0;
}

// start − now, never below 0.
template <class T>
T Lost(T start, int64_t now) {
  // Start 50, now 20 gives 30; now 70 gives 0 rather than wrapping.
  return static_cast<T>(std::clamp<int64_t>(int64_t{start} - now, 0, std::numeric_limits<T>::max()));
}

template <class T>
T Clamped(int64_t value) {
  // A negative value gives 0; 70000 as uint16_t gives 65535.
  return static_cast<T>(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}
}  // namespace

void CConvoyBattleReport::ZeroFigures() {
  std::fill(std::begin(m_anGoods), std::end(m_anGoods), 0);
  m_nCannons = m_nSailors = 0;
  m_nHullLossPercent = m_nBattleShips = m_nOtherShips = m_nBattleShipsSunk = m_nOtherShipsSunk = 0;
  m_nEvaluated = 0;
  m_nHull = m_nValue = 0;
}

bool CConvoyBattleReport::Begin(CConvoyHandle convoy) {
  // Every figure is reset first, so a report can be begun again.
  std::fill(std::begin(m_ahShips), std::end(m_ahShips), CSchiffHandle());
  ZeroFigures();
  const CConvoyGoods* c = FindConvoy(convoy);
  // A convoy gone before the battle began is no convoy of the report.
  m_hConvoy = c ? convoy : CConvoyHandle();
  if (!c) return false;
  int64_t hull = 0, value = 0;
  uint32_t n = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* ship = c->GetShip(i);
    // Only ships afloat (hull above 0) are listed and counted.
    if (!ship || ship->GetHull() <= 0) continue;
    m_ahShips[n++] = ship->GetHandle();
    hull += ship->GetHull();
    value += ShipValue(*ship);
    ++(ship->IsBattleShip() ? m_nBattleShips : m_nOtherShips);
  }
  m_nHull = Clamped<uint32_t>(hull);
  m_nValue = Clamped<uint32_t>(value);
  for (uint8_t g = 0; g < kGoods; ++g) m_anGoods[g] = Clamped<uint16_t>(c->GetGoods(g));
  m_nCannons = Clamped<uint16_t>(c->GetArmsAmount(NGoods::KANONEN));
  m_nSailors = c->GetCrew();
  return true;
}

void CConvoyBattleReport::End() {
  if (m_nEvaluated) return;
  m_nEvaluated = 1;
  const CConvoyGoods* c = FindConvoy(m_hConvoy);
  // With the convoy gone, the start figures stay as they are and stand as the losses.
  if (!c) return;
  for (uint8_t g = 0; g < kGoods; ++g) m_anGoods[g] = Lost(m_anGoods[g], c->GetGoods(g));
  m_nCannons = Lost(m_nCannons, c->GetArmsAmount(NGoods::KANONEN));
  m_nSailors = Lost(m_nSailors, c->GetCrew());
  int64_t hull = 0, maxHull = 0, value = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* ship = c->GetShip(i);
    if (!ship) continue;
    hull += ship->GetHull();
    maxHull += ship->GetMaxHull();
    value += ShipValue(*ship);
    // The list keeps only the ships that left the convoy.
    for (CSchiffHandle& listed : m_ahShips)
      if (listed == ship->GetHandle()) listed = CSchiffHandle();
    const bool battleShip = ship->IsBattleShip();
    // A ship still in the convoy with hull below 1 counts as sunk. One afloat takes one off its
    // kind's start count: 3 battle and 2 other ships at the start, then 2 battle and 2 other
    // afloat plus 1 battle ship sunk, leave 1 and 0 with 1 sunk.
    if (ship->GetHull() < 1) {
      ++(battleShip ? m_nBattleShipsSunk : m_nOtherShipsSunk);
    } else {
      // Afloat: it is no loss of its kind (or of the other, when its own count is spent).
      uint8_t& own = battleShip ? m_nBattleShips : m_nOtherShips;
      uint8_t& other = battleShip ? m_nOtherShips : m_nBattleShips;
      if (own > 0)
        --own;
      else if (other > 0)
        --other;
    }
  }
  m_nHull = Lost(m_nHull, hull);
  // The lost hull as a percent of the present ships' full hull: 300 lost of 2000 gives 300 / 20 =
  // 15. It stays 0 when the loss is not below the maximum or the maximum is under 100, which keeps
  // maxHull / 100 from being 0.
  m_nHullLossPercent =
      (m_nHull < maxHull && maxHull > 99) ? static_cast<uint8_t>(int64_t{m_nHull} / (maxHull / 100)) : 0;
  m_nValue = Lost(m_nValue, value);
}

CSchiffHandle CConvoyBattleReport::TakeLostShip() {
  // Before End the list still holds every starting ship, so nothing is handed out.
  if (!m_nEvaluated) return CSchiffHandle();
  for (CSchiffHandle& ship : m_ahShips) {
    if (ship.GetIndex() == NHandle::kNoIndex) continue;
    const CSchiffHandle taken = ship;
    ship = CSchiffHandle();
    return taken;
  }
  return CSchiffHandle();
}

int32_t CConvoyBattleReport::GoodsLostTotal() const {
  int32_t total = 0;
  // Only goods below NGoods::kMarketGoods count, not every one of the kGoods slots.
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) total += m_anGoods[g];
  return total;
}

int32_t CConvoyBattleReport::LossValue() const {
  int64_t value = int64_t{m_nCannons} * kCannonPrice + m_nValue;
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) value += int64_t{m_anGoods[g]} * GetGoodsBasePrice(g);
  // Capped at the int32_t maximum; 2 lost cannons alone add 1600.
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

void CConvoyBattleReport::Save(MemStream& stream) {
  m_hConvoy.MemoryWrite(stream);
  // An unset convoy writes the handle alone and resets the evaluated flag; Load clears every
  // figure in that case.
  if (m_hConvoy.GetIndex() == NHandle::kNoIndex) {
    m_nEvaluated = 0;
    return;
  }
  for (const CSchiffHandle& ship : m_ahShips) ship.MemoryWrite(stream);
  for (uint16_t amount : m_anGoods) stream.WriteU16(amount);
  stream.WriteU16(m_nCannons);
  stream.WriteU16(m_nSailors);
  stream.WriteU8(m_nBattleShips);
  stream.WriteU8(m_nOtherShips);
  stream.WriteU8(m_nEvaluated);
  stream.WriteU32(m_nHull);
  stream.WriteU8(m_nHullLossPercent);
  stream.WriteU8(m_nBattleShipsSunk);
  stream.WriteU8(m_nOtherShipsSunk);
  stream.WriteU32(m_nValue);
}

void CConvoyBattleReport::Load(MemStream& stream, uint32_t) {
  m_hConvoy.MemoryRead(stream);
  if (m_hConvoy.GetIndex() == NHandle::kNoIndex) {
    std::fill(std::begin(m_ahShips), std::end(m_ahShips), CSchiffHandle());
    ZeroFigures();
    return;
  }
  // Fields are read in the order Save writes them.
  for (CSchiffHandle& ship : m_ahShips) ship.MemoryRead(stream);
  for (uint16_t& amount : m_anGoods) amount = stream.ReadU16();
  m_nCannons = stream.ReadU16();
  m_nSailors = stream.ReadU16();
  m_nBattleShips = stream.ReadU8();
  m_nOtherShips = stream.ReadU8();
  m_nEvaluated = stream.ReadU8();
  m_nHull = stream.ReadU32();
  m_nHullLossPercent = stream.ReadU8();
  m_nBattleShipsSunk = stream.ReadU8();
  m_nOtherShipsSunk = stream.ReadU8();
  m_nValue = stream.ReadU32();
}
