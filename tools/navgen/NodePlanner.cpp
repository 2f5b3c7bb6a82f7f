/*
 * Chooses route nodes on the water grid and builds the all-pairs route graph that the game loads.
 * Plan first adds nodes until every water cell sees one. It then repeats: BuildGraph links
 * mutually visible nodes and runs a shortest-path search from each node. If the graph is in
 * pieces, Bridge adds corner nodes along a grid path; otherwise the game's router runs each probe,
 * and the corners of probes that come out too long become new nodes. Line tests use m_pLines, game
 * data loaded with the junctions but no graph. Grid paths come from Tree, a Dijkstra over
 * 8-connected water.
 */
#include "NodePlanner.h"

#include "NavFiles.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>
#include <stdexcept>

namespace navgen {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Marks a pair with no path; BuildGraph fills the table with it, and Bridge and the component
// count test for it.
constexpr uint32_t kNoDist = 0xFFFFFFFFu;
constexpr uint16_t kNoNode = CNavData::kNoNode;

// Nodes bucketed by 16 x 16 cells, visited ring by ring outward.
class CNodeIndex {
public:
    // Bucket counts round up: a grid 33 cells wide gets 3 bucket columns.
    CNodeIndex(int width, int height) : m_Cols((width + 15) / 16), m_Rows((height + 15) / 16), m_Buckets(size_t(m_Cols) * m_Rows) {}
    void Add(int id, SCell c) { m_Buckets[size_t(c.y / 16) * m_Cols + c.x / 16].push_back({id, c}); }

    // Calls accept(id) for nodes in rings of growing radius, nearest first within a ring,
    // until it answers true (then true) or the radius is exceeded (then false).
    template <class F>
    bool AnyNear(SCell c, int maxRadius, F&& accept) const
    {
        const int bx = c.x / 16, by = c.y / 16;
        // The rings reach one bucket past maxRadius / 16, and the d2 test then drops nodes beyond
        // maxRadius. Example: radius 20 scans rings 0 to 2.
        const int rings = maxRadius / 16 + 1;
        std::vector<std::pair<int64_t, int>> ring;
        for (int r = 0; r <= rings; ++r) {
            ring.clear();
            for (int y = by - r; y <= by + r; ++y)
                for (int x = bx - r; x <= bx + r; ++x) {
                    // Only buckets on the border of the square of radius r form this ring; inner
                    // buckets were visited in earlier rings.
                    if (std::max(std::abs(x - bx), std::abs(y - by)) != r || x < 0 || y < 0 || x >= m_Cols || y >= m_Rows)
                        continue;
                    for (const auto& [id, p] : m_Buckets[size_t(y) * m_Cols + x]) {
                        const int64_t d2 = int64_t(p.x - c.x) * (p.x - c.x) + int64_t(p.y - c.y) * (p.y - c.y);
                        if (d2 <= int64_t(maxRadius) * maxRadius)
                            ring.push_back({d2, id});
                    }
                }
            // Sorting (d2, id) pairs makes the order deterministic, with ties going to the lower
            // id. Across rings the order is not strictly nearest first: a node in ring r + 1 can
            // be closer than one in ring r.
            std::sort(ring.begin(), ring.end());
            for (const auto& [d2, id] : ring)
                if (accept(id))
                    return true;
        }
        return false;
    }

private:
    int m_Cols, m_Rows;
    std::vector<std::vector<std::pair<int, SCell>>> m_Buckets;
};

double PolylineCells(SCell a, const std::vector<SCell>& corners, SCell b)
{
    double total = 0;
    SCell p = a;
    auto leg = [&](SCell q) {
        total += std::hypot(double(q.x - p.x), double(q.y - p.y));
        p = q;
    };
    for (SCell c : corners)
        leg(c);
    leg(b);
    return total;
}

// Map positions use four units per cell, and the +2 reaches the cell's middle, so cell (3,5)
// becomes (14,22).
CMapPos CellCentre(SCell c) { return CMapPos(int16_t(c.x * 4 + 2), int16_t(c.y * 4 + 2)); }

// Deterministic 32-bit generator for the random probes.
struct SLcg {
    uint32_t state;
    uint32_t Next()
    {
        // Returns the upper 24 bits of the state.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

} // namespace

CNodePlanner::CNodePlanner(const CNavGrid& grid, const CJunctionTable& junctions, SPlannerSettings settings)
    : m_Grid(grid), m_Junctions(junctions), m_Settings(settings), m_pLines(GameNavData(grid, &junctions, nullptr)),
      m_Clearance(grid.Clearance())
{
    // Step costs are scaled by a factor of 1 at comfortClearance or beyond, rising linearly as
    // clearance falls. Example: comfort 5, penalty 3 and clearance 1 give a shortfall of 4 and a
    // factor of 1 + 3*4/4 = 4.
    m_Factor.resize(m_Clearance.size());
    for (size_t i = 0; i < m_Clearance.size(); ++i) {
        const float short_ = std::max(0.0f, m_Settings.comfortClearance - m_Clearance[i]);
        m_Factor[i] = 1.0f + m_Settings.nearLandPenalty * short_ / std::max(m_Settings.comfortClearance - 1.0f, 1.0f);
    }
}

CNodePlanner::~CNodePlanner() = default;

bool CNodePlanner::IsEdge(SCell a, SCell b) const
{
    // The game's line test is run in both directions, then the generator's own margin test, so the
    // edge relation is symmetric.
    return m_pLines->IsLineFree(ToGame(a), ToGame(b)) && m_pLines->IsLineFree(ToGame(b), ToGame(a)) &&
           IsLineClear(m_Grid, a, b, m_Settings.edgeMargin);
}

CNodePlanner::STree CNodePlanner::Tree(SCell from, bool penalised, const std::vector<uint8_t>* stopAt, int* reached) const
{
    const int w = m_Grid.Width(), h = m_Grid.Height();
    STree t;
    t.cost.assign(size_t(w) * h, kInf);
    t.parent.assign(size_t(w) * h, -1);
    using SItem = std::pair<double, int>;
    // Min-heap of (cost, cell); an entry whose cost exceeds the cell's settled cost is stale and
    // is skipped when popped.
    std::priority_queue<SItem, std::vector<SItem>, std::greater<>> open;
    const int src = m_Grid.Index(from.x, from.y);
    t.cost[src] = 0;
    open.push({0.0, src});
    static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    const double diag = std::sqrt(2.0);
    while (!open.empty()) {
        const auto [c, i] = open.top();
        open.pop();
        if (c > t.cost[i])
            continue;
        // With stopAt set, the search returns at the first marked cell it settles, which is the
        // cheapest one; reached reports that cell, or -1 if none is reachable.
        if (stopAt && (*stopAt)[i]) {
            if (reached)
                *reached = i;
            return t;
        }
        const int x = i % w, y = i / w;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + kDx[k], ny = y + kDy[k];
            if (!m_Grid.Inside(nx, ny) || m_Grid.IsLand(nx, ny))
                continue;
            const int j = m_Grid.Index(nx, ny);
            // The first four offsets are straight steps costing 1 and the last four are diagonals
            // costing sqrt 2; only the target cell has to be water. Penalised steps are scaled by
            // the mean factor of both cells.
            double step = k < 4 ? 1.0 : diag;
            if (penalised)
                step *= 0.5 * (double(m_Factor[i]) + double(m_Factor[j]));
            if (c + step < t.cost[j]) {
                t.cost[j] = c + step;
                t.parent[j] = i;
                open.push({c + step, j});
            }
        }
    }
    if (reached)
        *reached = -1;
    return t;
}

std::vector<SCell> CNodePlanner::PathFromTree(const STree& tree, SCell to) const
{
    std::vector<SCell> path;
    int i = m_Grid.Index(to.x, to.y);
    // An unreached target gives an empty path. Otherwise parents are followed back to the source,
    // whose parent is -1, and the list is reversed.
    if (tree.cost[i] == kInf)
        return path;
    for (; i >= 0; i = tree.parent[i])
        path.push_back({i % m_Grid.Width(), i / m_Grid.Width()});
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<SCell> CNodePlanner::GridPath(SCell from, SCell to, bool penalised) const
{
    return PathFromTree(Tree(from, penalised), to);
}

std::vector<double> CNodePlanner::GridDistances(SCell from) const { return Tree(from, false).cost; }

std::vector<SCell> CNodePlanner::PullString(const std::vector<SCell>& path) const
{
    // Returns only interior corners, never the path's endpoints; a path of fewer than three cells
    // needs none.
    std::vector<SCell> corners;
    if (path.size() < 3)
        return corners;
    const int last = int(path.size()) - 1;
    int i = 0;
    while (i < last) {
        // Gallop, then bisect: sight along a path is nearly monotone, and an occasional
        // extra corner costs nothing but a node.
        int good = i + 1, step = 1;
        // Doubles the step while the line from path[i] stays clear, probing i+2, i+4, i+8 and so
        // on. good is the last clear index, and bad becomes the first failed or past-the-end
        // index.
        while (good + step <= last && IsLineClear(m_Grid, path[i], path[good + step], m_Settings.edgeMargin)) {
            good += step;
            step *= 2;
        }
        int bad = std::min(good + step, last + 1);
        // Bisection narrows good to the last index before bad that is still visible, assuming
        // visibility between them is monotone.
        while (bad - good > 1) {
            const int mid = (good + bad) / 2;
            if (IsLineClear(m_Grid, path[i], path[mid], m_Settings.edgeMargin))
                good = mid;
            else
                bad = mid;
        }
        // good is at least i + 1, so the loop always advances; reaching last ends it without
        // adding a corner.
        if (good < last)
            corners.push_back(path[good]);
        i = good;
    }
    // Drop corners that the neighbours on both sides can see past.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < corners.size(); ++k) {
            const SCell p = k == 0 ? path.front() : corners[k - 1];
            const SCell q = k + 1 == corners.size() ? path.back() : corners[k + 1];
            if (IsLineClear(m_Grid, p, q, m_Settings.edgeMargin)) {
                corners.erase(corners.begin() + long(k));
                changed = true;
                break;
            }
        }
    }
    return corners;
}

int CNodePlanner::Cover(std::vector<SCell>& nodes) const
{
    // Existing nodes count toward coverage, so Verify can run this on a copy of a finished graph
    // and expect zero new nodes.
    CNodeIndex index(m_Grid.Width(), m_Grid.Height());
    for (size_t k = 0; k < nodes.size(); ++k)
        index.Add(int(k), nodes[k]);
    auto sees = [&](SCell c, SCell k) {
        return m_pLines->IsLineFree(ToGame(c), ToGame(k)) && m_pLines->IsLineFree(ToGame(k), ToGame(c));
    };
    int added = 0;
    int lastHit = -1;
    const int r = m_Settings.coverRadius;
    for (int y = 0; y < m_Grid.Height(); ++y)
        for (int x = 0; x < m_Grid.Width(); ++x) {
            const SCell c{x, y};
            if (m_Grid.IsLand(c))
                continue;
            // Coverage means a node within the search radius: the shortcut through the
            // previous cell's node must not accept a farther one, or a second pass over
            // the same nodes could disagree.
            if (lastHit >= 0) {
                const SCell k = nodes[size_t(lastHit)];
                const int64_t d2 = int64_t(k.x - x) * (k.x - x) + int64_t(k.y - y) * (k.y - y);
                if (d2 <= int64_t(m_Settings.coverSearchRadius) * m_Settings.coverSearchRadius && sees(c, k))
                    continue;
            }
            // The accepted node becomes lastHit, so the next cell in the row tries it first.
            if (index.AnyNear(c, m_Settings.coverSearchRadius, [&](int id) {
                    if (!sees(c, nodes[size_t(id)]))
                        return false;
                    lastHit = id;
                    return true;
                }))
                continue;
            // Put the new node where it has the most open water around it, near c.
            SCell best = c;
            float bestClear = -1;
            int64_t bestD2 = 0;
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox) {
                    const SCell q{x + ox, y + oy};
                    const int64_t d2 = int64_t(ox) * ox + int64_t(oy) * oy;
                    if (d2 > int64_t(r) * r || !m_Grid.IsWater(q))
                        continue;
                    const float clear = std::min(m_Clearance[size_t(m_Grid.Index(q.x, q.y))], m_Settings.coverClearanceCap);
                    if (clear < bestClear || (clear == bestClear && d2 >= bestD2))
                        continue;
                    if (!sees(c, q))
                        continue;
                    best = q;
                    bestClear = clear;
                    bestD2 = d2;
                }
            nodes.push_back(best);
            index.Add(int(nodes.size() - 1), best);
            lastHit = int(nodes.size() - 1);
            ++added;
        }
    return added;
}

SGraph CNodePlanner::BuildGraph(std::vector<SCell> nodes) const
{
    const int n = int(nodes.size());
    // Node numbers must stay below kNoNode, which marks a missing next node in the 16-bit table.
    if (n >= int(kNoNode))
        throw std::runtime_error("too many route nodes for 16-bit node numbers");
    std::vector<std::vector<std::pair<int, uint32_t>>> adj(static_cast<size_t>(n));
    std::vector<std::vector<std::pair<int, uint32_t>>> later(static_cast<size_t>(n));
    // Each worker tests only pairs j > i and writes only later[i], so each pair is tested once
    // without locking. The edges are mirrored into adj afterwards, on one thread.
    ParallelFor(n, m_Settings.threads, [&](int i) {
        for (int j = i + 1; j < n; ++j)
            if (IsEdge(nodes[size_t(i)], nodes[size_t(j)]))
                later[size_t(i)].push_back({j, CNavData::RoundedCellDistance(ToGame(nodes[size_t(i)]), ToGame(nodes[size_t(j)]))});
    });
    SGraph g;
    for (int i = 0; i < n; ++i)
        for (const auto& [j, w] : later[size_t(i)]) {
            adj[size_t(i)].push_back({j, w});
            adj[size_t(j)].push_back({i, w});
            ++g.edges;
        }
    for (auto& a : adj)
        std::sort(a.begin(), a.end());
    g.dist.assign(size_t(n) * n, kNoDist);
    g.next.assign(size_t(n) * n, kNoNode);
    // One Dijkstra per source fills its own row of dist and next, so the threads never share a
    // slot. hop[v] is the first node after s: v itself for s's neighbours, otherwise inherited
    // from u. Only strictly shorter paths replace an entry.
    ParallelFor(n, m_Settings.threads, [&](int s) {
        uint32_t* dist = &g.dist[size_t(s) * n];
        uint16_t* hop = &g.next[size_t(s) * n];
        using SItem = std::pair<uint32_t, int>;
        std::priority_queue<SItem, std::vector<SItem>, std::greater<>> open;
        dist[s] = 0;
        hop[s] = uint16_t(s);
        open.push({0, s});
        while (!open.empty()) {
            const auto [d, u] = open.top();
            open.pop();
            if (d > dist[u])
                continue;
            for (const auto& [v, w] : adj[size_t(u)])
                if (d + w < dist[v]) {
                    dist[v] = d + w;
                    hop[v] = u == s ? uint16_t(v) : hop[u];
                    open.push({d + w, v});
                }
        }
    });
    // Components, counted over the first row's reach and repeated for the rest.
    std::vector<int> comp(size_t(n), -1);
    // The graph is undirected, so row i reaches exactly i's component. Every member is labelled
    // and skipped later, which leaves components equal to the number of pieces.
    for (int i = 0; i < n; ++i) {
        if (comp[size_t(i)] >= 0)
            continue;
        for (int j = 0; j < n; ++j)
            if (g.dist[size_t(i) * n + j] != kNoDist)
                comp[size_t(j)] = g.components;
        ++g.components;
    }
    g.nodes = std::move(nodes);
    return g;
}

void CNodePlanner::Verify(const SGraph& graph) const
{
    auto fail = [](const std::string& why) { throw std::runtime_error("inconsistent route graph: " + why); };
    const size_t n = graph.nodes.size();
    if (n == 0 || n >= kNoNode || graph.dist.size() != n * n || graph.next.size() != n * n)
        fail("node count out of range or tables of the wrong size");
    std::vector<uint8_t> seen(m_Grid.Cells().size(), 0);
    for (const SCell& c : graph.nodes) {
        if (!m_Grid.IsWater(c))
            fail("a node lies on land");
        if (seen[size_t(m_Grid.Index(c.x, c.y))]++)
            fail("two nodes share a cell");
    }
    for (size_t s = 0; s < n; ++s)
        for (size_t t = 0; t < n; ++t) {
            const uint32_t d = graph.dist[s * n + t];
            const uint16_t m = graph.next[s * n + t];
            // kNoDist is 0xFFFFFFFF, so the second test also catches any unreachable pair.
            if (d != graph.dist[t * n + s] || d >= 0x7FFFFFFFu)
                fail("distances not symmetric, or the graph is in pieces");
            if (s == t) {
                if (d != 0 || m != s)
                    fail("a diagonal entry is not (0, itself)");
                continue;
            }
            // Example: if dist[s][t] is 30 and the edge from s to next node m has length 12, then
            // dist[m][t] must be 18.
            if (m >= n || m == s || !IsEdge(graph.nodes[s], graph.nodes[m]) ||
                d != CNavData::RoundedCellDistance(ToGame(graph.nodes[s]), ToGame(graph.nodes[m])) + graph.dist[m * n + t])
                fail("a next-node entry is not the first step of a shortest way");
        }
    std::vector<SCell> probe = graph.nodes;
    if (Cover(probe) != 0)
        fail("some water cell sees no route node");
}

int CNodePlanner::Bridge(SGraph& graph, std::vector<SCell>& nodes, std::vector<uint8_t>& taken) const
{
    // Link every node that node 0 cannot reach to the nearest reachable node by the
    // corners of a grid path between them.
    const int n = int(graph.nodes.size());
    // Marks the cells of the nodes reached in row 0 of dist, the component of node 0, as targets
    // for the searches below.
    std::vector<uint8_t> mainCells(m_Grid.Cells().size(), 0);
    for (int j = 0; j < n; ++j)
        if (graph.dist[size_t(j)] != kNoDist)
            mainCells[size_t(m_Grid.Index(graph.nodes[size_t(j)].x, graph.nodes[size_t(j)].y))] = 1;
    int added = 0;
    for (int j = 0; j < n; ++j) {
        if (graph.dist[size_t(j)] != kNoDist)
            continue;
        int reached = -1;
        // A penalised search from the stranded node stops at the cheapest main cell. The pulled
        // corners of that path that are not already taken become new nodes in nodes, not in graph.
        const STree t = Tree(graph.nodes[size_t(j)], true, &mainCells, &reached);
        if (reached < 0)
            throw std::runtime_error("a route node cannot reach the rest of the sea");
        const SCell target{reached % m_Grid.Width(), reached / m_Grid.Width()};
        for (SCell c : PullString(PathFromTree(t, target))) {
            uint8_t& mark = taken[size_t(m_Grid.Index(c.x, c.y))];
            if (mark)
                continue;
            mark = 1;
            nodes.push_back(c);
            ++added;
        }
        return added; // one bridge per round: the next graph shows what is still apart
    }
    return added;
}

std::vector<SProbe> CNodePlanner::MakeProbes(const std::vector<SCell>& towns) const
{
    std::vector<SProbe> probes;
    struct SSource {
        SCell from;
        std::vector<SCell> to;
        bool town;
    };
    // Each town is paired with every later town, then randomSources random sea cells are each
    // paired with randomTargets more.
    std::vector<SSource> sources;
    for (size_t i = 0; i + 1 < towns.size(); ++i)
        sources.push_back({towns[i], std::vector<SCell>(towns.begin() + long(i) + 1, towns.end()), true});
    // Seeded from the settings, so the random probes are the same on every run with that seed.
    SLcg rng{m_Settings.seed};
    auto randomSea = [&] {
        for (;;) {
            // Draws x and y from separate outputs and retries until it finds water with a
            // clearance of at least 2.
            const SCell c{int(rng.Next() % uint32_t(m_Grid.Width())), int(rng.Next() % uint32_t(m_Grid.Height()))};
            if (m_Grid.IsWater(c) && m_Clearance[size_t(m_Grid.Index(c.x, c.y))] >= 2.0f)
                return c;
        }
    };
    for (int s = 0; s < m_Settings.randomSources; ++s) {
        SSource src{randomSea(), {}, false};
        for (int t = 0; t < m_Settings.randomTargets; ++t)
            src.to.push_back(randomSea());
        sources.push_back(std::move(src));
    }
    // Per-source buffers keep the threads apart; joining them in source order makes the probe
    // order independent of scheduling.
    std::vector<std::vector<SProbe>> perSource(sources.size());
    ParallelFor(int(sources.size()), m_Settings.threads, [&](int k) {
        const SSource& src = sources[size_t(k)];
        // One penalised tree per source serves all its targets. Each probe keeps the pulled
        // corners, and their polyline length in cells serves as the reference.
        const STree t = Tree(src.from, true);
        for (SCell to : src.to) {
            SProbe p;
            p.a = src.from;
            p.b = to;
            p.town = src.town;
            const std::vector<SCell> path = PathFromTree(t, to);
            if (path.empty())
                continue; // cannot happen on a flood-filled grid; such a pair has no route to judge
            p.corners = PullString(path);
            p.refCells = PolylineCells(p.a, p.corners, p.b);
            perSource[size_t(k)].push_back(std::move(p));
        }
    });
    for (auto& v : perSource)
        for (auto& p : v)
            probes.push_back(std::move(p));
    return probes;
}

SGraph CNodePlanner::Plan(const std::vector<SCell>& towns, SPlanReport& report, std::string& log)
{
    char line[256];
    std::vector<SCell> nodes;
    report.coverageNodes = Cover(nodes);
    std::snprintf(line, sizeof line, "coverage: %d nodes\n", report.coverageNodes);
    log += line;
    const std::vector<SProbe> probes = MakeProbes(towns);
    report.probes = int(probes.size());
    std::snprintf(line, sizeof line, "probes: %zu\n", probes.size());
    log += line;

    // Two nodes on one cell would make a zero-length edge and let next-node chains loop.
    std::vector<uint8_t> taken(m_Grid.Cells().size(), 0);
    for (SCell c : nodes)
        taken[size_t(m_Grid.Index(c.x, c.y))] = 1;
    SGraph graph;
    // Bridging steps round back, so maxRounds limits only probe rounds. Bridging goes on until one
    // component remains, or throws when a bridge adds nothing.
    for (int round = 0;; ++round) {
        graph = BuildGraph(nodes);
        if (graph.components > 1) {
            const int bridged = Bridge(graph, nodes, taken);
            if (bridged == 0)
                throw std::runtime_error("the route graph falls apart and no bridge can be found");
            report.bridgeNodes += bridged;
            --round;
            continue;
        }
        // A fresh load that includes the current graph, so FindRoute uses exactly these tables.
        const std::unique_ptr<CNavData> nav = GameNavData(m_Grid, &m_Junctions, &graph);
        std::vector<double> ratio(probes.size());
        ParallelFor(int(probes.size()), m_Settings.threads, [&](int i) {
            const SProbe& p = probes[size_t(i)];
            CPosList route;
            nav->FindRoute(CellCentre(p.a), CellCentre(p.b), route);
            // refCells is measured in cells and routes in map units, hence the factor 4; a
            // zero-length reference counts as ratio 1.
            const double ref = 4.0 * p.refCells;
            ratio[size_t(i)] = ref > 0 ? CDistanceMap::RouteDistance(route) / ref : 1.0;
        });
        std::vector<int> bad;
        report.worstRatio = 0;
        for (size_t i = 0; i < probes.size(); ++i) {
            report.worstRatio = std::max(report.worstRatio, ratio[i]);
            const double ref = 4.0 * probes[i].refCells;
            const double factor = probes[i].town ? m_Settings.townSlackFactor : m_Settings.seaSlackFactor;
            const int units = probes[i].town ? m_Settings.townSlackUnits : m_Settings.seaSlackUnits;
            // A probe fails when its route exceeds the factor times the reference plus a fixed
            // allowance. Example: reference 100, factor 1.1, allowance 5: a route of 116 fails and
            // one of 115 passes.
            if (ratio[i] * ref > factor * ref + units)
                bad.push_back(int(i));
        }
        report.badProbes = int(bad.size());
        report.rounds = round + 1;
        std::snprintf(line, sizeof line, "round %d: %zu nodes, %lld edges, %zu probes too long, worst ratio %.3f\n",
                      round, graph.nodes.size(), (long long)graph.edges, bad.size(), report.worstRatio);
        log += line;
        if (bad.empty() || round + 1 >= m_Settings.maxRounds)
            break;
        // Early rounds let a node near a wanted corner stand in for it (most do, and the
        // rounds after catch those that do not); later rounds insist on the exact corners.
        auto addCorners = [&](int merge) {
            int added = 0;
            for (int i : bad)
                for (SCell c : probes[size_t(i)].corners) {
                    bool near = taken[size_t(m_Grid.Index(c.x, c.y))] != 0;
                    for (size_t k = 0; k < nodes.size() && !near && merge > 0; ++k)
                        near = (nodes[k].x - c.x) * (nodes[k].x - c.x) + (nodes[k].y - c.y) * (nodes[k].y - c.y) <= merge * merge;
                    if (near)
                        continue;
                    taken[size_t(m_Grid.Index(c.x, c.y))] = 1;
                    nodes.push_back(c);
                    ++added;
                }
            return added;
        };
        // The merge radius halves each round, with the shift capped at 30: a radius of 8 gives 8,
        // 4, 2, 1, then 0 from round 4 on. If merging blocks every corner, one try follows with no
        // merging.
        int added = addCorners(m_Settings.mergeRadius >> std::min(round, 30));
        if (added == 0)
            added = addCorners(0);
        report.cornerNodes += added;
        // With no new corner the graph cannot change, so the last graph built is returned.
        if (added == 0)
            break;
    }
    return graph;
}

} // namespace navgen
