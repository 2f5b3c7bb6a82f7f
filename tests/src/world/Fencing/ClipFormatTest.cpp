// The clip files: rotation packing, both versions read and written, the sequencer adjustment,
// and damaged files that must load nothing and never read past their bytes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "Fencing/ClipFormat.h"

namespace {

CAnimationTrack RotationTrack(const std::string& name, const std::vector<std::array<float, 5>>& keys) {
  CAnimationTrack t;
  t.name = name;
  t.flags = kTrackRotation;
  t.keyCount = static_cast<uint32_t>(keys.size());
  for (const auto& k : keys) t.keys.insert(t.keys.end(), k.begin(), k.end());
  return t;
}

// A quaternion about an axis.
std::array<float, 5> Turn(float time, float angle, float ax, float ay, float az) {
  const float n = std::sqrt(ax * ax + ay * ay + az * az);
  const float s = std::sin(angle / 2) / n;
  return {time, ax * s, ay * s, az * s, std::cos(angle / 2)};
}

CAnimationTrack FullTrack() {
  CAnimationTrack t;
  t.name = "|ml0|extradata";
  t.flags = kTrackTranslation | kTrackRotation | kTrackChannels;
  t.channels = {"Other", "SequenzerTrack"};
  t.keyCount = 4;
  const float seq[4] = {99.0f, 100.0f, 199.5f, 200.0f};
  for (uint32_t k = 0; k < 4; ++k) {
    const auto q = Turn(0.0f, 0.3f * static_cast<float>(k), 0, 1, 0);
    const float key[] = {0.2f * static_cast<float>(k), 1.0f, 2.0f, 3.0f, q[1], q[2], q[3], q[4], 150.0f, seq[k]};
    t.keys.insert(t.keys.end(), std::begin(key), std::end(key));
  }
  return t;
}

}  // namespace

TEST(ClipFormat, PackedWordsDecodeAndRoundTrip) {
  float q[4];
  NClipFormat::UnpackRotation(0, q);
  EXPECT_EQ(q[0], 0.0f); EXPECT_EQ(q[1], 0.0f); EXPECT_EQ(q[2], 0.0f); EXPECT_EQ(q[3], 1.0f);
  NClipFormat::UnpackRotation(1, q);
  EXPECT_EQ(q[0], 0.0f); EXPECT_EQ(q[1], 0.0f); EXPECT_EQ(q[2], 0.0f); EXPECT_EQ(q[3], -1.0f);

  // Turns about each axis alone come back about that axis (the cell of a turn about z is the
  // last of its ring, never the first of the next).
  for (int axis = 0; axis < 3; ++axis)
    for (float angle : {0.3f, 1.1f, 2.5f}) {
      float in[4] = {0.0f, 0.0f, 0.0f, std::cos(angle / 2)};
      in[axis] = std::sin(angle / 2);
      float out[4];
      NClipFormat::UnpackRotation(NClipFormat::PackRotation(in), out);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], in[i], 0.004f) << axis << " " << angle << " " << i;
    }
  // Any unit quaternion comes back within the grid's resolution, signs and all.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> c(-1.0f, 1.0f);
  for (int i = 0; i < 2000; ++i) {
    float in[4] = {c(random), c(random), c(random), c(random)};
    const float n = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2] + in[3] * in[3]);
    for (float& v : in) v /= n;
    float out[4];
    NClipFormat::UnpackRotation(NClipFormat::PackRotation(in), out);
    const float dot = in[0] * out[0] + in[1] * out[1] + in[2] * out[2] + in[3] * out[3];
    EXPECT_GT(dot, 0.9999f) << i;
  }
}

TEST(ClipFormat, Version2LaysOutNamesAndRoundTripsExactly) {
  CAnimationTrack t = RotationTrack("Hals", {Turn(0.0f, 0.1f, 1, 0, 0), Turn(0.5f, 0.2f, 1, 0, 0)});
  const std::vector<uint8_t> bytes = NClipFormat::Write2({t});
  // Header 12, the four-character name with its terminator padded to 8, flags, count, 2 x 5 floats.
  ASSERT_EQ(bytes.size(), 12u + 8 + 8 + 40);
  EXPECT_EQ(std::memcmp(bytes.data() + 12, "Hals\0\0\0\0", 8), 0);

  std::vector<CAnimationTrack> read;
  ASSERT_TRUE(NClipFormat::Parse(bytes.data(), bytes.size(), 2, read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "Hals");
  EXPECT_EQ(read[0].keys, t.keys);
  // The wrong version is refused.
  EXPECT_FALSE(NClipFormat::Parse(bytes.data(), bytes.size(), 3, read));
  EXPECT_TRUE(read.empty());

  // Channels, and the sequencer values of the extra track (any case): 99 and 200 stay, 100 and
  // 199.5 become -1.
  const std::vector<uint8_t> full = NClipFormat::Write2({FullTrack()});
  ASSERT_TRUE(NClipFormat::Parse(full.data(), full.size(), 2, read));
  EXPECT_EQ(read[0].channels, (std::vector<std::string>{"Other", "SequenzerTrack"}));
  const float expected[4] = {99.0f, -1.0f, -1.0f, 200.0f};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(read[0].Key(k)[9], expected[k]) << k;
    EXPECT_EQ(read[0].Key(k)[8], 150.0f) << k;
  }
}

TEST(ClipFormat, Version3KeepsWithinToleranceAndRebuildsTimes) {
  CAnimationTrack full = FullTrack();
  for (uint32_t k = 0; k < full.keyCount; ++k) full.keys[k * full.Stride()] += 0.33f;  // the first key is not at 0
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(NClipFormat::Write3({full}, {}, bytes));
  std::vector<CAnimationTrack> read;
  ASSERT_TRUE(NClipFormat::Parse(bytes.data(), bytes.size(), 3, read));
  ASSERT_EQ(read[0].keyCount, 4u);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(read[0].Time(k), 0.2f * static_cast<float>(k), 1e-5f);
    EXPECT_EQ(read[0].Key(k)[1], 1.0f);
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(read[0].Key(k)[i], full.Key(k)[i], 0.004f);
  }

  // A rotation-only track turning evenly about one axis keeps only its ends at a coarse quality,
  // every key at the exact tolerances.
  std::vector<std::array<float, 5>> keys;
  for (int k = 0; k <= 10; ++k) keys.push_back(Turn(0.04f * static_cast<float>(k), 0.05f * static_cast<float>(k), 0, 1, 0));
  const CAnimationTrack even = RotationTrack("Arm", keys);
  ASSERT_TRUE(NClipFormat::Write3({even}, NClipFormat::TolerancesOf(6, {}), bytes));
  ASSERT_TRUE(NClipFormat::Parse(bytes.data(), bytes.size(), 3, read));
  EXPECT_EQ(read[0].keyCount, 2u);
  EXPECT_NEAR(read[0].Time(1), 0.4f, 1e-5f);
  ASSERT_TRUE(NClipFormat::Write3({even}, {}, bytes));
  ASSERT_TRUE(NClipFormat::Parse(bytes.data(), bytes.size(), 3, read));
  EXPECT_GT(read[0].keyCount, 2u);
}

TEST(ClipFormat, Version3RefusesAStepItsByteCannotHold) {
  std::vector<uint8_t> bytes;
  // 10.2 s is 255 steps and fits; 10.3 s would wrap.
  EXPECT_TRUE(NClipFormat::Write3({RotationTrack("A", {Turn(0, 0, 1, 0, 0), Turn(10.2f, 0.1f, 1, 0, 0)})}, {}, bytes));
  EXPECT_FALSE(NClipFormat::Write3({RotationTrack("A", {Turn(0, 0, 1, 0, 0), Turn(10.3f, 0.1f, 1, 0, 0)})}, {}, bytes));
  EXPECT_FALSE(NClipFormat::Write3({RotationTrack("A", {Turn(1, 0, 1, 0, 0), Turn(0, 0.1f, 1, 0, 0)})}, {}, bytes));
}

TEST(ClipFormat, TolerancesFollowTheQuality) {
  const NClipFormat::STolerances kept{5, 6, 7};
  const NClipFormat::STolerances q0 = NClipFormat::TolerancesOf(0, kept);
  EXPECT_EQ(q0.time, 5u); EXPECT_EQ(q0.ring, 6u); EXPECT_EQ(q0.cell, 7u);
  const NClipFormat::STolerances q4 = NClipFormat::TolerancesOf(4, kept);
  EXPECT_EQ(q4.time, 8u); EXPECT_EQ(q4.ring, 4u); EXPECT_EQ(q4.cell, 5u);
  EXPECT_EQ(NClipFormat::TolerancesOf(36, kept).time, 8u);
}

TEST(ClipFormat, DamagedFilesLoadNothing) {
  const std::vector<uint8_t> good = NClipFormat::Write2({FullTrack(), RotationTrack("B", {Turn(0, 0.2f, 0, 0, 1)})});
  std::vector<CAnimationTrack> read;
  // Every cut short of the whole file fails.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(NClipFormat::Parse(good.data(), n, 2, read)) << n;
  // A huge key count or track count is refused before anything is taken for it.
  std::vector<uint8_t> bad = good;
  bad[8] = 0xFF, bad[9] = 0xFF, bad[10] = 0xFF, bad[11] = 0x7F;
  EXPECT_FALSE(NClipFormat::Parse(bad.data(), bad.size(), 2, read));
  bad = good;
  bad[12 + 16 + 4 + 3] = 0x40;  // the first track's key count
  EXPECT_FALSE(NClipFormat::Parse(bad.data(), bad.size(), 2, read));
  // No tracks at all.
  bad.assign(good.begin(), good.begin() + 12);
  bad[8] = bad[9] = bad[10] = bad[11] = 0;
  EXPECT_FALSE(NClipFormat::Parse(bad.data(), bad.size(), 2, read));
}

// Thousands of mutated files of both versions: each either loads whole or loads nothing, and
// the sanitizers watch every read.
TEST(ClipFormat, MutatedFilesNeverCrash) {
  std::vector<uint8_t> v3;
  ASSERT_TRUE(NClipFormat::Write3({FullTrack(), RotationTrack("Kopf", {Turn(0, 0.1f, 1, 0, 0), Turn(0.4f, 0.5f, 1, 0, 0),
                                                                        Turn(0.8f, 0.9f, 0, 1, 0)})},
                                  {}, v3));
  const std::vector<std::vector<uint8_t>> seeds = {NClipFormat::Write2({FullTrack()}), v3};
  std::mt19937 random(20261216);
  int loaded = 0;
  for (int i = 0; i < 6000; ++i) {
    const int version = 2 + i % 2;
    std::vector<uint8_t> bytes = seeds[static_cast<size_t>(i % 2)];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 2: bytes.resize(std::max<size_t>(at, 1)); break;
        default: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
      }
    }
    std::vector<CAnimationTrack> read;
    if (NClipFormat::Parse(bytes.data(), bytes.size(), version, read)) {
      ++loaded;
      for (const CAnimationTrack& t : read) ASSERT_EQ(t.keys.size(), static_cast<size_t>(t.keyCount) * t.Stride());
    } else {
      ASSERT_TRUE(read.empty());
    }
  }
  EXPECT_GT(loaded, 0);
}
