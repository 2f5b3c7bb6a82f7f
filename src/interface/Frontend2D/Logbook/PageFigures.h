#pragma once
// What the warehouse pages and the town dialogs show alike: the daily growth of a store's goods
// in the colour of its direction, the colours a screen keeps in hidden samples, the production
// mark over the symbol of a goods the town makes, and the player's progress towards a town's
// building licence as a pie's frame and a percentage.

#include <cstdint>
#include <string>

class CStadt;
class CWarenLager;
namespace NPlexa {
class CDrawable;
class CTextBox;
}  // namespace NPlexa

// A store's daily production less its raw-material use of the goods, in barrels.
float DailyGrowth(const CWarenLager& store, uint8_t goods);
// The growth as "IDCV_FORMAT_LAGER_ZUWACHS" with the plus or minus symbol, in the rising or
// the falling colour; no growth empties the box. True when there is growth.
bool SetGrowthText(NPlexa::CTextBox& box, float growth, uint32_t rising, uint32_t falling);
// The text colour of a colour sample of the screen (a text box of that class), which is hidden.
uint32_t TakeSampleColour(const std::string& name);
// The small production mark over a goods symbol's corner, a control of its own so the symbol
// stays in sight, shown where the town makes the goods. The production mask has 16 bits:
// spices, wine and tools are never made in a town.
void ShowProductionMark(NPlexa::CDrawable* mark, const CStadt& town, int32_t goods);

// The licence progress of a trade counter against its limit: the frame of a pie of `frames`
// frames (the last one once the counter reaches the limit) and the whole percentage, which
// passes 100 for a counter above the limit. A limit of 0 shows no progress.
struct SLicenceProgress {
  int32_t frame = 0;
  int32_t percent = 0;
};
SLicenceProgress GetLicenceProgress(int32_t counterRaw, int32_t limitRaw, int32_t frames);
SLicenceProgress GetLicenceProgress(const CStadt& town, int32_t frames);
