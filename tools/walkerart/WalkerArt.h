#pragma once
// The walkers' placeholder content: for each line of the committed table an ".lcr" file
// (docs/walkers.md gives the format) with eight directions and the animations its walker
// type plays, its figure sheet (labelled figures: people about 20 x 40, animals and birds
// about 24 x 16), and for the guards, whose files the land battle's soldiers draw from too, a
// silhouette; two shared ground shadows. The same table always gives the same bytes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace walkerart {

// Paths below data/ (with '/'), each with its bytes. Throws std::runtime_error for a table line
// that does not read.
std::map<std::string, std::vector<uint8_t>> GenerateAll(const std::string& table);

// PNG bytes of an RGBA picture (rows top to bottom).
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace walkerart
