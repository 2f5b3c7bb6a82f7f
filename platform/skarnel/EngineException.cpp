#include "skarnel/EngineException.h"

#include <utility>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace NSkarnel {
namespace {
// Callers dispose of a caught exception either with Handle or with Release, and some call
// both. Handle therefore keeps the exception back instead of deleting it, so that a Release
// after it frees it once; the next Handle (or the engine's exit) frees one that nobody released.
CEngineException* g_handled = nullptr;
}  // namespace

CEngineException::CEngineException(int code, std::string source, int line, std::string text)
    : m_code(code), m_source(std::move(source)), m_line(line), m_text(std::move(text)) {}

std::string CEngineException::ReportText(const char* source, int line) const {
  return NKestrand::FormatString("Skarnel: %s (code %d, raised in %s line %d), reported by %s line %d\n",
                                 m_text.c_str(), m_code, m_source.c_str(), m_line, source ? source : "(unknown)", line);
}

void CEngineException::Report(const char* source, int line) {
  // Level 0 is an error: the log also puts it on stderr.
  NKestrand::Log().Write(0, ReportText(source, line).c_str());
}

void CEngineException::Release() {
  if (g_handled == this) g_handled = nullptr;
  delete this;
}

void CEngineException::Handle() {
  Report(m_source.c_str(), m_line);
  if (g_handled == this) return;
  FreeHandled();
  g_handled = this;
}

void CEngineException::AddLocation(const char* source, int line) {
  m_text += NKestrand::FormatString("\n  passed %s line %d", source ? source : "(unknown)", line);
}

void CEngineException::FreeHandled() {
  CEngineException* handled = std::exchange(g_handled, nullptr);
  delete handled;
}

IGenericException* CEngineExceptionFactory::CreateGeneric(int code, const char* source, int line) {
  return CreateGenericText(code, nullptr, source, line);
}

IGenericException* CEngineExceptionFactory::CreateGenericText(int code, const char* text, const char* source,
                                                              int line) {
  return new CEngineException(code, source ? source : "(unknown)", line,
                              text ? text : NKestrand::FormatString("generic exception %d", code));
}

}  // namespace NSkarnel
