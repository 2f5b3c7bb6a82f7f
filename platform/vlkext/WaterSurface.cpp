#include "vlkext/WaterSurface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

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
uniform int uRippleCount;  // the live ripples come first
uniform float uCalm;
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
// A parabola for the cosine: the waves need its shape, not its last digit, and it costs a
// fraction of the real one on a software renderer.
float WaveCos(float phase) {
  float t = fract(phase * 0.15915494 + 0.75) * 2.0 - 1.0;
  return 4.0 * t * (1.0 - abs(t));
}
vec2 WaveSlope(vec2 p) {
  vec2 slope = vec2(0.0);
  for (int i = 0; i < WAVES; ++i) {
    float phase = dot(uWave[i].xy, p) * uWave[i].z + uTime * uWave[i].w;
    slope += uWaveHeight[i] * WaveCos(phase) * uWave[i].xy;
  }
  return slope;
}
vec3 WaveNormal(vec2 p) {
  vec2 slope = WaveSlope(p) * uCalm;
  // A ripple is a ring running out from its point while its strength fades.
  for (int i = 0; i < uRippleCount; ++i) {
    vec2 d = p - uRipple[i].xy;
    float r = length(d);
    float ring = r - uRipple[i].z;
    if (abs(ring) < 12.0 && r > 0.001) slope += uRipple[i].w * 0.6 * WaveCos(ring * 0.5236) * (1.0 - abs(ring) / 12.0) * d / r;
  }
  return normalize(vec3(-slope.x, 1.0, -slope.y));
}
// The water's colour at a point with its normal, where nothing is mirrored, and how much of a
// mirrored picture would show there (fresnel).
vec3 WaterColour(vec3 world, vec3 n, out float fresnel) {
  vec3 toEye = normalize(uEye - world);
  float facing = max(dot(n, toEye), 0.0);
  float grazing = (1.0 - facing) * (1.0 - facing);
  fresnel = mix(uReflectivity.x, uReflectivity.y, grazing * grazing);
  vec3 body = mix(uHorizon, uDeep, sqrt(facing));
  // x to the power of the shininess, near 1 where the glints are: (1 - (1 - x) n / 4)^4.
  float g = max(1.0 - (1.0 - max(dot(reflect(uSun, n), toEye), 0.0)) * uShininess * 0.25, 0.0);
  return mix(body, uHorizon, fresnel) + uSpecular * ((g * g) * (g * g));
}
// The rim fades out, so the painted sea behind the scene takes over.
float RimAlpha(vec2 xz) {
  vec2 fromCentre = xz - uCentre;
#if SQUARE_RIM
  float rim = max(abs(fromCentre.x), abs(fromCentre.y)) / uRadius;
#else
  float rim = length(fromCentre) / uRadius;
#endif
  return uOpacity * (1.0 - smoothstep(uFade.x, uFade.y, rim));
}
)";

const char* const kVertexShader = R"(
layout(location = 0) in vec2 aPlane;
uniform mat4 uViewProjection;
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
  float fresnel;
  vec3 colour = WaterColour(vWorld, n, fresnel);
#if MIRROR
  vec4 picture = texture(uReflection, r.xy / r.w + n.xz * uDistortion);
  colour += fresnel * picture.a * (picture.rgb - uHorizon);
#endif
  fColour = vec4(colour, RimAlpha(vWorld.xz));
}
)";

// The cheap water of the low and normal detail: everything is worked out at the vertices of a
// grid laid over the part of the plane the camera sees, and a pixel only takes the blend (and
// the mirrored picture when there is one). The waves a cell is too short for fade out; a ripple
// shows as a ring of lighter water, its crests being finer than the grid.
const char* const kCheapVertexShader = R"(
layout(location = 0) in vec2 aPlane;
uniform mat4 uViewProjection;
uniform vec4 uPatch;
uniform float uRingWidth;
out vec4 vColour;
out vec4 vReflection;
out vec3 vMirror;
void main() {
  vec4 world = vec4(uPatch.x + aPlane.x * uPatch.z, 0.0, uPatch.y + aPlane.y * uPatch.w, 1.0);
  vec2 slope = WaveSlope(world.xz);
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  float foam = 0.0;
  for (int i = 0; i < uRippleCount; ++i) {
    float ring = abs(length(world.xz - uRipple[i].xy) - uRipple[i].z);
    foam += uRipple[i].w * max(1.0 - ring / uRingWidth, 0.0);
  }
  float fresnel;
  vec3 colour = WaterColour(world.xyz, n, fresnel) + uSpecular * 0.35 * min(foam, 1.0);
  vColour = vec4(colour, RimAlpha(world.xz));
  vReflection = uTextureMatrix * world;
  vMirror = vec3(n.xz * uDistortion, fresnel);
  gl_Position = uViewProjection * world;
}
)";

const char* const kCheapFragmentShader = R"(
in vec4 vColour;
in vec4 vReflection;
in vec3 vMirror;
uniform sampler2D uReflection;
out vec4 fColour;
void main() {
#if MIRROR
  vec4 picture = texture(uReflection, vReflection.xy / vReflection.w + vMirror.xy);
  fColour = vec4(vColour.rgb + vMirror.z * picture.a * (picture.rgb - uHorizon), vColour.a);
#else
  fColour = vColour;
#endif
}
)";

// The cheap grid's cells a side, whatever the set-up's grid: the camera's part of the plane is
// about 1000 units across at the normal zoom, so a cell is about 32 units there. On the
// software renderer every triangle has a cost of its own: 80 cells a side cost more than all
// the water's pixels.
constexpr int kPatchCells = 32;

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
    m_vertexSource[2 + mirror] = Source(kCheapVertexShader, true, mirror != 0, m_settings.waveCount, m_settings.squareRim);
    m_fragmentSource[2 + mirror] = Source(kCheapFragmentShader, true, mirror != 0, m_settings.waveCount, m_settings.squareRim);
  }
  m_cheap = !m_perVertex && std::max(m_gridWidth, m_gridHeight) < kFineGrid;
  m_time = 0;
  m_reflection = 0;
  m_uploaded = m_patchUploaded = 0;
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

namespace {
// The corner of the part of the plane (height 0) the pass sees, and its size; false when the
// camera sees past the horizon (or nothing of the plane), where the caller takes the whole plane.
bool Footprint(const glm::mat4& viewProjection, glm::vec2& low, glm::vec2& high) {
  const glm::mat4 toScene = glm::inverse(viewProjection);
  low = glm::vec2(std::numeric_limits<float>::max());
  high = -low;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      const glm::vec4 nearH = toScene * glm::vec4(x, y, -1.0f, 1.0f), farH = toScene * glm::vec4(x, y, 1.0f, 1.0f);
      if (nearH.w == 0.0f || farH.w == 0.0f) return false;
      const glm::vec3 a = glm::vec3(nearH) / nearH.w, b = glm::vec3(farH) / farH.w;
      // The corner's ray must cross the plane between the near and the far end.
      if ((a.y > 0.0f) == (b.y > 0.0f) || a.y == b.y) return false;
      const glm::vec3 at = a + (b - a) * (a.y / (a.y - b.y));
      if (!std::isfinite(at.x) || !std::isfinite(at.z)) return false;
      low = glm::min(low, glm::vec2(at.x, at.z));
      high = glm::max(high, glm::vec2(at.x, at.z));
    }
  return true;
}
}  // namespace

bool CWaterSurface::Cheap() const { return m_cheap && !m_detail; }

bool CWaterSurface::Patch(const glm::mat4& viewProjection, glm::vec2& low, glm::vec2& high, bool& inside) const {
  low = m_centre - glm::vec2(m_size * 0.5f);
  high = m_centre + glm::vec2(m_size * 0.5f);
  inside = false;
  glm::vec2 seenLow, seenHigh;
  if (!Footprint(viewProjection, seenLow, seenHigh)) return false;
  const glm::vec2 margin = (seenHigh - seenLow) / static_cast<float>(kPatchCells);
  const glm::vec2 wantLow = seenLow - margin, wantHigh = seenHigh + margin;
  inside = wantLow.x >= low.x && wantLow.y >= low.y && wantHigh.x <= high.x && wantHigh.y <= high.y;
  low = glm::max(low, wantLow);
  high = glm::min(high, wantHigh);
  return true;
}

bool CWaterSurface::Opaque(const glm::vec2& low, const glm::vec2& high) const {
  return m_settings.opacity >= 1.0f && Rim(low, high) < m_settings.fadeStart;
}

bool CWaterSurface::CoversView() const {
  // Only the cheap water knows the part of the plane it draws; the camera must see nothing but
  // the plane, and that part must be within the plane and off its fading rim.
  if (!m_active || !m_renderer3D || !Cheap()) return false;
  const glm::mat4 viewProjection =
      m_renderer3D->GetTransform(NSkarnel::kTransformProjection) * m_renderer3D->GetTransform(NSkarnel::kTransformView);
  glm::vec2 low, high;
  bool inside = false;
  return Patch(viewProjection, low, high, inside) && inside && high.x > low.x && high.y > low.y && Opaque(low, high);
}

float CWaterSurface::Rim(const glm::vec2& low, const glm::vec2& high) const {
  // The rim's measure is largest at a corner of the rectangle.
  float rim = 0.0f;
  for (float x : {low.x, high.x})
    for (float z : {low.y, high.y}) {
      const glm::vec2 d = glm::vec2(x, z) - m_centre;
      rim = std::max(rim, m_settings.squareRim ? std::max(std::fabs(d.x), std::fabs(d.y)) : glm::length(d));
    }
  return rim / (m_size * 0.5f);
}

void CWaterSurface::Draw(const NSkarnel::SRenderPass& pass) {
  // The water is the mirror itself: it has no place in the mirrored picture.
  if (!m_active || (pass.flags & NSkarnel::kPassReflection)) return;
  const int mirror = m_reflection != 0 ? 1 : 0;
  const bool cheap = Cheap();
  const glm::mat4 viewProjection = pass.projection * pass.view;
  // The cheap grid covers what the camera sees of the plane, a cell more all round.
  glm::vec2 low(m_centre - glm::vec2(m_size * 0.5f)), high(m_centre + glm::vec2(m_size * 0.5f));
  bool inside = false;
  if (cheap && Patch(viewProjection, low, high, inside) && !(high.x > low.x && high.y > low.y)) return;
  NSkarnel::CDeviceObjects& objects = m_objects[(cheap ? 2 : 0) + mirror];
  const int program = (cheap ? 2 : 0) + mirror;
  if (!objects.Ready("water", m_vertexSource[program].c_str(), m_fragmentSource[program].c_str())) return;
  // A grid's buffers live with the first set of objects of its way of drawing.
  NSkarnel::CDeviceObjects& grid = m_objects[cheap ? 2 : 0];
  if (!grid.Ready("water", m_vertexSource[cheap ? 2 : 0].c_str(), m_fragmentSource[cheap ? 2 : 0].c_str())) return;
  grid.BindArrays();
  uint32_t& uploaded = cheap ? m_patchUploaded : m_uploaded;
  if (uploaded != grid.Serial()) {
    // The set-up's grid over the plane, or the cheap grid over the unit square (the vertex
    // shader stretches it over the part the camera sees).
    const int w = cheap ? kPatchCells : m_gridWidth, h = cheap ? kPatchCells : m_gridHeight;
    const float scale = cheap ? 1.0f : m_size, offset = cheap ? 0.0f : 0.5f;
    std::vector<float> plane;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= h; ++z)
      for (int x = 0; x <= w; ++x) {
        plane.push_back((static_cast<float>(x) / static_cast<float>(w) - offset) * scale);
        plane.push_back((static_cast<float>(z) / static_cast<float>(h) - offset) * scale);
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
    (cheap ? m_patchIndexCount : m_indexCount) = static_cast<int>(indices.size());
    uploaded = grid.Serial();
  }

  NSkarnel::CGLProgram& p = objects.Program();
  p.Use();
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(p.Uniform("uTextureMatrix"), 1, GL_FALSE, glm::value_ptr(m_textureMatrix));
  if (cheap) {
    glUniform4f(p.Uniform("uPatch"), low.x, low.y, high.x - low.x, high.y - low.y);
    // A wave fades out as its crests come nearer than two cells of the grid, where the
    // vertices could no longer follow it.
    const float cell = std::max(high.x - low.x, high.y - low.y) / static_cast<float>(kPatchCells);
    glm::vec4 waves[SWaterSettings::kMaxWaves];
    float heights[SWaterSettings::kMaxWaves] = {};
    for (int i = 0; i < m_settings.waveCount; ++i) {
      const SWave& w = m_settings.waves[i];
      const float k = 6.2831853f / w.length;
      waves[i] = glm::vec4(w.direction, k, k * w.speed);
      heights[i] = w.height * std::clamp(w.length / cell * 0.5f - 1.0f, 0.0f, 1.0f);
    }
    if (m_settings.waveCount > 0) {
      glUniform4fv(p.Uniform("uWave"), m_settings.waveCount, glm::value_ptr(waves[0]));
      glUniform1fv(p.Uniform("uWaveHeight"), m_settings.waveCount, heights);
    }
    // A ripple's ring is as wide as the grid needs to show it: 12 units, or a cell and a half.
    glUniform1f(p.Uniform("uRingWidth"), std::max(12.0f, 1.5f * cell));
  } else {
    const glm::vec4 clip = pass.clip ? pass.clipPlane : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glUniform4fv(p.Uniform("uClipPlane"), 1, glm::value_ptr(clip));
    if (m_waveCount > 0) {
      glUniform4fv(p.Uniform("uWave"), m_waveCount, glm::value_ptr(m_waves[0]));
      glUniform1fv(p.Uniform("uWaveHeight"), m_waveCount, m_heights);
    }
    // Without the detail switch the sea lies calm: only the ripples move it.
    glUniform1f(p.Uniform("uCalm"), m_detail ? 1.0f : 0.0f);
  }
  // Seconds, wrapped so that the phases keep their precision in a long session.
  glUniform1f(p.Uniform("uTime"), static_cast<float>(m_time % 3600000u) / 1000.0f);
  // Only the live ripples go to the programs, so that no vertex or pixel loops over free slots.
  glm::vec4 live[kRipples];
  int liveCount = 0;
  for (const glm::vec4& r : m_ripples)
    if (r.w > 0.0f) live[liveCount++] = r;
  if (liveCount > 0) glUniform4fv(p.Uniform("uRipple"), liveCount, glm::value_ptr(live[0]));
  glUniform1i(p.Uniform("uRippleCount"), liveCount);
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
  // Opaque water whose drawn part keeps off the fading rim covers what lies behind it:
  // without blending a pixel costs less on a software renderer.
  if (cheap && Opaque(low, high))
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (pass.clip && !cheap) glEnable(GL_CLIP_DISTANCE0);
  glDrawElements(GL_TRIANGLES, cheap ? m_patchIndexCount : m_indexCount, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  NSkarnel::ResetDrawState();
}

}  // namespace NVlkExt
