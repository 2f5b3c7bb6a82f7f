#include "SeaBattle.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "ExactMath.h"
#include "Hulls.h"
#include "MeshBuilder.h"
#include "SceneWriter.h"

namespace {
using W = CSceneWriter;
constexpr int kDamageStages = 5, kSailLooks = 4, kSeas = 15;
constexpr int kTower = 17;

std::string Two(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", i);
  return b;
}

// The same numbers on every machine: a small generator of our own for the seas' islands.
struct CSeeded {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct SOutline {
  float z, half;
};
// The hull seen from above: stern to bow.
std::vector<SOutline> Outline(const SHullDescription& h) {
  return {{h.stern, h.halfWidth * 0.72f}, {h.stern * 0.5f, h.halfWidth * 0.97f}, {0.0f, h.halfWidth},
          {h.shoulder, h.halfWidth * 0.95f}, {(h.shoulder + h.bow) * 0.5f, h.halfWidth * 0.62f}, {h.bow, 0.0f}};
}

int Masts(const SHullDescription& h) { return h.bow - h.stern < 26.0f ? 2 : 3; }
float MastZ(const SHullDescription& h, int m, int masts) {
  const float from = h.stern * 0.55f, to = h.shoulder * 0.85f;
  return masts == 1 ? 0.0f : from + (to - from) * static_cast<float>(m) / static_cast<float>(masts - 1);
}

// The hull's width at a point of its length, along the outline.
float HalfAt(const std::vector<SOutline>& o, float z) {
  if (z <= o.front().z) return o.front().half;
  for (size_t i = 0; i + 1 < o.size(); ++i)
    if (z <= o[i + 1].z) return o[i].half + (o[i + 1].half - o[i].half) * (z - o[i].z) / (o[i + 1].z - o[i].z);
  return o.back().half;
}

// A face turned to look along `out`: the points are taken in the order that makes it face
// there, so it is lit by the side the sun falls on and culled from behind; canvas is lifted
// towards the sky (CMeshBuilder::Canvas).
void Facing(CMeshBuilder& b, std::vector<glm::vec3> points, glm::vec3 out, SColour colour, float lift = 0.0f) {
  glm::vec3 n(0.0f);
  for (size_t i = 0; i < points.size(); ++i) {
    const glm::vec3 &a = points[i], &c = points[(i + 1) % points.size()];
    n += glm::vec3((a.y - c.y) * (a.z + c.z), (a.z - c.z) * (a.x + c.x), (a.x - c.x) * (a.y + c.y));
  }
  if (n.x * out.x + n.y * out.y + n.z * out.z < 0.0f) std::reverse(points.begin(), points.end());
  if (lift > 0.0f)
    b.Canvas(points, colour, lift);
  else
    b.Polygon(points, colour);
}

// A hull's cross-section from the keel to the rail, as (share of the half width, height): a
// round bilge, the widest at the wale and the sides falling in towards the rail.
struct SSection {
  float width, height;
};
std::vector<SSection> Section(const SHullDescription& h) {
  return {{0.12f, h.keel}, {0.74f, h.keel * 0.5f}, {0.97f, 0.0f}, {1.0f, h.deck * 0.42f}, {0.88f, h.deck}};
}

// The hull of a damage stage: black below the wale, an ochre strake with the gun ports, raised
// quarterdeck and forecastle, a bowsprit; each stage darker, with more shot holes along the sides.
NSkarnel::CMesh Hull(int type, int damage) {
  const SHullDescription& h = HullDescription(type);
  CMeshBuilder b;
  const float dark = 1.0f - 0.13f * static_cast<float>(damage);
  const SColour bottom = Shade(SColour{74, 62, 50}, dark), wale = Shade(SColour{44, 34, 28}, dark);
  const SColour strake = Shade(SColour{184, 136, 62}, dark), rail = Shade(SColour{96, 58, 34}, dark);
  const SColour deck = Shade(SColour{190, 160, 112}, dark), hole{20, 16, 14};
  if (h.round) {
    b.Cylinder({0, h.keel, 0}, h.halfWidth, h.halfWidth * 0.86f, h.deck - h.keel, 16, Shade(SColour{150, 140, 126}, dark));
    b.Cylinder({0, h.deck, 0}, h.halfWidth * 0.9f, h.halfWidth * 0.9f, 0.8f, 16, Shade(SColour{120, 112, 100}, dark));
    for (int i = 0; i < damage * 2; ++i) {
      const double a = 0.9 * i + 0.3;
      const float r = h.halfWidth * 0.87f + 0.05f, y = h.deck * (0.3f + 0.12f * static_cast<float>(i % 4));
      b.TwoSided({{r * SinF(a) - 0.4f * CosF(a), y, r * CosF(a) + 0.4f * SinF(a)},
                  {r * SinF(a) + 0.4f * CosF(a), y, r * CosF(a) - 0.4f * SinF(a)},
                  {r * SinF(a) + 0.4f * CosF(a), y + 0.8f, r * CosF(a) - 0.4f * SinF(a)},
                  {r * SinF(a) - 0.4f * CosF(a), y + 0.8f, r * CosF(a) + 0.4f * SinF(a)}},
                 hole);
    }
    return b.Build();
  }
  const std::vector<SOutline> o = Outline(h);
  const std::vector<SSection> section = Section(h);
  const SColour bands[] = {bottom, bottom, wale, strake};
  const float middle = (h.keel + h.deck) * 0.5f;
  // The sides: one facet a band and a stretch, each facing out from the hull's middle line.
  for (size_t i = 0; i + 1 < o.size(); ++i)
    for (float side : {-1.0f, 1.0f})
      for (size_t k = 0; k + 1 < section.size(); ++k) {
        const SOutline &a = o[i], &c = o[i + 1];
        const SSection &lo = section[k], &hi = section[k + 1];
        const std::vector<glm::vec3> facet{{side * a.half * lo.width, lo.height, a.z},
                                           {side * c.half * lo.width, lo.height, c.z},
                                           {side * c.half * hi.width, hi.height, c.z},
                                           {side * a.half * hi.width, hi.height, a.z}};
        const float y = (lo.height + hi.height) * 0.5f;
        Facing(b, facet, {side * (a.half + c.half) * 0.5f * (lo.width + hi.width) * 0.5f, y - middle, 0.0f}, bands[k]);
      }
  // The bulwark: a dark rail standing on the sides' top edge, seen from outside and from the deck.
  const float railTop = h.deck + 0.35f;
  for (size_t i = 0; i + 1 < o.size(); ++i)
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side * o[i].half * 0.88f, x1 = side * o[i + 1].half * 0.88f;
      const std::vector<glm::vec3> bulwark{{x0, h.deck, o[i].z}, {x1, h.deck, o[i + 1].z}, {x1, railTop, o[i + 1].z}, {x0, railTop, o[i].z}};
      Facing(b, bulwark, {side, 0.0f, 0.0f}, rail);
      Facing(b, bulwark, {-side, 0.0f, 0.0f}, Shade(rail, 1.2f));
    }
  // The deck, a fan of quads between the sides so it stays convex.
  for (size_t i = 0; i + 1 < o.size(); ++i)
    Facing(b, {{-o[i].half * 0.88f, h.deck, o[i].z}, {o[i].half * 0.88f, h.deck, o[i].z}, {o[i + 1].half * 0.88f, h.deck, o[i + 1].z},
               {-o[i + 1].half * 0.88f, h.deck, o[i + 1].z}},
           {0, 1, 0}, deck);
  // The transom across the stern, with its row of lit windows.
  std::vector<glm::vec3> transom;
  for (const SSection& q : section) transom.push_back({o[0].half * q.width, q.height, o[0].z});
  transom.push_back({-o[0].half * section.back().width, h.deck, o[0].z});
  for (size_t k = section.size() - 1; k-- > 0;) transom.push_back({-o[0].half * section[k].width, section[k].height, o[0].z});
  Facing(b, transom, {0, 0, -1}, Shade(wale, 1.3f));
  // The raised decks: the quarterdeck over the stern third, the forecastle behind the bow.
  const float castle = 0.9f + 0.012f * (h.bow - h.stern);
  const auto raised = [&](float from, float to, float height) {
    const float a = HalfAt(o, from) * 0.84f, c = HalfAt(o, to) * 0.84f, top = h.deck + height;
    for (float side : {-1.0f, 1.0f})
      Facing(b, {{side * a, h.deck, from}, {side * c, h.deck, to}, {side * c, top, to}, {side * a, top, from}}, {side, 0, 0}, strake);
    Facing(b, {{-a, top, from}, {a, top, from}, {c, top, to}, {-c, top, to}}, {0, 1, 0}, Shade(deck, 1.05f));
    Facing(b, {{-a, h.deck, from}, {a, h.deck, from}, {a, top, from}, {-a, top, from}}, {0, 0, -1}, rail);
    Facing(b, {{-c, h.deck, to}, {c, h.deck, to}, {c, top, to}, {-c, top, to}}, {0, 0, 1}, rail);
  };
  raised(o[0].z, h.stern * 0.45f, castle);
  raised(h.shoulder * 0.7f, (h.shoulder + h.bow) * 0.5f, castle * 0.6f);
  // Gun ports along both sides on the strake; shot holes grow with the damage.
  const int ports = h.portsPerSide;
  const float portY = h.deck * 0.68f;
  for (int p = 0; p < ports; ++p) {
    const float z = h.stern * 0.6f + (h.shoulder * 0.9f - h.stern * 0.6f) * (static_cast<float>(p) + 0.5f) / static_cast<float>(ports);
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * (HalfAt(o, z) * 0.955f + 0.04f);
      Facing(b, {{x, portY - 0.2f, z - 0.2f}, {x, portY - 0.2f, z + 0.2f}, {x, portY + 0.2f, z + 0.2f}, {x, portY + 0.2f, z - 0.2f}},
             {side, 0, 0}, SColour{28, 22, 18});
    }
  }
  for (int i = 0; i < damage * 3; ++i) {
    const float share = static_cast<float>((i * 7) % 11) / 11.0f;
    const float z = h.stern * 0.7f + (h.shoulder - h.stern * 0.7f) * share;
    const float side = i % 2 ? 1.0f : -1.0f, x = side * (HalfAt(o, z) + 0.05f), y = h.deck * (0.2f + 0.1f * static_cast<float>(i % 3));
    Facing(b, {{x, y - 0.3f, z - 0.35f}, {x, y - 0.3f, z + 0.35f}, {x, y + 0.3f, z + 0.2f}, {x, y + 0.25f, z - 0.3f}}, {side, 0, 0}, hole);
  }
  // The bowsprit reaching forward and up from the stem.
  const float length = h.bow - h.stern;
  b.Beam({0, h.deck * 0.8f, h.bow * 0.9f}, {0, h.deck + 0.1f * length, h.bow + 0.2f * length}, 0.16f, 5, SColour{96, 70, 44});
  // The masts stand in every stage; the last stage has lost its foremast.
  const int masts = Masts(h);
  for (int m = 0; m < masts; ++m) {
    const float height = (damage >= 4 && m == masts - 1) ? (h.rigTop - h.deck) * 0.3f : h.rigTop - h.deck;
    b.Cylinder({0, h.deck, MastZ(h, m, masts)}, 0.24f, 0.12f, height, 6, SColour{96, 70, 44});
  }
  return b.Build();
}

// The sails of a look: 0 furled on their yards, 1 reefed, 2 full, 3 torn. Each mast carries a
// course, a topsail and a topgallant on yards braced round a little, so the canvas shows from
// abeam as it would on a ship sailing by the wind; each sail bellies forward from its yard.
// The headsail runs from the bowsprit to the foremast.
NSkarnel::CMesh Sails(int type, int look) {
  const SHullDescription& h = HullDescription(type);
  CMeshBuilder b;
  const SColour canvas = look == 3 ? SColour{176, 168, 150} : SColour{238, 232, 214}, spar{96, 70, 44};
  const int masts = Masts(h);
  const float rig = h.rigTop - h.deck;
  const double brace = 0.55;
  constexpr float kLift = 0.8f;
  // Two facets across and two down are enough for the belly to catch the light differently.
  constexpr int kColumns = 2, kRows = 2;
  constexpr float kTop[] = {0.44f, 0.74f, 0.97f}, kHeight[] = {0.3f, 0.28f, 0.2f}, kWidth[] = {1.55f, 1.3f, 1.0f};
  for (int m = 0; m < masts; ++m) {
    const float z = MastZ(h, m, masts);
    // The mizzen at the stern is the smallest.
    const float mastWidth = m == 0 && masts > 2 ? 0.85f : 1.0f;
    b.Push(TurnY({0, 0, z}, (m % 2 ? -0.15 : 0.0) + brace));
    for (int tier = 0; tier < 3; ++tier) {
      const float top = h.deck + rig * kTop[tier], head = h.halfWidth * kWidth[tier] * mastWidth * 0.86f;
      const float foot = head / 0.86f, fullHeight = rig * kHeight[tier];
      b.Beam({-head - 0.3f, top, 0}, {head + 0.3f, top, 0}, 0.08f, 4, spar);
      if (look == 0) {
        // Furled: the canvas rolled up on the yard.
        b.Beam({-head * 0.9f, top - 0.22f, 0.05f}, {head * 0.9f, top - 0.22f, 0.05f}, 0.2f, 5, canvas);
        continue;
      }
      const float height = look == 1 ? fullHeight * 0.55f : fullHeight, belly = height * (look == 1 ? 0.18f : 0.32f);
      const auto at = [&](int column, int row) {
        const float u = 2.0f * static_cast<float>(column) / kColumns - 1.0f, v = static_cast<float>(row) / kRows;
        const float across = head + (foot - head) * v;
        return glm::vec3(across * u, top - height * v, belly * (1.0f - 0.8f * u * u) * (3.2f * v * (1.0f - v) + 0.2f * v));
      };
      for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
          // A torn sail has lost pieces and hangs short.
          if (look == 3 && ((column + row + tier + m) % 3 == 0 || row == kRows - 1)) continue;
          const std::vector<glm::vec3> cell{at(column, row), at(column + 1, row), at(column + 1, row + 1), at(column, row + 1)};
          Facing(b, cell, {0, 0, 1}, canvas, kLift);
          Facing(b, cell, {0, 0, -1}, Shade(canvas, 0.92f), kLift);
        }
    }
    b.Pop();
  }
  if (look != 0) {
    // The headsail: a triangle from the bowsprit's end to the foremast, seen broad from abeam.
    const float length = h.bow - h.stern, fore = MastZ(h, masts - 1, masts);
    const glm::vec3 tip{0, h.deck + 0.09f * length, h.bow + 0.18f * length}, head{0, h.deck + rig * (look == 1 ? 0.45f : 0.62f), fore + 0.5f};
    const glm::vec3 tack{0, h.deck + 0.6f, fore + (h.bow - fore) * 0.55f};
    if (look != 3 || type % 2 == 0)
      for (float side : {-1.0f, 1.0f}) Facing(b, {tip, head, tack}, {side, 0, 0}, Shade(canvas, side > 0 ? 1.0f : 0.95f), kLift);
  }
  return b.Build();
}

std::string ShipScene(int type) {
  W w("Generated by tools/meshgen: a ship of the sea battle, its hull in five damage stages and its sails in "
      "four looks. Do not edit; run meshgen.");
  w.Open("node", {{"name", "schiff"}});
  for (int d = 0; d < kDamageStages; ++d)
    w.Element("node", {{"name", "rumpf" + std::to_string(d)}, {"mesh", "seabattle/schiff" + Two(type) + "_rumpf" + std::to_string(d) + ".mesh"}});
  if (type != kTower)
    for (int l = 0; l < kSailLooks; ++l)
      w.Element("node", {{"name", "segel" + std::to_string(l)}, {"mesh", "seabattle/schiff" + Two(type) + "_segel" + std::to_string(l) + ".mesh"}});
  w.Close();
  return w.Finish();
}

NSkarnel::CMesh Ring() {
  CMeshBuilder b;
  const int n = 32;
  for (int i = 0; i < n; ++i) {
    const double a0 = 2.0 * kPi * i / n, a1 = 2.0 * kPi * (i + 1) / n;
    const float r0 = 52.0f, r1 = 58.0f;
    b.TwoSided({{r0 * SinF(a0), 0, r0 * CosF(a0)}, {r1 * SinF(a0), 0, r1 * CosF(a0)}, {r1 * SinF(a1), 0, r1 * CosF(a1)},
                {r0 * SinF(a1), 0, r0 * CosF(a1)}},
               SColour{255, 255, 255});
  }
  return b.Build();
}

NSkarnel::CMesh CourseMarker() {
  CMeshBuilder b;
  b.Cylinder({0, 0, 0}, 4.0f, 0.0f, 14.0f, 8, SColour{250, 220, 90});
  return b.Build();
}

NSkarnel::CMesh Flash() {
  CMeshBuilder b;
  b.Cylinder({0, -3.0f, 0}, 0.0f, 4.0f, 3.0f, 8, SColour{255, 236, 150});
  b.Cylinder({0, 0, 0}, 4.0f, 0.0f, 3.0f, 8, SColour{255, 200, 90});
  return b.Build();
}

NSkarnel::CMesh Rock(uint32_t seed, float size) {
  CMeshBuilder b;
  CSeeded r{seed};
  const int sides = 7;
  std::vector<float> radius;
  for (int i = 0; i < sides; ++i) radius.push_back(size * (0.7f + 0.5f * r.Next()));
  const float top = size * (0.35f + 0.25f * r.Next());
  for (int i = 0; i < sides; ++i) {
    const double a0 = 2.0 * kPi * i / sides, a1 = 2.0 * kPi * (i + 1) / sides;
    const float q0 = radius[i], q1 = radius[(i + 1) % sides];
    b.TwoSided({{q0 * SinF(a0), -2.0f, q0 * CosF(a0)}, {q1 * SinF(a1), -2.0f, q1 * CosF(a1)}, {q1 * 0.45f * SinF(a1), top, q1 * 0.45f * CosF(a1)},
                {q0 * 0.45f * SinF(a0), top, q0 * 0.45f * CosF(a0)}},
               Shade(SColour{112, 104, 92}, 0.85f + 0.1f * static_cast<float>(i % 2)));
    b.TwoSided({{q0 * 0.45f * SinF(a0), top, q0 * 0.45f * CosF(a0)}, {q1 * 0.45f * SinF(a1), top, q1 * 0.45f * CosF(a1)}, {0, top * 1.15f, 0}},
               SColour{134, 126, 110});
  }
  return b.Build();
}

// An island: a sandy rim, green hills and palms' crowns, size units across.
NSkarnel::CMesh Island(uint32_t seed, float size) {
  CMeshBuilder b;
  CSeeded r{seed};
  b.Cylinder({0, -4.0f, 0}, size, size * 0.9f, 6.0f, 18, SColour{214, 196, 146});
  for (int i = 0; i < 3; ++i) {
    const float x = (r.Next() - 0.5f) * size * 0.8f, z = (r.Next() - 0.5f) * size * 0.8f;
    b.Cylinder({x, 2.0f, z}, size * (0.35f + 0.2f * r.Next()), size * 0.05f, size * (0.2f + 0.2f * r.Next()), 10,
               Shade(SColour{70, 124, 58}, 0.85f + 0.2f * r.Next()));
  }
  return b.Build();
}

std::string SeaScene(int variant) {
  W w("Generated by tools/meshgen: sea " + std::to_string(variant) +
      " of the sea battle, the islands and reefs along the arena's rim. Do not edit; run meshgen.");
  w.Open("node", {{"name", "meer"}});
  CSeeded r{static_cast<uint32_t>(variant * 7919 + 17)};
  const int islands = 2 + variant % 4;
  for (int i = 0; i < islands; ++i) {
    // Along one of the four edges, half inside the arena.
    const int edge = static_cast<int>(r.Next() * 4.0f) % 4;
    const float along = 600.0f + r.Next() * 6800.0f;
    const float x = edge == 0 ? -80.0f : edge == 1 ? 8080.0f : along, y = edge == 2 ? -80.0f : edge == 3 ? 8080.0f : along;
    const int model = static_cast<int>(r.Next() * 3.0f) % 3;
    w.Element("node", {{"name", "insel" + std::to_string(i)}, {"mesh", "seabattle/insel" + std::to_string(model + 1) + ".mesh"},
                       {"pos", W::Vec(glm::vec3(x, 0.0f, y))}, {"rot", W::Vec(glm::vec3(0.0f, r.Next() * 360.0f, 0.0f))}});
  }
  const int reefs = 3 + variant % 3;
  for (int i = 0; i < reefs; ++i) {
    const float x = r.Next() * 8000.0f, y = r.Next() < 0.5f ? 60.0f + r.Next() * 200.0f : 7740.0f + r.Next() * 200.0f;
    w.Element("node", {{"name", "riff" + std::to_string(i)}, {"mesh", "seabattle/fels" + std::to_string(i % 2 + 1) + ".mesh"},
                       {"pos", W::Vec(glm::vec3(x, 0.0f, y))}, {"scale", W::Number(0.6f + r.Next() * 0.6f)}});
  }
  w.Close();
  return w.Finish();
}

std::string HarbourReefs() {
  W w("Generated by tools/meshgen: the reefs before a harbour, from its tile offset. Do not edit; run meshgen.");
  w.Open("node", {{"name", "hafen"}});
  CSeeded r{4711};
  for (int i = 0; i < 6; ++i)
    w.Element("node", {{"name", "riff" + std::to_string(i)}, {"mesh", "seabattle/fels" + std::to_string(i % 2 + 1) + ".mesh"},
                       {"pos", W::Vec(glm::vec3(200.0f + r.Next() * 4000.0f, 0.0f, 3300.0f + r.Next() * 500.0f))},
                       {"scale", W::Number(0.5f + r.Next() * 0.4f)}});
  w.Close();
  return w.Finish();
}

std::string BattleScene() {
  W w("Generated by tools/meshgen: the sea battle's scene: its light and the groups of the ships and the "
      "markers. Do not edit; run meshgen.");
  w.Element("environment", {{"sun", W::Vec(glm::vec3(0.45f, -0.7f, 0.55f))},
                            {"sunColour", W::Vec(glm::vec3(1.0f, 0.94f, 0.84f))},
                            {"ambient", W::Vec(glm::vec3(0.5f, 0.53f, 0.6f))}});
  w.Element("node", {{"name", "Schiffe"}});
  w.Element("node", {{"name", "Marker"}});
  return w.Finish();
}

std::string OneNode(const std::string& what, const std::string& name, const std::string& mesh) {
  W w("Generated by tools/meshgen: " + what + " of the sea battle. Do not edit; run meshgen.");
  w.Element("node", {{"name", name}, {"mesh", mesh}});
  return w.Finish();
}

// The water of the sea battle and of the harbour before a town.
const char* const kSeaBattleWater = R"(# Generated by tools/meshgen: the open sea of the sea battle. Do not edit; run meshgen.
[Water]
DeepColour = 0x114660
HorizonColour = 0x5E8FAA
SpecularColour = 0xFFF0C8
Opacity = 1
Fade = 0.97 1
Rim = Square
Reflectivity = 0.12 0.7
Distortion = 0.05
SunDirection = 0.45 -0.7 0.55
Shininess = 60

[Wave1]
Direction = 0.8 0.6
Length = 260
Height = 0.08
Speed = 22

[Wave2]
Direction = -0.4 0.92
Length = 140
Height = 0.06
Speed = 15

[Wave3]
Direction = 0.95 -0.3
Length = 60
Height = 0.05
Speed = 9

[Wave4]
Direction = -0.7 -0.7
Length = 23
Height = 0.04
Speed = 5
)";

const char* const kTownWater = R"(# Generated by tools/meshgen: the harbour water before a town. Do not edit; run meshgen.
[Water]
DeepColour = 0x1A5868
HorizonColour = 0x78A4B6
SpecularColour = 0xFFE8C0
Opacity = 0.92
Fade = 0.97 1
Rim = Square
Reflectivity = 0.15 0.65
Distortion = 0.06
SunDirection = 0.5 -0.6 -0.6
Shininess = 80

[Wave1]
Direction = 0.6 0.8
Length = 180
Height = 0.05
Speed = 14

[Wave2]
Direction = -0.8 0.6
Length = 75
Height = 0.04
Speed = 8

[Wave3]
Direction = 0.3 -0.95
Length = 30
Height = 0.03
Speed = 5
)";

struct SLayer {
  const char* name;
  const char* body;
};

std::string Particles(const std::string& what, std::initializer_list<SLayer> layers) {
  std::string text = "# Generated by tools/meshgen: " + what + ". Do not edit; run meshgen.\n";
  for (const SLayer& l : layers) text += std::string("\n[") + l.name + "]\n" + l.body;
  return text;
}

std::vector<std::pair<std::string, std::string>> ParticleFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  const auto add = [&](const std::string& name, const std::string& text) { files.emplace_back("CV2Particle/" + name, text); };
  // Explosions: a flash, burning debris and a dark cloud; five of different strength.
  for (int i = 1; i <= 5; ++i) {
    const float s = 0.8f + 0.1f * static_cast<float>(i);
    char fire[512], smoke[512];
    std::snprintf(fire, sizeof fire,
                  "Rate = %d\nLife = 0.2 0.5\nSize = %.1f %.1f\nGrow = 2\nSpread = 4 3 4\nVelocity = 0 14 0\n"
                  "Jitter = 18 12 18\nColours = 0xFFFFF0A0 0xC0FF8020 0x00602008\nBlend = Add\nMax = 60\nDuration = 0.2\n",
                  150 + 20 * i, 6.0 * s, 10.0 * s);
    std::snprintf(smoke, sizeof smoke,
                  "Rate = %d\nLife = 1.2 2.2\nSize = %.1f %.1f\nGrow = 3\nSpread = 5 3 5\nVelocity = 0 10 0\n"
                  "Jitter = 6 4 6\nDrag = 0.6\nColours = 0x90303030 0x60505050 0x00606060\nBlend = Alpha\nMax = 60\nDuration = 0.35\n",
                  60 + 10 * i, 7.0 * s, 11.0 * s);
    add("Explosion" + std::to_string(i) + ".txt",
        Particles("an explosion of a hull hit", {{"Fire", fire}, {"Smoke", smoke}}));
  }
  for (int i = 1; i <= 3; ++i) {
    char spray[512];
    std::snprintf(spray, sizeof spray,
                  "Rate = %d\nLife = 0.5 0.9\nSize = 2.5 4\nGrow = 1.8\nSpread = 2 0 2\nVelocity = 0 %d 0\n"
                  "Jitter = 5 6 5\nGravity = 0 -60 0\nColours = 0xE0FFFFFF 0xB0E8F0F8 0x00D0E0F0\nBlend = Alpha\nMax = 80\nDuration = 0.2\n",
                  160 + 40 * i, 26 + 6 * i);
    add("Splash" + std::to_string(i) + ".txt", Particles("a ball falling into the water", {{"Spray", spray}}));
  }
  add("CoastHit.txt", Particles("a ball striking the coast",
                                {{"Dust", "Rate = 160\nLife = 0.6 1.4\nSize = 3 5\nGrow = 2.5\nSpread = 3 1 3\nVelocity = 0 12 0\n"
                                          "Jitter = 10 6 10\nGravity = 0 -10 0\nColours = 0xC0A89878 0x80988868 0x00887858\n"
                                          "Blend = Alpha\nMax = 80\nDuration = 0.25\n"}}));
  for (int i = 1; i <= 2; ++i)
    add("SailShred" + std::to_string(i) + ".txt",
        Particles("shreds of sail and rigging",
                  {{"Shreds", i == 1 ? "Rate = 120\nLife = 0.8 1.6\nSize = 0.8 1.6\nSpread = 3 3 3\nVelocity = 0 8 0\n"
                                       "Jitter = 9 6 9\nGravity = 0 -14 0\nColours = 0xFFF0E8D8 0x00D8D0C0\nMax = 40\nDuration = 0.25\n"
                                     : "Rate = 90\nLife = 1 2\nSize = 0.6 1.2\nSpread = 4 4 4\nVelocity = 0 6 0\n"
                                       "Jitter = 7 5 7\nGravity = 0 -10 0\nColours = 0xFFE0D8C8 0x00B8B0A0\nMax = 40\nDuration = 0.3\n"}}));
  add("Smoke.txt", Particles("the smoke of a shot",
                             {{"Smoke", "Rate = 80\nLife = 1.6 2.8\nSize = 5 8\nGrow = 3\nSpread = 2 1 2\nVelocity = 0 3 0\n"
                                        "Jitter = 3 2 3\nGravity = 2 1 0\nDrag = 0.5\nColours = 0xB0E8E8E8 0x80D0D0D0 0x00C0C0C0\n"
                                        "Blend = Alpha\nMax = 60\nDuration = 0.3\n"}}));
  add("Tail.txt", Particles("the trail of a flying ball",
                            {{"Trail", "Rate = 40\nLife = 0.3 0.5\nSize = 1 1.5\nGrow = 2\nColours = 0x70E0E0E0 0x00C0C0C0\n"
                                       "Blend = Alpha\nMax = 20\nDuration = 0.05\n"}}));
  add("Range.txt", Particles("a point of the commanded ship's range ring",
                             {{"Mark", "Rate = 25\nLife = 0.6 0.6\nSize = 3 3\nGrow = 0.5\nColours = 0xC0FFF0A0 0x00FFE060\n"
                                       "Blend = Add\nMax = 20\nDuration = 0.08\n"}}));
  add("Chimney.txt", Particles("a splash near the coast",
                               {{"Spray", "Rate = 120\nLife = 0.6 1\nSize = 2 3.5\nGrow = 2\nSpread = 1 0 1\nVelocity = 0 34 0\n"
                                          "Jitter = 3 8 3\nGravity = 0 -50 0\nColours = 0xE0FFFFFF 0x00E0E8F0\nMax = 60\nDuration = 0.2\n"}}));
  add("RocketSmoke.txt", Particles("the trail of a tower's ball",
                                   {{"Trail", "Rate = 60\nLife = 0.5 0.8\nSize = 1.5 2\nGrow = 2.5\nColours = 0x90C8C0B0 0x00A09888\n"
                                              "Blend = Alpha\nMax = 30\nDuration = 0.05\n"}}));
  add("SinkSplash.txt", Particles("the spray of a sinking wreck",
                                  {{"Spray", "Rate = 60\nLife = 0.8 1.4\nSize = 3 5\nGrow = 2\nSpread = 10 0 10\nVelocity = 0 90 0\n"
                                             "Jitter = 6 10 6\nGravity = 0 -70 0\nDrag = 0.2\nColours = 0xD0FFFFFF 0x00D8E4EC\n"
                                             "Max = 80\nDuration = 0.4\n"}}));
  add("Fire.txt", Particles("a fire on a wreck",
                            {{"Flame", "Rate = 50\nLife = 0.4 0.8\nSize = 2 3\nGrow = 0.5\nSpread = 3 1 3\nVelocity = 0 8 0\n"
                                       "Jitter = 2 3 2\nColours = 0xC0FFD060 0x80FF7020 0x00501008\nBlend = Add\nMax = 60\nDuration = 2\n"},
                             {"Smoke", "Rate = 14\nLife = 2 3\nSize = 3 4\nGrow = 3\nVelocity = 0 10 0\nJitter = 2 2 2\n"
                                       "Colours = 0x60303030 0x00505050\nMax = 40\nDuration = 2\n"}}));
  add("CannonBall.txt", Particles("a cannon ball in flight",
                                  {{"Ball", "Rate = 0\nLife = 1 1\nSize = 1.6 1.6\nColours = 0xFF202020\nMax = 1\n"}}));
  return files;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> SeaBattleFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  const auto mesh = [&](const std::string& name, const NSkarnel::CMesh& m) {
    const std::string bytes = m.Write();
    NSkarnel::CMesh check;
    std::string error;
    if (!check.Read(bytes, &error)) throw std::runtime_error(name + ": " + error);
    files.emplace_back("scenes/" + name, bytes);
  };
  for (int type = 0; type < kHullTypes; ++type) {
    for (int d = 0; d < kDamageStages; ++d) mesh("seabattle/schiff" + Two(type) + "_rumpf" + std::to_string(d) + ".mesh", Hull(type, d));
    if (type != kTower)
      for (int l = 0; l < kSailLooks; ++l) mesh("seabattle/schiff" + Two(type) + "_segel" + std::to_string(l) + ".mesh", Sails(type, l));
    files.emplace_back("scenes/seabattle/Schiff" + Two(type) + ".xml", ShipScene(type));
  }
  mesh("seabattle/ring.mesh", Ring());
  mesh("seabattle/kurs.mesh", CourseMarker());
  mesh("seabattle/blitz.mesh", Flash());
  mesh("seabattle/fels1.mesh", Rock(11, 22.0f));
  mesh("seabattle/fels2.mesh", Rock(29, 16.0f));
  for (int i = 0; i < 3; ++i) mesh("seabattle/insel" + std::to_string(i + 1) + ".mesh", Island(static_cast<uint32_t>(101 + i), 260.0f + 90.0f * i));
  files.emplace_back("scenes/seabattle/Schlacht.xml", BattleScene());
  files.emplace_back("scenes/seabattle/Ring.xml", OneNode("the marker ring", "ring", "seabattle/ring.mesh"));
  files.emplace_back("scenes/seabattle/Kurs.xml", OneNode("the course marker", "kurs", "seabattle/kurs.mesh"));
  files.emplace_back("scenes/seabattle/Blitz.xml", OneNode("a cannon's muzzle flash", "blitz", "seabattle/blitz.mesh"));
  files.emplace_back("scenes/seabattle/Fels.xml", OneNode("a rock of the arena", "fels", "seabattle/fels1.mesh"));
  for (int v = 0; v < kSeas; ++v) files.emplace_back("scenes/seabattle/Meer" + Two(v) + ".xml", SeaScene(v));
  files.emplace_back("scenes/seabattle/Hafen.xml", HarbourReefs());
  files.emplace_back("CV2Water/SeaBattleView.dat", kSeaBattleWater);
  files.emplace_back("CV2Water/TownView.dat", kTownWater);
  for (auto& f : ParticleFiles()) files.push_back(std::move(f));
  return files;
}
