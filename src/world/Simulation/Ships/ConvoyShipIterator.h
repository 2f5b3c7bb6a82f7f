#pragma once
// Walks over the ships of one convoy, from a copy of its ten ship handles taken when it is
// reset, skipping handles whose ship no longer exists. It can order the places first by a
// rating of their ships.

#include <cstdint>

#include "Simulation/Ships/ConvoyShips.h"

class CSchiff;

class CConvoyShipIterator {
 public:
  // The ratings SortBy orders by.
  enum ECriterion : int32_t { kBySpeed = 0, kByCannons = 1, kByAgility = 2, kByCargo = 3 };

  // An exhausted iterator of no convoy.
  CConvoyShipIterator() = default;
  explicit CConvoyShipIterator(CConvoyHandle convoy) : m_hConvoy(convoy) { Reset(); }

  void Reset();
  void SetConvoy(CConvoyHandle convoy);
  CSchiff* Next();
  // Orders the places by the rating, largest first; places without a live ship (and, with
  // battle ships only, those of other ships) end behind with unset handles.
  void SortBy(int32_t criterion, bool battleShipsOnly);

  CConvoyHandle GetConvoy() const { return m_hConvoy; }
  CSchiffHandle GetHandle(uint32_t i) const { return i < CConvoyShips::kMaxShips ? m_ahShips[i] : CSchiffHandle(); }

 private:
  CConvoyHandle m_hConvoy;
  CSchiffHandle m_ahShips[CConvoyShips::kMaxShips];
  uint32_t m_nPosition = CConvoyShips::kMaxShips;
};
