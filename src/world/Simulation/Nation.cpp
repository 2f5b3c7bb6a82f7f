/*
 * Keeps one nation's state and runs its periodic jobs. DailyUpdate sums its towns' goods and
 * people and rolls the transport counters. The military methods plan convoys, PlanEnterprise has a
 * computer trader build one missing business, and the annexation methods use one event-system
 * timer: StartAnnexationTimer creates it, then AnnexTown or OnAnnexationTimerExpired ends it and
 * closes the player's matching order letter. NewGameInit draws the offered town sites. Save and
 * Load write and read the fields in one fixed order, which both must keep.
 */
#include "Simulation/Nation.h"

#include <algorithm>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/Account.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Fixed.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/NameSeams.h"
#include "Simulation/NationSeams.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {
constexpr uint32_t kTicksPerDay = CWelt::kTicksPerDay;
// The message of a town that changed hands.
constexpr int32_t kMessageTownAnnexed = 25;

// Gives null when the seams have no events service; every caller checks before use.
INationEvents* Events() { return GetNationSeams().events; }

// The player's first open annexation order (of the ordering nation against the target; 255
// for any) is done, and achieved when the town was taken.
void CloseAnnexationOrder(CHaendler& player, uint8_t nation, uint8_t target, bool achieved) {
  for (CLetterHandle handle : player.GetLetters()) {
    CLetterBase* letter = handle.Get();
    auto* order = dynamic_cast<IAnnexationOrder*>(letter);
    // Only unread annexation-order letters count; marking one read is what closes it.
    if (!order || letter->GetType() != NLetterType::kAnnexationOrder || letter->IsRead()) continue;
    if ((nation != CNation::kNone && order->GetOrderingNation() != nation) ||
        (target != CNation::kNone && order->GetTargetNation() != target))
      continue;
    letter->SetRead(true);
    if (achieved) order->MarkAchieved();
    // Only the first matching order is closed per call, in the player's letter order.
    return;
  }
}

// Calls f(town) for every live town of the world, in the town table's order.
template <class F>
void ForEachTown(F&& f) {
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    if (CStadt* town = handle.Get()) f(*town);
  });
}

// The first NPC of an element type in the town's list, unset when none.
CNPCHandle FindNpc(const CStadt& town, int32_t type) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!npcs) return CNPCHandle();
  for (CNPCHandle npc : town.GetNpcs())
    if (npcs->Exists(npc) && npcs->GetType(npc) == type) return npc;
  return CNPCHandle();
}

// The town's new masters remove the character whatever the player is doing.
void RemoveNpc(const CStadt& town, int32_t type) {
  const CNPCHandle npc = FindNpc(town, type);
  // FindNpc gives an unset handle when the NPC service is absent, so Dismiss is reached only when
  // the service exists.
  if (npc.GetIndex() != NHandle::kNoIndex) GetWorldServices().npcs->Dismiss(npc);
}

// The town's governor is replaced by a new one (of the town's nation); gives the new one.
CNPCHandle ReplaceGovernor(CStadt& town) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!npcs) return CNPCHandle();
  RemoveNpc(town, CStadt::kGovernor);
  // Gives an unset handle without the NPC service; otherwise the new governor is bound to the
  // town's handle.
  return npcs->Create(CStadt::kGovernor, town.GetHandle());
}

// The cap on the military convoys a nation that lost a town plans, by the towns it has lost.
uint32_t TownsLostCap(uint16_t lost) {
  static constexpr uint32_t kCaps[] = {0, 0, 1, 3, 6};
  // Losses above 4 use the last entry: 1 lost town allows 0 convoys, 2 allow 1, 3 allow 3, and 4
  // or more allow 6.
  return kCaps[std::min<uint16_t>(lost, 4)];
}

// The raw material of an enterprise kind, 20 or more for none.
uint8_t RawGoods(uint8_t kind) {
  const uint8_t raw = NProduction::GetRawGoods(kind);
  // Any value of CARDWAREN or above becomes CARDWAREN, which PlanEnterprise takes as needing no
  // raw goods.
  return raw < NGoods::CARDWAREN ? raw : NGoods::CARDWAREN;
}
}  // namespace

CNation::CNation(uint8_t index) : m_uIndex(index) {}

bool CNation::IsAtWarWithAny() const {
  for (uint8_t n = 0; n < kCount; ++n)
    if (GetRelation(n) == kWar) return true;
  return false;
}

uint8_t CNation::CountMarkedTowns() const {
  uint8_t seats = 0;
  for (CStadtHandle handle : m_Towns)
    if (const CStadt* town = handle.Get(); town && town->HasFlags(NTownFlags::kGovernorSeat)) ++seats;
  return seats;
}

// ---------------------------------------------------------------------------------------
// Daily statistics

void CNation::DailyUpdate() {
  // The totals are rebuilt from scratch each day, not accumulated.
  m_auDemand.fill(0);
  m_auProduction.fill(0);
  m_auStock.fill(0);
  m_uPopulation = m_uSeatPopulation = 0;
  ForEachTown([this](const CStadt& town) {
    const CWarenLager& store = town.GetGoods();
    if (town.GetNation() == m_uIndex) {
      for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) {
        m_auStock[g] += static_cast<uint32_t>(store.GetAmount(g));
        m_auProduction[g] += store.GetDailyProduction(g);
        // Demand counts a tenth: a town demand of 250 adds 25.
        m_auDemand[g] += static_cast<uint32_t>(static_cast<int32_t>(town.GetDemand(g)) / 10);
      }
      m_uPopulation += town.GetPopulation();
      if (town.HasFlags(NTownFlags::kGovernorSeat)) m_uSeatPopulation += town.GetPopulation();
    } else if (town.GetNation() == CStadtLager::kPendingNation) {
      // A town that is still being founded counts a quarter.
      for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) {
        // Shifting by 2 takes a quarter, rounded down: 41 becomes 10.
        m_auProduction[g] += store.GetDailyProduction(g) >> 2;
        m_auDemand[g] += static_cast<uint32_t>((static_cast<int32_t>(town.GetDemand(g)) / 10) >> 2);
      }
    }
  });
  const SDate& date = GetWelt().GetDate();
  // Rolling copies the current period into the previous one, then zeroes the current one.
  const auto roll = [this](EPeriod current, EPeriod last) {
    m_auCounters[last] = m_auCounters[current];
    m_auCounters[current].fill(0);
  };
  if (date.day == 1) roll(kThisMonth, kLastMonth);
  // Day of year 0 is also day 1 of a month, so both rolls run on that day.
  if (GetWelt().GetDayOfYear() == 0) roll(kThisYear, kLastYear);
}

void CNation::AddTransportCounts(const uint16_t (&counts)[kTransportCounts]) {
  for (EPeriod period : {kThisMonth, kThisYear})
    for (uint8_t i = 0; i < kTransportCounts; ++i)
      m_auCounters[period][i] = static_cast<uint16_t>(std::min<uint32_t>(m_auCounters[period][i] + counts[i], 0xFFFF));
}

// ---------------------------------------------------------------------------------------
// Military

uint8_t CNation::GetStrength() const {
  // Convoys still to build count as much as those already at sea.
  const int64_t m = int64_t{GetNumMilitaryConvoys()} + m_uMilitaryToBuild;
  const int64_t t = GetNumTowns();
  const int64_t d = (t * 2304 - 4864) / 10;
  // With 10 towns, d = (23040 - 4864) / 10 = 1817, so m needs 8 (2,048 ≥ 1,817) for strength 1 and
  // more than 11 for strength 2. With 2 towns d is negative, so any m above 0 gives at least 1.
  if (m * 256 >= d && m >= t - 5 && m > 0) return m > t + 1 ? 2 : 1;
  return 0;
}

uint32_t CNation::GetMilitaryTarget() const { return GetNumTowns() + (IsAtWarWithAny() ? 3 : 0); }

void CNation::UpdateMilitaryQuota(bool townLost) {
  const uint32_t target = GetMilitaryTarget();
  // An existing plan that already reaches the target is left as it is.
  if (uint64_t{GetNumMilitaryConvoys()} + m_uMilitaryToBuild >= target) return;
  // The early return guarantees the convoy count is below the target here, so the subtraction
  // cannot wrap.
  m_uMilitaryToBuild = target - GetNumMilitaryConvoys();
  if (const CHaendler* player = GetPlayerHandle().Get()) {
    // AnnexTown raises m_uTownsLost before calling this, so a nation's first loss caps the plan at
    // 0.
    if (townLost) m_uMilitaryToBuild = std::min(m_uMilitaryToBuild, TownsLostCap(m_uTownsLost));
    // The navy grows with the warships the player has beaten.
    const uint32_t beaten = player->GetAccount().IsActive() ? CAccount::GetSheet().warshipsDefeated : 0;
    // Example: 23 beaten warships allow 23 / 10 + 1 = 3 convoys, or 23 / 5 + 1 = 5 after a lost
    // town. Without a player handle none of these caps apply.
    m_uMilitaryToBuild = std::min(m_uMilitaryToBuild, beaten / (townLost ? 5 : 10) + 1);
  }
  // A build event is created only when something is left to build.
  if (m_uMilitaryToBuild > 0)
    if (INationEvents* events = Events()) events->CreateMilitaryBuild(m_uIndex);
}

void CNation::BuildMilitaryConvoy() {
  if (m_uMilitaryToBuild == 0) return;
  LaunchMilitaryConvoy();
  // The plan drops by one per call whether or not LaunchMilitaryConvoy found a town.
  --m_uMilitaryToBuild;
}

void CNation::LaunchMilitaryConvoy() {
  const CStadt* town = PickTownForMilitaryConvoy(m_uIndex).Get();
  if (!town) return;
  const CMapPos from(static_cast<int16_t>(town->GetMapPosX()), static_cast<int16_t>(town->GetMapPosY()));
  // The convoy starts at a chart edge position chosen from the town's position and heads for the
  // town.
  CConvoyCreate::NewKonvoiMilitary(m_uIndex, RandomMapEdgePos(from), town->GetHandle().GetValue());
}

// ---------------------------------------------------------------------------------------
// Enterprise planning

uint32_t CNation::GetPlanningDelay(uint32_t population) {
  // The population is capped at INT32_MAX so it fits the signed value FromInt takes.
  const CFixed64 people = CFixed64::FromInt(static_cast<int32_t>(std::min<uint32_t>(population, INT32_MAX)));
  const auto s = static_cast<uint32_t>(people.Sqrt().GetHigh());
  // The whole part of the square root is used: 10,000 people give s = 100, so 4000 / 100 = 40
  // days, clamped to 20. 1,000,000 people give 4 days. 0 people give 10 days.
  const uint32_t days = s == 0 ? 10 : std::clamp<uint32_t>(4000 / s, 1, 20);
  return days * kTicksPerDay;
}

uint32_t CNation::PlanEnterprise() {
  // The delay is returned whether or not a building is ordered.
  const uint32_t delay = GetPlanningDelay(m_uPopulation);

  constexpr uint8_t kKinds = NGoods::kProducible;
  int64_t need[kKinds] = {}, production[kKinds] = {}, stock[kKinds] = {};
  uint32_t passedOver = 0, allowed = 0;
  std::vector<CStadtHandle> candidates;
  ForEachTown([&](const CStadt& town) {
    const bool own = town.GetNation() == m_uIndex;
    for (uint8_t k = 0; k < kKinds; ++k) {
      // Need sums consumption over every town of the world, but stock counts only this nation's
      // towns.
      need[k] += town.GetDailyConsumption(k);
      if (own) stock[k] += town.GetGoods().GetAmount(k);
    }
    int64_t workers = 0, places = 0;
    CKontor::ForEachInTown(town, [&](const CKontor& office) {
      const CHaendler* owner = office.GetOwnerRecord();
      // Offices without an owner record, and player offices, add nothing.
      if (!owner || owner->IsPlayer()) return;
      for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext()) {
        workers += e->GetWorkers();
        places += e->GetCapacity();
        const CEnterprise::SOutput out = e->CalcDailyOutput(true, true, true, false);
        if (e->GetKind() < kKinds) production[e->GetKind()] += out.output;
        if (out.rawGoods < kKinds) need[out.rawGoods] += out.rawAmount;
        // One of the kind is being built already.
        if (e->GetPending() != 0) passedOver |= 1u << e->GetKind();
      }
    });
    // A candidate is an own town with wealth above 3 and fewer than 30 missing settlers, whose
    // computer enterprises are over 55705/65536 (about 85%) staffed or have no places. At most 64
    // are kept.
    if (own && town.GetWealthLevel() > 3 && town.GetMissingSettlers() < 30 &&
        (places == 0 || workers * 65536 / places > 55705) && candidates.size() < 64)
      candidates.push_back(town.GetHandle());
    // A kind is allowed when at least one town of the world lists it in its goods mask.
    allowed |= town.GetGoodsMask();
  });

  CRandom& random = GetSynchronisation().GetRandom();
  // The candidate order is shuffled with the synchronisation generator, so the first suitable town
  // varies.
  for (size_t i = 0; i < candidates.size(); ++i) std::swap(candidates[i], candidates[random.Next() % candidates.size()]);

  const int64_t barrel = NGoods::GetBarrelSize();
  struct SKind {
    uint8_t kind;
    uint64_t ratio;  // production / need, 32.32
    bool produced;
  };
  std::vector<SKind> kinds;
  for (uint8_t k = 0; k < kKinds; ++k) {
    // All three sums are converted to whole barrels, rounding toward zero.
    need[k] /= barrel;
    production[k] /= barrel;
    stock[k] /= barrel;
    if (k >= 12) need[k] *= 2;
    // Wood and brick need is raised by 2500/1875, a third: 30 barrels become 40.
    if (k == NGoods::HOLZ || k == NGoods::LEHMZIEGEL) need[k] = need[k] * 2500 / 1875;
    // Kinds with over 20 times their need in stock, or that no town allows, get no need, and so a
    // ratio of 1.0 below.
    if (stock[k] > 20 * need[k] || !(allowed & (1u << k))) need[k] = 0;
    const uint64_t made = static_cast<uint64_t>(std::max<int64_t>(production[k], 0));
    // 32.32 fixed point: 3 barrels made against 4 needed give 0xC0000000, which is 0.75.
    // Production of 2^31 or more gives UINT64_MAX, so the shift never overflows.
    const uint64_t ratio = need[k] <= 0 ? uint64_t{1} << 32
                                        : (made >= (uint64_t{1} << 31) ? UINT64_MAX : (made << 32) / static_cast<uint64_t>(need[k]));
    kinds.push_back({k, ratio, made > 0});
  }
  std::stable_sort(kinds.begin(), kinds.end(), [](const SKind& a, const SKind& b) {
    // Kinds sort from the worst covered. On equal ratios, kinds nobody makes come first, and
    // stable_sort keeps index order among the rest.
    return a.ratio != b.ratio ? a.ratio < b.ratio : (!a.produced && b.produced);
  });

  ITownBuildings* buildings = GetTownSeams().buildings;
  constexpr uint64_t kWanted = 0xF3333333;  // 0.95
  int tried = 0;
  for (const SKind& entry : kinds) {
    // The sorted order means the first kind covered to 95% ends the search. At most 5 kinds are
    // tried, and passed-over kinds do not count toward the 5.
    if (entry.ratio >= kWanted || tried >= 5) break;
    const uint8_t k = entry.kind;
    if (passedOver & (1u << k)) continue;
    ++tried;
    const int64_t workersPer = NProduction::GetWorkersPerEnterprise(k);
    const int64_t required =
        int64_t{NProduction::GetOutputPerWorker(k)} * workersPer * workersPer * NProduction::GetRawPerOutput(k) / barrel;
    const uint8_t raw = RawGoods(k);
    for (CStadtHandle handle : candidates) {
      CStadt* town = handle.Get();
      if (!town || !(town->GetGoodsMask() & (1u << k))) continue;
      // The builder is a computer trader with an office here; a town without one is passed.
      const CKontor* builderOffice = nullptr;
      bool found = false;
      int64_t size = 0;
      // builderOffice ends as the last computer-owned office the walk visits. size comes from the
      // last enterprise of kind k found in any of them.
      CKontor::ForEachInTown(*town, [&](const CKontor& office) {
        const CHaendler* owner = office.GetOwnerRecord();
        if (!owner || owner->IsPlayer()) return;
        builderOffice = &office;
        for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext())
          if (e->GetKind() == k) {
            size = workersPer > 0 ? e->GetCapacity() / workersPer : 0;
            found = true;
          }
      });
      if (!builderOffice) continue;
      // A kind without raw goods always builds. If the kind already stands here, the builder's own
      // store must hold over (size + 1) × required × 10 barrels. Otherwise the town must hold over
      // 20 × required, or hold more units than its stock level.
      bool build = raw >= NGoods::CARDWAREN;
      if (!build && found) {
        build = builderOffice->GetStore().GetAmount(raw) > (size + 1) * required * 10;
      } else if (!build) {
        build = town->GetGoods().GetAmount(raw) > required * 20 ||
                uint32_t(std::max<int16_t>(town->GetGoods().GetUnits(raw), 0)) > town->GetStockLevel(raw, 0);
      }
      if (!build) continue;
      if (buildings) buildings->CreateBuilding(*town, builderOffice->GetOwner(), k, true);
      // At most one building is ordered per call.
      return delay;
    }
  }
  return delay;
}

void CNation::RaiseRankingLevel(uint8_t nation) {
  if (INationEvents* events = Events(); events && nation < kCount) events->RaiseRankingLevel(nation);
}

// ---------------------------------------------------------------------------------------
// Annexation

CEventBase* CNation::GetAnnexationTimer() const { return GetEventSystem().GetElement(m_AnnexationTimer); }

void CNation::StartAnnexationTimer(uint8_t target) {
  INationEvents* events = Events();
  // The exception is thrown before anything is changed.
  if (GetAnnexationTimer() || target >= kCount || !IsAtWar(target) || !events)
    throw CException(0, "CNation::StartAnnexationTimer - unable to create timer");
  const uint32_t now = GetWelt().GetGameTime();
  // Masking off the low bits rounds the time down to the day's start, which needs kTicksPerDay to
  // be a power of two.
  const uint32_t today = now & ~(kTicksPerDay - 1);
  // The war must last until the annexation can run.
  if (events->HasPeaceEvent() && int64_t{events->GetChangeDate(m_uIndex, target)} < int64_t{now} + kAnnexationHold)
    events->SetRelation(m_uIndex, target, kWar, today + kAnnexationWarEnd);
  // The timer ends 50 days and 255 ticks after the day's start. A war held above ends 51 days and
  // 255 ticks after it, one day later.
  m_AnnexationTimer = events->CreateAnnexationTimer(m_uIndex, target, today + kAnnexationDelay);
}

uint8_t CNation::SelectNationForAnnexation() const {
  std::vector<uint8_t> candidates;
  return SelectNationForAnnexation(candidates);
}

uint8_t CNation::SelectNationForAnnexation(std::vector<uint8_t>& candidates) const {
  candidates.clear();
  // While a timer runs no candidates are listed at all.
  if (GetAnnexationTimer()) return kNoTarget;
  INationEvents* events = Events();
  if (!events || !events->HasPeaceEvent()) {
    // A viceroy asks in the middle of a conversation: no offer instead of an error.
    NKestrand::Log().Printf(2, "CNation::SelectNationForAnnexation - no valid EVENT_PEACE found!\n");
    // The refusal object is static, so every refused call notes into the same one.
    static CRefusal s_Refusal("CNation", "annexation asked without a peace event");
    s_Refusal.Note([&] { return "nation " + std::to_string(m_uIndex); });
    return kNoTarget;
  }
  const CWelt& world = GetWelt();
  for (uint8_t n = 0; n < kCount; ++n) {
    const CNation* other = world.GetNation(n);
    if (n != m_uIndex && other && IsAtWar(n) && other->GetNumTowns() >= 2) candidates.push_back(n);
  }
  // The candidates stay filled even when no target is returned, so callers can list them.
  if (GetStrength() != 2) return kNoTarget;
  for (uint8_t n : candidates)
    if (world.GetNation(n)->GetStrength() == 0) return n;
  return kNoTarget;
}

bool CNation::CanAnnexTown(CStadtHandle town) const {
  const CEventBase* timer = GetAnnexationTimer();
  const CStadt* place = town.Get();
  INationEvents* events = Events();
  if (!timer || !place || !events) return false;
  const uint8_t owner = place->GetNation();
  uint8_t target = kNone;
  // Only towns of the nation named by the running timer qualify, and never this nation's own or an
  // ownerless town.
  if (owner >= kCount || owner == m_uIndex || !events->GetAnnexationTarget(m_AnnexationTimer, target) || target != owner)
    return false;
  // A viceroy's seat can be taken only while the loser keeps another governor's seat for the
  // viceroy to move to.
  if (!place->HasFlags(NTownFlags::kViceroySeat)) return true;
  const CNation* loser = GetWelt().GetNation(owner);
  if (!loser) return false;
  for (CStadtHandle other : loser->GetTowns())
    if (const CStadt* seat = other.Get(); seat && seat != place && seat->HasFlags(NTownFlags::kGovernorSeat))
      return true;
  return false;
}

bool CNation::AnnexTown(CStadtHandle handle) {
  CStadt* town = handle.Get();
  CHaendler* player = GetPlayerHandle().Get();
  // CanAnnexTown also ensures the old owner is a valid nation, which the dereference below relies
  // on.
  if (!town || !player || !CanAnnexTown(handle)) return false;
  const uint8_t old = town->GetNation();
  CNation& loser = *GetWelt().GetNation(old);
  const bool viceroySeat = town->HasFlags(NTownFlags::kViceroySeat);
  CStadt* newSeat = nullptr;
  if (viceroySeat) {
    // The same search as in CanAnnexTown picks the first other governor's seat in the loser's
    // list.
    for (CStadtHandle other : loser.GetTowns())
      if (CStadt* seat = other.Get(); seat && seat != town && seat->HasFlags(NTownFlags::kGovernorSeat)) {
        newSeat = seat;
        break;
      }
    if (!newSeat) return false;
  }
  // The loss is counted before the loser's quota update, so TownsLostCap sees it.
  ++loser.m_uTownsLost;
  town->AddToNation(m_uIndex, false);
  loser.UpdateMilitaryQuota(true);

  IWorldNpcs* npcs = GetWorldServices().npcs;
  CNPCHandle governor;
  if (newSeat) {
    // The viceroy moves to another seat of his nation, whose governor makes way.
    newSeat->SetStateFlags(NTownFlags::kViceroySeat);
    town->ClearStateFlags(NTownFlags::kViceroySeat);
    const CNPCHandle viceroy = FindNpc(*town, CStadt::kViceroy);
    if (viceroy.GetIndex() != NHandle::kNoIndex) npcs->SetTown(viceroy, newSeat->GetHandle());
    governor = ReplaceGovernor(*newSeat);
    if (npcs) RemoveNpc(*newSeat, CStadt::kWedding);
    ReplaceGovernor(*town);
    GetLetterHandler().CreateAndGet(STownLetterRecord{{NLetterType::kChronicleNewGovernor}, handle});
  } else if (town->HasFlags(NTownFlags::kGovernorSeat)) {
    governor = ReplaceGovernor(*town);
  } else {
    // An ordinary town keeps its governor, whose name goes into the chronicle.
    governor = FindNpc(*town, CStadt::kGovernor);
  }

  uint8_t first = kNone, last = kNone;
  // The name indexes stay kNone when there is no naming service or no governor.
  if (const INameCharacters* characters = GetNameSeams().characters)
    characters->GetNameIndexes(governor, first, last);
  GetLetterHandler().CreateAndGet(SAnnexationRecord{{NLetterType::kChronicleAnnexation},
                                                    handle,
                                                    old,
                                                    m_uIndex,
                                                    newSeat ? newSeat->GetHandle() : CStadtHandle(),
                                                    first,
                                                    last});
  GetMessageSystem().AddMessage(kMessageTownAnnexed, static_cast<int32_t>(handle.GetValue()), -1, -1);

  // Succeeded and expired exclude each other; GetAnnexResult reads them until ClearAnnexResult.
  m_uFlags = (m_uFlags | kAnnexationSucceeded) & ~uint32_t{kAnnexationExpired};
  // The counter counts towns taken from each nation and is truncated to 16 bits.
  if (CPlayerData* data = player->GetPlayerData()) data->SetAnnexCounter(old, static_cast<uint16_t>(data->GetAnnexCounter(old) + 1));
  CloseAnnexationOrder(*player, m_uIndex, old, true);
  // The player's wife will not stay with a man whose nation took her town.
  const CNPCHandle wife = player->GetWife();
  // The wife leaves only when she lives in the annexed town itself.
  if (npcs && npcs->Exists(wife) && npcs->GetTown(wife) == handle)
    GetLetterHandler().CreateAndGet(SWifeLeaveRecord{{NLetterType::kWifeLeave}, 0});

  // RemoveElement takes the timer out of the event system, and this code deletes it; the handle is
  // then reset so GetAnnexationTimer gives null.
  delete GetEventSystem().RemoveElement(m_AnnexationTimer);
  m_AnnexationTimer = CEventHandle();
  if (npcs) RemoveNpc(*town, CStadt::kWedding);
  return true;
}

void CNation::OnAnnexationTimerExpired() {
  const CEventSystem& system = GetEventSystem();
  const CEventBase* timer = GetAnnexationTimer();
  CHaendler* player = GetPlayerHandle().Get();
  // Acts only while the running event system has this timer as its first element; otherwise
  // nothing changes.
  if (!timer || !system.IsRunning() || system.GetFirst() != timer || !player) return;
  // The order this timer served is over; another nation's order stays open.
  uint8_t target = kNone;
  // The target must be read before the handle is reset. Without the events service it stays kNone,
  // and the first open order of this nation against any target is closed.
  if (INationEvents* events = Events()) events->GetAnnexationTarget(m_AnnexationTimer, target);
  m_uFlags = (m_uFlags | kAnnexationExpired) & ~uint32_t{kAnnexationSucceeded};
  m_AnnexationTimer = CEventHandle();
  CloseAnnexationOrder(*player, m_uIndex, target, false);
}

// ---------------------------------------------------------------------------------------
// New game and town sites

void CNation::ValidateChosenTowns() {
  IWorldConvoys* convoys = GetWorldServices().convoys;
  if (!convoys) return;
  const uint32_t count = convoys->GetTownNumberCount();
  // One used site, among numbers the convoy service knows, withdraws all four offers.
  for (uint8_t number : m_auChosenTowns)
    if (number < count && convoys->GetTownNumberUse(number) != 0) {
      m_auChosenTowns.fill(kNone);
      return;
    }
}

void CNation::NewGameInit() {
  // Relations are set as whole bytes, which also clears the top mark bit.
  m_auRelations.fill(kPeace);
  if (INationEvents* events = Events()) events->CreateNationTimers(m_uIndex);
  // townLost false: only the beaten-warship cap applies when a player exists.
  UpdateMilitaryQuota(false);
  m_auChosenTowns.fill(kNone);
  IWorldConvoys* convoys = GetWorldServices().convoys;
  if (!convoys) return;
  // A site one nation offers is no other's: the sites stay free until a town is founded on
  // one, so the use counts cannot tell them apart.
  const CWelt& world = GetWelt();
  // Checks the other nations' current picks, so each nation avoids the sites chosen by nations
  // initialised before it.
  const auto takenByOther = [&](uint8_t number) {
    for (uint8_t n = 0; n < kCount; ++n)
      if (const CNation* other = world.GetNation(n); other && other != this)
        for (uint8_t chosen : other->m_auChosenTowns)
          if (chosen == number) return true;
    return false;
  };
  // Capped at 255 so every site number fits a byte and never equals kNone.
  const uint32_t count = std::min<uint32_t>(convoys->GetTownNumberCount(), kNone);
  for (uint8_t slot = 0; slot < kCount; ++slot) {
    std::vector<uint8_t> free;
    for (uint32_t number = 0; number < count; ++number) {
      const auto n = static_cast<uint8_t>(number);
      // Slot s offers only sites whose code is s + 1 and that are unused and unpicked.
      if (convoys->GetTownNumberCode(n) == slot + 1 && convoys->GetTownNumberUse(n) == 0 && !takenByOther(n))
        free.push_back(n);
    }
    // A slot with no free site keeps kNone.
    if (!free.empty()) m_auChosenTowns[slot] = free[GetWelt().GetRandom().Next() % free.size()];
  }
}

// ---------------------------------------------------------------------------------------
// Save record

void CNation::Save(MemStream& stream) const {
  // The field order here must match Load exactly. The town list is written both first and again
  // after the convoy lists.
  m_Towns.Save(stream);
  for (uint8_t relation : m_auRelations) stream.WriteU8(relation);
  m_Traders.Save(stream);
  m_Military.Save(stream);
  m_Transports.Save(stream);
  m_TreasureFleets.Save(stream);
  m_Towns.Save(stream);
  stream.WriteU8(m_uIndex);
  stream.WriteU32(m_uPopulation);
  stream.WriteU32(m_uSeatPopulation);
  for (const auto* values : {&m_auProduction, &m_auDemand, &m_auStock})
    for (uint32_t v : *values) stream.WriteU32(v);
  for (const auto& period : m_auCounters)
    for (uint16_t v : period) stream.WriteU16(v);
  stream.WriteU32(m_uFlags);
  for (uint8_t town : m_auChosenTowns) stream.WriteU8(town);
  m_AnnexationTimer.MemoryWrite(stream);
  for (uint32_t date : m_auLastBuccAction) stream.WriteU32(date);
  stream.WriteU32(m_uMilitaryToBuild);
  stream.WriteU16(m_uTownsLost);
}

void CNation::Load(MemStream& stream, uint32_t) {
  // The first copy of the towns list is read and replaced by the second.
  m_Towns.Load(stream);
  for (uint8_t& relation : m_auRelations) relation = stream.ReadU8();
  m_Traders.Load(stream);
  m_Military.Load(stream);
  m_Transports.Load(stream);
  m_TreasureFleets.Load(stream);
  m_Towns.Load(stream);
  // The stored index must equal this nation's; otherwise loading stops with CLoadExeption.
  if (stream.ReadU8() != m_uIndex) throw CLoadExeption(kSource, kLineWrongIndex);
  m_uPopulation = stream.ReadU32();
  m_uSeatPopulation = stream.ReadU32();
  for (auto* values : {&m_auProduction, &m_auDemand, &m_auStock})
    for (uint32_t& v : *values) v = stream.ReadU32();
  for (auto& period : m_auCounters)
    for (uint16_t& v : period) v = stream.ReadU16();
  m_uFlags = stream.ReadU32();
  for (uint8_t& town : m_auChosenTowns) town = stream.ReadU8();
  m_AnnexationTimer.MemoryRead(stream);
  for (uint32_t& date : m_auLastBuccAction) date = stream.ReadU32();
  m_uMilitaryToBuild = stream.ReadU32();
  // The version argument is not used, so every save shares this single layout.
  m_uTownsLost = stream.ReadU16();
}
