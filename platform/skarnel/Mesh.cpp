/*
 * Reads and writes the mesh file: a 16-byte header of magic, version, flags and the two counts,
 * then 20 bytes per vertex and 2 per index. Read checks the header and the exact file size before
 * allocating anything. It then checks each position and index as it reads and moves the results
 * into the mesh only at the end, so a failure leaves the old contents. UpdateBounds then refreshes
 * the bounding sphere.
 */
#include "skarnel/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "skarnel/ByteStream.h"

namespace NSkarnel {
namespace {
constexpr size_t kHeaderSize = 16;
constexpr size_t kVertexSize = 20;

bool Fail(std::string* error, size_t offset, const char* what) {
  if (error) *error = NKestrand::FormatString("byte %zu: %s", offset, what);
  return false;
}
}  // namespace

bool CMesh::Read(const std::string& bytes, std::string* error) {
  CByteReader in(bytes);
  char magic[4];
  uint16_t version = 0, flags = 0;
  uint32_t vertexCount = 0, indexCount = 0;
  if (!in.Bytes(magic, 4) || !in.Read(version) || !in.Read(flags) || !in.Read(vertexCount) || !in.Read(indexCount))
    return Fail(error, bytes.size(), "the header is cut short");
  if (std::memcmp(magic, kMagic, 4) != 0) return Fail(error, 0, "not a mesh file");
  if (version != kVersion) return Fail(error, 4, "unknown version");
  if (flags != 0) return Fail(error, 6, "unknown flags");
  if (vertexCount == 0 || vertexCount > kMaxVertices) return Fail(error, 8, "vertex count out of range");
  if (indexCount == 0 || indexCount > kMaxIndices || indexCount % 3 != 0)
    return Fail(error, 12, "index count out of range or not whole triangles");
  // Sizes are checked before anything is allocated.
  const size_t expected = kHeaderSize + size_t{vertexCount} * kVertexSize + size_t{indexCount} * 2;
  // The offset is where the data stops short or where the surplus starts.
  if (bytes.size() != expected) return Fail(error, std::min(bytes.size(), expected), "the file size does not match the counts");

  std::vector<SMeshVertex> vertices(vertexCount);
  for (SMeshVertex& v : vertices) {
    const size_t at = in.Position();
    for (int i = 0; i < 3; ++i) {
      in.Read(v.position[i]);
      if (!std::isfinite(v.position[i]) || std::fabs(v.position[i]) > kMaxCoordinate)
        return Fail(error, at, "vertex position out of range");
    }
    uint8_t pad = 0;
    for (int8_t& n : v.normal) in.Read(n);
    in.Read(pad);
    for (uint8_t& c : v.colour) in.Read(c);
  }
  std::vector<uint16_t> indices(indexCount);
  for (uint16_t& index : indices) {
    const size_t at = in.Position();
    in.Read(index);
    // Indices are unsigned, so this one test keeps each in 0 .. vertexCount - 1.
    if (index >= vertexCount) return Fail(error, at, "index beyond the vertices");
  }
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  UpdateBounds();
  return true;
}

std::string CMesh::Write() const {
  CByteWriter out;
  out.Bytes(kMagic, 4);
  out.Write(kVersion);
  out.Write(uint16_t{0});
  out.Write(static_cast<uint32_t>(m_vertices.size()));
  out.Write(static_cast<uint32_t>(m_indices.size()));
  for (const SMeshVertex& v : m_vertices) {
    for (int i = 0; i < 3; ++i) out.Write(v.position[i]);
    for (int8_t n : v.normal) out.Write(n);
    out.Write(uint8_t{0});
    for (uint8_t c : v.colour) out.Write(c);
  }
  for (uint16_t index : m_indices) out.Write(index);
  return out.Data();
}

void CMesh::UpdateBounds() {
  if (m_vertices.empty()) {
    m_centre = glm::vec3(0.0f);
    m_radius = 0.0f;
    return;
  }
  glm::vec3 low = m_vertices.front().position, high = low;
  for (const SMeshVertex& v : m_vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  // The centre is that of the axis-aligned box, and the radius is the distance to the farthest
  // vertex from it. Example: (0,0,0), (2,0,0) and (0,2,0) give centre (1,1,0) and radius √2.
  m_centre = (low + high) * 0.5f;
  m_radius = 0.0f;
  for (const SMeshVertex& v : m_vertices) m_radius = std::max(m_radius, glm::length(v.position - m_centre));
}

}  // namespace NSkarnel
