#pragma once
// Drawing a town object's graphics record into the town view: the strip picture (each strip
// sorting by its own foot line against walkers and 3D objects), the picture under
// construction with the built part rising from the ground, and one frame of an overlay.

#include <cstdint>

#include "plexa/Geometry.h"
#include "skarnel/TextureManager.h"

class CLightningView;
class CTownObjectGfx;
class CFrameSet;
namespace NSkarnel {
class IRenderer2D;
}

// The main picture's strips, anchored at the cell; nothing when it lies outside the view.
void DrawStrips(const CLightningView& view, int32_t column, int32_t row, const CTownObjectGfx& record);
// The picture of an object being built (current of total); false when it is not busy or has no
// construction picture, and the caller draws the strips. Adds the progress entry of display
// state 2 and of the public buildings.
bool DrawUnderConstruction(CLightningView& view, uint16_t current, uint16_t total, bool busy,
                           const CTownObjectGfx& record, int32_t column, int32_t row, int32_t displayState);
// One frame of an overlay, blended, at one depth.
void DrawFrameSetFrame(const CLightningView& view, const CFrameSet& set, int32_t column, int32_t row,
                       const CTownObjectGfx& record, uint32_t index);
// The whole picture on a 2D target (the build menu's preview) with its foot at screen point
// (x, y), clipped to the screen rectangle `clip` (the town view's): drawing mode 7 in the
// colour. A picture wholly outside draws nothing.
void DrawPicture2D(int32_t x, int32_t y, NSkarnel::IRenderer2D& target, uint32_t colour, const CTownObjectGfx& record,
                   const NPlexa::CRect& clip);
// The construction picture: a new reference to its texture (the caller releases it) and its
// first frame with the set's offsets; 0 and nothing set when the record has none.
NSkarnel::TextureHandle GetConstructionPicture(const CTownObjectGfx& record, NPlexa::CRect& frame, int16_t& offsetX,
                                               int16_t& offsetY);
// The record's fire anchors into the view's fire list at the cell (ids column | row << 8 |
// anchor << 16, map points without the map offset, the cell's map y the base), or out of it.
void AddFireSpots(int32_t column, int32_t row, const CTownObjectGfx& record);
void RemoveFireSpots(int32_t column, int32_t row, const CTownObjectGfx& record);
