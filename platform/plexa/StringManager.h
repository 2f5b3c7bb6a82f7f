#pragma once
// The string manager: named tables of display texts, looked up by narrow key.
//
// A table is UTF-8 text, one "KEY=text" per line (blanks around the key and before the
// text are dropped); lines starting with '#' or ';' and empty
// lines are skipped; "\n", "\t" and "\\" in a text stand for a line break, a tab and a
// backslash. Keyed formatting fills "%1" to "%9" with the arguments of that number and "%s"
// with the next argument in order; "%%" is a percent sign. A key found in several tables
// takes the text of the table added last.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace NPlexa {

class CStringManager {
 public:
  // Adds (or replaces) the table of that name from raw UTF-8 data.
  void Add(const char* name, const void* data, size_t size);
  void Remove(const char* name);
  bool HasTable(const char* name) const;
  // The text of the key, or nullptr when no table has it.
  const std::u16string* Find(const char* key) const;
  bool Exists(const char* key) const { return Find(key) != nullptr; }
  // The text of the key; a missing key shows as "[KEY]" so that it is easy to spot.
  std::u16string GetText(const char* key) const;
  // The text of the key with the arguments put in.
  std::u16string Format(const char* key, const std::vector<std::u16string>& args) const;
  // Puts arguments into a text (the placeholder rules above).
  static std::u16string FillPlaceholders(const std::u16string& text, const std::vector<std::u16string>& args);
  // Loads every "loca/*.txt" file of the archive manager's archives as a table named after
  // the file's title; called whenever an archive is added.
  void LoadArchiveTables();
  void Clear();

 private:
  struct Table {
    std::string name;
    std::unordered_map<std::string, std::u16string> texts;
  };
  std::vector<std::unique_ptr<Table>> m_tables;  // in the order added
};

extern CStringManager* g_pStringMgr;

}  // namespace NPlexa
