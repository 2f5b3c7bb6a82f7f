// navgen: builds the game's sea navigation data from real coastline data.
//
//   navgen [--root DIR] [--mask FILE] [--check] [--threads N]
//
// --root     the repository root (default: the source tree navgen was built from)
// --mask     a ready land mask (1216 x 960 bytes, row 0 north, 1 = land) instead of GMT
// --check    build everything and compare with the committed files instead of writing
//
// Without --mask, GMT's grdlandmask with the full-resolution GSHHG shorelines
// (Debian packages gmt and gmt-gshhg-high) makes the mask.

#include "ChartPicture.h"
#include "GmtMask.h"
#include "LineRule.h"
#include "NavFiles.h"
#include "NavGrid.h"
#include "NodePlanner.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"
#include "TownFiles.h"
#include "TownTable.h"
#include "ToolFiles.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace navgen;
using tools::ReadFile;
using tools::WriteFile;

namespace {

// Only towns numbered below this get the distance matrix, the route checks and the routes drawn in
// the picture.
constexpr int kGameTowns = 60;
constexpr double kMaxRouteRatio = 1.3; // against the plain grid shortest path
constexpr int kShipPassage = 2;        // cells a ship needs across a passage
constexpr int kKeepLakeArea = 100;     // cells (about 900 km2) that keep a lake behind a strait
constexpr int kJunctionBudget = 1000;  // proof steps per block pair before it stays open

// Thrown as an exception, so it reaches the catch at the end of main and ends the run with status
// 1.
[[noreturn]] void Inconsistent(const std::string& why) { throw std::runtime_error("inconsistent output: " + why); }

} // namespace

// Returns 0 when everything is written or, with --check, when every file matches. Returns 1 on any
// difference or exception, and 2 on bad arguments.
int main(int argc, char** argv)
{
    try {
        fs::path root = NAVGEN_DEFAULT_ROOT;
        std::string maskPath;
        bool check = false;
        // hardware_concurrency may report 0, hence the floor of one thread.
        int threads = int(std::max(1u, std::thread::hardware_concurrency()));
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // An option that takes a value without one following it falls through to the usage
            // message.
            if (a == "--root" && i + 1 < argc)
                root = argv[++i];
            else if (a == "--mask" && i + 1 < argc)
                maskPath = argv[++i];
            else if (a == "--check")
                check = true;
            else if (a == "--threads" && i + 1 < argc)
                threads = std::max(1, std::atoi(argv[++i]));
            else {
                std::cerr << "usage: navgen [--root DIR] [--mask FILE] [--check] [--threads N]\n";
                return 2;
            }
        }
        const auto started = std::chrono::steady_clock::now();
        // Prefixes each message with the seconds since start. Messages carry their own newline.
        auto say = [&](const std::string& text) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf("[%6.1fs] %s", s, text.c_str());
            std::fflush(stdout);
        };
        // Messages longer than this buffer are truncated by snprintf.
        char buf[512];

        const SChartFrame frame;
        // One byte per cell, whether it comes from GMT or from a file. The size check that follows
        // rejects anything else.
        Bytes maskBytes = maskPath.empty() ? MakeLandMaskWithGmt(frame.west, frame.east, frame.south, frame.north, frame.width, frame.height)
                                           : ReadFile(maskPath);
        if (maskBytes.size() != size_t(frame.width) * frame.height)
            throw std::runtime_error("the land mask has " + std::to_string(maskBytes.size()) + " cells, not 1216 x 960");
        const CNavGrid rawMask(frame.width, frame.height, maskBytes);
        // The grid is a working copy that gets changed. rawMask stays as given, so the picture can
        // tell water made land from real land.
        CNavGrid grid = rawMask;
        // The open Caribbean south of Hispaniola is the sea every ship sails. Lagoons
        // behind gaps one cell wide drop out, great lakes such as Maracaibo stay.
        const int locked = grid.FillUnreachable(frame.CellOf(-72.0, 15.0), kShipPassage, kKeepLakeArea);
        int water = 0;
        // A zero byte is water.
        for (uint8_t c : grid.Cells())
            water += c ? 0 : 1;
        std::snprintf(buf, sizeof buf, "mask: %d water cells reachable, %d unreachable water cells made land\n", water, locked);
        say(buf);

        SJunctionStats js;
        // Shift 6 makes blocks of 64 x 64 cells.
        const CJunctionTable junctions = BuildJunctionTable(grid, 6, kJunctionBudget, threads, &js);
        std::snprintf(buf, sizeof buf, "junctions: %lld block pairs open, %lld closed, %lld left open by the search budget\n",
                      (long long)js.pairsOpen, (long long)js.pairsClosed, (long long)js.pairsOverBudget);
        say(buf);

        std::vector<STown> towns = ReadTownTable((root / "tools/navgen/towns.tsv").string(), kTownCount);
        // Moves each town onto a grid cell. The distance moved is printed later as snapKm.
        SnapTowns(grid, frame, towns);
        std::vector<SCell> townCells;
        for (const STown& t : towns)
            townCells.push_back(t.cell);

        SPlannerSettings settings;
        settings.threads = threads;
        CNodePlanner planner(grid, junctions, settings);
        SPlanReport report;
        std::string log;
        const SGraph graph = planner.Plan(townCells, report, log);
        say(log);
        std::snprintf(buf, sizeof buf, "graph: %zu nodes (%d for coverage, %d at corners, %d bridging), %lld edges\n",
                      graph.nodes.size(), report.coverageNodes, report.cornerNodes, report.bridgeNodes, (long long)graph.edges);
        say(buf);
        planner.Verify(graph);
        // Built with the junction table and the graph, the same inputs the game uses, so the
        // checks below test what the game will do.
        const std::unique_ptr<CNavData> nav = GameNavData(grid, &junctions, &graph);
        std::vector<uint16_t> distances(size_t(kGameTowns) * kGameTowns, 0);
        std::vector<std::vector<CMapPos>> townRoutes;
        double worstRatio = 0;
        size_t longestRoute = 0;
        int64_t samples = 0, landSamples = 0, legs = 0, blockedLegs = 0;
        std::string worstPair;
        for (int a = 0; a < kGameTowns; ++a) {
            // Grid distances from town a in cells, indexed by grid.Index, and computed once per
            // origin town.
            const std::vector<double> gridDist = planner.GridDistances(towns[size_t(a)].cell);
            for (int b = 0; b < kGameTowns; ++b) {
                if (a == b)
                    continue;
                const SCell ca = towns[size_t(a)].cell, cb = towns[size_t(b)].cell;
                // Map units are four per cell, and + 2 puts the position at the cell's middle:
                // cell (10,3) becomes (42,14).
                const CMapPos from(int16_t(ca.x * 4 + 2), int16_t(ca.y * 4 + 2)), to(int16_t(cb.x * 4 + 2), int16_t(cb.y * 4 + 2));
                CPosList route;
                nav->FindRoute(from, to, route);
                uint16_t s, g;
                nav->FindBestNodePair(ToGame(ca), ToGame(cb), s, g);
                // It counts as inconsistent only when the direct line is blocked and no node pair
                // serves the two towns.
                if (!nav->IsLineFree(ToGame(ca), ToGame(cb)) && (s == CNavData::kNoNode || g == CNavData::kNoNode))
                    Inconsistent("no route from " + towns[size_t(a)].name + " to " + towns[size_t(b)].name);
                const uint32_t exact = route.Length();
                // Each leg is checked against the line rule and sampled for land. Both only feed
                // the report and never stop the run.
                for (uint16_t i = 1; i < route.GetCount(); ++i) {
                    ++legs;
                    if (!nav->IsLineFree(route[i - 1].ToNavGrid(), route[i].ToNavGrid()))
                        ++blockedLegs;
                    const int64_t dx = route[i].x - route[i - 1].x, dy = route[i].y - route[i - 1].y;
                    // Sample the leg once per map unit: how much of it lies over land cells.
                    const int steps = int(std::max(std::abs(dx), std::abs(dy)));
                    for (int k = 1; k < steps; ++k) {
                        // Integer interpolation along the leg, skipping both ends. The shift by
                        // two turns map units back into cells.
                        const int px = int(route[i - 1].x + dx * k / steps), py = int(route[i - 1].y + dy * k / steps);
                        ++samples;
                        landSamples += grid.IsLand(px >> 2, py >> 2) ? 1 : 0;
                    }
                }
                // The distance must be nonzero and fit in 16 bits.
                if (exact == 0 || exact >= 0xFFFF)
                    Inconsistent("town distance out of the 16-bit range");
                if (route.GetCount() > CNavData::kRouteRoom)
                    Inconsistent("a town route has more than 512 points");
                longestRoute = std::max<size_t>(longestRoute, route.GetCount());
                // The matrix stores RouteDistance of the route, not the exact length used for the
                // checks.
                distances[size_t(a) * kGameTowns + b] = CDistanceMap::RouteDistance(route);
                // Each unordered pair is kept once for the picture.
                if (a < b)
                    townRoutes.emplace_back(route.GetData(), route.GetData() + route.GetCount());
                // Grid distance times four, in map units. An exact length of 520 against a grid
                // distance of 100 gives 520 / 400 = 1.3, which still passes because the test below
                // is strictly greater.
                const double ref = 4.0 * gridDist[size_t(grid.Index(cb.x, cb.y))];
                const double ratio = double(exact) / ref;
                if (ratio > worstRatio) {
                    worstRatio = ratio;
                    worstPair = towns[size_t(a)].name + " -> " + towns[size_t(b)].name;
                }
            }
        }
        if (worstRatio > kMaxRouteRatio)
            Inconsistent("the route " + worstPair + " is too long against the grid's shortest path");
        std::snprintf(buf, sizeof buf,
                      "town routes: worst %.3f x the grid path (%s); longest %zu points; %lld of %lld legs fail the"
                      " line rule; %lld of %lld points sampled along them lie on land\n",
                      worstRatio, worstPair.c_str(), longestRoute, (long long)blockedLegs, (long long)legs,
                      (long long)landSamples, (long long)samples);
        say(buf);
        SChartPictureInput pic;
        pic.rawMask = &rawMask;
        pic.grid = &grid;
        pic.graph = &graph;
        pic.towns = &towns;
        pic.routes = &townRoutes;
        pic.gameTowns = kGameTowns;
        pic.fontPath = NAVGEN_FONT;
        std::snprintf(buf, sizeof buf, "Sea chart: %zu route nodes, %d towns", graph.nodes.size(), kTownCount);
        pic.title = buf;

        for (const STown& t : towns) {
            std::snprintf(buf, sizeof buf, "  %2d %-14s cell %4d,%3d  %5.1f km from the given place\n", t.number, t.name.c_str(),
                          t.cell.x, t.cell.y, t.snapKm);
            say(buf);
        }

        // std::map keeps the outputs sorted by path, so they are written and reported in that
        // order.
        std::map<std::string, Bytes> out; // by path under the root
        out["data/NavData/nav_matrix.dat"] = NavMatrixFile(grid);
        out["data/NavData/nav_vec.dat"] = NavVecFile(graph.nodes);
        out["data/NavData/matrix_int.dat"] = MatrixIntFile(graph);
        out["data/NavData/nav_junctions.dat"] = JunctionFile(junctions);
        out["data/Data/TownDistances.ini"] = TownDistanceFile(distances);
        // SightFile is given the thread count.
        out["data/NavData/nav_sight.dat"] = SightFile(*nav, threads);
        {
            const STownFiles files = MakeTownFiles(grid, root.string());
            out["data/Data/verstecke.ini"] = Bytes(files.verstecke.begin(), files.verstecke.end());
            out["data/Data/Piratenverstecke.ini"] = Bytes(files.piratenverstecke.begin(), files.piratenverstecke.end());
        }
        out["docs/map.png"] = DrawChartPicture(pic);

        int differing = 0;
        for (const auto& [rel, bytes] : out) {
            const fs::path p = root / rel;
            // Check mode writes nothing. A missing file counts as differing.
            if (check) {
                const bool same = fs::exists(p) && ReadFile(p) == bytes;
                std::snprintf(buf, sizeof buf, "%-32s %9zu bytes  %s\n", rel.c_str(), bytes.size(), same ? "same" : "DIFFERS");
                differing += same ? 0 : 1;
            } else {
                WriteFile(p, bytes);
                std::snprintf(buf, sizeof buf, "%-32s %9zu bytes  written\n", rel.c_str(), bytes.size());
            }
            say(buf);
        }
        // Only check mode can count differences, so a normal run that writes every file returns 0.
        return differing == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "navgen: " << e.what() << "\n";
        return 1;
    }
}
