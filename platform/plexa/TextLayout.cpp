/*
 * Turns text into positioned pieces in two passes. Tokenize splits the text into words, blanks,
 * tabs, breaks and parsed tags; Layout's token loop keeps the current font, colour and text-flow
 * setting, measures words, wraps, and collects items per line. The second pass drops trailing
 * blanks, sets each line's height and baseline, shifts it for alignment and merges neighbouring
 * text of one font and colour into single pieces.
 */
#include "plexa/TextLayout.h"

#include <algorithm>
#include <cctype>

#include "plexa/FontManager.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
enum EKind { WORD, SPACE, TAB, BREAK, SYMBOL, FONT, COLOR, ALIGN, FLOW };

struct SToken {
  EKind kind;
  std::u16string text;
  std::string name;
  int value = 0;
  uint32_t color = 0;
  bool reset = false;
};

// Bounds the distance from '<' to '>', so the inside of a tag is at most 255 units.
constexpr size_t kMaxTag = 256;

bool ParseHex(const std::string& s, uint32_t& out) {
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  // Six digits get opaque alpha: "FF0000" gives 0xFFFF0000; eight digits are taken as written.
  out = s.size() == 6 ? (v | 0xFF000000u) : v;
  return true;
}

// The token of a tag's inside ("n:16", "col:FF0000"), false when it is no tag of ours.
bool ParseTag(const std::u16string& inside, SToken& t) {
  // Only printable ASCII can form a tag, so the conversion below is byte for byte and isdigit sees
  // no negative values.
  for (char16_t c : inside)
    if (c > 0x7E || c < 0x20) return false;
  const std::string s = Utf16ToUtf8(inside);
  const size_t colon = s.find(':');
  const std::string name = s.substr(0, colon), arg = colon == std::string::npos ? "" : s.substr(colon + 1);
  const bool hasArg = colon != std::string::npos;
  if (name == "n") {
    t.kind = BREAK;
    t.value = 0;
    if (hasArg) {
      // At most four digits, so stoi cannot overflow.
      if (arg.empty() || arg.size() > 4 || !std::all_of(arg.begin(), arg.end(), ::isdigit)) return false;
      t.value = std::stoi(arg);
    }
    return true;
  }
  // From here an empty argument makes any tag plain text: "<col:>" and "<f:>" stay as written.
  if (hasArg && arg.empty()) return false;
  if (name == "t" && !hasArg) return t.kind = TAB, true;
  if ((name == "l" || name == "c" || name == "r") && !hasArg) {
    t.kind = ALIGN;
    t.value = name == "l" ? 0 : name == "c" ? 1 : 2;
    return true;
  }
  if (name == "col") {
    t.kind = COLOR;
    t.reset = !hasArg;
    return !hasArg || ParseHex(arg, t.color);
  }
  if (name == "f") {
    t.kind = FONT;
    t.reset = !hasArg;
    t.name = arg;
    return true;
  }
  if (name == "g" && hasArg) {
    t.kind = SYMBOL;
    t.name = arg;
    return true;
  }
  if (name == "gs" && hasArg) {
    t.kind = FLOW;
    t.name = arg;
    return true;
  }
  return false;
}

std::vector<SToken> Tokenize(const std::u16string& text, bool markup) {
  std::vector<SToken> tokens;
  std::u16string word;
  auto flush = [&] {
    if (!word.empty()) tokens.push_back(SToken{WORD, word, "", 0, 0, false});
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'<' && markup) {
      // The first '>' ends the candidate; when it forms no valid tag the '<' joins a word and
      // scanning resumes after it, so in "<a<n>" the second '<' still starts a break.
      const size_t close = text.find(u'>', i + 1);
      SToken t{WORD, u"", "", 0, 0, false};
      if (close != std::u16string::npos && close - i <= kMaxTag && ParseTag(text.substr(i + 1, close - i - 1), t)) {
        flush();
        tokens.push_back(t);
        i = close;
        continue;
      }
    }
    if (c == u'\n') {
      flush();
      tokens.push_back(SToken{BREAK, u"", "", 0, 0, false});
    } else if (c == u'\t') {
      flush();
      tokens.push_back(SToken{TAB, u"", "", 0, 0, false});
    } else if (c == u' ') {
      flush();
      tokens.push_back(SToken{SPACE, u" ", "", 0, 0, false});
    } else if (c != u'\r') {
      word += c;
    }
  }
  flush();
  return tokens;
}

// x is the offset from the line start before alignment; space marks blanks and tab gaps.
struct SItem {
  bool symbol;
  bool space;
  std::u16string text;
  std::string font;
  uint32_t color;
  std::string file;
  STextFlow flow;
  int x, width, height, ascent;
};

// extra is -1 on a line ended by wrapping, else the H of its <n:H>.
struct SLine {
  std::vector<SItem> items;
  int align = 0;
  int extra = 0;  // pixels after the line
};
}  // namespace

bool CTextLayout::HasMarkup(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'<') {
      const size_t close = text.find(u'>', i + 1);
      SToken t{WORD, u"", "", 0, 0, false};
      if (close != std::u16string::npos && close - i <= kMaxTag && ParseTag(text.substr(i + 1, close - i - 1), t))
        return true;
    }
  return false;
}

STextLayout CTextLayout::Layout(const std::u16string& text, const STextStyle& style, int width, bool wrap,
                                const SymbolSize& symbolSize, bool markup) {
  STextLayout out;
  std::string font = style.font;
  uint32_t color = style.color;
  STextFlow flow;
  CFont* f = g_pFontMgr->GetFont(font);
  // Without a loaded font, text measures 7 px per unit, 14 high with an ascent of 11.
  auto measure = [&](const std::u16string& s) { return f ? f->LineWidth(s) : int(s.size()) * 7; };
  auto fontHeight = [&] { return f ? f->Height() : 14; };
  auto fontAscent = [&] { return f ? f->Ascent() : 11; };

  std::vector<SLine> lines(1);
  lines.back().align = style.align;
  int x = 0;
  auto newLine = [&](int extra) {
    lines.back().extra = extra;
    lines.emplace_back();
    // The new line inherits the alignment, so an alignment tag applies to the line it is on and
    // all later ones.
    lines.back().align = lines[lines.size() - 2].align;
    x = 0;
  };
  auto lineEmpty = [&] {
    return std::all_of(lines.back().items.begin(), lines.back().items.end(), [](const SItem& i) { return i.space; });
  };
  auto addText = [&](const std::u16string& s, bool space) {
    const int w = measure(s);
    lines.back().items.push_back(SItem{false, space, s, font, color, "", flow, x, w, fontHeight(), fontAscent()});
    x += w;
  };

  for (const SToken& t : Tokenize(text, markup)) {
    switch (t.kind) {
      case FONT:
        font = t.reset ? style.font : t.name;
        f = g_pFontMgr->GetFont(font);
        break;
      case COLOR: color = t.reset ? style.color : t.color; break;
      case FLOW: flow = g_pFontMgr->GetTextFlow(t.name); break;
      case ALIGN:
        lines.back().align = t.value;
        break;
      case BREAK: newLine(t.value); break;
      case TAB: {
        const int tab = std::max(1, style.tabWidth);
        // Stops fall at multiples of the tab width: with 48, both x 48 and x 50 move to 96.
        const int next = (x / tab + 1) * tab;
        lines.back().items.push_back(SItem{false, true, u"", font, color, "", flow, x, next - x, fontHeight(), fontAscent()});
        x = next;
        break;
      }
      case SPACE:
        // Blanks are dropped at the start of a line opened by wrapping, but kept after an explicit
        // break.
        if (wrap && lineEmpty() && lines.size() > 1 && lines[lines.size() - 2].extra < 0) break;
        addText(t.text, true);
        break;
      case SYMBOL: {
        const CPoint size = symbolSize ? symbolSize(t.name) : CPoint{};
        if (wrap && x + size.x > width && !lineEmpty()) newLine(-1);
        lines.back().items.push_back(SItem{true, false, u"", font, color, t.name, flow, x, size.x, size.y, 0});
        x += size.x;
        break;
      }
      case WORD: {
        int w = measure(t.text);
        if (wrap && x + w > width && !lineEmpty()) {
          newLine(-1);  // -1: broken by wrapping; its leading blanks are dropped
        }
        // With width 0 or less no word is split, and wrapping puts each word on a line of its own.
        if (wrap && w > width && width > 0) {
          // Wider than the box: as many characters per line as fit, at least one.
          std::u16string rest = t.text;
          while (!rest.empty()) {
            size_t n = 1;
            while (n < rest.size() && x + measure(rest.substr(0, n + 1)) <= width) ++n;
            addText(rest.substr(0, n), false);
            rest.erase(0, n);
            if (!rest.empty()) newLine(-1);
          }
        } else {
          addText(t.text, false);
        }
        break;
      }
    }
  }

  // Place the lines.
  int y = 0;
  for (SLine& line : lines) {
    // Blanks at the end of a line take no room for the alignment.
    while (!line.items.empty() && line.items.back().space) line.items.pop_back();
    int textHeight = 0, ascent = 0, height = 0;
    for (const SItem& i : line.items)
      if (!i.symbol) {
        textHeight = std::max(textHeight, i.height);
        ascent = std::max(ascent, i.ascent);
      }
    // A line with no text, empty or pictures only, takes the height and ascent of the box's base
    // font.
    if (textHeight == 0) {
      CFont* base = g_pFontMgr->GetFont(style.font);
      textHeight = base ? base->Height() : 14;
      ascent = base ? base->Ascent() : 11;
    }
    height = textHeight;
    for (const SItem& i : line.items)
      if (i.symbol && i.flow.height) height = std::max(height, i.height);
    const int lineWidth = line.items.empty() ? 0 : line.items.back().x + line.items.back().width;
    out.width = std::max(out.width, lineWidth);
    const int shift = line.align == 1 ? (width - lineWidth) / 2 : line.align == 2 ? width - lineWidth : 0;
    // Text sits on a common baseline, centred in a line made taller by pictures.
    const int textTop = y + (height - textHeight) / 2;
    for (size_t k = 0; k < line.items.size(); ++k) {
      const SItem& i = line.items[k];
      if (i.symbol) {
        // Baseline pictures end on the text baseline, top ones start at the line top, others are
        // centred in the line.
        int top = i.flow.align == STextFlow::ALIGN_BASELINE ? textTop + ascent - i.height
                  : i.flow.align == STextFlow::ALIGN_TOP    ? y
                                                            : y + (height - i.height) / 2;
        out.pieces.push_back(STextPiece{true, u"", i.font, i.color, i.file, CRect::At(i.x + shift, top, i.width, i.height)});
        continue;
      }
      if (i.text.empty()) continue;  // a tab's gap
      // Join the run of words and blanks in one font and colour into one piece.
      STextPiece* last = out.pieces.empty() ? nullptr : &out.pieces.back();
      const bool join = k > 0 && last && !last->symbol && last->font == i.font && last->color == i.color &&
                        !line.items[k - 1].symbol && !line.items[k - 1].text.empty() &&
                        last->rect.right == i.x + shift && last->rect.top == textTop + ascent - i.ascent;
      if (join) {
        last->text += i.text;
        last->rect.right += i.width;
      } else {
        out.pieces.push_back(
            STextPiece{false, i.text, i.font, i.color, "", CRect::At(i.x + shift, textTop + ascent - i.ascent, i.width, i.height)});
      }
    }
    y += height + style.lineSpacing + std::max(0, line.extra);
  }
  // No spacing after the last line: two 14 px lines with spacing 4 give 32.
  out.height = y - style.lineSpacing;
  return out;
}

}  // namespace NPlexa
