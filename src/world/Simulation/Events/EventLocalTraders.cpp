/*
 * Runs one event per supply region. Each run sums what all towns lack of each market goods, then
 * walks the towns in a shuffled order. The first town of the region whose enterprises sit on
 * enough spare of goods others lack gets a new convoy for its local trader. Create staggers the
 * regions' first runs by 512 ticks and allows one event per region, which Find looks up.
 */
#include "Simulation/Events/EventLocalTraders.h"

#include <memory>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventLocalTraders::kClassId, []() -> CEventBase* { return new CEventLocalTraders; });
}  // namespace

CEventLocalTraders* CEventLocalTraders::Find(uint32_t region) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventLocalTraders*>(event)->m_uRegion == region) return static_cast<CEventLocalTraders*>(event);
  return nullptr;
}

CEventHandle CEventLocalTraders::Create(uint32_t region) {
  // A region above 3, or one that already has its event, gets an empty handle.
  if (region >= kRegions || Find(region)) return CEventHandle();
  auto event = std::make_unique<CEventLocalTraders>();
  event->m_uRegion = region;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 512 * region + 1);
  event.release();
  return handle;
}

// Example: stock 10, level 30 and 15 under way give 30 - 10 - 15 = 5. With 25 under way the result
// is -5, which lowers the summed shortage.
int64_t CEventLocalTraders::ShortageOf(const CStadt& town, uint8_t goods) {
  const int64_t stock = town.GetGoods().GetUnits(goods);
  const int64_t level = town.GetStockLevel(goods, 1);
  // The town's reserved amount is what is under way to it: a want that a convoy is about to
  // meet calls for no new one.
  return stock < level ? level - stock - town.GetUnderWay(goods) : 0;
}

uint32_t CEventLocalTraders::Work() {
  if (m_uRegion >= kRegions) return 0;
  std::vector<CStadtHandle> towns;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) { towns.push_back(town); });
  // What the towns lack of each goods.
  int64_t shortage[NGoods::kMarketGoods] = {};
  for (CStadtHandle handle : towns)
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) shortage[g] += ShortageOf(*handle.Get(), g);
  // The towns in a random order.
  CRandom& random = GetWelt().GetRandom();
  // Each position i takes a random town from i onward, so the town chosen is not tied to the walk
  // order.
  for (size_t i = 0; i + 1 < towns.size(); ++i) std::swap(towns[i], towns[i + random.Next() % (towns.size() - i)]);
  for (CStadtHandle handle : towns) {
    const CStadt& town = *handle.Get();
    // Towns of other regions and towns flagged kFounded are skipped.
    if (town.GetRegion() != m_uRegion || town.HasState(NTownState::kFounded)) continue;
    int64_t surplus = 0, output = 0;
    town.ForEachKontor([&](const ITownOffice& office) {
      for (const CEnterprise* e = office.GetFirstEnterprise(); e; e = e->GetNext()) {
        const uint8_t goods = e->GetKind();
        if (goods >= NGoods::kMarketGoods) continue;
        const int64_t spare = town.GetGoods().GetUnits(goods) - int64_t{town.GetStockLevel(goods, 1)};
        // Only a spare above 5 and below what the towns together lack counts, so goods nobody
        // lacks add nothing.
        if (spare > 5 && spare < shortage[goods]) surplus += spare;
        output += e->CalcDailyOutput(false, false, false, false).output;
      }
    });
    // The day's output in whole barrels, eight times over.
    if (surplus > 8 * output / NGoods::GetBarrelSize()) {
      const CHaendlerHandle local = town.GetLocalTrader();
      if (ITownWorld* world = GetTownSeams().world) world->AcquireConvoy(local);
      // At most one town gains a convoy per run; the event then waits a full interval.
      return kInterval;
    }
  }
  return kInterval;
}
