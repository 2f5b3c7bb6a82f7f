#pragma once
// The creation of the world's towns: the start distribution that decides how many enterprises
// of each goods every town of a new game starts with ("Data/startverteilung.ini" over the
// definitions of "Data/staedte.ini"), the 60 towns of a new game, and a town founded during
// play on a site a nation offers.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

class CStadtTabelle;

// The start lists: three prefixes of one town order (entries are table indexes).
struct SStartLists {
  static constexpr uint8_t kTowns = 60;
  static constexpr const char* kDataFile = "Data/startverteilung.ini";
  uint8_t lengths[3] = {kTowns, kTowns, kTowns};
  uint8_t order[kTowns] = {};
  // Reads the file; lengths above 60 are taken as 60.
  void Load();
};

// Enterprises per goods for a total of people: (max(total, 6000) + 1200) / 2400.
uint32_t StartEnterprisesPerGoods(uint32_t total);
// Hands out that many enterprises of each producible goods over the towns of list 1 that
// produce it, one per town and pass, in list order. A goods no town of list 1 produces ends
// after a pass that hands out nothing.
void DistributeStartEnterprises(CStadtTabelle& table, const SStartLists& lists, uint32_t total);

// The 60 towns of a new game (a new game passes 81,250). Throws CException "CStadtCreate:
// out of memory" when the town table gives no town, and "CStadtCreate: Invalid Nation" for a
// town without a nation.
void CStadtCreate(uint32_t total);

// A town founded for the player by a nation on one of the sites it offers; the unset handle
// when there is no player, no such nation or no such offer, and for the site 255 (no site) or
// one a town stands on.
CStadtHandle FoundTown(uint8_t number, uint8_t nation);
