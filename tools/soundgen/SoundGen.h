#pragma once
// The game's music, voices and sound effects, synthesised from the committed score: every
// piece from its own seed, so running the generator again gives the same files. Music and
// voices are Ogg Vorbis (fixed stream serials and settings), effects 16-bit mono WAV; the
// two ini files that list them are written from the score as well.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundgen {

// Paths below data/ (with '/'), each with its bytes. Throws std::runtime_error for a score
// line that does not read.
std::map<std::string, std::vector<uint8_t>> GenerateAll(const std::string& score);

// The pieces themselves, for tests: mono samples in -1..1.
std::vector<float> Synthesise(const std::string& recipe, double seconds, uint32_t seed, double pitch, double tempo,
                              int rate);
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate);
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int rate, int serial);

}  // namespace soundgen
