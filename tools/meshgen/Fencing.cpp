#include "Fencing.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Fencing/ClipFormat.h"
#include "MeshBuilder.h"
#include "SceneWriter.h"

namespace {
using W = CSceneWriter;

// The bones of every figure, parents first: name, parent (-1 the figure's node), rest position
// relative to the parent (the figure faces +x, its right side is +z, y is up).
struct SBone {
  const char* name;
  int parent;
  glm::vec3 rest;
};
constexpr SBone kBones[] = {
    {"Huefte", -1, {0.0f, 0.95f, 0.0f}},      {"Koerper", 0, {0.0f, 0.08f, 0.0f}},
    {"Kopf", 1, {0.0f, 0.62f, 0.0f}},         {"ArmR", 1, {0.0f, 0.54f, 0.22f}},
    {"UnterarmR", 3, {0.0f, -0.3f, 0.0f}},    {"Schwert", 4, {0.0f, -0.27f, 0.0f}},
    {"ArmL", 1, {0.0f, 0.54f, -0.22f}},       {"UnterarmL", 6, {0.0f, -0.3f, 0.0f}},
    {"BeinR", 0, {0.0f, -0.02f, 0.1f}},       {"UnterbeinR", 8, {0.0f, -0.44f, 0.0f}},
    {"BeinL", 0, {0.0f, -0.02f, -0.1f}},      {"UnterbeinL", 10, {0.0f, -0.44f, 0.0f}},
};
constexpr int kBoneCount = static_cast<int>(sizeof kBones / sizeof kBones[0]);
enum { HIP, TORSO, HEAD, ARM_R, FORE_R, SWORD, ARM_L, FORE_L, LEG_R, SHIN_R, LEG_L, SHIN_L };

// A figure: its file, and the colours of coat, trousers, boots, skin and hat.
struct SFigure {
  const char* file;
  glm::vec3 coat, trousers, boots, skin, hat;
};
const SFigure kFigures[] = {
    {"Spieler_01.xml", {0.16f, 0.26f, 0.55f}, {0.85f, 0.8f, 0.68f}, {0.2f, 0.13f, 0.08f}, {0.92f, 0.72f, 0.58f}, {0.12f, 0.12f, 0.14f}},
    {"Spieler_02.xml", {0.12f, 0.4f, 0.36f}, {0.3f, 0.26f, 0.22f}, {0.15f, 0.1f, 0.06f}, {0.86f, 0.66f, 0.5f}, {0.3f, 0.18f, 0.1f}},
    {"Spieler_03.xml", {0.45f, 0.16f, 0.42f}, {0.2f, 0.2f, 0.25f}, {0.1f, 0.08f, 0.06f}, {0.74f, 0.55f, 0.4f}, {0.1f, 0.1f, 0.1f}},
    {"Pirat_01.xml", {0.62f, 0.1f, 0.1f}, {0.18f, 0.16f, 0.14f}, {0.12f, 0.08f, 0.05f}, {0.8f, 0.6f, 0.45f}, {0.08f, 0.08f, 0.08f}},
    {"Pirat_02.xml", {0.2f, 0.2f, 0.2f}, {0.55f, 0.45f, 0.3f}, {0.12f, 0.08f, 0.05f}, {0.66f, 0.48f, 0.34f}, {0.6f, 0.1f, 0.1f}},
    {"Pirat_03.xml", {0.08f, 0.08f, 0.08f}, {0.6f, 0.12f, 0.12f}, {0.05f, 0.05f, 0.05f}, {0.88f, 0.7f, 0.55f}, {0.05f, 0.05f, 0.05f}},
    {"Freibeuter_EN.xml", {0.7f, 0.12f, 0.12f}, {0.9f, 0.88f, 0.82f}, {0.1f, 0.08f, 0.06f}, {0.9f, 0.72f, 0.6f}, {0.1f, 0.1f, 0.12f}},
    {"Freibeuter_FR.xml", {0.14f, 0.22f, 0.62f}, {0.9f, 0.88f, 0.82f}, {0.1f, 0.08f, 0.06f}, {0.9f, 0.72f, 0.6f}, {0.1f, 0.1f, 0.12f}},
    {"Freibeuter_HO.xml", {0.85f, 0.45f, 0.1f}, {0.2f, 0.2f, 0.22f}, {0.1f, 0.08f, 0.06f}, {0.9f, 0.72f, 0.6f}, {0.1f, 0.1f, 0.12f}},
    {"Freibeuter_SP.xml", {0.82f, 0.68f, 0.16f}, {0.45f, 0.12f, 0.1f}, {0.1f, 0.08f, 0.06f}, {0.8f, 0.6f, 0.45f}, {0.1f, 0.1f, 0.12f}},
    {"Stadtwache_EN.xml", {0.55f, 0.08f, 0.08f}, {0.25f, 0.25f, 0.28f}, {0.08f, 0.06f, 0.05f}, {0.9f, 0.72f, 0.6f}, {0.62f, 0.62f, 0.66f}},
    {"Stadtwache_FR.xml", {0.1f, 0.16f, 0.5f}, {0.25f, 0.25f, 0.28f}, {0.08f, 0.06f, 0.05f}, {0.9f, 0.72f, 0.6f}, {0.62f, 0.62f, 0.66f}},
    {"Stadtwache_HO.xml", {0.7f, 0.36f, 0.08f}, {0.25f, 0.25f, 0.28f}, {0.08f, 0.06f, 0.05f}, {0.9f, 0.72f, 0.6f}, {0.62f, 0.62f, 0.66f}},
    {"Stadtwache_SP.xml", {0.7f, 0.56f, 0.12f}, {0.25f, 0.25f, 0.28f}, {0.08f, 0.06f, 0.05f}, {0.8f, 0.6f, 0.45f}, {0.62f, 0.62f, 0.66f}},
    {"Haendler_01.xml", {0.4f, 0.26f, 0.14f}, {0.6f, 0.55f, 0.45f}, {0.2f, 0.12f, 0.06f}, {0.9f, 0.72f, 0.6f}, {0.25f, 0.18f, 0.1f}},
    {"Haendler_02.xml", {0.24f, 0.36f, 0.16f}, {0.5f, 0.45f, 0.38f}, {0.2f, 0.12f, 0.06f}, {0.82f, 0.62f, 0.48f}, {0.2f, 0.2f, 0.16f}},
    {"Haendler_03.xml", {0.5f, 0.46f, 0.4f}, {0.3f, 0.24f, 0.2f}, {0.2f, 0.12f, 0.06f}, {0.7f, 0.5f, 0.36f}, {0.45f, 0.12f, 0.12f}},
};

constexpr SColour kWhite{255, 255, 255};

// The limbs: white boxes that take the figure's colours as their node's tint; the sword keeps
// its own steel and hilt.
NSkarnel::CMesh Limb(float width, float length, float depth) {
  CMeshBuilder b;
  b.Box({-width / 2, -length, -depth / 2}, {width / 2, 0.0f, depth / 2}, kWhite);
  return b.Build();
}

NSkarnel::CMesh TorsoMesh() {
  CMeshBuilder b;
  b.Box({-0.13f, 0.0f, -0.2f}, {0.13f, 0.58f, 0.2f}, kWhite);
  // The coat's skirt.
  b.Box({-0.15f, -0.2f, -0.18f}, {0.15f, 0.02f, 0.18f}, Shade(kWhite, 0.8f));
  return b.Build();
}

NSkarnel::CMesh HeadMesh() {
  CMeshBuilder b;
  b.Box({-0.1f, 0.0f, -0.09f}, {0.1f, 0.22f, 0.09f}, kWhite);
  return b.Build();
}

NSkarnel::CMesh HatMesh() {
  CMeshBuilder b;
  b.Box({-0.17f, 0.2f, -0.17f}, {0.17f, 0.23f, 0.17f}, kWhite);
  b.Box({-0.11f, 0.23f, -0.1f}, {0.11f, 0.33f, 0.1f}, kWhite);
  return b.Build();
}

NSkarnel::CMesh PelvisMesh() {
  CMeshBuilder b;
  b.Box({-0.12f, -0.08f, -0.17f}, {0.12f, 0.1f, 0.17f}, kWhite);
  return b.Build();
}

NSkarnel::CMesh SwordMesh() {
  CMeshBuilder b;
  const SColour steel{205, 210, 220}, hilt{150, 110, 40};
  b.Box({-0.03f, -0.06f, -0.03f}, {0.03f, 0.04f, 0.03f}, hilt);
  b.Box({-0.015f, -0.07f, -0.1f}, {0.015f, -0.05f, 0.1f}, hilt);
  b.Box({-0.012f, -0.95f, -0.008f}, {0.012f, -0.07f, 0.008f}, steel);
  return b.Build();
}

struct SLimbMesh {
  int bone;
  const char* mesh;
  int colour;  // 0 coat, 1 trousers, 2 boots, 3 skin, 4 hat, 5 none
};
const SLimbMesh kLimbMeshes[] = {
    {HIP, "Fechtkampf/huefte.mesh", 1},     {TORSO, "Fechtkampf/koerper.mesh", 0},
    {HEAD, "Fechtkampf/kopf.mesh", 3},      {ARM_R, "Fechtkampf/oberarm.mesh", 0},
    {FORE_R, "Fechtkampf/unterarm.mesh", 0}, {SWORD, "Fechtkampf/schwert.mesh", 5},
    {ARM_L, "Fechtkampf/oberarm.mesh", 0},  {FORE_L, "Fechtkampf/unterarm.mesh", 0},
    {LEG_R, "Fechtkampf/oberbein.mesh", 1}, {SHIN_R, "Fechtkampf/unterbein.mesh", 2},
    {LEG_L, "Fechtkampf/oberbein.mesh", 1}, {SHIN_L, "Fechtkampf/unterbein.mesh", 2},
};

std::string Colour(const glm::vec3& c) { return W::Vec(c); }

std::string FigureScene(const SFigure& f) {
  W w(std::string("Generated by tools/meshgen: the duel figure ") + f.file +
      ": rigid limbs on the bones the clips name. Do not edit; run meshgen.");
  const glm::vec3 colours[] = {f.coat, f.trousers, f.boots, f.skin, f.hat, glm::vec3(1.0f)};
  std::function<void(int)> bone = [&](int index) {
    const SBone& b = kBones[index];
    W::Attributes a = {{"name", b.name}, {"pos", W::Vec(b.rest)}};
    for (const SLimbMesh& m : kLimbMeshes)
      if (m.bone == index) {
        a.push_back({"mesh", m.mesh});
        if (m.colour != 5) a.push_back({"colour", Colour(colours[m.colour])});
      }
    w.Open("node", a);
    if (index == HEAD) w.Element("node", {{"name", "Hut"}, {"mesh", "Fechtkampf/hut.mesh"}, {"colour", Colour(f.hat)}});
    for (int child = 0; child < kBoneCount; ++child)
      if (kBones[child].parent == index) bone(child);
    w.Close();
  };
  bone(HIP);
  return w.Finish();
}

std::string DuelScene() {
  W w("Generated by tools/meshgen: the duel's scene: the two figures' places, the light that casts their shadow "
      "and the camera. Do not edit; run meshgen.");
  const glm::vec3 sun(0.35f, -0.85f, -0.4f);
  w.Element("environment", {{"sun", W::Vec(sun)},
                            {"sunColour", W::Vec(glm::vec3(1.0f, 0.94f, 0.82f))},
                            {"ambient", W::Vec(glm::vec3(0.5f, 0.52f, 0.58f))}});
  w.Element("light", {{"name", "dirLight|directShape"}, {"pos", W::Vec(glm::vec3(0.0f, 4.0f, 0.0f))}, {"dir", W::Vec(sun)}});
  w.Element("camera", {{"name", "cameraShape3"}, {"pos", W::Vec(glm::vec3(0.0f, 1.15f, 3.6f))},
                       {"target", W::Vec(glm::vec3(0.0f, 0.9f, 0.0f))}, {"fov", "38"}, {"near", "0.1"}, {"far", "40"}});
  // The player on the left facing right, the opponent on the right facing left.
  w.Element("node", {{"name", "vorne"}, {"pos", W::Vec(glm::vec3(-0.95f, 0.0f, 0.0f))}});
  w.Element("node", {{"name", "hinten"}, {"pos", W::Vec(glm::vec3(0.95f, 0.0f, 0.0f))}, {"rot", "0 180 0"}});
  return w.Finish();
}

// ---- The clips

using Quat = std::array<float, 4>;  // x, y, z, w

Quat Axis(int axis, float angle) {
  Quat q{0.0f, 0.0f, 0.0f, CosF(angle / 2.0)};
  q[static_cast<size_t>(axis)] = SinF(angle / 2.0);
  return q;
}

Quat Mul(const Quat& a, const Quat& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// A pose: per bone a turn about y, then about z (the limb's swing forward), then about x, and
// the hips' shift.
struct SPose {
  std::array<glm::vec3, kBoneCount> turn{};  // x, y, z angles
  glm::vec3 shift{0.0f};
};

Quat Rotation(const glm::vec3& t) { return Mul(Axis(1, t.y), Mul(Axis(2, t.z), Axis(0, t.x))); }

SPose Guard() {
  SPose p;
  p.turn[TORSO] = {0.0f, 0.15f, -0.06f};
  p.turn[ARM_R] = {0.0f, 0.0f, 1.1f};
  p.turn[FORE_R] = {0.0f, 0.0f, 0.45f};
  p.turn[SWORD] = {0.0f, 0.0f, 0.2f};
  p.turn[ARM_L] = {-0.5f, 0.0f, -0.4f};
  p.turn[FORE_L] = {0.0f, 0.0f, 1.2f};
  p.turn[LEG_R] = {0.0f, 0.0f, 0.3f};
  p.turn[SHIN_R] = {0.0f, 0.0f, -0.35f};
  p.turn[LEG_L] = {0.0f, 0.0f, -0.3f};
  p.turn[SHIN_L] = {0.0f, 0.0f, -0.2f};
  return p;
}

// The aim of a grid cell: the sword arm high, middle or low by row, across by column.
SPose Aim(SPose p, int cell, float reach) {
  const int column = cell % 3, row = cell / 3;
  p.turn[ARM_R] = {0.0f, (1.0f - static_cast<float>(column)) * 0.35f, 1.55f + (1.0f - static_cast<float>(row)) * 0.5f};
  p.turn[FORE_R] = {0.0f, 0.0f, 0.1f * (1.0f - reach)};
  p.turn[SWORD] = {0.0f, 0.0f, 0.05f};
  p.turn[TORSO] = {0.0f, -0.1f, -0.2f * reach};
  p.turn[LEG_R].z = 0.3f + 0.3f * reach;
  p.shift = {0.14f * reach, -0.04f * reach, 0.0f};
  return p;
}

SPose Windup(SPose p, int cell, float spin) {
  const int row = cell / 3;
  p.turn[ARM_R] = {0.0f, 0.5f, 2.0f + (1.0f - static_cast<float>(row)) * 0.3f};
  p.turn[FORE_R] = {0.0f, 0.0f, 1.3f};
  p.turn[TORSO].y = 0.4f + spin;
  return p;
}

SPose Block(SPose p, int cell) {
  const int column = cell % 3, row = cell / 3;
  p.turn[ARM_R] = {0.0f, (1.0f - static_cast<float>(column)) * 0.3f, 1.3f + (1.0f - static_cast<float>(row)) * 0.45f};
  p.turn[FORE_R] = {0.0f, 0.0f, 0.6f};
  p.turn[SWORD] = {1.2f, 0.0f, 0.4f};
  p.turn[TORSO].z = 0.08f;
  p.shift = {-0.05f, 0.0f, 0.0f};
  return p;
}

SPose Recoil(SPose p, int cell) {
  p.turn[TORSO] = {0.1f * static_cast<float>(cell % 3 - 1), 0.2f, 0.4f};
  p.turn[HEAD] = {0.0f, 0.0f, 0.35f};
  p.turn[ARM_R].z = 0.7f;
  p.turn[ARM_L] = {-0.9f, 0.0f, 0.6f};
  p.shift = {-0.12f, 0.0f, 0.0f};
  return p;
}

SPose Rest() {
  SPose p;
  p.turn[ARM_R].z = 0.15f;
  p.turn[FORE_R].z = 0.2f;
  p.turn[ARM_L].z = -0.1f;
  return p;
}

struct SKeyPose {
  float time;  // seconds, a multiple of 0.04
  SPose pose;
};

float Smooth(float u) { return u * u * (3.0f - 2.0f * u); }

SPose Blend(const SPose& a, const SPose& b, float u) {
  SPose p;
  for (int i = 0; i < kBoneCount; ++i)
    p.turn[static_cast<size_t>(i)] = a.turn[static_cast<size_t>(i)] + (b.turn[static_cast<size_t>(i)] - a.turn[static_cast<size_t>(i)]) * u;
  p.shift = a.shift + (b.shift - a.shift) * u;
  return p;
}

// The clip's tracks: the poses eased into each other, sampled every 0.08 s.
std::vector<CAnimationTrack> ClipTracks(const std::vector<SKeyPose>& keys) {
  std::vector<std::pair<float, SPose>> samples;
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    const int steps = std::max(1, static_cast<int>(std::lround((keys[k + 1].time - keys[k].time) / 0.08f)));
    for (int s = 0; s < steps; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(steps);
      samples.push_back({keys[k].time + (keys[k + 1].time - keys[k].time) * u, Blend(keys[k].pose, keys[k + 1].pose, Smooth(u))});
    }
  }
  samples.push_back({keys.back().time, keys.back().pose});
  std::vector<CAnimationTrack> tracks;
  for (int b = 0; b < kBoneCount; ++b) {
    CAnimationTrack t;
    t.name = kBones[b].name;
    t.flags = kTrackRotation | (b == HIP ? kTrackTranslation : 0u);
    t.keyCount = static_cast<uint32_t>(samples.size());
    for (const auto& [time, pose] : samples) {
      t.keys.push_back(time);
      if (b == HIP) {
        const glm::vec3 p = kBones[b].rest + pose.shift;
        t.keys.insert(t.keys.end(), {p.x, p.y, p.z});
      }
      const Quat q = Rotation(pose.turn[static_cast<size_t>(b)]);
      t.keys.insert(t.keys.end(), q.begin(), q.end());
    }
    tracks.push_back(std::move(t));
  }
  return tracks;
}

std::string ClipBytes(const std::vector<SKeyPose>& keys) {
  std::vector<uint8_t> bytes;
  if (!NClipFormat::Write3(ClipTracks(keys), NClipFormat::TolerancesOf(3, {}), bytes))
    throw std::runtime_error("a clip's key step does not fit its byte");
  return std::string(bytes.begin(), bytes.end());
}

// The file number of each grid cell.
constexpr int kCellFile[9] = {5, 2, 8, 4, 1, 7, 3, 0, 6};

std::string Numbered(const char* stem, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "Fechtkampf/Animations/%s%02d.cla", stem, n);
  return name;
}
}  // namespace

std::map<std::string, std::string> FencingFiles() {
  std::map<std::string, std::string> files;
  auto mesh = [&](const std::string& name, const NSkarnel::CMesh& m) {
    const std::string bytes = m.Write();
    NSkarnel::CMesh check;
    std::string error;
    if (!check.Read(bytes, &error)) throw std::runtime_error(name + ": " + error);
    files["scenes/" + name] = bytes;
  };
  mesh("Fechtkampf/huefte.mesh", PelvisMesh());
  mesh("Fechtkampf/koerper.mesh", TorsoMesh());
  mesh("Fechtkampf/kopf.mesh", HeadMesh());
  mesh("Fechtkampf/hut.mesh", HatMesh());
  mesh("Fechtkampf/oberarm.mesh", Limb(0.1f, 0.3f, 0.1f));
  mesh("Fechtkampf/unterarm.mesh", Limb(0.08f, 0.27f, 0.08f));
  mesh("Fechtkampf/oberbein.mesh", Limb(0.13f, 0.44f, 0.13f));
  mesh("Fechtkampf/unterbein.mesh", Limb(0.11f, 0.46f, 0.11f));
  mesh("Fechtkampf/schwert.mesh", SwordMesh());
  files["scenes/Fechtkampf/scene.xml"] = DuelScene();
  for (const SFigure& f : kFigures) files[std::string("scenes/Fechtkampf/") + f.file] = FigureScene(f);

  // The base clip names every bone with one key.
  files["Fechtkampf/Animations/all.cla"] = ClipBytes({{0.0f, Guard()}});
  const SPose guard = Guard();
  for (int cell = 0; cell < 9; ++cell) {
    const int n = kCellFile[cell];
    const SPose strike = Aim(guard, cell, 1.0f);
    const SPose block = Block(guard, cell);
    files[Numbered("attack_a_", n)] = ClipBytes({{0.0f, guard}, {0.24f, Windup(guard, cell, 0.0f)}, {0.56f, strike}});
    files[Numbered("attack_b_", n)] = ClipBytes({{0.0f, strike}, {0.48f, guard}});
    files[Numbered("attack_c_", n)] =
        ClipBytes({{0.0f, strike}, {0.16f, Block(strike, 8 - cell)}, {0.64f, guard}});
    files[Numbered("combo_a_", n)] = ClipBytes({{0.0f, guard}, {0.24f, Windup(guard, cell, 0.9f)}, {0.52f, strike}});
    files[Numbered("combo_b_", n)] = ClipBytes({{0.0f, strike}, {0.56f, guard}});
    files[Numbered("combo_c_", n)] = ClipBytes({{0.0f, strike}, {0.2f, Block(strike, 8 - cell)}, {0.64f, guard}});
    files[Numbered("defence_a_", n)] = ClipBytes({{0.0f, guard}, {0.32f, block}, {0.4f, block}});
    files[Numbered("defence_b_", n)] = ClipBytes({{0.0f, block}, {0.44f, guard}});
    files[Numbered("hit_", n)] = ClipBytes({{0.0f, guard}, {0.16f, Recoil(guard, cell)}, {0.64f, guard}});
  }
  for (int i = 0; i < 3; ++i) {
    const float f = static_cast<float>(i);
    SPose salute = Rest();
    salute.turn[ARM_R] = {0.0f, 0.0f, 1.5f};
    salute.turn[FORE_R] = {0.0f, 0.0f, 1.5f};
    salute.turn[SWORD] = {0.0f, 0.0f, 0.0f};
    files[Numbered("start_", i)] = ClipBytes({{0.0f, Rest()}, {0.4f + 0.08f * f, salute}, {1.0f + 0.16f * f, guard}});
    SPose breathe = guard;
    breathe.turn[TORSO].z += 0.05f;
    if (i == 1) breathe.turn[SWORD] = {0.4f, 0.0f, 0.5f};
    if (i == 2) breathe.turn[HEAD] = {0.0f, 0.5f, 0.0f};
    files[Numbered("idle_", i)] = ClipBytes({{0.0f, guard}, {0.8f + 0.16f * f, breathe}, {1.6f + 0.32f * f, guard}});
    SPose kneel = Recoil(guard, 4);
    kneel.shift = {-0.1f, -0.38f, 0.0f};
    kneel.turn[LEG_R].z = 1.3f;
    kneel.turn[SHIN_R].z = -1.5f;
    kneel.turn[LEG_L].z = -0.2f;
    kneel.turn[SHIN_L].z = -1.6f;
    kneel.turn[ARM_R].z = 0.1f;
    SPose slump = kneel;
    slump.turn[TORSO].z = 0.7f + 0.2f * f;
    slump.turn[HEAD].z = 0.6f;
    files[Numbered("lost_", i)] = ClipBytes({{0.0f, Recoil(guard, 4)}, {0.6f, kneel}, {1.4f + 0.16f * f, slump}});
    SPose triumph = guard;
    triumph.turn[ARM_R] = {0.0f, 0.3f * (f - 1.0f), 2.8f};
    triumph.turn[FORE_R].z = 0.2f;
    triumph.turn[TORSO].z = 0.1f;
    files[Numbered("win_", i)] = ClipBytes({{0.0f, guard}, {0.6f, triumph}, {1.52f, triumph}});
  }
  return files;
}
