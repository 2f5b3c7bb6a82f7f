#pragma once
// The engine's concrete exception and the factory that makes it.

#include <string>

#include "skarnel/Exception.h"

namespace NSkarnel {

class CEngineException final : public IGenericException {
 public:
  CEngineException(int code, std::string source, int line, std::string text);

  void Report(const char* source, int line) override;
  void Release() override;
  void Handle() override;
  const char* GetText() const override { return m_text.c_str(); }
  void AddLocation(const char* source, int line) override;

  int Code() const { return m_code; }
  const std::string& Source() const { return m_source; }
  int Line() const { return m_line; }
  // The line Report writes.
  std::string ReportText(const char* source, int line) const;

  // Frees the exception that Handle kept back, if any (at engine exit).
  static void FreeHandled();

 private:
  ~CEngineException() override = default;

  int m_code;
  std::string m_source;
  int m_line;
  std::string m_text;
};

class CEngineExceptionFactory final : public IExceptionFactory {
 public:
  IGenericException* CreateGeneric(int code, const char* source, int line) override;
  IGenericException* CreateGenericText(int code, const char* text, const char* source, int line) override;
};

}  // namespace NSkarnel
