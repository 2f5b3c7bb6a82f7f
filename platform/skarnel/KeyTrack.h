#pragma once
// A key-frame path: position, rotation and scale at given milliseconds. Positions follow a
// Catmull-Rom curve through the keys, rotations turn along the shortest arc, scales blend.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace NSkarnel {

struct SKey {
  uint32_t time = 0;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

class CKeyTrack {
 public:
  // Keys come in order of time; false (the key is not added) for a time not after the last.
  bool Add(const SKey& key);
  bool Empty() const { return m_keys.empty(); }
  size_t Size() const { return m_keys.size(); }
  // Milliseconds from the first key to the last.
  uint32_t Duration() const;
  // The pose at t milliseconds after the first key, held at the ends.
  glm::mat4 Evaluate(uint32_t t) const;

 private:
  std::vector<SKey> m_keys;
};

// Translation, rotation (x, then y, then z, in degrees) and scale in one matrix.
glm::mat4 ComposeTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
glm::quat EulerDegrees(const glm::vec3& degrees);

}  // namespace NSkarnel
