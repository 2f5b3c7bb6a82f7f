#include "skarnel/PathFollower.h"

#include <glm/matrix.hpp>

namespace NSkarnel {

CPathFollower::CPathFollower(std::string name, const SSceneContext* context, std::weak_ptr<CSceneNode> path,
                             const glm::mat4& placement, const glm::mat4& correction)
    : CSceneNode(std::move(name), context), m_path(std::move(path)), m_offset(placement * correction) {}

glm::mat4 CPathFollower::LocalAt(uint32_t now) const {
  // A path deleted from under the follower leaves it where its own transform puts it.
  std::shared_ptr<CSceneNode> path = m_path.lock();
  if (!path) return CSceneNode::LocalAt(now);
  glm::mat4 world = path->WorldAt(now) * m_offset;
  if (CSceneNode* parent = Parent()) world = glm::inverse(parent->WorldAt(now)) * world;
  return world;
}

}  // namespace NSkarnel
