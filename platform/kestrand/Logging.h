#pragma once
// The log: texts with a level, written to stderr (levels up to the console level) and to a
// log file once one is opened.

#include <cstdio>
#include <string>

namespace NKestrand {

class CLog {
 public:
  // Opens (appending) the log file; texts written before are kept and flushed into it.
  bool Open(const std::string& path);
  void Write(int level, const char* text);
  void Printf(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void Close();
  // Texts of a level up to this one also go to stderr (default 0: errors and -1 notes).
  void SetConsoleLevel(int level) { m_consoleLevel = level; }
  const std::string& Path() const { return m_path; }
  ~CLog();

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::string m_pending;
  int m_consoleLevel = 0;
};

CLog& Log();

}  // namespace NKestrand
