#include "SeaBattle/CannonDeck.h"

#include <new>

#include "SeaBattle/LoadLines.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr size_t kCannonRecord = 15;

bool IsKind(uint8_t kind) { return kind < NAmmunition::kKinds; }
}  // namespace

void CCannonDeck::AllocateCannons(uint8_t n) {
  m_pCannons.reset(n ? new CCannon[n] : nullptr);
  count = n;
}

void CCannonDeck::Save(MemStream& stream) const {
  const uint8_t saved = m_pCannons ? count : 0;
  stream.WriteF32(deckHeight);
  stream.WriteU8(saved);
  stream.WriteU8(ammo);
  stream.WriteU8(lastAmmo);
  stream.WriteU8(sideAmmo[0]);
  stream.WriteU8(sideAmmo[1]);
  stream.WriteU8(spread);
  for (const auto& side : firePoint)
    for (float v : side) stream.WriteF32(v);
  stream.WriteF32(hullHeight);
  stream.WriteF32(rigHeight);
  stream.WriteF32(topHeight);
  for (uint8_t v : nextCannon) stream.WriteU8(v);
  for (uint8_t v : sideCount) stream.WriteU8(v);
  for (int32_t v : reload) stream.WriteI32(v);
  for (uint16_t v : reloadTotal) stream.WriteU16(v);
  for (uint8_t v : heldAmmo) stream.WriteU8(v);
  for (uint8_t i = 0; i < saved; ++i) {
    const CCannon& c = m_pCannons[i];
    stream.WriteF32(c.x);
    stream.WriteF32(c.height);
    stream.WriteF32(c.z);
    stream.WriteU8(c.index);
    stream.WriteU8(c.intact);
    stream.WriteU8(c.fired);
  }
}

void CCannonDeck::Load(MemStream& stream) {
  using namespace NSeaBattleLoad;
  deckHeight = stream.ReadF32();
  const uint8_t n = stream.ReadU8();
  ammo = stream.ReadU8();
  lastAmmo = stream.ReadU8();
  sideAmmo[0] = stream.ReadU8();
  sideAmmo[1] = stream.ReadU8();
  spread = stream.ReadU8();
  for (auto& side : firePoint)
    for (float& v : side) v = stream.ReadF32();
  hullHeight = stream.ReadF32();
  rigHeight = stream.ReadF32();
  topHeight = stream.ReadF32();
  for (uint8_t& v : nextCannon) v = stream.ReadU8();
  for (uint8_t& v : sideCount) v = stream.ReadU8();
  for (int32_t& v : reload) v = stream.ReadI32();
  for (uint16_t& v : reloadTotal) v = stream.ReadU16();
  for (uint8_t& v : heldAmmo) v = stream.ReadU8();
  for (uint8_t kind : {ammo, lastAmmo, sideAmmo[0], sideAmmo[1]})
    if (!IsKind(kind)) throw CLoadExeption(kSource, kLineAmmunition);
  for (uint8_t kind : heldAmmo)
    if (!IsKind(kind) && kind != NAmmunition::kNothingHeld) throw CLoadExeption(kSource, kLineAmmunition);
  if (sideCount[0] + sideCount[1] != n) throw CLoadExeption(kSource, kLineSideCounts);

  stream.CheckSize(n * kCannonRecord);
  std::unique_ptr<CCannon[]> loaded(n ? new (std::nothrow) CCannon[n] : nullptr);
  if (n && !loaded) throw CLoadExeption(kDeckSource, kLineCannonArray);
  for (uint8_t i = 0; i < n; ++i) {
    CCannon& c = loaded[i];
    c.x = stream.ReadF32();
    c.height = stream.ReadF32();
    c.z = stream.ReadF32();
    c.index = stream.ReadU8();
    c.intact = stream.ReadU8();
    c.fired = stream.ReadU8();
  }
  m_pCannons = std::move(loaded);
  count = n;
}
