/*
 * Holds the land mask, one 0/1 byte per cell, together with a summed-area table of water cells
 * that answers rectangle, row and column queries in constant time. The constructor and
 * FillUnreachable rebuild that table after they change cells. SetLand does not, so callers run
 * BuildSpanIndex after their edits. FillUnreachable turns water that a ship of a given width
 * cannot reach into land, optionally keeping large enclosed bodies along with a corridor to the
 * sea. Clearance gets an exact Euclidean distance to land from two separable one-dimensional
 * passes.
 */
#include "NavGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace navgen {

// Delegates with a zeroed vector, so every cell starts as water.
CNavGrid::CNavGrid(int width, int height) : CNavGrid(width, height, std::vector<uint8_t>(size_t(width) * height, 0)) {}

CNavGrid::CNavGrid(int width, int height, std::vector<uint8_t> land)
    : m_Width(width), m_Height(height), m_Land(std::move(land))
{
    if (width <= 0 || height <= 0 || m_Land.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("CNavGrid: cell count does not match the size");
    // Any nonzero input byte becomes 1, so sums and comparisons elsewhere can treat cells as 0/1.
    for (auto& v : m_Land)
        v = v ? 1 : 0;
    BuildSpanIndex();
}

void CNavGrid::SetLand(int x, int y, bool land) { m_Land[Index(x, y)] = land ? 1 : 0; }

int CNavGrid::FillUnreachable(SCell seed, int passage, int keepArea)
{
    if (passage < 1)
        throw std::invalid_argument("CNavGrid::FillUnreachable: the passage must be at least one cell");
    // fits[i]: the square with its top-left corner at cell i is all water.
    std::vector<uint8_t> fits(m_Land.size(), 0);
    // Only corners whose whole square lies inside the grid are tested; corners near the right and
    // bottom edges keep 0. Example: passage 2 on a grid 5 cells wide tests x = 0..3.
    for (int y = 0; y + passage <= m_Height; ++y)
        for (int x = 0; x + passage <= m_Width; ++x) {
            bool ok = true;
            for (int oy = 0; oy < passage && ok; ++oy)
                for (int ox = 0; ox < passage && ok; ++ox)
                    ok = !m_Land[Index(x + ox, y + oy)];
            fits[Index(x, y)] = ok ? 1 : 0;
        }
    // Inside is checked before indexing, so a seed off the grid throws instead of reading out of
    // range.
    if (!Inside(seed.x, seed.y) || !fits[Index(seed.x, seed.y)])
        throw std::invalid_argument("CNavGrid::FillUnreachable: no ship fits at the seed");
    std::vector<uint8_t> reached(m_Land.size(), 0);
    // Depth-first flood over square corners with 8-neighbour steps. A corner is marked in reached
    // when it is pushed, so it never enters the stack twice.
    std::vector<int> stack{Index(seed.x, seed.y)};
    reached[stack.back()] = 1;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % m_Width, y = i / m_Width;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                const int nx = x + ox, ny = y + oy;
                if (!Inside(nx, ny))
                    continue;
                const int j = Index(nx, ny);
                if (!reached[j] && fits[j]) {
                    reached[j] = 1;
                    stack.push_back(j);
                }
            }
    }
    std::vector<uint8_t> sea(m_Land.size(), 0);
    // Marks every cell under the passage x passage square at each anchored corner. Anchors only
    // ever hold fitting corners, whose squares lie inside the grid, so no bounds check is needed.
    auto paint = [&](const std::vector<uint8_t>& anchors, std::vector<uint8_t>& out) {
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
                if (anchors[Index(x, y)])
                    for (int oy = 0; oy < passage; ++oy)
                        for (int ox = 0; ox < passage; ++ox)
                            out[Index(x + ox, y + oy)] = 1;
    };
    // sea now holds every water cell that a ship starting from the seed can occupy.
    paint(reached, sea);

    if (keepArea > 0) {
        // Bodies of water out of a ship's reach, in scan order of their first square.
        std::vector<uint8_t> seen = reached;
        // seen is shared across bodies, so each fitting corner that is not reached from the seed
        // belongs to exactly one body, found from its first corner in scan order.
        for (int start = 0; start < int(m_Land.size()); ++start) {
            if (!fits[start] || seen[start])
                continue;
            std::vector<uint8_t> body(m_Land.size(), 0);
            std::vector<int> todo{start};
            seen[start] = body[start] = 1;
            while (!todo.empty()) {
                const int i = todo.back();
                todo.pop_back();
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        const int nx = i % m_Width + ox, ny = i / m_Width + oy;
                        if (!Inside(nx, ny))
                            continue;
                        const int j = Index(nx, ny);
                        if (fits[j] && !seen[j]) {
                            seen[j] = body[j] = 1;
                            todo.push_back(j);
                        }
                    }
            }
            std::vector<uint8_t> cells(m_Land.size(), 0);
            paint(body, cells);
            // area counts cells covered by the body's squares, not corners: a single 2x2 square
            // gives area 4.
            int area = 0;
            for (uint8_t c : cells)
                area += c;
            if (area < keepArea)
                continue;
            // Breadth-first over plain water from the body to the sea.
            std::vector<int> from(m_Land.size(), -2);
            std::vector<int> queue;
            for (int i = 0; i < int(cells.size()); ++i)
                if (cells[i]) {
                    from[i] = -1;
                    queue.push_back(i);
                }
            int hit = -1;
            for (size_t q = 0; q < queue.size() && hit < 0; ++q) {
                const int i = queue[q];
                for (int oy = -1; oy <= 1 && hit < 0; ++oy)
                    for (int ox = -1; ox <= 1 && hit < 0; ++ox) {
                        const int nx = i % m_Width + ox, ny = i / m_Width + oy;
                        if (!Inside(nx, ny))
                            continue;
                        const int j = Index(nx, ny);
                        if (m_Land[j] || from[j] != -2)
                            continue;
                        from[j] = i;
                        if (sea[j])
                            hit = j;
                        else
                            queue.push_back(j);
                    }
            }
            if (hit < 0)
                continue; // a lake with no way out at all
            // Walks back from the hit toward the body, marking the corridor as sea; it stops at a
            // body cell, whose from is -1.
            for (int i = from[hit]; i >= 0; i = from[i])
                sea[i] = 1;
            // The body joins the sea too, so later bodies can link to it instead of reaching the
            // original sea.
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i])
                    sea[i] = 1;
        }
    }
    // Any water cell left outside sea becomes land, and the count of such flips is the return
    // value.
    int changed = 0;
    for (size_t i = 0; i < m_Land.size(); ++i)
        if (!m_Land[i] && !sea[i]) {
            m_Land[i] = 1;
            ++changed;
        }
    // The land cells have changed, so the water sums must be rebuilt before any span query.
    BuildSpanIndex();
    return changed;
}

void CNavGrid::BuildSpanIndex()
{
    // Entry (y+1, x+1) holds the water count of the rectangle [0..x] x [0..y]. Row 0 and column 0
    // stay zero, so the recurrence needs no edge cases.
    m_WaterSum.assign(size_t(m_Width + 1) * (m_Height + 1), 0);
    const size_t stride = size_t(m_Width) + 1;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            m_WaterSum[(y + 1) * stride + x + 1] = m_WaterSum[y * stride + x + 1] + m_WaterSum[(y + 1) * stride + x] -
                                                   m_WaterSum[y * stride + x] + (m_Land[Index(x, y)] ? 0 : 1);
}

bool CNavGrid::RowAllLand(int y, int x0, int x1) const
{
    // The span is clipped to the grid first; a span entirely off the grid leaves x0 > x1 and
    // answers false.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_Width - 1);
    if (y < 0 || y >= m_Height || x0 > x1)
        return false;
    return WaterIn(x0, y, x1, y) == 0;
}

bool CNavGrid::ColAllLand(int x, int y0, int y1) const
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_Height - 1);
    if (x < 0 || x >= m_Width || y0 > y1)
        return false;
    return WaterIn(x, y0, x, y1) == 0;
}

int64_t CNavGrid::WaterIn(int x0, int y0, int x1, int y1) const
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_Width - 1);
    y1 = std::min(y1, m_Height - 1);
    if (x0 > x1 || y0 > y1)
        return 0;
    const size_t stride = size_t(m_Width) + 1;
    // Inclusion-exclusion over four corners. Example: on a 2x2 grid with only (1,1) water,
    // WaterIn(1,1,1,1) = S(2,2) - S(1,2) - S(2,1) + S(1,1) = 1 - 0 - 0 + 0 = 1.
    return m_WaterSum[(y1 + 1) * stride + x1 + 1] - m_WaterSum[y0 * stride + x1 + 1] - m_WaterSum[(y1 + 1) * stride + x0] +
           m_WaterSum[y0 * stride + x0];
}

namespace {

// One pass of the exact squared Euclidean distance transform (lower envelope of parabolas).
void Transform1D(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z)
{
    // Builds the lower envelope of the parabolas (x - q)^2 + f[q] rooted at finite samples: v
    // holds the roots in order and z the boundaries between their ranges. Infinite samples add no
    // parabola. v needs n slots and z needs n + 1.
    const int n = int(f.size());
    const double inf = std::numeric_limits<double>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
        if (f[q] == inf)
            continue;
        // Until a finite sample appears, root 0 is only a placeholder, and the first finite sample
        // overwrites it.
        if (f[v[k]] == inf) {
            v[k] = q;
            continue;
        }
        double s;
        for (;;) {
            // s is where the parabolas of q and v[k] cross; if it falls left of v[k]'s own lower
            // boundary, v[k] is hidden everywhere and is dropped.
            s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
            if (s <= z[k] && k > 0)
                --k;
            else
                break;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double diff = q - v[k];
        // A row with no finite sample keeps its placeholder root and yields infinity everywhere.
        d[q] = f[v[k]] == inf ? inf : diff * diff + f[v[k]];
    }
}

} // namespace

std::vector<float> CNavGrid::Clearance() const
{
    const double inf = std::numeric_limits<double>::infinity();
    const int w = m_Width, h = m_Height;
    // Land starts at 0 and water at infinity. The column pass followed by the row pass leaves the
    // squared distance to the nearest land cell.
    std::vector<double> grid(size_t(w) * h);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = m_Land[i] ? 0.0 : inf;
    const int n = std::max(w, h);
    // Scratch buffers are sized once for the longer side; f and d are resized for each pass, while
    // v and z keep n and n + 1 slots.
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        f.resize(h), d.resize(h);
        for (int y = 0; y < h; ++y)
            f[y] = grid[Index(x, y)];
        Transform1D(f, d, v, z);
        for (int y = 0; y < h; ++y)
            grid[Index(x, y)] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        f.resize(w), d.resize(w);
        for (int x = 0; x < w; ++x)
            f[x] = grid[Index(x, y)];
        Transform1D(f, d, v, z);
        for (int x = 0; x < w; ++x)
            grid[Index(x, y)] = d[x];
    }
    std::vector<float> out(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        out[i] = grid[i] == inf ? 1.0e6f : float(std::sqrt(grid[i]));
    return out;
}

bool CNavGrid::IsCoastalWater(SCell c) const
{
    // IsWater rejects cells off the grid, and the neighbour loop tests Inside, so cells at the
    // edge look only at neighbours on the chart.
    if (!IsWater(c))
        return false;
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox)
            if (Inside(c.x + ox, c.y + oy) && IsLand(c.x + ox, c.y + oy))
                return true;
    return false;
}

} // namespace navgen
