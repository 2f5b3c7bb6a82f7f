#pragma once
// The exception of every program fault: a code, a text naming the class, method and
// problem, and key/value information collected on the way up before it is reported.

#include <cstdarg>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace NKestrand {

class CException : public std::exception {
 public:
  CException(int code, std::string text) : m_code(code), m_text(std::move(text)) {}

  int Code() const { return m_code; }
  const std::string& Text() const { return m_text; }
  const char* what() const noexcept override { return m_text.c_str(); }

  // Adds or replaces one key of the report information.
  void AddInfo(const std::string& key, const std::string& value);
  const std::string* FindInfo(const std::string& key) const;
  const std::vector<std::pair<std::string, std::string>>& Info() const { return m_info; }

  // The report as it is shown and written: text, code and the information lines.
  std::string ReportText() const;
  // Shows the report on stderr and writes it to a crash file in the report folder.
  // Nothing is ever sent anywhere. Returns the path of the crash file ("" when none).
  std::string Report() const;

 private:
  int m_code;
  std::string m_text;
  std::vector<std::pair<std::string, std::string>> m_info;
};

// printf into a std::string, for exception and log texts.
std::string FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* fmt, va_list args);
// The text without the given characters at either end.
std::string Trim(const std::string& s, const char* blanks = " \t\r");

// Stores a setting of the exception dialog. Known keys: "catch_all", "server" (kept, never
// contacted) and "folder" (where Report writes its crash files).
void ConfigureExceptionDialog(const char* key, const char* value);
// The stored value of a key, or nullptr when the key was never configured.
const std::string* GetExceptionDialogSetting(const char* key);

}  // namespace NKestrand

using NKestrand::CException;
