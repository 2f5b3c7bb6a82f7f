/*
 * Maps picture names to a texture page and a part index through a map file that is read on the
 * first lookup. ParseMap turns the text into entries keyed by the FoldPath form of each part name,
 * and Load stores them in the single instance. Lookup falls back to the name itself at index 0,
 * and MapPartToTex hands the resulting page name to the resource manager. Reset makes the next
 * Lookup read the file again.
 */
#include "plexa/PartMapper.h"

#include <sstream>
#include <vector>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ResManager.h"
#include "plexa/TexturePage.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
CPartMapper& Instance() {
  static CPartMapper mapper;
  return mapper;
}

// The words of a line: blanks separate them, double quotes hold blanks.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string word;
    // A quote opens a word only at its start and must close on the same line; a quote inside an
    // unquoted word is kept as a character, and "" yields an empty word that ParseMap rejects.
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}
}  // namespace

// Points at the function-local instance, which is created when this pointer is initialized.
CPartMapper* g_pPartMapper = &Instance();

bool CPartMapper::ParseMap(const std::string& text, const std::string& fileName,
                           std::map<std::string, std::pair<std::string, int>>& entries, std::string& error) {
  entries.clear();
  int lineNumber = 0;
  auto fail = [&](const std::string& message) {
    error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
    entries.clear();
    return false;
  };
  if (text.size() > kMaxFileSize) return fail("the file is too large");
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> w;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Only a '#' in the first column marks a comment; blank lines give no words and are skipped
    // below.
    if (!line.empty() && line[0] == '#') continue;
    if (!SplitWords(line, w)) return fail("a quote is not closed");
    if (w.empty()) continue;
    if (w.size() != 3) return fail("a line holds a part name, a page and an index");
    if (w[0].empty() || w[1].empty()) return fail("an empty name");
    long long index = 0;
    if (!ParseInteger(w[2], 0, CTexturePage::kMaxParts - 1, index))
      return fail("'" + w[2] + "' is no part index from 0 to 4095");
    // Names are compared in their FoldPath form, the same form Lookup searches with, so two
    // spellings that fold alike count as listed twice.
    if (!entries.emplace(FoldPath(w[0]), std::make_pair(w[1], int(index))).second)
      return fail("the part '" + w[0] + "' is listed twice");
  }
  return true;
}

void CPartMapper::Load() {
  // The flag is set before reading, so a missing or faulty map is not read again on every lookup.
  // After a failed parse the entries stay empty, and each picture is a page of its own.
  m_loaded = true;
  m_entries.clear();
  std::string text, error;
  // Without a map every picture is a page of its own.
  if (!ReadArchiveFile(kMapFile, text)) return;
  if (!ParseMap(text, kMapFile, m_entries, error)) NKestrand::Log().Printf(0, "Plexa: %s\n", error.c_str());
}

void CPartMapper::Reset() {
  m_loaded = false;
  m_entries.clear();
}

std::pair<std::string, int> CPartMapper::Lookup(const std::string& partName) {
  if (!m_loaded) Load();
  const auto it = m_entries.find(FoldPath(partName));
  if (it == m_entries.end()) return {partName, 0};
  return it->second;
}

bool CPartMapper::MapPartToTex(const std::string& partName, CTexturePage*& page, int& index) {
  const std::pair<std::string, int> place = Lookup(partName);
  page = g_pResMgr->CreatePage(place.first.c_str());
  index = place.second;
  // page and index are set whether or not the page loaded.
  return page->IsLoaded();
}

}  // namespace NPlexa
