#pragma once
// A GLSL program of the engine's device (OpenGL 3.3 core): compiled and linked from two
// sources, with its uniform locations looked up once.

#include <map>
#include <string>

namespace NSkarnel {

class CGLProgram {
 public:
  CGLProgram() = default;
  CGLProgram(const CGLProgram&) = delete;
  CGLProgram& operator=(const CGLProgram&) = delete;

  // Compiles and links with the context current; false with the compiler's message in error.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
  bool Valid() const { return m_program != 0; }
  void Use() const;
  // -1 when the program has no such uniform.
  int Uniform(const char* name);
  // Deletes the program (the context must be current) ...
  void Release();
  // ... or forgets it when its device is gone.
  void Forget();

 private:
  unsigned m_program = 0;
  std::map<std::string, int> m_uniforms;
};

}  // namespace NSkarnel
