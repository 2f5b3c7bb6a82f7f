#pragma once
// The program's own pictures: the window icon, the two mouse pointers in colour and plain
// black and white, and the backdrop shown behind the game.

#include <string>

#include "Canvas.h"

CCanvas DrawCompassIcon();  // 32 x 32
// 32 x 32 pointers with their hot spot, the tip, on the top-left pixel. Plain pointers are
// black and white only, with hard edges.
CCanvas DrawArrowPointer(bool plain);
CCanvas DrawHandPointer(bool plain);
CCanvas DrawBackdrop();  // 1024 x 768, opaque
// Gold lettering of the title font, centred on centreX, its top at top, scale pixels a cell.
void DrawTitle(CCanvas& canvas, const std::string& text, double centreX, int top, int scale);
