/*
 * Wraps an OpenGL program built from a vertex and a fragment source. Build compiles both through
 * Compile, links them and keeps the program's name. Uniform caches each looked-up location by name
 * until Release or Forget drops the program and the cache together. A failed Build leaves no
 * program.
 */
#include "skarnel/GLProgram.h"

#include <epoxy/gl.h>

namespace NSkarnel {
namespace {
// Returns the shader's name, or 0 on failure with the log in error, cut to 1023 characters and
// zero-terminated.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    if (error) *error = log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

bool CGLProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
  // Releasing first means stale uniform locations never outlive the program they came from.
  Release();
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vertex) return false;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    if (error) *error = log;
    glDeleteProgram(program);
    return false;
  }
  m_program = program;
  return true;
}

void CGLProgram::Use() const { glUseProgram(m_program); }

int CGLProgram::Uniform(const char* name) {
  auto it = m_uniforms.find(name);
  if (it != m_uniforms.end()) return it->second;
  const int location = m_program ? glGetUniformLocation(m_program, name) : -1;
  // -1 is cached too, so GL is asked about a missing uniform only once.
  m_uniforms.emplace(name, location);
  return location;
}

void CGLProgram::Release() {
  if (m_program) glDeleteProgram(m_program);
  Forget();
}

void CGLProgram::Forget() {
  m_program = 0;
  m_uniforms.clear();
}

}  // namespace NSkarnel
