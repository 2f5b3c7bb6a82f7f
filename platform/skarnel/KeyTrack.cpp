/*
 * Holds key poses sorted by strictly rising time and turns them into a transform matrix at any
 * time offset. Evaluate finds the pair of keys around the time and blends position along a
 * Catmull-Rom curve, rotation by slerp and scale linearly. It hands the three to ComposeTransform.
 */
#include "skarnel/KeyTrack.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace NSkarnel {
namespace {
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float s) {
  const float s2 = s * s, s3 = s2 * s;
  // At s = 0 this gives p1 and at s = 1 it gives p2, so the curve passes through every key.
  return 0.5f * ((2.0f * p1) + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}
}  // namespace

glm::quat EulerDegrees(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.z, glm::vec3(0, 0, 1)) * glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
         glm::angleAxis(r.x, glm::vec3(1, 0, 0));
}

glm::mat4 ComposeTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  glm::mat4 m = glm::mat4_cast(rotation);
  // Scaling each rotation column gives rotation times scale, so scale acts before rotation;
  // translation goes in the fourth column.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

bool CKeyTrack::Add(const SKey& key) {
  if (!m_keys.empty() && key.time <= m_keys.back().time) return false;
  m_keys.push_back(key);
  // Stored rotations have unit length, as slerp needs.
  m_keys.back().rotation = glm::normalize(key.rotation);
  return true;
}

uint32_t CKeyTrack::Duration() const { return m_keys.size() < 2 ? 0 : m_keys.back().time - m_keys.front().time; }

glm::mat4 CKeyTrack::Evaluate(uint32_t t) const {
  if (m_keys.empty()) return glm::mat4(1.0f);
  const uint32_t time = m_keys.front().time + std::min(t, Duration());
  // The last key that does not lie after the time.
  auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time, [](uint32_t v, const SKey& k) { return v < k.time; });
  if (next == m_keys.end()) {
    const SKey& k = m_keys.back();
    return ComposeTransform(k.position, k.rotation, k.scale);
  }
  const size_t i = static_cast<size_t>(next - m_keys.begin()) - 1;
  const SKey& a = m_keys[i];
  const SKey& b = m_keys[i + 1];
  // Example: with keys at 100, 200 and 400 and t = 150, time is 250, next is the key at 400, i = 1
  // and s = 50 / 200 = 0.25. A missing neighbour at either end is the end key repeated.
  const float s = static_cast<float>(time - a.time) / static_cast<float>(b.time - a.time);
  const glm::vec3& before = m_keys[i > 0 ? i - 1 : i].position;
  const glm::vec3& after = m_keys[std::min(i + 2, m_keys.size() - 1)].position;
  return ComposeTransform(CatmullRom(before, a.position, b.position, after, s), glm::slerp(a.rotation, b.rotation, s),
                          glm::mix(a.scale, b.scale, s));
}

}  // namespace NSkarnel
