#pragma once
// The arguments of the game's printf-style formats, with their type kept, and the two ways
// a format is filled:
//
// - RunFormat: a format written in the code ("%s_cpy_%i", "SEA_Palme_%02d"). Flags, width,
//   precision (also '*'), the length modifiers hh h l ll z j t and the conversions
//   d i u o x X c s f F e E g G p % are understood; an integer conversion without l/ll/z/j/t
//   takes the value as 32 bits (h: 16, hh: 8) as the C library does. A %s takes narrow
//   (UTF-8) and wide (UTF-16) texts alike. Each argument is checked against its conversion:
//   a missing argument, a text for a number (or the reverse), %n or an unknown conversion
//   make the whole format fail instead of reading what is not there.
// - FillDataFormat: a format that comes from a text table. Only the first occurrences of one
//   conversion are filled, in order: an integer's "%d" or "%i", a text's "%s" or the wide
//   "%ls" (the tables are printf formats); "%%" becomes "%"; anything else, and a conversion
//   beyond the arguments given, is copied as it stands, so a text table can never make the
//   program read an argument that was not passed.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct SFormatArg {
 private:
  template <class T>
  using Integer = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;

 public:
  enum EKind : uint8_t { kSigned, kUnsigned, kFloat, kNarrow, kWide, kPointer };

  template <class T>
  requires((std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>)
      SFormatArg(T value) {  // NOLINT: arguments convert implicitly, as in printf
    if constexpr (std::is_signed_v<Integer<T>>) {
      kind = kSigned;
      i = static_cast<Integer<T>>(value);
    } else {
      kind = kUnsigned;
      u = static_cast<Integer<T>>(value);
    }
  }
  SFormatArg(bool value) : kind(kUnsigned), u(value ? 1 : 0) {}
  SFormatArg(double value) : kind(kFloat), f(value) {}
  SFormatArg(const char* text) : kind(kNarrow), narrow(text ? text : "") {}
  SFormatArg(const std::string& text) : kind(kNarrow), narrow(text) {}
  SFormatArg(std::string_view text) : kind(kNarrow), narrow(text) {}
  SFormatArg(const char16_t* text) : kind(kWide), wide(text ? text : u"") {}
  SFormatArg(const std::u16string& text) : kind(kWide), wide(text) {}
  SFormatArg(std::u16string_view text) : kind(kWide), wide(text) {}
  SFormatArg(const void* pointer) : kind(kPointer), u(reinterpret_cast<uintptr_t>(pointer)) {}

  EKind kind;
  union {
    int64_t i;
    uint64_t u;
    double f;
  };
  std::string_view narrow;
  std::u16string_view wide;
};

// Fills the format into out (which is cleared first); false when the format cannot be filled
// (see above) or the text would reach `limit` characters, out then holding what was made.
bool RunFormat(std::string& out, std::string_view format, std::span<const SFormatArg> args, size_t limit);
bool RunFormat(std::u16string& out, std::u16string_view format, std::span<const SFormatArg> args, size_t limit);

std::string FillDataFormat(std::string_view format, char conversion, std::initializer_list<std::string_view> args);
std::u16string FillDataFormat(std::u16string_view format, char16_t conversion,
                              std::initializer_list<std::u16string_view> args);
