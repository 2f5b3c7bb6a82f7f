/*
 * Builds an XML scene document as one string. The constructor writes the declaration and a
 * comment, then opens the root `scene` element. Open, Element and Close append tags indented by
 * the depth of the stack of open names. Finish closes whatever is still open and returns the text.
 */
#include "SceneWriter.h"

#include <cmath>
#include <cstdio>

CSceneWriter::CSceneWriter(const std::string& comment) {
  m_text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + comment + " -->\n<scene version=\"1\">\n";
  m_open.push_back("scene");
}

std::string CSceneWriter::Number(float v) {
  // Four decimals are finer than anything the scenes place; "-0" is written as "0".
  if (std::fabs(v) < 0.00005f) v = 0.0f;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(v));
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string CSceneWriter::Vec(const glm::vec3& v) { return Number(v.x) + " " + Number(v.y) + " " + Number(v.z); }

std::string CSceneWriter::Vec(const glm::vec4& v) { return Vec(glm::vec3(v)) + " " + Number(v.w); }

void CSceneWriter::Write(const std::string& name, const Attributes& attributes, bool empty) {
  m_text += std::string(2 * m_open.size(), ' ') + "<" + name;
  for (const auto& [key, value] : attributes) m_text += " " + key + "=\"" + value + "\"";
  m_text += empty ? "/>\n" : ">\n";
}

void CSceneWriter::Open(const std::string& name, const Attributes& attributes) {
  Write(name, attributes, false);
  m_open.push_back(name);
}

void CSceneWriter::Close() {
  const std::string name = m_open.back();
  m_open.pop_back();
  // The closing tag is indented at the parent's depth, matching its opening tag.
  m_text += std::string(2 * m_open.size(), ' ') + "</" + name + ">\n";
}

std::string CSceneWriter::Finish() {
  while (!m_open.empty()) Close();
  return m_text;
}
