/*
 * Runs one pirate island of the simulation. It claims a nest from two sea marker tables, gains
 * strength each day, and turns that strength into cannon towers, ships and dwellings on a house
 * map that is built on first use. Ships lie in the island's harbour: convoys that come home are
 * unloaded into loot and strength, and LaunchRaid and FormConvoy build new armed convoys from the
 * lying ships. A flagged island carries a player's share, so its loot becomes booty owed instead
 * of strength. Save and Load use the same field order, and Load claims the nest again afterwards.
 */
#include "Simulation/Towns/PiratesIsland.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventPiratesIsland.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/Towns/TownSignals.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

namespace {
using namespace NBuildings;
using NGoods::ENTERMESSER;
using NGoods::KANONEN;
using NGoods::KETTENKUGELN;
using NGoods::MASSIVKUGELN;
using NGoods::MUSKETEN;
using NGoods::STREUKUGELN;

// The account category of the booty paid to the player.
constexpr uint8_t kBootyCategory = 10;
// Ships of each type that TrimShips keeps before it cuts a type further.
constexpr std::array<uint8_t, CARDKLASSEN> kTrimFloor = {2, 2, 3, 4, 30, 3, 10, 5, 10, 15, 15, 20, 20, 20, 50, 100, 200, 0};

// Every growth, activity and raid path checks this global switch first. With pirates off, islands
// neither grow nor count as active.
bool PiratesEnabled() { return GetGlobals().IsOn(CGlobals::kPirates); }
// Game time in ticks. CheckBecomesKnown shifts a difference of these right by 8 to get its day
// count.
uint32_t Now() { return GetWelt().GetGameTime(); }
// Two random sources are used. The world's source picks the muskets, the plot number and the
// discovery roll; the synchronisation's source picks tower and building placement.
uint32_t WorldRand() { return GetWelt().GetRandom().Next(); }
uint32_t SyncRand() { return GetSynchronisation().GetRandom().Next(); }

// Adds in 64 bits and clamps to the 32-bit maximum, so counters stop at the top instead of
// wrapping. For example, 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF.
uint32_t SaturatingAdd(uint32_t a, uint64_t b) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, std::numeric_limits<uint32_t>::max()));
}

// Null when there is no present player; callers test for that.
const CHaendler* PresentPlayer() { return PresentPlayerHandle().Get(); }

// A ship type's values, 0 for a type the tables do not have.
uint8_t TypeGuns(uint8_t type) { return type < CARDKLASSEN ? ShipTypes().guns[type] : 0; }
// Returning 0 for an unknown type makes such ships rank last wherever guns, hold or agility are
// compared.
uint8_t TypeFass(uint8_t type) { return type < CARDKLASSEN ? ShipTypes().fass[type] : 0; }
uint8_t TypeAgil(uint8_t type) { return type < CARDKLASSEN ? ShipTypes().agil[type] : 0; }

// The ships of a live convoy, in place order.
std::vector<CSchiffHandle> ConvoyShips(const CKonvoi& convoy) {
  // Walks every place up to kMaxShips and skips the empty ones, so the result can be shorter than
  // kMaxShips.
  std::vector<CSchiffHandle> out;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = convoy.GetShip(i)) out.push_back(ship->GetHandle());
  return out;
}

// The arms of a raiding or defending convoy: cannons to capacity, a cutlass per sailor,
// some muskets, a full crew, and shot for the cannons.
void ArmPirateConvoy(CKonvoi& convoy) {
  // The cutlasses and the crew both follow the maximum crew. Muskets are a random count from 0 to
  // one less than the maximum crew.
  convoy.AddArms(KANONEN, convoy.GetCannonCapacity());
  convoy.AddArms(ENTERMESSER, convoy.GetMaxCrew());
  convoy.AddSailors(convoy.GetMaxCrew());
  const uint32_t maxCrew = convoy.GetMaxCrew();
  // The zero test keeps the modulo from dividing by zero when a convoy has no room for crew.
  convoy.AddArms(MUSKETEN, maxCrew ? static_cast<int32_t>(WorldRand() % maxCrew) : 0);
}
// Shot scales with the cannons passed in: 12 cannons give 120 solid, 96 scatter and 96 chain shot.
// The morale reset leaves the new convoy at its starting morale.
void AddShot(CKonvoi& convoy, int32_t cannons) {
  convoy.AddArms(MASSIVKUGELN, 10 * cannons);
  convoy.AddArms(STREUKUGELN, 8 * cannons);
  convoy.AddArms(KETTENKUGELN, 8 * cannons);
  convoy.GetMorale().Reset();
}
}  // namespace

// The town starts as an empty handle until Setup or Load gives the real one.
CPiratesIsland::CPiratesIsland(CIslandHandle handle) : m_Handle(handle) { m_Town = CStadtHandle(); }

// The nest is released so that both tables' use counts drop before the houses are cleared.
CPiratesIsland::~CPiratesIsland() {
  m_pHouseMap.reset();
  ReleaseNest();
  m_Houses.Clear();
}

// The mark only lasts until the next LaunchRaid or Setup, which both clear it.
void CPiratesIsland::OnStorm(CUnwetterHandle, int32_t) { m_Marks |= kStormMark; }

// ---------------------------------------------------------------------------------------
// Nests

void CPiratesIsland::TakeNest(uint16_t nest, bool fromLoad) {
  // Claims a nest index in both tables. If the requested index is already used in either table, it
  // is replaced by the highest free index in table A, or by kNoNest when none fits.
  CSeaMarkerPosTable& a = NestTableA();
  CSeaMarkerPosTable& b = NestTableB();
  // An index beyond a table counts as unused there; a loaded island needs one inside both.
  const auto used = [&](uint16_t i) {
    return (i < a.GetCount() && a.GetUse(i) != 0) || (i < b.GetCount() && b.GetUse(i) != 0);
  };
  // During a load, a candidate must also lie inside both tables, because the load path reads
  // entries from both.
  const auto fits = [&](uint16_t i) { return !used(i) && (!fromLoad || (i < a.GetCount() && i < b.GetCount())); };
  // A kNoNest request is kept as it is; only a used index starts the search, which runs down from
  // the top of table A. For example, if A holds 8 entries and entry 7 is used, a used request gets
  // 6.
  if (nest != kNoNest && used(nest)) {
    nest = kNoNest;
    for (uint16_t i = a.GetCount(); i-- > 0;)
      if (fits(i)) {
        nest = i;
        break;
      }
  }
  // Stored even when it is kNoNest, so ReleaseNest and Setup see the same index.
  m_NestIndex = nest;
  CMapPos pos;
  // A loaded nest only raises the use counts and reads back the saved positions. It does not take
  // the entries again or insert the island into the list; Load does the insertion itself.
  if (fromLoad) {
    if (nest == kNoNest) return;
    a.IncUse(nest);
    // Table B may be shorter than table A, so its count is raised only for an index inside it.
    if (nest < b.GetCount()) b.IncUse(nest);
    m_bHoldsNest = true;
    if (a.GetEntry(nest, pos)) SetPositionPos(pos);
    if (b.GetEntry(nest, pos)) m_NestPos = pos;
    return;
  }
  // A new island is placed and listed only when table A hands out the entry. m_bHoldsNest then
  // tells ReleaseNest to give the entry back.
  if (a.TakeEntry(nest, pos)) {
    m_bHoldsNest = true;
    SetPositionPos(pos);
    InsertIntoList(nullptr);
  }
  // m_NestPos takes whatever pos holds after table B's TakeEntry.
  b.TakeEntry(nest, pos);
  m_NestPos = pos;
}

// The flag is cleared first, so a second call does nothing and the tables never lose more uses
// than the island took.
void CPiratesIsland::ReleaseNest() {
  if (!m_bHoldsNest) return;
  m_bHoldsNest = false;
  CSeaMarkerPosTable& a = NestTableA();
  CSeaMarkerPosTable& b = NestTableB();
  if (m_NestIndex < a.GetCount()) {
    CMapPos pos;
    a.GetEntry(m_NestIndex, pos);
    // Table A's entry is released with its own position, which was read just before.
    a.ReleaseEntry(m_NestIndex, pos.x, pos.y);
  }
  // Table B is released only while it still has a use at this index.
  if (m_NestIndex < b.GetCount() && b.GetUse(m_NestIndex) > 0) b.ReleaseEntry(m_NestIndex, 0, 0);
}

// Resets the island for a fresh start. The old nest is released before the new one is taken, so
// the old index can be chosen again, and all growth, loot and booty counters go back to zero.
void CPiratesIsland::Setup(CStadtHandle town, uint16_t nest, uint8_t mark) {
  // Only the creation bits of the marks are replaced; the other bits keep their values.
  m_Marks = static_cast<uint8_t>((m_Marks & ~kCreationMask) | (mark & kCreationMask));
  m_Town = town;
  ReleaseNest();
  TakeNest(nest, false);
  m_Houses.Clear();
  m_Size = 0;
  m_Strength = 0;
  m_ActiveSince = Now();
  const CSeaMarkerPosTable& a = NestTableA();
  // The nest's kind comes from table A's key. An island without a nest in A has kind 0.
  const uint8_t kind = m_NestIndex < a.GetCount() ? a.GetKey(m_NestIndex) & kNestKindMask : 0;
  m_Flags = static_cast<uint8_t>((m_Flags & ~(kNestKindMask | kKnown)) | kind);
  // The plot comes after the town plots, in groups of four chosen by bits 1 and 2 of the kind,
  // plus a random 0..3. For example, kind 6 gives (6 >> 1) & 3 = 3, so the plot is list length +
  // 12 + 0..3.
  m_PlotNumber = static_cast<uint8_t>(TownNumberListLength() + 4 * ((kind >> 1) & 3) + (WorldRand() & 3));
  m_BootyOwed = m_BootyPaid = 0;
  m_SharePercent = 0;
  CEventPiratesIsland::Create(m_Handle);
  m_Ships = 0;
  m_Towers = 0;
  m_Marks &= static_cast<uint8_t>(~kStormMark);
  // Because the growth news timer starts now, the first growth message waits kGrowthNewsTicks.
  m_LastGrowthNews = Now();
}

uint8_t CPiratesIsland::GetHarbourDirection() const {
  // Masked to the eight values 0..7.
  return static_cast<uint8_t>(NTownNames::GetHarbourDirection(m_PlotNumber) & 7);
}

void CPiratesIsland::MakeFlagged(uint8_t firstName, uint8_t name, uint8_t percent) {
  m_FirstNameIndex = firstName;
  m_NameIndex = name;
  m_Flags |= kFlagged;
  // The share is held to at most 100 percent, which Load also requires.
  m_SharePercent = std::min<uint8_t>(percent, 100);
}

bool CPiratesIsland::IsActive() const {
  if (!PiratesEnabled()) return false;
  // A flagged island is active whenever pirates are on. Any other island needs strength above 170
  // plus twice its index, so island 5 needs more than 180.
  return IsFlagged() || m_Strength > 170u + 2u * m_Handle.GetIndex();
}

void CPiratesIsland::SetDiscoveryProbability(uint32_t percent) {
  // Only the probability bits are replaced, and the value is held to 100. The auto discovery bit
  // is kept.
  m_Discovery = (m_Discovery & ~kProbabilityMask) | std::min<uint32_t>(percent, 100);
}

void CPiratesIsland::EnableAutoDiscovery(bool on) {
  m_Discovery = on ? (m_Discovery | kAutoDiscovery) : (m_Discovery & ~kAutoDiscovery);
}

// ---------------------------------------------------------------------------------------
// Discovery and news

void CPiratesIsland::AddNews(int32_t message, int32_t letter, CIslandHandle island) {
  // Either part is skipped when its id is 0, so callers can send only a message or only a letter.
  if (message) GetMessageSystem().AddMessage(message, static_cast<int32_t>(island.GetValue()), -1, -1);
  if (letter) {
    SIslandRecord entry;
    entry.m_iType = letter;
    entry.island = island;
    GetLetterHandler().CreateAndGet(entry);
  }
}

void CPiratesIsland::AnnounceKnown() {
  AddNews(MessageSystem::kPirateIslandKnown, NLetterType::kChroniclePirateIslandKnown, m_Handle);
}

// Only unknown, unflagged, active islands with auto discovery can become known here. Above
// strength 1000 this happens at once. Otherwise it happens after more than 200 - strength/50 days
// since the island became active; for example, strength 500 waits past 190 days.
void CPiratesIsland::CheckBecomesKnown() {
  if (IsKnown() || IsFlagged() || !IsActive() || !(m_Discovery & kAutoDiscovery)) return;
  if (m_Strength <= 1000) {
    // The tick difference shifted right by 8 is counted as days.
    const uint32_t days = (Now() - m_ActiveSince) >> 8;
    if (200 - m_Strength / 50 >= days) return;
  }
  m_Flags |= kKnown;
  SetSeen(1);
  GetIslandDiscoveredSignal().emit(m_Handle);
  AnnounceKnown();
}

void CPiratesIsland::TryDiscover() {
  // Discovery is a percent roll. With a probability of 30, rolls 0..29 out of 0..99 discover the
  // island.
  if (!IsOrdinary() || !IsActive() || IsKnown() || !PiratesEnabled()) return;
  if (WorldRand() % 100 >= (m_Discovery & kProbabilityMask)) return;
  Discover();
  AddNews(MessageSystem::kPirateIslandDiscovered, 0, m_Handle);
  AnnounceKnown();
}

// Sets the known flag and emits the signal, without news; TryDiscover adds the news itself.
void CPiratesIsland::Discover() {
  m_Flags |= kKnown;
  GetIslandDiscoveredSignal().emit(m_Handle);
}

// ---------------------------------------------------------------------------------------
// The end of an island

void CPiratesIsland::Destroy() {
  // The flag is set first so that LaunchRaid starts no convoy from this island while it is being
  // taken down.
  m_Flags |= kBeingDestroyed;
  // Unloading first turns homecoming convoys into lying ships and loot, so the deletions below
  // remove those ships too.
  UnloadConvoys();
  for (const THandleList<CSchiffHandle>* list : {&GetShips(), &GetForSale()}) {
    // Copied because deleting a ship changes the list being walked.
    const std::vector<CSchiffHandle> ships(list->begin(), list->end());
    for (CSchiffHandle ship : ships) DeleteSchiff(ship);
  }
  // Copied for the same reason, since dissolving a convoy can change m_Convoys.
  const std::vector<CConvoyHandle> convoys(m_Convoys.begin(), m_Convoys.end());
  CIslandHandle receiver;
  for (CConvoyHandle handle : convoys) {
    CKonvoi* convoy = handle.Get();
    if (!convoy) continue;
    // The receiving island is searched only once, from the first live convoy's position, and then
    // reused for every convoy.
    if (!receiver.Get()) receiver = FindNearestPiratesIsland(convoy->GetPos());
    // The search may have made a new island; this one's convoy is still the same.
    convoy = handle.Get();
    // The convoy is looked up again after the search, because the search may have made a new
    // island.
    if (!convoy) continue;
    // The receiver gains 50 strength for each ship of each dissolved convoy. The island is never
    // its own receiver.
    if (CPiratesIsland* other = receiver.Get(); other && other != this)
      other->AddStrength(static_cast<uint16_t>(50 * convoy->GetShipCount()));
    convoy->Dissolve(nullptr);
  }
  // The handle is copied to a local so that the signal and the table removal do not read it from
  // the island being removed.
  const CIslandHandle self = m_Handle;
  GetIslandDestroyedSignal().emit(self);
  if (CIslandTable* table = CIslandHandle::GetTable()) table->Remove(self);
}

// ---------------------------------------------------------------------------------------
// Queries and the player's share

namespace {
CPiratesIsland::SConvoyCount Saturated(uint32_t convoys, uint32_t ships) {
  // Each count is held to 0xFFFF so it fits the 16-bit fields.
  return {static_cast<uint16_t>(std::min<uint32_t>(convoys, 0xFFFF)), static_cast<uint16_t>(std::min<uint32_t>(ships, 0xFFFF))};
}
}  // namespace

// Convoys docked in the harbour count as they are. Loose lying ships count as convoys of five,
// rounded up, so 7 lying ships count as 2 convoys.
CPiratesIsland::SConvoyCount CPiratesIsland::GetHarbourCounts() const {
  uint32_t convoys = 0, ships = 0;
  for (CConvoyHandle handle : CHarbour::GetConvoys())
    if (const CKonvoi* convoy = handle.Get()) {
      ++convoys;
      ships += convoy->GetShipCount();
    }
  const uint32_t lying = static_cast<uint32_t>(GetShips().GetCount());
  convoys += (lying + 4) / 5;
  ships += lying;
  return Saturated(convoys, ships);
}

CPiratesIsland::SConvoyCount CPiratesIsland::GetConvoyCount() const {
  const SConvoyCount harbour = GetHarbourCounts();
  uint32_t convoys = harbour.convoys, ships = harbour.ships;
  // Own convoys that are still in island state are skipped here.
  for (CConvoyHandle handle : m_Convoys)
    if (const CKonvoi* convoy = handle.Get(); convoy && convoy->GetState() != SHIPSTATE_ISLAND) {
      ++convoys;
      ships += convoy->GetShipCount();
    }
  return Saturated(convoys, ships);
}

bool CPiratesIsland::HasConvoyAtSea() const {
  return std::any_of(m_Convoys.begin(), m_Convoys.end(), [](CConvoyHandle handle) {
    const CKonvoi* convoy = handle.Get();
    return convoy && convoy->IsOnChart();
  });
}

// Books the owed booty to the present player, capped at the largest int32. Then the full owed sum
// is added to the paid total and cleared, whether or not a player was found.
void CPiratesIsland::PayOutBooty() {
  if (CHaendler* player = PresentPlayerHandle().Get())
    player->GetAccount().Book(static_cast<int32_t>(std::min<uint32_t>(m_BootyOwed, std::numeric_limits<int32_t>::max())),
                              kBootyCategory);
  m_BootyPaid = SaturatingAdd(m_BootyPaid, m_BootyOwed);
  m_BootyOwed = 0;
}

// Points are held to 0..65535. With creditNow and a player, the bounty is (reward factor x 30 +
// 100) per point and the points reset; otherwise they build up. For example, factor 2 and 10
// points credit 1600.
void CPiratesIsland::AddBountyPoints(int16_t points, bool creditNow) {
  m_BountyPoints = static_cast<uint16_t>(std::clamp<int32_t>(int32_t{m_BountyPoints} + points, 0, 0xFFFF));
  CHaendler* player = PresentPlayerHandle().Get();
  if (!creditNow || !player) return;
  const int64_t amount = (int64_t{player->GetRewardFactor(0)} * 30 + 100) * m_BountyPoints;
  player->GetAccount().AddBounty(m_Handle, static_cast<int32_t>(std::min<int64_t>(amount, std::numeric_limits<int32_t>::max())));
  m_BountyPoints = 0;
}

// Returns strength x 500 x (reward factor / 2 + 5) as a whole number in 32.32; without a player
// the factor is 5. For example, strength 300 and reward factor 4 give 300 x 500 x 7 = 1,050,000.
CFixed64 CPiratesIsland::GetDestructionReward() const {
  const CHaendler* player = PresentPlayer();
  const int64_t factor = player ? player->GetRewardFactor(0) / 2 + 5 : 5;
  return CFixed64::FromRaw(static_cast<int64_t>(m_Strength) * 500 * factor * (int64_t{1} << 32));
}

void CPiratesIsland::Draw(ITownView& view) const {
  // Without a house map there is nothing to draw.
  if (!m_pHouseMap) return;
  m_pHouseMap->DrawSpecialObjects(view, 2, false, 0);
  m_Houses.ForEach([&](const CHouse& house) { house.Draw(view); });
}

// ---------------------------------------------------------------------------------------
// The day

bool CPiratesIsland::DailyStep() {
  if (IsOrdinary()) {
    AddStrength(2);
  } else if (!CountShips()) {
    return false;
  }
  UnloadConvoys();
  LaunchRaid();
  CheckBecomesKnown();
  return true;
}

// The delay strength absorbs growth first. With a delay of 5, adding 2 leaves a delay of 3 and
// adds nothing, while adding 8 clears the delay and adds 3.
void CPiratesIsland::AddStrength(uint16_t amount) {
  if (!PiratesEnabled()) return;
  uint32_t delay = GetDelayStrength();
  if (delay > 0) {
    if (amount < delay) {
      delay -= amount;
      amount = 0;
    } else {
      amount = static_cast<uint16_t>(amount - delay);
      delay = 0;
    }
    SetDelayStrength(static_cast<uint16_t>(delay));
  }
  // One tower is placed for each 200-strength boundary crossed. For example, strength 350
  // (remainder 150) plus 120 reaches 270, which gives one tower.
  const auto towers = static_cast<uint8_t>((m_Strength % 200 + amount) / 200);
  if (towers > 0) PlaceTowers(towers);
  // The size is rebuilt from the tower count, then raised further below for ships and growth.
  m_Size = m_Towers * 200u;
  // One ship is added for each 50-strength boundary crossed. For example, a remainder of 40 plus
  // 25 makes 65, which gives one ship with 15 left over.
  uint32_t ships = m_Strength % 50 + amount;
  // Ships sunk, taken or captured since the last count change what the island holds: it grows
  // from the ships it has, as a loaded game would.
  RecountShips();
  // An island over kMaxShips is trimmed before it can grow further. It is then recounted, because
  // trimming deletes lying ships.
  if (m_Ships > kMaxShips) {
    TrimShips();
    RecountShips();
  }
  // Each new ship is built from the island's size plus the growth. Growth news needs an active
  // island, more than one ship and kGrowthNewsTicks since the last growth news.
  while (m_Ships < kMaxShips && ships >= 50) {
    ships -= 50;
    ++m_Ships;
    CreateSchiffForIsland(m_Handle, m_Size + amount);
    if (PiratesEnabled() && IsActive() && Now() > m_LastGrowthNews + kGrowthNewsTicks && m_Ships > 1) {
      AddNews(MessageSystem::kPirateIslandGrowth, NLetterType::kChroniclePirateIslandGrowth, m_Handle);
      m_LastGrowthNews = Now();
    }
  }
  // Each ship counts for at least 50 size.
  m_Size = std::max<uint32_t>(m_Size, m_Ships * 50u);
  // Activity is read before the strength changes, so crossing the threshold can be detected. An
  // island that becomes active gets news and restarts CheckBecomesKnown's wait.
  const bool wasActive = IsActive();
  m_Strength = SaturatingAdd(m_Strength, amount);
  m_Size = SaturatingAdd(m_Size, amount);
  if (IsActive() && !wasActive) {
    AddNews(MessageSystem::kPirateIslandNew, NLetterType::kChroniclePirateIslandNew, m_Handle);
    m_ActiveSince = Now();
  }
}

// ---------------------------------------------------------------------------------------
// Buildings

CHouseHandle CPiratesIsland::AddBuilding(uint8_t type, uint8_t row, uint8_t column, uint8_t number) {
  // Buildings belong to no office or town and are completed at once. The handle is returned even
  // when no house was made, so callers check it with Get.
  const CHouseHandle handle = m_Houses.Add(CKontorHandle(), type, row, column, number, CStadtHandle());
  if (CHouse* house = m_Houses.Get(handle)) {
    house->Complete();
    m_Houses.OnFinished(*house);
  }
  return handle;
}

void CPiratesIsland::GetTowerSite(uint8_t site, uint8_t& row, uint8_t& column) const {
  if (!m_pHouseMap) {
    // 255 marks "no site" when there is no house map.
    row = column = 255;
    return;
  }
  // An out-of-range site number falls back to site 0.
  const SMapPos pos = m_pHouseMap->GetTowerSite(site < kMaxTowers ? site : 0);
  row = pos.row;
  column = pos.column;
}

uint8_t CPiratesIsland::CountTowers() const {
  uint8_t count = 0;
  m_Houses.ForEach([&](const CHouse& house) {
    // The count stops at 255 so it fits the result type.
    if (house.GetType() == kCannonTower && count < 255) ++count;
  });
  return count;
}

// First recounts the towers and separates towers that share a site. Site numbers are reduced
// modulo kMaxTowers, and a tower on a site already held moves to the lowest free site, or stays
// put if none is free. Then up to n new towers go to random free sites.
void CPiratesIsland::PlaceTowers(uint8_t n) {
  std::array<bool, kMaxTowers> held{};
  m_Towers = 0;
  for (CHouseHandle handle : m_Houses.GetHandles()) {
    CHouse* tower = m_Houses.Get(handle);
    if (!tower || tower->GetType() != kCannonTower) continue;
    if (m_Towers < 255) ++m_Towers;
    uint8_t site = tower->GetNumber();
    if (site >= kMaxTowers) site %= kMaxTowers;
    if (!held[site]) {
      held[site] = true;
      continue;
    }
    const auto free = std::find(held.begin(), held.end(), false);
    if (free == held.end()) continue;
    const auto moved = static_cast<uint8_t>(free - held.begin());
    *free = true;
    uint8_t row, column;
    GetTowerSite(moved, row, column);
    tower->SetTowerSite(row, column, moved);
  }
  // No new tower is added once kMaxTowers are standing.
  if (m_Towers > kMaxTowers - 1) return;
  for (uint8_t i = 0; i < n; ++i) {
    std::array<uint8_t, kMaxTowers> free{};
    uint32_t count = 0;
    for (uint8_t site = 0; site < kMaxTowers; ++site)
      if (!held[site]) free[count++] = site;
    if (count == 0) return;
    // The synchronised random source picks among the free sites, which are listed in ascending
    // order.
    const uint8_t site = free[SyncRand() % count];
    uint8_t row, column;
    GetTowerSite(site, row, column);
    // Stops when a building cannot be added, and leaves that site free.
    if (!m_Houses.Get(AddBuilding(kCannonTower, row, column, site))) return;
    held[site] = true;
    if (++m_Towers >= kMaxTowers) return;
  }
}

void CPiratesIsland::SetCannonTowers(uint8_t n) {
  // The target is held to kMaxTowers. Missing towers are placed, and surplus towers are removed
  // starting from the first one found.
  n = std::min(n, kMaxTowers);
  uint8_t count = CountTowers();
  if (n >= count) {
    PlaceTowers(static_cast<uint8_t>(n - count));
    return;
  }
  while (count > n) {
    const CHouseHandle tower = m_Houses.FindFirst(kCannonTower);
    // Stops early when no tower is left to find.
    if (!m_Houses.Get(tower)) return;
    RemoveHouse(tower);
    --count;
  }
}

// Keeps the tower and dwelling counters in step with the houses. For a dwelling, it also frees the
// footprint on the map so the site can be built on again.
void CPiratesIsland::RemoveHouse(CHouseHandle handle) {
  CHouse* house = m_Houses.Get(handle);
  if (!house) return;
  const uint8_t type = house->GetType();
  if (type == kCannonTower) {
    if (m_Towers > 0) --m_Towers;
  } else if (IsResidential(type)) {
    if (m_Dwellings > 0) --m_Dwellings;
    if (m_pHouseMap) m_pHouseMap->FreeFootprint(house->GetRow(), house->GetColumn(), false);
  }
  house->LeaveFarm(m_Houses, CStadtHandle());
}

// Builds the house map on first use from the island's plot and moves saved towers to their site
// positions. It then adds a shipyard at site record 2 and, if a free site is found near it, a
// tavern. Dwellings are brought in line with the size on every call.
CHouseMap* CPiratesIsland::AccessBauplatz() {
  if (!m_pHouseMap) {
    m_pHouseMap.reset(new (std::nothrow) CHouseMap());
    if (!m_pHouseMap) throw CException(0, "CPiratesIsland::AccessBauplatz - Failed to create CHouseMap!");
    m_pHouseMap->LoadPlotFile(m_PlotNumber);
    // As a read map has them: the default plot's gates marked too, so that the map reads back
    // exactly as it was saved.
    m_pHouseMap->MarkGates();
    // Towers read from a save are completed and moved to the position of their site number,
    // because the map they stood on is new.
    for (CHouseHandle handle : m_Houses.GetHandles()) {
      CHouse* tower = m_Houses.Get(handle);
      if (!tower || tower->GetType() != kCannonTower) continue;
      tower->Complete();
      uint8_t row, column;
      GetTowerSite(tower->GetNumber(), row, column);
      tower->SetTowerPosition(row, column);
    }
    const SSiteRecord yard = m_pHouseMap->GetSiteRecord(2);
    AddBuilding(kShipyard, yard.row, yard.column, static_cast<uint8_t>(yard.GetVariant()));
    // The tavern row is the yard's row shifted by -5 + (0..10) - 10 + (0..20), so it lies between
    // 15 rows above and 15 rows below the yard. FindHouseSite may move it.
    auto row = static_cast<uint8_t>(yard.row - 5 + static_cast<int32_t>(SyncRand() % 11) - 10 +
                                    static_cast<int32_t>(SyncRand() % 21));
    uint8_t column = yard.column;
    if (m_pHouseMap->FindHouseSite(row, column, false)) AddBuilding(kTavern, row, column, 0);
  }
  // Runs on every access, so the dwellings follow the current size.
  UpdateDwellings();
  return m_pHouseMap.get();
}

void CPiratesIsland::UpdateDwellings() {
  // The target is one dwelling per 111 size, up to kMaxDwellings; for example, size 1000 wants 9.
  const auto target = static_cast<uint8_t>(std::min<uint32_t>(kMaxDwellings, m_Size / 111));
  // Surplus dwellings are removed starting from the first one found. The loop stops when none is
  // found or a removal does not lower the count, so it cannot spin forever.
  while (target < m_Dwellings) {
    CHouseHandle dwelling;
    for (CHouseHandle handle : m_Houses.GetHandles())
      if (const CHouse* house = m_Houses.Get(handle); house && IsResidential(house->GetType())) {
        dwelling = handle;
        break;
      }
    const uint8_t before = m_Dwellings;
    if (!m_Houses.Get(dwelling)) break;
    RemoveHouse(dwelling);
    if (m_Dwellings >= before) break;
  }
  if (target <= m_Dwellings || !m_pHouseMap) return;
  // New dwellings are placed along a random walk from site record 2. Each step moves up to 4 rows
  // and 8 columns, FindHouseSite settles it on a free site, and the walk continues from there.
  const SSiteRecord start = m_pHouseMap->GetSiteRecord(2);
  int32_t row = start.row, column = start.column;
  while (m_Dwellings < target) {
    row += static_cast<int32_t>(SyncRand() % 9) - 4;
    column += static_cast<int32_t>(SyncRand() % 17) - 8;
    auto r = static_cast<uint8_t>(row), c = static_cast<uint8_t>(column);
    // Stops when no site is found, which leaves fewer dwellings than the target.
    if (!m_pHouseMap->FindHouseSite(r, c, false)) return;
    row = r;
    column = c;
    // The two residential types alternate with the parity of the dwelling count, and the column's
    // low two bits give the house number.
    const auto type = static_cast<uint8_t>(kFirstResidential + (m_Dwellings & 1));
    if (!m_Houses.Get(AddBuilding(type, r, c, static_cast<uint8_t>(c & 3)))) return;
    // The 6 by 6 footprint is reserved so that later dwellings keep clear of it.
    m_pHouseMap->PlaceFootprint(r, c, 6, 6, true);
    ++m_Dwellings;
  }
}

// ---------------------------------------------------------------------------------------
// Ships

uint8_t CPiratesIsland::GetShipCount() const {
  // Convoy ships are added while the sum is below 240, and lying ships while it is below 250, so
  // the result fits the 8-bit count. A large convoy can still push the sum past 240, which the
  // final clamp to 255 covers.
  uint32_t ships = 0;
  for (CConvoyHandle handle : m_Convoys)
    if (const CKonvoi* convoy = handle.Get(); convoy && ships < 240) ships += convoy->GetShipCount();
  for (CSchiffHandle handle : GetShips())
    if (handle.Get() && ships < 250) ++ships;
  return static_cast<uint8_t>(std::min<uint32_t>(ships, 255));
}

void CPiratesIsland::RecountShips() { m_Ships = GetShipCount(); }

// Deletes lying ships until the island's ships fit kMaxShips; convoy ships are never deleted. If
// convoys alone reach the limit, every lying ship is deleted. Otherwise lying ships are cut from
// the highest type index down to each type's floor. If that is not enough and more than kMaxShips
// ships still lie, every type is scaled down to the free places.
void CPiratesIsland::TrimShips() {
  std::array<int32_t, CARDKLASSEN> total{}, inConvoy{};
  int32_t c = 0, h = 0;
  for (CConvoyHandle handle : m_Convoys)
    if (const CKonvoi* convoy = handle.Get())
      for (CSchiffHandle ship : ConvoyShips(*convoy))
        if (const uint8_t type = ship.Get()->GetType(); type < CARDKLASSEN) {
          ++total[type];
          ++inConvoy[type];
          ++c;
        }
  for (CSchiffHandle handle : GetShips())
    if (const CSchiff* ship = handle.Get(); ship && ship->GetType() < CARDKLASSEN) {
      ++total[ship->GetType()];
      ++h;
    }
  // The trim runs at kMaxShips and above.
  if (c + h < kMaxShips) return;
  std::array<int32_t, CARDKLASSEN> allowed{};
  if (c < kMaxShips) {
    const int32_t free = kMaxShips - c;
    // Cuts are counted against the lying ships and stop once those fit in the places the convoys
    // leave.
    for (int t = CARDKLASSEN - 1; t >= 0 && h > free; --t)
      if (total[t] > kTrimFloor[t]) {
        const int32_t cut = std::min(total[t] - kTrimFloor[t], h - free);
        total[t] -= cut;
        h -= cut;
      }
    if (h > free && h > kMaxShips) {
      int32_t sum = 0;
      bool passed = false;
      const int32_t lying = h;
      for (int t = CARDKLASSEN - 1; t >= 0; --t) {
        if (passed) {
          total[t] = 0;
          continue;
        }
        // Each type keeps a proportional share, rounded to nearest. For example, with 10 free
        // places and 40 lying ships, a type with 12 keeps (120 + 20) / 40 = 3. Once the running
        // sum would pass the free places, that type gets only the remainder and all lower types
        // get 0.
        total[t] = (total[t] * free + lying / 2) / lying;
        if (sum + total[t] > free) {
          total[t] = free - sum;
          passed = true;
        }
        sum += total[t];
      }
    }
    // A type's allowance of lying ships is its kept total minus its ships in convoys, never below
    // 0.
    for (uint8_t t = 0; t < CARDKLASSEN; ++t) allowed[t] = std::max(0, total[t] - inConvoy[t]);
  }
  const std::vector<CSchiffHandle> lying(GetShips().begin(), GetShips().end());
  // Lying ships keep their places in list order while their type's allowance lasts; the rest are
  // deleted.
  for (CSchiffHandle handle : lying) {
    const CSchiff* ship = handle.Get();
    if (!ship) continue;
    const uint8_t type = ship->GetType();
    if (type < CARDKLASSEN && allowed[type] > 0)
      --allowed[type];
    else
      DeleteSchiff(handle);
  }
}

// Counts each convoy ship but counts all lying ships together as one. At zero the island is
// destroyed and false is returned, after which the caller must not use it, as DailyStep does.
bool CPiratesIsland::CountShips() {
  uint32_t ships = 0;
  for (CConvoyHandle handle : m_Convoys)
    if (const CKonvoi* convoy = handle.Get()) ships += convoy->GetShipCount();
  if (GetShips().GetCount() > 0) ++ships;
  m_Ships = static_cast<uint8_t>(std::min<uint32_t>(ships, 255));
  m_Size = m_Ships * 50u;
  if (m_Ships == 0) {
    Destroy();
    return false;
  }
  return true;
}

void CPiratesIsland::TakeLoot(uint32_t loot) {
  if (loot == 0) return;
  // The running total saturates instead of wrapping.
  m_LootTotal = SaturatingAdd(m_LootTotal, loot);
  if (IsFlagged()) {
    // 64 bits: value, share and loot together pass 32 bits long before the owed sum does.
    const uint64_t booty = uint64_t{GetBattleConstants().piratesIsland.bootyValue} * m_SharePercent * loot / 100;
    // A flagged island owes its player booty value x share percent x loot / 100. For example,
    // value 2, share 50 and loot 300 owe 300.
    m_BootyOwed = SaturatingAdd(m_BootyOwed, booty);
  }
  const uint64_t withRemainder = uint64_t{loot} + m_LootRemainder;
  // Unflagged islands gain a tenth of the loot and carry the remainder to the next loot. For
  // example, loot 27 with 5 carried makes 32, which gives strength 3 and carries 2. Flagged
  // islands still call AddStrength with 0, which recounts and trims ships without growing.
  AddStrength(IsFlagged() ? 0 : static_cast<uint16_t>(static_cast<uint16_t>(withRemainder) / 10));
  m_LootRemainder = static_cast<uint8_t>(withRemainder % 10);
}

void CPiratesIsland::UnloadConvoys() {
  // Copied because deleting convoys changes the harbour's list.
  const std::vector<CConvoyHandle> lying(CHarbour::GetConvoys().begin(), CHarbour::GetConvoys().end());
  bool any = false;
  for (CConvoyHandle handle : lying) {
    CKonvoi* convoy = handle.Get();
    if (!convoy) continue;
    any = true;
    uint32_t loot = 0;
    // Loot is the sum of all market goods aboard, with negative amounts counted as 0.
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) loot += static_cast<uint32_t>(std::max<int16_t>(convoy->GetGoods(g), 0));
    TakeLoot(loot);
    for (CSchiffHandle ship : ConvoyShips(*convoy)) {
      CSchiff* record = ship.Get();
      // Each ship leaves its convoy, lies at the island and starts its repair when the repair
      // quote allows one. The emptied convoy is then deleted.
      record->Detach();
      record->LieAtIsland(m_Handle);
      const SRepairQuote quote = QuoteShipRepair(ship);
      if (quote.possible) record->StartRepair(quote.ticks);
    }
    CConvoyCreate::DeleteKonvoi(handle);
  }
  // The ship count is refreshed only when some convoy came in.
  if (any) RecountShips();
}

void CPiratesIsland::LaunchRaid() {
  // The storm mark is cleared on every call, even when no raid starts.
  m_Marks &= static_cast<uint8_t>(~kStormMark);
  if (!PiratesEnabled() || !IsActive() || IsBeingDestroyed()) return;
  const auto convoys = std::count_if(m_Convoys.begin(), m_Convoys.end(), [](CConvoyHandle handle) {
    const CKonvoi* convoy = handle.Get();
    return convoy && convoy->GetShipCount() > 0;
  });
  // A flagged island keeps at most one convoy with ships out; an ordinary island keeps fewer than
  // kMaxOrdinary.
  if (IsFlagged() ? convoys > 0 : convoys >= kMaxOrdinary) return;
  // The five best ready ships by their type's cannons, best first; equal values keep order.
  std::vector<CSchiffHandle> best;
  // Ships under repair are counted but never chosen. Ready ships get their hull restored to full.
  uint32_t ready = 0, repairing = 0;
  for (CSchiffHandle handle : GetShips()) {
    CSchiff* ship = handle.Get();
    if (!ship) continue;
    if (ship->GetState() == SHIPSTATE_ISLANDREP) {
      ++repairing;
      continue;
    }
    if (ship->GetState() != SHIPSTATE_ISLAND) continue;
    ship->SetHull(ship->GetMaxHull());
    ++ready;
    const uint8_t guns = TypeGuns(ship->GetType());
    // Inserting before the first weaker ship keeps the list sorted, with equal ships in list
    // order; a sixth ship is dropped.
    const auto place = std::find_if(best.begin(), best.end(), [&](CSchiffHandle other) { return TypeGuns(other.Get()->GetType()) < guns; });
    best.insert(place, handle);
    if (best.size() > 5) best.pop_back();
  }
  // With fewer than 4 ready ships and any ship still under repair, the island waits for the
  // repairs.
  if (ready < 4 && repairing > 0) ready = 0;
  // A flagged island raids with 1 ready ship; an ordinary island needs 3.
  if (ready < (IsFlagged() ? 1u : 3u)) return;
  const CConvoyHandle handle = CConvoyCreate::NewKonvoiAtIsland(m_Handle, best[0]);
  CKonvoi* convoy = handle.Get();
  if (!convoy) return;
  if (CSchiff* leader = best[0].Get()) leader->SetBattleShip(true);
  // The fighters join from the weaker end of the list.
  const uint32_t last = ready >= 6 ? 4 : ready >= 3 ? ready - 2 : 1;
  // The leader is best[0], and fighters are added from place last down to place 1. last is 4 for 6
  // or more ready ships, ready - 2 for 3 to 5, and 1 otherwise, so 4 ready ships add best[2] and
  // best[1]. With a single ship the loop does not run.
  for (uint32_t place = std::min<uint32_t>(last, static_cast<uint32_t>(best.size()) - 1); place >= 1; --place) {
    if (convoy->AddShip(best[place]))
      if (CSchiff* ship = best[place].Get()) ship->SetBattleShip(true);
  }
  ArmPirateConvoy(*convoy);
  // With 3 or more ready ships, the island-state lying ship with the largest hold joins as a
  // non-battle cargo ship. On a tie, the first such ship wins.
  if (ready >= 3) {
    CSchiffHandle cargo;
    uint8_t largest = 0;
    for (CSchiffHandle candidate : GetShips()) {
      const CSchiff* ship = candidate.Get();
      if (!ship || ship->GetState() != SHIPSTATE_ISLAND) continue;
      if (!cargo.Get() || TypeFass(ship->GetType()) > largest) {
        cargo = candidate;
        largest = TypeFass(ship->GetType());
      }
    }
    if (cargo.Get() && convoy->AddShip(cargo))
      if (CSchiff* ship = cargo.Get()) ship->SetBattleShip(false);
  }
  // Shot is given for the cannons actually aboard after arming.
  AddShot(*convoy, convoy->GetArmsAmount(KANONEN));
}

// Builds a convoy of up to five lying ships, whatever their state, ranked by hull / 256 x guns x
// agility; the stable sort keeps list order on ties. Every ship is a battle ship, and shot follows
// the cannon capacity. Returns an empty handle when no ships lie or the convoy cannot be made.
CConvoyHandle CPiratesIsland::FormConvoy() {
  std::vector<CSchiffHandle> ships;
  for (CSchiffHandle handle : GetShips())
    if (handle.Get()) ships.push_back(handle);
  if (ships.empty()) return CConvoyHandle();
  const auto value = [](CSchiffHandle handle) {
    const CSchiff* ship = handle.Get();
    return int64_t{ship->GetHull() / 256} * TypeGuns(ship->GetType()) * TypeAgil(ship->GetType());
  };
  std::stable_sort(ships.begin(), ships.end(), [&](CSchiffHandle a, CSchiffHandle b) { return value(a) > value(b); });
  if (ships.size() > 5) ships.resize(5);
  const CConvoyHandle handle = CConvoyCreate::NewKonvoiAtIsland(m_Handle, ships[0]);
  CKonvoi* convoy = handle.Get();
  if (!convoy) return CConvoyHandle();
  for (size_t i = 1; i < ships.size(); ++i) convoy->AddShip(ships[i]);
  for (CSchiffHandle ship : ships)
    if (CSchiff* record = ship.Get()) record->SetBattleShip(true);
  ArmPirateConvoy(*convoy);
  AddShot(*convoy, convoy->GetCannonCapacity());
  return handle;
}

// ---------------------------------------------------------------------------------------
// Save record

void CPiratesIsland::Save(MemStream& stream) const {
  CMapObject::Save(stream);
  CHarbour::Save(stream);
  m_Handle.MemoryWrite(stream);
  m_Town.MemoryWrite(stream);
  m_Convoys.Save(stream);
  m_Houses.SaveHouses(stream);
  for (uint32_t v : {m_Strength, m_Size, m_ActiveSince, m_LootTotal, m_BootyOwed, m_BootyPaid}) stream.WriteU32(v);
  stream.WriteU16(m_BountyPoints);
  stream.WriteU16(m_NestIndex);
  // The ships it holds as the load counts them again: a saved game loads back as it was.
  for (uint8_t v : {m_PlotNumber, GetShipCount(), m_Towers, m_Dwellings, m_SharePercent, m_LootRemainder, m_FirstNameIndex,
                    m_NameIndex})
    stream.WriteU8(v);
  stream.WriteU32(m_Discovery);
  for (uint8_t v : {m_Marks, m_Flags, m_Spare[0], m_Spare[1]}) stream.WriteU8(v);
  stream.WriteU32(m_SpareWord);
  stream.WriteU32(m_LastGrowthNews);
  // A presence byte of 1 is followed by the house map; 0 means there is none.
  stream.WriteU8(m_pHouseMap ? 1 : 0);
  if (m_pHouseMap) m_pHouseMap->Save(stream);
}

// Reads the fields in Save's order and checks the counts read. It then rebuilds the map and claims
// the nest again.
void CPiratesIsland::Load(MemStream& stream, uint32_t version) {
  CMapObject::Load(stream, version);
  CHarbour::Load(stream, version);
  m_Handle.MemoryRead(stream);
  m_Town.MemoryRead(stream);
  m_Convoys.Load(stream);
  m_Houses.LoadHouses(stream, version);
  for (uint32_t* v : {&m_Strength, &m_Size, &m_ActiveSince, &m_LootTotal, &m_BootyOwed, &m_BootyPaid}) *v = stream.ReadU32();
  m_BountyPoints = stream.ReadU16();
  m_NestIndex = stream.ReadU16();
  for (uint8_t* v : {&m_PlotNumber, &m_Ships, &m_Towers, &m_Dwellings, &m_SharePercent, &m_LootRemainder, &m_FirstNameIndex,
                     &m_NameIndex})
    *v = stream.ReadU8();
  m_Discovery = stream.ReadU32();
  for (uint8_t* v : {&m_Marks, &m_Flags, &m_Spare[0], &m_Spare[1]}) *v = stream.ReadU8();
  m_SpareWord = stream.ReadU32();
  m_LastGrowthNews = stream.ReadU32();
  // A name, share, tower count, dwelling count or remainder out of range stops the load.
  if (m_NameIndex >= kNames) throw CLoadExeption(kSource, kLineBadName);
  if (m_SharePercent > 100) throw CLoadExeption(kSource, kLineBadShare);
  if (m_Towers > kMaxTowers || m_Dwellings > kMaxDwellings || m_LootRemainder > 9)
    throw CLoadExeption(kSource, kLineBadCounts);
  // Any map present before is dropped. Only a presence byte of 0 or 1 is accepted.
  m_pHouseMap.reset();
  switch (stream.ReadU8()) {
    case 0:
      break;
    case 1:
      m_pHouseMap.reset(new (std::nothrow) CHouseMap());
      if (!m_pHouseMap) throw CLoadExeption(kSource, kLineNoHouseMap);
      m_pHouseMap->Load(stream);
      break;
    default:
      throw CLoadExeption(kSource, kLineBadPresence);
  }
  const uint16_t length = NestTableA().GetCount();
  // Without nests the index cannot be reduced: the island keeps its place and no nest.
  const uint16_t nest = length ? static_cast<uint16_t>(m_NestIndex % length) : kNoNest;
  TakeNest(nest, true);
  // The island is inserted into the list here, because TakeNest's load path does not insert it.
  InsertIntoList(nullptr);
}
