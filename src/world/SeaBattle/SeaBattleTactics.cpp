/*
 * Plans the computer side's attack on the player's ships. Collect fills the shared member arrays
 * and totals (attackers, defenders, hulls, cannons, crews), so every plan starts with it. Plan
 * first asks KeepsAttacking whether the attackers should hold on. If so, it gives each attacker a
 * target, arranges the attackers around each target in a formation of places 0..4, and picks the
 * ammunition; otherwise it withdraws them. Replan skips the withdrawal check and the target choice
 * and only rearranges the attackers and picks the ammunition.
 */
#include "SeaBattle/SeaBattleTactics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BattleConst.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint8_t kNoTarget = CShipOrder::kNoTarget;

bool InCombat(int32_t state) { return NSeaShipStates::In(state, NSeaShipStates::kCombat); }
bool Boarding(int32_t state) { return state == SEASHIP_BOARDING || state == SEASHIP_BOARDING_ALT; }

// Counts the intact cannons among the first deck.count entries.
uint16_t Cannons(const CShipLocal& ship) {
  const CCannonDeck& deck = ship.GetCannonDeck();
  uint16_t n = 0;
  for (uint8_t i = 0; i < deck.count; ++i) n = static_cast<uint16_t>(n + (deck.GetCannons()[i].intact ? 1 : 0));
  return n;
}

float DistanceSq(float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

float PlaceDistanceSq(const CShipLocal& attacker, const CShipLocal& target, uint8_t place) {
  float x, y;
  target.GetPoint(x, y, place);
  return DistanceSq(attacker.GetX(), attacker.GetY(), x, y);
}

// Returns the nearest of the target's places 0..4; on a tie the lower place wins, because the
// comparison is strict.
uint8_t NearestPlace(const CShipLocal& attacker, const CShipLocal& target) {
  uint8_t best = 0;
  float bestD = 0;
  for (uint8_t p = 0; p < 5; ++p) {
    const float d = PlaceDistanceSq(attacker, target, p);
    if (p == 0 || d < bestD) {
      best = p;
      bestD = d;
    }
  }
  return best;
}

// The bearing of the attacker's bow point seen from the target, 0..2π.
float BowBearing(const CShipLocal& attacker, const CShipLocal& target) {
  float x, y;
  attacker.GetPoint(x, y, 12);
  // atan2(dx, dy) measures the angle from the +y axis towards +x, giving -π..π before the shift.
  const float b = std::atan2(x - target.GetX(), y - target.GetY());
  return b < 0 ? b + 2 * kPi : b;
}

// Wraps any angle into [0, 2π); for example, -0.5 becomes 2π − 0.5.
float Turn(float a) {
  const float t = std::fmod(a, 2 * kPi);
  return t < 0 ? t + 2 * kPi : t;
}

// Sets the attacker's target and place, then sets or clears the kHasFormation flag, so a formation
// of three or more always clears it.
void Give(CShipLocal& attacker, const CShipLocal& target, uint8_t place, bool formation) {
  attacker.ChooseTarget(target.GetSlot(), place);
  uint8_t flags = attacker.GetTacticFlags();
  flags = formation ? static_cast<uint8_t>(flags | CShipBase::kHasFormation) : static_cast<uint8_t>(flags & ~CShipBase::kHasFormation);
  attacker.SetTacticFlags(flags);
}

// Sorted bearings and the index of the widest gap (the wrap-around gap, last to first, winning
// a tie).
template <size_t N>
void SortByBearing(CShipLocal* const* group, const CShipLocal& target, std::array<CShipLocal*, N>& sorted, size_t& gap) {
  std::array<std::pair<float, CShipLocal*>, N> b;
  for (size_t i = 0; i < N; ++i) b[i] = {BowBearing(*group[i], target), group[i]};
  // The sort is stable, so ships with equal bearings keep their order in the group.
  std::stable_sort(b.begin(), b.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  for (size_t i = 0; i < N; ++i) sorted[i] = b[i].second;
  // Gap index i means the gap after sorted[i], and N-1 is the wrap-around gap. Example: bearings
  // 0.1, 0.5 and 3.0 give gaps of 0.4, 2.5 and about 3.38 for the wrap, so gap stays 2.
  gap = N - 1;
  float widest = b[0].first + 2 * kPi - b[N - 1].first;
  for (size_t i = 0; i + 1 < N; ++i) {
    const float g = b[i + 1].first - b[i].first;
    if (g > widest) {
      widest = g;
      gap = i;
    }
  }
}
}  // namespace

// Multiplies the side factor of side & 1 by the round-shot h constant (a negative constant counts
// as 0) and divides by 100. The work is done in 64 bits and capped at 2^32 − 1; for example, a
// factor of 150 and h 40 give 60.
uint32_t CSeaBattleTactics::DamagePerHit(uint8_t side) {
  const int32_t mh2 = GetBattleConstants().munition.h[NAmmunition::kRoundShot][0];
  const int64_t d = int64_t{CBulletArray::GetAmmunitionTables().sideFactor[side & 1]} * std::max(mh2, 0) / 100;
  // A damage that rounds to nothing counts as one, so no hold-out time divides by 0.
  return d > 0 ? static_cast<uint32_t>(std::min<int64_t>(d, 0xFFFFFFFF)) : 1u;
}

void CSeaBattleTactics::Plan() {
  const CShipLocal* first = m_Battle.GetShip(0);
  // Without a ship in slot 0, or when that ship is in a coast arena, nothing is planned.
  if (!first || first->IsInCoastArena()) return;
  Collect();
  if (m_uAttackers == 0) return;
  if (KeepsAttacking()) {
    AssignTargets();
    AssignAttackers();
    // Ammunition is chosen only when there are defenders, because ChooseAmmunition divides by
    // their count.
    if (m_uDefenders) ChooseAmmunition();
  } else {
    WithdrawAll();
  }
}

void CSeaBattleTactics::Replan() {
  Collect();
  // Both groups must be non-empty, since ChooseAmmunition divides by both counts.
  if (m_uAttackers == 0 || m_uDefenders == 0) return;
  AssignAttackers();
  ChooseAmmunition();
}

// Scans the slots up to the first empty one. In each group, only ships of the side first seen
// there are kept.
void CSeaBattleTactics::Collect() {
  m_uDefenders = m_uAttackers = 0;
  m_uAttackHull = m_uDefendHull = 0;
  m_uAttackCannons = m_uDefendCannons = m_uAttackCrew = m_uDefendCrew = 0;
  for (uint8_t slot = 0; slot < kMax; ++slot) {
    CShipLocal* ship = m_Battle.GetShip(slot);
    if (!ship) break;
    const int32_t state = ship->GetState();
    if (ship->IsPlayers()) {
      if (state != SEASHIP_ESCORTING && state != SEASHIP_PLAYER && !Boarding(state)) continue;
      if (m_uDefenders && m_apDefenders[0]->GetSide() != ship->GetSide()) continue;
      m_apDefenders[m_uDefenders++] = ship;
      // Only the ship under the player's order adds its real hull and sets the defenders' cannons,
      // which are assigned rather than summed. Every other defender adds just 1 to the hull total.
      if (state == SEASHIP_PLAYER) {
        m_uDefendHull += ship->GetHull();
        m_uDefendCannons = Cannons(*ship);
      } else {
        m_uDefendHull += 1;
      }
      m_uDefendCrew = static_cast<uint16_t>(m_uDefendCrew + ship->GetCrew());
    } else {
      const bool attacks = state == SEASHIP_RETREATING || state == SEASHIP_SEEKING || state == SEASHIP_ATTACKING ||
                           (state >= SEASHIP_BROADSIDE_PORT && state <= SEASHIP_SHADOWING) || Boarding(state);
      if (!attacks) continue;
      if (m_uAttackers && m_apAttackers[0]->GetSide() != ship->GetSide()) continue;
      m_apAttackers[m_uAttackers++] = ship;
      m_uAttackHull += ship->GetHull();
      m_uAttackCannons = static_cast<uint16_t>(m_uAttackCannons + Cannons(*ship));
      m_uAttackCrew = static_cast<uint16_t>(m_uAttackCrew + ship->GetCrew());
    }
  }
}

// Keeps attacking when there are no attackers, during the first 30 × msecTS ticks, or when the
// attackers never flee. Otherwise, the first ship of the attackers' side that is out of combat
// triggers a hold-out comparison; if there is no such ship, the attack goes on.
bool CSeaBattleTactics::KeepsAttacking() const {
  if (m_uAttackers == 0) return true;
  const SBattleData& constants = GetBattleConstants().battle;
  if (int64_t{m_Battle.GetBattleTicks()} < 30 * int64_t{constants.msecTS}) return true;
  if (m_apAttackers[0]->GetKindFlags() & CShipBase::kNeverFlees) return true;
  const uint8_t side = m_apAttackers[0]->GetSide();
  for (uint8_t slot = 0; slot < kMax; ++slot) {
    const CShipLocal* ship = m_Battle.GetShip(slot);
    if (!ship) break;
    if (ship->GetSide() != side || InCombat(ship->GetState())) continue;
    const auto factor = [](float crew, float cannons) {
      // Crews short of their cannons raise the factor: 10 crew for 20 cannons gives 1.25, so (fa +
      // 1) / 2 = 1.125. With 0 cannons the crew is never below them, so the factor is 1 and
      // nothing is divided by 0.
      return crew < cannons ? (cannons - crew) * 0.5f / cannons + 1 : 1.0f;
    };
    const float n = m_uDefendCannons, fa = factor(m_uDefendCrew, n);
    const float perA = static_cast<float>(DamagePerHit(side)) * n * (fa + 1) / 2;
    const float hA = perA > 0 ? static_cast<float>(m_uAttackHull) / perA : 10000.0f;
    const float n2 = m_uAttackCannons, fd = factor(m_uAttackCrew, n2);
    const float perD = static_cast<float>(DamagePerHit(static_cast<uint8_t>(1 - side))) * n2 * (fd + 1) / 2;
    const float hD = perD > 0 ? static_cast<float>(m_uDefendHull) / perD : 100000.0f;
    // hA is the attackers' hull over the defenders' damage per round, and hD the reverse. Example:
    // 60 × 20 × 1.125 = 1350 per round against an attack hull of 2700 gives hA 2, so the attack
    // goes on while hD ≤ 4.
    return hD <= 2 * hA;
  }
  return true;
}

// With 0 or 1 defenders, every attacker takes that defender, or none, with no place set.
void CSeaBattleTactics::AssignTargets() {
  for (uint8_t i = 0; i < m_uAttackers; ++i) {
    CShipLocal& attacker = *m_apAttackers[i];
    if (m_uDefenders <= 1) {
      attacker.ChooseTarget(m_uDefenders ? m_apDefenders[0]->GetSlot() : kNoTarget, kNoTarget);
      continue;
    }
    float bx, by;
    attacker.GetPoint(bx, by, 12);
    uint8_t best = kNoTarget;
    // A defender whose scaled squared distance is 1e8 or more is never picked, and the attacker is
    // left with kNoTarget.
    float bestD = 1e8f;
    for (uint8_t j = 0; j < m_uDefenders; ++j) {
      const CShipLocal& defender = *m_apDefenders[j];
      float px, py;
      defender.GetPoint(px, py, 0);
      float d = DistanceSq(bx, by, px, py);
      // The 1.5 scale prefers the ship under the player's order: at squared distance 1000 it beats
      // an escort at 800, which scales to 1200.
      if (defender.GetState() != SEASHIP_PLAYER) d *= 1.5f;
      if (d < bestD) {
        bestD = d;
        best = defender.GetSlot();
      }
    }
    attacker.ChooseTarget(best, kNoTarget);
  }
}

// For each defender, attackers in combat that target it form its group; outgunned ones are rated
// for boarding first. Attackers not yet in combat are only aimed at place 0 and take no part in
// the formation.
void CSeaBattleTactics::AssignAttackers() {
  for (uint8_t j = 0; j < m_uDefenders; ++j) {
    CShipLocal& target = *m_apDefenders[j];
    CShipLocal* group[kMax];
    uint8_t n = 0;
    for (uint8_t i = 0; i < m_uAttackers; ++i) {
      CShipLocal& attacker = *m_apAttackers[i];
      if (attacker.Order().targetSlot != target.GetSlot()) continue;
      if (InCombat(attacker.GetState())) {
        if (attacker.GetTacticFlags() & CShipBase::kOutgunned) RateBoarding(attacker, target);
        group[n++] = &attacker;
      } else {
        attacker.ChooseTarget(target.GetSlot(), 0);
      }
    }
    Formation(target, group, n);
  }
}

// Assigns places around the target by group size. Groups of 1 and 2 keep the formation flag;
// groups of 3 to 5 spread around the target's places; 0 or more than 5 attackers get nothing.
void CSeaBattleTactics::Formation(CShipLocal& target, CShipLocal* const* group, uint8_t n) const {
  const auto stronger = [&](const CShipLocal& a) { return a.GetFightStrength() > target.GetFightStrength(); };
  switch (n) {
    case 1: {
      CShipLocal& a = *group[0];
      const float d1 = PlaceDistanceSq(a, target, 1), d2 = PlaceDistanceSq(a, target, 2);
      // A lone attacker takes the nearer of places 1 and 2, with place 1 on a tie.
      uint8_t place = d1 < d2 ? 1 : 2;
      // A stronger attacker closes on the bow when that is the nearer place.
      if (stronger(a) && PlaceDistanceSq(a, target, 0) < std::min(d1, d2)) place = 0;
      Give(a, target, place, true);
      break;
    }
    case 2: {
      CShipLocal& a = *group[0];
      CShipLocal& b = *group[1];
      float ax, ay, bx, by;
      // Both attackers are turned into the target's own frame, where the sign of x picks the side
      // (positive gives place 2) and positive y means ahead of the target.
      target.Body().ToShip(a.GetX(), a.GetY(), ax, ay);
      target.Body().ToShip(b.GetX(), b.GetY(), bx, by);
      uint8_t pa, pb;
      if ((ax > 0) != (bx > 0)) {
        pa = ax > 0 ? 2 : 1;
        pb = bx > 0 ? 2 : 1;
        const bool aBow = ay > 0 && stronger(a), bBow = by > 0 && stronger(b);
        // When both could take the bow, the one nearer the target's centre takes it, with a on a
        // tie.
        if (aBow && bBow) {
          if (ax * ax + ay * ay <= bx * bx + by * by)
            pa = 0;
          else
            pb = 0;
        } else if (aBow) {
          pa = 0;
        } else if (bBow) {
          pb = 0;
        }
      } else {
        // On the same side, the attacker with greater y leads and takes the forward place, and the
        // other takes aft. If the trailer is also ahead of the target and the leader is stronger,
        // the leader takes the bow and the trailer moves up to forward.
        const uint8_t forward = ax > 0 ? 2 : 1, aft = ax > 0 ? 4 : 3;
        const bool aLeads = ay > by;
        CShipLocal& leader = aLeads ? a : b;
        const float trailingY = aLeads ? by : ay;
        uint8_t pl = forward, pt = aft;
        if (trailingY > 0 && stronger(leader)) {
          pl = 0;
          pt = forward;
        }
        pa = aLeads ? pl : pt;
        pb = aLeads ? pt : pl;
      }
      Give(a, target, pa, true);
      Give(b, target, pb, true);
      break;
    }
    case 3: {
      float bearing[3];
      for (int i = 0; i < 3; ++i) bearing[i] = BowBearing(*group[i], target);
      // Finds the narrowest arc holding all three bearings by growing it forwards or backwards,
      // whichever adds less. Example: bearings 0.2, 6.0 and 1.0 end with lo 6.0 and width about
      // 1.28. That makes 6.0 the low ship, 1.0 the high one and 0.2 the middle.
      float lo = bearing[0], width = 0;
      for (int i = 1; i < 3; ++i) {
        const float offset = Turn(bearing[i] - lo);
        if (offset <= width) continue;
        const float up = offset - width, down = 2 * kPi - offset;
        if (up <= down) {
          width = offset;
        } else {
          lo = bearing[i];
          width += down;
        }
      }
      int low = 0, high = 0;
      float lowOffset = 10, highOffset = -1;
      for (int i = 0; i < 3; ++i) {
        const float offset = Turn(bearing[i] - lo);
        if (offset < lowOffset) lowOffset = offset, low = i;
      }
      for (int i = 0; i < 3; ++i) {
        const float offset = Turn(bearing[i] - lo);
        if (i != low && offset > highOffset) highOffset = offset, high = i;
      }
      // The three indices sum to 3, so the middle index is what is left.
      const int middle = 3 - low - high;
      const uint8_t p = NearestPlace(*group[middle], target);
      const auto side = [&](CShipLocal& a, const uint8_t (&way)[5]) {
        const uint8_t one = way[p], two = way[way[p]];
        // The outer ships go one or two steps from the middle's place along their table, whichever
        // place is nearer to them; two steps win a tie.
        return PlaceDistanceSq(a, target, two) <= PlaceDistanceSq(a, target, one) ? two : one;
      };
      Give(*group[middle], target, p, false);
      Give(*group[high], target, side(*group[high], kOneWay), false);
      Give(*group[low], target, side(*group[low], kOtherWay), false);
      break;
    }
    case 4: {
      std::array<CShipLocal*, 4> s;
      size_t g;
      SortByBearing(group, target, s, g);
      // After the widest gap the sorted order runs g+1, g+2, g+3, g, so the two candidates are the
      // middle ships of the arc.
      const size_t candidates[2] = {(g + 3) % 4, (g + 2) % 4};
      size_t chosen = candidates[0];
      int from = 0;
      uint8_t p = 0;
      float best = 0;
      bool any = false;
      for (int c = 0; c < 2; ++c)
        for (uint8_t place = 0; place < 5; ++place) {
          const float d = PlaceDistanceSq(*s[candidates[c]], target, place);
          // Over both candidates and all five places, the single nearest pair wins; on a tie the
          // earlier pair wins, so candidate (g+3)%4 and the lower place are preferred.
          if (!any || d < best) {
            any = true;
            best = d;
            chosen = candidates[c];
            from = c;
            p = place;
          }
        }
      Give(*s[chosen], target, p, false);
      Give(*s[(chosen + 3) % 4], target, kOtherWay[p], false);
      Give(*s[(chosen + 1) % 4], target, kOneWay[p], false);
      // The ship opposite the chosen one goes two steps, in the direction away from the other
      // middle candidate.
      Give(*s[(chosen + 2) % 4], target, from == 1 ? kOneWay[kOneWay[p]] : kOtherWay[kOtherWay[p]], false);
      break;
    }
    case 5: {
      std::array<CShipLocal*, 5> s;
      size_t g;
      SortByBearing(group, target, s, g);
      // (g+3)%5 is the third of the five in arc order. It takes its nearest place; the two after
      // it step along kOneWay and the two before it along kOtherWay.
      const size_t c = (g + 3) % 5;
      const uint8_t p = NearestPlace(*s[c], target);
      Give(*s[c], target, p, false);
      Give(*s[(c + 1) % 5], target, kOneWay[p], false);
      Give(*s[(c + 2) % 5], target, kOneWay[kOneWay[p]], false);
      Give(*s[(c + 4) % 5], target, kOtherWay[p], false);
      Give(*s[(c + 3) % 5], target, kOtherWay[kOtherWay[p]], false);
      break;
    }
    default:
      break;
  }
}

void CSeaBattleTactics::RateBoarding(CShipLocal& attacker, const CShipLocal& target) const {
  const CCannonDeck& own = attacker.GetCannonDeck();
  const CCannonDeck& theirs = target.GetCannonDeck();
  // Compares the target's stronger broadside with the attacker's weaker one.
  const uint32_t t = std::max(theirs.sideCount[0], theirs.sideCount[1]);
  const uint32_t a = std::min(own.sideCount[0], own.sideCount[1]);
  if (t == 0) {
    // Nothing to outgun: no boarding preference, and nothing to divide by.
    attacker.SetBoardingFavourable(false);
    return;
  }
  if (a == 0) {
    if (attacker.GetState() == SEASHIP_BOARDING)
      attacker.SetBoardingFavourable(false);
    else
      attacker.EndCommand();
    return;
  }
  // Each side's hull is divided by the opposing cannon count, truncated, then scaled by 64 over
  // the damage per hit. Example: a 600 hull against 10 cannons with damage 60 gives 64, and a 900
  // hull against 5 gives 192. So the attacker lasts less and boarding is favoured.
  const uint64_t ownLasts = uint64_t{attacker.GetHull() / t} * 64 / DamagePerHit(attacker.GetSide());
  const uint64_t theirLasts = uint64_t{target.GetHull() / a} * 64 / DamagePerHit(target.GetSide());
  attacker.SetBoardingFavourable(ownLasts < theirLasts);
}

void CSeaBattleTactics::ChooseAmmunition() {
  float b = 0, a = 0, defendHull = 0, speed = 0;
  uint8_t condition = 0;
  for (uint8_t j = 0; j < m_uDefenders; ++j) {
    const CShipLocal& d = *m_apDefenders[j];
    b = std::max(b, static_cast<float>(d.GetCrew()));
    // Only defenders in states beyond SEASHIP_CAPTURED add their cannons and hull.
    if (d.GetState() > SEASHIP_CAPTURED) {
      a += Cannons(d);
      defendHull += static_cast<float>(d.GetHull());
    }
    speed += d.Body().TopSpeed() * d.Body().heading.turnLimit;
    if (d.GetState() == SEASHIP_PLAYER) {
      const CShipBody& body = d.Body();
      const float sails = static_cast<float>(body.sails.points), maximum = static_cast<float>(body.sails.maxPoints);
      // The condition of the ship under the player's order comes from its sails. With a maximum of
      // 100 points, 60 gives 3 or 2 by the hull test, 30 gives 2, 10 gives 1 and 0 gives 0.
      if (sails > maximum / 2)
        condition = static_cast<float>(body.hull) > 0.4f * maximum ? 3 : 2;
      else if (sails > maximum / 4)
        condition = 2;
      else
        condition = sails > 0 ? 1 : 0;
    }
  }
  // The speed is the mean of top speed × turn limit; the callers guarantee that neither count is
  // 0.
  speed /= m_uDefenders;
  float e = 0, c = 0, d = 0, speed2 = 0;
  for (uint8_t i = 0; i < m_uAttackers; ++i) {
    const CShipLocal& s = *m_apAttackers[i];
    e = std::max(e, static_cast<float>(s.GetCrew()));
    c += Cannons(s);
    d += static_cast<float>(s.GetHull());
    speed2 += s.Body().TopSpeed() * s.Body().heading.turnLimit;
  }
  speed2 /= m_uAttackers;
  const float f = a / (2.0f * m_uDefenders), h = c / (2.0f * m_uAttackers);
  const uint8_t attackSide = m_apAttackers[0]->GetSide(), defendSide = m_apDefenders[0]->GetSide();
  // u is the defenders' hull in hits, over half the attackers' mean cannons per ship. The small
  // addend keeps the division finite when there are no cannons.
  const float u = defendHull / static_cast<float>(DamagePerHit(defendSide)) / (h + 0.001f);
  const float d2 = d / static_cast<float>(DamagePerHit(attackSide));
  const int32_t mc4 = GetBattleConstants().munition.c[NAmmunition::kGrapeShot][0];
  const float w = (b - e) * 85196.796875f / static_cast<float>(mc4 != 0 ? mc4 : 1) / (h + 0.01f);
  uint8_t kind;
  // Grape shot is chosen when w lies in [0, 1.1); otherwise round shot is chosen when u is below
  // 3, and only after that is the table consulted.
  if (w >= 0 && w < 1.1f) {
    kind = NAmmunition::kGrapeShot;
  } else if (u < 3) {
    kind = NAmmunition::kRoundShot;
  } else {
    const bool e1 = d2 / ((m_uAttackers * 0.2f + 1) * (f + 0.001f)) > u + 1;
    const bool c1 = speed2 < speed;
    const bool g1 = b == 0 || w >= 3 || w <= -1;
    const bool s1 = u > 4;
    // The four flags are packed as bits 1, 2, 4 and 8; for example, e1 and s1 alone give code 9.
    // The row is then indexed by the commanded ship's condition.
    const int code = (e1 ? 1 : 0) + (c1 ? 2 : 0) + (g1 ? 4 : 0) + (s1 ? 8 : 0);
    static constexpr uint8_t kTable[16][4] = {
        {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 4}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 4},
        {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {2, 2, 2, 2}, {2, 2, 2, 4}, {2, 4, 4, 4}, {2, 4, 4, 4},
    };
    kind = kTable[code][condition];
  }
  for (uint8_t i = 0; i < m_uAttackers; ++i) {
    CShipLocal& s = *m_apAttackers[i];
    const int32_t state = s.GetState();
    // Only attackers between closing and a starboard broadside that do not favour boarding take
    // the chosen kind; all others are set to round shot.
    const bool chooses = state >= SEASHIP_CLOSING && state <= SEASHIP_BROADSIDE_STARBOARD &&
                         !(s.GetTacticFlags() & CShipBase::kBoardingFavourable);
    s.SetAmmunition(chooses ? kind : NAmmunition::kRoundShot);
  }
}

// Every attacker not in a boarding state has its command ended.
void CSeaBattleTactics::WithdrawAll() {
  for (uint8_t i = 0; i < m_uAttackers; ++i)
    if (!Boarding(m_apAttackers[i]->GetState())) m_apAttackers[i]->EndCommand();
}
