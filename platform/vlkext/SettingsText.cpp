/*
 * Parses a settings text into entries of section, key, value and line, then hands typed values to
 * readers that look them up by section and key, both matched without regard to case. Parse must
 * run first, and it clears the entries, sections and error of any earlier text. Each reader marks
 * the entry it finds as used, and Finish faults every entry that no reader touched. Fault keeps
 * only the first message, so later faults never replace it.
 */
#include "vlkext/SettingsText.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>
#include <algorithm>

#include "kestrand/Exception.h"

namespace NVlkExt {
namespace {
using NKestrand::Trim;

// The blank-separated words of a value.
std::vector<std::string_view> Words(const std::string& value) {
  // Each word is a view into value and stays good only while that string lives unchanged. For
  // example, "  1 2\t3" gives 1, 2 and 3. std::min turns a missing trailing blank (npos) into the
  // string's end.
  std::vector<std::string_view> words;
  size_t pos = 0;
  while ((pos = value.find_first_not_of(" \t", pos)) != std::string::npos) {
    const size_t end = std::min(value.find_first_of(" \t", pos), value.size());
    words.emplace_back(value.data() + pos, end - pos);
    pos = end;
  }
  return words;
}

bool NameCharacters(const std::string& s) {
  // Keys and section names are 1 to 64 letters, digits or underscores, so "Max Size" is rejected.
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_')) return false;
  return true;
}
}  // namespace

bool CSettingsText::Fault(int line, const std::string& what) {
  if (m_error.empty()) m_error = NKestrand::FormatString("%s:%d: %s", m_file.c_str(), line, what.c_str());
  return false;
}

bool CSettingsText::Parse(const std::string& file, const std::string& text) {
  m_file = file;
  m_entries.clear();
  m_sections.clear();
  m_error.clear();
  if (text.size() > kMaxSize) return Fault(1, "file too large");
  std::string section;
  int line = 0;
  size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  // The <= lets a last line without a newline be read. For "a=1\n" the loop also reads the empty
  // text after the newline and skips it.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string raw = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line;
    // A comment marker counts only as the first character after trimming, so a '#' after a value
    // belongs to the value.
    if (raw.empty() || raw[0] == '#' || raw[0] == ';') continue;
    for (unsigned char c : raw)
      if (c < 0x20 && c != '\t') return Fault(line, "control character");
    if (raw[0] == '[') {
      if (raw.back() != ']' || !NameCharacters(raw.substr(1, raw.size() - 2))) return Fault(line, "bad section line");
      section = raw.substr(1, raw.size() - 2);
      for (const std::string& s : m_sections)
        if (strcasecmp(s.c_str(), section.c_str()) == 0) return Fault(line, "section [" + section + "] given twice");
      m_sections.push_back(section);
      continue;
    }
    const size_t eq = raw.find('=');
    if (eq == std::string::npos) return Fault(line, "expected Key = value");
    // Keys before any section line get section "". Only the first '=' splits the line, so the
    // value may hold further '=' signs or be empty.
    SEntry entry{section, Trim(raw.substr(0, eq)), Trim(raw.substr(eq + 1)), line};
    if (!NameCharacters(entry.key)) return Fault(line, "bad key");
    // Duplicates are checked within one section only, so the same key may appear in other
    // sections.
    if (Find(section, entry.key.c_str())) return Fault(line, "key " + entry.key + " given twice");
    m_entries.push_back(std::move(entry));
  }
  return true;
}

std::vector<std::string> CSettingsText::Sections() const {
  std::vector<std::string> out = m_sections;
  for (const SEntry& e : m_entries)
    if (e.section.empty()) {
      // The "" section holds the keys before the first section line, so it is put first, and only
      // once.
      out.insert(out.begin(), "");
      break;
    }
  return out;
}

CSettingsText::SEntry* CSettingsText::Find(const std::string& section, const char* key) {
  for (SEntry& e : m_entries)
    if (strcasecmp(e.section.c_str(), section.c_str()) == 0 && strcasecmp(e.key.c_str(), key) == 0) return &e;
  return nullptr;
}

bool CSettingsText::Numbers(const std::string& section, const char* key, float* out, int count, float low, float high) {
  SEntry* e = Find(section, key);
  if (!e) return true;
  e->used = true;
  const std::vector<std::string_view> words = Words(e->value);
  if (static_cast<int>(words.size()) != count || count > kMaxNumbers)
    return Fault(e->line, NKestrand::FormatString("%s needs %d number(s)", key, count));
  // Values go to a buffer first, so out changes only when every word is good. With count 3, range
  // 0 .. 1 and "0.5 2 0", the 2 faults and out keeps all three old values.
  float values[kMaxNumbers];
  for (int i = 0; i < count; ++i) {
    const std::string_view w = words[static_cast<size_t>(i)];
    auto [next, ec] = std::from_chars(w.data(), w.data() + w.size(), values[i]);
    // from_chars accepts "inf" and "nan", which isfinite then turns away. A suffix such as "1.5f"
    // leaves next short of the end.
    if (ec != std::errc() || next != w.data() + w.size() || !std::isfinite(values[i]))
      return Fault(e->line, std::string(key) + " is not a list of numbers");
    if (values[i] < low || values[i] > high)
      return Fault(e->line, NKestrand::FormatString("%s lies outside %g .. %g", key, double(low), double(high)));
  }
  for (int i = 0; i < count; ++i) out[i] = values[i];
  return true;
}

bool CSettingsText::Colour(const std::string& section, const char* key, float* rgba) {
  float read[4];
  // The key's presence is checked first so that a missing key returns true. Colours with maxCount
  // 1 faults on a second colour.
  if (!Find(section, key)) return true;
  if (Colours(section, key, read, 1) != 1) return false;
  for (int i = 0; i < 4; ++i) rgba[i] = read[i];
  return true;
}

// rgba must hold 4 * maxCount floats. On a bad word the function returns 0, although the colours
// before that word were already written.
int CSettingsText::Colours(const std::string& section, const char* key, float* rgba, int maxCount) {
  SEntry* e = Find(section, key);
  if (!e) return 0;
  e->used = true;
  const std::vector<std::string_view> words = Words(e->value);
  if (words.empty() || static_cast<int>(words.size()) > maxCount) {
    Fault(e->line, NKestrand::FormatString("%s needs 1 to %d colours", key, maxCount));
    return 0;
  }
  int n = 0;
  for (const std::string_view w : words) {
    const size_t digits = w.size() - 2;
    uint32_t argb = 0;
    if (w.size() < 3 || w[0] != '0' || (w[1] != 'x' && w[1] != 'X') || (digits != 6 && digits != 8) ||
        std::from_chars(w.data() + 2, w.data() + w.size(), argb, 16).ptr != w.data() + w.size()) {
      Fault(e->line, std::string(key) + " is not a colour 0xRRGGBB or 0xAARRGGBB");
      return 0;
    }
    // Six hex digits get alpha FF. For example, 0x80FF0000 gives r 1, g 0, b 0 and a 128/255,
    // about 0.5.
    if (digits == 6) argb |= 0xFF000000u;
    float* out = rgba + 4 * n++;
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
  }
  return n;
}

int CSettingsText::Choice(const std::string& section, const char* key, std::initializer_list<const char*> choices,
                          int fallback) {
  SEntry* e = Find(section, key);
  if (!e) return fallback;
  e->used = true;
  int i = 0;
  for (const char* c : choices) {
    // The index follows the list order. An unknown value still faults, but the call returns
    // fallback.
    if (strcasecmp(c, e->value.c_str()) == 0) return i;
    ++i;
  }
  Fault(e->line, std::string(key) + " has an unknown value");
  return fallback;
}

bool CSettingsText::Finish() {
  // An unread key counts as unknown. If a reader has already faulted, that earlier message stays
  // in Error.
  for (const SEntry& e : m_entries)
    if (!e.used) Fault(e.line, "unknown key " + e.key);
  return m_error.empty();
}

}  // namespace NVlkExt
