#pragma once
// Builds flat-shaded placeholder models: polygons with their face normals and a colour each,
// under a stack of placements, into the engine's mesh format.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <vector>

#include "skarnel/Mesh.h"

struct SColour {
  unsigned char r, g, b, a = 255;
};

class CMeshBuilder {
 public:
  // A polygon, its points counter-clockwise seen from the side it faces; convex, drawn as a fan.
  void Polygon(const std::vector<glm::vec3>& points, SColour colour) { Face(points, colour, false); }
  // The same seen from both sides, both lit as the front: thin canvas and leaves let the light
  // through.
  void TwoSided(const std::vector<glm::vec3>& points, SColour colour);
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, SColour colour) { Polygon({a, b, c, d}, colour); }
  // A polygon of canvas: lit by its own side's slope, but lifted towards the sky by `lift`, as
  // sunlit cloth glows through from behind.
  void Canvas(const std::vector<glm::vec3>& points, SColour colour, float lift);
  // An axis-aligned box between two corners.
  void Box(glm::vec3 low, glm::vec3 high, SColour colour);
  // A box whose top face has its own colour.
  void Box(glm::vec3 low, glm::vec3 high, SColour sides, SColour top);
  // An upright prism of the given sides from radius r0 at the bottom to r1 at the top, with
  // closed ends (a radius of 0 makes a point).
  void Cylinder(glm::vec3 base, float r0, float r1, float height, int sides, SColour colour, bool caps = true);
  // A cylinder between two points.
  void Beam(glm::vec3 from, glm::vec3 to, float radius, int sides, SColour colour);

  // Placements: what is added is moved by every pushed matrix.
  void Push(const glm::mat4& m);
  void Pop();

  NSkarnel::CMesh Build() const;
  size_t VertexCount() const { return m_vertices.size(); }

 private:
  glm::vec3 Place(const glm::vec3& p) const;
  // Adds the face; with keepNormal the back face takes the normal of the last face added.
  void Face(const std::vector<glm::vec3>& points, SColour colour, bool keepNormal);

  std::vector<glm::mat4> m_stack{glm::mat4(1.0f)};
  std::vector<NSkarnel::SMeshVertex> m_vertices;
  std::vector<uint16_t> m_indices;
  glm::vec3 m_lastNormal{0.0f, 1.0f, 0.0f};
  bool m_translucent = false;
  float m_lift = 0.0f;
};

// Colour helpers: a colour lighter or darker by a factor.
SColour Shade(SColour c, float factor);

// A placement at a point, turned about the y axis (or the z axis) by an angle in radians, with
// our own sine and cosine.
glm::mat4 TurnY(glm::vec3 at, double radians);
glm::mat4 TurnZ(glm::vec3 at, double radians);
// sin and cos as floats, from ExactMath.h.
float SinF(double radians);
float CosF(double radians);
