/*
 * Lua-callable functions that read their arguments at negative stack indexes through Int and
 * Unsigned and return their results through the Push helpers. Towns and islands are listed through
 * AllTowns and AllIslands, which copy the world's lists into vectors in walk order. GetFirstTown
 * and GetNextTown therefore agree on an order only while that list stays unchanged between calls.
 * The reward functions index kRewardTable by the player's rank, capped by RankIndex. The supply
 * functions total stock, thresholds, consumption and enterprise raw-material use over the towns
 * whose nation matches a mask or number read from the stack.
 */
#include "missions/GlobalTownFunctions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/Events/EventTownGoods.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Nation.h"
#include "Simulation/RandomTown.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/GlobalArguments.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
// Number of rows in kRewardTable; RankIndex maps any higher rank onto the last row.
constexpr uint8_t kRanks = 17;
// Per rank of the player: the first and second reward values.
constexpr uint8_t kRewardTable[kRanks][2] = {
    {0, 0},   {1, 2},   {3, 6},   {5, 10},  {7, 14},  {10, 20}, {14, 28}, {18, 36}, {22, 44},
    {26, 52}, {30, 60}, {34, 68}, {38, 76}, {42, 84}, {46, 92}, {50, 100}, {50, 100},
};
// Offered as goods rewards only when the town's goods mask has the goods' bit set.
constexpr uint8_t kBaseRewardGoods[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15};
// Added to the candidates without the town check once n exceeds 2, that is for ranks 9 and up (9 /
// 3 = 3).
constexpr uint8_t kMiddleRewardGoods[] = {8, 9, 10, 11};
// Added without the town check once n reaches 4, that is for ranks 12 and up.
constexpr uint8_t kRareRewardGoods[] = {16, 17, 18};
constexpr uint8_t kListedGoods = NGoods::kMarketGoods;  // 0..18
constexpr uint8_t kSummedGoods = 20;
// Town consumption is read only for goods 0..15; goods 16 and up get only enterprise raw-material
// use.
constexpr uint8_t kConsumedGoods = 16;

// Caps the rank at 16, so a rank-20 player reads the same row as rank 16.
uint8_t RankIndex(const CHaendler& player) {
  const uint8_t rank = player.GetRank();
  return rank < kRanks ? rank : kRanks - 1;
}

// Snapshot of the towns in walk order, rebuilt on each call, so the result reflects the towns at
// that moment.
std::vector<CStadtHandle> AllTowns() {
  std::vector<CStadtHandle> towns;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle town) { towns.push_back(town); });
  return towns;
}

std::vector<CIslandHandle> AllIslands() {
  std::vector<CIslandHandle> islands;
  GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle island) { islands.push_back(island); });
  return islands;
}

// Without the ship islands interface this returns 0, so every island then counts as active.
uint8_t IslandFlags(CIslandHandle island) {
  const IShipIslands* islands = GetShipSeams().islands;
  return islands ? islands->GetFlags(island) : 0;
}

// Each enterprise of each trading office in the town with its day's output, as the goods
// figures count it (the computer traders' enterprises as planned).
template <class F>
void ForEachEnterpriseOutput(const CStadt& town, CHaendlerHandle player, F&& f) {
  // Offices whose owner is not the given player are passed as computer-run to CalcDailyOutput.
  CKontor::ForEachInTown(town, [&](const CKontor& office) {
    const bool computer = office.GetOwner() != player;
    for (const CEnterprise* e = office.GetEnterprises().GetFirst(); e; e = e->GetNext())
      f(e->CalcDailyOutput(computer, true, true, true));
  });
}

// Maps a stock onto 0..4 by the four ascending thresholds: the integer part counts the thresholds
// passed and the fraction shows progress to the next one. With t = {100, 200, 400, 800} and stock
// 300, the stock lies above t[1], so the result is 2 + (100 << 32) / 200 / 2^32 = 2.5.
double Degree(int64_t stock, const std::array<int64_t, 4>& t) {
  // Each fraction is the 32.32 quotient of the difference by the threshold gap; a gap of 0
  // adds nothing.
  const auto fraction = [](int64_t above, int64_t gap) {
    // The 128-bit shift keeps large summed stocks from overflowing when shifted by 32. A negative
    // gap, from thresholds out of order, also adds nothing.
    return gap > 0 ? static_cast<double>((static_cast<__int128>(above) << 32) / gap) / 4294967296.0 : 0.0;
  };
  // Checked from the top threshold down, so a stock above t[3] is 4 whatever the lower gaps are.
  if (stock > t[3]) return 4.0;
  if (stock > t[2]) return 3.0 + fraction(stock - t[2], t[3] - t[2]);
  if (stock > t[1]) return 2.0 + fraction(stock - t[1], t[2] - t[1]);
  if (stock > t[0]) return 1.0 + fraction(stock - t[0], t[1] - t[0]);
  return fraction(stock, t[0]);
}
}  // namespace

// The number is truncated to a byte before the lookup.
int LUAGlobal_GetTownHandleFromPos(CLuaState* L) {
  const uint8_t number = static_cast<uint8_t>(Int(*L, -1));
  return PushHandle(*L, GetTownHandleByNumber(number).GetValue());
}

int LUAGlobal_GetFirstTown(CLuaState* L) {
  const std::vector<CStadtHandle> towns = AllTowns();
  // -1 tells the script that there are no towns.
  return towns.empty() ? PushNumber(*L, -1) : PushHandle(*L, towns.front().GetValue());
}

int LUAGlobal_GetNextTown(CLuaState* L) {
  CStadtHandle town;
  town.Assign(static_cast<uint32_t>(Int(*L, -1)));
  const std::vector<CStadtHandle> towns = AllTowns();
  // The whole list is rebuilt on every step, so a full loop over n towns costs n walks. -1 is
  // returned for the last town and for a handle that is not in the list.
  for (size_t i = 0; i + 1 < towns.size(); ++i)
    if (towns[i] == town) return PushHandle(*L, towns[i + 1].GetValue());
  return PushNumber(*L, -1);
}

int LUAGlobal_RandomTown(CLuaState* L) {
  CLuaState& state = *L;
  const bool shipyardOnly = Int(state, -1) != 0;
  // Read as a byte, so 255 (or any value with low byte 0xFF) becomes -1 and means any nation.
  const int8_t nation = static_cast<int8_t>(Unsigned(state, -2));
  std::vector<CStadtHandle> towns;
  for (const CStadtHandle handle : AllTowns()) {
    const CStadt* town = handle.Get();
    if (nation != -1 && town->GetNation() != static_cast<uint8_t>(nation)) continue;
    if (shipyardOnly && !town->HasState(NTownState::kShipyardOpen)) continue;
    towns.push_back(handle);
  }
  // Filtering happens before the draw, so an empty result is reported here instead of being passed
  // to PickRandomTown.
  if (towns.empty()) state.Error("LUAGlobal_RandomTown - No town found!");
  return PushHandle(state, PickRandomTown(towns).GetValue());
}

int LUAGlobal_DiscoverTown(CLuaState* L) {
  CStadtHandle town;
  town.Assign(static_cast<uint32_t>(Int(*L, -1)));
  town->MarkVisible();
  return 0;
}

int LUAGlobal_FindNearestTownWithWarehouse(CLuaState* L) {
  CStadtHandle given;
  given.Assign(Unsigned(*L, -1));
  const CStadt* origin = given.Fetch();
  const CHaendlerHandle player = GetPlayerHandle();
  const auto hasWarehouse = [&](CStadtHandle town) {
    const CKontor* office = FindKontor(player, town);
    return office && office->GetBuilding().GetWarehouses() != 0;
  };
  // A town that has a warehouse of its own is its own answer.
  if (hasWarehouse(given)) return PushHandle(*L, given.GetValue());
  CStadtHandle nearest = given;
  // Squared distances are compared, so no root is needed. An offset of dx 3 and dy 4 gives 25. The
  // strict < keeps the first town in walk order on ties. If no other town has a warehouse, the
  // given town is returned.
  int64_t best = INT64_MAX;
  for (const CStadtHandle handle : AllTowns()) {
    if (handle == given || !hasWarehouse(handle)) continue;
    const CStadt* town = handle.Get();
    // Computed in 64 bits so that squaring map offsets cannot overflow.
    const int64_t dx = town->GetMapPosX() - origin->GetMapPosX(), dy = town->GetMapPosY() - origin->GetMapPosY();
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = handle;
    }
  }
  return PushHandle(*L, nearest.GetValue());
}

int LUAGlobal_CreateBuilding(CLuaState* L) {
  CLuaState& state = *L;
  CHaendlerHandle owner;
  owner.Assign(Unsigned(state, -1));
  CStadtHandle town;
  town.Assign(Unsigned(state, -2));
  const uint8_t type = static_cast<uint8_t>(Unsigned(state, -3));
  CStadt* record = town.operator->();
  // Types above kChurch are logged and noted once per value through the static refusal. Nothing is
  // built and no result is pushed.
  if (type > NBuildings::kChurch) {
    NKestrand::Log().Printf(1, "LUAGlobal_CreateBuilding - no building type %u\n", unsigned{type});
    static CRefusal s_Refusal("ScriptFunctions", "Global_CreateBuilding got no building type");
    s_Refusal.Note([&] { return std::to_string(type); });
    return 0;
  }
  record->CreateBuilding(owner, type, false);
  return 0;
}

int LUAGlobal_CreateTownGoodsEvent(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t level = static_cast<uint8_t>(Unsigned(state, -1));
  const int32_t amount = static_cast<int32_t>(Unsigned(state, -2));
  const uint8_t goods = static_cast<uint8_t>(Unsigned(state, -3));
  CStadtHandle town;
  town.Assign(Unsigned(state, -4));
  return PushHandle(state, CEventTownGoods::Create(town, goods, amount, level).GetValue());
}

int LUAGlobal_GetSWP(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t goods = static_cast<uint8_t>(Unsigned(state, -1));
  if (goods >= kListedGoods) state.Error("LUAGlobal_GetSWP - invalid goods id");
  return PushNumber(state, GetGoodsBasePrice(goods));
}

int LUAGlobal_CalcStandardReward(CLuaState* L) {
  const uint32_t level = Unsigned(*L, -1);
  const CHaendler& player = *GetPlayerHandle().operator->();
  // Computed as (level + 1) * (first reward value + 2) * 5000, then halved. Rank 3, level 1 gives
  // 2 * 7 * 5000 / 2 = 35000; rank 16, level 0 gives 52 * 5000 / 2 = 130000.
  const uint32_t product = (level + 1u) * (kRewardTable[RankIndex(player)][0] + 2u) * 5000u;
  return PushNumber(*L, static_cast<int32_t>(product) / 2);
}

int LUAGlobal_RewardBase(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t level = Int(state, -1);
  const CHaendler* player = GetPlayerHandle().Get();
  // Only levels 0 and 1 pick a column of the table. Rank 5 at level 1 gives 20.
  if (level < 0 || level > 1 || !player) state.Error("LUAGlobal_RewardBase - Failed to execute function!");
  return PushNumber(state, kRewardTable[RankIndex(*player)][level]);
}

int LUAGlobal_CalcStandardGoodsReward(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t value = Int(state, -1);
  CStadtHandle town;
  town.Assign(Unsigned(state, -2));
  const CHaendler& player = *GetPlayerHandle().operator->();
  const CStadt& place = *town.operator->();
  const uint8_t rank = RankIndex(player);
  // n is the number of goods offered: ranks 0..5 give 1, 6..8 give 2, 9..11 give 3 and 12 and up
  // give 4.
  const int32_t n = std::clamp<int32_t>(rank / 3, 1, 4);
  // Each entry gets the same amount, the first reward value times the script's value divided by n.
  // Rank 9 (26) with value 3 gives 78 / 3 = 26 per goods.
  const int32_t amount =
      static_cast<int32_t>(static_cast<uint32_t>(kRewardTable[rank][0]) * static_cast<uint32_t>(value)) / n;
  std::vector<uint8_t> candidates;
  for (const uint8_t goods : kBaseRewardGoods)
    if (place.GetGoodsMask() & (1u << goods)) candidates.push_back(goods);
  if (n > 2) candidates.insert(candidates.end(), std::begin(kMiddleRewardGoods), std::end(kMiddleRewardGoods));
  if (n > 3) candidates.insert(candidates.end(), std::begin(kRareRewardGoods), std::end(kRareRewardGoods));
  // Fewer candidates than n shrink the list. With none, the table holds only size 0.
  const size_t k = std::min<size_t>(static_cast<size_t>(n), candidates.size());
  const int table = state.PushNewTable();
  for (size_t i = 0; i < k; ++i) {
    // Draws without repeats: the chosen goods is overwritten by the last candidate and popped. The
    // list size stays above 0 here because at step i it is at least k - i.
    const size_t r = GetWelt().GetRandom().Next() % candidates.size();
    // Entries are keyed 0..k-1, not from 1, and "size" holds k.
    state.PushNumber(static_cast<int32_t>(i));
    const int entry = state.PushNewTable();
    state.PushString("goods");
    state.PushNumber(candidates[r]);
    state.PushString("amount");
    state.PushNumber(amount);
    state.SetFields(entry);
    state.SetFields(table);
    candidates[r] = candidates.back();
    candidates.pop_back();
  }
  state.PushString("size");
  state.PushNumber(static_cast<int32_t>(k));
  state.SetFields(table);
  return 1;
}

int LUAGlobal_GetSupplyDegree(CLuaState* L) {
  const uint8_t mask = ReadNationMask(*L);
  std::array<int64_t, kListedGoods> stock{};
  std::array<std::array<int64_t, 4>, kListedGoods> thresholds{};
  for (const CStadtHandle handle : AllTowns()) {
    const CStadt* town = handle.Get();
    if (!InMask(mask, town->GetNation())) continue;
    for (uint8_t g = 0; g < kListedGoods; ++g) {
      stock[g] += town->GetGoods().GetAmount(g);
      // Thresholds are summed over the towns like the stock, so the degree compares totals and is
      // not an average of the towns' degrees.
      for (uint8_t i = 0; i < 4; ++i) thresholds[g][i] += town->GetThreshold(g, i);
    }
  }
  std::vector<double> degrees(kListedGoods, 0.0);
  for (uint8_t g = 0; g < kListedGoods; ++g) degrees[g] = Degree(stock[g], thresholds[g]);
  return PushFloatList(*L, degrees);
}

int LUAGlobal_GetDailyConsumption(CLuaState* L) {
  const uint8_t mask = ReadNationMask(*L);
  const CHaendlerHandle player = GetPlayerHandle();
  // Raw materials count up to goods 19, which the list itself leaves out.
  std::array<uint32_t, kSummedGoods> sums{};
  for (const CStadtHandle handle : AllTowns()) {
    const CStadt* town = handle.Get();
    if (!InMask(mask, town->GetNation())) continue;
    ForEachEnterpriseOutput(*town, player, [&](const CEnterprise::SOutput& out) {
      // Raw-material goods 20 and up are dropped. Goods 19 is summed but not pushed.
      if (out.rawGoods < kSummedGoods) sums[out.rawGoods] += static_cast<uint32_t>(out.rawAmount);
    });
    for (uint8_t g = 0; g < kConsumedGoods; ++g) sums[g] += static_cast<uint32_t>(town->GetDailyConsumption(g));
  }
  std::vector<int32_t> listed(kListedGoods);
  for (uint8_t g = 0; g < kListedGoods; ++g) listed[g] = static_cast<int32_t>(sums[g]);
  return PushIntList(*L, listed);
}

int LUAGlobal_GetStockInDays(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -1));
  const uint8_t goods = static_cast<uint8_t>(Unsigned(state, -2));
  // The stock and consumption of the chosen goods are summed over the towns of one nation, or of
  // every nation for 255.
  if (goods > kListedGoods) state.Error("LUAGlobal_GetStockInDays - bad goods id");
  const CHaendlerHandle player = GetPlayerHandle();
  uint64_t stock = 0, use = 0;
  for (uint8_t n = 0; n < CWelt::kNationCount; ++n) {
    const CNation* record = GetWelt().GetNation(n);
    if ((nation != 255 && nation != n) || !record) continue;
    // Towns come from each nation's own list here, not from AllTowns, and dead handles are
    // skipped.
    for (const CStadtHandle handle : record->GetTowns()) {
      const CStadt* town = handle.Get();
      if (!town) continue;
      ForEachEnterpriseOutput(*town, player, [&](const CEnterprise::SOutput& out) {
        if (out.rawGoods == goods) use += static_cast<uint64_t>(out.rawAmount);
      });
      // Negative stock or consumption counts as 0.
      stock += static_cast<uint64_t>(std::max(0, town->GetGoods().GetAmount(goods)));
      use += static_cast<uint64_t>(std::max(0, town->GetDailyConsumption(goods)));
    }
  }
  // Gives whole days, rounded down: a stock of 250 against a use of 40 gives 6. A use of 0 gives
  // 0.
  return PushHandle(state, use == 0 ? 0 : static_cast<uint32_t>(stock / use));
}

int LUAGlobal_IslandExists(CLuaState* L) {
  CIslandHandle island;
  island.Assign(Unsigned(*L, -1));
  return PushNumber(*L, GetWelt().Islands().IsLive(island) ? 1 : 0);
}

int LUAGlobal_IsIslandActive(CLuaState* L) {
  CIslandHandle island;
  island.Assign(Unsigned(*L, -1));
  // Strict access: the island table is reached through the world, not through the handle.
  if (!GetWelt().Islands().IsLive(island))
    L->Error(NKestrand::FormatString("CIslandHandle::operator->() - object pointer is 0 at (%u || %u)",
                                     unsigned{island.GetIndex()}, unsigned{island.GetSerial()}));
  return PushNumber(*L, (IslandFlags(island) & IShipIslands::kInactive) ? 0 : 1);
}

int LUAGlobal_GetIslandList(CLuaState* L) {
  std::vector<uint32_t> listed;
  for (const CIslandHandle island : AllIslands())
    if (!(IslandFlags(island) & IShipIslands::kInactive)) listed.push_back(island.GetValue());
  return PushHandleList(*L, listed);
}

int LUAGlobal_GetRandomIsland(CLuaState* L) {
  const std::vector<CIslandHandle> islands = AllIslands();
  if (islands.empty()) return PushNumber(*L, -1);
  // Includes inactive islands and advances the world generator; -1 means there is no island.
  return PushHandle(*L, islands[GetWelt().GetRandom().Next() % islands.size()].GetValue());
}

int LUAGlobal_CreatePiratesIsland(CLuaState* L) {
  const CIslandHandle island = CreatePiratesIsland();
  // An index of kNoIndex marks a failed creation.
  if (island.GetIndex() == NHandle::kNoIndex) L->Error("LUAGlobal_CreatePiratesIsland - failed to create island");
  return PushHandle(*L, island.GetValue());
}
