/*
 * Checks soundgen. It checks that every file built from tools/soundgen/score.txt matches the
 * committed file byte for byte. It checks that at least 97 effects are WAV files under a second
 * long, that the storm sound and all sixteen welcome voices exist, and that malformed score lines
 * are refused. It also checks that Synthesise gives the same samples for the same arguments, with
 * a peak of about 0.7, and that EncodeOgg gives the same bytes for the same input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundGen.h"

#include "support/BuildTree.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an unsigned 32-bit little-endian value starting at byte at, as WAV headers store them.
uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
}  // namespace

TEST(Soundgen, WritesTheCommittedSoundsAgain) {
  const std::vector<uint8_t> score = ReadFile(SourcePath("tools/soundgen/score.txt"));
  const auto files = soundgen::GenerateAll(std::string(score.begin(), score.end()));
  size_t effects = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(SourcePath("data/") + name) == bytes) << "run soundgen again";
    // rfind with start position 0 only matches at the beginning, so this tests whether the name
    // starts with the prefix.
    if (name.rfind("sfx/effects/", 0) == 0) {
      ++effects;
      // 16-bit mono at the header's rate, under a second.
      ASSERT_GT(bytes.size(), 44u);
      // In a 44-byte WAV header, offset 24 holds the sample rate and offset 40 the data size; at 2
      // bytes per 16-bit mono sample, a data size below twice the rate means under one second.
      EXPECT_LT(Little32(bytes, 40), Little32(bytes, 24) * 2);
    }
  }
  EXPECT_GE(effects, 97u);
  EXPECT_TRUE(files.count("sfx/Seekarte/Sturm.wav"));
  for (const char* nation : {"En", "Fr", "Ho", "Sp"})
    for (int n = 0; n < 4; ++n)
      EXPECT_TRUE(files.count(std::string("music/voice/Willkommen_") + nation + "_0" + std::to_string(n) + ".mp3"));
}

TEST(Soundgen, RefusesAScoreThatDoesNotRead) {
  for (const char* score : {"music X a_*.ogg 1 theme 10 1 50\n", "effect SFX_TYP_X click 0.1 1 500 9\n",
                            "effect NOT_A_TYPE click 0.1 1 500 1\n", "voice a.mp3 two 1 100\n", "chorus 1 2\n",
                            "effect SFX_TYP_X nosuchrecipe 0.1 1 500 1\n"})
    EXPECT_THROW(soundgen::GenerateAll(score), std::runtime_error) << score;
}

TEST(Soundgen, PiecesAreRepeatableAndLevelled) {
  const auto a = soundgen::Synthesise("theme", 6, 7, 50, 90, 8000);
  EXPECT_EQ(a, soundgen::Synthesise("theme", 6, 7, 50, 90, 8000));
  // Changing one argument, 7 to 8, must change the samples, so that argument reaches the result.
  EXPECT_NE(a, soundgen::Synthesise("theme", 6, 8, 50, 90, 8000));
  float peak = 0;
  for (float v : a) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.7f, 0.01f);
  const auto ogg = soundgen::EncodeOgg(a, 8000, 42);
  EXPECT_EQ(ogg, soundgen::EncodeOgg(a, 8000, 42));
  // Every Ogg page starts with the capture pattern "OggS".
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
}
