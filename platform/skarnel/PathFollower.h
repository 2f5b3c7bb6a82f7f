#pragma once
// The engine class "moevenanimation": an object that flies along the path of an animated node.
// Its transform is the path's pose in the scene times the two matrices it was created with
// (a placement on the path, then the model's own correction); what is loaded into it starts
// its own looping paths (the wing beat).

#include <memory>

#include "skarnel/SceneNode.h"

namespace NSkarnel {

class CPathFollower final : public CSceneNode {
 public:
  static constexpr const char* kClassName = "moevenanimation";

  CPathFollower(std::string name, const SSceneContext* context, std::weak_ptr<CSceneNode> path,
                const glm::mat4& placement, const glm::mat4& correction);

  glm::mat4 LocalAt(uint32_t now) const override;

 protected:
  bool Moves() const override { return true; }

 private:
  std::weak_ptr<CSceneNode> m_path;
  glm::mat4 m_offset;
};

}  // namespace NSkarnel
