/*
 * Turns text into filled unit squares from a table of letters, each drawn as seven strings of '#'
 * and '.'. Find looks each character up and throws std::runtime_error when the table lacks it, so
 * spaces and lowercase text throw. LetterWidth measures how far a letter's lit columns reach.
 * Width and Glyphs both advance by that width plus one blank column, so they lay out the same text
 * the same way at the same scale.
 */
#include "PixelFont.h"

#include <stdexcept>

namespace {
// Each row string is read up to its terminating null, so a letter's columns come from the string
// itself and not from CPixelFont::kWidth.
struct SLetter {
  char ch;
  const char* rows[7];
};

const SLetter kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###..", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
};

// A linear scan that returns the first entry whose character matches exactly; the exception's
// message names the missing character.
const SLetter& Find(char ch) {
  for (const SLetter& l : kLetters)
    if (l.ch == ch) return l;
  throw std::runtime_error(std::string("the pixel font has no letter '") + ch + "'");
}

// Finds the rightmost '#' in any row, so blank columns on the right do not count but blank columns
// on the left do. 'I' reaches column 2 and gives 3, and '!' also gives 3 because its dot sits in
// column 2.
int LetterWidth(const SLetter& l) {
  int w = 0;
  for (const char* row : l.rows)
    for (int x = 0; row[x]; ++x)
      if (row[x] == '#' && x + 1 > w) w = x + 1;
  return w;
}
}  // namespace

// Sums the letter widths plus one gap between each pair, with none after the last letter, then
// truncates. "AB" at scale 1.4 gives (5 + 1 + 5) * 1.4 = 15.4, which becomes 15. An empty string
// gives 0.
int CPixelFont::Width(const std::string& text, double scale) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) w += LetterWidth(Find(text[i])) + (i + 1 < text.size() ? 1 : 0);
  return int(w * scale);
}

// Each lit pixel becomes a square of side `scale`, with its corners listed from the top-left going
// right and then down. The pen moves by (width + 1) * scale after every letter, the same step
// Width uses, but without Width's truncation.
Path CPixelFont::Glyphs(const std::string& text, double x, double y, double scale) {
  Path path;
  for (char ch : text) {
    const SLetter& l = Find(ch);
    for (int row = 0; row < kHeight; ++row)
      for (int col = 0; l.rows[row][col]; ++col)
        if (l.rows[row][col] == '#') {
          const double left = x + col * scale, top = y + row * scale;
          path.push_back({{left, top}, {left + scale, top}, {left + scale, top + scale}, {left, top + scale}});
        }
    x += (LetterWidth(l) + 1) * scale;
  }
  return path;
}
