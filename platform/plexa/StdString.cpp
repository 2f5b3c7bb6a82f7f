/*
 * Formats narrow text by handing the arguments on to the library formatter, and wide text with a
 * small parser of its own that reads flags, a width and an optional 'h' or 'l' size before each
 * conversion, then pads the piece it produces.
 */
#include "plexa/StdString.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kestrand/Exception.h"
#include "plexa/Text.h"

namespace NPlexa {

std::string std_sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = NKestrand::FormatStringV(format, args);
  va_end(args);
  return out;
}

std::u16string std_wsprintf(const char16_t* format, ...) {
  std::u16string out;
  // A null format returns an empty string before va_start is reached.
  if (!format) return out;
  va_list args;
  va_start(args, format);
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    bool left = false, zero = false;
    // '-' and '0' may come in any order and repeat; each only sets its flag.
    for (; *p == u'-' || *p == u'0'; ++p) (*p == u'-' ? left : zero) = true;
    int width = 0;
    // The width is capped at 256, so a long digit run cannot overflow: "%99999d" pads to 256
    // characters.
    for (; *p >= u'0' && *p <= u'9'; ++p) width = std::min(width * 10 + (*p - u'0'), 256);
    bool narrow = false;
    // 'h' switches %s to narrow strings; 'l' is accepted and skipped, since wide strings are
    // already the default.
    if (*p == u'h') narrow = true, ++p;
    else if (*p == u'l') ++p;
    std::u16string piece;
    switch (*p) {
      case u's':
        if (narrow) {
          const char* s = va_arg(args, const char*);
          piece = Utf8ToUtf16(s ? s : "(null)");
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          piece = s ? s : u"(null)";
        }
        break;
      case u'c': piece = char16_t(va_arg(args, int)); break;
      case u'd':
      case u'i': piece = Widen(std::to_string(va_arg(args, int))); break;
      case u'u': piece = Widen(std::to_string(va_arg(args, unsigned))); break;
      case u'x':
      case u'X': {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, *p == u'x' ? "%x" : "%X", va_arg(args, unsigned));
        piece = Widen(buffer);
        break;
      }
      // Stepping back lets the loop's ++p land on the terminator, so the loop ends instead of
      // reading past it.
      case 0: --p; continue;  // a lone '%' at the end
      // An unknown conversion is copied as it stands, so "%q" stays "%q", and it takes no
      // argument.
      default: piece = std::u16string(u"%") + *p; break;
    }
    if (int(piece.size()) < width) {
      const size_t pad = size_t(width) - piece.size();
      if (left)
        piece.append(pad, u' ');
      else if (zero && !piece.empty() && piece[0] == u'-')
        piece.insert(1, pad, u'0');
      else
        piece.insert(0, pad, zero ? u'0' : u' ');
    }
    out += piece;
  }
  va_end(args);
  return out;
}

std::u16string std_StringToWString(const std::string& text) { return Utf8ToUtf16(text); }
std::string std_WStringToString(const std::u16string& text) { return Utf16ToUtf8(text); }

}  // namespace NPlexa
