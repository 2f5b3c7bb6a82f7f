// The army AI of a land-battle side: every combat round each unit of the side that is not
// fighting gets at most one new command, from the threat to the two target buildings, comrades
// under attack, weak enemies near by, enemies to intercept, or the way back to its post.

#include <cmath>
#include <limits>

#include "Simulation/Battles/LandBattleEngine.h"

namespace {

// Serves both as the key that any real distance undercuts while sorting and as the unbounded score
// of a comrade whose attackers nobody fights.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Dist(const CLandUnit& a, double x, double y) { return a.DistanceTo(x, y); }

// Adds the hp of every living unit within r of the point, so the result counts men, not units.
int32_t MenNear(const CLandArmy& army, double x, double y, double r) {
  int32_t men = 0;
  for (const CLandUnit& u : army.units)
    if (u.IsAlive() && Dist(u, x, y) <= r) men += u.hp;
  return men;
}

// As MenNear, a unit moving or attacking counted at its command cell.
int32_t MenHeadingNear(const CLandArmy& army, double x, double y, double r) {
  // Counting at the centre of the command cell lets units already sent toward a building count as
  // its defenders before they arrive.
  int32_t men = 0;
  for (const CLandUnit& u : army.units) {
    if (!u.IsAlive()) continue;
    double ux = u.posdir.x, uy = u.posdir.y;
    if (u.command.c == CLandUnit::MOVE || u.command.c == CLandUnit::ATTACK) ux = u.command.pos.x + 0.5, uy = u.command.pos.y + 0.5;
    if (Distance(ux, uy, x, y) <= r) men += u.hp;
  }
  return men;
}

// Units busy fighting are left out, so only men who could still join a new fight are counted.
int32_t FreeMenNear(const CLandArmy& army, double x, double y, double r) {
  int32_t men = 0;
  for (const CLandUnit& u : army.units)
    if (u.IsAlive() && !u.IsFighting() && Dist(u, x, y) <= r) men += u.hp;
  return men;
}

// Returns 0 when no living unit is within r, so ThreatScore's denominator then uses R alone.
double AverageDistance(const CLandArmy& army, double x, double y, double r) {
  double sum = 0.0;
  int32_t n = 0;
  for (const CLandUnit& u : army.units) {
    if (!u.IsAlive()) continue;
    const double d = Dist(u, x, y);
    if (d <= r) sum += d, ++n;
  }
  return n ? sum / n : 0.0;
}

// Men of the army that are fighting the given unit right now.
int32_t AttackersMen(const CLandUnit& unit, const CLandArmy& army) {
  int32_t men = 0;
  for (const CLandUnit& u : army.units)
    if (u.IsAlive() && u.IsFighting() && u.command.unit == &unit) men += u.hp;
  return men;
}

// Unlike AttackersMen, this also counts units that are still walking toward the target under an
// ATTACK command.
int32_t ChasersMen(const CLandUnit& unit, const CLandArmy& army) {
  int32_t men = 0;
  for (const CLandUnit& u : army.units)
    if (u.IsAlive() && u.command.c == CLandUnit::ATTACK && u.command.unit == &unit) men += u.hp;
  return men;
}

// Testing hp == 0 first avoids dividing by zero; once the chasers' men reach kOutnumbered times
// the target's men, no further unit is sent after it.
bool Outnumbered(const CLandUnit& e, const CLandArmy& own) {
  return e.hp == 0 || double(ChasersMen(e, own)) / e.hp >= CLandBattleSide::kOutnumbered;
}

}  // namespace

// R is the defence radius, G the guard radius, T the centres of the two target points, and own,
// enemy and spread the men and average enemy distance near each of them.
struct CLandBattleSide::SAiState {
  double R = 0.0, G = 0.0;
  int32_t own[2] = {}, enemy[2] = {};
  double spread[2] = {};
  double T[2][2] = {};
};

// The index is clamped to the last building, so with one target building both points coincide;
// with none, both fall on the rally point.
void CLandBattleSide::TargetPoint(int32_t i, double& x, double& y) const {
  const auto& buildings = m_Grid.GetTargetBuildings();
  if (buildings.empty()) {
    x = m_Grid.GetRallyPoint().x + 0.5, y = m_Grid.GetRallyPoint().y + 0.5;
    return;
  }
  const SPathPos p = buildings[size_t(std::min<size_t>(size_t(i), buildings.size() - 1))].anchor;
  x = p.x + 0.5, y = p.y + 0.5;
}

void CLandBattleSide::PostCell(int32_t i, SPathPos& cell) const {
  const auto& buildings = m_Grid.GetTargetBuildings();
  cell = buildings.empty() ? m_Grid.GetRallyPoint() : buildings[size_t(std::min<size_t>(size_t(i), buildings.size() - 1))].post;
}

int16_t CLandBattleSide::DefenceRadius() const {
  double x0, y0, x1, y1;
  TargetPoint(0, x0, y0);
  TargetPoint(1, x1, y1);
  return int16_t(std::min(int32_t(std::trunc(Distance(x0, y0, x1, y1))) - 5, 25));
}

// Equal armies give 45; an own army of 300 men against 100 gives 800 × 45 / 600 = 60, so a
// stronger side ranges further.
double CLandBattleSide::GuardRadius() const {
  return (m_Own.TotalMen() + 500) * 45.0 / (m_Enemy.TotalMen() + 500);
}

bool CLandBattleSide::WithinGuard(double x, double y, double g) const {
  for (int32_t i = 0; i < 2; ++i) {
    double tx, ty;
    TargetPoint(i, tx, ty);
    if (Distance(x, y, tx, ty) <= g) return true;
  }
  return false;
}

// Called again after each order, so the next unit in the loop already sees the men just sent
// toward a building.
void CLandBattleSide::Recount(SAiState& s) const {
  for (int32_t i = 0; i < 2; ++i) s.own[i] = MenHeadingNear(m_Own, s.T[i][0], s.T[i][1], s.R);
}

// With enemy 40, R 20 and spread 10, no defenders give 40 × 40 / 1 = 1600, while 20 defenders give
// 1600 / 601 ≈ 2.66; k names the higher score, and building 0 wins ties.
void CLandBattleSide::ThreatScore(const SAiState& s, double& t, int32_t& k) const {
  double score[2];
  for (int32_t i = 0; i < 2; ++i)
    score[i] = s.enemy[i] * s.R * 2.0 / ((s.R + s.spread[i]) * s.own[i] + 1.0);
  t = score[0] > 0.0 ? score[0] : 0.0;
  k = 0;
  if (score[1] > t) t = score[1], k = 1;
}

// For each living comrade within kHelpRadius, this weighs the enemy men fighting it against our
// men already fighting those attackers, scaled down with distance. It returns the strongest
// attacker of the comrade with the best score.
CLandUnit* CLandBattleSide::HelpScore(const CLandUnit& unit, double& h) const {
  h = 0.0;
  CLandUnit* target = nullptr;
  for (const CLandUnit& c : m_Own.units) {
    if (!c.IsAlive() || c.DistanceTo(unit) > kHelpRadius) continue;
    int32_t men = 0, fought = 0;
    CLandUnit* strongest = nullptr;
    for (CLandUnit& a : m_Enemy.units) {
      if (!a.IsAlive() || !a.IsFighting() || a.command.unit != &c) continue;
      men += a.hp;
      fought += AttackersMen(a, m_Own);
      if (!strongest || a.hp > strongest->hp) strongest = &a;
    }
    if (men <= 0) continue;
    // Attackers nobody fights make the comrade's call for help unbounded.
    const double e = fought == 0 ? kInfinity : men * kHelpRadius / ((kHelpRadius + c.DistanceTo(unit)) * fought);
    if (!target || e > h) h = e, target = strongest;
  }
  return target;
}

// The victim's own men are part of theirs, so a score is high where our free men near the enemy
// outnumber its free comrades and the enemy is close.
CLandUnit* CLandBattleSide::AttackScore(const CLandUnit& unit, double& a) const {
  a = 0.0;
  CLandUnit* target = nullptr;
  for (CLandUnit& e : m_Enemy.units) {
    if (!e.IsAlive() || e.IsFighting() || e.DistanceTo(unit) > kAttackRadius || Outnumbered(e, m_Own)) continue;
    const int32_t theirs = FreeMenNear(m_Enemy, e.posdir.x, e.posdir.y, kEnemyFreeRadius);
    if (theirs <= 0) continue;
    const double score = FreeMenNear(m_Own, e.posdir.x, e.posdir.y, kOwnFreeRadius) * kAttackRadius /
                         (theirs * (e.DistanceTo(unit) + kAttackRadius));
    if (!target || score > a) a = score, target = &e;
  }
  return target;
}

// The unit's own men are added only when it stands beyond kOwnFreeRadius, since otherwise
// FreeMenNear already counted them. Each enemy is scored against both buildings, and the nearer
// building gives the higher score.
CLandUnit* CLandBattleSide::InterceptScore(const CLandUnit& unit, double g, double& n) const {
  n = 0.0;
  CLandUnit* target = nullptr;
  for (CLandUnit& e : m_Enemy.units) {
    if (!e.IsAlive() || e.IsFighting() || e.DistanceTo(unit) > g || Outnumbered(e, m_Own)) continue;
    double w = FreeMenNear(m_Own, e.posdir.x, e.posdir.y, kOwnFreeRadius);
    if (e.DistanceTo(unit) > kOwnFreeRadius) w += unit.hp;
    const int32_t f = FreeMenNear(m_Enemy, e.posdir.x, e.posdir.y, kEnemyFreeRadius);
    if (f <= 0) continue;
    for (int32_t i = 0; i < 2; ++i) {
      double tx, ty;
      TargetPoint(i, tx, ty);
      const double score = w * g / (f * (g + e.DistanceTo(tx, ty)));
      if (!target || score > n) n = score, target = &e;
    }
  }
  return target;
}

void CLandBattleSide::EvaluateArmy() {
  SAiState s;
  s.R = DefenceRadius();
  s.G = GuardRadius();
  for (int32_t i = 0; i < 2; ++i) {
    TargetPoint(i, s.T[i][0], s.T[i][1]);
    s.enemy[i] = MenNear(m_Enemy, s.T[i][0], s.T[i][1], s.R);
    s.spread[i] = AverageDistance(m_Enemy, s.T[i][0], s.T[i][1], s.R);
  }
  Recount(s);
  // Interception is tried only when neither building has enemies within R.
  const bool threatened = s.enemy[0] > 0 || s.enemy[1] > 0;

  // The units by key: nearest to a threatened building first; the fighting ones not at all.
  struct SKeyed {
    CLandUnit* unit;
    double key;
  };
  SKeyed order[CLandArmy::kUnits];
  int32_t count = 0;
  for (CLandUnit& u : m_Own.units) {
    if (!u.IsAlive()) continue;
    double key;
    const CLandUnit* target = u.command.unit;
    // A unit already fighting, or chasing an enemy that is itself attacking a building, gets key
    // -1 and keeps its command.
    if (u.step == CLandUnit::ATTACKING ||
        (u.command.c == CLandUnit::ATTACK && target && target->command.c == CLandUnit::ATTACK_BUILDING &&
         target->step == CLandUnit::ATTACKING)) {
      key = -1.0;
    } else {
      key = kInfinity;
      // Distance divided by nearby enemy men plus one: 30 cells from a building with 9 enemies
      // gives 3, ahead of 10 cells from an unthreatened one.
      for (int32_t i = 0; i < 2; ++i) key = std::min(key, Dist(u, s.T[i][0], s.T[i][1]) / (s.enemy[i] + 1));
    }
    // Insertion keeps equal keys in unit order.
    int32_t j = count++;
    while (j > 0 && order[j - 1].key > key) order[j] = order[j - 1], --j;
    order[j] = {&u, key};
  }

  for (int32_t o = 0; o < count; ++o) {
    CLandUnit& unit = *order[o].unit;
    if (order[o].key < 0.0) continue;
    // 1. A chase that left the guard radius stops.
    if (unit.command.c == CLandUnit::ATTACK && unit.command.unit &&
        !WithinGuard(unit.command.unit->posdir.x, unit.command.unit->posdir.y, s.G)) {
      unit.SetCommandCell(CLandUnit::NO, unit.Cell());
      continue;
    }
    double d[2];
    for (int32_t i = 0; i < 2; ++i) d[i] = Dist(unit, s.T[i][0], s.T[i][1]);
    double t;
    int32_t k;
    // Recomputed for each unit because Recount has changed the own counts since the last order.
    ThreatScore(s, t, k);
    // 3. A threatened building: fight its attackers, or go to its post.
    if (t > 0.0) {
      // A unit joins the building's fight when the defenders are fewer than the attackers or when
      // it is already within R.
      if (s.own[k] < s.enemy[k] || d[k] <= s.R) {
        CLandUnit* attacker = nullptr;
        for (CLandUnit& e : m_Enemy.units)
          if (e.IsAlive() && e.command.c == CLandUnit::ATTACK_BUILDING && e.command.building == k &&
              e.step == CLandUnit::ATTACKING) {
            attacker = &e;
            break;
          }
        if (attacker) {
          unit.SetCommandUnit(CLandUnit::ATTACK, attacker);
          Recount(s);
          continue;
        }
      }
      if (t >= kThreshold && d[k] >= s.R) {
        SPathPos post;
        PostCell(k, post);
        unit.SetCommandCell(CLandUnit::MOVE, post);
        Recount(s);
        continue;
      }
    }
    // Help, attack and intercept orders are given only to a unit that stands inside the guard
    // radius itself.
    const bool guarded = WithinGuard(unit.posdir.x, unit.posdir.y, s.G);
    double score;
    // 4. Help a comrade under attack; 5. attack a weak enemy; 6. intercept.
    if (CLandUnit* target = HelpScore(unit, score); target && score >= kThreshold && guarded) {
      unit.SetCommandUnit(CLandUnit::ATTACK, target);
      continue;
    }
    if (CLandUnit* target = AttackScore(unit, score); target && score >= kThreshold && guarded) {
      unit.SetCommandUnit(CLandUnit::ATTACK, target);
      continue;
    }
    if (!threatened)
      if (CLandUnit* target = InterceptScore(unit, s.G, score); target && score >= kThreshold && guarded) {
        unit.SetCommandUnit(CLandUnit::ATTACK, target);
        continue;
      }
    // 7. Back to the post of the nearer building.
    const int32_t j = d[1] < d[0] ? 1 : 0;
    // Without a threat the unit heads to the nearer building's post; a unit within R of the nearer
    // building gets no new order.
    if (t == 0.0) k = j;
    if (d[j] > s.R) {
      SPathPos post;
      PostCell(k, post);
      unit.SetCommandCell(CLandUnit::MOVE, post);
      Recount(s);
    }
  }
}
