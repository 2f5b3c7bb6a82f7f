/*
 * Reads and writes the clip files in two versions. Both start with a 4-byte magic, a 4-byte
 * version and a track count, then give each track its name, flags, key count, optional channel
 * names and keys. Version 2 pads to 4-byte boundaries and stores every key float as is. Version 3
 * has no padding, replaces each key's time with a one-byte step from the previous key, and packs
 * each rotation into one 32-bit word. In memory a key is its time followed by translation,
 * rotation and channel values as the flags select. Compressed writing can drop rotation-only keys
 * that interpolation reproduces within the tolerances.
 */
#include "Fencing/ClipFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace NClipFormat {
namespace {
constexpr float kHalfPi = 1.5707963267948966f;

float ClampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

// A bounded reader over the file's bytes: every read checks what is left.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t Position() const { return m_pos; }
  size_t Left() const { return m_size - m_pos; }
  // Little-endian, whatever the host's byte order.
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = static_cast<uint32_t>(m_data[m_pos]) | static_cast<uint32_t>(m_data[m_pos + 1]) << 8 |
        static_cast<uint32_t>(m_data[m_pos + 2]) << 16 | static_cast<uint32_t>(m_data[m_pos + 3]) << 24;
    m_pos += 4;
    return true;
  }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = m_data[m_pos++];
    return true;
  }
  bool F32(float& v) {
    uint32_t bits = 0;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
  }
  // A zero-terminated text; the terminator must lie in the bytes.
  bool Text(std::string& s) {
    // The search covers only the bytes left; on failure the position stays put.
    const void* end = std::memchr(m_data + m_pos, 0, Left());
    if (!end) return false;
    const size_t length = static_cast<const uint8_t*>(end) - (m_data + m_pos);
    s.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += length + 1;
    return true;
  }
  // Zero bytes up to the next multiple of 4 from the file's start.
  bool Align() {
    // Example: from position 13 the reader moves to 16, and from 16 it stays; the padding bytes
    // are skipped without being checked.
    const size_t next = (m_pos + 3) & ~size_t{3};
    if (next > m_size) return false;
    m_pos = next;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

class CWriter {
 public:
  std::vector<uint8_t> bytes;
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Text(const std::string& s) {
    Raw(s.c_str(), s.size());
    bytes.push_back(0);
  }
  // Pads with zero bytes, mirroring CReader::Align.
  void Align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }
};

bool IsRotationOnly(const CAnimationTrack& t) {
  return (t.flags & kTrackRotation) && !(t.flags & (kTrackTranslation | kTrackChannels));
}

void QuaternionOf(const CAnimationTrack& t, uint32_t key, float (&q)[4]) {
  const float* k = t.Key(key) + t.RotationOffset();
  for (int i = 0; i < 4; ++i) q[i] = k[i];
}

// Absolute difference computed without unsigned wrap-around.
uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

uint32_t IntSqrt(uint32_t v) {
  // The double root can land one off for large values, so the two loops correct it. Example: 15
  // gives 3 and 16 gives 4.
  auto s = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
  while (s * s > v) --s;
  while ((s + 1) * (s + 1) <= v) ++s;
  return s;
}

// The header of a track as both versions start it; names, flags, counts.
bool ReadChannels(CReader& in, CAnimationTrack& track, bool aligned) {
  // A track without the channel flag has no channel list in either version.
  if (!(track.flags & kTrackChannels)) return true;
  uint32_t count = 0;
  if (!in.U32(count) || count > in.Left()) return false;  // every name takes a byte at least
  track.channels.resize(count);
  for (auto& name : track.channels)
    if (!in.Text(name)) return false;
  // In version 2 padding follows the names only when there is at least one. With an empty list the
  // reader already sits on a 4-byte boundary after the count.
  return !aligned || count == 0 || in.Align();
}
}  // namespace

// Word layout: bit 0 marks that the quaternion was negated to make w non-negative, and bits 1 to 3
// hold the signs of x, y and z after that. Bits 4 to 21 hold an 18-bit grid index, and bits 22 to
// 31 a 10-bit code of theta = acos(w), which lies in 0 to pi/2 once w is non-negative.
uint32_t PackRotation(const float (&q)[4]) {
  float x = q[0], y = q[1], z = q[2], w = q[3];
  uint32_t bits = 0;
  if (w < 0.0f) {
    x = -x, y = -y, z = -z, w = -w;
    bits |= 1;
  }
  if (x < 0.0f) bits |= 2;
  if (y < 0.0f) bits |= 4;
  if (z < 0.0f) bits |= 8;
  x = std::fabs(x), y = std::fabs(y), z = std::fabs(z);
  // Rounding can take a component past 1; acos of it would be no number.
  const float theta = std::acos(ClampUnit(w));
  const float sinTheta = std::sin(theta);
  float a = 0.0f, b = 0.0f;
  // a and b are x and y divided by sin theta, a direction on the unit sphere; near a zero rotation
  // both stay 0.
  if (sinTheta >= 0.0001f) {
    a = x / sinTheta;
    b = y / sinTheta;
  }
  const float alpha = std::acos(ClampUnit(b));
  const float sinAlpha = std::sin(alpha);
  const float r = sinAlpha >= 1.0f / 8388608.0f ? a / sinAlpha : 0.0f;
  // The ring s comes from alpha = acos(b) over 0 to 511, and ring s holds 2s + 1 cells. So v = s²
  // + cell runs from s² to s² + 2s, and the largest value, 511² + 1022 = 262143, fills the 18 bits
  // exactly.
  const auto s = std::min(static_cast<uint32_t>(alpha * 511.0f / kHalfPi), 511u);
  // A ring holds the cells 0 to 2s: the cell of r = 0 (a turn about z alone) would otherwise
  // land in the next ring, and on the last ring wrap to the turn about y.
  const uint32_t cell = std::min(
      static_cast<uint32_t>(std::acos(ClampUnit(r)) * static_cast<float>(2 * s + 1) * 2.0f / static_cast<float>(M_PI)),
      2 * s);
  const uint32_t v = s * s + cell;
  // theta of at most pi/2 gives a code of at most 1023, which fits the ten bits from bit 22.
  const auto t = static_cast<uint32_t>(theta * 1023.0f / kHalfPi);
  return (t << 22) + ((v & 0x3FFFFu) << 4) + bits;
}

// IntSqrt recovers the ring because v stays below (s + 1)². Example: ring 2 holds v from 4 to 8,
// and v = 8 gives ring 2, cell 4.
uint32_t Ring(uint32_t word) { return IntSqrt((word >> 4) & 0x3FFFFu); }
uint32_t Cell(uint32_t word) {
  const uint32_t s = Ring(word);
  return ((word >> 4) & 0x3FFFFu) - s * s;
}

// Decodes to the centre of the angle step, ring and cell (the + 0.5 terms), so a pack and unpack
// lands near the input, not on it. The component signs are restored first and the whole quaternion
// is negated for bit 0, which gives back the same quaternion, not only the same rotation.
void UnpackRotation(uint32_t word, float (&q)[4]) {
  const uint32_t v = (word >> 4) & 0x3FFFFu;
  const uint32_t s = IntSqrt(v);
  const float theta = static_cast<float>(word >> 22) * kHalfPi / 1023.0f;
  const float alpha = (static_cast<float>(s) + 0.5f) * kHalfPi / 511.0f;
  const float phi = (static_cast<float>(v - s * s) + 0.5f) * kHalfPi / static_cast<float>(2 * s + 1);
  const float st = std::sin(theta);
  q[0] = st * std::sin(alpha) * std::cos(phi);
  q[1] = st * std::cos(alpha);
  q[2] = st * std::sin(alpha) * std::sin(phi);
  q[3] = std::cos(theta);
  if (word & 2) q[0] = -q[0];
  if (word & 4) q[1] = -q[1];
  if (word & 8) q[2] = -q[2];
  if (word & 1)
    for (float& c : q) c = -c;
}

void Slerp(const float (&a)[4], const float (&b)[4], float u, float (&out)[4]) {
  const float cosA = ClampUnit(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
  const float angle = std::acos(cosA);
  const float sinA = std::sin(angle);
  // At an angle near 0 or pi, the division by sin would blow up, so a is returned as it is.
  if (sinA < 0.001f) {
    std::copy(a, a + 4, out);
    return;
  }
  // Example: u = 0.5 gives both weights sin(angle / 2) / sin(angle).
  const float wa = std::sin((1.0f - u) * angle) / sinA, wb = std::sin(u * angle) / sinA;
  for (int i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * b[i];
}

void AdjustSequencer(CAnimationTrack& track) {
  static const char kExtra[] = "|ML0|ExtraData";
  // The name must match kExtra in length and, ignoring case, in every character.
  if (track.name.size() != sizeof(kExtra) - 1) return;
  for (size_t i = 0; i < track.name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(track.name[i])) != std::tolower(static_cast<unsigned char>(kExtra[i])))
      return;
  const auto it = std::find(track.channels.begin(), track.channels.end(), "SequenzerTrack");
  if (it == track.channels.end()) return;
  // The channel where the key really holds it, whichever of translation and rotation come first.
  const uint32_t offset = track.ChannelOffset() + static_cast<uint32_t>(it - track.channels.begin());
  const uint32_t stride = track.Stride();
  for (uint32_t k = 0; k < track.keyCount; ++k) {
    float& value = track.keys[static_cast<size_t>(k) * stride + offset];
    // Example: 150 becomes -1, while 99.9 and 200 stay unchanged.
    if (value >= 100.0f && value < 200.0f) value = -1.0f;
  }
}

bool Parse(const uint8_t* data, size_t size, int version, std::vector<CAnimationTrack>& tracks) {
  tracks.clear();
  CReader in(data, size);
  // A version other than 2 or 3 is refused even when the bytes compare equal.
  if (size < 12 || std::memcmp(data, kMagic, 4) != 0 ||
      std::memcmp(data + 4, version == 3 ? kVersion3 : kVersion2, 4) != 0 || (version != 2 && version != 3))
    return false;
  uint32_t skip = 0, count = 0;
  // The first two reads step over the magic and version already compared, so the count comes from
  // byte 8. The size check of at least 12 guarantees all three reads succeed.
  in.U32(skip), in.U32(skip), in.U32(count);
  // A track record takes 9 bytes at least.
  if (count == 0 || count > in.Left() / 9) return false;
  // Tracks are read into a local vector and moved out only at the end, so any failure returns
  // false with the output left empty.
  std::vector<CAnimationTrack> read(count);
  for (CAnimationTrack& t : read) {
    if (!in.Text(t.name)) return false;
    // Version 2 pads after the name, matching Write2.
    if (version == 2 && !in.Align()) return false;
    if (!in.U32(t.flags) || !in.U32(t.keyCount) || !ReadChannels(in, t, version == 2)) return false;
    const uint64_t stride = t.Stride();
    if (version == 2) {
      // This byte check means the F32 reads below cannot fail, so their results go unchecked.
      // Example: 10 keys of stride 8 need 320 bytes.
      if (uint64_t{t.keyCount} * stride * 4 > in.Left()) return false;
      t.keys.resize(static_cast<size_t>(t.keyCount * stride));
      for (float& v : t.keys) in.F32(v);
    } else {
      // Every key but the first takes its step byte at least.
      if (t.keyCount > uint64_t{in.Left()} + 1) return false;
      t.keys.resize(static_cast<size_t>(t.keyCount * stride));
      // Times are rebuilt by summing steps from 0, so in version 3 the first key's time is always
      // 0.
      float time = 0.0f;
      for (uint32_t k = 0; k < t.keyCount; ++k) {
        float* key = t.keys.data() + k * stride;
        if (k > 0) {
          uint8_t step = 0;
          if (!in.U8(step)) return false;
          time += static_cast<float>(step) * kTimeStep;
        }
        key[0] = time;
        float* f = key + 1;
        if (t.flags & kTrackTranslation)
          for (int i = 0; i < 3; ++i)
            if (!in.F32(*f++)) return false;
        if (t.flags & kTrackRotation) {
          uint32_t word = 0;
          if (!in.U32(word)) return false;
          float q[4];
          UnpackRotation(word, q);
          std::copy(q, q + 4, f);
          f += 4;
        }
        if (t.flags & kTrackChannels)
          for (size_t i = 0; i < t.channels.size(); ++i)
            if (!in.F32(*f++)) return false;
      }
    }
    // Runs for both versions once a track's keys are in.
    AdjustSequencer(t);
  }
  tracks = std::move(read);
  return true;
}

STolerances TolerancesOf(int quality, const STolerances& keep) {
  if (quality == 0) return keep;
  // Example: quality 4 gives k = 16 and the three tolerances 8, 4 and 5 in the struct's
  // declaration order. Quality 32 wraps to k = 1, which gives 0, 0 and 0.
  const uint32_t k = 1u << (static_cast<uint32_t>(quality) % 32u);
  return {k / 2, k / 4, k / 3};
}

std::vector<uint8_t> Write2(const std::vector<CAnimationTrack>& tracks) {
  CWriter out;
  out.Raw(kMagic, 4);
  out.Raw(kVersion2, 4);
  out.U32(static_cast<uint32_t>(tracks.size()));
  for (const CAnimationTrack& t : tracks) {
    out.Text(t.name);
    out.Align();
    out.U32(t.flags);
    out.U32(t.keyCount);
    if (t.flags & kTrackChannels) {
      out.U32(static_cast<uint32_t>(t.channels.size()));
      for (const std::string& c : t.channels) out.Text(c);
      out.Align();
    }
    const size_t n = std::min(t.keys.size(), static_cast<size_t>(t.keyCount) * t.Stride());
    for (size_t i = 0; i < n; ++i) out.F32(t.keys[i]);
  }
  return std::move(out.bytes);
}

namespace {
// The keys of a track that "00.3" keeps: all of them, but for a rotation-only track those the
// interpolation of the packed rotations cannot stand in for.
std::vector<uint32_t> KeysToStore(const CAnimationTrack& t, const STolerances& tol) {
  std::vector<uint32_t> stored;
  if (t.keyCount == 0) return stored;
  // Tracks with translation or channels, or with fewer than three keys, keep every key.
  if (!IsRotationOnly(t) || t.keyCount < 3) {
    for (uint32_t k = 0; k < t.keyCount; ++k) stored.push_back(k);
    return stored;
  }
  std::vector<uint32_t> packed(t.keyCount);
  for (uint32_t k = 0; k < t.keyCount; ++k) {
    float q[4];
    QuaternionOf(t, k, q);
    packed[k] = PackRotation(q);
  }
  // Spans grow from the last stored key. When an inner key no longer matches, the span's end a is
  // stored and starts the next span. Example: with 5 keys, key 0 is stored, a = 1 is skipped, a =
  // 2 and a = 3 test their inner keys, and key 4 is added at the end.
  stored.push_back(0);
  uint32_t last = 0;
  for (uint32_t a = 1; a + 1 < t.keyCount; ++a) {
    if (a - 1 == last) continue;
    float from[4], to[4];
    UnpackRotation(packed[last], from);
    UnpackRotation(packed[a], to);
    // Inner keys are tested from a - 1 down, each at its fraction of the span. Example: with last
    // 0 and a = 3, key 2 is tested at 2/3 and key 1 at 1/3.
    for (uint32_t j = a - 1; j > last; --j) {
      float q[4];
      Slerp(from, to, static_cast<float>(j - last) / static_cast<float>(a - last), q);
      const uint32_t p = PackRotation(q), want = packed[j];
      // The comparison uses the packed codes, not the floats: the sign bits must be equal, and the
      // angle code, ring and cell must each lie within its tolerance.
      const bool match = SignBits(p) == SignBits(want) && Distance(TimeCode(p), TimeCode(want)) <= tol.time &&
                         Distance(Ring(p), Ring(want)) <= tol.ring && Distance(Cell(p), Cell(want)) <= tol.cell;
      if (!match) {
        stored.push_back(a);
        last = a;
        break;
      }
    }
  }
  // The last key is always kept, so the clip keeps its length.
  stored.push_back(t.keyCount - 1);
  return stored;
}

// Writes the fields in the order Parse reads them, without the time, which goes out as the step
// byte before the key.
void WriteKeyFields(CWriter& out, const CAnimationTrack& t, uint32_t key) {
  const float* k = t.Key(key);
  if (t.flags & kTrackTranslation)
    for (int i = 1; i <= 3; ++i) out.F32(k[i]);
  if (t.flags & kTrackRotation) {
    float q[4];
    QuaternionOf(t, key, q);
    out.U32(PackRotation(q));
  }
  if (t.flags & kTrackChannels)
    for (size_t i = 0; i < t.channels.size(); ++i) out.F32(k[t.ChannelOffset() + i]);
}
}  // namespace

bool Write3(const std::vector<CAnimationTrack>& tracks, const STolerances& tolerances, std::vector<uint8_t>& bytes) {
  CWriter out;
  out.Raw(kMagic, 4);
  out.Raw(kVersion3, 4);
  out.U32(static_cast<uint32_t>(tracks.size()));
  for (const CAnimationTrack& t : tracks) {
    // Checked before anything is read from the keys. On every false return the output stays
    // untouched, since it is assigned only at the end.
    if (t.keys.size() < static_cast<size_t>(t.keyCount) * t.Stride()) return false;
    const std::vector<uint32_t> stored = KeysToStore(t, tolerances);
    out.Text(t.name);
    out.U32(t.flags);
    // The stored count takes the place of keyCount, so a reader sees only the kept keys.
    out.U32(static_cast<uint32_t>(stored.size()));
    if (t.flags & kTrackChannels) {
      out.U32(static_cast<uint32_t>(t.channels.size()));
      for (const std::string& c : t.channels) out.Text(c);
    }
    for (size_t i = 0; i < stored.size(); ++i) {
      if (i > 0) {
        // Rounds the gap to whole 1/25 s steps, with halves going up. Example: keys 0.5 s apart
        // give 13, while keys 12 s apart give 300 and fail.
        const float step = std::trunc((t.Time(stored[i]) - t.Time(stored[i - 1])) * 25.0f + 0.5f);
        // A step byte holds 0 to 255; a longer pause (or keys out of order) cannot be written.
        if (!(step >= 0.0f && step <= 255.0f)) return false;
        out.bytes.push_back(static_cast<uint8_t>(step));
      }
      WriteKeyFields(out, t, stored[i]);
    }
  }
  bytes = std::move(out.bytes);
  return true;
}

}  // namespace NClipFormat

// ChannelOffset counts the time, translation and rotation floats the flags select; channel values
// follow only with the channel flag.
uint32_t CAnimationTrack::Stride() const {
  return ChannelOffset() + ((flags & kTrackChannels) ? static_cast<uint32_t>(channels.size()) : 0);
}
