#pragma once
// Nodes that are engine objects of their own: a scene's directional light, the carrier of a node
// controller, and the planar shadow.

#include <glm/vec4.hpp>
#include <memory>

#include "skarnel/NamedScene.h"
#include "skarnel/SceneNode.h"

namespace NSkarnel {

class CLightNode final : public CSceneNode, public ILight {
 public:
  CLightNode(std::string name, const SSceneContext* context, const glm::vec3& direction);
  void* QueryInterface(int interfaceId) override;
  // The direction turned with the node's placement in the scene.
  glm::vec3 GetDirection() override;
  void SetColours(const glm::vec4& diffuse, const glm::vec4& specular) override;
  void SetDirection(const glm::vec4& direction) override;
  // The light of a scene's environment that this light sets (a made light); none for a light
  // of a scene file, whose scene's <environment> lights it.
  void Light(SEnvironment* environment) { m_environment = environment; }
  const glm::vec4& Specular() const { return m_specular; }

 private:
  glm::vec3 m_direction;
  glm::vec4 m_specular{1.0f};
  SEnvironment* m_environment = nullptr;
};

// Sits below the node it drives; the renderer calls its controller with that node.
class CControllerNode final : public CSceneNode, public IControllerObject {
 public:
  static constexpr const char* kClassName = "CharacterAnimator";
  using CSceneNode::CSceneNode;
  ~CControllerNode() override;
  void* QueryInterface(int interfaceId) override;
  void SetController(INodeController* controller) override { m_controller = controller; }
  // Calls every controller at or below the node; the controllers ask whether the engine is
  // suspended themselves.
  static void UpdateControllers(CSceneNode& root);

 private:
  INodeController* m_controller = nullptr;
};

class CShadowNode final : public CSceneNode, public IShadow {
 public:
  static constexpr const char* kClassName = "Shadow";
  using CSceneNode::CSceneNode;
  void* QueryInterface(int interfaceId) override;
  void SetLight(ILight* light) override;
  void SetPlane(const glm::vec4& plane) override { m_plane = plane; }
  void Finish(int) override { m_finished = true; }
  // The light's direction and the plane while the shadow shows; false before Finish, without
  // a light or after the light went.
  bool Active(glm::vec3& direction, glm::vec4& plane) const;
  // The first shadow at or below the node that shows.
  static const CShadowNode* FindActive(const CSceneNode& root);

 private:
  std::weak_ptr<CSceneNode> m_light;
  glm::vec4 m_plane{0.0f, 1.0f, 0.0f, 0.0f};
  bool m_finished = false;
};

}  // namespace NSkarnel
