#pragma once
// The failure lines of the year runs' daily checks, each beginning "day N: ", and the tests'
// look for one of them.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The failures of one check of one day, each line beginning "day N: ".
class CCheckFailures {
 public:
  class CLine {
   public:
    CLine(std::vector<std::string>& out, uint32_t day) : m_Out(out) { m_Text << "day " << day << ": "; }
    CLine(CLine&&) = delete;
    ~CLine() { m_Out.push_back(m_Text.str()); }
    template <class T>
    CLine& operator<<(const T& value) {
      m_Text << value;
      return *this;
    }

   private:
    std::vector<std::string>& m_Out;
    std::ostringstream m_Text;
  };

  explicit CCheckFailures(uint32_t day) : m_uDay(day) {}
  CLine Add() { return CLine(m_Lines, m_uDay); }
  std::vector<std::string> Take() { return std::move(m_Lines); }

 private:
  uint32_t m_uDay;
  std::vector<std::string> m_Lines;
};

// Whether a failure line holds the text.
inline bool NamesFailure(const std::vector<std::string>& failures, const std::string& part) {
  for (const std::string& f : failures)
    if (f.find(part) != std::string::npos) return true;
  return false;
}
