// The pirates' islands as a whole, and the component "PiratesIslands" that makes the island
// table and connects the islands to the convoys, traders, names, events and the save game.

#include "Simulation/Towns/PiratesIslands.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "Simulation/Events/EventPiratesIsland.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/NameSeams.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
// Bit i set means pirate name index i has already been given; PickIslandName clears the whole set
// once every bit in kAllNames is set, and the save part writes and reads it.
uint32_t g_NameBits = 0;
// Game time of the last pirate raid on a town; PiratesIslands_Reset zeroes it, and so does
// CreatePiratesIsland when the table holds no island at all.
uint32_t g_LastTownRaid = 0;
// One bit per name index below CPiratesIsland::kNames, so the shift needs kNames below 32; Load
// rejects any saved set with a bit outside this mask.
constexpr uint32_t kAllNames = (1u << CPiratesIsland::kNames) - 1;

CPiratesIsland* Island(CIslandHandle handle) { return handle.Get(); }

// Calls f(island) for every island in table order.
template <class F>
void ForEachIsland(F&& f) {
  // Handles that no longer resolve to an island are skipped, so f only ever sees live objects.
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle handle) {
    if (CPiratesIsland* island = Island(handle)) f(*island);
  });
}

bool IsOrdinaryLive(const CPiratesIsland& island) { return island.IsOrdinary() && !island.IsBeingDestroyed(); }

// Gives the unset handle when no island table is installed, that is before Connect or after
// Disconnect.
CIslandHandle InsertIsland() {
  CIslandTable* table = CIslandHandle::GetTable();
  return table ? table->Insert() : CIslandHandle();
}
}  // namespace

CSeaMarkerPosTable& NestTableA() { return GetSeaMarkerPosTable(CSeaMarkerPosTable::kPirateApproaches); }
CSeaMarkerPosTable& NestTableB() { return GetSeaMarkerPosTable(CSeaMarkerPosTable::kPirateHideouts); }
uint32_t TownNumberListLength() { return GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetCount(); }

void PiratesIslands_Reset() {
  g_NameBits = 0;
  g_LastTownRaid = 0;
}
uint32_t GetPirateNameBits() { return g_NameBits; }
void SetPirateNameBits(uint32_t bits) { g_NameBits = bits; }
void SetLastTownRaidTime() { g_LastTownRaid = GetWelt().GetGameTime(); }
uint32_t GetLastTownRaidTime() { return g_LastTownRaid; }

// When all names are taken the set is cleared first, so at least one index is free and count is
// never zero. Example: only 0 and 2 free gives free = {0, 2}; a random 7 picks 7 % 2 = 1, so name
// 2, which is then marked as given.
uint8_t PickIslandName() {
  if ((g_NameBits & kAllNames) == kAllNames) g_NameBits = 0;
  uint8_t free[CPiratesIsland::kNames];
  uint32_t count = 0;
  for (uint8_t i = 0; i < CPiratesIsland::kNames; ++i)
    if (!(g_NameBits & (1u << i))) free[count++] = i;
  const uint8_t name = free[GetWelt().GetRandom().Next() % count];
  g_NameBits |= 1u << name;
  return name;
}

// Scans table A from its last entry down, skipping used entries. A nest's score is the sum over
// all islands of the x and y distances, each capped at 480, plus count for the nest's kind (key &
// 7). Example: one island 100 away in x and 600 in y gives 100 + 480 = 580. The highest score
// wins, and ties are broken at random.
uint16_t ChooseNest(const uint32_t (&count)[8]) {
  const CSeaMarkerPosTable& a = NestTableA();
  std::vector<uint16_t> best;
  // Starts below zero so the first free entry is taken even with a score of 0.
  int64_t bestScore = -1;
  for (uint16_t i = a.GetCount(); i-- > 0;) {
    if (a.GetUse(i) != 0) continue;
    const CMapPos& nest = a.GetPos(i);
    int64_t score = 0;
    ForEachIsland([&](CPiratesIsland& island) {
      const CMapPos pos = island.GetPos();
      score += std::min(std::abs(nest.x - pos.x), 480) + std::min(std::abs(nest.y - pos.y), 480);
    });
    score += count[a.GetKey(i) & 7];
    if (score > bestScore) {
      best.clear();
      bestScore = score;
    }
    if (score == bestScore) best.push_back(i);
  }
  // Empty only when every entry of table A is in use; PickFreeIndex then decides, and a negative
  // answer becomes kNoNest.
  if (best.empty()) {
    const int32_t free = a.PickFreeIndex(GetWelt().GetRandom().Next());
    return free < 0 ? CPiratesIsland::kNoNest : static_cast<uint16_t>(free);
  }
  return best[GetWelt().GetRandom().Next() % best.size()];
}

// Islands that are being destroyed still count toward their nest kind, but not toward the ordinary
// limit.
CIslandHandle CreatePiratesIsland() {
  uint32_t ordinary = 0, count[8] = {};
  bool any = false;
  ForEachIsland([&](CPiratesIsland& island) {
    any = true;
    ordinary += IsOrdinaryLive(island) ? 1 : 0;
    ++count[island.GetNestKind()];
  });
  if (!any) g_LastTownRaid = 0;
  if (ordinary >= CPiratesIsland::kMaxOrdinary) return CIslandHandle();
  uint16_t nest = CPiratesIsland::kNoNest;
  // The first ordinary island takes a random free nest; later ones go through ChooseNest's spread
  // score.
  if (ordinary == 0) {
    const int32_t free = NestTableA().PickFreeIndex(GetWelt().GetRandom().Next());
    if (free >= 0) nest = static_cast<uint16_t>(free);
  } else {
    nest = ChooseNest(count);
  }
  // Rejects an index outside table A and any entry already in use, so a failed pick creates
  // nothing.
  if (nest >= NestTableA().GetCount() || NestTableA().GetUse(nest) != 0) return CIslandHandle();
  const CIslandHandle handle = InsertIsland();
  CPiratesIsland* island = Island(handle);
  if (!island) return CIslandHandle();
  // An ordinary island has no town and mark 255; its name comes from PickIslandName, which also
  // marks it as given.
  island->Setup(CStadtHandle(), nest, 255);
  island->SetFirstNameIndex(0);
  island->SetNameIndex(PickIslandName());
  return handle;
}

// A rank above 7 is clamped, e.g. rank 5 asks for 3 islands. Islands being destroyed count here,
// and the loop makes at most target - count attempts even when creation fails.
void EnsurePiratesIslandCount(uint8_t rank) {
  static constexpr uint8_t kTargets[8] = {0, 0, 1, 2, 2, 3, 4, 5};
  const uint32_t target = kTargets[std::min<uint8_t>(rank, 7)];
  uint32_t count = 0;
  ForEachIsland([&](CPiratesIsland& island) { count += island.IsOrdinary() ? 1 : 0; });
  for (; count < target; ++count) CreatePiratesIsland();
}

// The nearest ordinary live island by squared distance, with the first candidate always taken. If
// the player exists and the ordinary count is below both kMaxOrdinary and the player's rank, a
// newly created island is returned instead. Example: rank 3 with two islands gives a new one.
CIslandHandle FindNearestPiratesIsland(const CMapPos& pos) {
  CIslandHandle nearest;
  int64_t best = 0;
  uint32_t ordinary = 0;
  ForEachIsland([&](CPiratesIsland& island) {
    if (!IsOrdinaryLive(island)) return;
    ++ordinary;
    const int64_t d = pos.DistanceSq(island.GetPos());
    if (!nearest.Get() || d < best) {
      nearest = island.GetHandle();
      best = d;
    }
  });
  if (const CHaendler* player = PresentPlayerHandle().Get();
      player && ordinary < CPiratesIsland::kMaxOrdinary && ordinary < player->GetRank()) {
    const CIslandHandle created = CreatePiratesIsland();
    if (created.Get()) return created;
  }
  return nearest;
}

// The nest must lie within 200 of the convoy, and only the low 7 bits of mark are kept. The
// convoy's owner and crew are read before it is attached to the island.
CIslandHandle CreateFlaggedIsland(CConvoyHandle convoyHandle, CStadtHandle town, uint8_t mark, uint8_t percent,
                                  uint8_t firstName, uint8_t name) {
  CKonvoi* convoy = convoyHandle.Get();
  if (!convoy) return CIslandHandle();
  CSeaMarkerPosTable& a = NestTableA();
  const uint16_t nest = a.PickEntryNear(convoy->GetPos(), 200);
  if (nest >= a.GetCount() || a.GetUse(nest) != 0) return CIslandHandle();
  const CIslandHandle handle = InsertIsland();
  CPiratesIsland* island = Island(handle);
  if (!island) return CIslandHandle();
  // A town handle that does not resolve is replaced by the unset handle.
  island->Setup(town.Get() ? town : CStadtHandle(), nest, mark & 0x7F);
  island->MakeFlagged(firstName, name, percent);
  const CHaendlerHandle owner = convoy->GetPresentOwner();
  const int32_t sailors = convoy->GetCrew();
  convoy->SetPirateIsland(handle);
  // Only for a player-owned convoy, its crew is added to the town's sailors and to the player's
  // record for that town, which is capped at 0xFFFF.
  if (CHaendler* player = PresentPlayerHandle().Get(); player && owner == player->GetHandle()) {
    if (CStadt* place = town.Get()) place->AlterSailors(sailors);
    if (CPlayerData* data = player->GetPlayerData())
      data->SetTownSailors(town, static_cast<uint16_t>(std::min<int32_t>(data->GetTownSailors(town) + sailors, 0xFFFF)));
  }
  // Any old captain is released from the convoy before a new one is created for it.
  if (IShipCaptains* captains = GetShipSeams().captains) {
    if (captains->Exists(convoy->GetCaptainHandle())) captains->SetConvoy(convoy->GetCaptainHandle(), CConvoyHandle());
    convoy->SetCaptain(captains->CreateForConvoy(convoyHandle));
  }
  convoy->AddSailors(5000);
  convoy->SailToIsland(handle);
  return handle;
}

// Ships are counted again after trimming because TrimShips changes the count. Every island gets
// its daily event again.
void CheckPiratesIslandsAfterLoad() {
  ForEachIsland([](CPiratesIsland& island) {
    island.RecountShips();
    if (island.GetShipCount() > CPiratesIsland::kMaxShips) {
      island.TrimShips();
      island.RecountShips();
    }
    CEventPiratesIsland::Create(island.GetHandle());
  });
}

// ---------------------------------------------------------------------------------------
// The component: the table, the seams and the save part

namespace {
// One object serves the ship, trader and name seams and the pirate-name save part; Connect and
// Disconnect attach and detach all of them together.
class CIslandServices : public IShipIslands, public ITraderIslands, public INameIslands, public ISavePart {
 public:
  void Connect() {
    GetWelt().Islands().Install<CIslandTable>(uint16_t{32});
    ConnectShipSeam<IShipIslands>(&SShipSeams::islands, this);
    // The trader seams are handled as a copy, so the changed struct must be written back with
    // SetTraderSeams.
    STraderSeams traders = GetTraderSeams();
    traders.islands = this;
    SetTraderSeams(traders);
    GetNameSeams().islands = this;
    GetSaveParts().pirateNames = this;
    CEventPiratesIsland::SetDailyStep(&DailyStep);
  }
  // Runs in the reverse order of Connect, and only clears slots that still point at this object.
  void Disconnect() {
    CEventPiratesIsland::SetDailyStep(nullptr);
    if (GetSaveParts().pirateNames == this) GetSaveParts().pirateNames = nullptr;
    if (GetNameSeams().islands == this) GetNameSeams().islands = nullptr;
    STraderSeams traders = GetTraderSeams();
    if (traders.islands == this) traders.islands = nullptr;
    SetTraderSeams(traders);
    DisconnectShipSeam<IShipIslands>(&SShipSeams::islands, this);
    GetWelt().Islands().Uninstall();
  }

  // Static, so it can be handed over as a plain function pointer; false when the handle no longer
  // resolves.
  static bool DailyStep(CIslandHandle handle) {
    CPiratesIsland* island = Island(handle);
    return island && island->DailyStep();
  }

  // IShipIslands
  CHarbour* GetHarbour(CIslandHandle island) override { return Island(island); }
  // Like the other accessors below, it answers 0 or a default value for a handle that no longer
  // resolves.
  uint8_t GetFlags(CIslandHandle island) const override {
    const CPiratesIsland* i = Island(island);
    return i ? i->GetFlags() : 0;
  }
  uint8_t GetPirateNameIndex(CIslandHandle island) const override {
    const CPiratesIsland* i = Island(island);
    return i ? i->GetNameIndex() : 0;
  }
  void AddConvoy(CIslandHandle island, CConvoyHandle convoy) override {
    if (CPiratesIsland* i = Island(island)) i->GetIslandConvoys().AddUnique(convoy);
  }
  void RemoveConvoy(CIslandHandle island, CConvoyHandle convoy) override {
    if (CPiratesIsland* i = Island(island)) i->GetIslandConvoys().Remove(convoy);
  }
  CIslandHandle FindNearest(CMapPos pos) const override { return FindNearestPiratesIsland(pos); }
  CMapPos GetPosition(CIslandHandle island) const override {
    const CPiratesIsland* i = Island(island);
    return i ? i->GetPos() : CMapPos();
  }
  uint8_t GetHostility(CIslandHandle island) const override {
    const CPiratesIsland* i = Island(island);
    // Only the creation bits of the marks are reported.
    return i ? i->GetMarks() & CPiratesIsland::kCreationMask : 0;
  }
  uint32_t GetLastTownRaidTime() const override { return ::GetLastTownRaidTime(); }
  uint32_t CountShips(CIslandHandle island) const override {
    const CPiratesIsland* i = Island(island);
    return i ? i->GetShipCount() : 0;
  }
  void AddStrength(CIslandHandle island, int32_t points) override {
    // Non-positive points are ignored, so the cast to unsigned never sees a negative value.
    if (CPiratesIsland* i = Island(island); i && points > 0) i->TakeLoot(static_cast<uint32_t>(points));
  }
  void TryDiscover(CIslandHandle island) override {
    if (CPiratesIsland* i = Island(island)) i->TryDiscover();
  }

  // ITraderIslands
  void EnsurePiratesIslandCount(uint8_t rank) override { ::EnsurePiratesIslandCount(rank); }
  // On false, number is left untouched.
  bool GetIslandNumber(CIslandHandle island, uint8_t& number) const override {
    const CPiratesIsland* i = Island(island);
    if (!i) return false;
    number = i->GetNameIndex();
    return true;
  }

  // INameIslands
  bool GetIsland(CIslandHandle island, SIslandNames& out) const override {
    const CPiratesIsland* i = Island(island);
    if (!i) return false;
    out = {i->GetFlags(), i->GetFirstNameIndex(), i->GetNameIndex()};
    return true;
  }

  // ISavePart: the pirate names given.
  void Save(MemStream& stream) override { stream.WriteU32(g_NameBits); }
  // The saved version is ignored. An invalid set throws before assignment, so g_NameBits keeps its
  // old value.
  void Load(MemStream& stream, uint32_t) override {
    const uint32_t bits = stream.ReadU32();
    if (bits & ~kAllNames) throw CLoadExeption(CPiratesIsland::kSource, CPiratesIsland::kLineBadNameSet);
    g_NameBits = bits;
  }
};

CIslandServices g_Services;

// Registers Connect to run during the program's delayed initialization and Disconnect to run at
// its end; tests call the two functions below directly.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "PiratesIslands: Application");
}  // namespace

void PiratesIslands_Connect() { g_Services.Connect(); }
void PiratesIslands_Disconnect() { g_Services.Disconnect(); }
