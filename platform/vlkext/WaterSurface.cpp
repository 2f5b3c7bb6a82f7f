#include "vlkext/WaterSurface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Files.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"

namespace NVlkExt {
namespace {
// The program is made for the set-up's way of working (per vertex or per pixel, and how many
// waves) and for drawing with or without a mirrored picture, so that no pixel pays for a
// choice at run time: on a software renderer the water is most of a frame's work.
const char* const kWaves = R"(uniform vec4 uWave[WAVES + 1];
uniform float uWaveHeight[WAVES + 1];
uniform float uTime;
uniform mat4 uTextureMatrix;
uniform vec4 uRipple[RIPPLES];
uniform float uCalm;
// A parabola for the cosine: the waves need its shape, not its last digit, and it costs a
// fraction of the real one on a software renderer.
float WaveCos(float phase) {
  float t = fract(phase * 0.15915494 + 0.75) * 2.0 - 1.0;
  return 4.0 * t * (1.0 - abs(t));
}
vec3 WaveNormal(vec2 p) {
  vec2 slope = vec2(0.0);
  for (int i = 0; i < WAVES; ++i) {
    float phase = dot(uWave[i].xy, p) * uWave[i].z + uTime * uWave[i].w;
    slope += uWaveHeight[i] * WaveCos(phase) * uWave[i].xy;
  }
  slope *= uCalm;
  // A ripple is a ring running out from its point while its strength fades.
  for (int i = 0; i < RIPPLES; ++i) {
    if (uRipple[i].w <= 0.0) continue;
    vec2 d = p - uRipple[i].xy;
    float r = length(d);
    float ring = r - uRipple[i].z;
    if (abs(ring) < 12.0 && r > 0.001) slope += uRipple[i].w * 0.6 * WaveCos(ring * 0.5236) * (1.0 - abs(ring) / 12.0) * d / r;
  }
  return normalize(vec3(-slope.x, 1.0, -slope.y));
}
)";

const char* const kVertexShader = R"(
layout(location = 0) in vec2 aPlane;
uniform mat4 uViewProjection;
uniform vec2 uCentre;
uniform vec4 uClipPlane;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vReflection;
void main() {
  vec4 world = vec4(aPlane.x + uCentre.x, 0.0, aPlane.y + uCentre.y, 1.0);
  vWorld = world.xyz;
#if PER_VERTEX
  vNormal = WaveNormal(world.xz);
#else
  vNormal = vec3(0.0, 1.0, 0.0);
#endif
  vReflection = uTextureMatrix * world;
  gl_ClipDistance[0] = dot(world, uClipPlane);
  gl_Position = uViewProjection * world;
}
)";

const char* const kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vReflection;
uniform vec3 uEye;
uniform vec3 uDeep;
uniform vec3 uHorizon;
uniform vec3 uSpecular;
uniform vec3 uSun;
uniform float uShininess;
uniform vec2 uReflectivity;
uniform float uDistortion;
uniform float uOpacity;
uniform vec2 uFade;
uniform float uRadius;
uniform vec2 uCentre;
uniform sampler2D uReflection;
out vec4 fColour;
void main() {
#if PER_VERTEX
  vec3 n = normalize(vNormal);
  vec4 r = vReflection;
#else
  vec3 n = WaveNormal(vWorld.xz);
  vec4 r = uTextureMatrix * vec4(vWorld, 1.0);
#endif
  vec3 toEye = normalize(uEye - vWorld);
  float facing = max(dot(n, toEye), 0.0);
  float grazing = (1.0 - facing) * (1.0 - facing);
  float fresnel = mix(uReflectivity.x, uReflectivity.y, grazing * grazing);
  vec3 body = mix(uHorizon, uDeep, sqrt(facing));
#if MIRROR
  vec4 picture = texture(uReflection, r.xy / r.w + n.xz * uDistortion);
  vec3 mirrored = mix(uHorizon, picture.rgb, picture.a);
#else
  vec3 mirrored = uHorizon;
#endif
  vec3 colour = mix(body, mirrored, fresnel);
  // x to the power of the shininess, near 1 where the glints are: (1 - (1 - x) n / 4)^4.
  float g = max(1.0 - (1.0 - max(dot(reflect(uSun, n), toEye), 0.0)) * uShininess * 0.25, 0.0);
  float glint = (g * g) * (g * g);
  colour += uSpecular * glint;
  vec2 fromCentre = vWorld.xz - uCentre;
#if SQUARE_RIM
  float rim = max(abs(fromCentre.x), abs(fromCentre.y)) / uRadius;
#else
  float rim = length(fromCentre) / uRadius;
#endif
  fColour = vec4(colour, uOpacity * (1.0 - smoothstep(uFade.x, uFade.y, rim)));
}
)";

std::string Source(const char* body, bool perVertex, bool mirror, int waves, bool squareRim) {
  return "#version 330 core\n#define SQUARE_RIM " + std::to_string(squareRim ? 1 : 0) + "\n#define PER_VERTEX " +
         std::to_string(perVertex ? 1 : 0) + "\n#define MIRROR " +
         std::to_string(mirror ? 1 : 0) + "\n#define WAVES " + std::to_string(waves) + "\n#define RIPPLES " + std::to_string(IWaterSurface::kRipples) + "\n" +
         kWaves + body;
}
}  // namespace

bool CWaterSurface::Setup(float size, int gridWidth, int gridHeight, const char* settingsFile, int flag) {
  Release();
  const std::string file = settingsFile ? settingsFile : "";
  if (!(size > 0.01f && size < 100000.0f) || gridWidth < 1 || gridWidth > kMaxGrid || gridHeight < 1 ||
      gridHeight > kMaxGrid || file.empty() || !m_scene) {
    NKestrand::Log().Printf(0, "VlkExt: water set-up refused (size %g, grid %d x %d, file \"%s\")\n", double(size),
                            gridWidth, gridHeight, file.c_str());
    return false;
  }
  std::string text, error;
  if (!NSkarnel::ReadDataFile(file, text)) {
    NKestrand::Log().Printf(0, "VlkExt: %s: file not found\n", file.c_str());
    return false;
  }
  SWaterSettings settings;
  if (!settings.Parse(file, text, &error)) {
    NKestrand::Log().Printf(0, "VlkExt: %s\n", error.c_str());
    return false;
  }
  if (!*m_scene->GetCurrentSceneName()) {
    NKestrand::Log().Printf(0, "VlkExt: water set-up without a current scene\n");
    return false;
  }
  m_settings = settings;
  m_size = size;
  m_gridWidth = gridWidth;
  m_gridHeight = gridHeight;
  m_perVertex = flag != 0;
  // Per vertex only waves of two cells or more show; shorter ones would flicker between vertices.
  const float cell = m_size / static_cast<float>(std::max(m_gridWidth, m_gridHeight));
  m_waveCount = 0;
  for (int i = 0; i < m_settings.waveCount; ++i) {
    const SWave& w = m_settings.waves[i];
    if (m_perVertex && w.length < 2.0f * cell) continue;
    const float k = 6.2831853f / w.length;
    m_waves[m_waveCount] = glm::vec4(w.direction, k, k * w.speed);
    m_heights[m_waveCount++] = w.height;
  }
  for (int mirror = 0; mirror < 2; ++mirror) {
    m_vertexSource[mirror] = Source(kVertexShader, m_perVertex, mirror != 0, m_waveCount, m_settings.squareRim);
    m_fragmentSource[mirror] = Source(kFragmentShader, m_perVertex, mirror != 0, m_waveCount, m_settings.squareRim);
  }
  m_time = 0;
  m_reflection = 0;
  m_uploaded = 0;
  m_detail = true;
  m_colour = glm::vec3(1.0f);
  m_centre = glm::vec2(0.0f);
  for (glm::vec4& r : m_ripples) r = glm::vec4(0.0f);
  m_scene->AttachDrawable(this);
  m_active = true;
  return true;
}

void CWaterSurface::Step() {
  if (m_active) m_time += kStepMilliseconds;
}

void CWaterSurface::SetReflection(uint32_t texture, const glm::mat4& textureMatrix) {
  m_reflection = texture;
  m_textureMatrix = textureMatrix;
}

void CWaterSurface::SetDetail(bool on) { m_detail = on; }

void CWaterSurface::SetCentre(float x, float z) {
  if (std::isfinite(x) && std::isfinite(z) && std::fabs(x) <= 100000.0f && std::fabs(z) <= 100000.0f) m_centre = glm::vec2(x, z);
}

void CWaterSurface::SetColour(float red, float green, float blue) {
  // A colour beyond 0 .. 4 is no tint the settings could mean; it keeps the file's colours.
  const auto ok = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 4.0f; };
  m_colour = ok(red) && ok(green) && ok(blue) ? glm::vec3(red, green, blue) : glm::vec3(1.0f);
}

void CWaterSurface::SetRipple(int slot, float x, float y, float z, float strength) {
  if (slot < 0 || slot >= kRipples || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(strength)) return;
  (void)y;  // the plane lies at height 0
  // The ring runs out as the strength fades from its start: 8 units at full strength, 40 at none.
  const float s = std::clamp(strength, 0.0f, 1.0f);
  m_ripples[slot] = strength > 0.0f ? glm::vec4(x, z, 8.0f + 32.0f * (1.0f - s), s) : glm::vec4(0.0f);
}

void CWaterSurface::Render() {
  if (!m_active || !m_renderer3D) return;
  NSkarnel::SRenderPass pass;
  pass.view = m_renderer3D->GetTransform(NSkarnel::kTransformView);
  pass.projection = m_renderer3D->GetTransform(NSkarnel::kTransformProjection);
  pass.eye = glm::vec3(glm::inverse(pass.view)[3]);
  pass.flags = m_renderer3D->GetPassFlags();
  Draw(pass);
}

void CWaterSurface::Release() {
  if (m_active && m_scene) m_scene->DetachDrawable(this);
  m_active = false;
  m_reflection = 0;
  for (NSkarnel::CDeviceObjects& objects : m_objects) objects.Release();
}

void CWaterSurface::Draw(const NSkarnel::SRenderPass& pass) {
  // The water is the mirror itself: it has no place in the mirrored picture.
  if (!m_active || (pass.flags & NSkarnel::kPassReflection)) return;
  const int mirror = m_reflection != 0 ? 1 : 0;
  NSkarnel::CDeviceObjects& objects = m_objects[mirror];
  if (!objects.Ready("water", m_vertexSource[mirror].c_str(), m_fragmentSource[mirror].c_str())) return;
  // The plane's buffers live with the first set of objects, whichever program draws.
  if (!m_objects[0].Ready("water", m_vertexSource[0].c_str(), m_fragmentSource[0].c_str())) return;
  m_objects[0].BindArrays();
  if (m_uploaded != m_objects[0].Serial()) {
    std::vector<float> plane;
    std::vector<uint32_t> indices;
    const int w = m_gridWidth, h = m_gridHeight;
    for (int z = 0; z <= h; ++z)
      for (int x = 0; x <= w; ++x) {
        plane.push_back((static_cast<float>(x) / static_cast<float>(w) - 0.5f) * m_size);
        plane.push_back((static_cast<float>(z) / static_cast<float>(h) - 0.5f) * m_size);
      }
    for (int z = 0; z < h; ++z)
      for (int x = 0; x < w; ++x) {
        const uint32_t a = static_cast<uint32_t>(z * (w + 1) + x), b = a + 1, c = a + static_cast<uint32_t>(w + 1),
                       d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plane.size() * sizeof(float)), plane.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    m_indexCount = static_cast<int>(indices.size());
    m_uploaded = m_objects[0].Serial();
  }

  NSkarnel::CGLProgram& p = objects.Program();
  p.Use();
  const glm::mat4 viewProjection = pass.projection * pass.view;
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(p.Uniform("uTextureMatrix"), 1, GL_FALSE, glm::value_ptr(m_textureMatrix));
  const glm::vec4 clip = pass.clip ? pass.clipPlane : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  glUniform4fv(p.Uniform("uClipPlane"), 1, glm::value_ptr(clip));
  if (m_waveCount > 0) {
    glUniform4fv(p.Uniform("uWave"), m_waveCount, glm::value_ptr(m_waves[0]));
    glUniform1fv(p.Uniform("uWaveHeight"), m_waveCount, m_heights);
  }
  // Seconds, wrapped so that the phases keep their precision in a long session.
  glUniform1f(p.Uniform("uTime"), static_cast<float>(m_time % 3600000u) / 1000.0f);
  // Without the detail switch the sea lies calm: only the ripples move it.
  glUniform1f(p.Uniform("uCalm"), m_detail ? 1.0f : 0.0f);
  glUniform4fv(p.Uniform("uRipple"), kRipples, glm::value_ptr(m_ripples[0]));
  glUniform3fv(p.Uniform("uEye"), 1, glm::value_ptr(pass.eye));
  const glm::vec3 deep = m_settings.deepColour * m_colour, horizon = m_settings.horizonColour * m_colour;
  glUniform3fv(p.Uniform("uDeep"), 1, glm::value_ptr(deep));
  glUniform3fv(p.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
  glUniform3fv(p.Uniform("uSpecular"), 1, glm::value_ptr(m_settings.specularColour));
  glUniform3fv(p.Uniform("uSun"), 1, glm::value_ptr(m_settings.sunDirection));
  glUniform1f(p.Uniform("uShininess"), m_settings.shininess);
  glUniform2f(p.Uniform("uReflectivity"), m_settings.reflectivityMin, m_settings.reflectivityMax);
  glUniform1f(p.Uniform("uDistortion"), m_settings.distortion);
  glUniform1f(p.Uniform("uOpacity"), m_settings.opacity);
  glUniform2f(p.Uniform("uFade"), m_settings.fadeStart, m_settings.fadeEnd);
  glUniform1f(p.Uniform("uRadius"), m_size * 0.5f);
  glUniform2fv(p.Uniform("uCentre"), 1, glm::value_ptr(m_centre));
  glUniform1i(p.Uniform("uReflection"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_reflection);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (pass.clip) glEnable(GL_CLIP_DISTANCE0);
  glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  NSkarnel::ResetDrawState();
}

}  // namespace NVlkExt
