#pragma once
// What a battle remembers of one convoy: at the start its ships afloat, hull, value, cargo,
// cannons and sailors; at the end what of it was lost. The automatic and the ocean battles
// keep three each and save them with their own data.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CConvoyBattleReport {
 public:
  static constexpr uint32_t kMaxShips = 10;
  static constexpr uint32_t kGoods = 20;
  // A cannon's base price.
  static constexpr int32_t kCannonPrice = 800;

  // Takes the convoy as it is now; for a convoy that does not exist the report keeps no convoy,
  // every figure is 0 and the result false.
  bool Begin(CConvoyHandle convoy);
  // Turns the start figures into losses; a second call does nothing.
  void End();
  // Once evaluated: the next lost ship of the list, taken out of it; unset when none is left.
  CSchiffHandle TakeLostShip();
  // Goods lost, goods 0..18 summed.
  int32_t GoodsLostTotal() const;
  // The worth of the losses: cannons at their price, ship values, goods at their base prices.
  int32_t LossValue() const;

  CConvoyHandle GetConvoy() const { return m_hConvoy; }
  CSchiffHandle GetShip(uint32_t i) const { return i < kMaxShips ? m_ahShips[i] : CSchiffHandle(); }
  uint32_t GetHull() const { return m_nHull; }
  uint32_t GetValue() const { return m_nValue; }
  uint16_t GetGoods(uint32_t goods) const { return goods < kGoods ? m_anGoods[goods] : 0; }
  uint16_t GetCannons() const { return m_nCannons; }
  uint16_t GetSailors() const { return m_nSailors; }
  uint8_t GetHullLossPercent() const { return m_nHullLossPercent; }
  uint8_t GetBattleShips() const { return m_nBattleShips; }
  uint8_t GetOtherShips() const { return m_nOtherShips; }
  uint8_t GetBattleShipsSunk() const { return m_nBattleShipsSunk; }
  uint8_t GetOtherShipsSunk() const { return m_nOtherShipsSunk; }
  bool IsEvaluated() const { return m_nEvaluated != 0; }

  // The convoy handle only when it is unset, else every field.
  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  void ZeroFigures();

  CConvoyHandle m_hConvoy;
  CSchiffHandle m_ahShips[kMaxShips];
  uint32_t m_nHull = 0;
  uint32_t m_nValue = 0;
  uint16_t m_anGoods[kGoods] = {};
  uint16_t m_nCannons = 0;
  uint16_t m_nSailors = 0;
  uint8_t m_nHullLossPercent = 0;
  uint8_t m_nBattleShips = 0;
  uint8_t m_nOtherShips = 0;
  uint8_t m_nBattleShipsSunk = 0;
  uint8_t m_nOtherShipsSunk = 0;
  uint8_t m_nEvaluated = 0;
};
