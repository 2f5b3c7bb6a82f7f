/*
 * Picks a flagged island's fixed player flag or a pirate flag image numbered by the island's name
 * index, and looks up pirate names, giving an empty name for 255.
 */
#include "Frontend2D/Questions/PirateFlag.h"

#include "Base/TextFormat.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/PiratesIsland.h"

std::string PirateFlagImage(const CPiratesIsland& island) {
  if (island.IsFlagged()) return "images\\interface\\piraten\\spielerpirat.yor";
  return FormatText("images\\interface\\piraten\\pirat%02d.yor", int32_t(island.GetNameIndex()));
}

std::u16string PirateName(uint8_t pirate) {
  return pirate == 255 ? std::u16string() : GetNames().GetText(CNames::kPirateName, pirate);
}
