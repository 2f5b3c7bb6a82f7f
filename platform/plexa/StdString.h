#pragma once
// printf-style formatting and conversions between narrow (UTF-8) and wide (UTF-16) strings,
// under the names the interface code uses.

#include <string>

namespace NPlexa {
std::string std_sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats wide text: "%s" and "%ls" take char16_t strings, "%hs" narrow (UTF-8) ones, "%d",
// "%i", "%u", "%x", "%X" (with widths and '0', '-' flags) ints, "%c" a char16_t, "%%" a percent.
std::u16string std_wsprintf(const char16_t* format, ...);
std::u16string std_StringToWString(const std::string& text);
std::string std_WStringToString(const std::u16string& text);
}  // namespace NPlexa
