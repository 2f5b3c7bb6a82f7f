#pragma once
// Writes scene files (the engine's XML format) with fixed number formatting, so that the same
// scene gives the same bytes every time.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <utility>
#include <vector>

class CSceneWriter {
 public:
  explicit CSceneWriter(const std::string& comment);

  // An element with its attributes; open elements take children until Close.
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  void Element(const std::string& name, const Attributes& attributes) { Write(name, attributes, true); }
  void Open(const std::string& name, const Attributes& attributes);
  void Close();
  std::string Finish();

  static std::string Number(float v);
  static std::string Vec(const glm::vec3& v);
  static std::string Vec(const glm::vec4& v);

 private:
  void Write(const std::string& name, const Attributes& attributes, bool empty);

  std::string m_text;
  std::vector<std::string> m_open;
};
