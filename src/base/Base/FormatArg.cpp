/*
 * A printf-style formatter for char and char16_t text over a list of tagged arguments, plus a
 * simpler filler for data formats. Run walks the format, copies plain characters and parses each
 * conversion into an SConversion. Text and character conversions are padded here; numbers are
 * rebuilt as a narrow printf format, printed by snprintf with a 64-bit argument, then widened. A
 * mismatched or missing argument, an unknown conversion or output reaching the limit fails the
 * whole call. Fill only replaces one kind of conversion with the given strings and copies
 * everything else unchanged.
 */
#include "Base/FormatArg.h"

#include <cstdio>

#include "plexa/Text.h"

namespace {
// One conversion of a format as read: flags, width and precision (-1 when not given), the
// width in bits of an integer argument, and the conversion letter.
struct SConversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  // 32 by default, 16 for h, 8 for hh, and 64 for l, ll, z, j, t and L.
  int bits = 32;
  char conversion = 0;
};

template <class Ch>
std::basic_string<Ch> FromAscii(const std::string& text) {
  // Each byte becomes one code unit; the only text passed here is snprintf's output for numbers.
  if constexpr (std::is_same_v<Ch, char>)
    return text;
  else
    return std::u16string(text.begin(), text.end());
}

template <class Ch>
std::basic_string<Ch> TextOf(const SFormatArg& arg) {
  // Text of the other width is converted between UTF-8 and UTF-16, so either kind of text argument
  // works with either format.
  if constexpr (std::is_same_v<Ch, char>)
    return arg.kind == SFormatArg::kNarrow ? std::string(arg.narrow) : NPlexa::Utf16ToUtf8(arg.wide);
  else
    return arg.kind == SFormatArg::kWide ? std::u16string(arg.wide) : NPlexa::Utf8ToUtf16(arg.narrow);
}

template <class Ch>
bool IsFlag(Ch c) {
  return c == Ch('-') || c == Ch('+') || c == Ch(' ') || c == Ch('#') || c == Ch('0');
}

bool IsNumber(const SFormatArg& arg) { return arg.kind != SFormatArg::kNarrow && arg.kind != SFormatArg::kWide; }

int64_t AsSigned(const SFormatArg& arg) {
  switch (arg.kind) {
    case SFormatArg::kSigned: return arg.i;
    // Out of range of int64 the cast would be undefined.
    case SFormatArg::kFloat: return arg.f >= -9.2e18 && arg.f <= 9.2e18 ? static_cast<int64_t>(arg.f) : 0;
    // Unsigned values keep their bit pattern, so one above the int64 range turns negative here;
    // CutUnsigned restores it for the unsigned conversions.
    default: return static_cast<int64_t>(arg.u);
  }
}

// An integer cut to the conversion's width, as the C library reads it from its argument list.
int64_t CutSigned(int64_t v, int bits) {
  switch (bits) {
    case 8: return static_cast<int8_t>(v);
    case 16: return static_cast<int16_t>(v);
    case 32: return static_cast<int32_t>(v);
    default: return v;
  }
}
// Keeps only the low bits: under 8 bits, 255 stays 255 and 256 becomes 0.
uint64_t CutUnsigned(uint64_t v, int bits) { return bits >= 64 ? v : v & ((uint64_t{1} << bits) - 1); }

std::string PrintNumber(const SConversion& conv, const SFormatArg& arg) {
  std::string format = "%" + conv.flags;
  if (conv.width >= 0) format += std::to_string(conv.width);
  if (conv.precision >= 0) format += "." + std::to_string(conv.precision);
  const auto print = [&](auto value) {
    // The first call only measures; the string then gets exactly n characters, and the second call
    // writes them with room for the terminator.
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, format.c_str(), value);
    return out;
  };
  switch (conv.conversion) {
    case 'd':
    // The value is first cut to the conversion's width, so "%hhd" of 300 prints 44.
    case 'i': format += "lld"; return print(static_cast<long long>(CutSigned(AsSigned(arg), conv.bits)));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      format += "ll";
      format += conv.conversion;
      // Negative values print in their cut unsigned form: "%hx" of -1 gives "ffff".
      return print(static_cast<unsigned long long>(CutUnsigned(static_cast<uint64_t>(AsSigned(arg)), conv.bits)));
    case 'p': format += 'p'; return print(reinterpret_cast<const void*>(static_cast<uintptr_t>(AsSigned(arg))));
    default: {
      format += conv.conversion;
      const double value = arg.kind == SFormatArg::kFloat    ? arg.f
                           : arg.kind == SFormatArg::kSigned ? static_cast<double>(arg.i)
                                                             : static_cast<double>(arg.u);
      return print(value);
    }
  }
}

template <class Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& text, const SConversion& conv) {
  // Width counts code units and padding is always spaces, so a '0' flag does not zero-pad %s or
  // %c.
  const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  const size_t fill = width > text.size() ? width - text.size() : 0;
  const bool left = conv.flags.find('-') != std::string::npos;
  if (!left) out.append(fill, Ch(' '));
  out += text;
  if (left) out.append(fill, Ch(' '));
}

template <class Ch>
bool Run(std::basic_string<Ch>& out, std::basic_string_view<Ch> format, std::span<const SFormatArg> args,
         size_t limit) {
  out.clear();
  size_t next = 0;
  // Arguments are used strictly in order, including those taken by '*'.
  const auto take = [&]() -> const SFormatArg* { return next < args.size() ? &args[next++] : nullptr; };
  // A width or precision given as digits or '*' (-1 when neither is there); false when it is
  // out of all measure or '*' finds no number.
  const auto readCount = [&](size_t& i, int& value) {
    value = -1;
    if (i < format.size() && format[i] == Ch('*')) {
      ++i;
      const SFormatArg* arg = take();
      if (!arg || !IsNumber(*arg)) return false;
      const int64_t v = CutSigned(AsSigned(*arg), 32);
      // The limit applies to a '*' count in both signs: a width of -5 under limit 100 passes and
      // later becomes a left-justified 5.
      if (v > static_cast<int64_t>(limit) || -v > static_cast<int64_t>(limit)) return false;
      value = static_cast<int>(v);
      return true;
    }
    int64_t v = -1;
    while (i < format.size() && format[i] >= Ch('0') && format[i] <= Ch('9')) {
      // v starts at -1 to mean no digits and the first digit resets it to 0, so "12" gives 12 and
      // no digits give -1.
      v = (v < 0 ? 0 : v) * 10 + (format[i++] - Ch('0'));
      if (v > static_cast<int64_t>(limit)) return false;
    }
    value = static_cast<int>(v);
    return true;
  };

  for (size_t i = 0; i < format.size(); ++i) {
    // Checked before each character, so output stops growing early; the final check also rejects
    // output that exactly reaches the limit.
    if (out.size() >= limit) return false;
    if (format[i] != Ch('%')) {
      out += format[i];
      continue;
    }
    SConversion conv;
    ++i;
    while (i < format.size() && IsFlag(format[i])) conv.flags += static_cast<char>(format[i++]);
    const bool starWidth = i < format.size() && format[i] == Ch('*');
    if (!readCount(i, conv.width)) return false;
    if (starWidth && conv.width < 0) {  // a negative '*' width left-justifies
      conv.flags += '-';
      conv.width = -conv.width;
    }
    if (i < format.size() && format[i] == Ch('.')) {
      ++i;
      if (!readCount(i, conv.precision)) return false;
      // "%.f" is precision 0; a negative '*' precision counts as none.
      if (conv.precision == -1 && i > 0 && format[i - 1] == Ch('.')) conv.precision = 0;
      if (conv.precision < -1) conv.precision = -1;
    }
    while (i < format.size()) {
      const Ch c = format[i];
      // A second h turns 16 into 8; a third flips it back to 16.
      if (c == Ch('h'))
        conv.bits = conv.bits == 16 ? 8 : 16;
      else if (c == Ch('l') || c == Ch('z') || c == Ch('j') || c == Ch('t') || c == Ch('L'))
        conv.bits = 64;
      else
        break;
      ++i;
    }
    // A format that ends inside a conversion, or a conversion code above ASCII, fails instead of
    // being copied.
    if (i >= format.size() || format[i] > Ch(127)) return false;
    conv.conversion = static_cast<char>(format[i]);
    if (conv.conversion == '%') {
      out += Ch('%');
      continue;
    }
    const std::string_view numeric = "diuoxXfFeEgGp";
    const SFormatArg* arg = nullptr;
    if (conv.conversion == 's') {
      if (!(arg = take()) || IsNumber(*arg)) return false;
      std::basic_string<Ch> text = TextOf<Ch>(*arg);
      // Precision cuts the text in code units, so "%.3s" of "abcdef" gives "abc".
      if (conv.precision >= 0 && text.size() > static_cast<size_t>(conv.precision)) text.resize(conv.precision);
      Pad(out, text, conv);
    } else if (conv.conversion == 'c') {
      if (!(arg = take()) || !IsNumber(*arg)) return false;
      // The number's low bits become one code unit, which is then padded as %s is.
      Pad(out, std::basic_string<Ch>(1, static_cast<Ch>(AsSigned(*arg))), conv);
    } else if (numeric.find(conv.conversion) != std::string_view::npos) {
      if (!(arg = take()) || !IsNumber(*arg)) return false;
      out += FromAscii<Ch>(PrintNumber(conv, *arg));
    } else {
      return false;  // %n and anything unknown
    }
  }
  return out.size() < limit;
}

// The length of the conversion at `at` (just after a '%') when it is one the data format fills:
// "d" or its twin "i" for an integer, "s" or the wide "ls" for a text; 0 otherwise.
template <class Ch>
size_t FilledConversion(std::basic_string_view<Ch> format, size_t at, Ch conversion) {
  const auto is = [&](size_t i, char c) { return i < format.size() && format[i] == Ch(c); };
  if (conversion == Ch('d')) return is(at, 'd') || is(at, 'i') ? 1 : 0;
  if (conversion == Ch('s')) return is(at, 's') ? 1 : is(at, 'l') && is(at + 1, 's') ? 2 : 0;
  return format.size() > at && format[at] == conversion ? 1 : 0;
}

template <class Ch>
std::basic_string<Ch> Fill(std::basic_string_view<Ch> format, Ch conversion,
                           std::initializer_list<std::basic_string_view<Ch>> args) {
  std::basic_string<Ch> out;
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const Ch c = format[i];
    const Ch next = i + 1 < format.size() ? format[i + 1] : Ch(0);
    // Once the arguments run out, filled stays 0 and any further conversion is copied unchanged.
    const size_t filled = c == Ch('%') && arg != args.end() ? FilledConversion(format, i + 1, conversion) : 0;
    if (c == Ch('%') && next == Ch('%')) {
      out += Ch('%');
      ++i;
    } else if (filled != 0) {
      out += *arg++;
      // Skips the conversion letters; the loop's ++i steps past the last of them.
      i += filled;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

bool RunFormat(std::string& out, std::string_view format, std::span<const SFormatArg> args, size_t limit) {
  return Run<char>(out, format, args, limit);
}
bool RunFormat(std::u16string& out, std::u16string_view format, std::span<const SFormatArg> args, size_t limit) {
  return Run<char16_t>(out, format, args, limit);
}

std::string FillDataFormat(std::string_view format, char conversion, std::initializer_list<std::string_view> args) {
  return Fill<char>(format, conversion, args);
}
std::u16string FillDataFormat(std::u16string_view format, char16_t conversion,
                              std::initializer_list<std::u16string_view> args) {
  return Fill<char16_t>(format, conversion, args);
}
