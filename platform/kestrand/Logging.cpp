/*
 * Writes level-tagged texts to stderr when the level is at most the console level, and appends
 * them to the log file once one is open, flushing after each. Texts written before Open are
 * buffered and written into the file when it opens. With the default level 0, Write(1, ...) never
 * reaches stderr.
 */
#include "kestrand/Logging.h"

#include <cstdarg>

#include "kestrand/Exception.h"

namespace NKestrand {

bool CLog::Open(const std::string& path) {
  // A previous file is closed first; if the new one fails, no file is open and buffered texts stay
  // pending.
  Close();
  m_file = std::fopen(path.c_str(), "a");
  if (!m_file) return false;
  m_path = path;
  if (!m_pending.empty()) {
    std::fputs(m_pending.c_str(), m_file);
    m_pending.clear();
  }
  std::fflush(m_file);
  return true;
}

void CLog::Write(int level, const char* text) {
  if (!text) return;
  if (level <= m_consoleLevel) std::fputs(text, stderr);
  if (m_file) {
    std::fputs(text, m_file);
    std::fflush(m_file);
  } else if (m_pending.size() < (1u << 20)) {
    m_pending += text;
  }
}

void CLog::Printf(int level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = FormatStringV(fmt, args);
  va_end(args);
  Write(level, text.c_str());
}

void CLog::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_path.clear();
}

CLog::~CLog() { Close(); }

CLog& Log() {
  static CLog log;
  return log;
}

}  // namespace NKestrand
