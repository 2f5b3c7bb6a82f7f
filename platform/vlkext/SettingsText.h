#pragma once
// The extension's settings files (water, particle systems): "[Section]" lines, "Key = values"
// lines with numbers or one word, '#' and ';' comment lines. Strict: every key must be known to
// the reader and every value in range, and the first fault is told with its file and line.

#include <initializer_list>
#include <string>
#include <vector>

namespace NVlkExt {

class CSettingsText {
 public:
  static constexpr size_t kMaxSize = 64 * 1024;
  static constexpr int kMaxNumbers = 16;

  // Reads the text; false with "file:line: reason" in Error().
  bool Parse(const std::string& file, const std::string& text);
  // The sections in file order (a key before the first section lies in section "").
  std::vector<std::string> Sections() const;

  // Reads the numbers of a key of a section into out: exactly count of them, each within low ..
  // high. A missing key leaves out as it is. False (with the fault noted) for a bad value.
  bool Numbers(const std::string& section, const char* key, float* out, int count, float low, float high);
  bool Number(const std::string& section, const char* key, float* out, float low, float high) {
    return Numbers(section, key, out, 1, low, high);
  }
  // A colour as 0xAARRGGBB or 0xRRGGBB (opaque) into four components 0 .. 1 (r, g, b, a).
  bool Colour(const std::string& section, const char* key, float* rgba);
  // 1 .. maxCount colours separated by blanks, four components each, into rgba; the number
  // read (0 when the key is missing or bad).
  int Colours(const std::string& section, const char* key, float* rgba, int maxCount);
  // One word out of the choices; the index of the choice, or fallback when the key is missing.
  int Choice(const std::string& section, const char* key, std::initializer_list<const char*> choices, int fallback);

  // True when every key was read and no fault was found; else the first fault (or the first key
  // that no one read) is in Error().
  bool Finish();
  const std::string& Error() const { return m_error; }

 private:
  struct SEntry {
    std::string section, key, value;
    int line;
    bool used = false;
  };
  SEntry* Find(const std::string& section, const char* key);
  bool Fault(int line, const std::string& what);

  std::string m_file;
  std::vector<SEntry> m_entries;
  std::vector<std::string> m_sections;
  std::string m_error;
};

}  // namespace NVlkExt
