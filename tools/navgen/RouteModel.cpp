/*
 * Rebuilds the game's route search over a node graph. SetGraph must be called first, since the
 * route calls index the node, distance and next-node tables. FindRoute snaps both ends onto water
 * and goes straight when the line is clear. Otherwise FindBestNodePair picks the entry and exit
 * nodes, the next-node chain is walked, and AppendRoundedCorner turns each node into one or two
 * points. RouteLength then measures the result the way the game sums it.
 */
#include "RouteModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace navgen {

uint32_t ISqrt(uint64_t v)
{
    uint64_t r = std::min<uint64_t>(uint64_t(std::sqrt(double(v))), 0xFFFFFFFFu); // keeps r * r in 64 bits
    // The double estimate can be off by one for large values; these two loops settle r on the
    // floor root, e.g. v = 15 gives 3.
    while (r * r > v)
        --r;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= v)
        ++r;
    return uint32_t(r);
}

void CRouteModel::SetGraph(std::vector<SCell> nodes, std::vector<uint32_t> dist, std::vector<uint16_t> next)
{
    const size_t n = nodes.size();
    // 0xFFFF means no node, so every index must stay below it.
    if (n >= kNoNode || dist.size() != n * n || next.size() != n * n)
        throw std::invalid_argument("CRouteModel::SetGraph: table sizes do not match the node count");
    m_Nodes = std::move(nodes);
    m_Dist = std::move(dist);
    m_Next = std::move(next);
}

bool CRouteModel::SnapToSea(SCell& c) const
{
    const int w = m_Grid.Width(), h = m_Grid.Height();
    SCell k{std::clamp(c.x, 0, w - 1), std::clamp(c.y, 0, h - 1)};
    // The result tells whether c changed, by clamping or by snapping.
    const bool clamped = !(k == c);
    if (!m_Grid.IsLand(k)) {
        c = k;
        return clamped;
    }
    auto tryCell = [&](int x, int y) {
        if (!m_Grid.Inside(x, y) || m_Grid.IsLand(x, y))
            return false;
        c = SCell{x, y};
        return true;
    };
    // A grid without water would ring for ever; stop once the rings cover it all.
    const int maxR = std::max(w, h);
    // Each ring is scanned as top row, bottom row, then the two side columns without their
    // corners, and the first water cell in that order wins.
    for (int r = 1; r <= maxR; ++r) {
        for (int x = k.x - r; x <= k.x + r; ++x)
            if (tryCell(x, k.y - r))
                return true;
        for (int x = k.x - r; x <= k.x + r; ++x)
            if (tryCell(x, k.y + r))
                return true;
        for (int y = k.y - r + 1; y <= k.y + r - 1; ++y)
            if (tryCell(k.x - r, y))
                return true;
        for (int y = k.y - r + 1; y <= k.y + r - 1; ++y)
            if (tryCell(k.x + r, y))
                return true;
    }
    // No water anywhere: keep the clamped cell, still on land.
    c = k;
    return clamped;
}

uint32_t CRouteModel::RoundedDistance(SCell a, SCell b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Rounds half up, e.g. (0,0)–(1,1) gives 1 and (0,0)–(3,4) gives 5.
    return uint32_t(std::sqrt(dx * dx + dy * dy) + 0.5);
}

void CRouteModel::FindBestNodePair(SCell a, SCell b, uint16_t& start, uint16_t& goal) const
{
    start = goal = kNoNode;
    struct SCand {
        int node;
        int64_t dist;
    };
    std::vector<SCand> starts, goals;
    for (int k = int(m_Nodes.size()) - 1; k >= 0; --k) {
        if (LineFree(a, m_Nodes[k]))
            starts.push_back({k, RoundedDistance(a, m_Nodes[k])});
        if (LineFree(m_Nodes[k], b))
            goals.push_back({k, RoundedDistance(m_Nodes[k], b)});
    }
    // If either list is empty, nothing is tried and both stay kNoNode; a sum at or above this
    // start value is never taken.
    int64_t best = std::numeric_limits<int32_t>::max();
    // The lists were filled from the last node down; pairs are tried smallest first.
    for (auto s = starts.rbegin(); s != starts.rend(); ++s)
        for (auto g = goals.rbegin(); g != goals.rend(); ++g) {
            const int64_t sum = s->dist + int64_t(Dist(s->node, g->node)) + g->dist;
            // With a strict comparison, ties go to the lowest start index, then the lowest goal
            // index.
            if (sum < best) {
                best = sum;
                start = uint16_t(s->node);
                goal = uint16_t(g->node);
            }
        }
}

void CRouteModel::AppendRoundedCorner(std::vector<SMapPos>& list, SMapPos prev, SMapPos corner, SMapPos next)
{
    const double kx = corner.x, ky = corner.y;
    const double m1x = (prev.x + kx) / 2.0, m1y = (prev.y + ky) / 2.0;
    const double m2x = (kx + next.x) / 2.0, m2y = (ky + next.y) / 2.0;
    const double d1x = kx - m1x, d1y = ky - m1y;
    const double d2x = m2x - kx, d2y = m2y - ky;
    const double l1 = std::sqrt(d1x * d1x + d1y * d1y), l2 = std::sqrt(d2x * d2x + d2y * d2y);
    if (l1 == 0.0 || l2 == 0.0)
        return;
    const double toDeg = 180.0 / std::numbers::pi;
    // Below half a degree the corner is kept as it is. Example: prev (0,0), corner (8,0), next
    // (8,8) gives half-segments (4,0) and (0,4), t = 180 − 0 − 90 = 90, and r = 2.
    const double t = 180.0 - std::acos(d1x / l1) * toDeg - std::acos(d2x / l2) * toDeg;
    if (std::fabs(t) < 0.5) {
        list.push_back(corner);
        return;
    }
    // The radius grows with the turn, is bounded by the shorter half-segment, and never exceeds 10
    // units.
    const double r = std::min(std::fabs(t) / 180.0 * std::min(l1, l2), 10.0);
    auto offsets = [r](double dx, double dy, double& u, double& w) {
        if (dx == 0.0) {
            u = 0.0;
            w = r;
            return;
        }
        const double s = dy / dx;
        u = std::sqrt(r * r / (s * s + 1.0));
        w = std::sqrt(std::max(0.0, r * r - u * u));
    };
    double u1, w1, u2, w2;
    offsets(d1x, d1y, u1, w1);
    offsets(d2x, d2y, u2, w2);
    // In the example, p1 = (6,0) on the way in and p2 = (8,2) on the way out.
    const SMapPos p1{int16_t(int((m1x > kx ? kx + u1 : kx - u1) + 0.5)), int16_t(int((m1y > ky ? ky + w1 : ky - w1) + 0.5))};
    const SMapPos p2{int16_t(int((m2x > kx ? kx + u2 : kx - u2) + 0.5)), int16_t(int((m2y > ky ? ky + w2 : ky - w2) + 0.5))};
    list.push_back(p1);
    if (!(p2 == p1))
        list.push_back(p2);
}

std::vector<SMapPos> CRouteModel::FindRoute(SMapPos from, SMapPos to) const
{
    std::vector<SMapPos> list{from};
    SCell a = ToCell(from), b = ToCell(to);
    if (SnapToSea(a))
        list.push_back(FromCell(a));
    const bool bMoved = SnapToSea(b);
    if (LineFree(a, b)) {
        if (bMoved)
            list.push_back(FromCell(b));
    } else {
        uint16_t s, g;
        FindBestNodePair(a, b, s, g);
        // No visible node pair: the route is just the ends and any snapped cells.
        if (s < m_Nodes.size() && g < m_Nodes.size()) {
            if (s != g) {
                // When a already sits on the entry node, that node is skipped so no corner is
                // rounded at the start.
                if (a == m_Nodes[s])
                    s = Next(s, g);
                for (size_t hops = 0; s != g; ++hops) {
                    const uint16_t m = Next(s, g);
                    // The hop bound catches a cycle in the table, and the range check catches
                    // kNoNode.
                    if (m >= m_Nodes.size() || hops > m_Nodes.size())
                        throw std::logic_error("CRouteModel::FindRoute: the next-node chain does not reach its goal");
                    AppendRoundedCorner(list, list.back(), FromCell(m_Nodes[s]), FromCell(m_Nodes[m]));
                    s = m;
                }
            }
            if (bMoved) {
                AppendRoundedCorner(list, list.back(), FromCell(m_Nodes[g]), FromCell(b));
                list.push_back(FromCell(b));
            } else {
                AppendRoundedCorner(list, list.back(), FromCell(m_Nodes[g]), to);
            }
        }
    }
    list.push_back(to);
    std::vector<SMapPos> out;
    // Consecutive equal points are dropped.
    for (const SMapPos& p : list)
        if (out.empty() || !(out.back() == p))
            out.push_back(p);
    return out;
}

uint16_t CRouteModel::RouteLength(const std::vector<SMapPos>& route)
{
    uint16_t total = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        const int64_t dx = route[i].x - route[i - 1].x, dy = route[i].y - route[i - 1].y;
        // Each segment adds its floor length, and the total wraps modulo 65536.
        total = uint16_t(total + ISqrt(uint64_t(dx * dx + dy * dy)));
    }
    return total;
}

} // namespace navgen
