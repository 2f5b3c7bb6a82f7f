/*
 * Draws meshes with one GL program that lights, fogs and flattens vertices in the vertex shader.
 * Begin sets the pass's camera, light, fog and fixed states, and must succeed before Draw.
 * BeginShadows switches the same program to flattening, with a stencil that lets each pixel darken
 * once, and DrawShadow draws with those settings. Vertex arrays and buffers are made per mesh
 * address on first use and kept in a map tied to the serial of the GL objects.
 */
#include "skarnel/MeshPainter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Mesh.h"
#include "skarnel/Renderer3D.h"

namespace NSkarnel {
namespace {
// The models are flat-shaded (a normal per face), so light and fog are worked out per vertex:
// the same picture as per pixel, at a fraction of the cost on a software renderer.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uClipPlane;
uniform vec4 uTint;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColour;
uniform vec2 uFog;
uniform int uFlat;
uniform int uUnlit;
uniform mat4 uFlatten;
uniform vec4 uShadowPlane;
out vec4 vColour;
out float vHeight;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vHeight = dot(uShadowPlane, world);
  // A shadow: flattened onto the ground, the tint alone, unlit.
  if (uFlat != 0) world = uFlatten * world;
  gl_ClipDistance[0] = dot(world, uClipPlane);
  gl_Position = uViewProjection * world;
  if (uFlat != 0) {
    vColour = uTint;
    return;
  }
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec4 colour = aColour * uTint;
  if (uUnlit != 0) {
    vColour = colour;
    return;
  }
  // Wrapped light: the sides turned from the sun keep a little of it, as painted scenery does;
  // light from the sky keeps the shape of what faces away.
  float sun = max((dot(n, -uSunDirection) + 0.3) / 1.3, 0.0);
  float sky = 0.6 + 0.4 * n.y;
  vec3 lit = colour.rgb * (uAmbient * sky + uSunColour * sun);
  float fog = clamp((distance(world.xyz, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
  vColour = vec4(mix(lit, uFogColour, fog), colour.a);
}
)";

// Both shaders read uFlat, so one uniform switches both stages together. vHeight is the world
// point's signed distance from the shadow plane, taken before flattening.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColour;
in float vHeight;
uniform int uFlat;
out vec4 fColour;
void main() {
  // What lies on the ground casts no shadow on it.
  if (uFlat != 0 && vHeight < 0.01) discard;
  fColour = vColour;
}
)";
}  // namespace

CMeshPainter::~CMeshPainter() {
  // GL names are deleted only when the buffers were made under the present device serial and that
  // device can be made current; in any other case the map is simply dropped.
  if (m_bufferSerial == 0 || m_bufferSerial != DeviceSerial() || !MakeDeviceCurrent()) return;
  for (const auto& [mesh, b] : m_buffers) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
}

bool CMeshPainter::Ready() {
  if (!m_objects.Ready("mesh", kVertexShader, kFragmentShader)) return false;
  // A new serial means the cached names came from other GL objects, so they are dropped from the
  // map, not deleted, and rebuilt on demand.
  if (m_bufferSerial != m_objects.Serial()) {
    m_buffers.clear();
    m_bufferSerial = m_objects.Serial();
  }
  return true;
}

const CMeshPainter::SBuffers& CMeshPainter::Buffers(const CMesh& mesh) {
  auto found = m_buffers.find(&mesh);
  // Each mesh address gets its buffers once; the vertex and index data is copied into GL only on
  // this first call.
  if (found != m_buffers.end()) return found->second;
  SBuffers b;
  glGenVertexArrays(1, &b.vao);
  glGenBuffers(1, &b.vbo);
  glGenBuffers(1, &b.ibo);
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(SMeshVertex)),
               mesh.Vertices().data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint16_t)),
               mesh.Indices().data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(SMeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SMeshVertex, position)));
  glEnableVertexAttribArray(1);
  // Normals are signed bytes normalised so that 127 reads as 1.0, and colours are unsigned bytes
  // normalised so that 255 reads as 1.0. The offsets are 0, 12 and 16 in a 20-byte stride.
  glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(SMeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(SMeshVertex, colour)));
  // The vertex array is unbound before the array buffer because the element buffer binding belongs
  // to the vertex array's state and must stay recorded there.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  b.count = static_cast<int>(mesh.Indices().size());
  return m_buffers.emplace(&mesh, b).first->second;
}

void CMeshPainter::Upload(const CMesh& mesh) {
  if (Ready()) Buffers(mesh);
}

namespace {
GLenum CompareOf(uint32_t compare) {
  static constexpr GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  // The table is indexed from compare - 1; a value outside kCmpNever .. kCmpAlways falls back to
  // GL_LEQUAL.
  return compare >= kCmpNever && compare <= kCmpAlways ? kCompare[compare - 1] : GL_LEQUAL;
}

GLenum BlendOf(uint32_t factor) {
  static constexpr GLenum kFactor[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                                       GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                       GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
  // Eleven factors indexed from factor - 1; anything outside kBlendZero .. 11 becomes GL_ONE.
  return factor >= kBlendZero && factor <= 11 ? kFactor[factor - 1] : GL_ONE;
}
}  // namespace

bool CMeshPainter::Begin(const SRenderPass& pass, const SEnvironment& e) {
  m_drawn = m_shadows = 0;
  if (!Ready()) return false;
  CGLProgram& program = m_objects.Program();
  program.Use();
  const glm::mat4 viewProjection = pass.projection * pass.view;
  glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::vec4 plane = pass.clip ? pass.clipPlane : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  glUniform4fv(program.Uniform("uClipPlane"), 1, glm::value_ptr(plane));
  glUniform3fv(program.Uniform("uSunDirection"), 1, glm::value_ptr(e.sunDirection));
  glUniform3fv(program.Uniform("uSunColour"), 1, glm::value_ptr(e.sunColour));
  glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(e.ambient));
  glUniform3fv(program.Uniform("uEye"), 1, glm::value_ptr(pass.eye));
  glUniform3fv(program.Uniform("uFogColour"), 1, glm::value_ptr(e.fogColour));
  // The shader takes fog as (distance - start) * scale, clamped to 0 .. 1. Example: start 100 and
  // end 300 give scale 0.005, so a vertex 200 away is half fogged. An end not beyond the start
  // gives scale 0 and no fog.
  const float fogScale = e.fogEnd > e.fogStart ? 1.0f / (e.fogEnd - e.fogStart) : 0.0f;
  glUniform2f(program.Uniform("uFog"), e.fogStart, fogScale);
  glUniform1i(program.Uniform("uFlat"), 0);
  glUniform1i(program.Uniform("uUnlit"), pass.states.lighting ? 0 : 1);

  if (pass.states.zEnable)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthFunc(CompareOf(pass.states.zFunc));
  glDepthMask(pass.states.zWrite ? GL_TRUE : GL_FALSE);
  // Direct3D's culling names the winding that is left out: counter-clockwise is the usual back.
  if (pass.states.cullMode == kCullNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(pass.states.cullMode == kCullClockwise ? GL_FRONT : GL_BACK);
  }
  if (pass.states.stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(CompareOf(pass.states.stencilFunc), static_cast<GLint>(pass.states.stencilRef), 0xFF);
    const GLenum op = pass.states.stencilPass == kStencilReplace ? GL_REPLACE
                      : pass.states.stencilPass == kStencilZero  ? GL_ZERO
                                                                 : GL_KEEP;
    glStencilOp(GL_KEEP, GL_KEEP, op);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  // A projection that keeps depth rising away from the eye (a left-handed view), or a mirrored
  // view, turns the triangles' winding round on the screen.
  glFrontFace(glm::determinant(glm::mat3(pass.projection) * glm::mat3(pass.view)) > 0.0f ? GL_CW : GL_CCW);
  // Blending only for what is see-through: on a software renderer it doubles a pixel's cost.
  // Blending switched on for the pass blends every mesh with the pass's factors.
  m_passBlending = pass.states.alphaBlend;
  if (m_passBlending) {
    glEnable(GL_BLEND);
    // The pass's factors apply to colour only; alpha is accumulated as ONE, ONE_MINUS_SRC_ALPHA in
    // both branches.
    glBlendFuncSeparate(BlendOf(pass.states.srcBlend), BlendOf(pass.states.destBlend), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
    // Blending stays off but with ordinary alpha factors, so Draw only has to switch it on for a
    // see-through tint.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  m_blending = m_passBlending;
  if (pass.clip)
    glEnable(GL_CLIP_DISTANCE0);
  else
    glDisable(GL_CLIP_DISTANCE0);
  return true;
}

void CMeshPainter::Draw(const CMesh& mesh, const glm::mat4& model, const glm::vec4& tint) {
  const SBuffers& b = Buffers(mesh);
  CGLProgram& program = m_objects.Program();
  glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  // The inverse transpose keeps normals at right angles to surfaces under uneven scale. For scale
  // (2, 1, 1) a normal's x is halved instead of doubled, and the shader normalises it again.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4fv(program.Uniform("uTint"), 1, glm::value_ptr(tint));
  // When the pass has not switched blending on, blending follows the tint: an alpha below 1 turns
  // it on, and a later opaque tint turns it off again. m_blending mirrors GL_BLEND so that
  // repeated switches are skipped.
  if (!m_passBlending && (tint.a < 1.0f) != m_blending) {
    m_blending = tint.a < 1.0f;
    if (m_blending)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
  }
  glBindVertexArray(b.vao);
  glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_SHORT, nullptr);
  ++m_drawn;
}

void CMeshPainter::BeginShadows(const glm::vec4& colour, const glm::vec3& sun, const glm::vec4& plane) {
  // Along the light onto the plane: p - ((P . p) / (P . L)) L with P = (n, -d), L = (light, 0);
  // a light along the plane casts straight onto it.
  const glm::vec3 n = glm::length(glm::vec3(plane)) > 1e-6f ? glm::normalize(glm::vec3(plane)) : glm::vec3(0, 1, 0);
  // p is the plane scaled to a unit normal, so P . x is a point's signed distance from it; the
  // 1e-6 floor guards the division.
  const glm::vec4 p(n, -plane.w / std::max(glm::length(glm::vec3(plane)), 1e-6f));
  // The sun is used only when it points against n by more than 1e-3; otherwise the cast goes
  // straight along -n, which also keeps pl away from zero.
  const glm::vec3 d = glm::dot(n, sun) < -1e-3f ? sun : -n;
  const float pl = glm::dot(n, d);
  m_flatten = glm::mat4(1.0f);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m_flatten[c][r] -= d[r] * p[c] / pl;
  CGLProgram& program = m_objects.Program();
  glUniform1i(program.Uniform("uFlat"), 1);
  // This resets ordinary alpha blending, since Begin may have set the pass's own factors.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUniform4fv(program.Uniform("uShadowPlane"), 1, glm::value_ptr(p));
  glUniformMatrix4fv(program.Uniform("uFlatten"), 1, GL_FALSE, glm::value_ptr(m_flatten));
  glUniform4f(program.Uniform("uTint"), colour.r, colour.g, colour.b, std::clamp(colour.a, 0.0f, 1.0f));
  glEnable(GL_BLEND);
  m_blending = true;
  // Flattening can turn a triangle's winding round, so culling is off. Shadows do not write depth
  // and are pulled towards the eye so they win against the ground they lie on.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  // Each pixel darkened once, however many shadows overlap there: the stencil of the viewport
  // counts the shadowed pixels of this pass.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glEnable(GL_SCISSOR_TEST);
  // The scissor limits the stencil clear to the viewport, leaving the rest of the stencil buffer
  // untouched.
  glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  // A pixel passes only while its stencil is 0 and then becomes 1, so a later shadow over it fails
  // the test.
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}

void CMeshPainter::DrawShadow(const CMesh& mesh, const glm::mat4& model) {
  const SBuffers& b = Buffers(mesh);
  CGLProgram& program = m_objects.Program();
  // The tint, flattening and plane come from BeginShadows, so this must follow it.
  glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glBindVertexArray(b.vao);
  glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_SHORT, nullptr);
  ++m_shadows;
}

void CMeshPainter::End() { ResetDrawState(); }

}  // namespace NSkarnel
