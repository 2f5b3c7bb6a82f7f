#include "skarnel/GL2DPipeline.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace NSkarnel {
namespace {
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
layout(location = 3) in uint aFlags;
uniform vec2 uScale;
out vec2 vUV;
out vec4 vColour;
flat out uint vFlags;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUV = aUV;
  vColour = aColour;
  vFlags = aFlags;
}
)";

// Sampler arrays may only be indexed by constants here, so the slot picks its sampler by
// branches; all fragments of one rectangle take the same branch.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColour;
flat in uint vFlags;
uniform sampler2D uTex0, uTex1, uTex2, uTex3, uTex4, uTex5, uTex6, uTex7;
out vec4 oColour;
vec4 Sample(uint slot) {
  if (slot < 4u) {
    if (slot < 2u) return slot == 0u ? textureLod(uTex0, vUV, 0.0) : textureLod(uTex1, vUV, 0.0);
    return slot == 2u ? textureLod(uTex2, vUV, 0.0) : textureLod(uTex3, vUV, 0.0);
  }
  if (slot < 6u) return slot == 4u ? textureLod(uTex4, vUV, 0.0) : textureLod(uTex5, vUV, 0.0);
  return slot == 6u ? textureLod(uTex6, vUV, 0.0) : textureLod(uTex7, vUV, 0.0);
}
void main() {
  uint mode = (vFlags >> 4u) & 7u;
  vec4 t = (mode & 3u) != 0u ? Sample(vFlags & 15u) : vec4(1.0);
  bool modulate = (mode & 4u) != 0u;
  vec3 rgb = (mode & 1u) != 0u ? (modulate ? t.rgb * vColour.rgb : t.rgb) : vColour.rgb;
  float a = (mode & 2u) != 0u ? (modulate ? t.a * vColour.a : t.a) : vColour.a;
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
  for (int unit = 0; unit < int(kBatchTextures); ++unit) {
    const std::string name = "uTex" + std::to_string(unit);
    glUniform1i(glGetUniformLocation(p->m_program, name.c_str()), unit);
  }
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
  glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(SVertex2D, flags)));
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

void CGL2DPipeline::Abandon() { m_program = m_vao = m_vbo = m_ibo = m_white = 0; }

unsigned CGL2DPipeline::Prepare(TextureHandle handle, CEngineTextureManager& textures, uint32_t generation) {
  CEngineTextureManager::Texture* t = textures.Find(handle);
  if (!t) return m_white;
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

void CGL2DPipeline::Draw(const std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
                         const std::vector<SBatch2D>& batches, int width, int height, CEngineTextureManager& textures,
                         uint32_t generation) {
  // Device copies of released textures go first, while their device is the current one.
  auto& dead = textures.DeadDeviceTextures();
  for (const auto& d : dead)
    if (d.generation == generation) glDeleteTextures(1, &d.id);
  dead.clear();
  if (indices.empty() || width <= 0 || height <= 0) return;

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

  for (const SBatch2D& b : batches) {
    if (b.indexCount == 0) continue;
    for (uint32_t slot = 0; slot < kBatchTextures; ++slot) {
      glActiveTexture(GL_TEXTURE0 + slot);
      glBindTexture(GL_TEXTURE_2D, slot < b.textureCount ? Prepare(b.textures[slot], textures, generation) : m_white);
    }
    ApplyBlend(b.blend);
    glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}

}  // namespace NSkarnel
