/*
 * Builds a camera's view and projection matrices. The view is the inverse of the node's world
 * transform, and the projection is a perspective one made from the stored field of view and
 * planes, using the aspect of the context's viewport at the time of the call.
 */
#include "skarnel/CameraNode.h"

#include <glm/gtc/matrix_transform.hpp>

namespace NSkarnel {

CCameraNode::CCameraNode(std::string name, const SSceneContext* context, float fovDegrees, float nearPlane,
                         float farPlane)
    : CSceneNode(std::move(name), context), m_fov(fovDegrees), m_near(nearPlane), m_far(farPlane) {}

void* CCameraNode::QueryInterface(int interfaceId) {
  if (interfaceId == kInterfaceCamera) return static_cast<ICamera*>(this);
  return CSceneNode::QueryInterface(interfaceId);
}

glm::mat4 CCameraNode::GetViewMatrix(float minHeight) {
  glm::mat4 world = GetWorldTransform();
  // Before inverting, the eye's height (the translation's y) is raised to minHeight, so the view
  // never looks from below it.
  if (world[3].y < minHeight) world[3].y = minHeight;
  return glm::inverse(world);
}

glm::mat4 CCameraNode::GetProjectionMatrix() {
  const Viewport v = Context()->viewport();
  // An empty viewport gives an aspect of 1 rather than dividing by zero.
  const float aspect = (v.width > 0 && v.height > 0) ? static_cast<float>(v.width) / static_cast<float>(v.height) : 1.0f;
  return glm::perspective(glm::radians(m_fov), aspect, m_near, m_far);
}

}  // namespace NSkarnel
