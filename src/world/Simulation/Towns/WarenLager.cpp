/*
 * Keeps one store's goods amounts, daily raw-material and production values, weapon counts and
 * total load. The Alter methods clamp their field, move the total load by the change really made,
 * and floor it at 0 through ClampLoad; among weapons, only cannons add load, at three barrels
 * each. Barrel-based methods convert through NGoods::GetBarrelSize with integer division. Save
 * writes the fields in a fixed order, and Load reads them back by save version, checking each
 * range.
 */
#include "Simulation/Towns/WarenLager.h"

#include <algorithm>

#include "Simulation/Events/LoadExeption.h"

using NGoods::CARDWAREN;
using NGoods::CARDWEAPAMMO;
using NGoods::IsGoods;
using NGoods::kMaxAmount;

namespace {
constexpr int32_t kMaxWeapons = 32767;

int16_t Saturate16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The sum is taken in 64 bits and floored at 0, so a large negative delta leaves 0 instead of
// wrapping.
uint32_t AddDaily(uint32_t& value, int32_t delta) {
  value = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{value} + delta));
  return value;
}
}  // namespace

int16_t CWarenLager::GetUnits(uint8_t goods) const {
  if (!IsGoods(goods)) return 0;
  // Truncating division: 250 at a barrel size of 100 reads 2.
  return Saturate16(m_aiAmount[goods] / NGoods::GetBarrelSize());
}

int32_t CWarenLager::GetFreeUnits(uint8_t goods, int32_t wanted) const {
  if (!IsGoods(goods)) return 0;
  if (wanted < 0) return wanted;
  // Room is counted in whole barrels below kMaxAmount.
  return std::min(wanted, (kMaxAmount - m_aiAmount[goods]) / NGoods::GetBarrelSize());
}

int32_t CWarenLager::GetFreeWeapons(uint8_t kind, int32_t wanted) const {
  if (kind >= CARDWEAPAMMO) return 0;
  int32_t room = kMaxWeapons - m_aiWeapons[kind];
  // Shot is rounded down to tens, so room 37 allows 30. A negative wish passes through min
  // unchanged.
  if (NGoods::IsShot(kind)) room = room / 10 * 10;
  return std::min(wanted, room);
}

int32_t CWarenLager::AlterAmount(uint8_t goods, int32_t delta) {
  if (!IsGoods(goods)) return 0;
  const int32_t old = m_aiAmount[goods];
  // Only an increase is capped by the room; a decrease stops at 0 through the clamp. Example: with
  // 100 held, a delta of −250 stores 0 and returns −100.
  const int64_t change = std::min<int64_t>(delta, kMaxAmount - old);
  m_aiAmount[goods] = static_cast<int32_t>(std::clamp<int64_t>(old + change, 0, kMaxAmount));
  const int32_t made = m_aiAmount[goods] - old;
  AddLoad(made);
  ClampLoad();
  return made;
}

int16_t CWarenLager::AlterUnits(uint8_t goods, int32_t units) {
  if (!IsGoods(goods)) return 0;
  const int32_t barrel = NGoods::GetBarrelSize();
  const int32_t old = m_aiAmount[goods];
  // Growth is capped at whole barrels of room. The result divides the change really made,
  // truncating toward zero: with 250 held, barrel size 100 and units −3, it removes 250 and
  // returns −2.
  const int64_t change = int64_t{barrel} * std::min<int64_t>(units, (kMaxAmount - old) / barrel);
  m_aiAmount[goods] = static_cast<int32_t>(std::clamp<int64_t>(old + change, 0, kMaxAmount));
  const int32_t made = m_aiAmount[goods] - old;
  AddLoad(made);
  ClampLoad();
  return Saturate16(made / barrel);
}

void CWarenLager::SetUnits(uint8_t goods, int16_t units) {
  if (!IsGoods(goods)) return;
  // Negative units store 0. The load moves by the difference, without ClampLoad.
  const int64_t amount = std::clamp<int64_t>(int64_t{units} * NGoods::GetBarrelSize(), 0, kMaxAmount);
  AddLoad(amount - m_aiAmount[goods]);
  m_aiAmount[goods] = static_cast<int32_t>(amount);
}

int32_t CWarenLager::AlterWeapons(uint8_t kind, int32_t delta) {
  if (kind >= CARDWEAPAMMO) return 0;
  const int32_t old = m_aiWeapons[kind];
  int32_t change = GetFreeWeapons(kind, delta);
  // Increases are capped by GetFreeWeapons, and decreases stop at 0.
  if (old + change < 0) change = -old;
  m_aiWeapons[kind] = static_cast<int16_t>(old + change);
  if (kind == NGoods::KANONEN) AddLoad(CannonLoad(change));
  ClampLoad();
  return change;
}

void CWarenLager::SetWeaponCount(uint8_t kind, int32_t count) {
  if (kind >= CARDWEAPAMMO) return;
  // Only the low 15 bits are kept, so 40000 stores 7232 and −1 stores 32767.
  const int16_t value = static_cast<int16_t>(count & 0x7FFF);
  if (kind == NGoods::KANONEN) AddLoad(CannonLoad(value) - CannonLoad(m_aiWeapons[kind]));
  m_aiWeapons[kind] = value;
}

uint32_t CWarenLager::AddDailyRawMaterials(uint8_t goods, int32_t delta) {
  return IsGoods(goods) ? AddDaily(m_auDailyRaw[goods], delta) : 0;
}

uint32_t CWarenLager::AddDailyProduction(uint8_t goods, int32_t delta) {
  return IsGoods(goods) ? AddDaily(m_auDailyProduction[goods], delta) : 0;
}

void CWarenLager::SetDailyRawMaterials(uint8_t goods, uint32_t value) {
  // The 31-bit mask matches the range Load accepts.
  if (IsGoods(goods)) m_auDailyRaw[goods] = value & 0x7FFFFFFF;
}

void CWarenLager::SetDailyProduction(uint8_t goods, uint32_t value) {
  if (IsGoods(goods)) m_auDailyProduction[goods] = value & 0x7FFFFFFF;
}

void CWarenLager::MoveAllGoodsTo(CWarenLager& target) {
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    const int32_t before = target.m_aiAmount[g];
    target.m_aiAmount[g] = static_cast<int32_t>(std::min<int64_t>(int64_t{before} + m_aiAmount[g], kMaxAmount));
    target.AddLoad(target.m_aiAmount[g] - before);
    // The giving store's load follows its amounts, so that it stays true to what it holds.
    AddLoad(-int64_t{m_aiAmount[g]});
    m_aiAmount[g] = 0;
  }
  ClampLoad();
}

// Load calls this for records that store no load.
void CWarenLager::RecomputeLoad() {
  int64_t load = CannonLoad(m_aiWeapons[NGoods::KANONEN]);
  for (int32_t amount : m_aiAmount) load += amount;
  m_iTotalLoad = load;
}

void CWarenLager::Clear() {
  std::fill(std::begin(m_aiAmount), std::end(m_aiAmount), 0);
  std::fill(std::begin(m_auDailyRaw), std::end(m_auDailyRaw), 0u);
  std::fill(std::begin(m_auDailyProduction), std::end(m_auDailyProduction), 0u);
  m_iTotalLoad = 0;
}

void CWarenLager::Save(MemStream& stream) const {
  // Amounts, raw values, production, weapons, then load, in the order Load reads them.
  for (int32_t amount : m_aiAmount) stream.WriteU32(static_cast<uint32_t>(amount));
  for (uint32_t v : m_auDailyRaw) stream.WriteU32(v);
  for (uint32_t v : m_auDailyProduction) stream.WriteU32(v);
  for (int16_t v : m_aiWeapons) stream.WriteU16(static_cast<uint16_t>(v));
  stream.WriteU64(static_cast<uint64_t>(m_iTotalLoad));
}

void CWarenLager::Load(MemStream& stream, uint32_t version) {
  // Records of version 1040 and older begin with an extra word, which is skipped.
  if (version <= 1040) stream.ReadU32();
  // Everything is read into a local copy that is assigned only at the end, so a throw leaves this
  // store unchanged.
  CWarenLager read;
  for (int32_t& amount : read.m_aiAmount) {
    const uint32_t v = stream.ReadU32();
    if (v > static_cast<uint32_t>(kMaxAmount)) throw CLoadExeption(kSource, kLineBadAmount);
    amount = static_cast<int32_t>(v);
  }
  for (uint32_t* daily : {read.m_auDailyRaw, read.m_auDailyProduction})
    for (int g = 0; g < CARDWAREN; ++g) {
      daily[g] = stream.ReadU32();
      if (daily[g] > 0x7FFFFFFF) throw CLoadExeption(kSource, kLineBadDaily);
    }
  for (int16_t& count : read.m_aiWeapons) {
    const uint16_t v = stream.ReadU16();
    if (v > kMaxWeapons) throw CLoadExeption(kSource, kLineBadWeapons);
    count = static_cast<int16_t>(v);
  }
  // Versions 1048 to 1050 carry one more word after the weapons. Up to 1051 no load is stored, so
  // it is recomputed.
  if (version == 1048 || version == 1049 || version == 1050) stream.ReadU32();
  if (version <= 1051) {
    read.RecomputeLoad();
  } else {
    const uint64_t load = stream.ReadU64();
    if (load > static_cast<uint64_t>(INT64_MAX)) throw CLoadExeption(kSource, kLineBadLoad);
    read.m_iTotalLoad = static_cast<int64_t>(load);
  }
  *this = read;
}
