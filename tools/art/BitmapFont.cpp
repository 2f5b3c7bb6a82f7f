/*
 * Turns a line of title text into a smooth ink mask. Each character is looked up in a fixed table
 * of cell glyphs and set onto a boolean cell grid, with one blank cell between letters and one
 * blank cell all round. The grid is refined twice with Scale2x so that stair steps become
 * diagonals, then sampled at `scale` pixels per cell and blurred. Width sizes both the grid and
 * the mask, and Find throws for any character not in the table, so text the font cannot write
 * fails before any pixel is set.
 */
#include "BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {
struct SGlyph {
  char ch;
  // Every glyph has exactly kRows rows, and Field indexes them without checking.
  std::vector<const char*> rows;  // kRows rows of equal width, '#' for ink
};

// Only the characters our pictures write.
const std::vector<SGlyph>& Glyphs() {
  static const std::vector<SGlyph> glyphs = {
      {' ', {"....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "...."}},
      {'C',
       {"...#####..", ".#########", "###.....##", "##.......#", "##........", "##........", "##........",
        "##........", "##.......#", "###.....##", ".#########", "...#####.."}},
      {'a',
       {"........", "........", "........", "........", ".#####..", "##...##.", ".....##.", ".######.",
        "##...##.", "##...##.", "##..###.", ".###.###"}},
      {'l', {"##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##"}},
      {'o',
       {"........", "........", "........", "........", "..####..", ".######.", "###..###", "##....##",
        "##....##", "###..###", ".######.", "..####.."}},
      {'r',
       {".......", ".......", ".......", ".......", "##..###", "##.####", "####...", "###....", "##.....",
        "##.....", "##.....", "##....."}},
      {'v',
       {"........", "........", "........", "........", "##....##", "##....##", "##....##", ".##..##.",
        ".##..##.", "..####..", "..####..", "...##..."}},
      {'2',
       {"..#####..", ".##...##.", "##.....##", ".......##", ".......##", "......##.", ".....##..", "...###...",
        "..##.....", ".##......", "#########", "#########"}},
  };
  return glyphs;
}

// Linear search in which the first matching entry wins. A character with no entry throws a
// runtime_error that names it.
const SGlyph& Find(char ch) {
  for (const SGlyph& g : Glyphs())
    if (g.ch == ch) return g;
  throw std::runtime_error(std::string("the title font has no glyph for '") + ch + "'");
}

// Takes the width from the first row only, so every row of a glyph must be the same length.
int GlyphWidth(const SGlyph& g) { return int(std::string(g.rows[0]).size()); }
}  // namespace

int CBitmapFont::Width(const std::string& text) {
  int width = 0;
  // Each glyph adds its width, plus one gap cell unless it is the last. For example, "Co" gives 10
  // + 1 + 8 = 19 cells, and empty text gives 0.
  for (size_t i = 0; i < text.size(); ++i) width += GlyphWidth(Find(text[i])) + (i + 1 < text.size() ? 1 : 0);
  return width;
}

namespace {
// One Scale2x step: doubles a two-colour grid and turns its stair steps into diagonals.
std::vector<std::vector<bool>> Scale2x(const std::vector<std::vector<bool>>& in) {
  const int h = int(in.size()), w = int(in[0].size());
  // Cells outside the grid read as empty, so the border behaves like blank paper.
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && in[y][x]; };
  std::vector<std::vector<bool>> out(size_t(h) * 2, std::vector<bool>(size_t(w) * 2));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
      // A quarter takes the colour of its two adjoining neighbours when they agree with each other
      // and differ from the other two; otherwise it keeps the source cell.
      out[2 * y][2 * x] = (c == a && c != d && a != b) ? a : p;
      out[2 * y][2 * x + 1] = (a == b && a != c && b != d) ? b : p;
      out[2 * y + 1][2 * x] = (d == c && d != b && c != a) ? c : p;
      out[2 * y + 1][2 * x + 1] = (b == d && b != a && d != c) ? d : p;
    }
  return out;
}
}  // namespace

CMask CBitmapFont::Field(const std::string& text, int scale, int margin) {
  // The text on the cell grid, with one empty cell around it.
  std::vector<std::vector<bool>> cells(kRows + 2, std::vector<bool>(size_t(Width(text)) + 2));
  int cellX = 1;
  for (char ch : text) {
    const SGlyph& g = Find(ch);
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < GlyphWidth(g); ++col) cells[row + 1][cellX + col] = g.rows[row][col] == '#';
    cellX += GlyphWidth(g) + 1;
  }
  // Two doublings give 4x4 sub-cells per cell, so one cell of border becomes 4 sub-cells.
  const auto fine = Scale2x(Scale2x(cells));  // four sub-cells to a cell
  CMask ink(Width(text) * scale + 2 * margin, kRows * scale + 2 * margin);
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x) {
      // Maps the pixel centre into sub-cell units, and the +4 skips the border. For example, with
      // scale 8 and margin 0, x = 0 gives floor(0.5 * 4 / 8) + 4 = 4, the first sub-cell of the
      // first glyph column.
      int fx = int(std::floor((x - margin + 0.5) * 4.0 / scale)) + 4;
      int fy = int(std::floor((y - margin + 0.5) * 4.0 / scale)) + 4;
      // Pixels whose sample falls outside the fine grid, deep in a wide margin, stay at 0.
      if (fx >= 0 && fy >= 0 && fy < int(fine.size()) && fx < int(fine[0].size()) && fine[fy][fx]) ink.Ref(x, y) = 1.0;
    }
  return ink.Blurred(BlurRadius(scale));
}

// About a third of a cell rounds the corners without thinning the strokes.
int CBitmapFont::BlurRadius(int scale) { return std::max(1, scale * 35 / 100); }
