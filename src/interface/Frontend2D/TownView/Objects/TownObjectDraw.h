#pragma once
// Drawing a town object's graphics record into the town view: the strip picture (each strip
// sorting by its own foot line against walkers and 3D objects), the picture under
// construction with the built part rising from the ground, and one frame of an overlay.

#include <cstdint>

class CLightningView;
class CTownObjectGfx;
class CFrameSet;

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
