/*
 * Keeps the town's streets as a list of straight segments on the house map's cell grid, each along
 * one of four axes. The map's street reference counts follow the segments: Mark runs after a
 * segment is added or grown, and Unmark runs before it is changed or dropped. BuildStreet traces a
 * street cell by cell and cuts it into segments at each turn; ExtendTo and ConnectToStreets use it
 * to join new ground. Validate runs when the map flags streets dirty: it trims or removes segments
 * at blocked cells, routes detours and merges overlapping collinear pieces.
 */
#include "Simulation/Towns/StreetSystem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/BuildingSeams.h"

namespace {
constexpr int32_t kCells = CHouseMap::kCells;
// Step offsets indexed by direction and by the parity of the cell index; each direction d + 4
// undoes d, e.g. direction 1 from an even cell adds 1 and direction 5 from the odd result
// subtracts 1.
constexpr int32_t kSteps[8][2] = {{226, 226}, {1, 227}, {2, 2}, {-225, 1}, {-226, -226}, {-227, -1}, {-2, -2}, {-1, 225}};
// A street never needs more steps than this to cross the map; a trace that takes more is
// going round in circles.
constexpr int32_t kMaxTraceSteps = 4 * (CHouseMap::kRows + CHouseMap::kColumns);

int32_t RowOf(int32_t i) { return i / CHouseMap::kColumns; }
int32_t ColumnOf(int32_t i) { return i % CHouseMap::kColumns; }
// Normalise and IsValid accept an axis-1 segment only when both ends share V, and an axis-3
// segment only when they share U.
int32_t U(int32_t i) { return RowOf(i) + (ColumnOf(i) + 1) / 2; }
int32_t V(int32_t i) { return RowOf(i) - ColumnOf(i) / 2; }
// The fourth cell of a position's pattern.
int32_t Below(int32_t c) { return (c & 1) ? c + 227 : c - 225; }

// The extent of a segment along its axis, in position units.
void Extent(const CStreetSystem::SSegment& s, int32_t& from, int32_t& to) {
  if (s.GetAxis() == 0) {
    from = s.row1;
    to = s.row2;
  } else if (s.GetAxis() == 2) {
    from = s.column1 / 2;
    to = s.column2 / 2;
  } else {
    from = s.column1;
    to = s.column2;
  }
}
}  // namespace

int32_t CStreetSystem::Step(int32_t cell, int32_t direction) { return cell + kSteps[direction & 7][cell & 1]; }

CStreetSystem::SSegment CStreetSystem::Normalise(int32_t a, int32_t b, uint8_t axis) {
  const auto make = [](int32_t first, int32_t second, uint8_t ax) {
    SSegment s;
    s.row1 = static_cast<uint8_t>(RowOf(first));
    s.column1 = static_cast<uint8_t>(ColumnOf(first));
    s.row2 = static_cast<uint8_t>(RowOf(second));
    s.column2 = static_cast<uint8_t>(ColumnOf(second));
    s.flags = ax & 3;
    return s;
  };
  // An end outside the map yields a degenerate segment at the clamped second end; IsValid rejects
  // it because its ends are not strictly ordered.
  if (a < 0 || a >= kCells || b < 0 || b >= kCells) return make(std::clamp(b, 0, kCells - 1), std::clamp(b, 0, kCells - 1), axis);
  if (a == b) return make(a, b, 0);
  const int32_t ra = RowOf(a), rb = RowOf(b), ca = ColumnOf(a), cb = ColumnOf(b);
  // The order of tests fixes the axis: same column gives 0, ordered by row; same row and column
  // parity gives 2, then shared U gives 3 and shared V gives 1, all three ordered by column;
  // anything else is degenerate at b.
  if (ca == cb) return ra < rb ? make(a, b, 0) : make(b, a, 0);
  if (ra == rb && ((ca ^ cb) & 1) == 0) return ca < cb ? make(a, b, 2) : make(b, a, 2);
  if (U(a) == U(b)) return ca < cb ? make(a, b, 3) : make(b, a, 3);
  if (V(a) == V(b)) return ca < cb ? make(a, b, 1) : make(b, a, 1);
  return make(b, b, axis);
}

bool CStreetSystem::IsValid(const SSegment& s) {
  if (s.row1 >= CHouseMap::kRows || s.row2 >= CHouseMap::kRows || s.column1 >= CHouseMap::kColumns ||
      s.column2 >= CHouseMap::kColumns)
    return false;
  const int32_t a = s.First(), b = s.Second();
  switch (s.GetAxis()) {
    case 0: return s.column1 == s.column2 && s.row1 < s.row2;
    case 1: return V(a) == V(b) && s.column1 < s.column2;
    case 2: return s.row1 == s.row2 && ((s.column1 ^ s.column2) & 1) == 0 && s.column1 < s.column2;
    default: return U(a) == U(b) && s.column1 < s.column2;
  }
}

std::vector<int32_t> CStreetSystem::Positions(const SSegment& s) {
  std::vector<int32_t> cells;
  const int32_t second = s.Second();
  int32_t c = s.First();
  // The guard stops after kColumns + 1 positions or when a step leaves the map, so a segment whose
  // ends never meet still ends with a finite list.
  for (int32_t guard = 0; guard <= CHouseMap::kColumns && c >= 0 && c < kCells; ++guard) {
    cells.push_back(c);
    if (c == second) break;
    c = Step(c, s.GetAxis());
  }
  return cells;
}

template <class F>
void CStreetSystem::ForEachMarkedCell(const SSegment& s, F&& f) {
  // The end position contributes its four cells, and each earlier position two or three depending
  // on axis and parity; Unmark must walk exactly these cells, so a segment may change only between
  // an Unmark and a Mark.
  const int32_t p = s.Second();
  for (int32_t c : {p, p + 1, p + 2, Below(p)}) f(c);
  int32_t c = s.First();
  for (int32_t guard = 0; guard <= CHouseMap::kColumns && c != p && c >= 0 && c < kCells; ++guard) {
    const bool odd = (c & 1) != 0;
    switch (s.GetAxis()) {
      case 0:
        f(c);
        f(c + 2);
        f(odd ? c + 1 : c - 225);
        break;
      case 1:
        f(c);
        f(odd ? c + 1 : c - 225);
        break;
      case 2:
        f(c);
        f(c + 1);
        f(odd ? c + 227 : c - 225);
        break;
      default:
        f(c);
        f(odd ? c + 227 : c + 1);
        break;
    }
    c = Step(c, s.GetAxis());
  }
}

void CStreetSystem::Mark(CHouseMap& map, const SSegment& s) const {
  ForEachMarkedCell(s, [&map](int32_t c) { map.AddStreetRef(c); });
}

void CStreetSystem::Unmark(CHouseMap& map, const SSegment& s) const {
  ForEachMarkedCell(s, [&map](int32_t c) { map.RemoveStreetRef(c); });
}

bool CStreetSystem::Blocked(const CHouseMap& map, int32_t c, uint16_t codes) {
  // codes is a bit set over map codes: a position is blocked when any of its four cells has a code
  // whose bit is set.
  for (int32_t cell : {c, c + 1, c + 2, Below(c)})
    if ((codes >> map.GetCode(cell)) & 1) return true;
  return false;
}

bool CStreetSystem::Append(const SSegment& segment) {
  if (m_Segments.size() >= kMaxSegments) return false;
  // Capacity grows by kGrowStep up to kMaxSegments; when the list is full or reserve fails, false
  // is returned and the list is left as it was.
  if (m_Segments.size() >= m_uCapacity) {
    const uint32_t grown = std::min<uint32_t>(m_uCapacity + kGrowStep, kMaxSegments);
    try {
      m_Segments.reserve(grown);
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_uCapacity = grown;
  }
  m_Segments.push_back(segment);
  return true;
}

void CStreetSystem::RemoveAt(size_t index) {
  if (index >= m_Segments.size()) return;
  const size_t last = m_Segments.size() - 1;
  // The last segment fills the hole, so order is not kept; m_Checking follows the segment under
  // check if it was the one moved.
  m_Segments[index] = m_Segments[last];
  m_Segments.pop_back();
  if (m_Checking == last) m_Checking = index;
}

bool CStreetSystem::AddSegmentUnmarked(int32_t a, int32_t b) {
  if (a == b) return false;
  const SSegment s = Normalise(a, b);
  return IsValid(s) && Append(s);
}

bool CStreetSystem::AddSegment(CHouseMap& map, int32_t a, int32_t b) {
  if (!AddSegmentUnmarked(a, b)) return false;
  // Only a segment that passed Normalise, IsValid and Append is marked.
  Mark(map, m_Segments.back());
  return true;
}

void CStreetSystem::Clear() {
  m_Segments.clear();
  m_uCapacity = 0;
  m_Checking = SIZE_MAX;
}

// ---------------------------------------------------------------------------------------
// Tracing

int32_t CStreetSystem::BuildStreet(CHouseMap& map, int32_t from, int32_t to) {
  // r and g are the remaining U and V distances; their signs pick the preferred direction.
  // Example: r = 2, g = 0 picks 1, each step there lowers r by one, and after two steps the loop
  // ends.
  int32_t r = U(to) - U(from);
  int32_t g = V(from) - V(to);
  int32_t start = from, current = from, previous = -1;
  for (int32_t guard = 0; guard < kMaxTraceSteps; ++guard) {
    int32_t preferred;
    if (r > 0)
      preferred = g < 0 ? 0 : g == 0 ? 1 : 2;
    else if (r < 0)
      preferred = g < 0 ? 6 : g == 0 ? 5 : 4;
    else if (g != 0)
      preferred = g < 0 ? 7 : 3;
    else
      break;
    int32_t chosen = -1;
    // The preferred direction comes first, then one and two away on either side; if all five are
    // blocked the trace stops.
    for (int32_t offset : {0, 1, -1, 2, -2}) {
      const int32_t d = (preferred + offset + 8) & 7;
      if (!Blocked(map, Step(current, d), kTraceBlocked)) {
        chosen = d;
        break;
      }
    }
    if (chosen < 0) break;
    // A turn closes the straight run from start as a segment; the first step never does, since
    // current still equals start.
    if (chosen != previous && current != start) {
      AddSegment(map, start, current);
      start = current;
    }
    previous = chosen;
    current = Step(current, chosen);
    static constexpr int32_t kDr[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static constexpr int32_t kDg[8] = {1, 0, -1, -1, -1, 0, 1, 1};
    // Reaching a cell with streets ends the trace there, and the final run is still added below;
    // the returned cell may fall short of to.
    if (map.HasStreetsAbove(current)) break;
    r += kDr[chosen];
    g += kDg[chosen];
  }
  if (start != current) AddSegment(map, start, current);
  return current;
}

bool CStreetSystem::ExtendTo(CHouseMap& map, uint8_t row, uint8_t column) {
  int32_t target = CHouseMap::IndexOf(row, column);
  if (!CHouseMap::InMap(target) || map.HasStreet(target) || !map.FindMarginRun(target)) return false;
  int32_t gate = -1, best = 0;
  for (uint32_t i = 0; i < 2; ++i) {
    const SMapPos pos = map.GetGate(i);
    if (!pos.IsSet()) continue;
    const int32_t g = pos.Index();
    // The nearer gate by |ΔU| + |ΔV| is used; on a tie the first gate is kept.
    const int32_t distance = std::abs(U(g) - U(target)) + std::abs(V(g) - V(target));
    if (gate < 0 || distance < best) {
      gate = g;
      best = distance;
    }
  }
  if (gate < 0) return false;
  const bool odd = (gate & 1) != 0;
  int32_t start = gate;
  // The street starts at the first gate neighbour without a street, using parity-dependent
  // offsets; with none, or one outside the map, it starts at the gate.
  if (!map.HasStreet(gate + 226))
    start = odd ? gate + 451 : gate + 225;
  else if (!map.HasStreet(gate - 227))
    start = odd ? gate - 227 : gate - 453;
  else if (!map.HasStreet(gate + 219))
    start = odd ? gate + 445 : gate + 219;
  else if (!map.HasStreet(gate - 233))
    start = odd ? gate - 233 : gate - 459;
  if (!CHouseMap::InMap(start)) start = gate;
  BuildStreet(map, start, target);
  return true;
}

void CStreetSystem::ConnectToStreets(CHouseMap& map, int32_t s, bool flag) {
  const auto open = [&map](int32_t c) {
    // A position is open only within this index range and when all four of its cells have codes in
    // kConnectOpen.
    if (c < 0 || c > 28702) return false;
    for (int32_t cell : {c, c + 1, c + 2, Below(c)})
      if (!((kConnectOpen >> map.GetCode(cell)) & 1)) return false;
    return true;
  };
  if (!open(s)) return;
  const auto upRight = [](int32_t c) { return CHouseMap::UpRight(c); };
  const auto downRight = [](int32_t c) { return CHouseMap::DownRight(c); };
  const auto downLeft = [](int32_t c) { return CHouseMap::DownLeft(c); };
  using FStep = int32_t (*)(int32_t);
  const FStep directions[2][2] = {
      {flag ? FStep(upRight) : FStep(downRight), flag ? FStep(downRight) : FStep(downLeft)},
      {flag ? FStep(downRight) : FStep(downLeft), flag ? FStep(upRight) : FStep(downRight)},
  };
  // Both direction pairs are tried, and each may build its own connection; flag chooses which
  // diagonal steps serve as main and side.
  for (const auto& direction : directions) {
    const FStep main = direction[0], side = direction[1];
    int32_t m = s;
    for (int32_t j = 0; j <= 7; ++j) {
      m = main(m);
      if (!open(m)) break;
      if (map.HasStreetsAbove(m)) {
        BuildStreet(map, s, m);
        break;
      }
      bool done = false;
      int32_t x = side(m);
      for (int32_t k = 1; open(x); ++k) {
        // The side walk builds main then side once it has gone max(j, 1) steps or meets streets;
        // on the first main step (j = 0) one open side step suffices.
        if (k >= std::max(j, 1) || map.HasStreetsAbove(x)) {
          BuildStreet(map, s, m);
          BuildStreet(map, m, x);
          done = true;
          break;
        }
        x = side(x);
      }
      if (done) break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Checking

void CStreetSystem::Validate(CHouseMap& map) {
  // Nothing is checked until the map flags its streets dirty, and that flag is cleared before
  // checking.
  if (!(map.GetDirty() & CHouseMap::kDirtyStreets)) return;
  map.ClearDirty(CHouseMap::kDirtyStreets);
  size_t i = 0;
  while (i < m_Segments.size()) {
    m_Checking = i;
    const int32_t answer = Check(map);
    // Check can move the checked segment, so its index is read back. Answer 1 rechecks it at the
    // same index; 0 or an invalid result removes it, and the segment swapped into i is checked
    // next.
    i = m_Checking;
    m_Checking = SIZE_MAX;
    if (answer == 1) continue;
    if (answer == 0 || !IsValid(m_Segments[i])) {
      RemoveAt(i);
      continue;
    }
    bool merged = false;
    for (size_t j = 0; j < i; ++j) {
      SSegment& earlier = m_Segments[j];
      const SSegment& self = m_Segments[i];
      // A kept segment overlapping an earlier one on the same line and axis is folded into it:
      // both are unmarked, the earlier is stretched to the extreme ends by column then row,
      // remarked, and this one removed.
      if (earlier.GetAxis() != self.GetAxis() || !SameLine(earlier, self) || !Overlaps(earlier, self)) continue;
      Unmark(map, earlier);
      Unmark(map, self);
      const int32_t ends[4] = {earlier.First(), earlier.Second(), self.First(), self.Second()};
      const int32_t first = *std::min_element(ends, ends + 4, [](int32_t a, int32_t b) { return ColumnOf(a) * 256 + RowOf(a) < ColumnOf(b) * 256 + RowOf(b); });
      const int32_t second = *std::max_element(ends, ends + 4, [](int32_t a, int32_t b) { return ColumnOf(a) * 256 + RowOf(a) < ColumnOf(b) * 256 + RowOf(b); });
      earlier = Normalise(first, second, earlier.GetAxis());
      Mark(map, earlier);
      RemoveAt(i);
      merged = true;
      break;
    }
    if (!merged) ++i;
  }
}

int32_t CStreetSystem::Check(CHouseMap& map) {
  const auto self = [this]() -> SSegment& { return m_Segments[m_Checking]; };
  // Returns 0 to remove, 1 when cut and due for another check, 2 to keep; f and l index the first
  // and last positions still in use.
  if (!IsValid(self())) return 0;
  const uint8_t axis = self().GetAxis();
  const std::vector<int32_t> positions = Positions(self());
  size_t f = 0, l = positions.size() - 1;
  const auto moveFirst = [&](size_t to) {
    Unmark(map, self());
    const SSegment next = Normalise(positions[to], positions[l], axis);
    self() = next;
    // The new form is marked only when it spans more than one position; a single-position form
    // stays unmarked until Validate removes it.
    if (to < l) Mark(map, next);
  };
  const auto moveSecond = [&](size_t to) {
    Unmark(map, self());
    const SSegment next = Normalise(positions[f], positions[to], axis);
    self() = next;
    if (f < to) Mark(map, next);
  };
  // Blocked positions are trimmed off each end, axis 3 starting with the far end; a trimmed far
  // end is rejoined by a detour on diagonal axes, otherwise by ConnectToStreets.
  const auto cutFirst = [&] {
    while (Blocked(map, positions[f], kCheckBlocked)) {
      moveFirst(++f);
      if (f == l) return false;
    }
    return true;
  };
  const auto cutSecond = [&] {
    bool moved = false;
    while (Blocked(map, positions[l], kCheckBlocked)) {
      moveSecond(--l);
      moved = true;
      if (l == f) return false;
    }
    if (moved) {
      if (axis == 1 || axis == 3)
        TraceDetour(map, positions[l], axis);
      else
        ConnectToStreets(map, positions[l], axis == 2);
    }
    return true;
  };
  if (axis == 3) {
    if (!cutSecond() || !cutFirst()) return 0;
  } else {
    if (!cutFirst() || !cutSecond()) return 0;
  }

  // On diagonal axes only the first blocked inner position is handled. The part after it stays as
  // this segment, and the part before becomes a new one if it spans more than one position. A
  // detour then starts just before the block.
  if (axis == 1 || axis == 3) {
    for (size_t k = f + 1; k < l; ++k) {
      if (!Blocked(map, positions[k], kCheckBlocked)) continue;
      Unmark(map, self());
      const SSegment rest = Normalise(positions[k + 1], positions[l], axis);
      self() = rest;
      if (k + 1 < l) Mark(map, rest);
      if (k - 1 > f) AddSegment(map, positions[f], positions[k - 1]);
      TraceDetour(map, positions[k - 1], axis);
      return 1;
    }
    return 2;
  }

  // On axes 0 and 2 each blocked run is cut out in one pass: q is the last open position before
  // the run and f to q becomes a new segment. When the run ends, ConnectToStreets rejoins from q;
  // a run reaching l returns 0.
  bool run = false;
  size_t q = f;
  for (size_t k = f + 1; k <= l; ++k) {
    if (Blocked(map, positions[k], kCheckBlocked)) {
      if (!run) {
        run = true;
        q = k - 1;
        Unmark(map, self());
        self() = Normalise(positions[k], positions[l], axis);
        if (q > f) AddSegment(map, positions[f], positions[q]);
      } else {
        Unmark(map, self());
      }
      if (k == l) {
        ConnectToStreets(map, positions[q], axis == 2);
        return 0;
      }
      self() = Normalise(positions[k + 1], positions[l], axis);
      if (k + 1 < l) Mark(map, self());
    } else if (run) {
      run = false;
      f = k;
      ConnectToStreets(map, positions[q], axis == 2);
    }
  }
  return 2;
}

bool CStreetSystem::SameLine(const SSegment& a, const SSegment& b) {
  switch (a.GetAxis()) {
    case 0: return a.column1 == b.column1;
    case 1: return V(a.First()) == V(b.First());
    case 2: return a.row1 == b.row1 && ((a.column1 ^ b.column1) & 1) == 0;
    default: return U(a.First()) == U(b.First());
  }
}

bool CStreetSystem::Overlaps(const SSegment& a, const SSegment& b) {
  int32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  Extent(a, a0, a1);
  Extent(b, b0, b1);
  // Bounds compare inclusively, so segments that only touch at an end overlap; both must share an
  // axis for the units to agree.
  return a0 <= b1 && b0 <= a1;
}

void CStreetSystem::TraceDetour(CHouseMap& map, int32_t a, uint8_t axis) {
  const int32_t forward = axis;
  struct SSide {
    std::vector<SSegment> segments;
    int32_t steps = 0;
  };
  const auto walk = [&](int32_t out, int32_t back) {
    SSide side;
    const auto open = [&](int32_t h, int32_t d) { return !Blocked(map, Step(h, d), kCheckBlocked); };
    const auto close = [&](int32_t g, int32_t h) {
      if (g != h) side.segments.push_back(Normalise(g, h));
    };
    // balance counts out moves minus back moves, and the walk ends when a move leaves it at 0 or
    // below; back moves are tried only after three forward moves, and each turn closes a straight
    // piece.
    int32_t h = a, g = a, current = out, balance = 0, forwardMoves = 0;
    for (int32_t guard = 0; guard < kMaxTraceSteps; ++guard) {
      int32_t move;
      if (forwardMoves >= 3 && open(h, back)) {
        move = back;
        --balance;
      } else if (open(h, forward)) {
        move = forward;
        ++forwardMoves;
      } else if (open(h, out)) {
        move = out;
        ++balance;
      } else {
        close(g, h);
        return side;
      }
      ++side.steps;
      if (move != current) {
        close(g, h);
        g = h;
        current = move;
        // A walk that already has 32 pieces and turns again is abandoned with 1000 extra steps
        // when turning back, 100 otherwise.
        if (side.segments.size() >= 32) {
          side.steps += move == back ? 1000 : 100;
          return side;
        }
      }
      h = Step(h, move);
      if (balance <= 0) {
        close(g, h);
        return side;
      }
    }
    close(g, h);
    return side;
  };
  const SSide one = walk((forward + 6) & 7, (forward + 2) & 7);
  const SSide two = walk((forward + 2) & 7, (forward + 6) & 7);
  // The side with fewer steps wins, the first on a tie; its pieces are added last to first,
  // skipping those absorbed or invalid.
  const SSide& chosen = two.steps < one.steps ? two : one;
  for (size_t k = chosen.segments.size(); k-- > 0;) {
    SSegment segment = chosen.segments[k];
    if (MergeDetourSegment(map, segment)) continue;
    if (segment.First() == segment.Second() || !IsValid(segment)) continue;
    if (Append(segment)) Mark(map, segment);
  }
}

bool CStreetSystem::MergeDetourSegment(CHouseMap& map, SSegment& segment) {
  const uint8_t axis = segment.GetAxis();
  if ((axis != 1 && axis != 3) || !IsValid(segment)) return false;
  // Scanning from the end means RemoveAt only moves an already-seen segment into j; the segment
  // under check is skipped.
  for (size_t j = m_Segments.size(); j-- > 0;) {
    if (j == m_Checking) continue;
    const SSegment existing = m_Segments[j];
    if (existing.GetAxis() != axis || !SameLine(existing, segment) || !Overlaps(existing, segment)) continue;
    // A piece fully covered by an existing one is dropped; otherwise it grows to the union and the
    // existing segment is removed.
    if (existing.column1 <= segment.column1 && existing.column2 >= segment.column2) return true;
    const int32_t first = existing.column1 < segment.column1 ? existing.First() : segment.First();
    const int32_t second = existing.column2 > segment.column2 ? existing.Second() : segment.Second();
    segment = Normalise(first, second, axis);
    Unmark(map, existing);
    RemoveAt(j);
  }
  return false;
}

void CStreetSystem::ShowAll(ITownView& view) const {
  for (const SSegment& s : m_Segments) Show(view, s);
}

void CStreetSystem::Show(ITownView& view, const SSegment& s) const {
  view.AddStreetSegment(s.row1, s.column1, s.row2, s.column2);
}

// ---------------------------------------------------------------------------------------
// Save form

void CStreetSystem::Save(MemStream& stream) const {
  // The count is written as 16 bits, then each segment as five bytes in field order.
  stream.WriteU16(static_cast<uint16_t>(m_Segments.size()));
  for (const SSegment& s : m_Segments) {
    stream.WriteU8(s.row1);
    stream.WriteU8(s.column1);
    stream.WriteU8(s.row2);
    stream.WriteU8(s.column2);
    stream.WriteU8(s.flags);
  }
}

void CStreetSystem::Load(MemStream& stream) {
  const uint16_t count = stream.ReadU16();
  // The segments must be there before room is made for them.
  stream.CheckSize(size_t{count} * 5);
  // Room for a fifth more than the count but at least kMinCapacity: 100 segments reserve 120, and
  // fewer than 20 use kMinCapacity.
  const uint32_t capacity = count >= 20 ? std::max<uint32_t>(count + count / 5, kMinCapacity) : kMinCapacity;
  std::vector<SSegment> segments;
  try {
    segments.reserve(capacity);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoSegments);
  }
  for (uint16_t i = 0; i < count; ++i) {
    SSegment s;
    s.row1 = stream.ReadU8();
    s.column1 = stream.ReadU8();
    s.row2 = stream.ReadU8();
    s.column2 = stream.ReadU8();
    s.flags = stream.ReadU8();
    segments.push_back(s);
  }
  // The member is replaced only after every record is read, so a read that throws leaves the
  // previous segments in place.
  m_Segments = std::move(segments);
  m_uCapacity = capacity;
  m_Checking = SIZE_MAX;
}
