// navtowns: writes the position tables of the sea chart from the committed navigation mask
// and the place tables, without the coastline data the full generator needs:
//
//   navtowns [--root DIR] [--check]
//
// --root     the repository root (default: the source tree navtowns was built from)
// --check    build the files and compare them with the committed ones instead of writing

#include "TownFiles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace navgen;

int main(int argc, char** argv)
{
    fs::path root = NAVGEN_DEFAULT_ROOT;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check"))
            check = true;
        else if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
            root = argv[++i];
        else {
            std::fprintf(stderr, "usage: navtowns [--root DIR] [--check]\n");
            return 2;
        }
    }
    try {
        std::ifstream in(root / "data/NavData/nav_matrix.dat", std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read data/NavData/nav_matrix.dat");
        const Bytes mask{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const STownFiles files = MakeTownFiles(ReadNavMatrix(mask), root.string());
        int differing = 0;
        for (const auto& [rel, text] : {std::pair{"data/Data/verstecke.ini", &files.verstecke},
                                        std::pair{"data/Data/Piratenverstecke.ini", &files.piratenverstecke}}) {
            const fs::path path = root / rel;
            if (check) {
                std::ifstream old(path, std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
                const bool same = fs::exists(path) && bytes == *text;
                std::printf("%-32s %s\n", rel, same ? "same" : "DIFFERS");
                differing += same ? 0 : 1;
                continue;
            }
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << *text;
            if (!out)
                throw std::runtime_error("cannot write " + path.string());
            std::printf("%-32s written\n", rel);
        }
        return differing == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "navtowns: %s\n", e.what());
        return 1;
    }
}
