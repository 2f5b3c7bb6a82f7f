/*
 * Parses ini text into two members: m_sections maps a case-folded section name to its entries in
 * file order, plus an index from each folded key to that key's first entry, and m_order keeps each
 * section's first spelling. Load and LoadFile only fetch the text, clearing everything when that
 * fails, and hand it to Parse, which replaces whatever was read before. Every getter goes through
 * Value, which folds the section and key the same way Parse did.
 */
#include "plexa/IniFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "plexa/ArchiveManager.h"

namespace NPlexa {
namespace {
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

// Only ASCII A to Z are lowered and UTF-8 bytes pass unchanged, so "Video" and "VIDEO" name the
// same key while other letters must match byte for byte.
std::string CIniFile::Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void CIniFile::Parse(const std::string& input) {
  m_sections.clear();
  m_order.clear();
  std::string text = input;
  // The prefix is dropped before lines are split, so a first line such as "[Main]" still begins
  // with its bracket.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = Trim(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A line that does not close its bracket names no section: what follows belongs to none.
      size_t close = line.find(']');
      if (close == std::string::npos) {
        current = nullptr;
        continue;
      }
      const std::string name = Trim(line.substr(1, close - 1));
      // A section named twice is merged: try_emplace returns the existing table, the second
      // block's keys join the first, and m_order keeps the first spelling.
      auto [it, added] = m_sections.try_emplace(Fold(name));
      if (added) m_order.push_back(name);
      current = &it->second;
      continue;
    }
    size_t eq = line.find('=');
    // Keys before the first header or after an unclosed one are dropped, as are lines without '='.
    if (!current || eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = line.substr(eq + 1);
    // A comment may follow the value, set off by a blank.
    for (size_t i = 1; i < value.size(); ++i) {
      // The search starts at index 1, so "k=;x" keeps ";x" while "k=b ;c" is cut to "b".
      if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
        value.erase(i);
        break;
      }
    }
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (key.empty()) continue;
    // For a repeated key, emplace keeps the first index, so Value returns the first value while
    // Keys still lists both entries.
    current->index.emplace(Fold(key), current->entries.size());
    current->entries.emplace_back(key, value);
  }
}

bool CIniFile::Load(const char* name) {
  std::string data;
  // Clearing on failure keeps no values from an earlier load.
  if (!ReadArchiveFile(name, data)) {
    m_sections.clear();
    m_order.clear();
    return false;
  }
  Parse(data);
  return true;
}

bool CIniFile::LoadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    m_sections.clear();
    m_order.clear();
    return false;
  }
  std::stringstream text;
  text << f.rdbuf();
  Parse(text.str());
  return true;
}

const std::string* CIniFile::Value(const char* section, const char* key) const {
  auto s = m_sections.find(Fold(section ? section : ""));
  if (s == m_sections.end()) return nullptr;
  auto k = s->second.index.find(Fold(key ? key : ""));
  if (k == s->second.index.end()) return nullptr;
  return &s->second.entries[k->second].second;
}

int CIniFile::GetPrivateProfileIntA(const char* section, const char* key, int def) const {
  const std::string* v = Value(section, key);
  if (!v || v->empty()) return def;
  const char* p = v->c_str();
  char* end = nullptr;
  long long n;
  // "0x1F" gives 31. Otherwise strtoll reads a leading decimal, so "12px" gives 12 and "-7" gives
  // -7.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    n = static_cast<long long>(std::strtoull(p + 2, &end, 16));
  else
    n = std::strtoll(p, &end, 10);
  // For "abc", strtoll reads nothing and leaves end at p, so the default comes back.
  if (end == p) return def;
  return static_cast<int>(n);
}

int CIniFile::GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                       int size) const {
  if (!buffer || size <= 0) return 0;
  const std::string* v = Value(section, key);
  std::string value = v ? *v : (def ? def : "");
  // With size 4 and the value "hello", "hel" is copied and 3 returned; size 1 yields an empty
  // string.
  size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::string CIniFile::GetString(const char* section, const char* key, const std::string& def) const {
  const std::string* v = Value(section, key);
  return v ? *v : def;
}

bool CIniFile::HasKey(const char* section, const char* key) const { return Value(section, key) != nullptr; }

bool CIniFile::HasSection(const char* section) const { return m_sections.count(Fold(section ? section : "")) != 0; }

std::vector<std::string> CIniFile::Keys(const char* section) const {
  std::vector<std::string> keys;
  auto s = m_sections.find(Fold(section ? section : ""));
  if (s != m_sections.end())
    for (const auto& e : s->second.entries) keys.push_back(e.first);
  return keys;
}

}  // namespace NPlexa
