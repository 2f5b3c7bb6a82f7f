#pragma once
// A small reader of ini files: "[Section]" lines and "key = value" lines below them; lines
// starting with ';' or '#' are comments. Section and key names compare without regard to case;
// the first of repeated keys counts. Lines that fit neither form are skipped.

#include <string>
#include <utility>
#include <vector>

namespace NVlkExt {

class CIniFile {
 public:
  // False when the file cannot be opened; the reader is then empty.
  bool Load(const std::string& path);
  void Parse(const std::string& text);
  // The value, trimmed and without surrounding quotes, or nullptr when the key is missing.
  const std::string* Find(const std::string& section, const std::string& key) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> m_entries;
};

}  // namespace NVlkExt
