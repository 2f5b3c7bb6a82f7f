#pragma once
// One named scene of the engine: its root node (named as the scene), its light and fog, and what the extension
// draws with it.

#include <algorithm>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "skarnel/SceneNode.h"

namespace NSkarnel {

class ISceneDrawable;

// Light and fog of a scene. Fog blends what is far off into the fog colour from start to end
// (distances from the eye); an end of 0 means no fog.
struct SEnvironment {
  glm::vec3 sunDirection{-0.4f, -0.8f, -0.45f};  // the direction the light travels
  glm::vec3 sunColour{0.85f, 0.8f, 0.7f};
  glm::vec3 ambient{0.35f, 0.38f, 0.45f};
  glm::vec3 fogColour{0.6f, 0.7f, 0.8f};
  float fogStart = 0.0f, fogEnd = 0.0f;
  // How dark the shadows the meshes cast on the ground are: 0 casts none.
  float shadowStrength = 0.0f;
};

class CNamedScene {
 public:
  CNamedScene(std::string name, const SSceneContext* context)
      : m_name(std::move(name)), m_root(std::make_shared<CSceneNode>(m_name, context)) {}

  const std::string& Name() const { return m_name; }
  CSceneNode* Root() const { return m_root.get(); }
  SEnvironment& Environment() { return m_environment; }
  const SEnvironment& Environment() const { return m_environment; }

  // The visible box (docs of IScene::SetVisibleBox); off while any half extent is below 0.
  struct SBox {
    glm::vec3 centre{0.0f};
    glm::vec3 half{-1.0f};
    bool On() const { return half.x >= 0.0f && half.y >= 0.0f && half.z >= 0.0f; }
    bool Holds(const glm::vec3& p) const {
      const glm::vec3 d = p - centre;
      return d.x >= -half.x && d.x <= half.x && d.y >= -half.y && d.y <= half.y && d.z >= -half.z && d.z <= half.z;
    }
  };
  SBox& VisibleBox() { return m_box; }
  const SBox& VisibleBox() const { return m_box; }

  const std::vector<ISceneDrawable*>& Drawables() const { return m_drawables; }
  void Attach(ISceneDrawable* d) {
    if (d && std::find(m_drawables.begin(), m_drawables.end(), d) == m_drawables.end()) m_drawables.push_back(d);
  }
  void Detach(ISceneDrawable* d) { m_drawables.erase(std::remove(m_drawables.begin(), m_drawables.end(), d), m_drawables.end()); }

 private:
  std::string m_name;
  std::shared_ptr<CSceneNode> m_root;
  SEnvironment m_environment;
  SBox m_box;
  std::vector<ISceneDrawable*> m_drawables;
};

}  // namespace NSkarnel
