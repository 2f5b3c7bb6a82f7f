/*
 * Lua-callable functions for world-wide queries: the player, game time, random numbers, integer
 * arithmetic, names, and the relations and timers between nations. Nation arguments are cut to
 * bytes by NationByte before any range check, so the checks see the truncated value. RandomNumber,
 * CreateName and GetRandomPirateName draw from the world generator and so advance its sequence.
 * Rand uses its own generator seeded from the clock.
 */
#include "missions/GlobalWorldFunctions.h"

#include <cmath>
#include <vector>

#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Welt.h"
#include "kestrand/LuaCast.h"
#include "missions/GlobalArguments.h"
#include "missions/ObjectArguments.h"
#include "missions/npc/WifeNPC.h"
#include "win/Time.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
constexpr uint8_t kNations = CWelt::kNationCount;
// The highest relation value SetRelations accepts.
constexpr uint32_t kAlliance = 2;  // RELATIONS_ALLIANCE

// Nation numbers are taken as bytes: 256 passes as nation 0.
uint8_t NationByte(uint32_t value) { return static_cast<uint8_t>(value); }

// Rounds the root down: 15 gives 3 because 9 ≤ 15 < 16. The 64-bit products keep the checks from
// wrapping near a root of 65536.
uint32_t IntegerSqrt(uint32_t x) {
  uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(x)));
  // The double's rounding can be one off either way near the top of the range.
  while (static_cast<uint64_t>(root) * root > x) --root;
  while (static_cast<uint64_t>(root + 1) * (root + 1) <= x) ++root;
  return root;
}
}  // namespace

int LUAGlobal_GetPlayer(CLuaState* L) { return PushHandle(*L, GetPlayerHandle().GetValue()); }

int LUAGlobal_GetWorldTime(CLuaState* L) { return PushHandle(*L, GetWelt().GetGameTime()); }

int LUAGlobal_CalcEndDate(CLuaState* L) {
  const uint32_t days = static_cast<uint32_t>(Int(*L, -1));
  const uint32_t now = GetWelt().GetGameTime();
  // Or-ing 0xFF moves now to the top of its low byte before the days are added. A result not after
  // now, from 0 days at that tick or from a wrap, becomes now + 1.
  const uint32_t end = (now | 0xFFu) + days * CWelt::kTicksPerDay;
  return PushHandle(*L, now < end ? end : now + 1);
}

int LUAGlobal_RandomNumber(CLuaState* L) {
  const uint32_t n = static_cast<uint32_t>(Int(*L, -1));
  return PushHandle(*L, n == 0 ? 0 : GetWelt().GetRandom().Next() % n);
}

int LUAGlobal_Rand(CLuaState* L) {
  const uint32_t n = Unsigned(*L, -1);
  if (n <= 1) return PushNumber(*L, 0);
  // A generator made for this call leaves the world generator's sequence untouched.
  CRandom random;
  random.Seed(win::timeGetTime());
  return PushHandle(*L, random.Next() % n);
}

int LUAGlobal_Modulo(CLuaState* L) {
  const int32_t b = Int(*L, -1);
  const int32_t a = Int(*L, -2);
  // The divisor is at -1 and the dividend at -2. C++ truncating % keeps the dividend's sign: -7
  // mod 3 gives -1.
  return PushNumber(*L, b < 1 ? 0 : a % b);
}

int LUAGlobal_RoundValue(CLuaState* L) {
  const int32_t step = Int(*L, -1);
  const int32_t value = Int(*L, -2);
  if (step <= 1) return PushNumber(*L, value);
  // Rounds up to a multiple of step, using unsigned math so that overflow wraps instead of being
  // undefined. Value 7 with step 5 gives (5 + 7 - 1) / 5 * 5 = 10, and 10 stays 10.
  const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(step) + static_cast<uint32_t>(value) - 1u);
  const int32_t rounded = static_cast<int32_t>(static_cast<uint32_t>(step) * static_cast<uint32_t>(sum / step));
  return PushNumber(*L, rounded);
}

int LUAGlobal_Sqrt(CLuaState* L) {
  CLuaState& state = *L;
  // Values IsNumber accepts take the integer path, truncated to uint32.
  if (state.IsNumber(-1)) return PushHandle(state, IntegerSqrt(static_cast<uint32_t>(state.ToNumber(-1))));
  const double x = NKestrand::lua_cast<double>(state, -1);
  // A negative float has no root: NaN would leave the script a value no comparison holds.
  state.PushFloat(x >= 0.0 ? std::sqrt(x) : 0.0);
  return 1;
}

int LUAGlobal_CreateName(CLuaState* L) {
  CLuaState& state = *L;
  const int32_t nation = Int(state, -1);
  const uint32_t random = GetWelt().GetRandom().Next();
  uint16_t first = 0, last = 0;
  // Only the low byte of the random number and of the nation reach PickName.
  GetNames().PickName(first, last, static_cast<uint8_t>(random), static_cast<uint8_t>(nation));
  return PushName(state, first, last);
}

int LUAGlobal_GetRandomPirateName(CLuaState* L) {
  constexpr uint32_t kPirateNames = 30;
  const uint32_t given = GetPirateNameBits();
  std::vector<int32_t> names;
  for (uint32_t name = 0; name < kPirateNames; ++name)
    if ((given >> name) & 1u) names.push_back(static_cast<int32_t>(name));
  const uint32_t random = GetWelt().GetRandom().Next();
  return PushNumber(*L, names.empty() ? static_cast<int32_t>(random % kPirateNames) : names[random % names.size()]);
}

int LUAGlobal_IsWar(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t b = NationByte(static_cast<uint32_t>(Int(state, -1)));
  const uint8_t a = NationByte(static_cast<uint32_t>(Int(state, -2)));
  CNation* nation = GetWelt().GetNation(b);
  if (a >= kNations || b >= kNations || !nation) state.Error("LUAGlobal_IsWar - invalid nation number(s)");
  // Nation b's record is asked whether it is at war with a.
  return PushNumber(state, nation->IsAtWar(a) ? 1 : 0);
}

int LUAGlobal_SetRelations(CLuaState* L) {
  CLuaState& state = *L;
  CEventPeace* peace = CEventPeace::Find();
  if (!peace) state.Error("LUAGlobal_SetRelations - no EVENT_PEACE found!");
  // Stack layout: a at -4, b at -3, relation at -2, date at -1.
  const uint32_t date = Unsigned(state, -1);
  const uint32_t relation = Unsigned(state, -2);
  const uint8_t b = NationByte(Unsigned(state, -3));
  const uint8_t a = NationByte(Unsigned(state, -4));
  // Only the three relations exist; another byte would be stored as it stands.
  if (relation > kAlliance) state.Error("LUAGlobal_SetRelations - invalid relation");
  peace->SetRelation(a, b, static_cast<uint8_t>(relation), date);
  return 0;
}

int LUAGlobal_GetRelationChangeDate(CLuaState* L) {
  CLuaState& state = *L;
  CEventPeace* peace = CEventPeace::Find();
  if (!peace) state.Error("LUAGlobal_RelationChangeDate - EVENT_PEACE missing");
  const uint8_t b = NationByte(Unsigned(state, -1));
  const uint8_t a = NationByte(Unsigned(state, -2));
  return PushHandle(state, peace->ChangeDate(a, b));
}

int LUAGlobal_GetLastBuccActionDate(CLuaState* L) {
  CLuaState& state = *L;
  const uint8_t b = NationByte(Unsigned(state, -1));
  const uint8_t a = NationByte(Unsigned(state, -2));
  // The record of nation a is asked for its last action against b. A nation paired with itself is
  // rejected.
  CNation* nation = GetWelt().GetNation(a);
  if (a >= kNations || b >= kNations || a == b || !nation)
    state.Error("LUAGlobal_GetLastBuccActionDate - bad parameters");
  return PushHandle(state, nation->GetLastBuccAction(b));
}

int LUAGlobal_SetNextMilitaryControl(CLuaState* L) {
  CLuaState& state = *L;
  CEventIterator events(CEventNationTimers::kClassId);
  CEventBase* event = events.Next();
  // Without any timer events the arguments are not read. Otherwise only the first timers event for
  // the nation receives the new timer.
  if (!event) return 0;
  const uint8_t nation = NationByte(Unsigned(state, -2));
  for (; event; event = events.Next()) {
    auto* timers = static_cast<CEventNationTimers*>(event);
    if (timers->GetNation() != nation) continue;
    timers->SetMilitaryTimer(Unsigned(state, -1));
    break;
  }
  return 0;
}

namespace {
int SetWifeKidnapped(bool on) {
  CNPC* wife = NObjectArgs::StrictPlayer().GetWife().Fetch();
  // Only an NPC of the wife type is changed; any other NPC is left as it is.
  if (wife->GetType() == CNPC::TYPE_WIFE) static_cast<CWifeNPC*>(wife)->SetKidnapped(on);
  return 0;
}
}  // namespace

int LUAGlobal_KidnapWife(CLuaState*) { return SetWifeKidnapped(true); }
int LUAGlobal_ReleaseWife(CLuaState*) { return SetWifeKidnapped(false); }
