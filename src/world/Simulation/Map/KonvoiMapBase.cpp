/*
 * Makes the chart-side decisions of computer convoys. These include setting or clearing the
 * town-attack bit of the target mask, the chart-edge and approach tests, the next stop of a
 * treasure fleet, and saving these fields. Free functions beside the class pick positions and
 * towns; every random draw goes through NextRandom and the world's generator. Town picks work over
 * slots below 64: they count the military convoys bound for each town through the ShipNation
 * interfaces, then take a random town among those that tie for the best score. Distances come from
 * the distance map and routes from the navigation data.
 */
#include "Simulation/Map/KonvoiMapBase.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "Simulation/Konvoi.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
// The town slots the choices of computer convoys count over.
constexpr uint32_t kSlots = 64;

uint32_t NextRandom() { return GetWelt().GetRandom().Next(); }

std::vector<CStadtHandle> TownsOf(uint8_t nation) {
  std::vector<CStadtHandle> towns;
  // A nation without a ShipNation interface has no towns here.
  if (IShipNations* nations = ShipNation(nation)) nations->GetTowns(nation, towns);
  return towns;
}

std::vector<CConvoyHandle> MilitaryOf(uint8_t nation) {
  std::vector<CConvoyHandle> convoys;
  if (IShipNations* nations = ShipNation(nation)) nations->GetConvoys(nation, IShipNations::kMilitary, convoys);
  return convoys;
}

// The slot (table index) of a live town below kSlots, else -1.
int32_t Slot(CStadtHandle town) { return town.Get() && town.GetIndex() < kSlots ? town.GetIndex() : -1; }

// The town a military convoy is bound for.
CStadtHandle BoundFor(CConvoyHandle convoy) {
  const CKonvoi* c = convoy.Get();
  return c ? c->GetTradeDestTown() : CStadtHandle();
}

template <class T>
T PickOne(const std::vector<T>& candidates) {
  // An empty list gives a default T (the unset handle) and draws no random number.
  return candidates.empty() ? T() : candidates[NextRandom() % candidates.size()];
}

// The first town of the town table (newest first), unset when there is none.
CStadtHandle FirstTown() {
  CStadtHandle first;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    first = town;
    return false;
  });
  return first;
}

CMapPos RandomRouteNode() {
  const CNavData* nav = GetNavData();
  // Without navigation data the fallback (0, 0) is passed on; MoveOntoSea returns it unchanged
  // when no data is loaded.
  return MoveOntoSea(nav ? nav->GetRandomNodePos(NextRandom()) : CMapPos(0, 0));
}

bool IsSeaPos(const CMapPos& p) {
  const CNavData* nav = GetNavData();
  return nav && nav->IsSea(p);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The map side

void CKonvoiMapBase::DecideTownAttack(CStadtHandle town, int32_t cannons, int32_t crew, uint8_t nation) {
  const CStadt* place = town.Get();
  IShipNations* nations = ShipNation(nation);
  bool attack = false;
  // An attack needs a war between the two nations and a wealth level above 3. A missing town or
  // nation interface means no attack.
  if (place && nations && nations->IsAtWar(nation, place->GetNation()) && place->GetWealthLevel() > 3) {
    const IShipTowns* towns = GetShipSeams().towns;
    const int32_t towers = towns ? towns->GetCannonTowers(town) : 0;
    // Either condition is enough. Example: 3 cannon towers need more than 60 cannons, or a crew
    // larger than the town's soldiers.
    attack = cannons > 20 * towers || crew > place->GetSoldiers();
  }
  // Only the town bit changes; all other target bits are kept.
  SetTargetMask(attack ? m_nTargetMask | kAttackTown : m_nTargetMask & ~kAttackTown);
}

void CKonvoiMapBase::DecideRaidTown(CStadtHandle town, int32_t cannons) {
  const CStadt* place = town.Get();
  bool raid = false;
  if (place && place->GetWealthLevel() > 3) {
    const SShipSeams& seams = GetShipSeams();
    const int32_t towers = seams.towns ? seams.towns->GetCannonTowers(town) : 0;
    const uint32_t lastRaid = seams.islands ? seams.islands->GetLastTownRaidTime() : 0;
    // Any military convoy lying in the town blocks the raid.
    const bool guarded = std::any_of(place->GetConvoys().begin(), place->GetConvoys().end(), [](CConvoyHandle h) {
      const CConvoyGoods* convoy = FindConvoy(h);
      return convoy && convoy->GetType() == CONVOY_MILITARY;
    });
    // The raid cooldown is world-wide. Example: the last raid at tick 1000 and the game time at
    // 6200 give 5200 > 5120, so a raid is allowed. Without the islands interface, lastRaid counts
    // as 0.
    raid = cannons > 20 * towers && GetWelt().GetGameTime() - lastRaid > kRaidInterval && !guarded;
  }
  SetTargetMask(raid ? m_nTargetMask | kAttackTown : m_nTargetMask & ~kAttackTown);
}

bool CKonvoiMapBase::IsAtMapEdge() const {
  const CMapPos p = GetPos();
  // The top edge is x ≥ 2600 with y 0 or 1; the right edge is x > 4861 with y ≤ 3000.
  return (p.x >= kTopEdgeX && p.y < 2) || (p.x > kRightEdgeX && p.y <= kRightEdgeLowestY);
}

bool CKonvoiMapBase::IsApproaching(const CMoveableMapObject& other) const {
  // An object without a course is treated as approaching.
  if (!other.GetCourse()) return true;
  const CMapPos own = GetPos(), now = other.GetPos();
  // 16 ticks of its velocity, in whole map units toward zero.
  const CMapPos ahead(static_cast<int16_t>(now.x + other.GetVelocityX() / 4096),
                      static_cast<int16_t>(now.y + other.GetVelocityY() / 4096));
  // Squared distances are compared, so no root is taken. A position that is equally far away
  // counts as not approaching.
  return own.DistanceSq(ahead) < own.DistanceSq(now);
}

void CKonvoiMapBase::EnsureOrderTown(uint8_t nation) {
  const CStadt* town = m_hOrderTown.Get();
  // A missing town or a foreign town triggers a new pick.
  if (!town || town->GetNation() != nation) m_hOrderTown = PickTownForMilitaryConvoy(nation);
}

CStadtHandle CKonvoiMapBase::NextNationTown(CStadtHandle current, uint8_t nation) {
  // The counter rises before the tests, so this call counts as a trip.
  ++m_nTripCount;
  std::vector<CStadtHandle> towns = TownsOf(nation);
  const size_t total = towns.size();
  const int32_t from = GetTownNumber(current);
  // The tour ends once the counter reaches total/4 + 2. Example: with 20 towns the 7th call
  // returns the unset handle. The tour also ends when the current town has no number.
  if (m_nTripCount >= total / 4 + 2 || from < 0) return CStadtHandle();
  // At most min(total/8, 8) candidates are collected: 20 towns allow 2. Fewer than 8 towns allow
  // none, so PickOne returns the unset handle and the tour ends.
  const size_t most = std::min<size_t>(total / 8, 8);
  std::vector<CStadtHandle> candidates;
  // Only towns numbered after the current one are taken, so near the end of the table there may be
  // none.
  for (int32_t n = from + 1; n < int32_t{CWelt::kTownNumbers} && candidates.size() < most; ++n) {
    const CStadtHandle town = GetWelt().GetTownByNumber(static_cast<uint32_t>(n));
    const CStadt* place = town.Get();
    if (place && place->GetNation() == nation) candidates.push_back(town);
  }
  return PickOne(candidates);
}

// The field order here must match Load.
void CKonvoiMapBase::Save(MemStream& stream) {
  CMoveableMapObject::Save(stream);
  m_hOrderTown.MemoryWrite(stream);
  stream.WriteU16(m_nTargetMask);
  stream.WriteU16(m_nTripCount);
}

void CKonvoiMapBase::Load(MemStream& stream, uint32_t version) {
  CMoveableMapObject::Load(stream, version);
  m_hOrderTown.MemoryRead(stream);
  m_nTargetMask = stream.ReadU16();
  m_nTripCount = stream.ReadU16();
}

// ---------------------------------------------------------------------------------------
// Positions

CMapPos MoveOntoSea(CMapPos p) {
  if (const CNavData* nav = GetNavData(); nav && nav->IsLoaded()) nav->SnapMapPosToSea(p);
  return p;
}

CMapPos RandomFreeSeaPosNear(CMapPos p) {
  // Trace of the loop below: bits 0..2 of i pick b and bits 3..4 pick one of four offset forms.
  // Example: i = 9 gives b = 125 in form 1, that is (125, 3).
  static constexpr int16_t kOffsets[8] = {128, 125, 118, 106, 90, 71, 49, 25};
  const uint32_t a = NextRandom() & 31;
  // 33 offsets are tried, starting after a random value a in 0..31. Only 32 combinations exist, so
  // the first one is tried twice.
  for (uint32_t i = a + 1; i <= a + 33; ++i) {
    const int16_t b = kOffsets[i & 7];
    CMapPos offset;
    switch ((i / 8) & 3) {
      case 0: offset = CMapPos(int16_t(128 - b), int16_t(-b)); break;
      case 1: offset = CMapPos(b, int16_t(128 - b)); break;
      case 2: offset = CMapPos(int16_t(b - 128), b); break;
      default: offset = CMapPos(int16_t(-b), int16_t(b - 128)); break;
    }
    CMapPos q = p;
    q += offset;
    if (IsSeaPos(q)) return q;
  }
  // If no tried point is sea, each axis moves by a random amount in -50..50 and the result is
  // snapped to sea.
  const int16_t dx = static_cast<int16_t>(50 - int32_t(NextRandom() % 101));
  const int16_t dy = static_cast<int16_t>(50 - int32_t(NextRandom() % 101));
  CMapPos q = p;
  q += CMapPos(dx, dy);
  return MoveOntoSea(q);
}

CMapPos RandomMapEdgePos(CMapPos p) {
  const uint32_t r = NextRandom();
  // A point in the upper-left region leaves through the top edge at an x of 2600..3731.
  if (p.x < 2200 && p.y < 2480) return CMapPos(static_cast<int16_t>(2600 + r % 1132), 0);
  // The two tests below compare y with lines that fall as x grows. Example: at x = 2432 the lines
  // are 2880 and 1920; at x = 4864 they are 1920 and 0.
  const int32_t d = 3840 * int32_t{p.x};
  // Below the first line the exit is on the right edge, at a y of 1500..2999.
  if (p.y > 3840 - d / 9728) return CMapPos(4863, static_cast<int16_t>((3000 + r % 3000) / 2));
  // Above the second line the exit is on the top edge, at an x of 3733..4864. Between the lines it
  // is on the right edge, at a y of 0..1299.
  if (p.y < 3840 - d / 4864) return CMapPos(static_cast<int16_t>(4864 - r % 1132), 0);
  return CMapPos(4863, static_cast<int16_t>(r % 1300));
}

CMapPos RandomSeaPosOnNationRoute(CStadtHandle& town) {
  uint8_t nation = 255;
  if (const CStadt* place = town.Get()) {
    nation = place->GetNation();
  } else {
    // Weaker nations are entered more often: their routes are the safer hunt.
    std::vector<uint8_t> entries;
    for (uint8_t n = 0; n <= SPANIEN; ++n) {
      IShipNations* nations = ShipNation(n);
      if (!nations || TownsOf(n).size() <= 4) continue;
      // A nation of strength s adds 4 − s entries, so strength 1 gives 3 entries and strength 4 or
      // more gives none. Nations with at most 4 towns are skipped.
      for (int32_t k = 4 - nations->GetStrength(n); k > 0; --k) entries.push_back(n);
    }
    if (entries.empty()) return RandomRouteNode();
    nation = PickOne(entries);
  }
  std::vector<CStadtHandle> towns = TownsOf(nation);
  if (towns.size() > CWelt::kTownNumbers) towns.resize(CWelt::kTownNumbers);
  if (towns.empty()) {
    town = CStadtHandle();
    return RandomRouteNode();
  }
  town = PickOne(towns);
  std::vector<CStadtHandle> partners;
  const CDistanceMap& distances = GetDistanceMap();
  // The limit widens from 600 to 800 to 1000 until a partner is found. Only partners more than 200
  // away count. kNone never passes any limit.
  for (uint32_t limit : {600u, 800u, 1000u}) {
    for (CStadtHandle partner : towns) {
      const uint32_t d = distances.GetTownDistance(town, partner);
      if (d > 200 && d < limit) partners.push_back(partner);
    }
    if (!partners.empty()) break;
  }
  if (partners.empty()) return RandomRouteNode();
  const CStadtHandle partner = PickOne(partners);
  CNavData* nav = GetNavData();
  const ITownSites* sites = GetTownSites();
  STownSite a, b;
  // The route is looked up by the two towns' site slots.
  const CPosList* route = nav && sites && sites->GetTownSite(town, a) && sites->GetTownSite(partner, b)
                              ? nav->GetTownRoute(a.slot, b.slot)
                              : nullptr;
  if (!route || route->GetCount() < 2) return RandomRouteNode();
  // A two-point route gives its midpoint. A longer route gives an inner point at index 1..count−2,
  // never an end: with 5 points that is 1 + r % 3.
  if (route->GetCount() < 3) return MoveOntoSea(CMapPos::Midpoint((*route)[0], (*route)[1]));
  const uint16_t inner = static_cast<uint16_t>(1 + NextRandom() % (route->GetCount() - 2u));
  return MoveOntoSea((*route)[inner]);
}

// ---------------------------------------------------------------------------------------
// Towns

int32_t GetTownNumber(CStadtHandle town) {
  // A handle without an index skips the linear scan over the town numbers.
  if (town.GetIndex() == NHandle::kNoIndex) return -1;
  for (uint32_t n = 0; n < CWelt::kTownNumbers; ++n)
    if (GetWelt().GetTownByNumber(n) == town) return static_cast<int32_t>(n);
  return -1;
}

CStadtHandle PickTownForMilitaryConvoy(uint8_t nation) {
  std::array<uint32_t, kSlots> count{};
  // Slots without a town of the nation start at 10000 + 1000·slot, so they lose to every own town.
  // Own towns reset to 0, and each military convoy bound for one adds 1.
  for (uint32_t slot = 0; slot < kSlots; ++slot) count[slot] = 10000 + 1000 * slot;
  std::array<CStadtHandle, kSlots> towns{};
  for (CStadtHandle town : TownsOf(nation))
    if (const int32_t slot = Slot(town); slot >= 0) {
      count[slot] = 0;
      towns[slot] = town;
    }
  for (CConvoyHandle convoy : MilitaryOf(nation))
    if (const int32_t slot = Slot(BoundFor(convoy)); slot >= 0) ++count[slot];
  const uint32_t smallest = *std::min_element(count.begin(), count.end());
  // A smallest count of 10000 or more means the nation has no town below slot 64.
  if (smallest >= 10000) return PickEnemyTownForNation(nation);
  std::vector<CStadtHandle> candidates;
  for (uint32_t slot = 0; slot < kSlots; ++slot)
    if (count[slot] == smallest) candidates.push_back(towns[slot]);
  return PickOne(candidates);
}

CStadtHandle PickEnemyTownForNation(uint8_t nation) {
  IShipNations* nations = ShipNation(nation);
  // Without the nation's interface the first town is used.
  if (!nations) return FirstTown();
  bool hostile[6] = {};
  for (uint8_t i = 0; i <= SPANIEN; ++i) hostile[i] = nations->IsAtWar(nation, i);
  const CHaendlerHandle player = PresentPlayerHandle();
  // The player counts as hostile only when present and at reputation level 0 with this nation.
  hostile[SPIELER_NATION] = player != CHaendlerHandle() && ShipTraders()->GetRepLevel(player, nation) == 0;
  std::array<uint32_t, kSlots> count{};
  // Each slot counts the military convoys of hostile nations that are bound for it.
  for (uint8_t i = 0; i <= SPANIEN; ++i) {
    if (!hostile[i]) continue;
    for (CConvoyHandle convoy : MilitaryOf(i))
      if (const int32_t slot = Slot(BoundFor(convoy)); slot >= 0) ++count[slot];
  }
  CStadtHandle own;
  std::vector<CStadtHandle> candidates;
  uint32_t smallest = std::numeric_limits<uint32_t>::max();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (!town) return;
    const uint8_t n = town->GetNation();
    // Own towns are never targets; the last one walked is kept as the fallback.
    if (n == nation) {
      own = handle;
      return;
    }
    const int32_t slot = Slot(handle);
    // Only towns of nation bytes up to the player's, and only those of hostile nations, qualify.
    if (slot < 0 || n > SPIELER_NATION || !hostile[n]) return;
    const uint8_t former = town->GetHomeNation();
    // A pirate or player town is skipped when its home nation is a regular nation that is not
    // hostile.
    if ((n == PIRATEN_NATION || n == SPIELER_NATION) && former <= SPANIEN && !hostile[former]) return;
    // This is a running minimum: a lower count clears the candidates collected so far.
    if (count[slot] < smallest) {
      smallest = count[slot];
      candidates.clear();
    }
    if (count[slot] == smallest) candidates.push_back(handle);
  });
  if (!candidates.empty()) return PickOne(candidates);
  return own.Get() ? own : FirstTown();
}

CStadtHandle PickPatrolTown(CStadtHandle current) {
  const CStadt* from = current.Get();
  const uint8_t nation = from ? from->GetNation() : uint8_t{255};
  IShipNations* nations = ShipNation(nation);
  std::array<uint32_t, kSlots> score;
  // Empty slots keep 0xFFFF0000, which is above every score a town can get, even with a kNone
  // distance. They are also excluded by the Get() check below.
  score.fill(0xFFFF0000u);
  std::array<CStadtHandle, kSlots> towns{};
  const CDistanceMap& distances = GetDistanceMap();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    const int32_t slot = Slot(handle);
    if (!town || slot < 0) return;
    towns[slot] = handle;
    const uint32_t d = distances.GetTownDistance(current, handle);
    // Own towns score d/10 (at most 6553), neutral towns d + 0x8000000 and towns at war d +
    // 0xC000000. This ranks own towns first, then neutral ones, then hostile ones. Example: an own
    // town 900 away scores 90.
    if (town->GetNation() == nation)
      score[slot] = d / 10;
    else if (nations && nations->IsAtWar(nation, town->GetNation()))
      score[slot] = d + 0xC000000u;
    else
      score[slot] = d + 0x8000000u;
  });
  // The current town scores like a hostile town at distance 0, behind every own and neutral town.
  if (const int32_t slot = Slot(current); slot >= 0) score[slot] = 0xC000000u;
  // Towns watched by military convoys already are left to them; dead entries go.
  IShipNations* all = GetShipSeams().nations;
  for (uint8_t n = 0; n <= SPANIEN; ++n) {
    if (!ShipNation(n)) continue;
    for (CConvoyHandle convoy : MilitaryOf(n)) {
      const CKonvoi* c = convoy.Get();
      if (!c) {
        // The loop runs over the vector MilitaryOf filled, so removing a dead handle from the
        // nation's list does not disturb it.
        all->RemoveConvoy(n, IShipNations::kMilitary, convoy);
        continue;
      }
      // A town a convoy is heading for adds 150 and an order town adds 125. Example: an own town
      // 900 away that is watched scores 90 + 150 = 240, which loses to an unwatched own town 1500
      // away, scoring 150.
      if (const int32_t slot = Slot(c->GetTradeDestTown()); slot >= 0) score[slot] += 150;
      if (const int32_t slot = Slot(c->GetOrderTown()); slot >= 0) score[slot] += 125;
    }
  }
  const uint32_t best = *std::min_element(score.begin(), score.end());
  std::vector<CStadtHandle> candidates;
  for (uint32_t slot = 0; slot < kSlots; ++slot)
    if (score[slot] == best && towns[slot].Get()) candidates.push_back(towns[slot]);
  return PickOne(candidates);
}

CStadtHandle PickTownOfWeakestEnemy(uint16_t mask) {
  int32_t weakest = -1;
  uint64_t lowest = std::numeric_limits<uint64_t>::max();
  for (uint8_t n = 0; n <= SPANIEN; ++n) {
    // Only nations whose mask bit is set, from 0 to SPANIEN, are looked at.
    if (!(mask & (1u << n)) || !ShipNation(n)) continue;
    const size_t towns = TownsOf(n).size();
    if (towns == 0) continue;
    // The ratio is scaled by 65536 so fractions can be compared: 3 convoys over 10 towns give
    // 19660. On equal ratios the lower nation byte wins.
    const uint64_t ratio = uint64_t{MilitaryOf(n).size()} * 65536 / towns;
    if (ratio < lowest) {
      lowest = ratio;
      weakest = n;
    }
  }
  if (weakest >= 0) {
    const CStadtHandle town = PickOne(TownsOf(static_cast<uint8_t>(weakest)));
    if (town.Get()) return town;
  }
  // The fallback is a random town number; the handle there may be unset.
  return GetWelt().GetTownByNumber(NextRandom() % CWelt::kTownNumbers);
}

CStadtHandle PickNationStartTown(uint8_t nation) {
  const size_t total = TownsOf(nation).size();
  // A nation with at most 7 towns gets no start town.
  if (total <= 7) return CStadtHandle();
  // The candidates are the nation's first min(total/8, 7) towns by number: 16 towns give 2.
  const size_t most = std::min<size_t>(total / 8, 7);
  std::vector<CStadtHandle> candidates;
  for (uint32_t n = 0; n < CWelt::kTownNumbers && candidates.size() < most; ++n) {
    const CStadtHandle town = GetWelt().GetTownByNumber(n);
    const CStadt* place = town.Get();
    if (place && place->GetNation() == nation) candidates.push_back(town);
  }
  return PickOne(candidates);
}
