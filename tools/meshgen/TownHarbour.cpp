#include "TownHarbour.h"

#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "ExactMath.h"
#include "MeshBuilder.h"
#include "SceneWriter.h"
#include "skarnel/SwayLoop.h"

namespace {
constexpr double kTau = 6.283185307179586;
const SColour kStone{166, 152, 128}, kDarkStone{118, 108, 94}, kWood{122, 86, 52}, kIron{52, 50, 48};
const SColour kBark{96, 72, 50}, kLeaf{72, 128, 56}, kNeedle{44, 92, 58}, kPalmLeaf{84, 142, 60};

// The tower is modelled in units of its scale (24 map pixels): about two cells wide and 90
// pixels tall, standing on y = 0.
void TowerWall(CMeshBuilder& b, float from, float to) {
  const float heights[] = {0.0f, 0.9f, 1.8f, 2.7f, 3.2f};
  for (int i = 0; i + 1 < 5; ++i) {
    const float y0 = heights[i], y1 = heights[i + 1];
    if (y0 >= to || y1 <= from) continue;
    const float low = std::max(y0, from), high = std::min(y1, to);
    b.Cylinder({0, low, 0}, 1.05f - 0.04f * low, 1.05f - 0.04f * high, high - low, 12, i % 2 ? kDarkStone : kStone,
               false);
  }
}

NSkarnel::CMesh TowerBody() {
  CMeshBuilder b;
  TowerWall(b, 0.0f, 3.2f);
  b.Cylinder({0, 3.2f, 0}, 1.12f, 1.12f, 0.12f, 12, kDarkStone);
  // Merlons round the platform, and the cannon looking out to sea.
  for (int i = 0; i < 8; ++i) {
    b.Push(TurnY({0, 3.32f, 0}, kTau * i / 8.0));
    b.Box({0.86f, 0.0f, -0.16f}, {1.1f, 0.34f, 0.16f}, kStone, Shade(kStone, 1.15f));
    b.Pop();
  }
  b.Beam({0.0f, 3.5f, 0.0f}, {0.0f, 3.62f, 1.5f}, 0.12f, 8, kIron);
  b.Box({-0.3f, 3.32f, -0.35f}, {0.3f, 3.55f, 0.35f}, kWood);
  b.Quad({0.22f, 0.0f, 1.045f}, {-0.22f, 0.0f, 1.045f}, {-0.22f, 0.6f, 1.045f}, {0.22f, 0.6f, 1.045f},
         SColour{90, 60, 36});
  return b.Build();
}

// A tower being built: the wall up to a height inside a frame of poles and planks.
NSkarnel::CMesh Scaffold(float wall, float frame) {
  CMeshBuilder b;
  TowerWall(b, 0.0f, wall);
  for (int i = 0; i < 6; ++i) {
    const double a = kTau * i / 6.0;
    const glm::vec3 at(1.3f * CosF(a), 0.0f, -1.3f * SinF(a));
    b.Beam(at, at + glm::vec3(0, frame, 0), 0.04f, 4, kWood);
  }
  for (float y = 0.8f; y <= frame; y += 0.8f) b.Cylinder({0, y, 0}, 1.38f, 1.38f, 0.06f, 6, Shade(kWood, 1.2f), false);
  return b.Build();
}

// The spray where the tower's foot meets the water.
NSkarnel::CMesh Spray() {
  CMeshBuilder b;
  for (int i = 0; i < 12; ++i) {
    const double a0 = kTau * i / 12.0, a1 = kTau * (i + 1) / 12.0;
    const float r0 = 1.08f, r1 = 1.45f + 0.08f * float(i % 3);
    b.TwoSided({{r0 * CosF(a0), 0.05f, -r0 * SinF(a0)},
                {r1 * CosF(a0), 0.02f, -r1 * SinF(a0)},
                {r1 * CosF(a1), 0.02f, -r1 * SinF(a1)},
                {r0 * CosF(a1), 0.05f, -r0 * SinF(a1)}},
               SColour{240, 246, 250});
  }
  return b.Build();
}

// Trees in map pixels (their node scales them by about 0.7): a crown of leaves (s), a conifer
// (n), a palm (t) and a fern bush (f), three or four of each.
void Blob(CMeshBuilder& b, glm::vec3 centre, float radius, SColour colour) {
  b.Cylinder(centre - glm::vec3(0, radius, 0), radius * 0.45f, radius, radius * 0.7f, 8, Shade(colour, 0.85f), false);
  b.Cylinder(centre - glm::vec3(0, radius * 0.3f, 0), radius, radius * 0.95f, radius * 0.6f, 8, colour, false);
  b.Cylinder(centre + glm::vec3(0, radius * 0.3f, 0), radius * 0.95f, 0.0f, radius * 0.7f, 8, Shade(colour, 1.15f), false);
}

NSkarnel::CMesh LeafTree(int variant) {
  CMeshBuilder b;
  const float height = 52.0f + 9.0f * float(variant);
  b.Cylinder({0, 0, 0}, 4.0f, 2.6f, height * 0.6f, 6, kBark);
  const SColour leaf = Shade(kLeaf, 0.9f + 0.07f * float(variant));
  Blob(b, {0, height * 0.72f, 0}, 22.0f + 2.0f * float(variant), leaf);
  Blob(b, {12, height * 0.6f, 5}, 14.0f, Shade(leaf, 0.95f));
  Blob(b, {-11, height * 0.62f, -6}, 15.0f, Shade(leaf, 1.05f));
  return b.Build();
}

NSkarnel::CMesh Conifer(int variant) {
  CMeshBuilder b;
  const float height = 70.0f + 12.0f * float(variant);
  b.Cylinder({0, 0, 0}, 3.5f, 2.0f, height * 0.3f, 6, kBark);
  for (int i = 0; i < 3; ++i) {
    const float base = height * (0.2f + 0.22f * float(i));
    const float radius = 20.0f - 5.0f * float(i);
    b.Cylinder({0, base, 0}, radius, 0.0f, height * 0.42f, 8, Shade(kNeedle, 0.9f + 0.08f * float(i)));
  }
  return b.Build();
}

NSkarnel::CMesh Palm(int variant) {
  CMeshBuilder b;
  const float height = 66.0f + 10.0f * float(variant);
  glm::vec3 p(0.0f);
  const glm::vec3 lean(1.6f + 0.5f * float(variant), height / 5.0f, 0.0f);
  for (int i = 0; i < 5; ++i) {
    const glm::vec3 next = p + lean + glm::vec3(0.5f * float(i), 0, 0);
    b.Beam(p, next, 2.8f - 0.3f * float(i), 6, Shade(kBark, 1.1f - 0.05f * float(i)));
    p = next;
  }
  for (int i = 0; i < 8; ++i) {
    const double a = kTau * (i + 0.3 * variant) / 8.0;
    const glm::vec3 d(CosF(a), 0.0f, -SinF(a));
    const glm::vec3 side = glm::vec3(-d.z, 0.0f, d.x) * 5.0f;
    const glm::vec3 mid = p + d * 18.0f + glm::vec3(0, 5.0f, 0);
    const glm::vec3 tip = p + d * 34.0f + glm::vec3(0, -8.0f, 0);
    b.TwoSided({p, mid - side, tip}, Shade(kPalmLeaf, 0.9f + 0.05f * float(i % 3)));
    b.TwoSided({p, tip, mid + side}, Shade(kPalmLeaf, 1.0f + 0.05f * float(i % 2)));
  }
  return b.Build();
}

NSkarnel::CMesh Fern(int variant) {
  CMeshBuilder b;
  const int fronds = 9 + variant;
  for (int i = 0; i < fronds; ++i) {
    const double a = kTau * i / fronds;
    const glm::vec3 d(CosF(a), 0.0f, -SinF(a));
    const glm::vec3 side = glm::vec3(-d.z, 0.0f, d.x) * 4.0f;
    const float reach = 20.0f + 3.0f * float((i + variant) % 3);
    const glm::vec3 root(0.0f, 2.0f, 0.0f);
    const glm::vec3 mid = root + d * (reach * 0.5f) + glm::vec3(0, 14.0f + 2.0f * float(variant), 0);
    const glm::vec3 tip = root + d * reach + glm::vec3(0, 6.0f, 0);
    b.TwoSided({root, mid - side, tip, mid + side}, Shade(kLeaf, 0.8f + 0.06f * float(i % 4)));
  }
  return b.Build();
}

// The quay pieces: a short jetty of planks on piles with two bollards.
NSkarnel::CMesh Jetty() {
  CMeshBuilder b;
  b.Box({-40, 2, -8}, {40, 5, 8}, kWood, Shade(kWood, 1.2f));
  for (int i = 0; i < 5; ++i) b.Cylinder({-36.0f + 18.0f * float(i), -6.0f, 9.0f}, 2.0f, 2.0f, 11.0f, 6, Shade(kWood, 0.7f));
  for (float x : {-30.0f, 30.0f}) b.Cylinder({x, 5.0f, 0.0f}, 2.6f, 2.2f, 6.0f, 8, kIron);
  return b.Build();
}

std::string ModelScene(const std::string& what, const std::vector<std::pair<std::string, std::string>>& nodes) {
  CSceneWriter w("Generated by tools/meshgen: " + what + " of the town view's harbour. Do not edit; run meshgen.");
  for (const auto& [name, mesh] : nodes) {
    w.Open("node", {{"name", name}});
    w.Element("node", {{"name", name + "Shape"}, {"mesh", mesh}});
    w.Close();
  }
  return w.Finish();
}

// One tree's sway: small tilts about x and z, two cycles of different lengths, sampled into keys
// that run round.
std::string SwayLoop(int k) {
  const uint32_t length = 2400u + 400u * uint32_t(k);
  const int keys = 16;
  std::vector<NSkarnel::CSwayLoop::SKey> loop;
  for (int i = 0; i <= keys; ++i) {
    const double t = double(i) / keys;
    const float x = 0.035f * SinF(kTau * t + 0.7 * k);
    const float z = 0.02f * SinF(2.0 * kTau * t + 1.3 * k);
    loop.push_back({uint32_t(double(length) * t), i == keys ? loop.front().tiltX : x, i == keys ? loop.front().tiltZ : z});
  }
  return NSkarnel::CSwayLoop::Write(loop);
}
}  // namespace

std::vector<std::pair<std::string, std::string>> TownHarbourFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  const auto mesh = [&](const std::string& name, const NSkarnel::CMesh& m) {
    const std::string bytes = m.Write();
    NSkarnel::CMesh check;
    std::string error;
    if (!check.Read(bytes, &error)) throw std::runtime_error(name + ": " + error);
    files.emplace_back("scenes/Stadtansicht3D/" + name, bytes);
  };
  mesh("turm.mesh", TowerBody());
  mesh("geruest01.mesh", Scaffold(1.2f, 1.9f));
  mesh("geruest02.mesh", Scaffold(2.6f, 3.4f));
  mesh("gischt.mesh", Spray());
  // Each part's shape carries the name the tower's drawing shows and hides.
  CSceneWriter tower("Generated by tools/meshgen: the cannon tower, its two scaffolds and its spray of the town "
                     "view's harbour. Do not edit; run meshgen.");
  const struct {
    const char *node, *shape, *mesh;
  } parts[] = {{"Turm", "polySurfaceShape3", "Stadtansicht3D/turm.mesh"},
               {"Turm_Geruest01", "polySurfaceShape2", "Stadtansicht3D/geruest01.mesh"},
               {"Turm_Geruest02", "polySurfaceShape1", "Stadtansicht3D/geruest02.mesh"},
               {"Gischt", "GischtShape", "Stadtansicht3D/gischt.mesh"}};
  for (const auto& p : parts) {
    tower.Open("node", {{"name", p.node}});
    CSceneWriter::Attributes shape = {{"name", p.shape}, {"mesh", p.mesh}};
    if (std::string(p.node) == "Gischt") shape.emplace_back("colour", "1 1 1 0.55");
    tower.Element("node", shape);
    tower.Close();
  }
  files.emplace_back("scenes/Stadtansicht3D/Hafenturm.xml", tower.Finish());

  const struct {
    const char* prefix;
    int count;
    NSkarnel::CMesh (*model)(int);
    const char* what;
  } trees[] = {{"S", 4, LeafTree, "a leafy tree"}, {"N", 3, Conifer, "a conifer"}, {"F", 3, Fern, "a fern bush"},
               {"T", 3, Palm, "a palm"}};
  for (const auto& t : trees)
    for (int i = 1; i <= t.count; ++i) {
      char upper[8], lower[8];
      std::snprintf(upper, sizeof upper, "%s%02d", t.prefix, i);
      std::snprintf(lower, sizeof lower, "%c%02d", char(t.prefix[0] - 'A' + 'a'), i);
      mesh(std::string(lower) + ".mesh", t.model(i - 1));
      files.emplace_back("scenes/Stadtansicht3D/" + std::string(upper) + ".xml",
                         ModelScene(t.what, {{lower, "Stadtansicht3D/" + std::string(lower) + ".mesh"}}));
    }
  mesh("steg.mesh", Jetty());
  CSceneWriter quay("Generated by tools/meshgen: the quay pieces of the town view's harbour. Do not edit; run meshgen.");
  quay.Element("node", {{"name", "Steg"}, {"mesh", "Stadtansicht3D/steg.mesh"}});
  files.emplace_back("scenes/Stadtansicht3D/sp.xml", quay.Finish());

  for (int k = 1; k <= 4; ++k) {
    const std::string bytes = SwayLoop(k);
    NSkarnel::CSwayLoop check;
    std::string error;
    if (!check.Parse(bytes, &error)) throw std::runtime_error("baumLerp: " + error);
    files.emplace_back("scenes/Stadtansicht3D/baumLerp" + std::to_string(k) + ".bsd", bytes);
  }
  return files;
}
