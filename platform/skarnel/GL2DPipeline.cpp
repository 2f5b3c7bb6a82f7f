/*
 * Turns a 2D batch of vertices, indices and runs into OpenGL draw calls. Each pass, Draw first
 * deletes the device copies of released textures. It then asks Prepare, for each run, which device
 * texture to use: an atlas page, the texture's own copy, a render target or the white texture. It
 * rewrites the run's texture coordinates into that texture's space, merges neighbouring runs into
 * calls and gives each call a fragment program built for its kind. Ready must succeed before
 * anything is drawn; when the device serial changes it forgets the atlas and the white texture
 * made on the old device. Release deletes what lives on the running device and forgets the rest.
 */
#include "skarnel/GL2DPipeline.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

#include "skarnel/DrawContext.h"
#include "skarnel/RenderTarget.h"

namespace NSkarnel {
namespace {
// Positions come in viewport pixels with y growing downwards, and uScale is 2/width and 2/height.
// So x runs from 0..width to -1..1 and y from 0..height to 1..-1. Example at width 800: x 400
// gives 400 * 0.0025 - 1 = 0.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
layout(location = 3) in uint aMode;
layout(location = 4) in float aDepth;
layout(location = 5) in vec2 aUV2;
uniform vec2 uScale;
out vec2 vUV;
out vec2 vUV2;
out vec4 vColour;
flat out uint vMode;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, aDepth, 1.0);
  vUV = aUV;
  vUV2 = aUV2;
  vColour = aColour;
  vMode = aMode;
}
)";

// One source for every kind of call; a call whose triangles all draw the same way gets a
// program with only that way compiled in. The software renderer runs every branch of a shader
// under a mask, so the general program costs the sum of all ways on each pixel.
const char* kFragmentShader = R"(
in vec2 vUV;
in vec2 vUV2;
in vec4 vColour;
flat in uint vMode;
uniform sampler2D uTexture;
uniform sampler2D uStage1;
out vec4 oColour;
void TwoStage() {
  // Two stages: the repeating detail gives the colour, the coverage of stage 0 the alpha.
  vec4 t0 = textureLod(uTexture, vUV, 0.0);
  vec4 t1 = texture(uStage1, vUV2);
  oColour = vec4(t1.rgb * vColour.rgb, t0.a * t1.a * vColour.a);
}
void Textured(bool nearest) {
  vec4 t;
  if (nearest) {
    ivec2 size = textureSize(uTexture, 0);
    t = texelFetch(uTexture, clamp(ivec2(floor(vUV * vec2(size))), ivec2(0), size - 1), 0);
  } else {
    t = textureLod(uTexture, vUV, 0.0);
  }
  bool modulate = (vMode & 4u) != 0u;
  vec3 rgb = (vMode & 1u) != 0u ? (modulate ? t.rgb * vColour.rgb : t.rgb) : vColour.rgb;
  float a = (vMode & 2u) != 0u ? (modulate ? t.a * vColour.a : t.a) : vColour.a;
  if ((vMode & 32u) != 0u && (vMode & 2u) == 0u) a *= t.a;
  if ((vMode & 128u) != 0u && t.a * 255.0 <= float((vMode >> 8u) & 255u) + 0.5) discard;
  oColour = vec4(rgb, a);
}
void main() {
#if KIND == 1
  TwoStage();
#elif KIND == 2
  oColour = vColour;
#elif KIND == 3
  Textured(false);
#elif KIND == 4
  Textured(true);
#else
  if ((vMode & 64u) != 0u) {
    TwoStage();
  } else if ((vMode & 3u) == 0u) {
    oColour = vColour;
  } else {
    Textured((vMode & 16u) != 0u);
  }
#endif
  // A sprite's clear texels neither show nor hide what lies behind them.
  if ((vMode & 8u) != 0u && oColour.a < 0.5 / 255.0) discard;
}
)";

// The program kind of a vertex's mode (the KIND above; 0 is the general one).
uint32_t KindOf(uint32_t mode) {
  // The tests follow the order of the general program's branches. Two-stage wins over everything
  // else. With neither colour bit nor alpha bit set (the low two bits) the kind is plain colour.
  // Otherwise the nearest flag chooses between an exact texel fetch and filtered sampling.
  if (mode & kModeTwoStage) return 1;
  if ((mode & 3u) == 0) return 2;
  return (mode & kModeNearest) ? 4 : 3;
}

// GLSL needs the #version line first, so the KIND define goes after it and before the shared
// source. KIND 0 matches no #if and compiles the general branch.
std::string FragmentSource(uint32_t kind) {
  return "#version 330 core\n#define KIND " + std::to_string(kind) + "\n" + kFragmentShader;
}

// Colour always blends with source alpha. Alpha differs by value: 2 and 7 keep the destination
// alpha (zero times source plus one times destination), while every other value except 0 blends
// alpha the same way as colour.
void ApplyBlend(uint32_t blend) {
  switch (blend) {
    case 0: glDisable(GL_BLEND); break;
    case 2:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case 7:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      break;
    default:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}
}  // namespace

// The general source is built once per process. A changed serial means the objects were made anew
// on another device, so the pages and the white texture belong to a device that is gone. Abandon
// forgets them without any GL call, and m_white is zeroed so the block below makes it again.
bool CGL2DPipeline::Ready() {
  static const std::string general = FragmentSource(0);
  if (!m_objects.Ready("2D", kVertexShader, general.c_str())) return false;
  if (m_serial != m_objects.Serial()) {
    // A new device: what was made on the old one went with it.
    m_atlas.Abandon();
    m_white = 0;
    m_serial = m_objects.Serial();
  }
  if (!m_objects.HasArrays()) {
    // The layout is set only on a new arrays object. Its buffer capacities are zeroed with it, so
    // the next pass sizes the stores anew.
    m_objects.BindArrays();
    m_vboCapacity = m_iboCapacity = 0;
    const GLsizei stride = sizeof(SVertex2D);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, u)));
    // ARGB words are B, G, R, A bytes in memory: the BGRA size reads them as red, green, blue, alpha.
    glEnableVertexAttribArray(2);
    // GL_BGRA is accepted as a size only with unsigned bytes and normalisation on, so 0..255
    // arrives as 0..1.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SVertex2D, argb)));
    glEnableVertexAttribArray(3);
    // The mode takes the integer path so the shader's bit tests see its exact value; the float
    // path would convert it.
    glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(SVertex2D, mode)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, z)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, u2)));
  }
  // A 1x1 opaque white texture serves runs with no texture, or with one that cannot be found or
  // prepared. Modulating by it leaves the vertex colour unchanged.
  if (!m_white) {
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  return true;
}

void CGL2DPipeline::Release() {
  // Deleting needs the context of the device that made the objects. Only when m_serial is the
  // running device's serial and that device can be made current are the white texture and the
  // pages deleted. Otherwise they are only forgotten. The kind programs and the general objects
  // are released afterwards in either case.
  if (m_serial != 0 && m_serial == DeviceSerial() && MakeDeviceCurrent()) {
    if (m_white) glDeleteTextures(1, &m_white);
    m_atlas.Clear();
  } else {
    m_atlas.Abandon();
  }
  m_white = 0;
  m_serial = 0;
  for (CDeviceObjects& kind : m_kinds) kind.Release();
  m_objects.Release();
}

unsigned CGL2DPipeline::Prepare(TextureHandle handle, CEngineTextureManager& textures, float transform[4]) {
  // The transform holds scale u, scale v, offset u, offset v. The identity 1, 1, 0, 0 is what Draw
  // reads as "not moved", and it is kept for handle 0, an unknown handle and own copies.
  transform[0] = transform[1] = 1.0f;
  transform[2] = transform[3] = 0.0f;
  CEngineTextureManager::Texture* t = handle ? textures.Find(handle) : nullptr;
  if (!t) return m_white;
  // A render target is sampled from its own device texture, with v turned into 1 - v. A target
  // that cannot be prepared on this device draws white.
  if (t->target) {
    if (!PrepareRenderTarget(*t, m_serial)) return m_white;
    // What was drawn into the target lies bottom row first: its coordinates turn upright.
    transform[1] = -1.0f;
    transform[3] = 1.0f;
    return t->deviceId;
  }
  // Example: a 256x128 texture placed at (1025, 1) on a 2048 page gets 0.125, 0.0625, about 0.5005
  // and about 0.0005. So u = 1 lands near 0.6255, just inside the border pixel.
  if (CGLAtlas::Fits(*t)) {
    CGLAtlas::SPlace place;
    if (m_atlas.Place(handle, *t, m_serial, place)) {
      const float page = float(CGLAtlas::kPageSize);
      transform[0] = float(t->width) / page;
      transform[1] = float(t->height) / page;
      transform[2] = float(place.x) / page;
      transform[3] = float(place.y) / page;
      return place.page;
    }
  }
  // Textures too large for the atlas, or ones the atlas could not place, get their own copy. The
  // copy is uploaded in full when it is missing or was made under another serial; otherwise only
  // the dirty rectangle is sent.
  if (!t->deviceId || t->deviceSerial != m_serial) {
    glGenTextures(1, &t->deviceId);
    t->deviceSerial = m_serial;
    glBindTexture(GL_TEXTURE_2D, t->deviceId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t->width), GLsizei(t->height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 t->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The full upload already holds every pending change, so the dirty range is emptied. dirtyX0 <
    // dirtyX1 is the test for pending work.
    t->dirtyX0 = t->dirtyX1 = 0;
    return t->deviceId;
  }
  if (t->dirtyX0 < t->dirtyX1) {
    glBindTexture(GL_TEXTURE_2D, t->deviceId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A row length equal to the texture width lets the upload read the dirty rectangle straight
    // out of the full pixel array, starting at its corner. It is reset afterwards so later uploads
    // read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(t->width));
    glTexSubImage2D(GL_TEXTURE_2D, 0, t->dirtyX0, t->dirtyY0, t->dirtyX1 - t->dirtyX0, t->dirtyY1 - t->dirtyY0,
                    GL_BGRA, GL_UNSIGNED_BYTE,
                    t->pixels.data() + size_t(t->dirtyY0) * t->width + size_t(t->dirtyX0));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t->dirtyX0 = t->dirtyX1 = 0;
  }
  return t->deviceId;
}

unsigned CGL2DPipeline::PrepareOwn(CEngineTextureManager::Texture& t) {
  // Only a missing copy, or one made under another serial, is uploaded, and always in full.
  if (!t.deviceId || t.deviceSerial != m_serial) {
    glGenTextures(1, &t.deviceId);
    t.deviceSerial = m_serial;
    glBindTexture(GL_TEXTURE_2D, t.deviceId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t.width), GLsizei(t.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 t.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t.dirtyX0 = t.dirtyX1 = 0;
  }
  return t.deviceId;
}

uint32_t CGL2DPipeline::Draw(std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
                             const std::vector<SRun2D>& runs, int width, int height, CEngineTextureManager& textures) {
  const bool ready = Ready();
  // Device copies of released textures go first, while their device is the current one.
  auto& dead = textures.DeadDeviceTextures();
  for (const auto& d : dead)
    if (ready && d.serial == m_serial) {
      if (d.id) glDeleteTextures(1, &d.id);
      if (d.framebuffer) glDeleteFramebuffers(1, &d.framebuffer);
      if (d.depthStencil) glDeleteRenderbuffers(1, &d.depthStencil);
    }
  dead.clear();
  if (!ready || indices.empty() || width <= 0 || height <= 0) return 0;

  // Each run's device texture, with its coordinates moved there; neighbouring runs on the
  // same device texture and blend become one draw call.
  struct SCall {
    unsigned texture;
    uint32_t blend, firstIndex, indexCount;
    bool depth;
    unsigned texture2 = 0;
    uint32_t kind = 0;
  };
  std::vector<SCall> calls;
  for (const SRun2D& run : runs) {
    if (run.indexCount == 0) continue;
    float tr[4];
    const unsigned texture = Prepare(run.texture, textures, tr);
    unsigned texture2 = 0;
    if (run.texture2)
      if (CEngineTextureManager::Texture* t2 = textures.Find(run.texture2); t2 && !t2->target) texture2 = PrepareOwn(*t2);
    // moved is false when the transform is the identity, so those coordinates stay exactly as
    // given.
    const bool moved = tr[0] != 1.0f || tr[1] != 1.0f || tr[2] != 0.0f || tr[3] != 0.0f;
    // kind starts as the first vertex's kind and falls to 0, the general program, as soon as any
    // vertex of the run differs. A run with no vertices gets 0.
    uint32_t kind = run.vertexCount ? KindOf(vertices[run.firstVertex].mode) : 0;
    for (uint32_t i = run.firstVertex; i < run.firstVertex + run.vertexCount; ++i) {
      if (moved) {
        vertices[i].u = tr[2] + vertices[i].u * tr[0];
        vertices[i].v = tr[3] + vertices[i].v * tr[1];
      }
      if (kind && KindOf(vertices[i].mode) != kind) kind = 0;
    }
    // A run merges only when its state matches and its indices continue exactly where the call
    // ends. Example: a call covering indices 0..599 takes a run starting at 600. A run without a
    // texture handle may join a call on any texture.
    if (!calls.empty() && calls.back().blend == run.blend && calls.back().depth == run.depth &&
        calls.back().texture2 == texture2 && (calls.back().texture == texture || run.texture == 0) &&
        calls.back().firstIndex + calls.back().indexCount == run.firstIndex) {
      calls.back().indexCount += run.indexCount;
      // Runs drawn different ways share the general program rather than split the call.
      if (calls.back().kind != kind) calls.back().kind = 0;
      continue;
    }
    calls.push_back(SCall{texture, run.blend, run.firstIndex, run.indexCount, run.depth, texture2, kind});
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The programs of the kinds this pass uses; a kind whose program does not build draws with
  // the general one.
  CGLProgram* programs[kKinds] = {&m_objects.Program()};
  for (SCall& c : calls) {
    if (c.kind && !programs[c.kind]) {
      // Built once per process; slot 0 is never read here.
      static const std::string sources[kKinds] = {"", FragmentSource(1), FragmentSource(2), FragmentSource(3),
                                                  FragmentSource(4)};
      if (m_kinds[c.kind].Ready("2D kind", kVertexShader, sources[c.kind].c_str()))
        programs[c.kind] = &m_kinds[c.kind].Program();
    }
    if (!programs[c.kind]) c.kind = 0;
  }
  // These scales turn pixels into clip space: a width of 640 gives 2/640 = 0.003125.
  const float scaleX = 2.0f / float(width), scaleY = 2.0f / float(height);
  // used starts at kKinds, a value no kind has, so the first call always installs a program and
  // its uniforms. After that, a repeated kind skips the switch. uTexture samples unit 0 and
  // uStage1 samples unit 1.
  uint32_t used = kKinds;
  auto use = [&](uint32_t kind) {
    if (kind == used) return;
    used = kind;
    CGLProgram& program = *programs[kind];
    program.Use();
    glUniform2f(program.Uniform("uScale"), scaleX, scaleY);
    glUniform1i(program.Uniform("uTexture"), 0);
    glUniform1i(program.Uniform("uStage1"), 1);
  };
  m_objects.BindArrays();
  // Growing the store to twice the need lets slightly larger passes that follow fit the same
  // capacity.
  const size_t vertexBytes = vertices.size() * sizeof(SVertex2D);
  // A fresh store each pass, so the driver never waits for the previous frame's draws.
  if (vertexBytes > m_vboCapacity) m_vboCapacity = vertexBytes * 2;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
  const size_t indexBytes = indices.size() * sizeof(uint32_t);
  if (indexBytes > m_iboCapacity) m_iboCapacity = indexBytes * 2;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_iboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices.data());

  // Unit 0 stays active between calls, so the plain bind below always sets the first stage. Unit 1
  // is touched only around two-stage calls.
  glActiveTexture(GL_TEXTURE0);
  bool depthOn = false;
  for (const SCall& c : calls) {
    use(c.kind);
    if (c.texture2) {
      // The second stage repeats; the texture's wrap goes back to the edge after the draw.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, c.texture2);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, c.texture);
    ApplyBlend(c.blend);
    // Depth testing starts off, having been disabled above, and is switched only when a call's
    // setting differs from the last one.
    if (c.depth != depthOn) {
      depthOn = c.depth;
      // Sprites with depth sort against the 3D scene and each other in the shared depth buffer.
      if (depthOn) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
    }
    // The offset into the bound index buffer is in bytes: firstIndex 300 starts 1200 bytes in.
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
    if (c.texture2) {
      glActiveTexture(GL_TEXTURE1);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  ResetDrawState();
  // The count is of merged calls, not of runs.
  return uint32_t(calls.size());
}

}  // namespace NSkarnel
