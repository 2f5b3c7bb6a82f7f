#pragma once
// UTF-8 (files, fonts, file names) and UTF-16 (every display text) conversions.

#include <string>
#include <string_view>

namespace NPlexa {
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Plain ASCII into wide text (keys, numbers); bytes above 127 are taken as Latin-1.
std::u16string Widen(std::string_view text);
}  // namespace NPlexa
