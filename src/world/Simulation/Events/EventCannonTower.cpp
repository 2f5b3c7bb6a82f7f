/*
 * Waits for a cannon tower's materials. Create schedules a check for the next tick, but only for
 * an unfinished cannon tower. Each Work looks up the town and tower again through WaitingTower. It
 * then either takes the tower's wood and bricks and ends, or moves the completion date out and
 * reruns a day later. It also ends when the tower is gone or built, or the town has kFounded set.
 */
#include "Simulation/Events/EventCannonTower.h"

#include <memory>

#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventCannonTower::kClassId, []() -> CEventBase* { return new CEventCannonTower; });

// The unfinished tower, or null.
CHouse* WaitingTower(CStadt* town, CHouseHandle house) {
  CHouse* tower = town ? town->GetHouseList().Get(house) : nullptr;
  // A house of another type or one already built counts as not waiting, which ends or prevents the
  // event.
  return tower && tower->GetType() == NBuildings::kCannonTower && !tower->IsBuilt() ? tower : nullptr;
}
}  // namespace

CEventHandle CEventCannonTower::Create(CStadtHandle town, CHouseHandle house) {
  if (!WaitingTower(town.Get(), house)) return CEventHandle();
  auto event = std::make_unique<CEventCannonTower>();
  event->m_Town = town;
  event->m_House = house;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 1);
  event.release();
  return handle;
}

void CEventCannonTower::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  m_House.MemoryWrite(stream);
}

void CEventCannonTower::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_House.MemoryRead(stream);
}

uint32_t CEventCannonTower::Work() {
  CStadt* town = m_Town.Get();
  CHouse* tower = WaitingTower(town, m_House);
  // Town is non-null past the first test, since WaitingTower gives null for a null town.
  if (!tower || town->HasState(NTownState::kFounded)) return 0;
  using namespace NGoods;
  const int32_t wood = NBuildings::GetWood(NBuildings::kCannonTower);
  const int32_t bricks = NBuildings::GetBricks(NBuildings::kCannonTower);
  // Both amounts must be present; a store with the wood but not the bricks takes nothing.
  if (town->GetGoods().GetUnits(HOLZ) >= wood && town->GetGoods().GetUnits(LEHMZIEGEL) >= bricks) {
    town->AlterGoods(HOLZ, -wood);
    town->AlterGoods(LEHMZIEGEL, -bricks);
    return 0;
  }
  const uint32_t now = GetWelt().GetGameTime();
  // With 3 build days the completion goes to now plus 4 days of ticks, and since the event reruns
  // a day later the date keeps moving ahead while materials lack.
  tower->PostponeTower(now + (NBuildings::GetBuildDays(NBuildings::kCannonTower) + 1u) * CWelt::kTicksPerDay);
  town->SetStateBits(NTownState::kAwaitsTowerMaterials);
  return CWelt::kTicksPerDay;
}
