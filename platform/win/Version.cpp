/*
 * Answers version queries for the running executable from a block built in memory.
 * GetFileVersionInfoSizeA and GetFileVersionInfoA accept only a path equal to the /proc/self/exe
 * link target and copy OwnBlock into the caller's buffer, which VerQueryValueA then searches for
 * the translation or a named string.
 */
#include "win/Version.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef CORVALA_VERSION
#define CORVALA_VERSION "0.0.0"
#endif

namespace win {
namespace {
// The block: "CV2V" magic, the translation (language 0x0409, code page 0x04B0), then
// name=value strings, each zero-terminated, ended by an empty string.
constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 0x04B0;

// Layout: four magic bytes, language and code page as little-endian WORDs at offsets 4 and 6, then
// "name=value" strings from offset 8.
std::vector<char> OwnBlock() {
  std::vector<char> b = {'C', 'V', '2', 'V'};
  for (WORD w : {kLanguage, kCodePage}) {
    b.push_back(static_cast<char>(w & 0xFF));
    b.push_back(static_cast<char>(w >> 8));
  }
  const char* entries[][2] = {{"FileVersion", CORVALA_VERSION},
                              {"ProductVersion", CORVALA_VERSION},
                              {"ProductName", "Corvala 2"},
                              {"FileDescription", "Corvala 2"},
                              {"CompanyName", "Kestrand Entertainment"}};
  for (auto& e : entries) {
    std::string s = std::string(e[0]) + "=" + e[1];
    b.insert(b.end(), s.begin(), s.end());
    b.push_back('\0');
  }
  // The extra zero is the empty string that stops the scan in VerQueryValueA.
  b.push_back('\0');
  return b;
}

std::string SelfPath() {
  char buf[4096];
  // readlink does not terminate the buffer, so the length it returns builds the string; any
  // failure gives "".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}
}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
  std::string p = SelfPath();
  if (!buffer || size == 0) return 0;
  // Output is truncated to size-1 characters and terminated; the return value is the number
  // copied.
  DWORD n = static_cast<DWORD>(std::min<size_t>(p.size(), size - 1));
  std::memcpy(buffer, p.data(), n);
  buffer[n] = '\0';
  return n;
}

DWORD GetFileVersionInfoSizeA(const char* file, DWORD* handle) {
  if (handle) *handle = 0;
  // The comparison is exact, so a relative or differently spelled path to the same file gets 0.
  if (!file || SelfPath() != file) return 0;
  return static_cast<DWORD>(OwnBlock().size());
}

BOOL GetFileVersionInfoA(const char* file, DWORD, DWORD size, void* data) {
  if (!file || SelfPath() != file || !data) return FALSE;
  std::vector<char> b = OwnBlock();
  if (size < b.size()) return FALSE;
  std::memcpy(data, b.data(), b.size());
  return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length) {
  if (!block || !subBlock || !value || std::memcmp(block, "CV2V", 4) != 0) return FALSE;
  char* base = static_cast<char*>(const_cast<void*>(block));
  std::string sub = subBlock;
  // The translation is the four bytes at offset 4: language then code page.
  if (sub == "\\VarFileInfo\\Translation") {
    *value = base + 4;
    if (length) *length = 4;
    return TRUE;
  }
  const std::string prefix = "\\StringFileInfo\\";
  // Needs the prefix, eight hex digits and a backslash.
  if (sub.compare(0, prefix.size(), prefix) != 0 || sub.size() < prefix.size() + 9) return FALSE;
  char want[9];
  // want is "040904b0"; the request's digits are lowercased first, so uppercase hex also matches.
  std::snprintf(want, sizeof want, "%04x%04x", kLanguage, kCodePage);
  std::string code = sub.substr(prefix.size(), 8);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (code != want || sub[prefix.size() + 8] != '\\') return FALSE;
  std::string name = sub.substr(prefix.size() + 9) + "=";
  // Scans entries from offset 8 to the empty string. "=" is appended to the name, so "Product"
  // does not match "ProductName=value".
  for (char* p = base + 8; *p; p += std::strlen(p) + 1) {
    if (std::strncmp(p, name.c_str(), name.size()) == 0) {
      *value = p + name.size();
      // The length counts the terminating zero.
      if (length) *length = static_cast<UINT>(std::strlen(p + name.size()) + 1);
      return TRUE;
    }
  }
  return FALSE;
}
}  // namespace win
