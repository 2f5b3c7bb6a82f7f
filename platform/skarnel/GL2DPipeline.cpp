#include "skarnel/GL2DPipeline.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace NSkarnel {
namespace {
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
layout(location = 3) in uint aMode;
uniform vec2 uScale;
out vec2 vUV;
out vec4 vColour;
flat out uint vMode;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUV = aUV;
  vColour = aColour;
  vMode = aMode;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColour;
flat in uint vMode;
uniform sampler2D uTexture;
out vec4 oColour;
void main() {
  if ((vMode & 3u) == 0u) {
    oColour = vColour;
    return;
  }
  vec4 t = textureLod(uTexture, vUV, 0.0);
  bool modulate = (vMode & 4u) != 0u;
  vec3 rgb = (vMode & 1u) != 0u ? (modulate ? t.rgb * vColour.rgb : t.rgb) : vColour.rgb;
  float a = (vMode & 2u) != 0u ? (modulate ? t.a * vColour.a : t.a) : vColour.a;
  oColour = vec4(rgb, a);
}
)";

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("2D shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

void ApplyBlend(uint32_t blend) {
  switch (blend) {
    case 0: glDisable(GL_BLEND); break;
    case 2:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    default:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}
}  // namespace

std::unique_ptr<CGL2DPipeline> CGL2DPipeline::Create(std::string* error) {
  std::unique_ptr<CGL2DPipeline> p(new CGL2DPipeline);
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return nullptr;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  p->m_program = glCreateProgram();
  glAttachShader(p->m_program, vs);
  glAttachShader(p->m_program, fs);
  glLinkProgram(p->m_program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(p->m_program, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = "2D shader does not link";
    return nullptr;
  }
  glUseProgram(p->m_program);
  glUniform1i(glGetUniformLocation(p->m_program, "uTexture"), 0);
  p->m_scaleLocation = glGetUniformLocation(p->m_program, "uScale");
  glUseProgram(0);

  glGenVertexArrays(1, &p->m_vao);
  glGenBuffers(1, &p->m_vbo);
  glGenBuffers(1, &p->m_ibo);
  glBindVertexArray(p->m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, p->m_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->m_ibo);
  const GLsizei stride = sizeof(SVertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, u)));
  // ARGB words are B, G, R, A bytes in memory: the BGRA size reads them as red, green, blue, alpha.
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(SVertex2D, argb)));
  glEnableVertexAttribArray(3);
  glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(SVertex2D, mode)));
  glBindVertexArray(0);

  const uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &p->m_white);
  glBindTexture(GL_TEXTURE_2D, p->m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return p;
}

CGL2DPipeline::~CGL2DPipeline() {
  if (m_program) glDeleteProgram(m_program);
  if (m_vao) glDeleteVertexArrays(1, &m_vao);
  if (m_vbo) glDeleteBuffers(1, &m_vbo);
  if (m_ibo) glDeleteBuffers(1, &m_ibo);
  if (m_white) glDeleteTextures(1, &m_white);
}

void CGL2DPipeline::Abandon() {
  m_program = m_vao = m_vbo = m_ibo = m_white = 0;
  m_atlas.Abandon();
}

unsigned CGL2DPipeline::Prepare(TextureHandle handle, CEngineTextureManager& textures, uint32_t generation,
                                float transform[4]) {
  transform[0] = transform[1] = 1.0f;
  transform[2] = transform[3] = 0.0f;
  CEngineTextureManager::Texture* t = handle ? textures.Find(handle) : nullptr;
  if (!t) return m_white;
  if (CGLAtlas::Fits(*t)) {
    CGLAtlas::SPlace place;
    if (m_atlas.Place(handle, *t, generation, place)) {
      const float page = float(CGLAtlas::kPageSize);
      transform[0] = float(t->width) / page;
      transform[1] = float(t->height) / page;
      transform[2] = float(place.x) / page;
      transform[3] = float(place.y) / page;
      return place.page;
    }
  }
  if (!t->deviceId || t->deviceGeneration != generation) {
    glGenTextures(1, &t->deviceId);
    t->deviceGeneration = generation;
    glBindTexture(GL_TEXTURE_2D, t->deviceId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t->width), GLsizei(t->height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 t->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t->dirtyX0 = t->dirtyX1 = 0;
    return t->deviceId;
  }
  if (t->dirtyX0 < t->dirtyX1) {
    glBindTexture(GL_TEXTURE_2D, t->deviceId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(t->width));
    glTexSubImage2D(GL_TEXTURE_2D, 0, t->dirtyX0, t->dirtyY0, t->dirtyX1 - t->dirtyX0, t->dirtyY1 - t->dirtyY0,
                    GL_BGRA, GL_UNSIGNED_BYTE,
                    t->pixels.data() + size_t(t->dirtyY0) * t->width + size_t(t->dirtyX0));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t->dirtyX0 = t->dirtyX1 = 0;
  }
  return t->deviceId;
}

uint32_t CGL2DPipeline::Draw(std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
                             const std::vector<SRun2D>& runs, int width, int height, CEngineTextureManager& textures,
                             uint32_t generation) {
  // Device copies of released textures go first, while their device is the current one.
  auto& dead = textures.DeadDeviceTextures();
  for (const auto& d : dead)
    if (d.generation == generation) glDeleteTextures(1, &d.id);
  dead.clear();
  if (indices.empty() || width <= 0 || height <= 0) return 0;

  // Each run's device texture, with its coordinates moved there; neighbouring runs on the
  // same device texture and blend become one draw call.
  struct SCall {
    unsigned texture;
    uint32_t blend, firstIndex, indexCount;
  };
  std::vector<SCall> calls;
  for (const SRun2D& run : runs) {
    if (run.indexCount == 0) continue;
    float tr[4];
    const unsigned texture = Prepare(run.texture, textures, generation, tr);
    if (tr[0] != 1.0f || tr[1] != 1.0f || tr[2] != 0.0f || tr[3] != 0.0f)
      for (uint32_t i = run.firstVertex; i < run.firstVertex + run.vertexCount; ++i) {
        vertices[i].u = tr[2] + vertices[i].u * tr[0];
        vertices[i].v = tr[3] + vertices[i].v * tr[1];
      }
    if (!calls.empty() && calls.back().blend == run.blend &&
        (calls.back().texture == texture || run.texture == 0) &&
        calls.back().firstIndex + calls.back().indexCount == run.firstIndex) {
      calls.back().indexCount += run.indexCount;
      continue;
    }
    calls.push_back(SCall{texture, run.blend, run.firstIndex, run.indexCount});
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(m_program);
  glUniform2f(m_scaleLocation, 2.0f / float(width), 2.0f / float(height));
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const size_t vertexBytes = vertices.size() * sizeof(SVertex2D);
  // A fresh store each pass, so the driver never waits for the previous frame's draws.
  if (vertexBytes > m_vboCapacity) m_vboCapacity = vertexBytes * 2;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
  const size_t indexBytes = indices.size() * sizeof(uint32_t);
  if (indexBytes > m_iboCapacity) m_iboCapacity = indexBytes * 2;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_iboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices.data());

  glActiveTexture(GL_TEXTURE0);
  for (const SCall& c : calls) {
    glBindTexture(GL_TEXTURE_2D, c.texture);
    ApplyBlend(c.blend);
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  return uint32_t(calls.size());
}

}  // namespace NSkarnel
