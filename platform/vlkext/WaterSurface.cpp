#include "vlkext/WaterSurface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Files.h"
#include "skarnel/Scene.h"

namespace NVlkExt {
namespace {
// The waves' slope at a point of the plane, shared by the per-vertex and per-pixel paths.
const std::string kWaves = R"(uniform int uPerVertex;
uniform int uWaveCount;
uniform vec4 uWave[4];
uniform float uWaveHeight[4];
uniform float uTime;
uniform mat4 uTextureMatrix;
vec3 WaveNormal(vec2 p) {
  vec2 slope = vec2(0.0);
  for (int i = 0; i < uWaveCount; ++i) {
    float phase = dot(uWave[i].xy, p) * uWave[i].z + uTime * uWave[i].w;
    slope += uWaveHeight[i] * cos(phase) * uWave[i].xy;
  }
  return normalize(vec3(-slope.x, 1.0, -slope.y));
}
)";

const std::string kVertexShader = "#version 330 core\n" + kWaves + R"(
layout(location = 0) in vec2 aPlane;
uniform mat4 uViewProjection;
uniform vec4 uClipPlane;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vReflection;
void main() {
  vec4 world = vec4(aPlane.x, 0.0, aPlane.y, 1.0);
  vWorld = world.xyz;
  vNormal = uPerVertex != 0 ? WaveNormal(aPlane) : vec3(0.0, 1.0, 0.0);
  vReflection = uTextureMatrix * world;
  gl_ClipDistance[0] = dot(world, uClipPlane);
  gl_Position = uViewProjection * world;
}
)";

const std::string kFragmentShader = "#version 330 core\n" + kWaves + R"(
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
uniform int uHasReflection;
uniform sampler2D uReflection;
out vec4 fColour;
void main() {
  vec3 n = uPerVertex != 0 ? normalize(vNormal) : WaveNormal(vWorld.xz);
  vec3 toEye = normalize(uEye - vWorld);
  float facing = max(dot(n, toEye), 0.0);
  float grazing = (1.0 - facing) * (1.0 - facing);
  float fresnel = mix(uReflectivity.x, uReflectivity.y, grazing * grazing);
  vec3 body = mix(uHorizon, uDeep, sqrt(facing));
  vec3 mirrored = uHorizon;
  if (uHasReflection != 0) {
    vec4 r = uPerVertex != 0 ? vReflection : uTextureMatrix * vec4(vWorld, 1.0);
    vec2 at = r.xy / r.w + n.xz * uDistortion;
    vec4 picture = texture(uReflection, at);
    mirrored = mix(uHorizon, picture.rgb, picture.a);
  }
  vec3 colour = mix(body, mirrored, fresnel);
  float glint = pow(max(dot(reflect(uSun, n), toEye), 0.0), uShininess);
  colour += uSpecular * glint;
  float rim = length(vWorld.xz) / uRadius;
  float alpha = uOpacity * (1.0 - smoothstep(uFade.x, uFade.y, rim));
  fColour = vec4(colour, alpha);
}
)";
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
  m_time = 0;
  m_reflection = 0;
  m_uploaded = 0;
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

void CWaterSurface::Release() {
  if (m_active && m_scene) m_scene->DetachDrawable(this);
  m_active = false;
  m_reflection = 0;
  m_objects.Release();
}

void CWaterSurface::Draw(const NSkarnel::SRenderPass& pass) {
  // The water is the mirror itself: it has no place in the mirrored picture.
  if (!m_active || (pass.flags & NSkarnel::kPassReflection)) return;
  if (!m_objects.Ready("water", kVertexShader.c_str(), kFragmentShader.c_str())) return;
  m_objects.BindArrays();
  if (m_uploaded != m_objects.Serial()) {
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
    m_uploaded = m_objects.Serial();
  }

  NSkarnel::CGLProgram& p = m_objects.Program();
  p.Use();
  const glm::mat4 viewProjection = pass.projection * pass.view;
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(p.Uniform("uTextureMatrix"), 1, GL_FALSE, glm::value_ptr(m_textureMatrix));
  const glm::vec4 clip = pass.clip ? pass.clipPlane : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  glUniform4fv(p.Uniform("uClipPlane"), 1, glm::value_ptr(clip));
  glUniform1i(p.Uniform("uPerVertex"), m_perVertex ? 1 : 0);
  // Per vertex only waves of two cells or more show; shorter ones would flicker between vertices.
  const float cell = m_size / static_cast<float>(std::max(m_gridWidth, m_gridHeight));
  glm::vec4 waves[SWaterSettings::kMaxWaves];
  float heights[SWaterSettings::kMaxWaves];
  int count = 0;
  for (int i = 0; i < m_settings.waveCount; ++i) {
    const SWave& w = m_settings.waves[i];
    if (m_perVertex && w.length < 2.0f * cell) continue;
    const float k = 6.2831853f / w.length;
    waves[count] = glm::vec4(w.direction, k, k * w.speed);
    heights[count++] = w.height;
  }
  glUniform1i(p.Uniform("uWaveCount"), count);
  if (count > 0) {
    glUniform4fv(p.Uniform("uWave"), count, glm::value_ptr(waves[0]));
    glUniform1fv(p.Uniform("uWaveHeight"), count, heights);
  }
  // Seconds, wrapped so that the phases keep their precision in a long session.
  glUniform1f(p.Uniform("uTime"), static_cast<float>(m_time % 3600000u) / 1000.0f);
  glUniform3fv(p.Uniform("uEye"), 1, glm::value_ptr(pass.eye));
  glUniform3fv(p.Uniform("uDeep"), 1, glm::value_ptr(m_settings.deepColour));
  glUniform3fv(p.Uniform("uHorizon"), 1, glm::value_ptr(m_settings.horizonColour));
  glUniform3fv(p.Uniform("uSpecular"), 1, glm::value_ptr(m_settings.specularColour));
  glUniform3fv(p.Uniform("uSun"), 1, glm::value_ptr(m_settings.sunDirection));
  glUniform1f(p.Uniform("uShininess"), m_settings.shininess);
  glUniform2f(p.Uniform("uReflectivity"), m_settings.reflectivityMin, m_settings.reflectivityMax);
  glUniform1f(p.Uniform("uDistortion"), m_settings.distortion);
  glUniform1f(p.Uniform("uOpacity"), m_settings.opacity);
  glUniform2f(p.Uniform("uFade"), m_settings.fadeStart, m_settings.fadeEnd);
  glUniform1f(p.Uniform("uRadius"), m_size * 0.5f);
  glUniform1i(p.Uniform("uHasReflection"), m_reflection ? 1 : 0);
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
