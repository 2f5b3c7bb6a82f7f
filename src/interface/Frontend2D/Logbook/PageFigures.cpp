/*
 * Figures shared by the pages: daily stock growth in barrels and its coloured text, colours read
 * from hidden sample boxes, the production mark, and a licence's progress as frame and percent.
 */
#include "Frontend2D/Logbook/PageFigures.h"

#include <algorithm>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/WarenLager.h"
#include "plexa/TextBox.h"

float DailyGrowth(const CWarenLager& store, uint8_t goods) {
  // Taken in 64 bits so that more use than production gives a negative growth; e.g. 500 made and
  // 100 used give 2.0 if the barrel size were 200.
  const int64_t change = int64_t{store.GetDailyProduction(goods)} - int64_t{store.GetDailyRawMaterials(goods)};
  return float(double(change) / double(NGoods::GetBarrelSize()));
}

bool SetGrowthText(NPlexa::CTextBox& box, float growth, uint32_t rising, uint32_t falling) {
  // Zero clears the box and returns false; otherwise colour and plus or minus sign follow the sign
  // of the growth.
  if (growth == 0.0f) {
    box.SetText(u"");
    return false;
  }
  const bool up = growth > 0.0f;
  box.SetTextColor(up ? rising : falling);
  box.SetText(KeyText("IDCV_FORMAT_LAGER_ZUWACHS", {GetTextCache().symbols[up ? INTEXT_PLUS : INTEXT_MINUS],
                                                    FormatBarrelsDecimal(growth, 1)}));
  return true;
}

uint32_t TakeSampleColour(const std::string& name) {
  auto* sample = FindControl<NPlexa::CTextBox>(name, "CTextBox");
  sample->Show(false);
  return sample->GetTextColor();
}

void ShowProductionMark(NPlexa::CDrawable* mark, const CStadt& town, int32_t goods) {
  // Only goods 0 to 15 can be marked: goods 3 shows the mark when bit 3 of the town's mask is set.
  if (mark) mark->Show(goods >= 0 && goods < 16 && (town.GetGoodsMask() >> goods & 1u) != 0);
}

SLicenceProgress GetLicenceProgress(int32_t counterRaw, int32_t limitRaw, int32_t frames) {
  SLicenceProgress progress;
  // A limit of zero or less leaves the progress as constructed; a negative counter counts as 0.
  if (limitRaw <= 0) return progress;
  const int64_t counter = std::max<int64_t>(counterRaw, 0);
  // The frame in 16.16: counter × (frames − 1) / limit, its whole part, the last frame at most.
  if (frames > 1) progress.frame = int32_t(std::min<int64_t>(counter * (frames - 1) / limitRaw, frames - 1));
  // Counter 50, limit 100, 11 frames: frame 50×10/100 = 5, percent 50; counter 250 gives the last
  // frame 10 and percent 250.
  progress.percent = int32_t(std::min<int64_t>(counter * 100 / limitRaw, INT32_MAX));
  return progress;
}

SLicenceProgress GetLicenceProgress(const CStadt& town, int32_t frames) {
  const CTradeCounter& counter = town.GetTradeCounter();
  return GetLicenceProgress(counter.GetValue().GetRaw(), counter.GetLimit().GetRaw(), frames);
}
