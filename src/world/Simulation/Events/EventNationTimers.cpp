/*
 * Runs three timers of one nation in one event: a development step, a treasure fleet step that
 * only Spain acts on, and a navy top-up. Each Work runs every due timer, moves it on by the delay
 * its step returns and sleeps until the earliest one. The fleet size and strength kept here feed
 * ChooseFleetTypes, and GrowFleet and SetMilitaryTimer change that state between runs.
 */
#include "Simulation/Events/EventNationTimers.h"

#include <algorithm>
#include <memory>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/SeaFleet.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
// Registers a factory of empty instances under the class id, at static initialisation.
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventNationTimers::kClassId, []() -> CEventBase* { return new CEventNationTimers; });

uint32_t Draw() { return GetWelt().GetRandom().Next(); }
}  // namespace

CEventNationTimers* CEventNationTimers::Find(uint8_t nation) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventNationTimers*>(event)->m_uNation == nation) return static_cast<CEventNationTimers*>(event);
  return nullptr;
}

CEventHandle CEventNationTimers::Create(uint8_t nation) {
  if (nation >= CWelt::kNationCount) return CEventHandle();
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventNationTimers*>(event)->m_uNation == nation) return it.GetHandle();
  const uint32_t now = GetWelt().GetGameTime();
  auto event = std::make_unique<CEventNationTimers>();
  // First due times are staggered by nation: nation 0 gets development at now + 6400, treasure at
  // now + 256 and top-up at now + 23040; nation 3 gets now + 6325, now + 253 and now + 23049.
  event->m_auTimers[0] = now + (256u - nation) * 25u;
  event->m_auTimers[1] = now + 256u - nation;
  event->m_auTimers[2] = now + uint32_t{nation} * nation + 23040u;
  event->m_uNation = nation;
  const CEventHandle handle = event->Schedule(now + 2);
  event.release();
  return handle;
}

void CEventNationTimers::GrowFleet(uint8_t nation) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next()) {
    auto* timers = static_cast<CEventNationTimers*>(event);
    if (timers->m_uNation == nation && timers->m_uFleetSize < kMaxFleetSize) ++timers->m_uFleetSize;
  }
}

// Eighteen bytes, in the order Load reads them; the version is not used.
void CEventNationTimers::Save(MemStream& stream) const {
  for (uint32_t timer : m_auTimers) stream.WriteU32(timer);
  stream.WriteU16(m_uReserved);
  stream.WriteU16(m_uFleetStrength);
  stream.WriteU8(m_uFleetSize);
  stream.WriteU8(m_uNation);
}

void CEventNationTimers::Load(MemStream& stream, uint32_t) {
  for (uint32_t& timer : m_auTimers) timer = stream.ReadU32();
  m_uReserved = stream.ReadU16();
  m_uFleetStrength = stream.ReadU16();
  m_uFleetSize = stream.ReadU8();
  m_uNation = stream.ReadU8();
}

uint32_t CEventNationTimers::Work() {
  CNation* nation = GetWelt().GetNation(m_uNation);
  // Without the nation no timer runs and 0 is returned.
  if (!nation) return 0;
  const uint32_t now = GetWelt().GetGameTime();
  // Each due timer moves on from its old value, not from now, so a late run keeps the spacing:
  // timer 1 at 1000 and a returned 30 gives 1030 even when now is 1020.
  if (now >= m_auTimers[0]) m_auTimers[0] += nation->PlanEnterprise();
  if (now >= m_auTimers[1]) m_auTimers[1] += TreasureFleetStep();
  if (now >= m_auTimers[2]) m_auTimers[2] += MilitaryTopUp();
  const uint32_t earliest = *std::min_element(std::begin(m_auTimers), std::end(m_auTimers));
  // A timer still not in the future, e.g. after a step's delay shorter than the lateness, brings
  // the event back at the next tick.
  return earliest > now ? earliest - now : 1;
}

void CEventNationTimers::SetMilitaryTimer(uint32_t time) {
  const uint32_t now = GetWelt().GetGameTime();
  m_auTimers[2] = time > now ? time : now + 1;
  // Work's delay is dropped, so the event's scheduled time stays; a time not after now becomes now
  // + 1, so the top-up does not run in this call, but other due timers do.
  Work();
}

std::vector<uint8_t> CEventNationTimers::ChooseFleetTypes(uint8_t nation, uint8_t size, uint16_t strength) {
  struct SType {
    uint8_t type;
    int32_t cannons;
  } types[3];
  int count = 0;
  for (uint32_t rank = 0; rank < 3; ++rank) {
    const uint8_t type = MilitaryShipType(nation, rank);
    // A type outside the ship table counts as 0 cannons and so sorts last.
    const int32_t cannons = type < SShipTypeTable::kTypes ? ShipTypes().guns[type] : 0;
    // Each new type goes in front of every type with fewer cannons.
    int at = count;
    while (at > 0 && types[at - 1].cannons < cannons) {
      types[at] = types[at - 1];
      --at;
    }
    types[at] = {type, cannons};
    ++count;
  }
  size = std::min(size, kMaxFleetSize);
  // Every ship starts as the type with fewest cannons; slot by slot, each ship moves up one type
  // at a time, adding the cannon difference, until the sum reaches the strength. With 40, 24 and
  // 12 cannons, three ships and strength 100: 36, slot 0 to 48 and 64, slot 1 to 76 and 92, slot 2
  // to 104.
  int slots[kMaxFleetSize] = {2, 2, 2, 2, 2};
  int32_t sum = int32_t{size} * types[2].cannons;
  for (int slot = 0; slot < kMaxFleetSize && sum < strength; ++slot)
    while (sum < strength && slots[slot] > 0) {
      --slots[slot];
      sum += types[slots[slot]].cannons - types[slots[slot] + 1].cannons;
    }
  std::vector<uint8_t> chosen;
  // Only the first size slots become ships, so size 0 gives an empty list.
  for (int slot = 0; slot < size; ++slot) chosen.push_back(types[slots[slot]].type);
  return chosen;
}

uint32_t CEventNationTimers::TreasureFleetStep() {
  // Only Spain sends treasure fleets.
  if (m_uNation != SPANIEN) return kNoFleetDelay;
  CNation& nation = *GetWelt().GetNation(m_uNation);
  for (CConvoyHandle fleet : nation.GetTreasureFleets())
    if (fleet.Get()) return kFleetAtSeaDelay;
  m_uFleetSize = std::min(m_uFleetSize, kMaxFleetSize);
  if (const CHaendler* player = GetPlayerHandle().Get())
    for (CConvoyHandle handle : player->GetConvoys())
      if (const CKonvoi* convoy = handle.Get())
        m_uFleetStrength = std::max<uint16_t>(m_uFleetStrength, convoy->GetCannonCapacity());
  // The types use the strength before this step's growth below: 250 here, 275 for the next fleet.
  const std::vector<uint8_t> types = ChooseFleetTypes(m_uNation, m_uFleetSize, m_uFleetStrength);
  // The strength aimed at grows by a tenth each fleet, stopping at the largest count.
  m_uFleetStrength = static_cast<uint16_t>(std::min<uint32_t>(m_uFleetStrength + m_uFleetStrength / 10u, 0xFFFF));
  const CStadtHandle town = PickTownForMilitaryConvoy(m_uNation);
  // Without a town or types no fleet sails, yet the strength has grown and the next delay is
  // drawn.
  if (town.Get() && !types.empty()) {
    std::vector<NSeaFleet::SShip> ships;
    for (uint8_t type : types) ships.push_back({type, true});
    const CConvoyHandle handle = NSeaFleet::Launch(town, ships, CONVOY_TREASURE, m_uNation);
    if (CKonvoi* convoy = handle.Get()) {
      using namespace NGoods;
      // Arms scale with the convoy: boarding arms for its full crew, cannons to capacity, 100
      // shots of each kind per cannon, then a full crew and 0..20 of each of four provisions.
      convoy->AddArms(ENTERMESSER, convoy->GetMaxCrew());
      convoy->AddArms(KANONEN, convoy->GetCannonCapacity());
      for (uint8_t shot : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) convoy->AddArms(shot, convoy->GetCannonCapacity() * 100);
      convoy->AddSailors(convoy->GetMaxCrew());
      for (uint8_t goods : {FRUCHT, FLEISCH, RUM, WEIN}) convoy->AddGoods(goods, static_cast<int32_t>(Draw() % 21));
      NSeaFleet::SailFor(handle, town);
    }
  }
  // The next try comes 38400 to 63999 ticks later.
  return Draw() % 25600 + 38400;
}

uint32_t CEventNationTimers::MilitaryTopUp() {
  CNation& nation = *GetWelt().GetNation(m_uNation);
  // Widened to 64 bits so the sum cannot overflow; at or over the target nothing is launched, and
  // either way the next top-up is 60 days off.
  if (uint64_t{nation.GetMilitaryToBuild()} + nation.GetNumMilitaryConvoys() >= nation.GetMilitaryTarget())
    return kMilitaryDelay;
  nation.LaunchMilitaryConvoy();
  return kMilitaryDelay;
}
