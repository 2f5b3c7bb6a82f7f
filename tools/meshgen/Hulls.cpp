#include "Hulls.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// The outline the sea battle uses in arena units (bow, shoulder, stern, half width) and the
// cannons each type can carry; the model hull is the outline at the drawn scale.
struct SArenaHull {
  float bow, shoulder, stern, halfWidth;
  int guns;
};
constexpr SArenaHull kArena[kHullTypes] = {
    {70, 45, -60, 20, 8},           {70, 55, -80, 22, 14},       {78, 58, -75, 18.5f, 16},
    {80, 58, -83, 18, 20},          {86, 50, -85, 18.8f, 24},    {88, 62, -90, 24, 16},
    {88, 63, -90, 27.5f, 8},        {98, 65, -90.5f, 24, 22},    {90, 60, -92.5f, 22, 26},
    {95, 72, -100, 22.5f, 32},      {96, 68, -96, 22, 40},       {135, 90, -120, 33, 36},
    {115, 75, -105, 28.5f, 40},     {114.5f, 81, -115, 32, 40},  {127, 80, -122, 33, 46},
    {130, 90, -125, 33, 50},        {96, 30, -99, 30, 40},
    {25.0416298f, 24.0416298f, -24.0416298f, 24.0416298f, 0},
};
constexpr int kTower = 17;
// The tower's gun stands at 84 arena units and its top at 92.4 (the tower deck's layout).
constexpr float kTowerTop = 92.4f;
constexpr float kTowerRig = 87.0f;

std::vector<SHullDescription> MakeHulls() {
  std::vector<SHullDescription> hulls;
  for (int t = 0; t < kHullTypes; ++t) {
    const SArenaHull& a = kArena[t];
    SHullDescription h{};
    h.bow = a.bow / kDrawScale;
    h.shoulder = a.shoulder / kDrawScale;
    h.stern = a.stern / kDrawScale;
    h.halfWidth = a.halfWidth / kDrawScale;
    const float length = h.bow - h.stern;
    h.keel = -1.2f;
    if (t == kTower) {
      h.round = true;
      h.deck = kTowerTop / kDrawScale;
      h.rigTop = h.deck;
      h.portsPerSide = 0;
    } else {
      h.deck = 1.0f + 0.02f * length;
      h.rigTop = h.deck + 0.45f * length;
      h.portsPerSide = (a.guns + 1) / 2;
    }
    hulls.push_back(h);
  }
  return hulls;
}

const std::vector<SHullDescription>& Hulls() {
  static const std::vector<SHullDescription> hulls = MakeHulls();
  return hulls;
}

bool InHull(const SHullDescription& h, float x, float y, float z) {
  if (y < h.keel) return false;
  if (h.round) return y <= h.deck && x * x + z * z <= h.halfWidth * h.halfWidth;
  if (y <= h.deck) {
    if (z < h.stern || z > h.bow) return false;
    const float w = z <= h.shoulder ? h.halfWidth : h.halfWidth * (h.bow - z) / (h.bow - h.shoulder);
    return std::fabs(x) <= w;
  }
  // The rig: masts and sails over the middle of the deck.
  return y <= h.rigTop && std::fabs(x) <= 0.6f * h.halfWidth && z >= 0.6f * h.stern && z <= 0.8f * h.shoulder;
}

class CBytes {
 public:
  void Raw(const char* s, size_t n) { m_s.append(s, n); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  const std::string& Str() const { return m_s; }

 private:
  std::string m_s;
};

int Cells(float span) { return static_cast<int>(std::ceil(span / kVoxel)); }
}  // namespace

const SHullDescription& HullDescription(int type) { return Hulls()[static_cast<size_t>(type % kHullTypes)]; }

std::string ColliderName(int type) {
  char b[32];
  std::snprintf(b, sizeof b, "schiff%02d.col", type);
  return b;
}

std::string ColliderList() {
  std::string list;
  for (int t = 0; t < kHullTypes; ++t) list += ColliderName(t) + "\n";
  return list;
}

std::string ColliderFile(int type) {
  const SHullDescription& h = HullDescription(type);
  const float minX = -h.halfWidth - kVoxel, maxX = h.halfWidth + kVoxel;
  const float minY = h.keel, maxY = h.rigTop + kVoxel;
  const float minZ = (h.round ? -h.halfWidth : h.stern) - kVoxel, maxZ = (h.round ? h.halfWidth : h.bow) + kVoxel;
  const int sx = Cells(maxX - minX), sy = Cells(maxY - minY), sz = Cells(maxZ - minZ);

  CBytes out;
  out.Raw("Col2", 4);
  const float inv = 1.0f / kVoxel;
  const float matrix[16] = {inv, 0, 0, 0, 0, inv, 0, 0, 0, 0, inv, 0, -minX * inv, -minY * inv, -minZ * inv, 1};
  for (float v : matrix) out.F32(v);
  out.I32(sx);
  out.I32(sy);
  out.I32(sz);
  std::vector<uint32_t> words((static_cast<size_t>(sx) * sy * sz + 31) / 32, 0);
  for (int iz = 0; iz < sz; ++iz)
    for (int iy = 0; iy < sy; ++iy)
      for (int ix = 0; ix < sx; ++ix) {
        const float x = minX + (ix + 0.5f) * kVoxel, y = minY + (iy + 0.5f) * kVoxel, z = minZ + (iz + 0.5f) * kVoxel;
        if (!InHull(h, x, y, z)) continue;
        const size_t i = static_cast<size_t>(ix) + static_cast<size_t>(sx) * (iy + static_cast<size_t>(sy) * iz);
        words[i / 32] |= uint32_t{1} << (i % 32);
      }
  for (uint32_t w : words) out.U32(w);

  // Gun ports along both sides at deck height: one row, or two when a side has more than 14.
  const int n = h.portsPerSide;
  const int rows = n > 14 ? 2 : 1;
  out.I32(2 * n);
  for (int side = 0; side < 2; ++side) {
    const float x = (side ? 1.0f : -1.0f) * (h.halfWidth - 0.25f);
    for (int row = 0; row < rows; ++row) {
      const int inRow = row == 0 ? (n + rows - 1) / rows : n / rows;
      const float y = h.deck - (row == 0 ? 0.35f : 0.95f);
      const float front = 0.85f * h.shoulder, back = 0.75f * h.stern;
      const float step = (front - back) / static_cast<float>(inRow);
      for (int i = 0; i < inRow; ++i) {
        out.F32(x);
        out.F32(y);
        out.F32(front - (static_cast<float>(i) + (row == 0 ? 0.5f : 1.0f)) * step);
      }
    }
  }
  // The deck value: twice the rig's middle in arena units (the decks aim chain shot at half of
  // it); the tower's rig height is its fixed one.
  out.F32(h.round ? 2 * kTowerRig : (h.deck + h.rigTop) * kDrawScale);
  for (int i = 0; i < 10; ++i) out.U32(0);
  out.Raw("Col2", 4);
  return out.Str();
}
