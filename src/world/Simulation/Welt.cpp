/*
 * Keeps the single game world: its clock and calendar, the four nations, the town-number index and
 * the tables of world objects, and drives them through per-tick and per-day steps. Tick advances
 * the clock, runs the day step on each day boundary, then the due events, then every convoy and
 * storm. DailyStep updates traders, the date, nations, one pair of towns and the letters.
 * Everything outside the world's own fields goes through the service interfaces registered in
 * GetWorldServices, and each such call is skipped when its interface is absent. Save and Load
 * write and read the world section in one fixed order with checked separator bytes, and the free
 * functions time travel between towns and positions.
 */
#include "Simulation/Welt.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Simulation/Events/EventPlayerPirates.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Nation.h"
#include "Simulation/SaveParts.h"
#include "Simulation/WorldServices.h"

namespace {
// Days before each month; entry 12 is the year.
constexpr uint32_t kCumulativeDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr uint32_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The world is made during static initialisation, before any game, so that the event
// scheduler always has its clock.
const bool g_worldMade = (GetWelt(), true);
}  // namespace

// A function-local static, so the world is built on the first call wherever that comes from,
// including the static initialiser above.
CWelt& GetWelt() {
  static CWelt world;
  return world;
}

CWelt::CWelt() {
  // Made before the world, so that they outlive it at exit.
  GetWorldServices();
  // The clock reads the game time through GetWelt on each call, so the event system always sees
  // the current tick.
  GetEventSystem().SetWorldClock([] { return GetWelt().GetGameTime(); });
}

// Hands the nations back to the nations service, if it is still registered, before the world goes.
CWelt::~CWelt() { DeleteNations(); }

void CWelt::DeleteNations() {
  // Each slot is taken by reference so that it is cleared whether or not a service deleted the
  // nation; afterwards GetNation returns null for all four.
  for (CNation*& nation : m_apNations) {
    if (nation)
      if (IWorldNations* nations = GetWorldServices().nations) nations->DeleteNation(nation);
    nation = nullptr;
  }
}

// Leaves the nations unmade: NewWorld and Load create them again after calling this.
void CWelt::Reset() {
  SWorldServices& services = GetWorldServices();
  m_EventSource.Clear();
  m_uGameTime = 0;
  m_aTownsByNumber.fill(CStadtHandle());
  DeleteNations();
  m_Towns.Clear();
  m_Convoys.Clear();
  m_Ships.Clear();
  m_Traders.Clear();
  m_Kontors.Clear();
  m_Captains.Clear();
  m_Battles.Clear();
  // NPCs live in the NPC service, not in a world table, so they are cleared through it.
  if (services.npcs) services.npcs->Clear();
  m_SeaMarkers.Clear();
  GetDistanceMap().Clear();
  m_uReserved = 0;
}

void CWelt::NewWorld() {
  Reset();
  if (IWorldNations* nations = GetWorldServices().nations)
    for (uint8_t i = 0; i < kNationCount; ++i) m_apNations[i] = nations->CreateNation(i);
}

void CWelt::SetNationRelation(uint8_t a, uint8_t b, uint8_t relation) {
  CNation* first = GetNation(a);
  CNation* second = GetNation(b);
  if (a == b || !first || !second) return;
  // The relation is read before the write so that a real change can be told apart from writing the
  // same value again.
  const uint8_t old = first->GetRelation(b);
  first->SetRelationByte(b, relation);
  second->SetRelationByte(a, relation);
  const bool war = first->GetRelation(b) == CNation::kWar;
  // Compared through GetRelation, so only a change as the nation reports it produces the chronicle
  // letter and the message.
  if (old != first->GetRelation(b)) {
    GetLetterHandler().CreateAndGet(SNationRelationsRecord{{NLetterType::kChronicleNationRelations}, a, b});
    GetMessageSystem().AddMessage(war ? MessageSystem::kWarBegin : MessageSystem::kWarEnd, -1, a, b);
    // Only a move away from war, never the start of one, has the player's letters of marque
    // checked.
    if (CHaendler* player = GetPlayerHandle().Get(); !war && player) player->CheckLettersOfMarque();
  }
  // Runs even when the relation did not change, so after any call with two valid, different
  // nations, a nation at peace with all has its lost-town count at 0.
  for (CNation* nation : {first, second})
    if (!nation->IsAtWarWithAny()) nation->SetTownsLost(0);
}

SDate CWelt::CalcDate(uint32_t ticks) {
  // Example: 10240 ticks are 40 days, year 0, day of year 40; the loop stops at month 2 because 31
  // <= 40 < 59, and the day is 40 - 31 + 1 = 10, giving 10 February of year 0.
  const uint32_t days = ticks / kTicksPerDay;
  const uint32_t year = days / kDaysPerYear;
  const uint32_t dayOfYear = days - year * kDaysPerYear;
  // The loop ends by entry 12 at the latest, since dayOfYear is at most 364 and entry 12 is 365.
  uint32_t month = 1;
  while (kCumulativeDays[month] <= dayOfYear) ++month;
  SDate date;
  date.year = static_cast<uint16_t>(year);
  date.month = static_cast<uint8_t>(month);
  date.day = static_cast<uint8_t>(dayOfYear - kCumulativeDays[month - 1] + 1);
  return date;
}

uint32_t CWelt::DateToTicks(uint32_t day, uint32_t month, uint32_t year) {
  // The inverse of CalcDate for valid dates: 10 February of year 0 gives 31 days from the month
  // plus 9 from the day, 40 days or 10240 ticks.
  uint32_t days = year * kDaysPerYear;
  // Months 0 and 1 add nothing; a month above 12 adds a whole year of days.
  if (month >= 2) days += month <= 12 ? kCumulativeDays[month - 1] : kDaysPerYear;
  // Month 0 is taken as January here as it is for the days before it.
  const bool longerThanMonth = month <= 12 && day > kMonthLength[month == 0 ? 0 : month - 1];
  // The day is added only for days 2 and up that fit their month; for a month above 12 no length
  // test applies, so the day still counts.
  if (day >= 2 && !longerThanMonth) days += day - 1;
  return days * kTicksPerDay;
}

void CWelt::SetTime(uint32_t ticks) {
  // Date, tick and day of year are set together so that GetDate and GetDayOfYear agree with
  // GetGameTime.
  m_Date = CalcDate(ticks);
  m_uGameTime = ticks;
  m_uDayOfYear = static_cast<uint16_t>((ticks / kTicksPerDay) % kDaysPerYear);
}

void CWelt::SetTownByNumber(CStadtHandle town, uint8_t number) {
  // A number already holding a set handle keeps it: the first town set wins, and only Reset or
  // Load clears the slots.
  if (number >= kTownNumbers || m_aTownsByNumber[number].GetIndex() != NHandle::kNoIndex) return;
  m_aTownsByNumber[number] = town;
}

CStadtHandle CWelt::GetTownByNumber(uint32_t number) const {
  return number < kTownNumbers ? m_aTownsByNumber[number] : CStadtHandle();
}

void CWelt::Tick() {
  ++m_uGameTime;
  // The day step comes before the events, so events due on a new day's first tick see that day's
  // date.
  if (m_uGameTime % kTicksPerDay == 0) DailyStep();
  GetEventSystem().RunDue(m_uGameTime);
  // Convoys step before storms, and both only when the convoy service is registered.
  if (IWorldConvoys* convoys = GetWorldServices().convoys) {
    m_Convoys.WalkTakingNextFirst([convoys](CConvoyHandle convoy) { convoys->TimeStep(convoy); });
    m_Storms.WalkTakingNextFirst([convoys](CUnwetterHandle storm) { convoys->TimeStep(storm); });
  }
}

void CWelt::DailyStep() {
  SWorldServices& services = GetWorldServices();
  // The weekday counts days since day 0 modulo 7, so day 0 is weekday 0.
  const auto weekday = static_cast<uint8_t>((m_uGameTime / kTicksPerDay) % 7);
  // Traders run before the date is recomputed below, so during their update GetDate still shows
  // the previous day.
  if (services.traders)
    m_Traders.WalkTakingNextAfter(
        [&services, weekday](CHaendlerHandle trader) { services.traders->DailyUpdate(trader, weekday); });
  m_Date = CalcDate(m_uGameTime);
  m_uDayOfYear = static_cast<uint16_t>((m_uGameTime / kTicksPerDay) % kDaysPerYear);
  if (services.nations)
    for (CNation* nation : m_apNations)
      if (nation) services.nations->DailyUpdate(*nation);
  DailyTownCheck();
  if (services.letters) services.letters->DailyStep();
}

void CWelt::DailyTownCheck() {
  SWorldServices& services = GetWorldServices();
  if (!services.towns || !services.npcs) return;
  // Town n and town n + 30 on day n of each 30: every town number comes round once a month.
  const uint32_t first = (m_uGameTime / kTicksPerDay) % 30;
  // Example: on day 45, first is 15, so the towns with numbers 15 and 45 are checked.
  for (uint32_t k : {0u, 30u}) {
    const CStadtHandle town = GetTownHandleByNumber(static_cast<uint8_t>(first + k));
    // A number beyond the sea chart's list, or a position without a town, gives a handle that is
    // not live and is skipped.
    if (!m_Towns.IsLive(town)) continue;
    std::vector<uint32_t> npcs;
    services.towns->GetNpcs(town, npcs);
    for (uint32_t value : npcs) {
      // Only raw values of NPC type are looked at, since the town's list can hold other handles.
      if (NHandle::TypeOf(value) != CNPCHandle::kType) continue;
      const CNPCHandle npc(value);
      if (!services.npcs->Exists(npc) || services.npcs->GetType(npc) != IWorldNpcs::kCaptainForHire) continue;
      // A captain whose trader is still live stays.
      if (m_Traders.IsLive(services.npcs->GetTrader(npc))) continue;
      services.npcs->Destroy(npc);
      // At most one captain is removed per town per day: the first stale one in list order.
      break;
    }
  }
}

void CWelt::UpdatePlayerPirates(bool periodic) {
  SWorldServices& services = GetWorldServices();
  IWorldTowns* towns = services.towns;
  IWorldNpcs* npcs = services.npcs;
  if (!services.traders || !towns || !npcs) return;
  const CHaendlerHandle player = services.traders->GetPlayerHandle();
  // A rank below 2, or no live player trader, leaves the pirates and the event untouched.
  if (!m_Traders.IsLive(player) || services.traders->GetRank(player) < 2) return;

  // Each town that is no governor's seat: without a pirate it is a candidate, else its first
  // pirate counts as engaged (in business with the player) or free.
  std::vector<CStadtHandle> candidates;
  std::vector<CNPCHandle> free;
  uint32_t engaged = 0;
  m_Towns.WalkTakingNextAfter([&](CStadtHandle town) {
    if (towns->GetFlags(town) & IWorldTowns::kGovernorsSeat) return;
    std::vector<uint32_t> list;
    towns->GetNpcs(town, list);
    const auto pirate = std::find_if(list.begin(), list.end(), [npcs](uint32_t value) {
      return NHandle::TypeOf(value) == CNPCHandle::kType && npcs->Exists(CNPCHandle(value)) &&
             npcs->GetType(CNPCHandle(value)) == IWorldNpcs::kPirate;
    });
    if (pirate == list.end())
      candidates.push_back(town);
    else if (npcs->IsEngaged(CNPCHandle(*pirate)))
      ++engaged;
    else
      free.push_back(CNPCHandle(*pirate));
  });
  // Too few towns without a pirate: nothing to do this time, the next run tries again.
  if (candidates.size() < 5) return;
  // A stable sort by ascending population keeps table order among equal towns; only the ten
  // smallest remain.
  std::stable_sort(candidates.begin(), candidates.end(), [towns](CStadtHandle a, CStadtHandle b) {
    return towns->GetPopulation(a) < towns->GetPopulation(b);
  });
  if (candidates.size() > 10) candidates.resize(10);

  // Schedules a pirate event only when none of its class is queued, so repeated calls keep a
  // single one.
  if (!CEventIterator(CEventPlayerPirates::kClass).Next()) {
    auto event = std::make_unique<CEventPlayerPirates>();
    event->Schedule(m_uGameTime + CEventPlayerPirates::kInterval);
    // The unique pointer guards the event until Schedule returns; release then lets it outlive
    // this function.
    event.release();
  }

  // With three engaged pirates every free one is removed and no new ones are made.
  if (engaged >= 3) {
    for (CNPCHandle pirate : free) npcs->Destroy(pirate);
    return;
  }
  if (periodic && free.size() >= 2) {
    // Two free pirates move to two of the smallest towns, unless they work for a trader.
    auto takeAt = [](auto& list, size_t index) {
      const auto taken = list[index];
      list[index] = list.back();
      list.pop_back();
      return taken;
    };
    for (int move = 0; move < 2; ++move) {
      // Draws from the world generator; candidates has at least 5 entries here and free at least
      // 2, so neither modulo divides by zero.
      const CNPCHandle pirate = takeAt(free, m_Random.Next() % free.size());
      const CStadtHandle town = takeAt(candidates, m_Random.Next() % candidates.size());
      // A pirate with a live trader stays where it is, yet its drawn town is still used up.
      if (!m_Traders.IsLive(npcs->GetTrader(pirate))) npcs->SetTown(pirate, town);
    }
    return;
  }
  // Fills from the smallest town up until free plus engaged reaches five: with 1 engaged and 1
  // free, three pirates go to the three smallest candidates. A periodic run with fewer than two
  // free pirates also ends here.
  for (size_t next = 0; free.size() + engaged < 5 && next < candidates.size(); ++next)
    free.push_back(npcs->Create(IWorldNpcs::kPirate, candidates[next]));
}

uint8_t CWelt::CountMarkedTowns() const {
  uint8_t count = 0;
  if (IWorldTowns* towns = GetWorldServices().towns)
    m_Towns.WalkTakingNextAfter([&](CStadtHandle town) {
      if (towns->GetFlags(town) & IWorldTowns::kGovernorsSeat) ++count;
    });
  return count;
}

bool CWelt::CanSaveGame() const {
  // A game time of 0 counts as no game set up.
  if (m_uGameTime == 0) return false;
  bool allowed = true;
  if (IWorldBattles* battles = GetWorldServices().battles)
    m_Battles.WalkTakingNextFirst([&](CBattleHandle battle) {
      // Each battle overwrites allowed, and the callback hands that value back to the walk.
      allowed = battles->AllowsSave(battle);
      return allowed;
    });
  return allowed;
}

void CWelt::SetLevel(uint8_t level) {
  SWorldServices& services = GetWorldServices();
  if (!services.game) return;
  const uint8_t old = services.game->GetLevel();
  if (level == old) return;
  IWorldTowns* towns = services.towns;
  // Each counter is emptied under the old level, and raised to its share of the new limit
  // with the new level in force: the counters are capped by the limit of the level in force.
  std::vector<std::pair<CStadtHandle, CFixed16>> shares;
  if (towns)
    m_Towns.WalkTakingNextAfter([&](CStadtHandle town) {
      // Example: a counter of 50 under an old limit of 100 gives a share of 0.5; after the change,
      // with a new limit of 200, the counter is raised by 100.
      const CFixed16 counter = towns->GetTradeCounter(town);
      const CFixed16 oldLimit = towns->GetTradeCounterLimit(town, old);
      // A zero old limit gives a share of 0, so that town's counter stays emptied; the product is
      // formed in 64 bits before dividing, so large raw values do not overflow.
      const CFixed16 share = oldLimit.GetRaw() == 0
                                 ? CFixed16()
                                 : CFixed16::FromRaw(static_cast<int32_t>(
                                       (int64_t{counter.GetRaw()} * CFixed16::kOne) / oldLimit.GetRaw()));
      // Subtracting the counter itself empties it, town by town inside the walk, before the level
      // changes.
      towns->AlterTradeCounter(town, CFixed16() - counter);
      shares.emplace_back(town, share);
    });
  services.game->SetLevel(level);
  // With no towns service shares is empty, so towns is never used here.
  for (const auto& [town, share] : shares) towns->AlterTradeCounter(town, share * towns->GetTradeCounterLimit(town, level));
}

void CWelt::Save(MemStream& stream) {
  // The write order must match Load step for step; the three separator bytes split it into groups
  // that Load checks.
  m_EventSource.MemoryWrite(stream);
  stream.WriteU32(m_uGameTime);
  stream.WriteU8(m_uReserved);
  for (const CStadtHandle& town : m_aTownsByNumber) town.MemoryWrite(stream);
  SavePart(&SSaveParts::nations).Save(stream);
  stream.WriteU8(kSeparator);
  m_Towns.Save(stream);
  m_Convoys.Save(stream);
  m_Ships.Save(stream);
  m_Traders.Save(stream);
  m_Kontors.Save(stream);
  m_Captains.Save(stream);
  m_Battles.Save(stream);
  SavePart(&SSaveParts::npcs).Save(stream);
  stream.WriteU8(kSeparator);
  m_SeaMarkers.Save(stream);
  SavePart(&SSaveParts::treasureState).Save(stream);
  GetDistanceMap().Save(stream);
  stream.WriteU8(kSeparator);
}

void CWelt::Load(MemStream& stream, uint32_t version) {
  // Reads one byte and throws CLoadExeption with the given header constant when it is not the
  // separator, stopping the load at that group.
  const auto separator = [&stream](int32_t line) {
    if (stream.ReadU8() != kSeparator) throw CLoadExeption(kSource, line);
  };
  // Resets first, so a failed load leaves only what was read after it.
  Reset();
  m_EventSource.MemoryRead(stream, version);
  m_uGameTime = stream.ReadU32();
  m_uReserved = stream.ReadU8();
  // A value of another type reads as the unset town handle.
  for (CStadtHandle& town : m_aTownsByNumber) town.MemoryRead(stream);
  // Nations are made before their part is read, the same way NewWorld makes them.
  if (IWorldNations* nations = GetWorldServices().nations)
    for (uint8_t i = 0; i < kNationCount; ++i) m_apNations[i] = nations->CreateNation(i);
  SavePart(&SSaveParts::nations).Load(stream, version);
  separator(kLineFirstSeparator);
  m_Towns.Load(stream, version);
  m_Convoys.Load(stream, version);
  m_Ships.Load(stream, version);
  m_Traders.Load(stream, version);
  m_Kontors.Load(stream, version);
  m_Captains.Load(stream, version);
  m_Battles.Load(stream, version);
  SavePart(&SSaveParts::npcs).Load(stream, version);
  separator(kLineSecondSeparator);
  m_SeaMarkers.Load(stream, version);
  SavePart(&SSaveParts::treasureState).Load(stream, version);
  GetDistanceMap().Load(stream, version);
  separator(kLineLastSeparator);
  // The date and day of year are not saved; SetTime derives them from the loaded game time.
  SetTime(m_uGameTime);
}

void TransferKontor(CHaendlerHandle giving, CStadtHandle town, CHaendlerHandle receiving) {
  // The giving trader, the receiving trader and the town must all resolve; otherwise nothing
  // moves.
  if (!giving.Get() || !receiving.Get() || !town.Get()) return;
  CKontor* from = FindKontor(giving, town);
  if (!from) return;
  CKontor* to = CreateKontor(receiving, town);
  // The check keeps an office from taking over itself and then being deleted.
  if (!to || to == from) return;
  to->TakeOver(*from);
  // The giving office is deleted only after its contents were handed over.
  DeleteKontor(from->GetHandle());
}

bool CanTraderAfford(CHaendlerHandle trader, int32_t amount) {
  const CHaendler* record = trader.Get();
  // A null record gives false instead of its money being read.
  return record && record->GetMoney() >= amount;
}

CStadtHandle GetTownHandleAtPos(int16_t x, int16_t y) {
  IWorldTowns* towns = GetWorldServices().towns;
  CStadtHandle found;
  if (!towns) return found;
  // Stops at the first match: the callback returns true to go on and false once the town is found.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    int16_t tx = 0, ty = 0;
    towns->GetMapPosition(town, tx, ty);
    if (tx != x || ty != y) return true;
    found = town;
    return false;
  });
  return found;
}

CStadtHandle GetTownHandleByNumber(uint8_t number) {
  IWorldConvoys* convoys = GetWorldServices().convoys;
  // Numbers are checked against the sea chart list's length; the town is then found by position,
  // not through m_aTownsByNumber.
  if (!convoys || number >= convoys->GetTownNumberCount()) return CStadtHandle();
  int16_t x = 0, y = 0;
  convoys->GetTownNumberPosition(number, x, y);
  return GetTownHandleAtPos(x, y);
}

CFixed16 CalcTravelTime(CStadtHandle from, CStadtHandle to, CConvoyHandle convoy) {
  return CalcTravelTimeAtSpeed(from, to, TravelSpeedTerm(convoy));
}

int64_t TravelSpeedTerm(CConvoyHandle convoy) {
  // The speed term of a convoy that does not move would divide by zero: such a convoy, like
  // none at all, is timed at the standard speed.
  constexpr int64_t kStandardSpeedTerm = 99840;
  IWorldConvoys* convoys = GetWorldServices().convoys;
  if (convoys && GetWelt().Convoys().IsLive(convoy)) {
    // Example: a speed of 100 gives a term of 3900.
    const int64_t term = int64_t{convoys->GetSpeed(convoy)} * 39;
    if (term > 0) return term;
  }
  return kStandardSpeedTerm;
}

CFixed16 CalcTravelTimeAtSpeed(CStadtHandle from, CStadtHandle to, int64_t speedTerm) {
  CWelt& world = GetWelt();
  // A town that is not live yields the raw constant kNoTravelTime instead of a distance.
  if (!world.Towns().IsLive(from) || !world.Towns().IsLive(to)) return CFixed16::FromRaw(CWelt::kNoTravelTime);
  CDistanceMap& distances = GetDistanceMap();
  // The new-game sequence builds the table once it has made the towns; a world that holds
  // towns but no table (one that sequence did not make) builds it now.
  if (distances.GetSize() == 0) distances.Init();
  // A town outside the table reads 0xFFFF, which counts as -1.
  const int64_t distance = static_cast<int16_t>(distances.GetTownDistance(from, to));
  // Distance times 2^32 over the speed term, then divided by 256, gives raw 16.16 days: a distance
  // of 100 at term 99840 gives 4301850 after the first division and 16804 after the second.
  const int64_t days = distance * (int64_t{1} << 32) / speedTerm / 256;
  // Adds 0x8000, half a day in raw units, so 16804 becomes 49572 and truncating the result rounds
  // it.
  return CFixed16::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(days + 0x8000)));
}

uint32_t CalcTravelTimeBetweenPositions(int16_t fromX, int16_t fromY, int16_t toX, int16_t toY, uint32_t speed) {
  const CMapPos from(fromX, fromY), to(toX, toY);
  // Without navigation data, or without a route between two towns, the straight line counts.
  CNavData* nav = GetNavData();
  const std::optional<uint32_t> route = nav ? nav->GetRouteLength(from, to) : std::nullopt;
  // The route length when there is one, else the straight-line length between the two positions.
  const uint64_t length = route.value_or(NMapMath::Length(from, to));
  // A speed of 0 takes the fixed term 9984, so the division below never divides by zero.
  const uint64_t speedTerm = speed == 0 ? 9984 : uint64_t{speed} * 39;
  // Example: a length of 1000 at speed 256 (term 9984) gives 65536000 / 9984, raw 6564.
  return static_cast<uint32_t>((length * 65536) / speedTerm);
}

SMapRegion GetMapPosDescrIdx(int16_t x, int16_t y) {
  // Example: (1300, 700) gives region 1300/608 + (700/640) * 8 = 2 + 8 = 10 and compass region
  // 1300/1216 + (700/1280) * 4 = 1.
  return {x / 608 + (y / 640) * 8, x / 1216 + (y / 1280) * 4};
}
