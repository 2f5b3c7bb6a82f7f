#pragma once
// The ini reader: "[Section]" lines and "key=value" lines, ';' and '#' comments (whole lines,
// or after a value when set off by a blank). Sections
// and keys match without regard to the case of ASCII letters; other bytes (UTF-8) must match
// exactly. Values are trimmed; a value in double quotes keeps its inner blanks.

#include <map>
#include <string>
#include <vector>

namespace NPlexa {

class CIniFile {
 public:
  CIniFile() = default;
  // Parses ini text (UTF-8).
  explicit CIniFile(const std::string& text) { Parse(text); }
  void Parse(const std::string& text);
  // Loads a file through the archive manager; false (and empty) when it is missing.
  bool Load(const char* name);
  // Loads a file from the disc (the user's own settings); false (and empty) when it is missing.
  bool LoadFile(const std::string& path);

  // The integer of a key: a leading decimal number (with sign), or "0x" hex; the default
  // when the key is missing or holds no number.
  int GetPrivateProfileIntA(const char* section, const char* key, int def) const;
  // Copies the value (or the default) into buffer, cut to size - 1 characters; returns the
  // number of characters copied.
  int GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer, int size) const;
  std::string GetString(const char* section, const char* key, const std::string& def = "") const;
  bool HasKey(const char* section, const char* key) const;
  bool HasSection(const char* section) const;
  // The keys of a section in file order.
  std::vector<std::string> Keys(const char* section) const;
  // The section names as first written, in file order.
  const std::vector<std::string>& Sections() const { return m_order; }

 private:
  static std::string Fold(const std::string& s);
  const std::string* Value(const char* section, const char* key) const;
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;  // key (as written), value
    std::map<std::string, size_t> index;                        // folded key -> first entry
  };
  std::map<std::string, Section> m_sections;  // folded section name
  std::vector<std::string> m_order;
};

}  // namespace NPlexa
