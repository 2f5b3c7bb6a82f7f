/*
 * Several extras drawn into the 3D scene. CBallRenderer turns each position from a ball list into
 * one billboard, with size and colour taken from the first layer of a loaded particle definition.
 * CWhitecaps keeps a fixed set of caps on a grid of cells; each lives a number of steps, respawns
 * at a random point in its own cell and is drawn as a white billboard that swells and fades.
 * COwnScene loads model copies into a named scene of its own and draws it, reselecting the
 * previously current scene after each use. CSeaEnvironment and CFlyObject use it for the sea or
 * harbour model and the circling gulls.
 */
#include "vlkext/SeaFeatures.h"

#include <cmath>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "skarnel/Node.h"

namespace NVlkExt {

bool CBallRenderer::Init(const char* file, IBallList* balls) {
  Release();
  // A null file name fails without asking the loader.
  m_definition = file ? m_loader.Load(file) : nullptr;
  if (!m_definition) return false;
  const auto* definition = static_cast<CParticleDefinition*>(m_definition);
  const SParticleLayer& layer = definition->Layers().front();
  // Every ball gets the mean of the layer's size range, so 2 to 4 gives 3, and the layer's colour
  // at the start of life.
  m_size = 0.5f * (layer.sizeMin + layer.sizeMax);
  m_colour = ColourAt(layer, 0.0f);
  m_additive = layer.additive;
  m_balls = balls;
  return true;
}

void CBallRenderer::Render() {
  // The count covers finite positions handed to the renderer, capped at kMaxBalls. Balls the
  // renderer then culls are still counted.
  m_drawn = 0;
  if (!m_definition || !m_balls) return;
  m_billboards.clear();
  const int count = std::min(m_balls->BallCount(), kMaxBalls);
  for (int i = 0; i < count; ++i) {
    float p[3];
    if (!m_balls->GetBall(i, p) || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    m_billboards.push_back({glm::vec3(p[0], p[1], p[2]), m_size, m_colour});
  }
  m_drawn = m_billboards.size();
  m_renderer.DrawBillboards(m_billboards, m_additive);
}

void CBallRenderer::Release() {
  // The definition goes back to the loader it came from.
  if (m_definition) m_loader.Release(m_definition);
  m_definition = nullptr;
  m_balls = nullptr;
}

float CWhitecaps::Random() {
  // A 32-bit linear congruential step wrapping modulo 2³². The top 24 bits over 2²⁴ give a value
  // in [0, 1). From the seed 1, the next state is 1015568748, which gives about 0.2365.
  m_random = m_random * 1664525u + 1013904223u;
  return static_cast<float>(m_random >> 8) / 16777216.0f;
}

void CWhitecaps::Place(SCap& cap) {
  // Cells are numbered row by row. With 4 cells a side, cell 6 is column 2, row 1, and x falls in
  // [2, 3) × the cell size.
  const float size = kArena / static_cast<float>(m_cells);
  cap.x = (static_cast<float>(cap.cell % m_cells) + Random()) * size;
  cap.y = (static_cast<float>(cap.cell / m_cells) + Random()) * size;
}

bool CWhitecaps::Init(int perCell, int cells, int life) {
  m_caps.clear();
  // Caps are cleared before the checks, so a failed Init leaves nothing to step or draw.
  if (perCell < 1 || cells < 1 || life < 1 || perCell * cells * cells > kMaxCaps) return false;
  m_cells = cells;
  // Life is given in tens of steps, and the seed is reset so each Init lays the caps out the same
  // way.
  m_life = life * 10;
  m_random = 1;
  for (int cell = 0; cell < cells * cells; ++cell)
    for (int i = 0; i < perCell; ++i) {
      SCap cap{0, 0, cell, 0};
      Place(cap);
      // Spread over their lives, so they do not break all at once.
      cap.age = static_cast<int>(Random() * static_cast<float>(m_life));
      m_caps.push_back(cap);
    }
  return true;
}

void CWhitecaps::Step() {
  for (SCap& cap : m_caps)
    if (++cap.age >= m_life) {
      // An expired cap starts again in the same cell, so every cell keeps its number of caps.
      cap.age = 0;
      Place(cap);
    }
}

void CWhitecaps::Render() {
  if (m_caps.empty()) return;
  m_billboards.clear();
  for (const SCap& cap : m_caps) {
    // A cap foams up and dies away: its strength rises to the middle of its life and falls.
    const float share = static_cast<float>(cap.age) / static_cast<float>(m_life);
    // Strength rises and falls linearly over the life: 0 at share 0, 1 at share 0.5, 0 again at
    // share 1. Size therefore runs from 6 to 12 and alpha from 0 to 0.45.
    const float strength = 1.0f - std::fabs(2.0f * share - 1.0f);
    m_billboards.push_back({glm::vec3(cap.x, 0.5f, cap.y), 6.0f + 6.0f * strength, glm::vec4(1.0f, 1.0f, 1.0f, 0.45f * strength)});
  }
  m_renderer.DrawBillboards(m_billboards, false);
}

// Each load must add a child to the root, and the first new child is kept as that copy. The
// previous scene is reselected afterwards.
bool COwnScene::Make(const char* file, int copies) {
  Drop();
  if (!m_scene || !m_renderer3D || !file) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  if (!m_scene->CreateScene(m_name.c_str())) return false;
  m_scene->SelectScene(m_name.c_str());
  NSkarnel::INode* root = m_scene->GetRootNode();
  bool loaded = true;
  for (int i = 0; i < copies && loaded; ++i) {
    const int before = root->GetChildCount();
    loaded = m_scene->LoadSceneFile(file, root) && root->GetChildCount() > before;
    if (loaded) m_copies.push_back(root->GetChild(before));
  }
  m_scene->SelectScene(previous.c_str());
  // Marking the scene as made before the failure check lets Drop delete a half-built scene.
  m_made = true;
  if (!loaded) Drop();
  return loaded;
}

// The scene is drawn while selected, and the previous scene is reselected afterwards.
void COwnScene::Render() {
  if (!m_made) return;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(m_name.c_str());
  m_renderer3D->RenderNodeTree(m_scene->GetRootNode());
  m_scene->SelectScene(previous.c_str());
}

void COwnScene::Drop() {
  // The scene is deleted only if Make created it. The copy pointers are dropped either way.
  if (m_made && m_scene) m_scene->DeleteScene(m_name.c_str());
  m_made = false;
  m_copies.clear();
}

bool CSeaEnvironment::Init(int variant, int town, int columns, int rows, int offsetX, int offsetY) {
  (void)town, (void)columns, (void)rows;
  m_own.Drop();
  // Sea variants map to a two-digit file name, so variant 3 loads seabattle/Meer03.xml.
  if (variant >= 0 && variant < kSeaVariants)
    return m_own.Make(NKestrand::FormatString("seabattle/Meer%02d.xml", variant).c_str());
  // Only kHarbour loads the harbour model; any other variant is logged as unknown and fails.
  if (variant != kHarbour || !m_own.Make("seabattle/Hafen.xml")) {
    if (variant != kHarbour) NKestrand::Log().Printf(0, "VlkExt: sea environment %d unknown\n", variant);
    return false;
  }
  // The harbour's reefs lie in tiles of 160 units from the harbour's tile offset.
  glm::mat4 placement(1.0f);
  // The offset is in 160-unit tiles: offsets (2, −1) place the harbour at (320, 0, −160).
  placement[3] = glm::vec4(static_cast<float>(offsetX) * 160.0f, 0.0f, static_cast<float>(offsetY) * 160.0f, 1.0f);
  m_own.Copy(0)->SetTransform(placement);
  return true;
}

void CFlyObject::Start() {
  // The gulls are loaded only once across starts, but their clock restarts each time.
  if (!m_own.Exists()) m_own.Make("moeve/Moeve8.xml", kGulls);
  m_time = 0;
}

void CFlyObject::Render() {
  if (!m_own.Exists()) return;
  // The camera's eye and the point of the water it looks at.
  const glm::mat4 toScene = glm::inverse(m_renderer3D->GetTransform(NSkarnel::kTransformView));
  const glm::vec3 eye(toScene[3]);
  const glm::vec3 forward = -glm::vec3(toScene[2]);
  glm::vec3 centre = eye;
  // When the camera looks downward, the gulls circle the point where its line of sight meets the
  // water plane. For example, eye height 100 and forward.y = −0.5 reach the water 200 units along
  // the ray. Otherwise the circle is centred on the eye.
  if (forward.y < -1e-3f) centre = eye + forward * (-eye.y / forward.y);
  // The millisecond clock wraps every hour to keep float precision, and the circle's phase jumps
  // once at the wrap.
  const float seconds = static_cast<float>(m_time % 3600000u) / 1000.0f;
  for (int i = 0; i < kGulls; ++i) {
    // Gulls are 2.0943951 rad apart and move at 0.35 rad/s. Each later gull flies on a circle 25
    // units wider and 12 units higher: 90, 115, 140 across and 70, 82, 94 up.
    const float angle = seconds * 0.35f + static_cast<float>(i) * 2.0943951f;
    const float radius = 90.0f + 25.0f * static_cast<float>(i);
    const glm::vec3 at = centre + glm::vec3(std::sin(angle) * radius, 70.0f + 12.0f * static_cast<float>(i), std::cos(angle) * radius);
    // Along the circle, heads into the turn; the gull model is about a metre long.
    glm::mat4 m = glm::mat4(1.0f);
    // A heading a quarter turn ahead of the angle is the circle's tangent. The columns rotate the
    // model about y by it, scaled 12×, so its +z axis points along the direction of travel.
    const float heading = angle + 1.5707963f;
    m[0] = glm::vec4(std::cos(heading), 0, -std::sin(heading), 0) * 12.0f;
    m[1] = glm::vec4(0, 12.0f, 0, 0);
    m[2] = glm::vec4(std::sin(heading), 0, std::cos(heading), 0) * 12.0f;
    m[3] = glm::vec4(at, 1.0f);
    // A missing copy is skipped.
    if (NSkarnel::INode* gull = m_own.Copy(i)) gull->SetTransform(m);
  }
  m_own.Render();
}

}  // namespace NVlkExt
