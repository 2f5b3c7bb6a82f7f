/*
 * Keeps a ship's or tower's cannons and drives their firing. SetupForShip or SetupTower lays the
 * cannons out, FireSide arms a side with an aim point, and Step or TowerStep, called once a tick,
 * fires one cannon of an armed side per tick through the battle and counts the reloads down.
 * Cannons alternate sides by index (even ones side 0, odd ones side 1), so a ripple walks a side's
 * cannons two indices at a time. The reload counters are shared state: above 0 a side is loading,
 * kRippleReload marks a ripple under way, and 0 or below means ready; SetAmmunition rewrites them
 * when the kind changes. Save and Load use the same field order, with the cannon array last.
 */
#include "SeaBattle/CannonDeck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/BulletArray.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipCollider.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Templates/MemStream.h"

namespace {
// Bytes of one saved cannon, three floats and three bytes as Save writes them; Load checks the
// stream holds count times this before allocating (255 cannons need 3825 bytes).
constexpr size_t kCannonRecord = 15;

// Kinds 0 to 4 are real ammunition; 255 (nothing held) is not a kind here.
bool IsKind(uint8_t kind) { return kind < NAmmunition::kKinds; }
}  // namespace

// The old array is released when replaced; n = 0 leaves no array and count 0.
void CCannonDeck::AllocateCannons(uint8_t n) {
  m_pCannons.reset(n ? new CCannon[n] : nullptr);
  count = n;
}

void CCannonDeck::Save(MemStream& stream) const {
  // Without an array the count is written as 0, so a loaded deck never expects cannon records that
  // were not written. The field order here must stay that of Load.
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
  // Every field is read before any check, so a throw leaves the read scalars and per-side arrays
  // in place while the cannon array and count stay as they were.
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
  // The side counts read above must add up to the cannon count.
  if (sideCount[0] + sideCount[1] != n) throw CLoadExeption(kSource, kLineSideCounts);

  stream.CheckSize(n * kCannonRecord);
  // A failed allocation becomes a load error rather than an exception from new; the new array
  // replaces the old only after every record is read.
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

float CCannonDeck::Range() const {
  // An ammunition byte outside 0..4 reads kind 0's range rather than past the table.
  return CBulletArray::GetAmmunitionTables().range[ammo < NAmmunition::kKinds ? ammo : 0];
}

float CCannonDeck::RangeSquared() const {
  return CBulletArray::GetAmmunitionTables().rangeSquared[ammo < NAmmunition::kKinds ? ammo : 0];
}

// ---------------------------------------------------------------------------------------
// Layout and set-up

namespace {
// Collider mount coordinates are multiplied by this into arena units.
constexpr float kDrawScale = 6.0104074f;
// Mounts beyond 30 on one side are skipped and count towards neither height.
constexpr uint8_t kMaxPortsASide = 30;

// The ports of a ship type's collider on each side, bow first, in arena units.
struct SDeckLayout {
  std::vector<std::array<float, 3>> ports[2];
  uint8_t perSide = 0;
  uint8_t firstPort[2] = {0, 0};
  float meanHeight = 0, topHeight = 0, rigHeight = 0;
};

// Mounts with x above 0 go to side 1, the rest (x of 0 too) to side 0. The top height is the
// highest kept port, the mean height their average, the rig height half the collider's deck value.
// perSide is the requested cannons, capped at the kept ports, halved and rounded up: 9 requested
// from 20 ports gives 5.
SDeckLayout BuildLayout(const CShipCollider& collider, uint8_t requested) {
  SDeckLayout layout;
  float sum = 0;
  for (int32_t i = 0; i < collider.GetMountCount(); ++i) {
    const CShipCollider::SMount& m = collider.GetMount(i);
    const std::array<float, 3> p = {m.x * kDrawScale, m.height * kDrawScale, m.y * kDrawScale};
    auto& side = layout.ports[p[0] > 0 ? 1 : 0];
    if (side.size() >= kMaxPortsASide) continue;
    const bool first = layout.ports[0].empty() && layout.ports[1].empty();
    side.push_back(p);
    sum += p[1];
    layout.topHeight = first ? p[1] : std::max(layout.topHeight, p[1]);
  }
  const size_t total = layout.ports[0].size() + layout.ports[1].size();
  layout.meanHeight = total ? sum / static_cast<float>(total) : 0.0f;
  layout.rigHeight = collider.GetDeckValue() / 2;
  const size_t capped = std::min<size_t>(requested, total);
  layout.perSide = static_cast<uint8_t>((capped + 1) / 2);
  for (int s = 0; s < 2; ++s) {
    auto& side = layout.ports[s];
    // Sorted by lengthwise position, largest first; stable, so equal positions keep mount order.
    std::stable_sort(side.begin(), side.end(), [](const auto& a, const auto& b) { return a[2] > b[2]; });
    const size_t ports = side.size();
    // The used run is centred on the side: 10 ports with perSide 5 start at port 2 and use ports
    // 2..6; with perSide + 1 ports or fewer it starts at 0.
    layout.firstPort[s] = size_t{layout.perSide} + 1 < ports ? static_cast<uint8_t>((ports - layout.perSide) / 2) : 0;
  }
  return layout;
}

bool Finite(float v) { return std::isfinite(v); }

CKonvoi* ConvoyOf(const CShipLocal& ship) { return ship.GetConvoy(); }
}  // namespace

void CCannonDeck::SetupForShip(CShipLocal& ship) {
  // Side counts restart at 0, as the loop below counts each cannon into its side.
  sideCount[0] = sideCount[1] = 0;
  const CSchiff* record = ship.GetWorldShip();
  const CShipCollider* collider = record ? CSeaBattle::CreateShipCollider(ship.GetShipType()) : nullptr;
  // No world ship or no collider: no cannons and a fixed deck height of 3.
  if (!record || !collider) {
    AllocateCannons(0);
    deckHeight = 3.0f;
    return;
  }
  const SDeckLayout layout = BuildLayout(*collider, record->GetCannons());
  const size_t ports = layout.ports[0].size() + layout.ports[1].size();
  // A ship with more cannons than kept ports gets only as many cannons as ports.
  const uint8_t n = static_cast<uint8_t>(std::min<size_t>(record->GetCannons(), ports));
  deckHeight = 1.5f * layout.topHeight;
  // Player's ships scatter by captain level, 2 × (5 − level), so level 3 gives 4; the computer's
  // by 10 − player rank, so rank 4 gives 6.
  spread = static_cast<uint8_t>(ship.IsPlayers() ? 2 * (5 - ship.GetCaptainLevel()) : 10 - CShipBase::GetPlayerRank());
  training = TrainingFor(ship);
  AllocateCannons(n);
  for (uint8_t i = 0; i < n; ++i) {
    // Each side's k-th cannon (k = i / 2) stands at port firstPort + k, held at the side's last
    // port: with 9 cannons and firstPort 2, side 0's cannons 0, 2, 4, 6, 8 stand at ports 2..6.
    const uint8_t side = i % 2;
    const auto& sidePorts = layout.ports[side];
    CCannon& c = m_pCannons[i];
    if (!sidePorts.empty()) {
      const size_t port = std::min<size_t>(layout.firstPort[side] + i / 2, sidePorts.size() - 1);
      c.x = sidePorts[port][0];
      c.height = sidePorts[port][1];
      c.z = sidePorts[port][2];
    } else {
      c.height = layout.topHeight;
    }
    c.index = i;
    c.intact = 1;
    c.fired = 0;
    ++sideCount[side];
  }
  hullHeight = layout.meanHeight;
  topHeight = layout.topHeight;
  rigHeight = layout.rigHeight;
}

float CCannonDeck::TrainingFor(const CShipLocal& ship) {
  // The result is the share of its lateral distance by which Step lets a cannon's aim move fore or
  // aft.
  if (ship.IsPlayers()) return 0.0871f;
  // Without a player the computer's gunners train as at the highest rank.
  const bool player = GetPlayerHandle().Get() != nullptr;
  return std::sin((player ? CShipBase::GetPlayerRank() : 10) * 0.020943953f);
}

void CCannonDeck::SetupTower() {
  // The gun sits on the tower's centre, so TowerStep adds no heading or heel to it.
  AllocateCannons(1);
  CCannon& c = m_pCannons[0];
  c.x = c.z = 0;
  c.height = 84;
  c.index = 0;
  c.intact = 1;
  c.fired = 0;
  deckHeight = 92.4f;
  hullHeight = 58.8f;
  rigHeight = topHeight = 87;
  ammo = lastAmmo = sideAmmo[0] = sideAmmo[1] = heldAmmo[0] = heldAmmo[1] = NAmmunition::kTowerBall;
  // A total of 1 keeps ReloadFraction at 0 until the first shot sets the tower's reload.
  reloadTotal[0] = reloadTotal[1] = 1;
  // Side 0 holds the one gun: FireSide needs a side count above 0, and TowerStep uses side 0 only.
  sideCount[0] = 1;
  sideCount[1] = 0;
  for (auto& side : firePoint)
    for (float& v : side) v = 0;
  spread = 0;
}

// ---------------------------------------------------------------------------------------
// Firing

void CCannonDeck::FireSide(uint8_t side, float x, float y, float height) {
  // Only a side that has reloaded (reload 0 or below) starts; a side in a ripple holds
  // kRippleReload and is refused too.
  if (side >= 2 || reload[side] > 0 || sideCount[side] == 0) return;
  // Starting at index side makes the ripple take the side's first cannon, and Step then moves two
  // indices at a time. The kind is copied into sideAmmo, so an ammunition change during the ripple
  // does not change its balls.
  nextCannon[side] = side;
  firePoint[side][0] = x;
  firePoint[side][1] = height;
  firePoint[side][2] = y;
  sideAmmo[side] = ammo;
}

int32_t CCannonDeck::ReloadTicks(const CShipLocal& ship, int32_t times) {
  const SBattleData& constants = GetBattleConstants().battle;
  // A msecTS of 0 or below is read as 1 so it is never divided by. The clamp keeps the result
  // within reloadTotal's 16 bits; crew and morale factors of 1, deckLoad 6000 and msecTS 40 give
  // 150 ticks.
  const int32_t msec = constants.msecTS > 0 ? constants.msecTS : 1;
  const float ticks = ship.GetCrewFactor() * ship.GetMoraleFactor() * constants.deckLoad / static_cast<float>(msec) * times;
  return static_cast<int32_t>(std::clamp(ticks, 0.0f, 65535.0f));
}

void CCannonDeck::Step(CShipLocal& ship) {
  CSeaBattle* battle = ship.GetSeaBattle();
  // Player's sounds: with loading stopped, when the two reloads sum to 2; otherwise a mask of the
  // sides at reload 1 (1 for side 0, 2 for side 1), one tick before the count below makes them
  // ready.
  if (ship.GetState() == SEASHIP_PLAYER) {
    if (ammo == NAmmunition::kNone) {
      if (int64_t{reload[0]} + reload[1] == 2) NSeaBattleSound::PlayBoardReady();
    } else {
      const uint8_t sides = static_cast<uint8_t>((reload[0] == 1 ? 1 : 0) | (reload[1] == 1 ? 2 : 0));
      if (sides) NSeaBattleSound::PlayReadyToFire(sides);
    }
  }
  CKonvoi* convoy = ConvoyOf(ship);
  const CShipBody& body = ship.Body();
  for (uint8_t side = 0; side < 2; ++side) {
    if (nextCannon[side] >= count) {
      // Idle or reloading: near the end of a reload the side's first cannon shows loaded.
      if (reload[side] > 0 && reload[side] <= count && side < count) {
        // With count 6 on side 1 the due ticks are reloads 5, 3 and 1, where count − reload is
        // odd.
        const bool due = ((count - reload[side]) & 1) == side;
        if (due) m_pCannons[side].fired = m_pCannons[side].intact;
      }
      // Ready for ever so long is still ready: the count stops far above the int's end.
      if (reload[side] > -(1 << 30)) --reload[side];
      continue;
    }
    CCannon& cannon = m_pCannons[nextCannon[side]];
    if (cannon.intact) {
      bool fires = true;
      if (ship.IsPlayers()) {
        // A player's ship fires from its convoy's stock; without a convoy the stock is 0 and the
        // side stops. A stock of 1 warns as the last ball goes.
        const int32_t stock = convoy ? convoy->GetArmsAmount(sideAmmo[side]) : 0;
        if (stock == 1) NSeaBattleSound::PlayAmmunitionGone();
        if (stock <= 0) {
          // Out of balls: the side stops and reloads as after a ripple.
          nextCannon[side] = kIdle;
          reload[side] = reloadTotal[side] = static_cast<uint16_t>(ReloadTicks(ship, 1));
          continue;
        }
      }
      // Each shot of round, grape or chain shot takes one from the convoy, computer ships with a
      // convoy included; none and the tower ball are not stocked.
      if (convoy && sideAmmo[side] >= NAmmunition::kRoundShot) convoy->RemoveArms(sideAmmo[side], 1);
      cannon.fired = 1;
      // The gun where heel and heading put it; the aim moved by half its offset from the ship's
      // centre, trained fore and aft no further than the gunners can.
      const float cr = std::cos(body.heading.roll), sr = std::sin(body.heading.roll);
      // The cannon's lateral offset and height are turned by the heel; the lengthwise offset
      // stays.
      const float lateral = cannon.x * cr - cannon.height * sr;
      float from[3];
      from[1] = cannon.x * sr + cannon.height * cr;
      body.ToSea(lateral, cannon.z, from[0], from[2]);
      float ax = firePoint[side][0] + 0.5f * (from[0] - body.x), ay = firePoint[side][2] + 0.5f * (from[2] - body.y);
      float fl, fa;
      body.ToShip(ax, ay, fl, fa);
      // With training 0.0871 and the aim 200 units abeam of the gun, the lengthwise aim stays
      // within 17.4 units of the gun.
      const float limit = std::fabs(fl - lateral) * training;
      fa = cannon.z + std::clamp(fa - cannon.z, -limit, limit);
      float to[3];
      to[1] = firePoint[side][1];
      body.ToSea(fl, fa, to[0], to[2]);
      // The balls can hit the other side (ship side 0 fires at side 1, any other at side 0); a
      // non-finite aim drops the shot but the ripple goes on.
      if (battle && fires && Finite(to[0]) && Finite(to[2]))
        battle->Fire(sideAmmo[side], ship.GetSide() == 0 ? 1 : 0, spread, from, to);
    }
    // Two indices on is the side's next cannon; capped at 255 so the byte cannot wrap back into
    // the array.
    nextCannon[side] = static_cast<uint8_t>(std::min(nextCannon[side] + 2, 255));
    if (nextCannon[side] < count) {
      // kRippleReload, far above any clamped reload, keeps the side busy and out of the tick-down
      // branch, and ReloadFraction shows 0 meanwhile. After the side's last cannon the full reload
      // starts.
      reload[side] = kRippleReload;
    } else {
      reload[side] = ReloadTicks(ship, 1);
      reloadTotal[side] = static_cast<uint16_t>(reload[side]);
    }
  }
}

void CCannonDeck::TowerStep(CShipLocal& ship) {
  // FireSide(0, …) sets nextCannon[0] to 0; any other value means idle, and the reload ticks down
  // as a ship side's does.
  if (nextCannon[0] != 0) {
    if (reload[0] > -(1 << 30)) --reload[0];
    return;
  }
  if (count && m_pCannons[0].intact) {
    const CShipBody& body = ship.Body();
    const float from[3] = {body.x + m_pCannons[0].x, m_pCannons[0].height, body.y + m_pCannons[0].z};
    const float to[3] = {firePoint[0][0], firePoint[0][1], firePoint[0][2]};
    if (CSeaBattle* battle = ship.GetSeaBattle()) battle->Fire(NAmmunition::kTowerBall, ship.GetSide() == 0 ? 1 : 0, spread, from, to);
    m_pCannons[0].fired = 1;
    // The tower's reload is the deckTower constant, not crew-based.
    const uint16_t tower = GetBattleConstants().battle.deckTower;
    reloadTotal[0] = tower;
    reload[0] = tower;
  }
  // 2 marks the shot as done, even when the gun is knocked out and nothing flew.
  nextCannon[0] = 2;
}

void CCannonDeck::SetAmmunition(CShipLocal& ship, uint8_t kind) {
  // The same kind, kinds outside 0..4 and the tower's ball are ignored.
  if (kind == ammo || kind >= NAmmunition::kKinds || kind == NAmmunition::kTowerBall) return;
  // A player's ship cannot choose a kind its convoy has none of; stopping (kind 0) needs no stock.
  if (ship.IsPlayers() && kind != NAmmunition::kNone) {
    const CKonvoi* convoy = ship.GetConvoy();
    if (!convoy || convoy->GetArmsAmount(kind) <= 0) return;
  }
  const CSeaBattle* battle = ship.GetSeaBattle();
  // Before the first battle tick, or while waiting, the kind loads at once and both sides are
  // ready.
  if ((battle && battle->GetBattleTicks() == 0) || ship.GetState() == SEASHIP_WAITING) {
    ammo = lastAmmo = kind;
    reload[0] = reload[1] = 0;
    reloadTotal[0] = reloadTotal[1] = 1;
    return;
  }
  const int32_t normal = ReloadTicks(ship, 1);
  // From one kind to another costs both sides two full reloads: with a normal reload of 150 ticks,
  // 300.
  if (kind != NAmmunition::kNone && ammo != NAmmunition::kNone) {
    lastAmmo = kind;
    for (uint8_t s = 0; s < 2; ++s) {
      reload[s] = std::min(2 * normal, 65535);
      reloadTotal[s] = static_cast<uint16_t>(reload[s]);
    }
  } else if (kind != NAmmunition::kNone) {
    for (uint8_t s = 0; s < 2; ++s) {
      if (heldAmmo[s] == kind) {
        reload[s] = 0;
        reloadTotal[s] = 10;
      } else {
        reload[s] = kind == lastAmmo ? normal : std::min(2 * normal, 65535);
        reloadTotal[s] = static_cast<uint16_t>(reload[s]);
      }
    }
    lastAmmo = kind;
  } else {
    // Stopping: each side that was ready keeps its kind in heldAmmo (255 while it was still
    // loading) and all reloads drop to −deckEnter; lastAmmo keeps the stopped kind for
    // ResumeLoading.
    const int32_t stop = -GetBattleConstants().battle.deckEnter;
    for (uint8_t s = 0; s < 2; ++s) {
      heldAmmo[s] = reload[s] > 0 ? NAmmunition::kNothingHeld : ammo;
      reload[s] = stop;
      reloadTotal[s] = static_cast<uint16_t>(std::clamp(stop, 0, 65535));
    }
    lastAmmo = ammo;
  }
  ammo = kind;
}

void CCannonDeck::ResumeLoading(CShipLocal& ship) {
  // Goes through SetAmmunition's stock rule, so a player's ship whose convoy has run out of the
  // last kind stays stopped.
  if (ammo == NAmmunition::kNone) SetAmmunition(ship, lastAmmo);
}

bool CCannonDeck::KnockOutNearest(const float (&point)[3], uint8_t side) {
  int best = -1;
  // 10000 is 100 squared, so only cannons within 100 units count; the loop takes every second
  // index from side, and on equal distances the later cannon wins (<=).
  float bestD = 10000.0f;
  for (int i = side; i < count; i += 2) {
    const CCannon& c = m_pCannons[i];
    if (!c.intact) continue;
    const float dx = c.x - point[0], dh = c.height - point[1], dz = c.z - point[2];
    const float d = dx * dx + dh * dh + dz * dz;
    if (d <= bestD) {
      bestD = d;
      best = i;
    }
  }
  if (best < 0) return false;
  // A knocked-out cannon is passed over by Step's ripple and by later searches here.
  m_pCannons[best].intact = 0;
  m_pCannons[best].fired = 0;
  return true;
}

float CCannonDeck::TargetHeight(uint8_t kind) const {
  // Grape shot aims at the top port height, chain shot at the rig, every other kind at the mean
  // port height.
  if (kind == NAmmunition::kGrapeShot) return topHeight;
  if (kind == NAmmunition::kChainShot) return rigHeight;
  return hullHeight;
}

float CCannonDeck::ReloadFraction(uint8_t side) const {
  // 0 while ready (reload 0 or below), during a ripple (kRippleReload is not below the total) and
  // for a total of 0; otherwise the share done, so 30 of 120 ticks left gives 0.75.
  if (side >= 2) return 0;
  const int32_t r = reload[side], total = reloadTotal[side];
  return r > 0 && r < total ? 1.0f - static_cast<float>(r) / static_cast<float>(total) : 0.0f;
}
