/*
 * Reads an ini text into a flat list of section, key and value entries in file order, which Find
 * searches from the front. Load reads the whole file and hands it to Parse, and each of them
 * empties the list first, so entries of two loads never mix.
 */
#include "vlkext/IniFile.h"

#include <strings.h>

#include <fstream>
#include <sstream>

namespace NVlkExt {
namespace {
std::string Trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

bool CIniFile::Load(const std::string& path) {
  m_entries.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  Parse(text.str());
  return true;
}

void CIniFile::Parse(const std::string& text) {
  m_entries.clear();
  std::istringstream lines(text);
  std::string line, section;
  bool first = true;
  while (std::getline(lines, line)) {
    // Only the first line may start with this three-byte prefix. It is dropped before trimming, so
    // a first "[Section]" line still starts with '['.
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A '[' line with no ']' is skipped, and the section above it stays current. Keys above the
      // first section get the empty section name.
      if (close != std::string::npos) section = Trim(line.substr(1, close - 1));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key.empty()) continue;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    } else {
      // A comment after the value, set off by a blank.
      for (size_t i = 1; i < value.size(); ++i) {
        // The mark must follow a blank: "10 ; note" gives "10", while "a;b" stays as it is. A
        // value in matching quotes keeps any ';' inside.
        if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
          value = Trim(value.substr(0, i));
          break;
        }
      }
    }
    m_entries.push_back(Entry{section, key, value});
  }
}

// This is a linear search and the first match wins, so of repeated keys the earlier line counts.
// The pointer stays valid until the next Load or Parse.
const std::string* CIniFile::Find(const std::string& section, const std::string& key) const {
  for (const Entry& e : m_entries)
    if (SameName(e.section, section) && SameName(e.key, key)) return &e.value;
  return nullptr;
}

}  // namespace NVlkExt
