/*
 * Drives each town's day and builds the homeland's supply convoys. Create schedules one event per
 * town at the next multiple of 256 ticks, offset by the town's bit-reversed slot index. Each Work
 * runs the town's daily update and treasure-fleet mark, and on day 1 of the month gets the local
 * trader a convoy. It makes shipyard offers when they are due and asks for homeland supply when
 * the export interval has passed, for towns of nations 0 to 3 whose nation exists. It then comes
 * back 256 ticks later. SendSupplyConvoy sizes a convoy from the town's demand and the nation's
 * settler needs, arms the escorts and loads goods within the free room.
 */
#include "Simulation/Events/EventTownDay.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/SeaFleet.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Nation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Welt.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"

namespace {
const uint8_t kRegistered = CEventBase::RegisterClass(CEventTownDay::kClassId, []() -> CEventBase* { return new CEventTownDay; });

// Mirrors the eight bits: 1 becomes 128, 2 becomes 64 and 3 becomes 192. Consecutive slot indexes
// therefore land 128 or more ticks apart instead of one tick apart.
uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((v >> i) & 1) << (7 - i)));
  return r;
}
}  // namespace

CEventTownDay* CEventTownDay::Find(CStadtHandle town) {
  CEventIterator it(kClassId);
  while (CEventBase* event = it.Next())
    if (static_cast<CEventTownDay*>(event)->m_Town == town) return static_cast<CEventTownDay*>(event);
  return nullptr;
}

CEventHandle CEventTownDay::Create(CStadtHandle town) {
  const CStadt* t = town.Get();
  // A missing town, or a town that already has an event, gives the unset handle.
  if (!t || Find(town)) return CEventHandle();
  const uint32_t now = TownWorld().GetGameTime();
  auto event = std::make_unique<CEventTownDay>();
  event->m_Town = town;
  // Only the seats make ship offers and receive supply convoys.
  if (t->HasFlags(NTownFlags::kGovernorSeat)) {
    // The first offer is staggered by slot index: index 42 gives 42 × 256 / 21 = 512 ticks from
    // now. Towns that are not seats keep both times at kNever, so Work's time checks only pass at
    // the largest time.
    event->m_uShipyardTime = now + uint32_t{town.GetIndex()} * 256 / 21;
    event->m_uTransportTime = now + t->GetExportInterval();
  }
  // The towns' days are spread over the day, so that no tick carries them all.
  const uint32_t due = (now | 255) + 1 + ReverseBits(static_cast<uint8_t>(town.GetIndex()));
  const CEventHandle handle = event->Schedule(due);
  event.release();
  return handle;
}

void CEventTownDay::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU32(m_uShipyardTime);
  stream.WriteU32(m_uTransportTime);
  stream.WriteU8(m_uShipyardInterval);
}

void CEventTownDay::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_uShipyardTime = stream.ReadU32();
  m_uTransportTime = stream.ReadU32();
  m_uShipyardInterval = stream.ReadU8();
}

uint32_t CEventTownDay::Work() {
  CStadt* town = m_Town.Get();
  // A town that is gone gives 0 instead of the 256-tick delay.
  if (!town) return 0;
  ITownWorld& world = TownWorld();
  town->DailyUpdate();
  if (town->HasFlags(NTownFlags::kTreasureFleet)) world.UpdateTreasureFleetFlag(m_Town);
  if (world.GetDayOfMonth() == 1) {
    const CHaendlerHandle local = town->GetLocalTrader();
    if (world.IsTraderPresent(local) && !world.OwnsConvoy(local)) world.AcquireConvoy(local);
  }
  const uint32_t now = world.GetGameTime();
  if (now >= m_uShipyardTime) {
    town->HarbourDailyOffer();
    // A zero interval, the default, brings four extra offers and reloads the interval from the
    // count of marked towns. If that count is 0, the interval stays 0: each run then makes five
    // offers, and the next offer is due at once.
    if (m_uShipyardInterval == 0) {
      for (int i = 0; i < 4; ++i) town->HarbourDailyOffer();
      m_uShipyardInterval = world.CountMarkedTowns();
    }
    m_uShipyardTime = now + uint32_t{m_uShipyardInterval} * 256;
  }
  // Nations above 3 get no supply; the rows of kTransports and kEscorts cover only nations 0 to 3.
  if (now < m_uTransportTime || town->GetNation() > 3 || !world.HasNation(town->GetNation())) return 256;
  TownConvoys().SendHomelandSupply(m_Town);
  m_uTransportTime = now + town->GetExportInterval();
  return 256;
}

// ---------------------------------------------------------------------------------------
// The homeland's supply convoy

namespace {
using namespace NGoods;

// Rows are by nation. Nation 0 draws from the first three columns only; other nations draw from
// all four.
constexpr uint8_t kTransports[4][4] = {{TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, TYP_FREGATTE},
                                       {TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, TYP_KARAVELLE},
                                       {TYP_FLEUTE, TYP_HANDELSFLEUTE, TYP_KORVETTE, TYP_FREGATTE},
                                       {TYP_FLEUTE, TYP_KORVETTE, TYP_FREGATTE, TYP_GALEONE}};
constexpr uint8_t kEscorts[4][3] = {{TYP_FREGATTE, TYP_MILITAERFREGATTE, TYP_LINIENSCHIFF},
                                    {TYP_KORVETTE, TYP_MILITAERKORVETTE, TYP_KARAVELLE},
                                    {TYP_KORVETTE, TYP_FREGATTE, TYP_KARACKE},
                                    {TYP_FREGATTE, TYP_GALEONE, TYP_KRIEGSGALEONE}};
constexpr int64_t kUnit = 19200;

// The summed daily output of goods 12-15 of the player's enterprises (or everyone else's).
int64_t LuxuryOutput(bool player) {
  int64_t total = 0;
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  GetWelt().Kontors().WalkTakingNextFirst([&](CKontorHandle handle) {
    const CKontor* office = handle.Get();
    // Comparing the owner with the player picks one side or the other; missing offices are
    // skipped.
    if (!office || (office->GetOwner() == playerHandle) != player) return;
    for (const CEnterprise* e = office->GetEnterprises().GetFirst(); e; e = e->GetNext())
      if (e->GetKind() >= KAFFEE && e->GetKind() <= TABAK) total += e->CalcDailyOutput(false, false, false, false).output;
  });
  return total;
}

// A type outside the table counts as having no crew and no guns.
uint8_t TypeCrew(uint8_t type) { return type < SShipTypeTable::kTypes ? ShipTypes().crew[type] : 0; }
uint8_t TypeGuns(uint8_t type) { return type < SShipTypeTable::kTypes ? ShipTypes().guns[type] : 0; }
}  // namespace

uint32_t CEventTownDay::SupplyShips(uint64_t luxuryNeed, uint64_t settlers) {
  // Sums under 300 give 1 ship, and sums of 750 or more give 5. For example, 600 / 150 gives 4.
  return static_cast<uint32_t>(std::clamp<uint64_t>((luxuryNeed + settlers) / 150, 1, 5));
}

CConvoyHandle CEventTownDay::SendSupplyConvoy(CStadtHandle townHandle) {
  const CStadt* town = townHandle.Get();
  // A missing town maps to nation 255. The function goes on only if GetNation gives a nation for
  // the index.
  const uint8_t nationIndex = town ? town->GetNation() : 255;
  const CNation* nation = GetWelt().GetNation(nationIndex);
  if (!nation) return CConvoyHandle();
  // The town's wish for luxuries, and what it needs of spices, wine and tools.
  uint64_t luxury = 0;
  // Each luxury good adds its demand plus one before the sum is divided by kUnit. For example,
  // four demands of 19,199 give 76,800 / 19,200 = 1.
  for (uint8_t g = KAFFEE; g <= TABAK; ++g) luxury += uint64_t{town->GetDemand(g)} + 1;
  luxury /= kUnit;
  int64_t demand[3];
  // Each of the three amounts is at least 1.
  for (uint8_t g = GEWUERZE; g <= WERKZEUG; ++g) demand[g - GEWUERZE] = std::max<int64_t>(town->GetDemand(g) / kUnit, 1);
  // Settlers: what the nation's towns need against what the world can spare.
  uint64_t need = 0, spare = 0;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle handle) {
    const CStadt& other = *handle.Get();
    // Negative needs and spares count as 0. Towns of the convoy's own nation count fully; founded
    // towns of other nations count a quarter. Every town adds to the spare.
    const uint64_t wanted = static_cast<uint64_t>(std::max(other.GetSettlersNeeded(), 0));
    if (other.GetNation() == nationIndex)
      need += wanted;
    else if (other.HasState(NTownState::kFounded))
      need += wanted / 4;
    spare += static_cast<uint64_t>(std::max(other.GetSpareSettlers(), 0));
  });
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle handle) {
    // Settlers already aboard any convoy add to what the world can spare.
    if (const CKonvoi* convoy = handle.Get()) spare += static_cast<uint64_t>(std::max<int16_t>(convoy->GetGoods(SIEDLER), 0));
  });
  // For example, a population of 50,000 with a need of 90 and a spare of 190 gives 100 × 100 / 200
  // = 50. The +10 keeps the division defined when nothing is spare.
  const uint64_t settlers = (uint64_t{nation->GetPopulation()} / 500) * (need + 10) / (spare + 10);
  const uint32_t count = SupplyShips(luxury, settlers);
  CRandom& random = GetWelt().GetRandom();
  std::vector<NSeaFleet::SShip> ships;
  for (uint32_t i = 0; i < count; ++i)
    ships.push_back({kTransports[nationIndex][random.Next() % (nationIndex == 0 ? 3 : 4)], false});
  int64_t crew = 0, guns = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t type = kEscorts[nationIndex][random.Next() % 3];
    ships.push_back({type, true});
    crew += TypeCrew(type);
    guns += TypeGuns(type);
  }
  const CConvoyHandle handle = NSeaFleet::Launch(townHandle, ships, CONVOY_TRANSPORT, nationIndex);
  CKonvoi* convoy = handle.Get();
  // When the launch made no convoy, the handle goes back as it is, with nothing loaded and no
  // course set.
  if (!convoy) return handle;
  convoy->AddSailors(static_cast<int32_t>(crew));
  convoy->AddArms(KANONEN, static_cast<int32_t>(guns));
  // Each sailor gets a cutlass, and each gun gets 20 of each of the three shot kinds.
  convoy->AddArms(ENTERMESSER, static_cast<int32_t>(crew));
  for (uint8_t shot : {KETTENKUGELN, MASSIVKUGELN, STREUKUGELN}) convoy->AddArms(shot, static_cast<int32_t>(guns * 20));
  convoy->UpdateComposition();
  // Goods are loaded only when neither the town nor the nation has a luxury shortage; otherwise
  // the convoy sails without goods.
  if (!town->HasState(NTownState::kLuxuryShortage) && !nation->HasLuxuryShortage()) {
    // Tools grow with the player's share of the luxury trades: r = P / O in 16.16 (0 when no
    // one else produces), factor = 1 + r × (1 / 0.9 - 1).
    const int64_t own = LuxuryOutput(true), others = LuxuryOutput(false);
    // r is capped at 2^40, a ratio of 16,777,216, so the multiplications below stay within 64
    // bits.
    const int64_t r = others > 0 ? std::min<int64_t>(own * 0x10000 / others, int64_t{1} << 40) : 0;
    // 2^32 / 58,982 gives 72,818, about 1.111 in 16.16. When own output equals others', r is
    // 0x10000 and the factor is 72,818, so a tool demand of 90 becomes 100.
    const int64_t inverse = int64_t{0x10000} * 0x10000 / 0xE666;
    const int64_t factor = 0x10000 + r * (inverse - 0x10000) / 0x10000;
    // The amounts go to goods GEWUERZE onward in order; the fourth, GEWUERZE + 3, takes the
    // settlers' number.
    int64_t amounts[4] = {demand[0], demand[1], (demand[2] * factor + 0x8000) / 0x10000, static_cast<int64_t>(settlers)};
    int64_t sum = 0;
    for (int64_t a : amounts) sum += a;
    const int64_t free = std::max<int64_t>(convoy->GetFreeCapacity(), 0);
    for (int i = 0; i < 4; ++i) {
      // When the total is more than the free room, each amount is scaled by free / sum and rounded
      // down so the load fits. For example, 30, 20, 40 and 10 with 50 free give 15, 10, 20 and 5.
      if (sum > free) amounts[i] = amounts[i] * free / sum;
      convoy->AddGoods(static_cast<uint8_t>(GEWUERZE + i), static_cast<int32_t>(amounts[i]));
    }
  }
  NSeaFleet::SailFor(handle, townHandle);
  return handle;
}
