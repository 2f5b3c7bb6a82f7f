/*
 * Carries out a script's order to move a town's stock of one goods towards one of its thresholds.
 * Create stores the town, goods, amount and level and schedules the event 10 ticks ahead. Each
 * Work moves the whole barrels by which the stock lies off the threshold, at most what is left of
 * the amount, and returns every kInterval ticks until the amount is 0. Save and Load keep the
 * town, goods, amount and level in that order.
 */
#include "Simulation/Events/EventTownGoods.h"

#include <memory>
#include <new>

#include "Base/Refusals.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventTownGoods::kClassId, []() -> CEventBase* { return new CEventTownGoods; });
}

CEventHandle CEventTownGoods::Create(CStadtHandle town, uint8_t goods, int32_t amount, uint8_t level) {
  std::unique_ptr<CEventTownGoods> event(new (std::nothrow) CEventTownGoods);
  // Allocation failure is turned into a CException instead of std::bad_alloc.
  if (!event) throw CException(0, "Could not create EventTownGoods");
  event->m_Town = town;
  event->m_uGoods = goods;
  event->m_iAmount = amount;
  event->m_uLevel = level;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 10);
  event.release();
  return handle;
}

void CEventTownGoods::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU8(m_uGoods);
  stream.WriteI32(m_iAmount);
  stream.WriteU8(m_uLevel);
}

void CEventTownGoods::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_uGoods = stream.ReadU8();
  m_iAmount = stream.ReadI32();
  m_uLevel = stream.ReadU8();
}

uint32_t CEventTownGoods::Work() {
  // An out-of-range goods or a level above 3 ends the order at once.
  if (m_uGoods >= NGoods::kMarketGoods || m_uLevel > 3) return 0;
  CStadt* town = m_Town.Get();
  if (!town) {
    // The town went while the order stood: the order goes with it.
    NKestrand::Log().Printf(1, "CEventTownGoods::Work - town not found\n");
    static CRefusal s_Refusal("CEventTownGoods", "its town is gone");
    s_Refusal.Note([&] { return std::string("town " + std::to_string(m_Town.GetValue())); });
    return 0;
  }
  // The difference between stock and level in whole barrels.
  const int64_t stock = town->GetGoods().GetAmount(m_uGoods);
  const int64_t level = town->GetThreshold(m_uGoods, m_uLevel);
  // The division truncates towards zero, so part barrels never move. With a barrel size of 100, a
  // stock 250 above the threshold gives 2 and one 250 below gives -2.
  const int64_t barrels = (stock - level) / NGoods::GetBarrelSize();
  int64_t step = 0;
  // A non-positive amount only takes goods out while the stock is above the threshold, and a
  // positive amount only brings them in while it is below. Otherwise nothing moves and the order
  // waits for the next run.
  if (m_iAmount <= 0 && barrels > 0) {
    step = std::min<int64_t>(barrels, -int64_t{m_iAmount});
    m_iAmount += static_cast<int32_t>(step);
    town->AlterGoods(m_uGoods, static_cast<int32_t>(-step));
  } else if (m_iAmount > 0 && barrels < 0) {
    step = std::min<int64_t>(-barrels, m_iAmount);
    m_iAmount -= static_cast<int32_t>(step);
    town->AlterGoods(m_uGoods, static_cast<int32_t>(step));
  }
  // An amount of 0, whether used up or given at the start, ends the event.
  return m_iAmount != 0 ? kInterval : 0;
}
