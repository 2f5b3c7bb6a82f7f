/*
 * Builds flat-shaded, vertex-coloured NSkarnel meshes from polygons placed through a stack of
 * transforms. Push multiplies a matrix onto the top of the stack and Pop removes it, so Face
 * places every point by the product of all pushed matrices. Face turns each polygon into a fan of
 * triangles with one normal and one colour. TwoSided and Canvas set a member flag or lift around
 * their Face calls and reset it afterwards. Build copies the collected vertices and indices into a
 * mesh.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <stdexcept>

#include "ExactMath.h"

namespace {
constexpr double kTau = 2.0 * kPi;

// Clamps first, so the result stays within -127..127; for example 0.5 gives lround(63.5) = 64.
int8_t Snorm(float v) { return static_cast<int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f)); }
}  // namespace

float SinF(double radians) { return static_cast<float>(Sin(radians)); }
float CosF(double radians) { return static_cast<float>(Cos(radians)); }

// Rotates about y and moves the origin to at; a quarter turn carries +x to -z.
glm::mat4 TurnY(glm::vec3 at, double radians) {
  const float c = CosF(radians), s = SinF(radians);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(c, 0.0f, -s, 0.0f);
  m[2] = glm::vec4(s, 0.0f, c, 0.0f);
  m[3] = glm::vec4(at, 1.0f);
  return m;
}

// Rotates about z and moves the origin to at; a quarter turn carries +x to +y.
glm::mat4 TurnZ(glm::vec3 at, double radians) {
  const float c = CosF(radians), s = SinF(radians);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(c, s, 0.0f, 0.0f);
  m[1] = glm::vec4(-s, c, 0.0f, 0.0f);
  m[3] = glm::vec4(at, 1.0f);
  return m;
}

// Rounds and clamps each channel to 0..255 and leaves alpha as it is; 200 at 0.7 becomes 140.
SColour Shade(SColour c, float factor) {
  auto f = [&](unsigned char v) { return static_cast<unsigned char>(std::clamp(std::lround(v * factor), 0L, 255L)); };
  return SColour{f(c.r), f(c.g), f(c.b), c.a};
}

glm::vec3 CMeshBuilder::Place(const glm::vec3& p) const { return glm::vec3(m_stack.back() * glm::vec4(p, 1.0f)); }

void CMeshBuilder::Push(const glm::mat4& m) { m_stack.push_back(m_stack.back() * m); }

// Never removes the last matrix, so extra Pops leave the bottom placement in force.
void CMeshBuilder::Pop() {
  if (m_stack.size() > 1) m_stack.pop_back();
}

void CMeshBuilder::Face(const std::vector<glm::vec3>& points, SColour colour, bool keepNormal) {
  // Fewer than three points make no face and add nothing.
  if (points.size() < 3) return;
  std::vector<glm::vec3> placed;
  for (const glm::vec3& p : points) placed.push_back(Place(p));
  // A mirroring placement turns the winding round; keep the face pointing outwards.
  if (glm::determinant(glm::mat3(m_stack.back())) < 0.0f) std::reverse(placed.begin(), placed.end());
  // Newell's normal: robust for any planar polygon.
  glm::vec3 normal(0.0f);
  for (size_t i = 0; i < placed.size(); ++i) {
    const glm::vec3& a = placed[i];
    const glm::vec3& b = placed[(i + 1) % placed.size()];
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
  }
  if (glm::length(normal) < 1e-9f) return;  // a degenerate face draws nothing
  // With keepNormal the face takes the previous face's normal; TwoSided's back face uses this so
  // it shares the front's lighting instead of the opposite normal.
  normal = keepNormal ? m_lastNormal : glm::normalize(normal);
  m_lastNormal = normal;
  if (m_lift > 0.0f) normal = glm::normalize(normal + glm::vec3(0.0f, m_lift, 0.0f));
  if (m_translucent) {
    // Light comes through from either side: lit mostly as something facing the sky.
    normal = glm::normalize(normal + glm::vec3(0.0f, 2.5f, 0.0f) * (normal.y < 0.0f ? -1.0f : 1.0f));
    if (normal.y < 0.0f) normal = -normal;
  }
  // Indices are 16-bit, so the limit is checked before any vertex is added rather than letting the
  // first index wrap.
  if (m_vertices.size() + placed.size() > NSkarnel::CMesh::kMaxVertices) throw std::runtime_error("model too large");
  const auto first = static_cast<uint16_t>(m_vertices.size());
  for (const glm::vec3& p : placed) {
    NSkarnel::SMeshVertex v;
    v.position = p;
    v.normal[0] = Snorm(normal.x);
    v.normal[1] = Snorm(normal.y);
    v.normal[2] = Snorm(normal.z);
    v.colour[0] = colour.r;
    v.colour[1] = colour.g;
    v.colour[2] = colour.b;
    v.colour[3] = colour.a;
    m_vertices.push_back(v);
  }
  // A fan from the first vertex: four points give triangles (0,1,2) and (0,2,3), which covers a
  // convex polygon exactly.
  for (size_t i = 1; i + 1 < placed.size(); ++i)
    m_indices.insert(m_indices.end(), {first, static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + i + 1)});
}

// The reversed copy makes the back face visible, 6% darker, and both faces are lit as facing
// upward.
void CMeshBuilder::TwoSided(const std::vector<glm::vec3>& points, SColour colour) {
  m_translucent = true;
  Face(points, colour, false);
  std::vector<glm::vec3> back(points.rbegin(), points.rend());
  Face(back, Shade(colour, 0.94f), true);
  m_translucent = false;
}

// Tilts the normal toward +y by lift; a lift of 1 on (1,0,0) gives about (0.707,0.707,0).
void CMeshBuilder::Canvas(const std::vector<glm::vec3>& points, SColour colour, float lift) {
  m_lift = lift;
  Face(points, colour, false);
  m_lift = 0.0f;
}

void CMeshBuilder::Box(glm::vec3 l, glm::vec3 h, SColour colour) { Box(l, h, colour, colour); }

// l is the low corner and h the high one; each side is wound so that its normal points outward,
// and the bottom is drawn at 0.7 shade.
void CMeshBuilder::Box(glm::vec3 l, glm::vec3 h, SColour sides, SColour top) {
  Quad({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}, sides);  // +z
  Quad({h.x, l.y, l.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}, sides);  // -z
  Quad({h.x, l.y, h.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, sides);  // +x
  Quad({l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}, sides);  // -x
  Quad({l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}, top);    // +y
  Quad({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}, Shade(sides, 0.7f));  // -y
}

// Ring angles run from +x toward -z like TurnY. A radius of zero or less at one end makes
// triangles, forming a cone, and that end gets no cap.
void CMeshBuilder::Cylinder(glm::vec3 base, float r0, float r1, float height, int sides, SColour colour, bool caps) {
  std::vector<glm::vec3> bottom, top;
  for (int i = 0; i < sides; ++i) {
    const double a = kTau * i / sides;
    const glm::vec3 d(CosF(a), 0.0f, -SinF(a));
    bottom.push_back(base + d * r0);
    top.push_back(base + d * r1 + glm::vec3(0.0f, height, 0.0f));
  }
  for (int i = 0; i < sides; ++i) {
    const int j = (i + 1) % sides;
    if (r1 <= 0.0f)
      Polygon({bottom[i], bottom[j], top[i]}, colour);
    else if (r0 <= 0.0f)
      Polygon({bottom[i], top[j], top[i]}, colour);
    else
      Quad(bottom[i], bottom[j], top[j], top[i], colour);
  }
  if (!caps) return;
  if (r1 > 0.0f) Polygon(top, colour);
  if (r0 > 0.0f) Polygon(std::vector<glm::vec3>(bottom.rbegin(), bottom.rend()), Shade(colour, 0.7f));
}

void CMeshBuilder::Beam(glm::vec3 from, glm::vec3 to, float radius, int sides, SColour colour) {
  const glm::vec3 axis = to - from;
  const float length = glm::length(axis);
  if (length < 1e-6f) return;
  const glm::vec3 up = axis / length;
  // A frame whose y axis runs along the beam.
  const glm::vec3 helper = std::fabs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(helper, up));
  // For a vertical beam the frame's columns are (0,0,1), (0,1,0) and (-1,0,0), with determinant
  // +1, so Face keeps the winding.
  const glm::vec3 z = glm::cross(x, up);
  glm::mat4 frame(1.0f);
  frame[0] = glm::vec4(x, 0.0f);
  frame[1] = glm::vec4(up, 0.0f);
  frame[2] = glm::vec4(z, 0.0f);
  frame[3] = glm::vec4(from, 1.0f);
  Push(frame);
  Cylinder(glm::vec3(0.0f), radius, radius, length, sides, colour);
  Pop();
}

// Copies rather than moves the vertices and indices, so the builder can keep collecting faces
// afterwards.
NSkarnel::CMesh CMeshBuilder::Build() const {
  NSkarnel::CMesh mesh;
  mesh.Vertices() = m_vertices;
  mesh.Indices() = m_indices;
  mesh.UpdateBounds();
  return mesh;
}
