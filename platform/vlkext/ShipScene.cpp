/*
 * Draws the sea battle's ships, markers, rocks and flashes from a battle scene file loaded into a
 * scene of its own, and draws single-ship pictures from a second scene that holds one ship file at
 * a time. Battle nodes are loaded on demand and pooled: Arrange gives each pose from m_ships a
 * free node of its type, shows only the wanted parts and hides every pooled node left unused.
 * StepBattle gathers flashes each tick, RenderPass builds the battle scene at first use, and
 * ReleaseScene drops it. Methods that select a scene reselect the previous one afterwards.
 */
#include "vlkext/ShipScene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "kestrand/Exception.h"
#include "skarnel/Node.h"

namespace NVlkExt {

CShipScene::~CShipScene() {
  if (m_sceneMade) m_scene->DeleteScene(kSceneName);
  if (m_battleMade) m_scene->DeleteScene(kBattleSceneName);
}

namespace {
// The sails' look: furled, reefed, full, or torn once the hull is badly hit.
int SailLook(const SShipPose& pose) {
  // A damage level of 3 or more shows torn sails whatever the ratio. A ratio of 0.3 at damage 1
  // gives look 1.
  if (pose.damageLevel >= 3) return 3;
  if (pose.sailRatio < 0.05f) return 0;
  return pose.sailRatio < 0.5f ? 1 : 2;
}

glm::mat4 Placement(float x, float height, float y, float scale) {
  // glm::mat4(scale) fills the whole diagonal, and the last column is then overwritten, which
  // leaves a uniform scale plus the translation. The y argument lands on the z axis, the water's
  // plane.
  glm::mat4 m(scale);
  m[3] = glm::vec4(x, height, y, 1.0f);
  return m;
}

constexpr int kTowerType = 17;
}  // namespace

void CShipScene::Show(NSkarnel::INode* node, bool shown, const glm::vec4& colour) {
  if (!node) return;
  // Hiding sets alpha 0 rather than removing the node, and the colour is also given to every
  // descendant.
  node->SetColour(glm::vec4(glm::vec3(colour), shown ? colour.a : 0.0f));
  for (int i = 0; i < node->GetChildCount(); ++i) Show(node->GetChild(i), shown, colour);
}

bool CShipScene::MakeBattleScene() {
  // The scene is built once. A failure sets m_battleFailed, which ReleaseScene clears.
  if (m_battleMade) return true;
  if (m_battleFailed || !m_scene) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  if (!m_scene->CreateScene(kBattleSceneName) || !m_scene->SelectScene(kBattleSceneName)) {
    m_battleFailed = true;
    return false;
  }
  NSkarnel::INode* root = m_scene->GetRootNode();
  if (m_scene->LoadSceneFile("seabattle/Schlacht.xml", root)) {
    m_shipGroup = root->FindNode("Schiffe");
    m_markerGroup = root->FindNode("Marker");
  }
  // Both the "Schiffe" and "Marker" groups are needed. One rock node per item slot is kept even
  // when its load returns null, so m_rocks lines up with m_items.
  m_battleMade = m_shipGroup && m_markerGroup;
  if (m_battleMade) {
    for (int i = 0; i < kItems; ++i) m_rocks.push_back(AddModel(m_shipGroup, "seabattle/Fels.xml"));
  } else {
    // A battle scene that does not load is not tried again every frame.
    m_battleFailed = true;
    m_scene->DeleteScene(kBattleSceneName);
  }
  m_scene->SelectScene(previous.c_str());
  return m_battleMade;
}

NSkarnel::INode* CShipScene::AddModel(NSkarnel::INode* group, const char* file) {
  if (!group) return nullptr;
  const int before = group->GetChildCount();
  // The file must add exactly one child to the group. The new model starts hidden until Arrange
  // shows it.
  if (!m_scene->LoadSceneFile(file, group) || group->GetChildCount() != before + 1) return nullptr;
  NSkarnel::INode* model = group->GetChild(before);
  Show(model, false);
  return model;
}

NSkarnel::INode* CShipScene::ShipModel(int type, std::vector<bool>& taken) {
  // A pooled node of the same type that is not yet taken this pass is reused. With two type-5
  // poses and one type-5 node, the second pose loads another node.
  for (size_t i = 0; i < m_models.size(); ++i)
    if (!taken[i] && m_models[i].type == type) {
      taken[i] = true;
      return m_models[i].node;
    }
  // New loads stop at kMaxModels nodes. A type whose file failed once is not tried again until
  // ReleaseScene.
  if (static_cast<int>(m_models.size()) >= kMaxModels) return nullptr;
  for (int failed : m_failedTypes)
    if (failed == type) return nullptr;
  NSkarnel::INode* node = AddModel(m_shipGroup, NKestrand::FormatString("seabattle/Schiff%02d.xml", type).c_str());
  if (!node) {
    m_failedTypes.push_back(type);
    return nullptr;
  }
  m_models.push_back(SModel{node, type});
  taken.push_back(true);
  return node;
}

void CShipScene::Arrange() {
  // Every pooled node starts untaken. The counters count the ring and course markers used this
  // pass, and the capture-free lambda reaches them through the void pointer.
  std::vector<bool> taken(m_models.size(), false);
  size_t rings = 0, courses = 0;
  m_shown = 0;
  struct SContext {
    CShipScene* self;
    std::vector<bool>* taken;
    size_t* rings;
    size_t* courses;
  } context{this, &taken, &rings, &courses};
  if (m_ships)
    m_ships->ForEachShip(
        [](const SShipPose& pose, void* c) {
          auto& ctx = *static_cast<SContext*>(c);
          CShipScene& self = *ctx.self;
          // Ships not yet in the arena and those gone from it are not drawn; towers are.
          if (pose.stateClass == 1 && pose.type != kTowerType) return;
          if (pose.type < 0 || pose.type >= kShipTypes) return;
          bool finite = true;
          for (float v : pose.transform) finite = finite && std::isfinite(v);
          if (!finite || !std::isfinite(pose.x) || !std::isfinite(pose.y)) return;
          NSkarnel::INode* model = self.ShipModel(pose.type, *ctx.taken);
          if (!model) return;
          model->SetTransform(glm::make_mat4(pose.transform));
          const int look = SailLook(pose);
          // Damage is clamped to 4, so damage 7 shows the child "rumpf4".
          const uint32_t damage = pose.damageLevel > 4 ? 4 : pose.damageLevel;
          for (int i = 0; i < model->GetChildCount(); ++i) {
            NSkarnel::INode* part = model->GetChild(i);
            const std::string name = part->GetName();
            bool shown = false;
            // Only the matching hull and sail children are shown. Every other child, whatever its
            // name, is hidden.
            if (name.rfind("rumpf", 0) == 0) shown = name == "rumpf" + std::to_string(damage);
            if (name.rfind("segel", 0) == 0)
              shown = self.m_detail >= 1 && pose.stateClass == 2 && name == "segel" + std::to_string(look);
            Show(part, shown);
          }
          ++self.m_shown;
          if (pose.marker > 0) {
            // A marker node is loaded only when the pool runs out. A null load stays in the pool,
            // so the counter still advances.
            if (*ctx.rings == self.m_rings.size()) self.m_rings.push_back(self.AddModel(self.m_markerGroup, "seabattle/Ring.xml"));
            NSkarnel::INode* ring = self.m_rings[(*ctx.rings)++];
            if (ring) {
              ring->SetTransform(Placement(pose.x, 0.4f, pose.y, 1.0f));
              // The commanded ship's ring is light, a marked target's red.
              Show(ring, true, pose.marker == 2 ? glm::vec4(0.85f, 1.0f, 0.7f, 0.9f) : glm::vec4(1.0f, 0.3f, 0.2f, 0.9f));
            }
          }
          if (pose.hasCourse && std::isfinite(pose.courseX) && std::isfinite(pose.courseY)) {
            if (*ctx.courses == self.m_courses.size())
              self.m_courses.push_back(self.AddModel(self.m_markerGroup, "seabattle/Kurs.xml"));
            NSkarnel::INode* course = self.m_courses[(*ctx.courses)++];
            if (course) {
              course->SetTransform(Placement(pose.courseX, 0.4f, pose.courseY, 1.0f));
              Show(course, true);
            }
          }
        },
        &context);
  // Nodes and markers not claimed this pass are hidden, since otherwise they would keep their last
  // visible colour.
  for (size_t i = 0; i < m_models.size(); ++i)
    if (!taken[i]) Show(m_models[i].node, false);
  for (size_t i = rings; i < m_rings.size(); ++i) Show(m_rings[i], false);
  for (size_t i = courses; i < m_courses.size(); ++i) Show(m_courses[i], false);
  for (int i = 0; i < kItems && i < static_cast<int>(m_rocks.size()); ++i) {
    if (!m_rocks[i]) continue;
    const SItem& item = m_items[i];
    if (item.visible) m_rocks[i]->SetTransform(Placement(item.x, item.height, item.y, 1.0f));
    Show(m_rocks[i], item.visible);
  }
  size_t flashes = 0;
  // Flashes are drawn only at detail 1 or more. Beyond kMaxFlashes nodes, the remaining flashes
  // are not drawn.
  if (m_detail >= 1)
    for (const SFlash& f : m_flashes) {
      if (flashes == m_flashNodes.size()) {
        if (m_flashNodes.size() >= static_cast<size_t>(kMaxFlashes)) break;
        m_flashNodes.push_back(AddModel(m_shipGroup, "seabattle/Blitz.xml"));
      }
      NSkarnel::INode* node = m_flashNodes[flashes++];
      if (!node) continue;
      // A flash is largest in its tick and dies away over the next ones.
      const float fade = 1.0f - static_cast<float>(f.age) / kFlashTicks;
      node->SetTransform(Placement(f.x, f.height, f.y, 0.5f + fade));
      Show(node, true, glm::vec4(1.0f, 1.0f, 1.0f, 0.3f + 0.7f * fade));
    }
  for (size_t i = flashes; i < m_flashNodes.size(); ++i) Show(m_flashNodes[i], false);
}

void CShipScene::StepBattle() {
  // Ageing and removal come before collecting, so a new flash enters at age 0, its largest look. A
  // flash that reaches kFlashTicks is removed.
  for (SFlash& f : m_flashes) ++f.age;
  m_flashes.erase(std::remove_if(m_flashes.begin(), m_flashes.end(), [](const SFlash& f) { return f.age >= kFlashTicks; }),
                  m_flashes.end());
  if (!m_ships) return;
  m_ships->ForEachShip(
      [](const SShipPose& pose, void* c) {
        auto& flashes = *static_cast<std::vector<SFlash>*>(c);
        // Each pose's count is clamped to 0 .. SShipPose::kMaxFlashes, and the whole list stops
        // growing at kMaxFlashes.
        const int count = pose.flashCount < 0 ? 0 : pose.flashCount > SShipPose::kMaxFlashes ? SShipPose::kMaxFlashes : pose.flashCount;
        for (int i = 0; i < count && flashes.size() < static_cast<size_t>(kMaxFlashes); ++i) {
          const float* p = pose.flashes[i];
          if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) flashes.push_back(SFlash{p[0], p[1], p[2], 0});
        }
      },
      &m_flashes);
}

void CShipScene::RenderPass(int pass, int reflection) {
  (void)reflection;  // the reflection pass mirrors the view itself
  // While the battle scene cannot be built, no pass draws anything.
  if (!m_renderer3D || !MakeBattleScene()) return;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(kBattleSceneName);
  switch (pass) {
    // Each pass runs Arrange again, so its group reflects the current poses. The mirrored pass
    // draws the same ship group as the ships pass.
    case kPassShips:
    case kPassMirrored:
      Arrange();
      m_renderer3D->RenderNodeTree(m_shipGroup);
      break;
    case kPassMarkers:
      Arrange();
      m_renderer3D->RenderNodeTree(m_markerGroup);
      break;
    default:
      // The mask pass (4): the water mirrors whatever the reflection target holds, so there is
      // no water area to mark out in the stencil.
      break;
  }
  m_scene->SelectScene(previous.c_str());
}

void CShipScene::SetItem(int index, bool visible, float x, float height, float y) {
  if (index < 0 || index >= kItems) return;
  m_items[index] = SItem{visible, x, height, y};
}

void CShipScene::ReleaseScene() {
  // The pooled node pointers belong to the deleted battle scene, so every pool is emptied.
  // Clearing m_battleFailed lets the next RenderPass build the scene again. The ship-picture scene
  // is left as it is.
  m_ships = nullptr;
  for (SItem& item : m_items) item = SItem{};
  m_flashes.clear();
  if (m_battleMade) m_scene->DeleteScene(kBattleSceneName);
  m_battleMade = m_battleFailed = false;
  m_shipGroup = m_markerGroup = nullptr;
  m_models.clear();
  m_failedTypes.clear();
  m_rings.clear();
  m_courses.clear();
  m_flashNodes.clear();
  m_rocks.clear();
}

bool CShipScene::PickObject(int x, int y, uint32_t& id) {
  // Each ship on the water is a circle of pose.radius. Its centre and two rim points are projected
  // to the screen, and the nearest centre within reach wins, with the first ship kept on ties.
  if (!m_ships || !m_renderer3D || !m_renderer) return false;
  struct SPick {
    glm::mat4 transform;
    NSkarnel::Viewport port;
    float x, y;
    float best = 0;
    bool found = false;
    uint32_t id = 0;
  } pick{m_renderer3D->GetTransform(NSkarnel::kTransformProjection) * m_renderer3D->GetTransform(NSkarnel::kTransformView),
         {}, static_cast<float>(x), static_cast<float>(y)};
  m_renderer->GetViewport(&pick.port);
  m_ships->ForEachShip(
      [](const SShipPose& pose, void* c) {
        auto& p = *static_cast<SPick*>(c);
        // Waiting and gone ships are not on the water.
        if (pose.stateClass == 1 || !(pose.radius > 0) || !std::isfinite(pose.x) || !std::isfinite(pose.y)) return;
        const auto screen = [&p](float wx, float wz, float& sx, float& sy) {
          const glm::vec4 clip = p.transform * glm::vec4(wx, 0.0f, wz, 1.0f);
          // A w near zero would divide by almost nothing, so that ship is skipped.
          if (!(std::fabs(clip.w) > 1e-6f)) return false;
          // Clip space is mapped to pixels with y flipped. A centre projecting to 0, 0 in an 800
          // by 600 viewport at 0, 0 lands at 400, 300.
          sx = (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(p.port.width) + static_cast<float>(p.port.x);
          sy = (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(p.port.height) + static_cast<float>(p.port.y);
          return true;
        };
        float cx = 0, cy = 0, ax = 0, ay = 0, bx = 0, by = 0;
        if (!screen(pose.x, pose.y, cx, cy) || !screen(pose.x + pose.radius, pose.y, ax, ay) ||
            !screen(pose.x, pose.y + pose.radius, bx, by))
          return;
        // The reach on screen: the longer of the radius across and along the tilted view.
        const float reach = std::max(std::hypot(ax - cx, ay - cy), std::hypot(bx - cx, by - cy));
        // Example: with the centre at 400, 300 and rim points at 430, 300 and 400, 310, the reach
        // is 30. A cursor at 420, 305 lies about 20.6 away and picks the ship.
        const float d = std::hypot(p.x - cx, p.y - cy);
        if (d > reach || (p.found && d >= p.best)) return;
        p.found = true;
        p.best = d;
        p.id = pose.id;
      },
      &pick);
  if (pick.found) id = pick.id;
  return pick.found;
}

glm::vec4 CShipScene::FlagColour(int nation) {
  switch (nation) {
    case 0:
      return glm::vec4(0.8f, 0.1f, 0.12f, 1.0f);  // England
    case 1:
      return glm::vec4(0.15f, 0.3f, 0.85f, 1.0f);  // France
    case 2:
      return glm::vec4(0.95f, 0.5f, 0.1f, 1.0f);  // Holland
    case 3:
      return glm::vec4(0.95f, 0.8f, 0.15f, 1.0f);  // Spain
    default:
      return glm::vec4(0.08f, 0.08f, 0.08f, 1.0f);  // no nation: the black flag
  }
}

bool CShipScene::LoadModel(int shipType) {
  // The picture scene holds one ship type, and asking for another deletes and recreates it.
  // m_loaded is reset first, so a failed load leaves no type loaded. m_failed holds the last
  // failed type, and asking for that type again returns false at once.
  if (m_loaded == shipType) return true;
  if (m_failed == shipType) return false;
  if (m_sceneMade) m_scene->DeleteScene(kSceneName);
  m_sceneMade = m_scene->CreateScene(kSceneName);
  m_loaded = -1;
  if (!m_sceneMade) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(kSceneName);
  const bool loaded =
      m_scene->LoadSceneFile(NKestrand::FormatString("ships/Schiff%02d.xml", shipType).c_str(), m_scene->GetRootNode());
  if (loaded) {
    m_scene->GetRootNode()->Prepare();
    m_renderer3D->Prepare();
  }
  m_scene->SelectScene(previous.c_str());
  if (loaded)
    m_loaded = shipType;
  else
    m_failed = shipType;
  return loaded;
}

bool CShipScene::DrawShipPicture(int shipType, int nation, const NSkarnel::Viewport& viewport) {
  if (shipType < 0 || shipType >= kShipTypes || !LoadModel(shipType)) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(kSceneName);
  NSkarnel::INode* root = m_scene->GetRootNode();
  // The scene must hold a "kamera" node with a camera interface. The "flagge" node is optional and
  // is recoloured on each call.
  NSkarnel::INode* kamera = root->FindNode("kamera");
  auto* camera = kamera ? static_cast<NSkarnel::ICamera*>(kamera->QueryInterface(NSkarnel::kInterfaceCamera)) : nullptr;
  if (!camera) {
    m_scene->SelectScene(previous.c_str());
    return false;
  }
  if (NSkarnel::INode* flag = root->FindNode("flagge")) flag->SetColour(FlagColour(nation));

  NSkarnel::Viewport saved;
  // The viewport and the view and projection transforms are saved and restored around the draw, so
  // the battle's view is left unchanged.
  m_renderer->GetViewport(&saved);
  const glm::mat4 savedView = m_renderer3D->GetTransform(NSkarnel::kTransformView);
  const glm::mat4 savedProjection = m_renderer3D->GetTransform(NSkarnel::kTransformProjection);
  m_renderer->SetViewport(viewport);
  const float far = 1.0f;
  // Only the z buffer is cleared, to depth 1, so the ship is drawn over what the viewport already
  // shows.
  m_renderer->Clear(NSkarnel::kClearZBuffer, 0, nullptr, 0, &far, 0);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, camera->GetViewMatrix(-1000.0f));
  m_renderer3D->SetTransform(NSkarnel::kTransformProjection, camera->GetProjectionMatrix());
  m_renderer3D->RenderFromCamera(camera);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, savedView);
  m_renderer3D->SetTransform(NSkarnel::kTransformProjection, savedProjection);
  m_renderer->SetViewport(saved);
  m_scene->SelectScene(previous.c_str());
  return true;
}

}  // namespace NVlkExt
