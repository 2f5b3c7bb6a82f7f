#pragma once
// A triangle mesh of the engine's own little-endian format: positions, normals and colours
// per vertex, 16-bit indices. The format is described in docs/engine.md.

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace NSkarnel {

// Laid out as the device reads it: 20 bytes, the colour at byte 16.
struct SMeshVertex {
  glm::vec3 position{0.0f};
  int8_t normal[3] = {0, 0, 127};  // unit normal times 127
  uint8_t pad = 0;
  uint8_t colour[4] = {255, 255, 255, 255};  // red, green, blue, alpha
};
static_assert(sizeof(SMeshVertex) == 20);

class CMesh {
 public:
  static constexpr char kMagic[4] = {'C', 'V', 'M', 'S'};
  static constexpr uint16_t kVersion = 1;
  static constexpr uint32_t kMaxVertices = 65535;
  static constexpr uint32_t kMaxIndices = 3 * 262144;
  // Coordinates beyond this are refused: no model of the game is that large.
  static constexpr float kMaxCoordinate = 100000.0f;

  // Reads a whole file; false with the reason (and the byte offset) in error. A mesh that fails
  // keeps what it had.
  bool Read(const std::string& bytes, std::string* error);
  std::string Write() const;

  std::vector<SMeshVertex>& Vertices() { return m_vertices; }
  const std::vector<SMeshVertex>& Vertices() const { return m_vertices; }
  std::vector<uint16_t>& Indices() { return m_indices; }
  const std::vector<uint16_t>& Indices() const { return m_indices; }
  // The centre and radius of a sphere around every vertex (from the last Read or UpdateBounds).
  const glm::vec3& Centre() const { return m_centre; }
  float Radius() const { return m_radius; }
  void UpdateBounds();

 private:
  std::vector<SMeshVertex> m_vertices;
  std::vector<uint16_t> m_indices;
  glm::vec3 m_centre{0.0f};
  float m_radius = 0.0f;
};

}  // namespace NSkarnel
