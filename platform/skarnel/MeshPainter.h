#pragma once
// Draws meshes on the OpenGL device: one program for every mesh, lit by the scene's sun and
// sky light and faded into its fog, and the meshes' vertex and index buffers, made on first use.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>

#include "skarnel/DeviceObjects.h"
#include "skarnel/NamedScene.h"
#include "skarnel/SceneDrawable.h"

namespace NSkarnel {

class CMesh;

class CMeshPainter {
 public:
  CMeshPainter() = default;
  ~CMeshPainter();
  CMeshPainter(const CMeshPainter&) = delete;
  CMeshPainter& operator=(const CMeshPainter&) = delete;

  // Sets up the program and the drawing state for a pass; false when the device cannot draw.
  bool Begin(const SRenderPass& pass, const SEnvironment& environment);
  void Draw(const CMesh& mesh, const glm::mat4& model, const glm::vec4& tint);
  // After the pass's meshes: their shadows on the plane n . p = d (given as n, d; the ground
  // y = 0 by default), cast along the light's direction of travel, laid over the ground in the
  // colour (its alpha the darkening, 0 to 1) and each pixel darkened once. What lies on the
  // plane or below it casts none.
  void BeginShadows(const glm::vec4& colour, const glm::vec3& sunDirection,
                    const glm::vec4& plane = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
  void DrawShadow(const CMesh& mesh, const glm::mat4& model);
  size_t ShadowCount() const { return m_shadows; }
  // Back to the common drawing state.
  void End();
  // Puts the mesh on the device now (with the context current).
  void Upload(const CMesh& mesh);
  size_t DrawCount() const { return m_drawn; }

 private:
  struct SBuffers {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
  };
  // The device and the program; buffers of an old device are forgotten, not deleted: they
  // went with it.
  bool Ready();
  const SBuffers& Buffers(const CMesh& mesh);

  CDeviceObjects m_objects;
  uint32_t m_bufferSerial = 0;
  std::map<const CMesh*, SBuffers> m_buffers;
  size_t m_drawn = 0, m_shadows = 0;
  bool m_blending = false;
  bool m_passBlending = false;
  glm::mat4 m_flatten{1.0f};
};

}  // namespace NSkarnel
