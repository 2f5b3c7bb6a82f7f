/*
 * Draws particles and standalone billboards as soft discs facing the eye. BeginDrawing readies the
 * shader program, uploads the view-projection and the camera's right and up axes, lays out the
 * vertex attributes and sets depth and blend state. Add culls one billboard against clip space and
 * appends its four vertices, and Flush uploads them, extends the shared index list and draws.
 * Render walks every definition's emitters and layers in two passes, non-additive then additive,
 * with one Flush per pass, while DrawBillboards draws a single batch with the caller's blending.
 */
#include "vlkext/ParticleRenderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

#include "skarnel/DrawContext.h"

namespace NVlkExt {
namespace {
// Each vertex carries its billboard's centre, its corner in xy and the size in z. The corner is
// pushed along the camera axes by the size, so size 3 at corner (1, 1) lands at centre + 3·right +
// 3·up and the quad is 6 units across.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec3 aCorner;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColour;
void main() {
  vCorner = aCorner.xy;
  vColour = aColour;
  vec3 world = aCentre + (uRight * aCorner.x + uUp * aCorner.y) * aCorner.z;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// d is the squared distance from the centre in corner units. Pixels past the unit circle are
// dropped, and alpha falls as (1 − d)², so it is full at the centre and a quarter at d = 0.5.
const char* const kFragmentShader = R"(#version 330 core
in vec2 vCorner;
in vec4 vColour;
out vec4 fColour;
void main() {
  float d = dot(vCorner, vCorner);
  if (d >= 1.0) discard;
  float soft = 1.0 - d;
  fColour = vec4(vColour.rgb, vColour.a * soft * soft);
}
)";

// 3 + 3 + 4 floats make a 40-byte stride, with attributes at byte offsets 0, 12 and 24 as set in
// BeginDrawing.
constexpr int kFloatsPerVertex = 10;  // centre, corner (x, y, size), colour
// Four corners a billboard and six indices: on a software renderer every vertex is shaded on
// the drawing thread.
constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Two triangles per quad over corners 0‑1‑2 and 0‑2‑3. Flush adds 4 × the quad number to these.
constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
}  // namespace

// Without a 3D renderer Init fails and Step and Render do nothing.
bool CParticleRenderer::Init() {
  m_running = m_renderer3D != nullptr;
  return m_running;
}

// Advances each definition by a fixed 0.04 s per call, whatever the frame time.
void CParticleRenderer::Step() {
  if (!m_running) return;
  for (const auto& definition : m_loader.Definitions()) definition->Step(kStepSeconds);
}

// Resetting the count here makes Billboards() report only this draw. If the program is not ready,
// it returns false and the caller draws nothing.
bool CParticleRenderer::BeginDrawing() {
  m_flushed = 0;
  if (!m_objects.Ready("particle", kVertexShader, kFragmentShader)) return false;
  const glm::mat4 view = m_renderer3D->GetTransform(NSkarnel::kTransformView);
  const glm::mat4 projection = m_renderer3D->GetTransform(NSkarnel::kTransformProjection);
  // The first two columns of the inverse view are the camera's right and up in scene space. They
  // are normalised so that a scaled view does not change billboard sizes.
  const glm::mat4 toScene = glm::inverse(view);
  const glm::vec3 right = glm::normalize(glm::vec3(toScene[0])), up = glm::normalize(glm::vec3(toScene[1]));

  NSkarnel::CGLProgram& p = m_objects.Program();
  p.Use();
  const glm::mat4 viewProjection = projection * view;
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  m_viewProjection = viewProjection;
  // For each clip row, the length of its xyz part bounds how far one scene unit can move that
  // coordinate. Add uses the largest as a safety margin.
  m_clipPerUnit = 0.0f;
  for (int row = 0; row < 4; ++row)
    m_clipPerUnit = std::max(m_clipPerUnit, glm::length(glm::vec3(viewProjection[0][row], viewProjection[1][row], viewProjection[2][row])));
  glUniform3fv(p.Uniform("uRight"), 1, glm::value_ptr(right));
  glUniform3fv(p.Uniform("uUp"), 1, glm::value_ptr(up));
  m_objects.BindArrays();
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                        reinterpret_cast<const void*>(6 * sizeof(float)));
  // Particles are hidden behind scene geometry but write no depth, so overlapping translucent
  // particles do not cut each other off. Flush picks the blend function.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  return true;
}

void CParticleRenderer::Flush(bool additive) {
  // An empty batch draws nothing and leaves the blend function untouched.
  if (m_vertices.empty()) return;
  // Glowing particles add their light; the others cover what lies behind them.
  if (additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // The whole vertex array goes to the array buffer bound by BindArrays, replaced on every flush.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)), m_vertices.data(),
               GL_STREAM_DRAW);
  // Ten floats per vertex and four vertices per quad: 3 billboards give 120 floats, 3 quads and 18
  // indices.
  const size_t quads = m_vertices.size() / kFloatsPerVertex / 4;
  m_flushed += quads;
  // The index list only grows and is kept between flushes. Holding 2 quads (12 indices) and
  // needing 5, it appends quads 2 to 4 with vertex offsets 8, 12 and 16.
  if (m_indices.size() < quads * 6) {
    const size_t had = m_indices.size() / 6;
    for (size_t q = had; q < quads; ++q)
      for (uint32_t i : kQuad) m_indices.push_back(static_cast<uint32_t>(q * 4) + i);
  }
  // Only the first quads × 6 indices are uploaded, even when the list holds more.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 6 * sizeof(uint32_t)), m_indices.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
}

void CParticleRenderer::Add(const glm::vec3& position, float size, const glm::vec4& colour) {
  // Outside the picture by more than its size on any side: not drawn.
  const glm::vec4 clip = m_viewProjection * glm::vec4(position, 1.0f);
  // The quad's corners lie within 2 × size scene units of the centre, so reach bounds their
  // clip-space spread. For example, clip x = 5, w = 2 and reach = 1 give 5 − 1 > 2, and the
  // billboard is dropped. The last test drops billboards wholly behind the eye.
  const float reach = 2.0f * m_clipPerUnit * std::fabs(size);
  if (clip.x - reach > clip.w || clip.x + reach < -clip.w || clip.y - reach > clip.w || clip.y + reach < -clip.w ||
      clip.w + reach < 0.0f)
    return;
  // The four vertices share centre, size and colour and differ only in the corner.
  for (const auto& c : kCorners)
    m_vertices.insert(m_vertices.end(),
                      {position.x, position.y, position.z, c[0], c[1], size, colour.r, colour.g, colour.b, colour.a});
}

// Each pass rebuilds the vertex array from scratch. Emitter->Particles(i) holds the particles of
// layer i, so layers whose blending belongs to the other pass are skipped there.
void CParticleRenderer::Render() {
  if (!m_running || !BeginDrawing()) return;
  for (bool additive : {false, true}) {
    m_vertices.clear();
    for (const auto& definition : m_loader.Definitions())
      for (const auto& emitter : definition->Emitters())
        for (size_t i = 0; i < definition->Layers().size(); ++i) {
          const SParticleLayer& layer = definition->Layers()[i];
          if (layer.additive != additive) continue;
          for (const CParticleEmitter::SParticle& particle : emitter->Particles(i)) {
            // Share is the particle's fraction of its life. Size grows linearly from its base to
            // base × grow: with grow 3, a particle halfway through life is twice its base size.
            const float share = particle.age / particle.life;
            Add(particle.position, particle.size * (1.0f + (layer.grow - 1.0f) * share), ColourAt(layer, share));
          }
        }
    Flush(additive);
  }
  // The draw state goes back through ResetDrawState only after both passes.
  NSkarnel::ResetDrawState();
}

void CParticleRenderer::DrawBillboards(const std::vector<SBillboard>& billboards, bool additive) {
  // An empty list returns before BeginDrawing, so Billboards() keeps the previous draw's count.
  if (billboards.empty() || !BeginDrawing()) return;
  m_vertices.clear();
  for (const SBillboard& b : billboards) Add(b.position, b.size, b.colour);
  Flush(additive);
  NSkarnel::ResetDrawState();
}

// Stops Step and Render and frees the device objects; Init must run again to draw.
void CParticleRenderer::Release() {
  m_running = false;
  m_objects.Release();
}

}  // namespace NVlkExt
