/*
 * Paints a house map and its buildings into an in-memory pixel buffer as an isometric picture that
 * can be written out as a PNG. Every cell is a diamond centred by CPicture::Centre, which shifts
 * odd columns half a diamond down. DrawPlan paints in layers: the ground of each cell, then tree
 * dots, then the houses, then berths and the two gates. Each layer overwrites the one before it.
 * Colours are 0xRRGGBB throughout, and alpha is added only by Save.
 */
#pragma once
// A house map with its buildings drawn from above as a picture (docs/town-plan.png and
// docs/pirates-island-plan.png): a cell is a diamond 12 pixels wide and 6 high, each ground
// code and building kind in its own colour, towers and trees as dots.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/HouseList.h"
#include "Simulation/Towns/HouseMap.h"
#include "yor/Yor.h"

namespace planpicture {
using namespace NBuildings;

constexpr int kHalfWidth = 6;   // a cell is a diamond 12 pixels wide
constexpr int kHalfHeight = 3;  // and 6 high
// Neighbouring columns overlap by half a diamond, so the width is one half-width per column plus
// one full diamond. The last column's right tip, at (kColumns-1)*6+12, stays inside.
constexpr int kWidth = CHouseMap::kColumns * kHalfWidth + 2 * kHalfWidth;
// Each row takes one diamond height; the extra diamond height leaves room for the odd columns'
// half-diamond drop.
constexpr int kHeight = CHouseMap::kRows * 2 * kHalfHeight + 2 * kHalfHeight;

// Blends each channel linearly: t=0 gives a, t=256 gives b. For example, 0x80 towards 0x00 with
// t=90 is 128-128*90/256 = 83. The top byte of the inputs is dropped.
inline uint32_t Mix(uint32_t a, uint32_t b, int t) {  // t of 256 towards b
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(va + (vb - va) * t / 256) << shift;
  }
  return out;
}

inline uint32_t GroundColour(uint8_t code) {
  // Only the low four bits of the code pick the ground. Codes 1 and 5 are named by number, and any
  // unlisted code falls to the brown default.
  switch (code & 0x0F) {
    case CHouseMap::kFree: return 0x7FAE5A;
    case 1: return 0x8DB865;
    case CHouseMap::kPlot: return 0x6FA04E;
    case CHouseMap::kSecondPlot: return 0x7DAA56;
    case CHouseMap::kMargin:
    case 5: return 0xB7B07A;
    case CHouseMap::kRoad: return 0x9C8560;
    case CHouseMap::kGate: return 0xB03A2E;
    case CHouseMap::kOpen: return 0xCDBF9A;
    case CHouseMap::kFixed: return 0x8E8A84;
    case CHouseMap::kWater: return 0x2F6FA8;
    case CHouseMap::kOutside: return 0x1A1D24;
    default: return 0x8A6A4A;
  }
}

inline uint32_t BuildingColour(const CHouse& house) {
  const uint8_t type = house.GetType();
  if (house.IsFarmField() || (IsFarmType(type) && house.GetNumber() > 0)) {
    static constexpr uint32_t kFields[16] = {0xD9BC4A, 0xC25A3C, 0, 0, 0xE3D24A, 0xA8D77B, 0xEDEDE0, 0x7FA85A,
                                             0, 0, 0, 0, 0x6B4A2E, 0x8A5A3A, 0x8C5AA8, 0x9A9A46};
    // A field takes its type's colour as it is; a farm building with a number takes the same
    // colour mixed halfway towards dark brown.
    return house.IsFarmField() ? kFields[type] : Mix(kFields[type], 0x5A3A26, 128);
  }
  // Each residential type past the first darkens by another 40/256 towards the deep red.
  if (IsResidential(type)) return Mix(0xB84A32, 0x6A2418, (type - kFirstResidential) * 40);
  switch (type) {
    case kWarehouse: return 0x7A5634;
    case kSchool: return 0x3F6FB0;
    case kHospital: return 0xE8E8F0;
    case kMarketStall: return 0xE89A2A;
    case kCannonTower: return 0x3C3C40;
    case kTavern: return 0xC8782A;
    case kShipyard: return 0x8C6A3E;
    case kChurch: return 0xF2EEDA;
    case kTree: return 0x2E5A26;
    default: return 0x9A8A7A;  // the workshops
  }
}

class CPicture {
 public:
  CPicture() : m_Pixels(static_cast<size_t>(kWidth) * kHeight, 0x1A1D24) {}
  // For example, row 2, column 3 gives x = 3*6+6 = 24 and y = 2*6+3+3 = 18.
  static void Centre(int32_t row, int32_t column, int& x, int& y) {
    x = column * kHalfWidth + kHalfWidth;
    y = row * 2 * kHalfHeight + (column & 1) * kHalfHeight + kHalfHeight;
  }
  void Cell(int32_t index, uint32_t colour, int shrink = 0) {
    int cx = 0, cy = 0;
    Centre(index / CHouseMap::kColumns, index % CHouseMap::kColumns, cx, cy);
    // Shrinking takes whole pixels off the half-width but half as many off the half-height, so the
    // diamond keeps its 2:1 shape. The test below is |dx|/hw + |dy|/hh <= 1 multiplied out, so no
    // division is needed.
    const int hw = kHalfWidth - shrink, hh = kHalfHeight - shrink / 2;
    for (int dy = -hh; dy <= hh; ++dy)
      for (int dx = -hw; dx <= hw; ++dx)
        if (std::abs(dx) * hh + std::abs(dy) * hw <= hw * hh) Put(cx + dx, cy + dy, colour);
  }
  void Dot(int32_t index, uint32_t colour, int radius) {
    int cx = 0, cy = 0;
    Centre(index / CHouseMap::kColumns, index % CHouseMap::kColumns, cx, cy);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) Put(cx + dx, cy + dy, colour);
  }
  // Points outside the buffer are silently clipped, so diamonds and dots on the border are cut
  // off.
  void Put(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) m_Pixels[static_cast<size_t>(y) * kWidth + x] = colour;
  }
  // Returns the colour at the cell's centre pixel, which is the last colour painted over that
  // cell.
  uint32_t At(int32_t row, int32_t column) const {
    int x = 0, y = 0;
    Centre(row, column, x, y);
    return m_Pixels[static_cast<size_t>(y) * kWidth + x];
  }
  const std::vector<uint32_t>& Pixels() const { return m_Pixels; }
  bool Save(const std::string& path) const {
    NYor::CImage image(kWidth, kHeight);
    // The buffer holds no alpha, so every pixel is made opaque for the PNG.
    for (size_t i = 0; i < m_Pixels.size(); ++i) image.Pixels()[i] = m_Pixels[i] | 0xFF000000u;
    return NYor::SavePng(image, path);
  }

 private:
  std::vector<uint32_t> m_Pixels;
};

// The cells of a building's body (walk square from its anchor).
template <class F>
void ForBody(const CHouse& house, int size, F&& f) {
  int32_t start = CHouseMap::IndexOf(house.GetRow(), house.GetColumn());
  for (int line = 0; line < size; ++line) {
    int32_t c = start;
    for (int k = 0; k < size; ++k) {
      // A cell off the map is skipped but the walk still steps past it. The flag is true on the
      // square's four outer lines.
      if (CHouseMap::InMap(c)) f(c, line == 0 || k == 0 || line == size - 1 || k == size - 1);
      c = CHouseMap::DownLeft(c);
    }
    start = CHouseMap::UpLeft(start);
  }
}

// The ground, trees and buildings.
inline CPicture DrawPlan(const CHouseMap& map, const CHouseList& houses) {
  CPicture picture;
  for (int32_t i = 0; i < CHouseMap::kCells; ++i) {
    uint32_t colour = GroundColour(map.GetCode(i));
    if (map.IsPlazaCell(i)) colour = 0xD8D2C2;
    // Street shading grows by 20/256 towards dark brown for each step of the cell's bits above bit
    // 4. Cells coded as a building's body keep their ground colour.
    if (map.HasStreet(i) && map.GetCode(i) < CHouseMap::kBody) colour = Mix(0x9C8560, 0x6E5A3E, 20 * (map.GetCell(i) >> 5));
    picture.Cell(i, colour);
  }
  for (int32_t i = 0; i < CHouseMap::kCells; ++i)
    if (map.IsTreeCell(i) && map.GetCode(i) < 6 && !map.HasStreet(i)) picture.Dot(i, 0x2E5A26, 2);
  houses.ForEach([&](const CHouse& house) {
    const uint8_t type = house.GetType();
    const uint32_t colour = BuildingColour(house);
    if (type == kCannonTower || type == kTree) {
      picture.Dot(CHouseMap::IndexOf(house.GetRow(), house.GetColumn()), colour, type == kTree ? 3 : 5);
      return;
    }
    if (type == kShipyard || type == kChurch) {
      // Their sites as the build cursor shows them: lines stepping up-left, cells down-left.
      const int lines = type == kChurch ? 9 : 8, cells = type == kChurch ? 10 : 8;
      int32_t start = CHouseMap::IndexOf(house.GetRow(), house.GetColumn());
      for (int line = 0; line < lines; ++line, start = CHouseMap::UpLeft(start))
        for (int32_t c = start, k = 0; k < cells; ++k, c = CHouseMap::DownLeft(c))
          if (map.GetCode(c) != CHouseMap::kWater) picture.Cell(c, line == 0 || k == 0 ? Mix(colour, 0, 90) : colour);
      return;
    }
    const int size = type == kMarketStall ? 3 : 6;
    ForBody(house, size, [&](int32_t cell, bool edge) {
      // Fields get no darker border, so neighbouring fields read as one area.
      picture.Cell(cell, edge && !house.IsFarmField() ? Mix(colour, 0x000000, 90) : colour);
    });
  });
  for (uint32_t b = 0; b < map.GetBerthCount(); ++b) picture.Dot(map.GetBerth(b).Index(), 0x5A3A1E, 4);
  // Exactly two gates are drawn, on top of everything else.
  for (uint32_t g = 0; g < 2; ++g) picture.Dot(map.GetGate(g).Index(), 0xE03020, 5);
  return picture;
}

}  // namespace planpicture
