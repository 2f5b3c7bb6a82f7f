#include "LineRule.h"

#include "NavFiles.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/NavLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace navgen {

CJunctionTable::CJunctionTable(int cols, int rows, int shift)
    : m_Cols(cols), m_Rows(rows), m_Stride((cols * rows + 7) >> 3), m_Shift(shift),
      m_Bits(size_t(cols) * rows * m_Stride, 0)
{
    if (cols <= 0 || rows <= 0 || cols > 255 || rows > 255)
        throw std::invalid_argument("CJunctionTable: bad block counts");
}

CJunctionTable CJunctionTable::AllOpen(int width, int height, int shift)
{
    CJunctionTable t(width >> shift, height >> shift, shift);
    std::fill(t.m_Bits.begin(), t.m_Bits.end(), uint8_t(0xFF));
    return t;
}

void CJunctionTable::Set(int blockA, int blockB, bool open)
{
    uint8_t& byte = m_Bits[size_t(blockA) * m_Stride + (blockB >> 3)];
    const uint8_t bit = uint8_t(1u << (blockB & 7));
    byte = open ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

bool IsLineClear(const CNavGrid& grid, SCell a, SCell b, int margin)
{
    const bool steep = std::abs(b.x - a.x) < std::abs(b.y - a.y);
    auto land = [&](int cx, int cy, int, int) {
        for (int o = -margin; o <= margin; ++o) {
            const int x = steep ? cx + o : cx, y = steep ? cy : cy + o;
            if (grid.Inside(x, y) && grid.IsLand(x, y))
                return true;
        }
        return false;
    };
    return NNavLine::Walk(a.x, a.y, b.x, b.y, land) && NNavLine::Walk(b.x, b.y, a.x, a.y, land);
}

namespace {

struct SRect {
    int x0, y0, x1, y1; // inclusive
    bool Single() const { return x0 == x1 && y0 == y1; }
    SCell Centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

int AbsMin(int lo, int hi) { return (lo <= 0 && hi >= 0) ? 0 : std::min(std::abs(lo), std::abs(hi)); }
int AbsMax(int lo, int hi) { return std::max(std::abs(lo), std::abs(hi)); }

struct SSpan {
    int lo, hi; // inclusive
};

// Range of the minor coordinate (in cells, as real numbers) that any line of the family
// can have on major-axis line `m`. The game's position is the ideal line through the
// cell middles, off by less than n / 65536 < 0.02 cells from the truncated step.
void MinorRange(int m, SSpan aMaj, SSpan bMaj, SSpan aMin, SSpan bMin, double& lo, double& hi)
{
    double tMin = 1e9, tMax = -1e9;
    for (int am : {aMaj.lo, aMaj.hi})
        for (int bm : {bMaj.lo, bMaj.hi}) {
            const double t = double(m - am) / double(bm - am);
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
    lo = 1e9;
    hi = -1e9;
    for (int an : {aMin.lo, aMin.hi})
        for (int bn : {bMin.lo, bMin.hi})
            for (double t : {tMin, tMax}) {
                const double v = an + 0.5 + t * (bn - an);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
}

// For a family whose lines all step along the same major axis in the same direction:
// true when some major-axis line strictly between the two rectangles is land across
// every cell any line of the family could touch there, so that every line is blocked.
bool WallBetween(const CNavGrid& grid, bool steep, SSpan aMaj, SSpan aMin, SSpan bMaj, SSpan bMin)
{
    constexpr double margin = 0.025;
    const int step = bMaj.lo > aMaj.hi ? 1 : -1;
    const int from = step > 0 ? aMaj.hi + 1 : aMaj.lo - 1;
    const int to = step > 0 ? bMaj.lo - 1 : bMaj.hi + 1;
    for (int m = from; step > 0 ? m <= to : m >= to; m += step) {
        double lo1, hi1, lo2, hi2;
        MinorRange(m, aMaj, bMaj, aMin, bMin, lo1, hi1);
        MinorRange(m - step, aMaj, bMaj, aMin, bMin, lo2, hi2); // where the previous step was
        const int lo = int(std::floor(std::min(lo1, lo2) - margin));
        const int hi = int(std::floor(std::max(hi1, hi2) + margin));
        if (steep ? grid.RowAllLand(m, lo, hi) : grid.ColAllLand(m, lo, hi))
            return true;
    }
    return false;
}

// True when every line from a to b is provably blocked by a single wall.
bool AllBlocked(const CNavGrid& grid, const SRect& a, const SRect& b)
{
    const int dxLo = b.x0 - a.x1, dxHi = b.x1 - a.x0;
    const int dyLo = b.y0 - a.y1, dyHi = b.y1 - a.y0;
    const SSpan ax{a.x0, a.x1}, ay{a.y0, a.y1}, bx{b.x0, b.x1}, by{b.y0, b.y1};
    if (AbsMax(dxLo, dxHi) < AbsMin(dyLo, dyHi)) // every line steep, all the same way in y
        return WallBetween(grid, true, ay, ax, by, bx);
    if (AbsMin(dxLo, dxHi) > 0 && AbsMin(dxLo, dxHi) >= AbsMax(dyLo, dyHi)) // every line flat
        return WallBetween(grid, false, ax, ay, bx, by);
    return false;
}

// Shrinks a rectangle to the bounding box of its water cells; false when it has none.
bool ShrinkToWater(const CNavGrid& grid, SRect& r)
{
    if (grid.WaterIn(r.x0, r.y0, r.x1, r.y1) == 0)
        return false;
    auto firstWith = [](int lo, int hi, auto&& hasUpTo) { // smallest k in [lo, hi] with hasUpTo(k)
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (hasUpTo(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    auto lastWith = [](int lo, int hi, auto&& hasFrom) { // largest k in [lo, hi] with hasFrom(k)
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (hasFrom(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    const SRect o = r;
    r.y0 = firstWith(o.y0, o.y1, [&](int k) { return grid.WaterIn(o.x0, o.y0, o.x1, k) > 0; });
    r.y1 = lastWith(r.y0, o.y1, [&](int k) { return grid.WaterIn(o.x0, k, o.x1, o.y1) > 0; });
    r.x0 = firstWith(o.x0, o.x1, [&](int k) { return grid.WaterIn(o.x0, r.y0, k, r.y1) > 0; });
    r.x1 = lastWith(r.x0, o.x1, [&](int k) { return grid.WaterIn(k, r.y0, o.x1, r.y1) > 0; });
    return true;
}

// Branch and bound over pairs of sub-rectangles: true as soon as one free line between
// water cells is found, false once every such line is proven blocked; true when the
// budget runs out.
bool AnyLineFree(const CNavGrid& grid, const CNavData& lines, SRect a, SRect b, int& budget)
{
    if (--budget < 0)
        return true;
    if (!ShrinkToWater(grid, a) || !ShrinkToWater(grid, b))
        return false;
    const int gapX = std::max({0, a.x0 - b.x1, b.x0 - a.x1});
    const int gapY = std::max({0, a.y0 - b.y1, b.y0 - a.y1});
    if (gapX <= 1 && gapY <= 1)
        return true; // some pair of cells touches; the rule never blocks those
    if (AllBlocked(grid, a, b))
        return false;
    if (a.Single() && b.Single())
        return lines.IsLineFree(ToGame(a.Centre()), ToGame(b.Centre()));
    if (!grid.IsLand(a.Centre()) && !grid.IsLand(b.Centre()) && lines.IsLineFree(ToGame(a.Centre()), ToGame(b.Centre())))
        return true;
    const int aSize = std::max(a.x1 - a.x0, a.y1 - a.y0);
    const int bSize = std::max(b.x1 - b.x0, b.y1 - b.y0);
    const bool splitA = aSize >= bSize;
    const SRect& r = splitA ? a : b;
    SRect h1 = r, h2 = r;
    if (r.x1 - r.x0 >= r.y1 - r.y0) {
        const int mid = (r.x0 + r.x1) / 2;
        h1.x1 = mid;
        h2.x0 = mid + 1;
    } else {
        const int mid = (r.y0 + r.y1) / 2;
        h1.y1 = mid;
        h2.y0 = mid + 1;
    }
    if (splitA)
        return AnyLineFree(grid, lines, h1, b, budget) || AnyLineFree(grid, lines, h2, b, budget);
    return AnyLineFree(grid, lines, a, h1, budget) || AnyLineFree(grid, lines, a, h2, budget);
}

} // namespace

CJunctionTable BuildJunctionTable(const CNavGrid& grid, int shift, int budget, int threads, SJunctionStats* stats)
{
    const int size = 1 << shift;
    const int cols = grid.Width() >> shift, rows = grid.Height() >> shift;
    if ((cols << shift) != grid.Width() || (rows << shift) != grid.Height())
        throw std::invalid_argument("BuildJunctionTable: the grid is not a whole number of blocks");
    CJunctionTable table(cols, rows, shift);
    // The game's line rule without a junction table: every block open.
    const std::unique_ptr<CNavData> lines = GameNavData(grid, nullptr, nullptr);
    const int blocks = cols * rows;
    // 0 closed, 1 open, 2 open because the budget ran out.
    std::vector<uint8_t> result(size_t(blocks) * blocks, 0);
    std::atomic<int> nextRow{0};
    auto work = [&] {
        for (int i = nextRow++; i < blocks; i = nextRow++) {
            const SRect a{(i % cols) * size, (i / cols) * size, (i % cols) * size + size - 1, (i / cols) * size + size - 1};
            for (int j = 0; j < blocks; ++j) {
                const SRect b{(j % cols) * size, (j / cols) * size, (j % cols) * size + size - 1,
                              (j / cols) * size + size - 1};
                const int ax = i % cols, ay = i / cols, bx = j % cols, by = j / cols;
                if (std::abs(ax - bx) <= 1 && std::abs(ay - by) <= 1) {
                    result[size_t(i) * blocks + j] = 1;
                    continue;
                }
                int left = budget;
                const bool open = AnyLineFree(grid, *lines, a, b, left);
                result[size_t(i) * blocks + j] = open ? (left < 0 ? 2 : 1) : 0;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(threads, 1); ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    SJunctionStats s;
    for (int i = 0; i < blocks; ++i)
        for (int j = 0; j < blocks; ++j) {
            const uint8_t r = result[size_t(i) * blocks + j];
            table.Set(i, j, r != 0);
            (r == 0 ? s.pairsClosed : s.pairsOpen)++;
            if (r == 2)
                s.pairsOverBudget++;
        }
    if (stats)
        *stats = s;
    return table;
}

} // namespace navgen
