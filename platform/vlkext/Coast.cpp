/*
 * Reads and writes coast files and draws their surf. SCoastFile::Parse checks a little-endian byte
 * image and fills a flat array of five floats per vertex; Write builds the same layout.
 * CCoast::Load needs both the coast file and a non-empty surf picture before it counts as loaded.
 * Step counts steps and Place sets the offset. Render turns the two waterline vertices of each
 * six-vertex group into billboards on every call.
 */
#include "vlkext/Coast.h"

#include <cmath>
#include <cstring>

#include "kestrand/Logging.h"
#include "skarnel/Files.h"

namespace NVlkExt {
namespace {
// Little-endian: the byte at at + 3 ends up as the highest byte.
uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}
uint16_t ReadU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
void PutU32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

bool SCoastFile::Parse(const std::string& file, const std::string& bytes, std::string* error) {
  // Cleared here and again on every failure, so a failed parse leaves no vertices.
  vertices.clear();
  const auto fail = [&](size_t offset, const char* reason) {
    if (error) *error = file + ": offset " + std::to_string(offset) + ": " + reason;
    vertices.clear();
    return false;
  };
  if (bytes.size() < 12) return fail(bytes.size(), "file ends before its header");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return fail(0, "not a coast file");
  if (ReadU16(bytes, 4) != kVersion) return fail(4, "unknown version");
  if (ReadU16(bytes, 6) != 0) return fail(6, "unknown flags");
  const uint32_t count = ReadU32(bytes, 8);
  if (count == 0 || count % 6 != 0 || count > kMaxVertices) return fail(8, "vertex count not a positive multiple of 6");
  // The header plus five 4-byte floats per vertex: six vertices need 12 + 6 x 5 x 4 = 132 bytes.
  // The cap on the count keeps this product small.
  const size_t size = 12 + size_t{count} * kStride * 4;
  // The offset named is where a short file ends, or where a long file's extra bytes begin.
  if (bytes.size() != size) return fail(bytes.size() < size ? bytes.size() : size, "size does not match the vertex count");
  vertices.resize(size_t{count} * kStride);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const uint32_t raw = ReadU32(bytes, 12 + 4 * i);
    float v;
    // The bits are copied, not converted, to get the float the file stores.
    std::memcpy(&v, &raw, sizeof v);
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return fail(12 + 4 * i, "value not finite or beyond 100000");
    vertices[i] = v;
  }
  return true;
}

std::string SCoastFile::Write() const {
  std::string b(kMagic, 4);
  b.push_back(static_cast<char>(kVersion & 0xFF));
  b.push_back(static_cast<char>(kVersion >> 8));
  b.push_back(0);
  b.push_back(0);
  PutU32(b, VertexCount());
  for (float v : vertices) {
    uint32_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    PutU32(b, raw);
  }
  return b;
}

bool CCoast::Load(const char* coastFile, const char* surfImage) {
  // Any earlier coast is dropped first, so every failure below leaves nothing loaded.
  Release();
  std::string bytes, error, surf;
  const std::string file = coastFile ? coastFile : "";
  if (!NSkarnel::ReadDataFile(file, bytes)) {
    NKestrand::Log().Printf(0, "VlkExt: %s: file not found\n", file.c_str());
    return false;
  }
  if (!m_coast.Parse(file, bytes, &error)) {
    NKestrand::Log().Printf(0, "VlkExt: %s\n", error.c_str());
    return false;
  }
  // The surf's picture must be there for the coast to be drawn at all.
  if (!surfImage || !NSkarnel::ReadDataFile(surfImage, surf) || surf.empty()) {
    NKestrand::Log().Printf(0, "VlkExt: %s: file not found\n", surfImage ? surfImage : "");
    m_coast.vertices.clear();
    return false;
  }
  m_loaded = true;
  // The surf's cycle starts over for each new coast.
  m_steps = 0;
  return true;
}

void CCoast::Place(float x, float z) {
  // A non-finite position is ignored and the last one is kept.
  if (!std::isfinite(x) || !std::isfinite(z)) return;
  m_x = x;
  m_z = z;
}

void CCoast::Render() {
  if (!m_loaded) return;
  // The vector is reused: it is cleared each frame but not freed.
  m_billboards.clear();
  const uint32_t groups = m_coast.VertexCount() / 6;
  const float* v = m_coast.vertices.data();
  for (uint32_t g = 0; g < groups; ++g)
    for (uint32_t k = 4; k < 6; ++k) {
      // p points at vertex 6g + k. Its x and y are moved by the placed position, and its height is
      // raised half a unit.
      const float* p = v + (size_t{6} * g + k) * SCoastFile::kStride;
      // Each stretch of surf breaks a little after its neighbour, two seconds a wave.
      const float phase = static_cast<float>(m_steps % 50u) / 50.0f + static_cast<float>(g) * 0.13f;
      // Example: at step 0, group 0 has phase 0 and swell 0.5, giving a billboard 14 across with
      // alpha 0.475. Swell runs from 0 to 1, so the size runs from 10 to 18 and the alpha from
      // 0.25 to 0.7.
      const float swell = 0.5f + 0.5f * std::sin(phase * 6.2831853f);
      m_billboards.push_back({glm::vec3(m_x + p[0], p[1] + 0.5f, m_z + p[2]), 10.0f + 8.0f * swell,
                              glm::vec4(1.0f, 1.0f, 1.0f, 0.25f + 0.45f * swell)});
    }
  m_renderer.DrawBillboards(m_billboards, false);
}

void CCoast::Release() {
  m_coast.vertices.clear();
  m_loaded = false;
  // m_steps is left as it is.
  m_x = m_z = 0;
}

}  // namespace NVlkExt
