/*
 * Builds the placeholder meshes of the harbour, its buildings, the ships, the flag and the gull by
 * feeding polygons, boxes, cylinders and beams into a CMeshBuilder and returning what its Build
 * gives. Every placement pushed (a turn, or the mirror of a ship's second side) is popped before
 * later parts are added, so nothing else is moved by it. A ship hull is sampled at stations along
 * its length by StationOf. The sections of neighbouring stations are joined into strips for one
 * side, and the same strips drawn through a mirror make the other. Masts, sails, bowsprit and
 * stays use the same station function, so they stand on the deck. A fixed-seed generator gives
 * stones and crates their shades, identical on every run, and an out-of-range house variant or
 * ship type throws std::out_of_range.
 */
#include "Models.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <vector>

#include "MeshBuilder.h"

#include "ExactMath.h"

namespace {

// A small generator of our own for the variations of stones and crates: the same every run.
class CVariation {
 public:
  explicit CVariation(uint32_t seed) : m_state(seed) {}
  float Next() {
    // A linear congruential step; the unsigned multiply and add wrap modulo 2^32, which gives the
    // period.
    m_state = m_state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value in [0, 1). Every 24-bit integer is exact in a
    // float, so the result never rounds up to 1.
    return static_cast<float>(m_state >> 8) / 16777216.0f;
  }
  // Uniform in [low, high), since Next never reaches 1.
  float Between(float low, float high) { return low + (high - low) * Next(); }

 private:
  uint32_t m_state;
};

const SColour kStone{152, 142, 124};
const SColour kPaving{178, 166, 142};
const SColour kWood{112, 78, 48};
const SColour kDarkWood{70, 48, 30};
const SColour kIron{58, 54, 50};
const SColour kSail{236, 226, 200};
const SColour kRope{90, 70, 50};
const SColour kWindow{46, 56, 72};
const SColour kDoor{96, 60, 36};

// Stone blocks drawn just in front of a wall facing +z, between x0 and x1, y0 and y1.
void StoneCourses(CMeshBuilder& b, float x0, float x1, float y0, float y1, float z, CVariation& v) {
  const float rowHeight = 0.06f;
  int row = 0;
  // Rows are 0.06 high. The 0.005 margin stops float drift from starting a sliver of a row just
  // under y1.
  for (float y = y0; y < y1 - 0.005f; y += rowHeight, ++row) {
    // The top stops 0.004 short of the next row to leave a mortar line, and it is clamped so the
    // last row ends at y1.
    const float top = std::min(y + rowHeight - 0.004f, y1);
    // Odd rows start 0.1 in, so their joints fall between those of the row below. The gap left at
    // x0 is filled by one short block.
    float x = x0 + (row % 2 ? 0.1f : 0.0f);
    if (row % 2) b.Quad({x0, y, z}, {x, y, z}, {x, top, z}, {x0, top, z}, Shade(kStone, v.Between(0.85f, 1.1f)));
    while (x < x1 - 0.01f) {
      // Blocks are 0.16 to 0.26 wide, clamped at x1, with a 0.004 joint on their right. Each block
      // draws from v, so adding or removing a call changes the shades of everything after it.
      const float right = std::min(x + v.Between(0.16f, 0.26f), x1);
      b.Quad({x, y, z}, {right - 0.004f, y, z}, {right - 0.004f, top, z}, {x, top, z},
             Shade(kStone, v.Between(0.82f, 1.12f)));
      x = right;
    }
  }
}

void Barrel(CMeshBuilder& b, glm::vec3 at) {
  // Two frusta meet at 0.03 with their wide ends together, which gives the bulge.
  b.Cylinder(at, 0.022f, 0.026f, 0.03f, 8, kWood);
  b.Cylinder(at + glm::vec3(0, 0.03f, 0), 0.026f, 0.022f, 0.03f, 8, kWood);
  // The hoop runs from 0.028 to 0.032, across the join, slightly wider than the staves, with no
  // caps.
  b.Cylinder(at + glm::vec3(0, 0.028f, 0), 0.0265f, 0.0265f, 0.004f, 8, kIron, false);
}

void Crate(CMeshBuilder& b, glm::vec3 at, float size, CVariation& v) {
  // Each crate takes one random shade, and its top is 10% lighter.
  const SColour c = Shade(SColour{150, 116, 72}, v.Between(0.85f, 1.1f));
  // The crate is centred on `at` in x and z and stands on it.
  b.Box(at - glm::vec3(size / 2, 0, size / 2), at + glm::vec3(size / 2, size, size / 2), c, Shade(c, 1.1f));
}

void Bollard(CMeshBuilder& b, glm::vec3 at) {
  b.Cylinder(at, 0.011f, 0.009f, 0.025f, 6, kIron);
  b.Cylinder(at + glm::vec3(0, 0.025f, 0), 0.014f, 0.014f, 0.006f, 6, kIron);
}
}  // namespace

NSkarnel::CMesh QuayModel() {
  CMeshBuilder b;
  // A fixed seed, so the stones and crates come out the same in every build.
  CVariation v(17);
  const float top = 0.14f;
  // The quay along the town, its wall towards the water at z = -2.4.
  b.Box({-7.0f, -0.4f, -3.6f}, {1.3f, top, -2.4f}, kStone, kPaving);
  // The courses lie 0.001 in front of the wall face at z = -2.4, so they do not fight with it for
  // depth.
  StoneCourses(b, -7.0f, 1.3f, -0.05f, top - 0.012f, -2.399f, v);
  // A coping strip that sticks out past the wall face and rises 0.008 above the paving.
  b.Box({-7.0f, top - 0.012f, -2.43f}, {1.3f, top + 0.008f, -2.385f}, Shade(kStone, 1.18f));
  // The mole out to the beacon, with its round head.
  b.Box({0.95f, -0.4f, -2.4f}, {1.42f, top, -1.05f}, kStone, kPaving);
  // The courses run 1.35 along the turned x axis, the mole's length from z = -2.4 to -1.05. The
  // turn about each corner lays them on one of the mole's two long sides.
  b.Push(TurnY({1.42f, 0, -1.05f}, kPi / 2));
  StoneCourses(b, 0.0f, 1.35f, -0.05f, top - 0.012f, 0.001f, v);
  b.Pop();
  b.Push(TurnY({0.95f, 0, -2.4f}, -kPi / 2));
  StoneCourses(b, 0.0f, 1.35f, -0.05f, top - 0.012f, 0.001f, v);
  b.Pop();
  // The height is 0.4 + top, because the head reaches from y = -0.4 up to the paving level.
  b.Cylinder({1.185f, -0.4f, -0.95f}, 0.27f, 0.27f, 0.4f + top, 12, kStone);
  // A thin paving disc narrowing from 0.27 to 0.25 caps the round head.
  b.Cylinder({1.185f, top, -0.95f}, 0.27f, 0.25f, 0.008f, 12, kPaving);
  // The land behind the quay, rising gently towards the hills.
  const SColour ground{150, 142, 96}, grass{108, 128, 70};
  // The land sits 0.01 above the quay paving.
  b.Box({-7.0f, -0.4f, -7.5f}, {3.2f, top + 0.01f, -3.6f}, ground, ground);
  // A slope from z = -5.2 up to 0.42 at z = -7.5, which the next quad continues to 0.9.
  b.Quad({-7.0f, top + 0.01f, -5.2f}, {3.2f, top + 0.01f, -5.2f}, {3.2f, 0.42f, -7.5f}, {-7.0f, 0.42f, -7.5f}, grass);
  b.Quad({-7.0f, 0.42f, -7.5f}, {3.2f, 0.42f, -7.5f}, {3.2f, 0.9f, -9.0f}, {-7.0f, 0.9f, -9.0f}, Shade(grass, 0.9f));
  // A low shore running out to the right, beyond the mole.
  b.Box({1.3f, -0.4f, -4.6f}, {3.2f, 0.06f, -3.6f}, Shade(ground, 1.05f), SColour{196, 180, 130});
  // Bollards along the edge, crates and barrels for the ships.
  for (float x = -6.4f; x < 1.2f; x += 0.55f) Bollard(b, {x, top, -2.47f});
  // Six barrels in three columns (i % 3) and two rows (i / 3), 0.06 apart.
  for (int i = 0; i < 6; ++i) Barrel(b, {-3.3f + 0.06f * static_cast<float>(i % 3), top, -2.9f - 0.06f * static_cast<float>(i / 3)});
  // A barrel is 0.06 high, so this one rests on the barrels below it.
  Barrel(b, {-3.25f, top + 0.06f, -2.93f});
  // Crates of 0.065 set 0.075 apart leave 0.01 between them. The next two stand on top at top +
  // 0.065.
  for (int i = 0; i < 5; ++i) Crate(b, {-1.2f + 0.075f * static_cast<float>(i), top, -3.0f}, 0.065f, v);
  Crate(b, {-1.16f, top + 0.065f, -3.0f}, 0.06f, v);
  Crate(b, {-1.09f, top + 0.065f, -3.0f}, 0.06f, v);
  for (int i = 0; i < 4; ++i) Crate(b, {-5.1f + 0.08f * static_cast<float>(i), top, -2.85f}, 0.07f, v);
  // A crane of wood at the galleon's berth.
  b.Beam({-2.0f, top, -2.8f}, {-2.0f, top + 0.42f, -2.8f}, 0.014f, 6, kDarkWood);
  b.Beam({-2.0f, top + 0.4f, -2.8f}, {-2.0f, top + 0.36f, -2.25f}, 0.01f, 6, kDarkWood);
  b.Beam({-2.0f, top + 0.36f, -2.25f}, {-2.0f, top + 0.12f, -2.25f}, 0.002f, 4, kRope);
  return b.Build();
}

namespace {
struct SHouse {
  float width, depth, height, roof;
  SColour wall, roofColour, shutters;
  bool arcade;
};

// Indexed by the variant; the last field decides whether the house gets a porch.
const SHouse kHouses[kHouseVariants] = {
    {0.42f, 0.36f, 0.30f, 0.13f, {236, 228, 210}, {168, 72, 48}, {60, 110, 80}, false},
    {0.34f, 0.34f, 0.38f, 0.12f, {222, 184, 122}, {150, 64, 44}, {70, 90, 130}, false},
    {0.50f, 0.38f, 0.26f, 0.12f, {214, 150, 136}, {120, 62, 46}, {236, 228, 210}, true},
    {0.30f, 0.32f, 0.44f, 0.11f, {170, 196, 206}, {160, 80, 50}, {236, 228, 210}, false},
    {0.62f, 0.46f, 0.34f, 0.16f, {196, 170, 132}, {110, 80, 60}, {96, 60, 36}, true},  // warehouse
    {0.38f, 0.34f, 0.32f, 0.12f, {242, 236, 220}, {140, 150, 160}, {160, 60, 50}, false},
    {0.36f, 0.36f, 0.28f, 0.14f, {226, 206, 96}, {150, 68, 42}, {60, 100, 90}, false},
};

void Window(CMeshBuilder& b, float x, float y, float z, float w, float h, SColour shutters) {
  // The glass spans x ± w/2. Each shutter covers from w/2 + 0.003 out to w, half the glass width,
  // with a 0.003 gap.
  b.Quad({x - w / 2, y, z}, {x + w / 2, y, z}, {x + w / 2, y + h, z}, {x - w / 2, y + h, z}, kWindow);
  b.Quad({x - w, y, z}, {x - w / 2 - 0.003f, y, z}, {x - w / 2 - 0.003f, y + h, z}, {x - w, y + h, z}, shutters);
  b.Quad({x + w / 2 + 0.003f, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x + w / 2 + 0.003f, y + h, z}, shutters);
}

// A gabled roof over a box of width x depth whose eaves lie at height h, ridge along x.
void GableRoof(CMeshBuilder& b, float w, float d, float h, float rise, SColour colour, SColour gable) {
  const float o = 0.025f;  // overhang
  // Eaves and slopes overhang the walls by o on every side. The ridge lies at z = 0, rise above h.
  const float l = -w / 2 - o, r = w / 2 + o, f = d / 2 + o, k = -d / 2 - o;
  b.Quad({l, h, f}, {r, h, f}, {r, h + rise, 0}, {l, h + rise, 0}, colour);
  // Its winding is the reverse of the front slope's, so it faces -z. It is slightly darker than
  // the front.
  b.Quad({r, h, k}, {l, h, k}, {l, h + rise, 0}, {r, h + rise, 0}, Shade(colour, 0.93f));
  // The underside of the overhang, faced downwards and darkened to 0.6.
  b.Quad({l, h, k}, {r, h, k}, {r, h, f}, {l, h, f}, Shade(colour, 0.6f));  // under the eaves
  // The gables sit flush with the walls and have no overhang. Their windings are opposite, so each
  // faces outward.
  b.Polygon({{w / 2, h, d / 2}, {w / 2, h, -d / 2}, {w / 2, h + rise, 0}}, gable);
  b.Polygon({{-w / 2, h, -d / 2}, {-w / 2, h, d / 2}, {-w / 2, h + rise, 0}}, gable);
}
}  // namespace

NSkarnel::CMesh HouseModel(int variant) {
  // Throws std::out_of_range outside 0 .. kHouseVariants - 1.
  if (variant < 0 || variant >= kHouseVariants) throw std::out_of_range("house variant");
  const SHouse& h = kHouses[variant];
  CMeshBuilder b;
  b.Box({-h.width / 2, -0.02f, -h.depth / 2}, {h.width / 2, h.height, h.depth / 2}, h.wall);
  // A plinth and a cornice line.
  b.Box({-h.width / 2 - 0.004f, -0.02f, -h.depth / 2 - 0.004f}, {h.width / 2 + 0.004f, 0.03f, h.depth / 2 + 0.004f},
        Shade(h.wall, 0.8f));
  // The gable ends take the wall colour, so they read as part of the walls.
  GableRoof(b, h.width, h.depth, h.height, h.roof, h.roofColour, h.wall);
  // 0.001 in front of the wall, so the windows and door do not fight with it for depth.
  const float z = h.depth / 2 + 0.001f;
  // The counts are floored and kept at least 1. For variant 3 (width 0.30, height 0.44) that gives
  // 0.44 / 0.15 → 2 storeys and 0.30 / 0.13 → 2 columns.
  const int storeys = std::max(1, static_cast<int>(h.height / 0.15f));
  const int columns = std::max(1, static_cast<int>(h.width / 0.13f));
  for (int s = 0; s < storeys; ++s)
    for (int c = 0; c < columns; ++c) {
      // The centres of equal columns. For width 0.42 and 3 columns, column 0 lies at -0.21 + 0.42
      // · 0.5 / 3 = -0.14.
      const float x = -h.width / 2 + h.width * (static_cast<float>(c) + 0.5f) / static_cast<float>(columns);
      // Storeys start at 0.05 and are spread over height - 0.04. For variant 3 that puts them at
      // 0.05 and 0.25.
      const float y = 0.05f + static_cast<float>(s) * (h.height - 0.04f) / static_cast<float>(storeys);
      // On the ground floor, the middle column (the right one of the two middle columns when the
      // count is even) gets the door instead of a window.
      if (s == 0 && c == columns / 2) {
        b.Quad({x - 0.03f, 0.03f, z}, {x + 0.03f, 0.03f, z}, {x + 0.03f, 0.12f, z}, {x - 0.03f, 0.12f, z},
               h.arcade ? Shade(kDoor, 0.8f) : kDoor);
        continue;
      }
      Window(b, x, y + 0.02f, z, 0.034f, 0.055f, h.shutters);
    }
  if (h.arcade) {
    // A porch of wooden posts under a lean-to along the front.
    for (int c = 0; c <= columns; ++c) {
      // columns + 1 posts, spread from 0.01 inside each side wall, 0.07 in front of the facade.
      const float x = -h.width / 2 + 0.01f + (h.width - 0.02f) * static_cast<float>(c) / static_cast<float>(columns);
      b.Beam({x, 0.0f, h.depth / 2 + 0.07f}, {x, 0.13f, h.depth / 2 + 0.07f}, 0.006f, 4, kDarkWood);
    }
    // The lean-to falls from 0.16 at the wall to 0.13 at 0.09 out, just past the posts.
    b.Quad({-h.width / 2, 0.13f, h.depth / 2 + 0.09f}, {h.width / 2, 0.13f, h.depth / 2 + 0.09f},
           {h.width / 2, 0.16f, h.depth / 2}, {-h.width / 2, 0.16f, h.depth / 2}, h.roofColour);
  }
  // A chimney on most houses.
  if (variant % 3 != 2) b.Box({h.width / 4, h.height, -0.03f}, {h.width / 4 + 0.04f, h.height + h.roof + 0.04f, 0.01f}, Shade(h.wall, 0.75f));
  return b.Build();
}

NSkarnel::CMesh ChurchModel() {
  CMeshBuilder b;
  const SColour wall{238, 232, 214}, roof{150, 70, 48};
  b.Box({-0.26f, -0.02f, -0.5f}, {0.26f, 0.42f, 0.3f}, wall);
  // GableRoof lays its ridge along x. A quarter turn puts it along z, the nave's 0.8-long
  // direction, with 0.52 as the nave's width.
  b.Push(TurnY({0, 0, 0}, kPi / 2));
  GableRoof(b, 0.8f, 0.52f, 0.42f, 0.2f, roof, wall);
  b.Pop();
  // The bell tower at the front, with its openings and a pointed roof.
  b.Box({-0.11f, -0.02f, 0.2f}, {0.11f, 0.86f, 0.42f}, Shade(wall, 0.97f));
  for (int side = 0; side < 4; ++side) {
    // A quarter turn per side about the tower's axis at z = 0.31. Local z 0.1105 lies just outside
    // the tower's 0.11 half width.
    b.Push(TurnY({0, 0, 0.31f}, kPi / 2 * side));
    b.Quad({-0.035f, 0.68f, 0.1105f}, {0.035f, 0.68f, 0.1105f}, {0.035f, 0.79f, 0.1105f}, {-0.035f, 0.79f, 0.1105f},
           SColour{40, 36, 34});
    b.Pop();
  }
  b.Push(TurnY({0, 0.86f, 0.31f}, kPi / 4));
  // Four sides and a top radius of 0 make a pyramid, 0.24 high.
  b.Cylinder({0, 0, 0}, 0.16f, 0.0f, 0.24f, 4, roof);
  b.Pop();
  // The door sits just in front of the tower's front face at z = 0.42.
  b.Quad({-0.04f, 0.03f, 0.4211f}, {0.04f, 0.03f, 0.4211f}, {0.04f, 0.18f, 0.4211f}, {-0.04f, 0.18f, 0.4211f}, kDoor);
  for (float z : {-0.35f, -0.15f, 0.05f}) {
    // The windows sit just outside the nave walls at x = ±0.26. The two sides list their points in
    // opposite order, so each faces outward.
    b.Quad({0.2605f, 0.16f, z + 0.04f}, {0.2605f, 0.16f, z - 0.04f}, {0.2605f, 0.32f, z - 0.04f}, {0.2605f, 0.32f, z + 0.04f}, kWindow);
    b.Quad({-0.2605f, 0.16f, z - 0.04f}, {-0.2605f, 0.16f, z + 0.04f}, {-0.2605f, 0.32f, z + 0.04f}, {-0.2605f, 0.32f, z - 0.04f}, kWindow);
  }
  return b.Build();
}

NSkarnel::CMesh PalmModel() {
  CMeshBuilder b;
  const SColour trunk{120, 96, 70}, leaf{66, 120, 52};
  glm::vec3 p(0.0f);
  const glm::vec3 lean(0.035f, 0.16f, 0.0f);
  // Four segments, each leaning 0.012 further in x than the last and thinner by 0.002. The crown
  // ends at (0.212, 0.64, 0).
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 next = p + lean + glm::vec3(0.012f * static_cast<float>(i), 0, 0);
    b.Beam(p, next, 0.018f - 0.002f * static_cast<float>(i), 6, Shade(trunk, 1.0f - 0.05f * static_cast<float>(i)));
    p = next;
  }
  for (int i = 0; i < 7; ++i) {
    const double a = 2.0 * kPi * i / 7.0;
    // A unit direction in the xz plane. `side` is perpendicular to it, 0.035 long, and gives the
    // frond its width.
    const glm::vec3 d(CosF(a), 0.0f, -SinF(a));
    const glm::vec3 side = glm::vec3(-d.z, 0.0f, d.x) * 0.035f;
    const glm::vec3 mid = p + d * 0.14f + glm::vec3(0, 0.05f, 0);
    // The frond rises 0.05 at its middle, 0.14 out, and droops to 0.04 below the crown at its tip,
    // 0.27 out.
    const glm::vec3 tip = p + d * 0.27f + glm::vec3(0, -0.04f, 0);
    // Two triangles per frond, shaded by i % 3 and i % 2, so neighbouring fronds differ.
    b.TwoSided({p, mid - side, tip}, Shade(leaf, 0.9f + 0.04f * static_cast<float>(i % 3)));
    b.TwoSided({p, tip, mid + side}, Shade(leaf, 1.0f + 0.04f * static_cast<float>(i % 2)));
  }
  return b.Build();
}

NSkarnel::CMesh BeaconTowerModel() {
  CMeshBuilder b;
  const SColour white{232, 226, 212}, red{168, 58, 44};
  // Banded stone, a gallery and a little door towards the quay.
  const float heights[] = {0.0f, 0.14f, 0.2f, 0.34f, 0.4f, 0.5f};
  for (int i = 0; i + 1 < 6; ++i) {
    // The radius tapers linearly with height, from 0.1 at the base to 0.075 at 0.5. Odd bands are
    // red.
    const float r0 = 0.1f - 0.05f * heights[i], r1 = 0.1f - 0.05f * heights[i + 1];
    b.Cylinder({0, heights[i], 0}, r0, r1, heights[i + 1] - heights[i], 10, i % 2 ? red : white, false);
  }
  // The gallery floor, 0.112 wide, overhangs the tower top of 0.075.
  b.Cylinder({0, 0.5f, 0}, 0.112f, 0.112f, 0.02f, 10, Shade(white, 0.9f));
  for (int i = 0; i < 10; ++i) {
    // Ten railing posts at radius 0.105, offset half a step in angle.
    const double a = 2.0 * kPi * (i + 0.5) / 10.0;
    b.Beam({0.105f * CosF(a), 0.52f, -0.105f * SinF(a)}, {0.105f * CosF(a), 0.56f, -0.105f * SinF(a)},
           0.003f, 4, kIron);
  }
  // A thin uncapped ring on the post tops forms the rail.
  b.Cylinder({0, 0.556f, 0}, 0.108f, 0.108f, 0.004f, 10, kIron, false);
  b.Quad({0.025f, 0.0f, -0.0985f}, {-0.025f, 0.0f, -0.0985f}, {-0.025f, 0.08f, -0.0985f}, {0.025f, 0.08f, -0.0985f}, kDoor);
  return b.Build();
}

NSkarnel::CMesh FireBasketModel() {
  CMeshBuilder b;
  // An iron brazier on three legs with glowing coals, left of its node by the fire's offset.
  const glm::vec3 c(-0.02f, 0.0f, 0.0f);
  for (int i = 0; i < 3; ++i) {
    // Three legs, 120° apart, slant inward from radius 0.03 on the ground to 0.018 at height
    // 0.025.
    const double a = 2.0 * kPi * i / 3.0;
    b.Beam(c + glm::vec3(0.03f * CosF(a), 0.0f, -0.03f * SinF(a)), c + glm::vec3(0.018f * CosF(a), 0.025f, -0.018f * SinF(a)),
           0.003f, 4, kIron);
  }
  // An open bowl flaring from 0.018 to 0.04 over 0.03. A separate thin capped disc closes its
  // bottom.
  b.Cylinder(c + glm::vec3(0, 0.022f, 0), 0.018f, 0.04f, 0.03f, 10, kIron, false);
  b.Cylinder(c + glm::vec3(0, 0.022f, 0), 0.018f, 0.018f, 0.001f, 10, kIron);
  // At height 0.044 the bowl's radius is 0.018 + 0.022 · (0.022 / 0.03) ≈ 0.034, so the coals meet
  // the bowl wall.
  b.Cylinder(c + glm::vec3(0, 0.044f, 0), 0.034f, 0.034f, 0.002f, 10, SColour{255, 150, 50});
  return b.Build();
}

namespace {
// Fields follow SShipType: length, beam, freeboard, draft, masts, foreAndAft, castles, gunRows,
// hull and stripe colours.
const SShipType kShips[kShipTypeCount] = {
    {"Pinasse", 1.2f, 0.34f, 0.10f, 0.08f, 2, false, false, 0, {118, 82, 50}, {80, 56, 36}},
    {"Schaluppe", 1.0f, 0.3f, 0.08f, 0.07f, 1, true, false, 0, {126, 88, 54}, {170, 150, 110}},
    {"Brigg", 1.5f, 0.4f, 0.11f, 0.09f, 2, false, false, 1, {96, 68, 44}, {40, 40, 40}},
    {"Barke", 1.4f, 0.42f, 0.11f, 0.09f, 3, false, false, 0, {120, 86, 56}, {150, 120, 80}},
    {"Piratenbarke", 1.4f, 0.42f, 0.11f, 0.09f, 3, false, false, 1, {40, 36, 34}, {120, 30, 30}},
    {"Fleute", 2.0f, 0.48f, 0.14f, 0.11f, 3, false, true, 0, {110, 76, 46}, {190, 160, 90}},
    {"Handelsfleute", 2.2f, 0.52f, 0.15f, 0.12f, 3, false, true, 0, {104, 72, 44}, {160, 140, 100}},
    {"Korvette", 1.9f, 0.46f, 0.13f, 0.1f, 3, false, false, 1, {52, 48, 44}, {200, 170, 70}},
    {"Fregatte", 2.5f, 0.56f, 0.16f, 0.12f, 3, false, false, 2, {50, 46, 42}, {206, 176, 76}},
    {"Militaerkorvette", 2.0f, 0.48f, 0.14f, 0.1f, 3, false, false, 1, {36, 40, 52}, {210, 180, 80}},
    {"Militaerfregatte", 2.7f, 0.6f, 0.17f, 0.13f, 3, false, false, 2, {34, 38, 50}, {214, 184, 84}},
    {"Galeone", 2.6f, 0.62f, 0.18f, 0.13f, 3, false, true, 1, {118, 54, 40}, {214, 170, 70}},
    {"Karacke", 2.3f, 0.6f, 0.17f, 0.12f, 3, false, true, 0, {112, 80, 50}, {170, 110, 60}},
    {"Karavelle", 1.6f, 0.42f, 0.12f, 0.09f, 2, true, true, 0, {130, 92, 58}, {160, 60, 50}},
    {"Kriegsgaleone", 2.9f, 0.68f, 0.2f, 0.14f, 3, false, true, 2, {110, 40, 34}, {220, 180, 80}},
    {"Linienschiff", 3.2f, 0.72f, 0.22f, 0.15f, 3, false, true, 3, {44, 40, 38}, {220, 190, 90}},
    {"Bonusschiff", 2.4f, 0.56f, 0.16f, 0.12f, 3, false, true, 1, {60, 90, 120}, {230, 200, 100}},
    {"Kanonenschiff", 2.8f, 0.66f, 0.19f, 0.14f, 3, false, false, 3, {58, 52, 46}, {190, 60, 40}},
};

// Opaque: alpha keeps SColour's default of 255.
SColour Colour3(const unsigned char c[3]) { return SColour{c[0], c[1], c[2]}; }

// The hull's half breadth, deck height and keel depth at t from the stern (0) to the bow (1).
struct SStation {
  float x, halfBeam, deck, keel;
};

SStation StationOf(const SShipType& s, float t) {
  SStation st;
  // Centred on the origin: t = 0 gives -length / 2 at the stern.
  st.x = (t - 0.5f) * s.length;
  // Towards the bow the breadth falls as the cosine to the power 3/4 (square roots only).
  const float bow = std::max(0.0f, CosF((t - 0.45) / 0.55 * kPi / 2));
  // Aft of 0.45, the breadth rises by a sine from 0.72 at the stern to 1. Forward of it, √bow ·
  // √√bow = bow^¾. At t = 0.725 the angle is π/4, so bow ≈ 0.707 and w ≈ 0.771.
  const float w = t < 0.45f ? 0.72f + 0.28f * SinF(t / 0.45 * kPi / 2) : std::sqrt(bow) * std::sqrt(std::sqrt(bow));
  st.halfBeam = s.beam / 2 * w;
  // The deck rises towards both ends, reaching 1.35 × freeboard at t = 0 and at t = 1.
  float sheer = s.freeboard * (1.0f + 0.35f * (t - 0.5f) * (t - 0.5f) * 4.0f);
  if (s.castles) {
    // Castles add up to 0.9 freeboard at the stern (full for t ≤ 0.19) and 0.5 at the bow (full
    // for t ≥ 0.85). Each ramps in over 0.05 of the length.
    if (t < 0.24f) sheer += s.freeboard * 0.9f * std::min(1.0f, (0.24f - t) / 0.05f);
    if (t > 0.8f) sheer += s.freeboard * 0.5f * std::min(1.0f, (t - 0.8f) / 0.05f);
  }
  st.deck = sheer;
  // Full draft up to t = 0.8, rising linearly to 30% of the draft at the bow.
  st.keel = -s.draft * (t > 0.8f ? 1.0f - 0.7f * (t - 0.8f) / 0.2f : 1.0f);
  return st;
}

// One side's section (z >= 0) from the keel up to the deck edge, with the band each strip has.
std::vector<glm::vec3> Section(const SStation& st) {
  const float w = st.halfBeam, d = st.deck;
  // Seven points, so six strips. Point 3 is the waterline at full breadth, and the deck edge is
  // pulled in to 0.93.
  return {{st.x, st.keel, 0.0f},          {st.x, st.keel, w * 0.2f},   {st.x, st.keel * 0.45f, w * 0.8f},
          {st.x, 0.0f, w},                {st.x, d * 0.45f, w * 1.0f},  {st.x, d * 0.7f, w * 0.99f},
          {st.x, d, w * 0.93f}};
}

void SquareSail(CMeshBuilder& b, glm::vec3 foot, float width, float height, float belly) {
  // Three columns of points bellied forward (+x) in the middle.
  const float hw = width / 2;
  // The middle column bellies forward by `belly` at the foot and 0.6 of that at the head. The head
  // is also 10% narrower.
  std::vector<glm::vec3> bottom = {foot + glm::vec3(0, 0, -hw), foot + glm::vec3(belly, 0, 0), foot + glm::vec3(0, 0, hw)};
  std::vector<glm::vec3> top = {foot + glm::vec3(0, height, -hw * 0.9f), foot + glm::vec3(belly * 0.6f, height, 0),
                                foot + glm::vec3(0, height, hw * 0.9f)};
  for (int i = 0; i < 2; ++i) {
    b.TwoSided({bottom[i], bottom[i + 1], top[i + 1], top[i]}, Shade(kSail, 1.0f - 0.04f * static_cast<float>(i)));
  }
  // The yard is 0.01 behind the head, and its ends reach 0.03 past each edge.
  b.Beam(top[0] + glm::vec3(-0.01f, 0, -0.03f), top[2] + glm::vec3(-0.01f, 0, 0.03f), 0.006f, 4, kDarkWood);
}
}  // namespace

const SShipType& ShipType(int type) {
  // Throws std::out_of_range outside 0 .. kShipTypeCount - 1.
  if (type < 0 || type >= kShipTypeCount) throw std::out_of_range("ship type");
  return kShips[type];
}

namespace {
float MastT(const SShipType& s, int mast) {
  static const float one[] = {0.55f};
  static const float two[] = {0.38f, 0.68f};
  static const float three[] = {0.24f, 0.5f, 0.74f};
  // A masts value other than 1 or 2 uses the three-mast table. The index runs from the stern, so
  // index masts - 1 is the foremost mast.
  const float* at = s.masts == 1 ? one : s.masts == 2 ? two : three;
  return at[mast];
}

float MastHeight(const SShipType& s, int mast) {
  // With three masts the middle one is tallest. For a Fregatte (length 2.5) the main mast is 1.8,
  // the aft one 1.296 and the fore one 1.584.
  const float main = s.length * 0.72f;
  if (s.masts == 3) return mast == 1 ? main : mast == 0 ? main * 0.72f : main * 0.88f;
  if (s.masts == 2) return mast == 0 ? main * 0.92f : main * 0.85f;
  return main * 0.95f;
}

int MainMast(const SShipType& s) { return s.masts == 3 ? 1 : 0; }
}  // namespace

glm::vec3 ShipFlagPosition(int type) {
  const SShipType& s = ShipType(type);
  const int m = MainMast(s);
  const SStation st = StationOf(s, MastT(s, m));
  // The mast in ShipModel rises from deck - 0.01, so this point lies 0.01 above its top, on the
  // centre line.
  return glm::vec3(st.x, st.deck + MastHeight(s, m), 0.0f);
}

NSkarnel::CMesh ShipModel(int type) {
  const SShipType& s = ShipType(type);
  CMeshBuilder b;
  const SColour hull = Colour3(s.hull), stripe = Colour3(s.stripe), deck{176, 140, 96};
  const SColour bottom{120, 116, 96};
  const int stations = 14;
  std::vector<SStation> st;
  // Fourteen gaps need 15 stations, from t = 0 to t = 1.
  for (int i = 0; i <= stations; ++i) st.push_back(StationOf(s, static_cast<float>(i) / stations));
  // Both sides: the second is the first mirrored.
  for (int side = 0; side < 2; ++side) {
    // The second pass draws the same strips mirrored across z = 0. The matching Pop comes after
    // the gun ports.
    if (side) b.Push(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)));
    for (int i = 0; i < stations; ++i) {
      const std::vector<glm::vec3> a = Section(st[i]), c = Section(st[i + 1]);
      for (size_t k = 0; k + 1 < a.size(); ++k) {
        // Strips 0 to 2 lie below point 3, the waterline, and take the bottom colour. Strip 4,
        // from 0.45 to 0.7 of deck height, is the stripe.
        const SColour colour = k < 3 ? bottom : k == 4 ? stripe : hull;
        // The shade alternates between 0.96 and 0.98 per station, which gives plank-like bands.
        b.Quad(a[k], c[k], c[k + 1], a[k + 1], Shade(colour, 0.96f + 0.02f * static_cast<float>(i % 2)));
      }
      // The deck, from the centre line to the edge.
      b.Quad({st[i].x, st[i].deck - 0.008f, 0.0f}, {st[i].x, st[i].deck - 0.008f, st[i].halfBeam * 0.93f},
             {st[i + 1].x, st[i + 1].deck - 0.008f, st[i + 1].halfBeam * 0.93f}, {st[i + 1].x, st[i + 1].deck - 0.008f, 0.0f}, deck);
      // The inner face of the rail, so the deck edge has a wall seen from above.
      b.Quad({st[i + 1].x, st[i + 1].deck, st[i + 1].halfBeam * 0.93f}, {st[i + 1].x, st[i + 1].deck - 0.008f, st[i + 1].halfBeam * 0.93f},
             {st[i].x, st[i].deck - 0.008f, st[i].halfBeam * 0.93f}, {st[i].x, st[i].deck, st[i].halfBeam * 0.93f}, Shade(hull, 0.8f));
    }
    // The transom at the stern.
    std::vector<glm::vec3> transom = Section(st[0]);
    // The transom is the stern section closed back to the centre line at deck height.
    transom.push_back({st[0].x, st[0].deck, 0.0f});
    // Ships with a raised stern carry it painted in their stripe's colour.
    b.Polygon(transom, s.castles ? Shade(stripe, 0.85f) : Shade(hull, 0.9f));
    // Gun ports along the side.
    for (int row = 0; row < s.gunRows; ++row) {
      // Rows lie at 0.55, 0.35 and 0.15 of deck height. Stations 3 to 11 give nine ports per row
      // on each side.
      const float height = 0.55f - 0.2f * static_cast<float>(row);
      for (int i = 3; i < stations - 2; ++i) {
        const SStation& p = st[i];
        // Ports sit 0.002 outside the full half breadth. The hull keeps that breadth up to 0.45 of
        // deck height and narrows only to 0.99 of it by 0.7.
        const float y = p.deck * height, z = p.halfBeam * 1.0f + 0.002f, half = 0.012f;
        b.Quad({p.x - half, y - half, z}, {p.x + half, y - half, z}, {p.x + half, y + half, z}, {p.x - half, y + half, z},
               SColour{24, 20, 18});
      }
    }
    if (side) b.Pop();
  }
  // Stern windows of the ships with a raised stern.
  if (s.castles) {
    const SStation& p = st[0];
    // Three lights at z = -0.03, 0 and 0.03, just aft of the stern, between 0.7 and 0.85 of the
    // raised deck height.
    for (int i = -1; i <= 1; ++i)
      b.Quad({p.x - 0.002f, p.deck * 0.7f, 0.03f * static_cast<float>(i) - 0.01f}, {p.x - 0.002f, p.deck * 0.7f, 0.03f * static_cast<float>(i) + 0.01f},
             {p.x - 0.002f, p.deck * 0.85f, 0.03f * static_cast<float>(i) + 0.01f}, {p.x - 0.002f, p.deck * 0.85f, 0.03f * static_cast<float>(i) - 0.01f},
             SColour{240, 200, 110});
  }
  // Masts and sails.
  for (int m = 0; m < s.masts; ++m) {
    // Evaluated at the mast's exact t rather than at a sampled station, so the foot meets the deck
    // there.
    const SStation p = StationOf(s, MastT(s, m));
    const float height = MastHeight(s, m);
    const glm::vec3 foot(p.x, p.deck - 0.01f, 0.0f);
    b.Beam(foot, foot + glm::vec3(0, height, 0), s.length * 0.011f, 6, kDarkWood);
    // On a three-master the aftmost mast carries a gaff sail even when the ship is square-rigged.
    const bool aftMost = s.masts == 3 && m == 0;
    if (s.foreAndAft || aftMost) {
      // A gaff sail behind the mast.
      const float length = s.length * (aftMost ? 0.22f : 0.38f);
      const glm::vec3 low = foot + glm::vec3(0, height * 0.12f, 0), high = foot + glm::vec3(0, height * 0.85f, 0);
      // The foot runs along the boom at 0.12 of the mast height. The head is shorter (0.75 of the
      // length) and droops by 0.1 of the height.
      b.TwoSided({low, low + glm::vec3(-length, 0.02f, 0.0f), high + glm::vec3(-length * 0.75f, -height * 0.1f, 0.0f), high}, kSail);
      b.Beam(low, low + glm::vec3(-length, 0.02f, 0.0f), 0.005f, 4, kDarkWood);
    } else {
      // Masts over 1.2 carry three sails. For a Fregatte's main mast of 1.8, each step is 1.8 ·
      // 0.7 / 3 = 0.42, starting at 0.378.
      const int sails = height > 1.2f ? 3 : 2;
      float y = height * 0.22f;
      const float step = height * 0.7f / static_cast<float>(sails);
      for (int i = 0; i < sails; ++i) {
        // Sail widths go 1.7, 1.4, 1.1 × beam from the bottom up. Each fills 95% of its step.
        SquareSail(b, foot + glm::vec3(0.01f, y, 0), s.beam * (1.7f - 0.3f * static_cast<float>(i)), step * 0.95f, step * 0.18f);
        y += step;
      }
    }
  }
  // The bowsprit with a jib to the foremost mast.
  const SStation bow = st.back();
  const glm::vec3 sprit(bow.x, bow.deck, 0.0f), tip = sprit + glm::vec3(s.length * 0.24f, s.length * 0.1f, 0.0f);
  // The spar starts 0.05 behind the bow point, so it runs into the hull.
  b.Beam(sprit - glm::vec3(0.05f, 0, 0), tip, s.length * 0.008f, 5, kDarkWood);
  const int fore = s.masts - 1;
  const SStation fp = StationOf(s, MastT(s, fore));
  // The jib's head is fixed at 0.6 of the foremost mast's height.
  const glm::vec3 foreTop(fp.x, fp.deck + MastHeight(s, fore) * 0.6f, 0.0f);
  b.TwoSided({tip, foreTop, sprit + glm::vec3(0.04f, 0.04f, 0.0f)}, Shade(kSail, 0.97f));
  // Stays from the mast tops to the hull, as thin lines of rope.
  for (int m = 0; m < s.masts; ++m) {
    const SStation p = StationOf(s, MastT(s, m));
    const glm::vec3 top(p.x, p.deck + MastHeight(s, m) * 0.9f, 0.0f);
    // Two stays per mast, from 0.9 of its height to each rail, 0.06 × length aft of it.
    for (float z : {-1.0f, 1.0f}) b.Beam(top, {p.x - s.length * 0.06f, p.deck, z * p.halfBeam * 0.9f}, 0.0025f, 3, kRope);
  }
  return b.Build();
}

NSkarnel::CMesh FlagModel() {
  CMeshBuilder b;
  // White, so that the scene colours it in the nation's colour; it streams aft.
  b.Beam({0, -0.02f, 0}, {0, 0.1f, 0}, 0.004f, 4, kDarkWood);
  // The fly streams towards -x, aft on a ship facing +x. Small z offsets give it a ripple.
  b.TwoSided({{0, 0.1f, 0}, {0, 0.03f, 0}, {-0.07f, 0.034f, 0.01f}, {-0.14f, 0.04f, 0.0f}, {-0.14f, 0.1f, 0.004f}, {-0.07f, 0.1f, 0.012f}},
             SColour{250, 250, 250});
  return b.Build();
}

NSkarnel::CMesh GullBodyModel() {
  CMeshBuilder b;
  const SColour white{242, 242, 236}, grey{190, 194, 198};
  // Facing +x: body, head, beak and tail.
  b.Beam({-0.03f, 0, 0}, {0.022f, 0.002f, 0}, 0.008f, 6, white);
  // A grey stub behind the body forms the tail root. The next beam is the head.
  b.Beam({-0.03f, 0, 0}, {-0.036f, 0.001f, 0}, 0.006f, 6, grey);
  b.Beam({0.022f, 0.002f, 0}, {0.034f, 0.006f, 0}, 0.0055f, 6, white);
  // The turn points the cone's upright axis forward along +x, so the beak sticks out from the
  // head.
  b.Push(TurnZ({0.034f, 0.006f, 0}, -kPi / 2));
  b.Cylinder({0, 0, 0}, 0.0025f, 0.0f, 0.012f, 4, SColour{236, 184, 40});
  b.Pop();
  b.TwoSided({{-0.034f, 0.001f, 0.0f}, {-0.05f, 0.0f, 0.01f}, {-0.05f, 0.0f, -0.01f}}, white);
  return b.Build();
}

NSkarnel::CMesh GullWingModel(bool left) {
  CMeshBuilder b;
  // The right wing mirrors z.
  const float s = left ? 1.0f : -1.0f;
  const SColour grey{178, 182, 188}, tip{34, 34, 36};
  // From the shoulder (the node's origin) outwards along z, swept back at the tip.
  std::vector<glm::vec3> inner = {{0.012f, 0, 0}, {-0.012f, 0, 0}, {-0.02f, 0.002f, 0.05f * s}, {0.006f, 0.002f, 0.05f * s}};
  std::vector<glm::vec3> outer = {{0.006f, 0.002f, 0.05f * s}, {-0.02f, 0.002f, 0.05f * s}, {-0.034f, 0.0f, 0.078f * s}};
  if (!left) {
    // Mirroring flips the winding, so reversing the points gives the right wing the same winding
    // as the left.
    std::reverse(inner.begin(), inner.end());
    std::reverse(outer.begin(), outer.end());
  }
  b.TwoSided(inner, grey);
  b.TwoSided(outer, tip);
  return b.Build();
}
