#pragma once
// The ship icons of the sea chart: for each of the 17 ship types a sheet of 16 frames of
// 100 x 100 pixels, one per heading, in a 4 x 4 grid, a white silhouette of the sheet for the
// highlighted look, and a mask of one bit a pixel (set where the sheet is fully opaque) for
// hit tests that take only the ship itself. One set lives while the main game screen does.

#include <array>
#include <cstdint>
#include <vector>

#include "plexa/Geometry.h"
#include "plexa/EngineTexture.h"

namespace NPlexa {
class CRenderData;
}

class CShipIconSet {
 public:
  static constexpr int kTypes = 17;
  static constexpr int kHeadings = 16;
  static constexpr int kFrameSize = 100;
  static constexpr int kSheetSize = 4 * kFrameSize;
  static const char* const kSheets[kTypes];

  // Loads the sheets through the engine's texture manager and makes their silhouettes and
  // masks. A sheet that is missing or smaller than 400 x 400 leaves its type without icons.
  CShipIconSet();
  ~CShipIconSet();
  CShipIconSet(const CShipIconSet&) = delete;
  CShipIconSet& operator=(const CShipIconSet&) = delete;
  // The set of the running main game screen, null while there is none.
  static CShipIconSet* Get();

  // The sheet frame a heading (0 to 15, as the sea chart counts them) shows: (h + 9) mod 16;
  // -1 for another heading.
  static int FrameOf(int heading);
  bool HasType(int type) const;

  // Blits the frame of the type and heading with its hot spot on the point (relative to the
  // drawable being drawn), in the renderer's colour; nothing for a type or heading out of
  // range or a type without a sheet.
  void Draw(int type, int heading, NPlexa::CRenderData& render, const NPlexa::CPoint& point) const;
  void DrawHighlighted(int type, int heading, NPlexa::CRenderData& render, const NPlexa::CPoint& point) const;
  // The frame around its hot spot: top = hot spot y, left = hot spot x, bottom and right that
  // plus the frame's size.
  NPlexa::CRect GetFrameRect(int type, int heading) const;
  // Whether the point (relative to the frame's top-left corner) lies on a fully opaque pixel.
  bool HitTest(int type, int heading, const NPlexa::CPoint& point) const;

  // The source rectangle of a frame in its sheet, and its hot spot.
  static NPlexa::CRect FrameSource(int frame);
  static NPlexa::CPoint HotSpot() { return NPlexa::CPoint{kFrameSize / 2, kFrameSize / 2}; }

 private:
  struct SSheet {
    NPlexa::CEngineTexture normal, highlight;
    int width = 0;
    std::vector<uint8_t> mask;  // bit i: pixel i of the sheet, row by row, lowest bit first
  };
  void Load(int type, NSkarnel::ITextureManager& textures);
  void Blit(const NPlexa::CEngineTexture& texture, int type, int heading, NPlexa::CRenderData& render,
            const NPlexa::CPoint& point) const;

  std::array<SSheet, kTypes> m_sheets;
};
