/*
 * Builds the towns of a new game and founds towns during play. CStadtCreate loads the start lists
 * and the definition table, spreads the start enterprises over the listed towns, then inserts one
 * town per start slot with the table's grow step set to all of them before switching it to the
 * step for founded towns. FoundTown checks the player, the nation and the site against the
 * nation's offered sites before it inserts, initializes and announces a town. A delayed
 * initialization hooks the definitions into the building seams.
 */
#include "Simulation/Towns/StadtCreate.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Nation.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtTabelle.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "plexa/ResManager.h"

namespace {
// The definitions answer the house maps' question for a town's sides.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      SBuildingSeams seams = GetBuildingSeams();
      seams.definitions = &TownDefinitionsFromTable();
      SetBuildingSeams(seams);
    },
    [] {
      SBuildingSeams seams = GetBuildingSeams();
      // Clears the hook only while it is still this file's own, so definitions set by someone else
      // after start-up are left in place.
      if (seams.definitions == &TownDefinitionsFromTable()) seams.definitions = nullptr;
      SetBuildingSeams(seams);
    },
    "TownCreation: TownBuildings");

// The town table makes room for all towns of a new game at once, and grows by four for the
// towns founded later.
constexpr uint16_t kNewGameGrowStep = SStartLists::kTowns;
constexpr uint16_t kFoundingGrowStep = 4;
}  // namespace

// A missing list length defaults to all towns, and any length is clamped to 0..kTowns; a missing
// order entry gives index 0.
void SStartLists::Load() {
  NPlexa::CIniRef ini(kDataFile);
  for (int i = 0; i < 3; ++i) {
    const std::string key = "Liste" + std::to_string(i + 1);
    const int length = ini->GetPrivateProfileIntA("Listen", key.c_str(), kTowns);
    lengths[i] = static_cast<uint8_t>(std::clamp(length, 0, int{kTowns}));
  }
  for (uint8_t i = 0; i < kTowns; ++i) {
    const std::string key = "Stadt" + std::to_string(i);
    order[i] = static_cast<uint8_t>(ini->GetPrivateProfileIntA("Staedte", key.c_str(), 0));
  }
}

// Totals below 6000 count as 6000: 6000 gives (6000+1200)/2400 = 3 per goods, 12000 gives
// 13200/2400 = 5 after integer division.
uint32_t StartEnterprisesPerGoods(uint32_t total) { return (std::max<uint32_t>(total, 6000) + 1200) / 2400; }

// Round robin over the first start list only: each pass gives one enterprise to every listed town
// that has goods g in one of its entries, using the first such entry, until perGoods are handed
// out.
void DistributeStartEnterprises(CStadtTabelle& table, const SStartLists& lists, uint32_t total) {
  const uint32_t perGoods = StartEnterprisesPerGoods(total);
  for (uint8_t g = 0; g < NGoods::kProducible; ++g) {
    uint32_t remaining = perGoods;
    while (remaining > 0) {
      uint32_t given = 0;
      for (uint8_t pos = 0; pos < lists.lengths[0] && remaining > 0; ++pos) {
        const uint8_t index = lists.order[pos];
        for (uint8_t entry = 0; entry < CStadtTabelle::kGoodsEntries; ++entry)
          if (table.GetGoods(index, entry) == g) {
            table.AddEnterprise(index, entry);
            --remaining;
            ++given;
            break;
          }
      }
      // A pass that finds no listed town making g ends the loop, which would otherwise never
      // finish.
      if (given == 0) break;
    }
  }
}

void CStadtCreate(uint32_t total) {
  NPlexa::CIniRef towns(CStadtTabelle::kDataFile);
  SStartLists lists;
  lists.Load();
  CStadtTabelle table;
  table.Load();
  DistributeStartEnterprises(table, lists, total);
  auto* townTable = CStadtHandle::GetTable();
  if (!townTable) throw CException(0, "CStadtCreate: out of memory");
  townTable->SetGrowStep(kNewGameGrowStep);
  for (uint8_t i = 0; i < SStartLists::kTowns; ++i) {
    CStadt* town = townTable->Insert().Get();
    if (!town) throw CException(0, "CStadtCreate: out of memory");
    town->InitNewTown(table, i);
  }
  townTable->SetGrowStep(kFoundingGrowStep);
  if (CNavData* nav = GetNavData()) nav->ResizeTownRouteCache(63);
}

CStadtHandle FoundTown(uint8_t number, uint8_t nation) {
  CNation* founder = GetWelt().GetNation(nation);
  // No player, an unknown nation or the kNone site give an empty handle rather than an exception.
  if (!GetPlayerHandle().Get() || !founder || number == CNation::kNone) return CStadtHandle();
  // A site a town already stands on is taken, whatever the offer still says.
  IWorldConvoys* convoys = GetWorldServices().convoys;
  if (convoys && (number >= convoys->GetTownNumberCount() || convoys->GetTownNumberUse(number) != 0))
    return CStadtHandle();
  bool offered = false;
  // The site must be one of the nation's chosen sites in any of its slots.
  for (uint8_t slot = 0; slot < CNation::kCount; ++slot) offered |= founder->GetChosenTown(slot) == number;
  if (!offered) return CStadtHandle();
  auto* townTable = CStadtHandle::GetTable();
  CStadt* town = townTable ? townTable->Insert().Get() : nullptr;
  // Only a failed insert throws; every refused request above returns an empty handle.
  if (!town) throw CException(0, "CStadtCreate: out of memory");
  const CStadtHandle handle = town->GetHandle();
  town->InitFoundedTown(number, nation);
  founder->ValidateChosenTowns();
  town->GrantLicence(0);
  // With the licence held this fills the counter to its limit.
  town->GetTradeCounter().Alter(CFixed16());
  SNewTownRecord entry;
  entry.m_iType = NLetterType::kChronicleNewTown;
  entry.town = handle;
  entry.nation = nation;
  GetLetterHandler().CreateAndGet(entry);
  GetMessageSystem().AddMessage(MessageSystem::kNewTown, static_cast<int32_t>(handle.GetValue()), -1, -1);
  // The festival character is created only when the world has a character service.
  if (IWorldNpcs* npcs = GetWorldServices().npcs) npcs->Create(CStadt::kFestival, handle);
  return handle;
}
