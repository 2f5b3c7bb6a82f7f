// The ship colliders: the trace through the voxels, the list and file format with every damage
// refused by its failure text (and thousands of mutated files that load or fail, never crash),
// and the committed colliders that tools/meshgen writes: each hull within its type's outline,
// its gun ports along both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipCollider.h"
#include "SeaBattle/ShipGeometry.h"
#include "Simulation/Battles/BattleConst.h"
#include "kestrand/Exception.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Writes the word little-endian, low byte first.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the float's bits into a word so it is written as its raw representation.
void PutF32(Bytes& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(b, u);
}

// A collider file: a grid of sx × sy × sz unit voxels at the model origin, the solid ones given
// by a function of the cell, and the mounts.
Bytes ColliderBytes(int32_t sx, int32_t sy, int32_t sz, const std::function<bool(int, int, int)>& solid,
                    const std::vector<CShipCollider::SMount>& mounts, float deck = 40) {
  // After the 4-byte magic, the 16 matrix floats take 64 bytes, so the sizes land at offsets 68,
  // 72 and 76, as the damage cases use.
  Bytes b = {'C', 'o', 'l', '2'};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (float v : identity) PutF32(b, v);
  PutU32(b, static_cast<uint32_t>(sx));
  PutU32(b, static_cast<uint32_t>(sy));
  PutU32(b, static_cast<uint32_t>(sz));
  // Negative sizes count as 0, so damaged sizes don't wrap the cell count.
  const size_t cells = static_cast<size_t>(std::max(sx, 0)) * static_cast<size_t>(std::max(sy, 0)) * static_cast<size_t>(std::max(sz, 0));
  // One bit per cell, rounded up to whole words and capped at 2^20 words; 3 × 2 × 5 = 30 cells
  // need 1 word.
  std::vector<uint32_t> words(std::min<size_t>((cells + 31) / 32, 1u << 20), 0);
  for (int z = 0; z < sz; ++z)
    for (int y = 0; y < sy; ++y)
      for (int x = 0; x < sx; ++x)
        if (solid(x, y, z)) {
          // Cells are numbered x fastest, then y, then z; (1, 0, 2) in a 4 × 2 × 4 grid is 1 + 4 ×
          // (0 + 2 × 2) = 17, which is bit 17 of word 0.
          const size_t i = static_cast<size_t>(x) + static_cast<size_t>(sx) * (y + static_cast<size_t>(sy) * z);
          words[i / 32] |= 1u << (i % 32);
        }
  for (uint32_t w : words) PutU32(b, w);
  // A count, then each mount as x, height, y; the count sits at 80 + 4 × words.
  PutU32(b, static_cast<uint32_t>(mounts.size()));
  for (const auto& m : mounts) {
    PutF32(b, m.x);
    PutF32(b, m.height);
    PutF32(b, m.y);
  }
  PutF32(b, deck);
  // Ten zero words follow the deck value, before the end magic.
  for (int i = 0; i < 10; ++i) PutU32(b, 0);
  b.insert(b.end(), {'C', 'o', 'l', '2'});
  return b;
}

// Returns the exception's text, or an empty string when the bytes parse.
std::string ParseFailure(const Bytes& bytes) {
  try {
    CShipCollider collider;
    collider.Parse(3, "schiff03.col", bytes.data(), bytes.size());
  } catch (const CException& e) {
    return e.Text();
  }
  return "";
}

const std::string kStart = "Error while trying to load the 3 's ShipCollider, The following File is corrupt: schiff03.col <Wrong STARTSIGN Fails>";
const std::string kEnd = "Error while trying to load the 3 's ShipCollider, The following File is corrupt: schiff03.col <Wrong ENDSIGN Fails>";

// Only the voxel (1, 0, 2) of a 4 × 2 × 4 grid is solid.
CShipCollider OneVoxel() {
  const Bytes b = ColliderBytes(4, 2, 4, [](int x, int y, int z) { return x == 1 && y == 0 && z == 2; }, {});
  CShipCollider c;
  c.Parse(0, "one", b.data(), b.size());
  return c;
}
}  // namespace

TEST(ShipCollider, ATraceOfOneStepTestsExactlyBothEnds) {
  const CShipCollider c = OneVoxel();
  const float inside[3] = {1.5f, 0.5f, 2.5f}, far[3] = {3.5f, 1.5f, 0.5f}, beyond[3] = {1.5f, 0.5f, 6.5f};
  // Voxel (1, 0, 2) contains the inside point, so a trace starting or ending there hits.
  EXPECT_TRUE(c.Trace(inside, far, 1));
  EXPECT_TRUE(c.Trace(far, inside, 1));
  // The segment's middle crosses the voxel, but one step never looks there.
  const float before[3] = {1.5f, 0.5f, -1.5f};
  EXPECT_FALSE(c.Trace(before, beyond, 1));
  // Eight steps sample points along the segment, and one of them lands in the voxel.
  EXPECT_TRUE(c.Trace(before, beyond, 8));
}

TEST(ShipCollider, ACoordinateBetweenMinusOneAndZeroFallsIntoTheFirstLayer) {
  const Bytes b = ColliderBytes(2, 2, 2, [](int x, int y, int z) { return x == 0 && y == 0 && z == 0; }, {});
  CShipCollider c;
  c.Parse(0, "corner", b.data(), b.size());
  const float edge[3] = {-0.5f, -0.9f, -0.2f}, out[3] = {-1.0f, 0.5f, 0.5f};
  // Coordinates in (-1, 0) truncate toward zero into cell 0, while -1.0 lands in cell -1, which
  // lies outside the grid and is not solid.
  EXPECT_TRUE(c.Trace(edge, edge, 1));
  EXPECT_FALSE(c.Trace(out, out, 1));
  EXPECT_FALSE(c.IsSolid(-1, 0, 0));
  EXPECT_FALSE(c.IsSolid(0, 2, 0));
}

TEST(ShipCollider, TheWorldTransformMovesTheGridWithTheShip) {
  CShipCollider c = OneVoxel();
  // The ship stands 100 units along x: its voxel is there now.
  c.SetTransform(CMatrix4::Translation(100, 0, 0));
  const float moved[3] = {101.5f, 0.5f, 2.5f}, old[3] = {1.5f, 0.5f, 2.5f};
  EXPECT_TRUE(c.Trace(moved, moved, 1));
  EXPECT_FALSE(c.Trace(old, old, 1));
}

TEST(ShipCollider, TheListNamesTheFileOfEachTypeOnItsLine) {
  std::string list;
  for (int t = 0; t < 18; ++t) list += "file" + std::to_string(t) + (t == 2 ? ".col, the brig\r\n" : ".col\n");
  const auto name = [&](uint8_t type) {
    return CShipCollider::NameInList(reinterpret_cast<const uint8_t*>(list.data()), list.size(), type);
  };
  EXPECT_EQ(name(0), "file0.col");
  EXPECT_EQ(name(2), "file2.col");  // a name ends at a comma
  EXPECT_EQ(name(3), "file3.col");
  EXPECT_EQ(name(17), "file17.col");  // the tower reads the 18th line
  EXPECT_EQ(name(18), "");  // past the last line
  const std::string semicolon = "a b;c\nx;y";
  // A space or a semicolon also ends a name, so "a b;c" yields "a".
  EXPECT_EQ(CShipCollider::NameInList(reinterpret_cast<const uint8_t*>(semicolon.data()), semicolon.size(), 0), "a");
  EXPECT_EQ(CShipCollider::NameInList(reinterpret_cast<const uint8_t*>(semicolon.data()), semicolon.size(), 1), "x");
}

TEST(ShipCollider, DamagedFilesAreRefusedWithTheCorruptFileText) {
  const auto solid = [](int, int, int) { return true; };
  const Bytes good = ColliderBytes(3, 2, 5, solid, {{1, 1, 1}, {-1, 1, 1}});
  ASSERT_EQ(ParseFailure(good), "");
  struct SCase {
    const char* what;
    std::function<Bytes()> make;
    std::string failure;
  };
  // Overwrites the little-endian word at the given offset in a copy of the good file.
  const auto patched = [&](size_t at, uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  const size_t words = 1;  // 30 voxels
  // The mount count follows the 80 header bytes and the single voxel word.
  const size_t mountCount = 80 + 4 * words;
  const SCase cases[] = {
      {"start magic", [&] { Bytes b = good; b[0] = 'X'; return b; }, kStart},
      {"empty", [] { return Bytes(); }, kStart},
      {"end magic", [&] { Bytes b = good; b.back() = 'X'; return b; }, kEnd},
      {"121 mounts", [&] { return ColliderBytes(3, 2, 5, solid, std::vector<CShipCollider::SMount>(121)); }, kEnd},
      {"120 mounts", [&] { return ColliderBytes(3, 2, 5, solid, std::vector<CShipCollider::SMount>(120)); }, ""},
      {"negative mounts", [&] { return patched(mountCount, 0xFFFFFFFFu); }, kEnd},
      {"negative size", [&] { return patched(68, 0xFFFFFFFDu); }, kEnd},
      {"overflowing sizes", [&] {
         Bytes b = patched(68, 0x7FFFFFFF);
         // Copies the huge x size into y too, so their product overflows.
         for (int i = 0; i < 4; ++i) b[72 + i] = b[68 + i];
         return b;
       }, kEnd},
      {"voxels past the end", [&] { return patched(76, 5000); }, kEnd},
      {"a grid one voxel word larger", [&] { return patched(76, 10); }, kEnd},
      {"mounts past the end", [&] { return patched(mountCount, 3); }, kEnd},
      {"cut before the end magic", [&] { Bytes b = good; b.erase(b.end() - 2, b.end()); return b; }, kEnd},
      {"a byte more", [&] { Bytes b = good; b.insert(b.begin() + 90, 0); return b; }, kEnd},
  };
  for (const SCase& c : cases) EXPECT_EQ(ParseFailure(c.make()), c.failure) << c.what;
}

TEST(ShipCollider, MutatedFilesLoadOrFailButNeverCrash) {
  const Bytes good = ColliderBytes(6, 4, 9, [](int x, int y, int z) { return (x + y + z) % 3 == 0; }, {{1, 2, 3}, {-1, 2, 3}});
  uint32_t seed = 20261216;
  // A fixed linear congruential sequence, so every run mutates the same way.
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0;
  for (int n = 0; n < 4000; ++n) {
    Bytes b = good;
    const int changes = 1 + static_cast<int>(next() % 4);
    for (int k = 0; k < changes; ++k) {
      const uint32_t r = next();
      // The four mutations are a random byte, a truncation, an aligned word set to 0xFF and an
      // inserted byte.
      switch (r % 4) {
        case 0: b[next() % b.size()] = static_cast<uint8_t>(next()); break;
        case 1: b.resize(next() % (b.size() + 1)); break;
        case 2: if (b.size() >= 4) { const size_t at = (next() % (b.size() / 4)) * 4; for (int i = 0; i < 4; ++i) b[at + i] = 0xFF; } break;
        default: b.insert(b.begin() + static_cast<long>(next() % (b.size() + 1)), static_cast<uint8_t>(next())); break;
      }
      // Stops once the file is empty, because the next mutation's % b.size() would divide by zero.
      if (b.empty()) break;
    }
    try {
      CShipCollider c;
      c.Parse(1, "fuzz", b.data(), b.size());
      const float from[3] = {-3, -3, -3}, to[3] = {9, 7, 12};
      c.Trace(from, to, 64);
      for (int32_t i = 0; i < c.GetMountCount(); ++i) (void)c.GetMount(i);
      ++loaded;
    } catch (const CException&) {
    }
  }
  // Both outcomes must occur, or the mutations would not exercise both the loading and the refusal
  // paths.
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, 4000);
}

TEST(ShipCollider, ALoadedListTooLongOrMissingAFileIsRefused) {
  TempTree tree("colliders");
  const Bytes one = ColliderBytes(2, 2, 2, [](int, int, int) { return true; }, {});
  tree.Write("CV2ShipCollider/a.col", std::string(one.begin(), one.end()));
  tree.Write("CV2ShipCollider/list.txt", "a.col\n");
  // Points the archive manager at the temporary folder only, with disc search enabled.
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string().c_str());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  const auto failure = [](uint8_t type) {
    try {
      CShipCollider c(type);
    } catch (const CException& e) {
      return e.Text();
    }
    return std::string();
  };
  EXPECT_EQ(failure(0), "");
  // A one-line list has no entry for type 1, and the failure names the list itself.
  EXPECT_EQ(failure(1), "Error while trying to load the 1 's ShipCollider, The following File is corrupt: CV2ShipCollider/list.txt <Wrong ENDSIGN Fails>");
  tree.Write("CV2ShipCollider/list.txt", "a.col\nmissing.col\n");
  EXPECT_EQ(failure(1), "Error while trying to load the 1 's ShipCollider, The following File is corrupt: missing.col <Wrong STARTSIGN Fails>");
  tree.Write("CV2ShipCollider/list.txt", "a.col\n" + std::string(4096, '#'));
  // 4096 filler bytes make the list too large to read, which fails before any entry is used.
  EXPECT_EQ(failure(0), "Filesize may cause an Buffer-Overflow");
  // Reset so the temporary folder does not stay registered for later tests.
  NPlexa::g_pArchiveMgr->Reset();
}

// The committed colliders: every solid voxel lies within the type's outline at the drawn scale
// (a voxel of slack), and a ship type's ports sit along both sides, at least half its guns and
// at most 30 a side.
TEST(ShipCollider, TheCommittedHullsFollowTheOutlinesAndCarryTheirPorts) {
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder((SourceDir() / "data").string());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  GetBattleConstants().Load();
  constexpr float kScale = 6.0104074f;
  for (uint8_t type = 0; type < NShipGeometry::kTypes; ++type) {
    SCOPED_TRACE(static_cast<int>(type));
    CShipCollider c(type);
    const SShipTypeGeometry& g = NShipGeometry::Of(type);
    // The inverse turns grid coordinates back into model space.
    const CMatrix4 toModel = c.GetModelToGrid().InverseAffine();
    // The matrix's x scale is in cells per model unit, so its inverse is one voxel's size.
    const float voxel = 1.0f / c.GetModelToGrid().At(0, 0);
    const float bow = g.bow / kScale, shoulder = g.shoulder / kScale, stern = g.stern / kScale, half = g.halfWidth / kScale;
    int solid = 0, outside = 0;
    for (int32_t z = 0; z < c.GetSizeZ(); ++z)
      for (int32_t y = 0; y < c.GetSizeY(); ++y)
        for (int32_t x = 0; x < c.GetSizeX(); ++x) {
          if (!c.IsSolid(x, y, z)) continue;
          ++solid;
          // Tests each voxel's centre, not its corner.
          float p[4] = {x + 0.5f, y + 0.5f, z + 0.5f, 1};
          toModel.Transform(p);
          const float lateral = std::fabs(p[0]), along = p[2];
          bool in;
          if (type == NShipGeometry::kTowerType) {
            in = std::hypot(p[0], p[2]) <= half + voxel;
          } else {
            // Full half width from the stern to the shoulder, then a linear taper to zero at the
            // bow; halfway between shoulder and bow the width is half / 2.
            const float width = along <= shoulder ? half : half * (bow - along) / (bow - shoulder);
            in = along >= stern - voxel && along <= bow + voxel && lateral <= width + voxel;
          }
          outside += in ? 0 : 1;
        }
    EXPECT_GT(solid, 100);
    EXPECT_EQ(outside, 0);
    int sides[2] = {0, 0};
    for (int32_t i = 0; i < c.GetMountCount(); ++i) {
      const CShipCollider::SMount& m = c.GetMount(i);
      // Ports are counted by the sign of x: negative on one side, positive on the other.
      ++sides[m.x > 0 ? 1 : 0];
      EXPECT_GT(std::fabs(m.x), half * 0.8f);  // along the side
      EXPECT_GT(m.height, 0.0f);
      // A port is inside the hull.
      float at[4] = {m.x, m.height, m.y, 1};
      c.GetModelToGrid().Transform(at);
      // Maps the port into the grid and truncates it to the cell that must be solid.
      EXPECT_TRUE(c.IsSolid(static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]), static_cast<int32_t>(at[2])));
    }
    const int guns = ShipTypes().guns[type];
    for (int side : sides) {
      // At least half the type's guns on each side, rounded up: 9 guns need 5 a side.
      EXPECT_GE(side, (guns + 1) / 2);
      EXPECT_LE(side, 30);
    }
    EXPECT_GT(c.GetDeckValue(), 0.0f);
  }
  NPlexa::g_pArchiveMgr->Reset();
}
