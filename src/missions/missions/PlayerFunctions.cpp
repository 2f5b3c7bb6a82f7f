/*
 * Implements the Player_, Nation_ and Trader_ script calls. Most calls reach the human player
 * through StrictPlayer, which throws the handle's failure when no player exists. GetGold and
 * GetRank use FoundPlayer instead, to raise their own script error. Some calls fetch the player
 * only so that they fail without one (HasAnnexMission and both trade counter calls). Nation
 * arguments are bounded by the four colonial nations, and each call has its own rule for values
 * outside them.
 */
#include "missions/PlayerFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Simulation/Events/EventAnnexation.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "kestrand/LuaCast.h"
#include "missions/ObjectArguments.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NObjectArgs;

namespace {
// Nation ids 0 to 3; ids at or above this are refused or ignored, depending on the call.
constexpr uint32_t kColonialNations = 4;
constexpr uint8_t kRanks = 17;
constexpr uint8_t kPlayerOwned = 2;  // owner bits of a house of the player

// The player looked up without the handle's failure: the functions that use it raise their own
// script error.
CHaendler& FoundPlayer(CLuaState& state, const char* failure) {
  CHaendler* player = GetPlayerHandle().Get();
  if (!player) state.Error(failure);
  return *player;
}

int PushConvoys(CLuaState& state, const CHaendler& trader) {
  std::vector<uint32_t> convoys;
  for (const CConvoyHandle convoy : trader.GetConvoys()) convoys.push_back(convoy.GetValue());
  return PushHandleList(state, convoys);
}

// The nation of a reputation read as a whole value: one beyond a byte is no nation (rather
// than its low byte naming one), which reads as 0 like every nation above 5.
uint8_t ReputationNation(int32_t value) {
  constexpr uint8_t kNoNation = 0xFF;
  return value >= 0 && value <= 0xFF ? static_cast<uint8_t>(value) : kNoNation;
}

// The nation of Nation_GetStrength and Nation_GetNumTowns: the low byte of the value.
const CNation& ColonialNation(CLuaState& state, const char* failure) {
  // Only the low byte counts, so 258 names nation 2. A nation id with no world record also fails.
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -1));
  const CNation* record = nation < kColonialNations ? GetWelt().GetNation(nation) : nullptr;
  if (!record) state.Error(failure);
  return *record;
}
}  // namespace

int LUAPlayer_AlterGold(CLuaState* L) {
  const int32_t amount = Int(*L, -1);
  StrictPlayer().GetAccount().Book(amount, CAccount::kScripts);
  return 0;
}

int LUAPlayer_GetGold(CLuaState* L) {
  // FoundPlayer gives this call its own error text rather than the handle's.
  return PushNumber(*L, FoundPlayer(*L, "LUAPlayer_GetGold - player not found").GetMoney());
}

int LUAPlayer_GetWealth(CLuaState* L) { return PushNumber(*L, StrictPlayer().GetWealth()); }

int LUAPlayer_UpdateWealth(CLuaState*) {
  CHaendler& player = StrictPlayer();
  player.UpdateWealth(player.GetMoney());
  // A rank rise has run the missions' OnPlayerLevelUp by now: nothing found before it is used
  // again.
  CEventIterator statistics(CEventPlayerStatistic::kClassId);
  // Only the first player statistic event that the iterator yields is refreshed.
  if (CEventBase* event = statistics.Next()) static_cast<CEventPlayerStatistic*>(event)->Refresh();
  return 0;
}

int LUAPlayer_GetRank(CLuaState* L) {
  return PushNumber(*L, FoundPlayer(*L, "LUAPlayer_GetRank - player not found").GetRank());
}

int LUAPlayer_SetRank(CLuaState* L) {
  // The rank is the argument's low byte: 257 sets rank 1, and 273 (low byte 17) changes nothing. A
  // missing player fails even when the rank would be ignored.
  const uint8_t rank = static_cast<uint8_t>(Int(*L, -1));
  CHaendler& player = StrictPlayer();
  // A rise runs OnPlayerLevelUp inside this call; the record is not used after it.
  if (rank < kRanks) player.SetRank(rank);
  return 0;
}

int LUAPlayer_GetReputation(CLuaState* L) {
  // For example, 256 reads as no nation instead of nation 0.
  const uint8_t nation = ReputationNation(Int(*L, -1));
  return PushNumber(*L, StrictPlayer().GetReputation(nation));
}

int LUAPlayer_GetRepLevel(CLuaState* L) {
  const uint8_t nation = ReputationNation(Int(*L, -1));
  return PushNumber(*L, StrictPlayer().GetRepLevel(nation));
}

int LUAPlayer_AlterReputation(CLuaState* L) {
  CLuaState& state = *L;
  // The delta is the low byte read as signed, so 200 becomes -56. A negative nation turns into a
  // large unsigned value and, like 4 and above, changes nothing.
  const int8_t delta = static_cast<int8_t>(Int(state, -1));
  const uint32_t nation = static_cast<uint32_t>(Int(state, -2));
  CHaendler& player = StrictPlayer();
  if (nation < kColonialNations) player.AddReputationRaw(static_cast<uint8_t>(nation), CFixed16::FromInt(delta));
  return 0;
}

int LUAPlayer_HasLoM(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t kind = Unsigned(state, -1);
  const uint32_t nation = Unsigned(state, -2);
  const CHaendler& player = StrictPlayer();
  // Both nation and kind must be below 4; otherwise 0 is pushed without asking the player.
  const bool held = nation < kColonialNations && kind < kColonialNations &&
                    player.HasLoM(static_cast<uint8_t>(nation), static_cast<uint8_t>(kind));
  return PushNumber(state, held ? 1 : 0);
}

int LUAPlayer_SetLoM(CLuaState* L) {
  CLuaState& state = *L;
  // No range check: both low bytes go to SetLoM with a third argument of 0.
  const uint8_t kind = static_cast<uint8_t>(Unsigned(state, -1));
  const uint8_t nation = static_cast<uint8_t>(Unsigned(state, -2));
  StrictPlayer().SetLoM(nation, kind, 0);
  return 0;
}

int LUAPlayer_SetFlag(CLuaState* L) {
  const uint32_t bits = Unsigned(*L, -1);
  StrictPlayer().SetFlag(bits);
  return 0;
}

int LUAPlayer_ClearFlag(CLuaState* L) {
  const uint32_t bits = Unsigned(*L, -1);
  StrictPlayer().ClearFlag(bits);
  return 0;
}

int LUAPlayer_HasAnnexMission(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t target = Unsigned(state, -1);
  const uint32_t nation = Unsigned(state, -2);
  // Called only for its failure: without a player, the call throws before any timer is looked at.
  StrictPlayer();
  // Only the first annexation timer in due order counts.
  CEventIterator timers(CEventAnnexation::kClassId);
  const auto* timer = static_cast<const CEventAnnexation*>(timers.Next());
  // Nation and target are compared as whole 32-bit values; with no timer, 0 is pushed.
  return PushNumber(state, timer && timer->GetNation() == nation && timer->GetTarget() == target ? 1 : 0);
}

int LUAPlayer_SetAnnexCounter(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t nation = Unsigned(state, -2);
  // The nation is checked before the count is read or the player reached. The count keeps its low
  // 16 bits, and a player without player data changes nothing.
  if (nation >= kColonialNations) state.Error("LUAPlayer_SetAnnexCounter - bad nation id");
  const uint16_t count = static_cast<uint16_t>(Unsigned(state, -1));
  if (CPlayerData* data = StrictPlayer().GetPlayerData()) data->SetAnnexCounter(static_cast<uint8_t>(nation), count);
  return 0;
}

int LUAPlayer_GetName(CLuaState* L) {
  const CHaendler& player = StrictPlayer();
  return PushName(*L, player.GetFirstNameIndex(), player.GetLastNameIndex());
}

int LUAPlayer_GetWife(CLuaState* L) {
  const CNPCHandle wife = StrictPlayer().GetWife();
  // A wife whose character is gone (or a world without characters) is no wife.
  IWorldNpcs* npcs = GetWorldServices().npcs;
  return npcs && npcs->Exists(wife) ? PushHandle(*L, wife.GetValue()) : PushNumber(*L, -1);
}

int LUAPlayer_GetConvoyList(CLuaState* L) { return PushConvoys(*L, StrictPlayer()); }

int LUAPlayer_GetOffice(CLuaState* L) {
  const CStadtHandle town = IntHandle<CStadtHandle>(*L, -1);
  // A town where the player has no office pushes -1.
  const CKontor* office = FindKontor(StrictPlayer().GetHandle(), town);
  return office ? PushHandle(*L, office->GetHandle().GetValue()) : PushNumber(*L, -1);
}

int LUAPlayer_HasLicence(CLuaState* L) {
  const CStadt& town = Strict(IntHandle<CStadtHandle>(*L, -1));
  // Reads the licence of the town's trade counter; the player record is not consulted.
  return PushNumber(*L, town.GetTradeCounter().HoldsLicence() ? 1 : 0);
}

int LUAPlayer_SetLicence(CLuaState* L) {
  CLuaState& state = *L;
  const bool on = Unsigned(state, -1) != 0;
  const CStadtHandle handle = UnsignedHandle<CStadtHandle>(state, -2);
  CStadt& town = Strict(handle);
  // Nonzero grants the licence. Zero sells it only when it is held, so a town without one is left
  // alone.
  if (on)
    town.GrantLicence(0);
  else if (town.GetTradeCounter().HoldsLicence())
    town.GetTradeCounter().SellLicence(handle, 0);
  return 0;
}

int LUAPlayer_GetNumBuildings(CLuaState* L) {
  const CStadt& town = Strict(IntHandle<CStadtHandle>(*L, -1));
  int32_t count = 0;
  // Each house whose owner class is the player's adds 1 through the bool.
  town.GetHouseList().ForEach([&](const CHouse& house) { count += house.GetOwnerClass() == kPlayerOwned; });
  return PushNumber(*L, count);
}

int LUAPlayer_GetTradeCounter(CLuaState* L) {
  CLuaState& state = *L;
  const CStadt& town = Strict(IntHandle<CStadtHandle>(state, -1));
  StrictPlayer();
  const CTradeCounter& counter = town.GetTradeCounter();
  const int64_t limit = counter.GetLimit().GetRaw();
  // counter × 100 / limit in 16.16.
  const int64_t percent = limit > 0 ? int64_t{counter.GetValue().GetRaw()} * 100 * 65536 / limit : 0;
  state.PushFloat(static_cast<double>(percent) / 65536.0);
  return 1;
}

int LUAPlayer_SetTradeCounter(CLuaState* L) {
  CLuaState& state = *L;
  // The percent first: a value that is no float must leave the counter as it was.
  const double percent = NKestrand::lua_cast<double>(state, -1);
  CStadt& town = Strict(IntHandle<CStadtHandle>(state, -2));
  StrictPlayer();
  CTradeCounter& counter = town.GetTradeCounter();
  // The stored value is taken back first, so the second Alter sets the counter from that start
  // instead of adding to it.
  counter.Alter(CFixed16::FromRaw(-counter.GetStoredValue().GetRaw()));
  // NaN becomes 0 and the share is held between 0 and 1. A percent of 50 gives x = 32768, so a
  // limit of raw 131072 receives 131072 × 32768 / 65536 = 65536, which is 1.0.
  const double share = std::isnan(percent) ? 0.0 : std::clamp(percent * 0.01, 0.0, 1.0);
  const int64_t x = static_cast<int64_t>(share * 65536.0);
  counter.Alter(CFixed16::FromRaw(static_cast<int32_t>(int64_t{counter.GetLimit().GetRaw()} * x / 65536)));
  return 0;
}

int LUANation_GetStrength(CLuaState* L) {
  return PushNumber(*L, ColonialNation(*L, "LUANation_GetStrength - bad nation number").GetStrength());
}

int LUANation_GetNumTowns(CLuaState* L) {
  const CNation& nation = ColonialNation(*L, "LUANation_GetNumTowns - bad nation number");
  return PushNumber(*L, static_cast<int32_t>(nation.GetNumTowns()));
}

int LUANation_SetLuxuryShortage(CLuaState* L) {
  CLuaState& state = *L;
  // Unlike ColonialNation, the whole 32-bit value is checked, so 258 fails here. The flag is read
  // only after the nation has passed.
  const uint32_t nation = Unsigned(state, -2);
  CNation* record = nation < kColonialNations ? GetWelt().GetNation(nation) : nullptr;
  if (!record) state.Error("LUANation_SetLuxuryShortage - bad nation id");
  record->SetLuxuryShortage(Unsigned(state, -1) != 0);
  return 0;
}

// Works for any trader, not only the player: the handle is read with the unsigned cast and strict
// access.
int LUATrader_GetConvoyList(CLuaState* L) { return PushConvoys(*L, Strict(UnsignedHandle<CHaendlerHandle>(*L, -1))); }
