#pragma once
// The duel's animation clip files (".cla", magic "QTZM"), in memory: tracks of timed keys, the
// packed rotations, the reading of both versions ("00.2" plain floats, "00.3" compact) and the
// writing of both. Nothing here touches files: the game's clip (AnimationClip.h) and the content
// tool hand bytes in and take bytes out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Track flags.
constexpr uint32_t kTrackTranslation = 1, kTrackRotation = 2, kTrackChannels = 4;

// One track: the keys of one bone (or extra per-key values). Per key: time, then x, y, z with
// translation, then the quaternion x, y, z, w with rotation, then one value per channel.
struct CAnimationTrack {
  std::string name;
  uint32_t flags = 0;
  uint32_t keyCount = 0;
  std::vector<std::string> channels;
  std::vector<float> keys;

  uint32_t Stride() const;
  // Offset of the translation, the rotation and the first channel within a key.
  uint32_t RotationOffset() const { return 1 + ((flags & kTrackTranslation) ? 3 : 0); }
  uint32_t ChannelOffset() const { return RotationOffset() + ((flags & kTrackRotation) ? 4 : 0); }
  const float* Key(uint32_t index) const { return keys.data() + static_cast<size_t>(index) * Stride(); }
  float Time(uint32_t index) const { return Key(index)[0]; }
};

namespace NClipFormat {

constexpr char kMagic[4] = {'Q', 'T', 'Z', 'M'};
constexpr char kVersion2[4] = {'0', '0', '.', '2'};
constexpr char kVersion3[4] = {'0', '0', '.', '3'};
// Seconds per step of a "00.3" key time.
constexpr float kTimeStep = 0.04f;

// The packed rotation word of a unit quaternion (x, y, z, w) and back.
uint32_t PackRotation(const float (&q)[4]);
void UnpackRotation(uint32_t word, float (&q)[4]);
// The parts of a packed word that the key reduction compares.
inline uint32_t SignBits(uint32_t word) { return word & 15u; }
inline uint32_t TimeCode(uint32_t word) { return word >> 22; }
uint32_t Ring(uint32_t word);
uint32_t Cell(uint32_t word);

// The spherical blend of two quaternions at u, without turning to the shorter arc; nearly equal
// ones (sin of the angle below 0.001) give a.
void Slerp(const float (&a)[4], const float (&b)[4], float u, float (&out)[4]);

// The tracks of a whole file of one version (2 or 3). False, and no tracks, for a wrong magic or
// version, no tracks, or any count, name or key that does not fit in the bytes.
bool Parse(const uint8_t* data, size_t size, int version, std::vector<CAnimationTrack>& tracks);

// The tolerances of the key reduction: time code, ring and cell differences.
struct STolerances {
  uint32_t time = 0, ring = 0, cell = 0;
};
// Quality q (not 0) gives k / 2, k / 4 and k / 3 with k = 2^(q mod 32); 0 keeps `keep`.
STolerances TolerancesOf(int quality, const STolerances& keep);

// The bytes of a "00.2" file.
std::vector<uint8_t> Write2(const std::vector<CAnimationTrack>& tracks);
// The bytes of a "00.3" file with the key reduction. False, and nothing written, when the time
// from one stored key to the next is negative or longer than 255 steps (10.2 s): a step byte
// cannot hold it.
bool Write3(const std::vector<CAnimationTrack>& tracks, const STolerances& tolerances, std::vector<uint8_t>& out);

// The applied adjustment of the sequencer track of "|ML0|ExtraData" (any case): its values in
// [100, 200) become -1.
void AdjustSequencer(CAnimationTrack& track);

}  // namespace NClipFormat
