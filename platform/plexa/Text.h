#pragma once
// UTF-8 (files, fonts, file names) and UTF-16 (every display text) conversions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NPlexa {
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Plain ASCII into wide text (keys, numbers); bytes above 127 are taken as Latin-1.
std::u16string Widen(std::string_view text);
// A data file name as a key: '\\' as '/', ASCII letters in lower case (the archives find
// names without regard to either).
std::string FoldPath(std::string_view name);
// The blank-separated words of a line of a statement file, without a '#' comment.
std::vector<std::string> StatementWords(std::string_view line);
// A whole decimal number that the text holds entirely, within min and max; false otherwise.
bool ParseInteger(const std::string& text, long long min, long long max, long long& out);
// An ARGB colour as screen files and ini files write it: "0xAARRGGBB".
std::string FormatColor(uint32_t argb);
}  // namespace NPlexa
