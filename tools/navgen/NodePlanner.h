#pragma once
// Chooses the route nodes and builds the all-pairs next-node table.
//
// Nodes come from three sources: coverage (every reachable water cell must see a node
// in both directions, or the game could not enter the graph from there), corners of
// near-shortest paths between probe pairs (towns and random points at sea, so that
// routes bend where the coast makes them bend), and bridges between parts of the graph
// that would otherwise not be connected. Edges are node pairs whose straight line
// crosses no land cell in either direction.

#include "LineRule.h"
#include "NavGrid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNavData;

namespace navgen {

struct SPlannerSettings {
    int threads = 8;
    float comfortClearance = 3.0f; // grid paths keep this far from land where they can
    float nearLandPenalty = 1.0f;  // extra cost factor of a cell touching land
    int coverRadius = 16;          // how far a coverage node may sit from the cell it serves
    float coverClearanceCap = 8.0f;
    int coverSearchRadius = 256;   // farther nodes are not looked at when checking coverage
    double townSlackFactor = 1.10; // a route between towns is good within this factor of its reference...
    int townSlackUnits = 12;       // ...plus this many map units
    double seaSlackFactor = 1.20;  // the same for random points at sea
    int seaSlackUnits = 40;
    int edgeMargin = 1;            // water cells required beside an edge, across it
    int mergeRadius = 16;          // the first round reuses a node this close to a wanted corner; halved each round
    int randomSources = 48;
    int randomTargets = 32;
    uint32_t seed = 20240601;
    int maxRounds = 16;
};

struct SGraph {
    std::vector<SCell> nodes;
    std::vector<uint32_t> dist; // n x n, cells
    std::vector<uint16_t> next; // n x n
    int64_t edges = 0;
    int components = 0;
};

struct SProbe {
    SCell a, b;
    std::vector<SCell> corners; // of the pulled reference path
    double refCells = 0;        // its length
    bool town = false;
};

struct SPlanReport {
    int coverageNodes = 0;
    int cornerNodes = 0;
    int bridgeNodes = 0;
    int rounds = 0;
    int probes = 0;
    int badProbes = 0;       // still above the slack after the last round
    double worstRatio = 0;   // route length / reference length over all probes
};

class CNodePlanner {
public:
    CNodePlanner(const CNavGrid& grid, const CJunctionTable& junctions, SPlannerSettings settings);
    ~CNodePlanner();

    SGraph Plan(const std::vector<SCell>& towns, SPlanReport& report, std::string& log);

    // Grid shortest path between two water cells (8 neighbours); `penalised` makes cells
    // near land dearer so that paths keep off the coast where the water allows.
    std::vector<SCell> GridPath(SCell from, SCell to, bool penalised) const;
    // Plain 8-neighbour shortest distance in cells from `from` to every cell.
    std::vector<double> GridDistances(SCell from) const;
    // Turns a cell path into its corners: the farthest cell still in clear sight, again
    // and again. The ends are not included.
    std::vector<SCell> PullString(const std::vector<SCell>& path) const;
    // Adds nodes until every water cell sees one in both directions; returns how many.
    int Cover(std::vector<SCell>& nodes) const;
    SGraph BuildGraph(std::vector<SCell> nodes) const;
    // Throws std::runtime_error for a graph the game could trip over: nodes off the sea
    // or doubled, a graph in pieces, a next-node entry that is not the first step of a
    // shortest way along an edge, or a water cell from which no node can be seen.
    void Verify(const SGraph& graph) const;
    bool IsEdge(SCell a, SCell b) const;

private:
    struct STree {
        std::vector<double> cost;
        std::vector<int32_t> parent;
    };
    STree Tree(SCell from, bool penalised, const std::vector<uint8_t>* stopAt = nullptr, int* reached = nullptr) const;
    std::vector<SCell> PathFromTree(const STree& tree, SCell to) const;
    std::vector<SProbe> MakeProbes(const std::vector<SCell>& towns) const;
    int Bridge(SGraph& graph, std::vector<SCell>& nodes, std::vector<uint8_t>& taken) const;

    const CNavGrid& m_Grid;
    const CJunctionTable& m_Junctions;
    SPlannerSettings m_Settings;
    std::unique_ptr<CNavData> m_pLines; // the game's line rule over the grid and junctions
    std::vector<float> m_Clearance;
    std::vector<float> m_Factor;
};

// Runs fn(i) for i in [0, count) on `threads` threads; results must go to slot i.
template <class F>
void ParallelFor(int count, int threads, F&& fn);

} // namespace navgen

#include <atomic>
#include <thread>

template <class F>
void navgen::ParallelFor(int count, int threads, F&& fn)
{
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++)
            fn(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
}
