#pragma once
// The program's log written into a temporary file while this lives, for tests that look at
// what was logged. Text gives what was logged since it began.

#include <fstream>
#include <iterator>
#include <string>

#include "kestrand/Logging.h"
#include "support/TempTree.h"

class CLogCapture {
 public:
  CLogCapture() {
    NKestrand::Log().Open(Path());
    // Lines logged before any log file was open are written at its start: not ours.
    m_start = Read().size();
  }
  ~CLogCapture() { NKestrand::Log().Close(); }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  std::string Text() const { return Read().substr(m_start); }
  // How often the text holds `part`.
  size_t Count(const std::string& part) const {
    const std::string text = Text();
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

 private:
  std::string Path() const { return (m_tree / "test.log").string(); }
  std::string Read() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempTree m_tree{"log"};
  size_t m_start = 0;
};
