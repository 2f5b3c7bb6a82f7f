/*
 * Lays out a wide text into lines of positioned runs and draws them. Layout works on a copy of the
 * text with a 0 appended. It walks the copy one character at a time, tracking the start of the
 * text not yet placed, the last break point and a pending hyphen point. Each time a line ends it
 * hands a run to AddText, or to AddImage for pictures. Those two grow the line list through LineAt
 * and keep each line's width and height and the total height up to date. Draw then places the
 * lines by their alignment, drawing all text first and all pictures after.
 */
#include "Frontend2D/Drawables/TextLayout.h"

#include <algorithm>

#include "plexa/FontManager.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"

namespace {
constexpr size_t npos = std::u16string::npos;

// Layout appends a 0 to the text, and that 0 counts as a word end, so scans that look for one stop
// at the text's end.
bool EndsWord(char16_t c) { return c == u' ' || c == u'\n' || c == 0; }
}  // namespace

CTextLayout::CTextLayout() = default;

CTextLayout::~CTextLayout() { Clear(); }

// An empty name drops the page; Layout tests the page before it handles a "\d" code, so those
// codes then add nothing.
void CTextLayout::SetImagePage(const std::string& page) {
  if (page.empty()) {
    m_imagePage.Reset();
    return;
  }
  m_imagePage.Adopt(NPlexa::g_pResMgr->CreatePage(page.c_str()));
}

// Only the lines and their counters go; the default font, the alignment and the image page stay
// for the next Layout.
void CTextLayout::Clear() {
  m_lines.clear();
  m_totalHeight = 0;
  m_currentLine = 0;
}

NPlexa::CFont* CTextLayout::Font(const std::string& name) { return NPlexa::g_pFontMgr->GetFont(name); }

CTextLayout::SLine& CTextLayout::LineAt(int index) {
  while (int(m_lines.size()) <= index) m_lines.emplace_back();
  return m_lines[size_t(index)];
}

void CTextLayout::AddText(const char16_t* start, const char16_t* end, const std::string& font, int align, int indent,
                          int line) {
  SLine& l = LineAt(line);
  // Alignment belongs to the line, so the last run added to a line sets it for the whole line.
  l.align = uint8_t(align);
  NPlexa::CFont* f = Font(font);
  const int height = f ? f->Height() : 0;
  // A line is as tall as its tallest font, and the total grows only by the difference: a line of
  // height 12 that gets a 16-high font adds 4.
  if (height > l.height) {
    m_totalHeight += height - l.height;
    l.height = height;
  }
  // An empty range still makes the line and raises its height, so an empty line between two line
  // feeds keeps its font's height.
  if (end <= start) return;
  STextRun run;
  run.font = font;
  // Runs follow each other: x is the width reached so far plus the indent, while the line width
  // itself grows by the text's advance only.
  run.x = l.width + indent;
  run.text.assign(start, end);
  l.width += f ? f->LineWidth(run.text) : 0;
  l.texts.push_back(std::move(run));
}

void CTextLayout::AddImage(NPlexa::CTexturePage* page, int part, int line, bool floating, int indent) {
  const bool made = line >= int(m_lines.size());
  SLine& l = LineAt(line);
  SImageRun run;
  run.x = (made ? 0 : l.width) + indent;
  run.page.Set(page);
  run.part = part;
  run.floating = floating ? 1 : 0;
  // A floating picture, or a null page, leaves the line's width and height alone; an inline
  // picture widens the line and can raise it, and the total height follows as in AddText.
  if (!floating && page) {
    const NPlexa::CRect& r = page->GetPartRect(part);
    l.width += r.AbsWidth();
    if (r.AbsHeight() > l.height) {
      m_totalHeight += r.AbsHeight() - l.height;
      l.height = r.AbsHeight();
    }
  }
  l.images.push_back(std::move(run));
}

void CTextLayout::Layout(const char16_t* text, int width, int start) {
  Clear();
  // A zero width or a null text leaves the layout empty after the Clear.
  if (width == 0 || !text) return;
  std::u16string w(text);
  // A negative start counts as 0, and a start past the end leaves an empty text.
  w.erase(0, std::min(w.size(), size_t(std::max(start, 0))));
  // The appended 0 acts as a final break point: it forces the last fit test and ends the loop.
  w.push_back(0);
  std::string font = m_defaultFont;
  int align = m_defaultAlign, indent = 0, imageBottom = 0;
  m_currentLine = 0;
  // seg is where the unplaced text begins, lastSpace the latest break point and hyphen the latest
  // '-' or '_'; npos means none.
  size_t seg = 0, lastSpace = npos, hyphen = npos, i = 0;

  // A pending soft hyphen leaves the text; every position behind it moves up by one.
  auto removeSoft = [&] {
    if (hyphen != npos && hyphen < w.size() && w[hyphen] == u'_') {
      w.erase(hyphen, 1);
      if (i > hyphen) --i;
      if (seg > hyphen) --seg;
      if (lastSpace != npos && lastSpace > hyphen) --lastSpace;
    }
    hyphen = npos;
  };
  // The end is clamped to the start, so an empty run can still create its line and give it height.
  auto place = [&](size_t from, size_t to) { AddText(w.data() + from, w.data() + std::max(from, to), font, align, indent, m_currentLine); };
  auto measure = [&](size_t from, size_t to) {
    NPlexa::CFont* f = Font(font);
    if (!f || to <= from) return 0;
    std::u16string piece = w.substr(from, to - from);
    // A soft hyphen at the word's end is gone once the word ends there.
    if (hyphen != npos && hyphen >= from && hyphen < to && w[hyphen] == u'_' && to < w.size() && EndsWord(w[to]))
      piece.erase(hyphen - from, 1);
    return f->LineWidth(piece);
  };
  // The width of the current line, or 0 while that line has not been made yet.
  auto lineWidth = [&] { return m_currentLine < int(m_lines.size()) ? m_lines[size_t(m_currentLine)].width : 0; };
  // Places what waits before a code and starts the segment behind it.
  auto placePending = [&](size_t codeStart, size_t next) {
    removeSoft();
    if (codeStart > seg) place(seg, codeStart);
    seg = next;
    lastSpace = npos;
  };

  for (; i < w.size(); ++i) {
    // The lines beside a floating picture are indented until the text passes its bottom.
    if (imageBottom != 0 && m_totalHeight > imageBottom) indent = imageBottom = 0;
    const char16_t c = w[i];
    // A backslash just before the terminator, or one followed by an unknown code, falls through
    // and is laid out as text.
    if (c == u'\\' && i + 1 < w.size() && w[i + 1] != 0) {
      const char16_t code = w[i + 1];
      if (code == u'l' || code == u'r' || code == u'c') {
        // The text before the code is placed while the old alignment is still in force, but since
        // alignment is per line, the line takes the alignment of its last run.
        placePending(i, i + 2);
        align = code == u'l' ? 0 : code == u'r' ? 1 : 2;
        ++i;
        continue;
      }
      if (code == u'C' || code == u'L' || code == u'B' || code == u'h') {
        placePending(i, i + 2);
        ++i;
        continue;
      }
      // Only capitals A to Z are part indices, 0 to 25; any other character after 'd' leaves the
      // code as text.
      if (code == u'd' && i + 2 < w.size() && w[i + 2] >= u'A' && w[i + 2] <= u'Z') {
        placePending(i, i + 3);
        if (m_imagePage) {
          const int part = w[i + 2] - u'A';
          // Using the line count as the index makes a new line to hold the picture.
          AddImage(m_imagePage.Get(), part, int(m_lines.size()), true, 0);
          const NPlexa::CRect& r = m_imagePage->GetPartRect(part);
          // The following lines move right by the picture's width plus 4. The indent ends once the
          // total height passes imageBottom: a 40-high picture with 24 already laid out ends it
          // after 64.
          indent = r.AbsWidth() + 4;
          imageBottom = r.AbsHeight() + m_totalHeight;
        }
        i += 2;
        continue;
      }
      if (code == u'f' || code == u't') {
        // The name of "\f" starts right after the code; "\t" skips one more character before its
        // name.
        const size_t nameStart = i + (code == u'f' ? 2 : 3);
        const size_t q = nameStart < w.size() ? w.find(u'?', nameStart) : npos;
        if (q == npos) {
          // No closing '?': the rest is the name and the layout ends here.
          placePending(i, w.size());
          break;
        }
        // The name is converted to UTF-8 for the font and resource managers.
        const std::string name = NPlexa::Utf16ToUtf8(std::u16string_view(w).substr(nameStart, q - nameStart));
        if (code == u'f') {
          // The pending text is placed with the old font before the new one takes effect.
          placePending(i, q + 1);
          font = name;
          // i is moved to the '?', so the loop's ++i continues right after the name.
          i = q;
          continue;
        }
        removeSoft();
        NPlexa::CTexturePageRef page;
        page.Adopt(NPlexa::g_pResMgr->CreatePage(name.c_str()));
        const int imageWidth = page->GetPartRect(0).AbsWidth();
        // The word glued behind the picture runs up to a space, line feed, the end or the next
        // "\t"; its width counts in the break test, so the picture and that word move to the next
        // line together.
        size_t wordEnd = q + 1;
        while (!EndsWord(w[wordEnd]) && !(w[wordEnd] == u'\\' && w[wordEnd + 1] == u't')) ++wordEnd;
        const int wordWidth = measure(q + 1, wordEnd);
        const bool segHasSpace = lastSpace != npos && lastSpace >= seg;
        // The break test is skipped when the picture directly follows the segment's last space and
        // has no word behind it.
        const bool bareAfterSpace = segHasSpace && i == lastSpace + 1 && wordEnd == q + 1;
        if (segHasSpace && !bareAfterSpace &&
            lineWidth() + measure(seg, i) + imageWidth + wordWidth >= width - indent) {
          // The break comes at the segment's last space: the text before it stays on this line and
          // the rest moves with the picture.
          place(seg, lastSpace);
          ++m_currentLine;
          seg = lastSpace + 1;
        }
        place(seg, i);
        AddImage(page.Get(), 0, m_currentLine, false, indent);
        seg = q + 1;
        lastSpace = npos;
        i = q;
        continue;
      }
    }
    if (c == u'\n') {
      removeSoft();
      place(seg, i);
      if (i + 1 < w.size() && w[i + 1] == u' ') ++i;
      seg = i + 1;
      lastSpace = npos;
      ++m_currentLine;
      continue;
    }
    // Spaces and the terminator become break points; any soft hyphen pending before them is
    // dropped.
    if (c == u' ' || c == 0) {
      removeSoft();
      lastSpace = i;
    }
    // The fit test: does the segment so far still go on the line?
    if (c == 0 || lineWidth() + measure(seg, i + 1) >= width - indent) {
      const bool segHasSpace = lastSpace != npos && lastSpace >= seg;
      // The line already holds runs and the segment has no space: the whole segment moves to a
      // fresh line instead of being split, without its leading space.
      if (lineWidth() != 0 && !segHasSpace) {
        ++m_currentLine;
        removeSoft();
        if (seg < w.size() && w[seg] == u' ') ++seg;
      } else if (hyphen != npos && hyphen >= seg && (lastSpace == npos || hyphen > lastSpace || lastSpace < seg)) {
        size_t at = hyphen;
        if (at > seg && w[at - 1] == u'-') {
          // Already a hyphen before it: the break comes there and the soft one goes.
          if (w[at] == u'_') {
            w.erase(at, 1);
            if (i >= at && i > 0) --i;
          }
          --at;
        } else {
          // A soft '_' turns into a visible '-' in place, so it shows at the line's end.
          w[at] = u'-';
        }
        hyphen = npos;
        place(seg, at + 1);
        seg = at + 1;
        ++m_currentLine;
      } else if (segHasSpace) {
        place(seg, lastSpace);
        seg = lastSpace + 1;
        lastSpace = npos;
        ++m_currentLine;
      } else {
        // A word longer than the line: cut before the character that does not fit (a single
        // character wider than the line goes on a line of its own).
        const size_t cut = i > seg ? i : i + 1;
        place(seg, cut);
        seg = cut;
        ++m_currentLine;
      }
    }
    // Hyphen points are noted only after the fit test, so the character that failed the test
    // cannot be its own break; an older soft hyphen that is replaced leaves the text first.
    if ((c == u'-' || c == u'_') && i >= seg) {
      if (hyphen != i) removeSoft();
      hyphen = i;
    }
    if (c == 0) break;
  }
  m_currentLine = 0;
}

int CTextLayout::Draw(NPlexa::CRenderData& render, NPlexa::CPoint offset, int width, int /*height*/, uint32_t colour) {
  // Centring a 150-wide line in a width of 200 starts it at 25; right alignment starts it at 50.
  auto lineX = [&](const SLine& l) {
    if (l.align == 2) return (width - l.width) / 2;
    if (l.align == 1) return width - l.width;
    return 0;
  };
  // Runs are positioned relative to the drawable, so the render origin is added to each of them.
  const NPlexa::CPoint o = render.Origin();
  int y = offset.y, lowest = offset.y;
  for (const SLine& l : m_lines) {
    const int x = lineX(l);
    for (const STextRun& run : l.texts)
      if (NPlexa::CFont* f = Font(run.font)) f->Draw(render, run.text, o + NPlexa::CPoint{offset.x + x + run.x, y}, colour);
    y += l.height;
  }
  // The lowest y starts at the bottom of the last line, and pictures below that bottom can push it
  // further.
  lowest = y;
  NSkarnel::IRenderer2D* r = render.Renderer();
  uint32_t previous = 0;
  if (r) {
    previous = r->GetColor();
    // Pictures are drawn with the renderer's colour set to white, and the previous colour is put
    // back after them.
    r->SetColor(0xFFFFFFFFu);
  }
  y = offset.y;
  for (const SLine& l : m_lines) {
    const int x = lineX(l);
    for (const SImageRun& run : l.images) {
      if (!run.page) continue;
      const NPlexa::CRect& part = run.page->GetPartRect(run.part);
      // Floating pictures hang from the line's top and inline pictures stand on its bottom, so a
      // tall floating picture can reach below its line.
      const int top = run.floating ? y : y + l.height - part.AbsHeight();
      if (r) run.page->DrawPart(r, run.part, o.x + offset.x + x + run.x, o.y + top);
      lowest = std::max(lowest, top + part.AbsHeight());
    }
    y += l.height;
  }
  if (r) r->SetColor(previous);
  return lowest;
}
