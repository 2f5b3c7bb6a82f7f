#pragma once
// The goods store that towns, trading offices, enterprises and convoys share: the amount of
// each goods in internal units, the day's raw-material use and production per goods, the
// weapon counts and the total load. Every change goes through the operations here, which keep
// each amount within 0..kMaxAmount and the total load equal to the amounts plus 3 barrels of
// load per cannon. Invalid goods ids and weapon kinds read as 0 and change nothing.

#include <cstdint>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Goods.h"

class CWarenLager {
 public:
  static constexpr const char* kSource = "Simulation/WarenLager";
  // Lines of the checks of a loaded record.
  enum : int32_t { kLineBadAmount = 41, kLineBadDaily = 42, kLineBadWeapons = 43, kLineBadLoad = 44 };

  CWarenLager() = default;

  int32_t GetAmount(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_aiAmount[goods] : 0; }
  // Whole barrels, saturated to 16 bits (a small barrel size can give more).
  int16_t GetUnits(uint8_t goods) const;
  int16_t GetWeaponCount(uint8_t kind) const { return kind < NGoods::CARDWEAPAMMO ? m_aiWeapons[kind] : 0; }
  uint32_t GetDailyRawMaterials(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_auDailyRaw[goods] : 0; }
  uint32_t GetDailyProduction(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_auDailyProduction[goods] : 0; }
  int64_t GetTotalLoad() const { return m_iTotalLoad; }
  // How many of the wanted barrels still fit; a negative wish is returned unchanged.
  int32_t GetFreeUnits(uint8_t goods, int32_t wanted) const;
  // How many of the wanted weapons still fit (shot in whole tens).
  int32_t GetFreeWeapons(uint8_t kind, int32_t wanted) const;

  // Each gives the change really made.
  int32_t AlterAmount(uint8_t goods, int32_t delta);
  int16_t AlterUnits(uint8_t goods, int32_t units);
  void SetUnits(uint8_t goods, int16_t units);
  int32_t AlterWeapons(uint8_t kind, int32_t delta);
  void SetWeaponCount(uint8_t kind, int32_t count);
  // Add to a daily value, which never falls below 0; give the new value.
  uint32_t AddDailyRawMaterials(uint8_t goods, int32_t delta);
  uint32_t AddDailyProduction(uint8_t goods, int32_t delta);
  void SetDailyRawMaterials(uint8_t goods, uint32_t value);
  void SetDailyProduction(uint8_t goods, uint32_t value);

  // Moves every goods amount into the target (capped there at the maximum; what does not fit
  // is lost); weapons and daily values stay.
  void MoveAllGoodsTo(CWarenLager& target);
  void RecomputeLoad();
  // Amounts, daily values and total load to 0; the weapons stay.
  void Clear();

  // The 260-byte record.
  void Save(MemStream& stream) const;
  // Reads the record of any save version; throws CLoadExeption when it is short or damaged.
  void Load(MemStream& stream, uint32_t version);

 private:
  static int64_t CannonLoad(int64_t cannons) { return cannons * 3 * NGoods::GetBarrelSize(); }
  void AddLoad(int64_t delta) { m_iTotalLoad += delta; }
  void ClampLoad() {
    if (m_iTotalLoad < 0) m_iTotalLoad = 0;
  }

  int32_t m_aiAmount[NGoods::CARDWAREN] = {};
  uint32_t m_auDailyRaw[NGoods::CARDWAREN] = {};
  uint32_t m_auDailyProduction[NGoods::CARDWAREN] = {};
  int16_t m_aiWeapons[NGoods::CARDWEAPAMMO] = {};
  int64_t m_iTotalLoad = 0;
};
