/*
 * Builds an exception's report from its ordered key/value list and writes it to stderr, plus a
 * timestamped crash file when the "folder" dialog setting is non-empty. Also holds printf-style
 * formatting into strings, trimming, and the dialog settings map.
 */
#include "kestrand/Exception.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>

namespace NKestrand {
namespace {
std::map<std::string, std::string>& DialogSettings() {
  static std::map<std::string, std::string> settings;
  return settings;
}
}  // namespace

void CException::AddInfo(const std::string& key, const std::string& value) {
  for (auto& kv : m_info) {
    if (kv.first == key) {
      // A replaced key keeps its first position in the report order.
      kv.second = value;
      return;
    }
  }
  m_info.emplace_back(key, value);
}

const std::string* CException::FindInfo(const std::string& key) const {
  for (const auto& kv : m_info)
    if (kv.first == key) return &kv.second;
  return nullptr;
}

std::string CException::ReportText() const {
  std::string out = "Exception: " + m_text + "\ncode: " + std::to_string(m_code) + "\n";
  for (const auto& kv : m_info) out += kv.first + ": " + kv.second + "\n";
  return out;
}

std::string CException::Report() const {
  const std::string text = ReportText();
  std::cerr << text << std::flush;
  const std::string* folder = GetExceptionDialogSetting("folder");
  if (!folder || folder->empty()) return "";
  char stamp[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = *folder;
  // The folder is non-empty here (checked above), so back() is valid.
  if (path.back() != '/') path += '/';
  path += std::string("crash_") + stamp + ".txt";
  // Reports made within the same second share a file name and append to it.
  std::ofstream f(path, std::ios::app);
  if (!f) return "";
  f << text;
  return path;
}

std::string FormatStringV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // Measures on a copy because the first vsnprintf consumes the arguments. A negative result
  // returns the format text itself.
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return n == 0 ? std::string() : std::string(fmt);
  std::string out(static_cast<size_t>(n), '\0');
  // One extra byte lets vsnprintf write its terminator into the string's own trailing null.
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string FormatString(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = FormatStringV(fmt, args);
  va_end(args);
  return out;
}

std::string Trim(const std::string& s, const char* blanks) {
  const size_t b = s.find_first_not_of(blanks);
  // An empty or all-blank text gives "".
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

void ConfigureExceptionDialog(const char* key, const char* value) {
  // A null key or value is stored as "".
  DialogSettings()[key ? key : ""] = value ? value : "";
}

const std::string* GetExceptionDialogSetting(const char* key) {
  auto& s = DialogSettings();
  auto it = s.find(key ? key : "");
  return it == s.end() ? nullptr : &it->second;
}

}  // namespace NKestrand
