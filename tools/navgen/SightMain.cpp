// navsight: writes the node sight of the sea chart ("NavData/nav_sight.dat") from the
// committed navigation files: for every area of 32 × 32 cells, which route nodes its water
// cells see and which see them, under the game's own line rule.
//
//   navsight [--root DIR] [--check] [--threads N]
//
// --root     the repository root (default: the source tree navsight was built from)
// --check    build the file and compare it with the committed one instead of writing
// --threads  how many threads walk the lines (default: all)

#include "NavFiles.h"
#include "NodePlanner.h"
#include "Simulation/Map/NavData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace navgen;

namespace {

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    fs::path root = NAVGEN_DEFAULT_ROOT;
    bool check = false;
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check"))
            check = true;
        else if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
            root = argv[++i];
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: navsight [--root DIR] [--check] [--threads N]\n");
            return 2;
        }
    }
    try {
        const fs::path dir = root / "data/NavData";
        const Bytes matrix = ReadAll(dir / "nav_matrix.dat"), nodes = ReadAll(dir / "nav_vec.dat"),
                    table = ReadAll(dir / "matrix_int.dat"), junctions = ReadAll(dir / "nav_junctions.dat");
        const std::span<const uint8_t> junctionImage(junctions);
        CNavData nav;
        if (!nav.LoadFromImages(matrix, nodes, table, &junctionImage))
            throw std::runtime_error("the game refuses the navigation data: " + nav.GetLoadError());
        const Bytes sight = SightFile(nav, threads);
        const fs::path path = dir / "nav_sight.dat";
        if (check) {
            const bool same = fs::exists(path) && ReadAll(path) == sight;
            std::printf("%-32s %9zu bytes  %s\n", "data/NavData/nav_sight.dat", sight.size(), same ? "same" : "DIFFERS");
            return same ? 0 : 1;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(sight.data()), std::streamsize(sight.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        std::printf("%-32s %9zu bytes  written\n", "data/NavData/nav_sight.dat", sight.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "navsight: %s\n", e.what());
        return 1;
    }
}
