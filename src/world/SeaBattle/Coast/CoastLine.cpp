/*
 * Turns a harbour's coast mesh into a chain of short straight segments kept in a pool, each linked
 * into two sorted orders, by middle x and by middle y, with a cursor near each order's middle.
 * Build adds lead-in and lead-out segments that carry the line off the map, and BuildOrders must
 * run after the segments are added. IsOnLand counts crossings of a ray along one order; Collide
 * walks both orders outward from per-ship cursors, turns nearby segments into contact arcs,
 * nudges, slows or pushes the ship and reports the arcs as avoidance. Save and Load carry the
 * pool, the cursors and the harbour direction, refusing broken links.
 */
#include "SeaBattle/Coast/CoastLine.h"

#include <algorithm>
#include <cmath>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr uint16_t kNone = CCoastSegment::kNone;
constexpr int32_t kReach = 299;  // how far along an order the pass looks from a ship
// The open sea's corner by harbour direction.
constexpr float kCorners[8][2] = {{2176, 3842}, {4352, 3842}, {4352, 1921}, {4352, 0},
                                  {2176, 0},    {0, 0},       {0, 1921},    {0, 3842}};

struct SPoint {
  float x, y;
};

float DistanceSq(SPoint a, const float (&b)[2]) { return (a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]); }

// Both axes of a step stay within kMaxExtent (0.98 or 0.7 of it), so AddSegment never splits it;
// its direction follows the harbour direction and the half of the map the point lies in, so
// direction 0 at x 3000 steps +0.98 of the extent in x.
SPoint LeadStep(SPoint p, uint8_t direction) {
  constexpr float L = CCoastLine::kMaxExtent;
  switch (direction & 7) {
    case 0:
    case 4:
      return {p.x >= 2176 ? 0.98f * L : -0.98f * L, 0};
    case 1:
    case 5:
      return p.x * 2373 / 4352 < p.y ? SPoint{-0.7f * L, 0.7f * L} : SPoint{0.7f * L, -0.7f * L};
    case 2:
    case 6:
      return {0, p.y >= 1186 ? 0.98f * L : -0.98f * L};
    default:
      return 2373 - p.x * 2373 / 4352 <= p.y ? SPoint{0.7f * L, 0.7f * L} : SPoint{-0.7f * L, -0.7f * L};
  }
}

// The vector's angle scaled to a byte direction and truncated; the cast to uint8_t wraps negative
// values into the top of 0..255, and a non-finite angle gives 0.
uint16_t DirectionByte(float x, float y) {
  const float turns = (std::atan2(x, y) + 0.012271847f) * 40.743664f;
  return std::isfinite(turns) ? static_cast<uint8_t>(static_cast<int32_t>(turns)) : 0;
}

// Clamped before the integer cast so huge values cannot overflow it; NaN and infinities give 0.
int32_t Truncated(float v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1e9f, 1e9f)) : 0; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Records

void CCoastSegment::Save(MemStream& stream) const {
  // Five floats then four links; Load reads the same order.
  for (float v : {midX, midY, dirSin, dirCos, halfLength}) stream.WriteF32(v);
  for (uint16_t v : {prevX, nextX, prevY, nextY}) stream.WriteU16(v);
}

void CCoastSegment::Load(MemStream& stream, uint32_t) {
  for (float* v : {&midX, &midY, &dirSin, &dirCos, &halfLength}) *v = stream.ReadF32();
  for (uint16_t* v : {&prevX, &nextX, &prevY, &nextY}) *v = stream.ReadU16();
}

void SCoastContacts::AddArc(float x0, float y0, float x1, float y1) {
  // Arcs past kMaxArcs are dropped.
  if (arcs >= kMaxArcs) return;
  uint16_t a = DirectionByte(x0, y0), b = DirectionByte(x1, y1);
  // The shorter way round.
  if (static_cast<uint8_t>(b - a) > 128) std::swap(a, b);
  // b is lifted by a turn when below a, so every stored arc has from ≤ to.
  if (b < a) b = static_cast<uint16_t>(b + 256);
  for (int i = arcs - 1; i >= 0; --i) {
    // The earlier arc as it lies nearest to the new one (one turn either way).
    for (int shift : {0, 256, -256}) {
      // An arc stored as 250..260 meets a new 2..20 at shift −256 (−6..4): the union −6..20 is
      // rebased to 250..276 and the old entry removed, and the loop goes on with earlier arcs, so
      // chains of overlaps merge into one.
      const int f = from[i] + shift, t = to[i] + shift;
      if (f > b || t < a) continue;
      const int lo = std::min<int>(a, f), hi = std::max<int>(b, t);
      const int base = ((lo % 256) + 256) % 256;
      a = static_cast<uint16_t>(base);
      // A merged arc spans at most one turn.
      b = static_cast<uint16_t>(std::min(base + (hi - lo), base + 255));
      for (int k = i; k + 1 < arcs; ++k) {
        from[k] = from[k + 1];
        to[k] = to[k + 1];
      }
      --arcs;
      break;
    }
  }
  from[arcs] = a;
  to[arcs] = b;
  ++arcs;
}

// ---------------------------------------------------------------------------------------
// Building

CCoastLine::CCoastLine() : m_Pool(kGrowBy) {}

const CCoastSegment* CCoastLine::GetSegment(uint16_t index) const { return IsSegment(index) ? m_Pool.Get(index) : nullptr; }

// Any slot below the pool's capacity counts, used or not.
bool CCoastLine::IsSegment(uint16_t index) const { return index < m_Pool.GetCapacity(); }

uint32_t CCoastLine::GetSegmentCount() const {
  uint32_t n = 0;
  // Counting stops past the capacity, so a used list that returns to itself cannot run forever.
  for (uint16_t i = m_Pool.First(); i != kNone && n <= m_Pool.GetCapacity(); i = m_Pool.Next(i)) ++n;
  return n;
}

std::vector<uint16_t> CCoastLine::CreationOrder() const {
  std::vector<uint16_t> order;
  for (uint16_t i = m_Pool.First(); i != kNone && order.size() <= m_Pool.GetCapacity(); i = m_Pool.Next(i))
    order.push_back(i);
  // The pool's used list, walked from First, reversed; BuildOrders sorts it stably, so segments
  // with equal middles keep this order.
  std::reverse(order.begin(), order.end());
  return order;
}

void CCoastLine::AddSegment(float x0, float y0, float x1, float y1) {
  // Non-finite ends add nothing.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Too long in x or y: the first half is added (split further by the recursion) and the loop goes
  // on with the second, so pieces come out in order from the first end; an extent of 2.5 ×
  // kMaxExtent gives four pieces of 0.625 × kMaxExtent.
  while (Truncated(std::fabs(x0 - x1)) > kMaxExtent || Truncated(std::fabs(y0 - y1)) > kMaxExtent) {
    // A full pool takes nothing more: stop splitting.
    if (m_Pool.GetCapacity() >= SimuArrayBase::kMaxCapacity && m_Pool.GetFreeHead() >= m_Pool.GetCapacity()) return;
    const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    AddSegment(x0, y0, mx, my);
    x0 = mx;
    y0 = my;
  }
  const uint16_t index = m_Pool.Insert();
  // No slot: the piece is dropped.
  if (index == SimuArrayBase::kNoSlot) return;
  CCoastSegment& s = *m_Pool.Get(index);
  const float dx = x1 - x0, dy = y1 - y0;
  // atan2(dx, dy) makes dirSin the x share and dirCos the y share of the direction; a zero-length
  // piece gets sin 0, cos 1 and half length 0.
  const float angle = std::atan2(dx, dy);
  s.midX = (x0 + x1) / 2;
  s.midY = (y0 + y1) / 2;
  s.dirSin = std::sin(angle);
  s.dirCos = std::cos(angle);
  s.halfLength = std::sqrt(dx * dx + dy * dy) / 2;
  // The prev links point at the piece added before; BuildOrders rewrites all four links.
  s.prevX = s.prevY = m_uLast;
  s.nextX = s.nextY = kNone;
  m_uLast = index;
}

void CCoastLine::Build(const float* vertices, uint32_t stride, uint32_t count, float offsetX, float offsetY,
                       uint8_t direction) {
  m_uHarbourDirection = direction;
  // Without vertices, with fewer than two, or with a stride too short for a third float, only the
  // orders are rebuilt over what the pool holds.
  if (!vertices || count < 2 || stride < 3) {
    BuildOrders();
    return;
  }
  const float yOffset = -offsetY * 3842.0f / 2373.0f;
  const auto vertex = [&](uint32_t i) {
    const float* v = vertices + size_t{i} * stride;
    // A vertex gives its first and third floats as x and y, shifted by the offsets.
    return SPoint{offsetX + v[0], yOffset + v[2]};
  };
  const float(&corner)[2] = kCorners[direction & 7];
  const SPoint p0 = vertex(0), p1 = vertex(1);
  // The line starts at whichever of the first two vertices lies nearer the harbour direction's
  // corner.
  const SPoint start = DistanceSq(p1, corner) < DistanceSq(p0, corner) ? p1 : p0;
  SPoint step = LeadStep(start, direction);
  // Lead-in: 11 steps ending at the start, added from the far end inwards.
  for (int t = 10; t >= 0; --t)
    AddSegment(start.x + (t + 1) * step.x, start.y + (t + 1) * step.y, start.x + t * step.x, start.y + t * step.y);
  SPoint previous = start;
  // From each full group of six vertices the one of its fifth and sixth nearer the corner joins
  // the line; 20 vertices give groups 0..2, as a fourth would need index 23.
  for (uint32_t g = 0; g <= (count - 1) / 6 && 6 * g + 5 < count; ++g) {
    const SPoint a = vertex(6 * g + 4), b = vertex(6 * g + 5);
    const SPoint q = DistanceSq(b, corner) < DistanceSq(a, corner) ? b : a;
    AddSegment(previous.x, previous.y, q.x, q.y);
    previous = q;
  }
  step = LeadStep(previous, direction);
  // Lead-out: 10 steps on from the last point.
  for (int i = 0; i < 10; ++i) {
    AddSegment(previous.x, previous.y, previous.x + step.x, previous.y + step.y);
    previous = {previous.x + step.x, previous.y + step.y};
  }
  BuildOrders();
}

void CCoastLine::BuildOrders() {
  const std::vector<uint16_t> created = CreationOrder();
  // Neighbours swapped until none is out of order keep equal middles in creation order.
  const auto link = [&](float CCoastSegment::*key, uint16_t CCoastSegment::*prev, uint16_t CCoastSegment::*next,
                        uint16_t& cursor) {
    std::vector<uint16_t> order = created;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint16_t a, uint16_t b) { return m_Pool.Get(a)->*key < m_Pool.Get(b)->*key; });
    for (size_t i = 0; i < order.size(); ++i) {
      CCoastSegment& s = *m_Pool.Get(order[i]);
      s.*prev = i > 0 ? order[i - 1] : kNone;
      s.*next = i + 1 < order.size() ? order[i + 1] : kNone;
    }
    cursor = kNone;
    if (order.empty()) return;
    // The cursor is the first segment in sorted order whose middle is not below halfway between
    // the smallest and largest: middles 0, 10 and 40 put it on the 40 one.
    const float mean = (m_Pool.Get(order.front())->*key + m_Pool.Get(order.back())->*key) / 2;
    for (uint16_t i : order)
      if (!(m_Pool.Get(i)->*key < mean)) {
        cursor = i;
        break;
      }
  };
  link(&CCoastSegment::midX, &CCoastSegment::prevX, &CCoastSegment::nextX, m_uXCursor);
  link(&CCoastSegment::midY, &CCoastSegment::prevY, &CCoastSegment::nextY, m_uYCursor);
  // The next AddSegment links to no segment of this build.
  m_uLast = kNone;
}

// ---------------------------------------------------------------------------------------
// Land

bool CCoastLine::IsOnLand(float x, float y) const {
  const uint8_t d = m_uHarbourDirection;
  // A harbour direction above 7 has no land.
  if (d > 7) return false;
  const bool vertical = d != 2 && d != 6;
  // Vertical rays walk the x order, horizontal ones the y order, with x and y exchanged.
  const float u = vertical ? x : y, v = vertical ? y : x;
  // Crossings count on one side of the point along the other axis: beyond it for directions 0, 1,
  // 2 and 7, at or before it for the rest; an odd count means land.
  const bool towardsMore = d == 0 || d == 1 || d == 7 || d == 2;
  const uint16_t start = vertical ? m_uXCursor : m_uYCursor;
  uint32_t crossings = 0;
  const auto test = [&](const CCoastSegment& s) {
    const float mu = vertical ? s.midX : s.midY, mv = vertical ? s.midY : s.midX;
    const float across = vertical ? s.dirSin : s.dirCos, along = vertical ? s.dirCos : s.dirSin;
    // A segment parallel to the ray never crosses it and would divide by 0 below.
    if (across == 0) return;
    const float half = std::fabs(s.halfLength * across);
    // The half-open span counts a point on an end shared by two segments once.
    if (!(u >= mu - half && u < mu + half)) return;
    const float at = mv + (u - mu) / across * along;
    if (towardsMore ? at > v : at <= v) ++crossings;
  };
  const uint32_t limit = m_Pool.GetCapacity();
  uint32_t steps = 0;
  for (uint16_t i = start; IsSegment(i) && steps++ <= limit;) {
    const CCoastSegment& s = *m_Pool.Get(i);
    // Pieces made by AddSegment span at most kMaxExtent along the axis, so once a middle lies that
    // far below the point none further down can reach it; the upward walk stops the same way.
    if ((vertical ? s.midX : s.midY) + kMaxExtent < u) break;
    test(s);
    i = vertical ? s.prevX : s.prevY;
  }
  if (IsSegment(start)) {
    const CCoastSegment& first = *m_Pool.Get(start);
    steps = 0;
    for (uint16_t i = vertical ? first.nextX : first.nextY; IsSegment(i) && steps++ <= limit;) {
      const CCoastSegment& s = *m_Pool.Get(i);
      if ((vertical ? s.midX : s.midY) - kMaxExtent > u) break;
      test(s);
      i = vertical ? s.nextX : s.nextY;
    }
  }
  return (crossings & 1) != 0;
}

// ---------------------------------------------------------------------------------------
// Ships

uint16_t CCoastLine::Nearest(uint16_t cursor, float v, bool alongX) const {
  // An invalid cursor starts from the order's middle cursor; with no segments kNone comes back.
  if (!IsSegment(cursor)) cursor = alongX ? m_uXCursor : m_uYCursor;
  if (!IsSegment(cursor)) return kNone;
  const auto key = [&](uint16_t i) { return std::fabs((alongX ? m_Pool.Get(i)->midX : m_Pool.Get(i)->midY) - v); };
  const uint32_t limit = m_Pool.GetCapacity();
  for (uint32_t steps = 0; steps < limit; ++steps) {
    const CCoastSegment& s = *m_Pool.Get(cursor);
    const float mid = alongX ? s.midX : s.midY;
    const uint16_t next = mid < v ? (alongX ? s.nextX : s.nextY) : (alongX ? s.prevX : s.prevY);
    // On while the distance does not grow: a straight stretch of coast is a run of pieces with
    // one middle, and the piece beside the ship may lie past it.
    if (!IsSegment(next) || key(next) > key(cursor)) break;
    cursor = next;
  }
  return cursor;
}

void CCoastLine::Collide(CShipLocal& ship, uint16_t& xCursor, uint16_t& yCursor) const {
  const float w = NShipGeometry::Of(ship.GetShipType()).length;
  SCoastContacts contacts;
  // A segment reached in both orders is handled once.
  std::vector<bool> handled(m_Pool.GetCapacity(), false);
  // The cursors are updated in place, so the next tick starts its search near the ship.
  xCursor = Nearest(xCursor, ship.GetX(), true);
  yCursor = Nearest(yCursor, ship.GetY(), false);
  const uint32_t limit = m_Pool.GetCapacity();
  const auto walk = [&](uint16_t start, bool alongX, bool up) {
    const int32_t centre = Truncated(alongX ? ship.GetX() : ship.GetY());
    uint32_t steps = 0;
    for (uint16_t i = start; IsSegment(i) && steps++ <= limit;) {
      const CCoastSegment& s = *m_Pool.Get(i);
      // A walk stops once a truncated middle lies more than 299 units from the ship along the
      // order.
      if (std::abs(centre - Truncated(alongX ? s.midX : s.midY)) > kReach) break;
      if (!handled[i]) {
        handled[i] = true;
        Handle(contacts, ship, i, w);
      }
      i = up ? (alongX ? s.nextX : s.nextY) : (alongX ? s.prevX : s.prevY);
    }
  };
  if (IsSegment(xCursor)) {
    walk(xCursor, true, true);
    // The downward walk starts one before the cursor, which the upward walk already took.
    walk(m_Pool.Get(xCursor)->prevX, true, false);
  }
  if (IsSegment(yCursor)) {
    walk(yCursor, false, true);
    walk(m_Pool.Get(yCursor)->prevY, false, false);
  }
  Apply(contacts, ship);
}

void CCoastLine::Handle(SCoastContacts& contacts, CShipLocal& ship, uint16_t segment, float hullLength) const {
  if (!IsSegment(segment)) return;
  const CCoastSegment& s = *m_Pool.Get(segment);
  const float u = hullLength / 2;
  const float sx = ship.GetX(), sy = ship.GetY();
  // h is the ship's signed distance across the segment, a its position along it from the middle.
  const float h = (sx - s.midX) * s.dirCos - (sy - s.midY) * s.dirSin;
  const float a = (sy - s.midY) * s.dirCos + (sx - s.midX) * s.dirSin;
  const float m = s.halfLength + std::fabs(h) / 2;
  // The window along widens by half the distance across; beyond four half hull lengths across
  // nothing happens.
  if (!(-m < a && a < m) || !(std::fabs(h) < 4 * u)) return;
  // The arc runs between the segment's ends, lengthened by a quarter hull length and moved u
  // towards the ship's side, seen from the ship.
  const float v = u / 2 + s.halfLength, o = h < 0 ? -u : u;
  const float e0x = s.midX + v * s.dirSin + o * s.dirCos, e0y = s.midY + v * s.dirCos - o * s.dirSin;
  const float e1x = s.midX - v * s.dirSin + o * s.dirCos, e1y = s.midY - v * s.dirCos - o * s.dirSin;
  contacts.AddArc(e0x - sx, e0y - sy, e1x - sx, e1y - sy);
  // Closer than half the hull length: the ship is nudged out along the normal by u − |h|, so u 20
  // and h −15 move it 5 units to h −20; the grounding sound only plays for a ship whose bump count
  // is 0.
  if (std::fabs(h) < u) {
    contacts.factor = 1.0f;
    contacts.overlap = true;
    if (ship.Body().bumpCount == 0) contacts.sound = true;
    const float out = h < 0 ? -(u - std::fabs(h)) : u - std::fabs(h);
    ship.Body().Nudge(out * s.dirCos, -out * s.dirSin, 0);
  } else if (ship.GetState() == SEASHIP_PLAYER) {
    // A player's ship nearby is slowed by (|h| − 1.5u)/u: u 20 and h 40 give 0.5.
    ship.Body().SlowBy((std::fabs(h) - 1.5f * u) / u);
  } else {
    // A computer ship's factor takes the largest 1 − |h|/(3u): h 30 and u 20 give 0.5; from 3u on
    // this is 0 or below.
    contacts.factor = std::max(contacts.factor, std::min(1.0f, 1 - std::fabs(h) / (3 * u)));
  }
}

void CCoastLine::Apply(const SCoastContacts& contacts, CShipLocal& ship) {
  // Each arc becomes an avoidance centred mid-arc (the byte wraps past 255), its half-width half
  // the span rounded up for the first arc and 3 more for the rest: span 10 gives 5 and 8. Only the
  // first arc carries the overlap flag.
  for (int i = 0; i < contacts.arcs; ++i) {
    const uint32_t span = contacts.to[i] - contacts.from[i];
    const auto centre = static_cast<uint8_t>((contacts.from[i] + contacts.to[i]) / 2);
    const uint32_t half = (span + (i == 0 ? 1 : 7)) / 2;
    ship.AddAvoidance(centre, static_cast<uint8_t>(std::min<uint32_t>(half, 255)), i == 0 && contacts.overlap);
  }
  // Pushed back by 0.3 of the ship's speed times the contact factor.
  ship.Body().Push(ship.Body().speed * contacts.factor * -0.3f, 0);
  const CSoundAnchor* anchor = ship.GetSoundAnchor();
  if (contacts.sound && anchor) NSeaBattleSound::PlayGrounding(*anchor, ship.GetX(), ship.GetY());
}

// ---------------------------------------------------------------------------------------
// Saving

void CCoastLine::Save(MemStream& stream) const {
  m_Pool.Save(stream);
  stream.WriteU16(m_uXCursor);
  stream.WriteU16(m_uYCursor);
  stream.WriteU8(m_uHarbourDirection);
}

void CCoastLine::Load(MemStream& stream, uint32_t version) {
  using namespace NSeaBattleLoad;
  // Every link must be kNone or within the capacity and be named back by the segment it names.
  m_Pool.Load(stream, version, [this](const std::vector<uint8_t>&) {
    const uint16_t capacity = m_Pool.GetCapacity();
    const auto inPool = [capacity](uint16_t i) { return i == kNone || i < capacity; };
    for (int axis = 0; axis < 2; ++axis) {
      uint16_t CCoastSegment::*prev = axis == 0 ? &CCoastSegment::prevX : &CCoastSegment::prevY;
      uint16_t CCoastSegment::*next = axis == 0 ? &CCoastSegment::nextX : &CCoastSegment::nextY;
      for (uint16_t i = 0; i < capacity; ++i) {
        const CCoastSegment& s = *m_Pool.Get(i);
        if (!inPool(s.*prev) || !inPool(s.*next)) throw CLoadExeption(kCoastSource, kLineCoastOrder);
        if (s.*next != kNone && m_Pool.Get(s.*next)->*prev != i) throw CLoadExeption(kCoastSource, kLineCoastOrder);
        if (s.*prev != kNone && m_Pool.Get(s.*prev)->*next != i) throw CLoadExeption(kCoastSource, kLineCoastOrder);
      }
      // Links that name each other back form paths and circles; a circle has no start.
      std::vector<bool> seen(capacity, false);
      // Paths are walked from each slot without a prev link; a slot none reaches lies on a circle
      // and is refused, checked for every slot up to the capacity.
      for (uint16_t i = 0; i < capacity; ++i) {
        if (m_Pool.Get(i)->*prev != kNone) continue;
        for (uint16_t k = i; k != kNone && !seen[k]; k = m_Pool.Get(k)->*next) seen[k] = true;
      }
      for (uint16_t i = 0; i < capacity; ++i)
        if (!seen[i]) throw CLoadExeption(kCoastSource, kLineCoastOrder);
    }
  });
  m_uXCursor = stream.ReadU16();
  m_uYCursor = stream.ReadU16();
  m_uHarbourDirection = stream.ReadU8();
  const uint16_t capacity = m_Pool.GetCapacity();
  // Each cursor must be kNone or within the pool.
  for (uint16_t cursor : {m_uXCursor, m_uYCursor})
    if (cursor != kNone && cursor >= capacity) throw CLoadExeption(kCoastSource, kLineCoastOrder);
  // Later building starts with no previous piece.
  m_uLast = kNone;
}
