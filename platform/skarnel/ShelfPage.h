#pragma once
// A square page filled with rectangles shelf by shelf: left to right along a shelf as high as
// its highest rectangle, a new shelf below when a row is full. The packing the 2D renderer's
// atlas pages and the font glyph pages share.

namespace NSkarnel {

struct SShelfPage {
  int shelfY = 0, shelfHeight = 0, x = 0;

  // Room for a rectangle of width x height on a page of size x size: its top left in (atX,
  // atY), or false when the page is full.
  bool Fit(int width, int height, int size, int& atX, int& atY) {
    if (x + width > size) {
      shelfY += shelfHeight;
      shelfHeight = 0;
      x = 0;
    }
    if (shelfY + height > size) return false;
    atX = x;
    atY = shelfY;
    x += width;
    if (height > shelfHeight) shelfHeight = height;
    return true;
  }
};

}  // namespace NSkarnel
