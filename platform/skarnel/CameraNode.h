#pragma once
// A camera node: it looks along its negative z axis with a vertical field of view and near and
// far planes; the aspect comes from the renderer's viewport when the projection is asked for.

#include "skarnel/SceneNode.h"

namespace NSkarnel {

class CCameraNode final : public CSceneNode, public ICamera {
 public:
  CCameraNode(std::string name, const SSceneContext* context, float fovDegrees, float nearPlane, float farPlane);

  void* QueryInterface(int interfaceId) override;
  IAnimatedObject* GetNode() override { return this; }
  glm::mat4 GetViewMatrix(float minHeight) override;
  glm::mat4 GetProjectionMatrix() override;

 private:
  float m_fov, m_near, m_far;
};

}  // namespace NSkarnel
