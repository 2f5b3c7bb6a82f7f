/*
 * Keeps a single manager, reached through g_pStringMgr, whose tables are parsed from "KEY=text"
 * lines into maps of UTF-16 texts. Add replaces any table of the same name and appends the new
 * one, and Find walks the tables from the last added back, so later tables override earlier ones.
 * GetText and Format build on Find, and LoadArchiveTables feeds Add with every matching text file
 * of the archive.
 */
#include "plexa/StringManager.h"

#include <algorithm>
#include <cctype>

#include "archive/Archive.h"
#include "plexa/ArchiveManager.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
// The function-local static is built on first use, so the manager exists when g_pStringMgr is
// initialised from it.
CStringManager& Instance() {
  static CStringManager manager;
  return manager;
}

std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}
}  // namespace

CStringManager* g_pStringMgr = &Instance();

void CStringManager::Add(const char* name, const void* data, size_t size) {
  auto table = std::make_unique<Table>();
  table->name = name ? name : "";
  // Null data is treated as zero bytes, giving an empty table.
  std::string text(static_cast<const char*>(data), data ? size : 0);
  // A leading UTF-8 byte order mark is dropped so it does not become part of the first key.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    // A line ending in CR LF loses the CR, so both line endings read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comments are recognised only in the first column; an indented '#' line is parsed like any
    // other.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    size_t lead = key.find_first_not_of(" \t");
    if (lead == std::string::npos) continue;
    key.erase(0, lead);
    size_t value = line.find_first_not_of(" \t", eq + 1);
    // A key given twice keeps its last text, and nothing after '=' gives an empty text; only
    // blanks before the text are dropped, trailing ones stay.
    table->texts[key] = Utf8ToUtf16(Unescape(value == std::string::npos ? std::string() : line.substr(value)));
  }
  // Removing the old table before appending moves a re-added table to the end, so its texts win
  // over all others.
  Remove(table->name.c_str());
  m_tables.push_back(std::move(table));
}

void CStringManager::Remove(const char* name) {
  std::string n = name ? name : "";
  m_tables.erase(std::remove_if(m_tables.begin(), m_tables.end(), [&](const auto& t) { return t->name == n; }),
                 m_tables.end());
}

bool CStringManager::HasTable(const char* name) const {
  std::string n = name ? name : "";
  return std::any_of(m_tables.begin(), m_tables.end(), [&](const auto& t) { return t->name == n; });
}

const std::u16string* CStringManager::Find(const char* key) const {
  if (!key) return nullptr;
  std::string k = key;
  // Newest table first, so the table added last wins for a key found in several.
  for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it) {
    auto f = (*it)->texts.find(k);
    if (f != (*it)->texts.end()) return &f->second;
  }
  return nullptr;
}

std::u16string CStringManager::GetText(const char* key) const {
  if (const std::u16string* t = Find(key)) return *t;
  std::u16string shown = u"[";
  shown += Widen(key ? key : "");
  shown += u']';
  return shown;
}

std::u16string CStringManager::FillPlaceholders(const std::u16string& text, const std::vector<std::u16string>& args) {
  std::u16string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A '%' as the last character is kept as it is.
    if (c == u'%' && i + 1 < text.size()) {
      char16_t n = text[i + 1];
      if (n == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      // Numbered placeholders do not move the %s counter: "%2 %s %s" with (a, b) gives "b a b". A
      // placeholder with no matching argument is dropped.
      if (n >= u'1' && n <= u'9') {
        size_t index = static_cast<size_t>(n - u'1');
        if (index < args.size()) out += args[index];
        ++i;
        continue;
      }
      if (n == u's') {
        if (next < args.size()) out += args[next];
        ++next;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::u16string CStringManager::Format(const char* key, const std::vector<std::u16string>& args) const {
  return FillPlaceholders(GetText(key), args);
}

void CStringManager::LoadArchiveTables() {
  ARC_HANDLE archive = g_pArchiveMgr->ArchiveHandle();
  if (!archive) return;
  std::vector<std::string> names;
  void* cursor = arc_GetFirstFileStart(archive);
  while (const char* n = arc_GetNextFileName(archive, cursor)) {
    std::string lower = n;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Takes only files directly in the "loca\" folder ending in ".txt" with a title of at least
    // one character, since a size above 9 exceeds the prefix and extension together. The test is
    // case-insensitive, but the name as listed is kept for opening.
    if (lower.compare(0, 5, "loca\\") == 0 && lower.size() > 9 && lower.compare(lower.size() - 4, 4, ".txt") == 0 &&
        lower.find('\\', 5) == std::string::npos)
      names.push_back(n);
  }
  arc_GetFileNameEnd(archive, cursor);
  // Sorting and removing duplicates loads each name once and in name order, so for a shared key
  // the table whose name sorts last wins.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const auto& n : names) {
    ARC_FILE f = arc_CreateFile(archive, n.c_str());
    if (!f) continue;
    std::string data(static_cast<size_t>(arc_FileLength(f)), '\0');
    arc_Read(f, data.data(), static_cast<int>(data.size()));
    arc_ReleaseFile(f);
    // The title drops the 5-character folder prefix and the 4-character extension: "loca\menu.txt"
    // (13 characters) gives substr(5, 4), "menu".
    std::string title = n.substr(5, n.size() - 9);
    Add(title.c_str(), data.data(), data.size());
  }
}

void CStringManager::Clear() { m_tables.clear(); }

}  // namespace NPlexa
