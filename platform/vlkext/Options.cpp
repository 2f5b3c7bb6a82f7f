/*
 * Holds five named options, each with a fixed default and a kind, and overwrites their values from
 * the "Options" section of an ini file. Load parses each value that is present by its option's
 * kind. GetInt and GetBool then look options up by name without regard to case.
 */
#include "vlkext/Options.h"

#include <strings.h>

#include <charconv>

#include "kestrand/Logging.h"
#include "plexa/IniFile.h"
#include "win/Folders.h"

namespace NVlkExt {
namespace {
// Accepts the listed words in any case, so "ON" gives 1 and "Off" gives 0. Any other text fails,
// and the caller keeps the default.
bool ParseFlag(const std::string& text, int* value) {
  static const char* const yes[] = {"1", "true", "yes", "on"};
  static const char* const no[] = {"0", "false", "no", "off"};
  for (const char* t : yes)
    if (strcasecmp(text.c_str(), t) == 0) return *value = 1, true;
  for (const char* t : no)
    if (strcasecmp(text.c_str(), t) == 0) return *value = 0, true;
  return false;
}

bool ParseNumber(const std::string& text, int* value) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  // A leading '+' is skipped here, because from_chars does not accept one.
  if (begin != end && *begin == '+') ++begin;
  int v = 0;
  auto [ptr, ec] = std::from_chars(begin, end, v);
  // The whole text must be a number: "12px" stops at 'p' and fails, and a value beyond the range
  // of int fails with an out-of-range error.
  if (ec != std::errc() || ptr != end) return false;
  *value = v;
  return true;
}
}  // namespace

COptions::COptions()
    : m_options{{"COLOR_CURSOR", Kind::Flag, 1},
                {"SoftwareCursor", Kind::Number, 0},
                {"FULLSCREEN", Kind::Flag, 0},
                {"REFLECTION", Kind::Flag, 1},
                {"REFLECTION_COMPATIBILITY", Kind::Flag, 0}} {}

std::string COptions::DefaultPath() {
  return win::SettingsFolder() + "/Kestrand Entertainment/Corvala 2 Sarn/engine.ini";
}

void COptions::Load(const std::string& path) {
  NPlexa::CIniFile ini;
  if (!ini.LoadFile(path)) return;
  for (Option& o : m_options) {
    if (!ini.HasKey("Options", o.name)) continue;
    const std::string text = ini.GetString("Options", o.name);
    int value = 0;
    bool ok = o.kind == Kind::Flag ? ParseFlag(text, &value) : ParseNumber(text, &value);
    // A value that does not parse is logged and leaves the option's earlier value in place.
    if (ok)
      o.value = value;
    else
      NKestrand::Log().Printf(1, "%s: option %s has the unknown value \"%s\"; the default holds\n", path.c_str(),
                              o.name, text.c_str());
  }
}

const COptions::Option* COptions::Find(const char* name) const {
  if (!name) return nullptr;
  for (const Option& o : m_options)
    if (strcasecmp(o.name, name) == 0) return &o;
  return nullptr;
}

int COptions::GetInt(const char* name) const {
  const Option* o = Find(name);
  return o ? o->value : 0;
}

bool COptions::GetBool(const char* name) const {
  const Option* o = Find(name);
  return o && o->value != 0;
}

}  // namespace NVlkExt
