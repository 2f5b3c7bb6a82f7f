/*
 * Script natives for one ship or one captain: each reads a handle from the Lua stack, reaches the
 * object through strict access, then pushes one result or changes the object. Arguments are read
 * from the top of the stack, so -1 is the last argument and -2 the one before it. Ship_GetMaxCrew
 * and Ship_GetMaxCannons read position 1 instead. Each native returns how many values it pushed:
 * one for a getter, none for a setter.
 */
#include "missions/ShipFunctions.h"

#include "Simulation/Captain.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "missions/GlobalArguments.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
// Pushed in place of a handle when the ship has no owner still in the game, or no convoy.
constexpr int32_t kNoObject = -1;
// Ship_GetMaxCrew and Ship_GetMaxCannons read the first value of the call.
constexpr int kFirstValue = 1;

CSchiff& StrictShip(uint32_t value) { return Strict<CSchiffHandle>(value); }
CCaptain& StrictCaptain(uint32_t value) { return Strict<CCaptainHandle>(value); }
}  // namespace

int LUAShip_GetType(CLuaState* L) { return PushNumber(*L, StrictShip(Unsigned(*L, -1)).GetType()); }

int LUAShip_GetOwner(CLuaState* L) {
  const CHaendlerHandle owner = StrictShip(Unsigned(*L, -1)).GetOwner();
  // An owner who has left the game owns nothing any more.
  return IsPresentTrader(owner) ? PushHandle(*L, owner.GetValue()) : PushNumber(*L, kNoObject);
}

int LUAShip_GetConvoy(CLuaState* L) {
  const CConvoyHandle convoy = StrictShip(Unsigned(*L, -1)).GetConvoy();
  // A convoy handle that resolves to nothing counts as no convoy.
  return convoy.Get() ? PushHandle(*L, convoy.GetValue()) : PushNumber(*L, kNoObject);
}

int LUAShip_IsBattleShip(CLuaState* L) { return PushNumber(*L, StrictShip(Unsigned(*L, -1)).IsBattleShip() ? 1 : 0); }

int LUAShip_SetBattleShip(CLuaState* L) {
  CLuaState& state = *L;
  // The arguments are (ship, flag), and any nonzero flag sets the mark.
  const bool on = Unsigned(state, -1) != 0;
  // The ship's own rule refuses a sixth battle ship in a convoy.
  StrictShip(Unsigned(state, -2)).SetBattleShip(on);
  return 0;
}

int LUAShip_GetMaxCrew(CLuaState* L) { return PushNumber(*L, StrictShip(Unsigned(*L, kFirstValue)).GetCrew()); }

int LUAShip_GetMaxCannons(CLuaState* L) { return PushNumber(*L, StrictShip(Unsigned(*L, kFirstValue)).GetGuns()); }

int LUACaptain_GetName(CLuaState* L) {
  // The handle is read as a signed number and then reinterpreted, so -1 becomes 0xFFFFFFFF.
  const CCaptain& captain = StrictCaptain(static_cast<uint32_t>(Int(*L, -1)));
  return PushName(*L, captain.GetFirstName(), captain.GetLastName());
}

int LUACaptain_GetSkill(CLuaState* L) {
  CLuaState& state = *L;
  // Only the low byte of the skill reaches the range check, so 257 is checked as 1.
  const uint8_t skill = static_cast<uint8_t>(Unsigned(state, -1));
  const CCaptain& captain = StrictCaptain(Unsigned(state, -2));
  if (skill > CCaptain::CSKILL_NAVIGATION) state.Error("LUACaptain_GetSkill - invalid skill id");
  return PushNumber(state, captain.GetSkill(skill));
}

int LUACaptain_AlterSkill(CLuaState* L) {
  CLuaState& state = *L;
  const uint32_t captainValue = Unsigned(state, -3);
  // The skill is checked before the delta is read.
  const uint8_t skill = static_cast<uint8_t>(Unsigned(state, -2));
  if (skill > CCaptain::CSKILL_NAVIGATION) state.Error("LUACaptain_AlterSkill - invalid skill id");
  // The delta is cut to a signed byte, so 200 arrives as -56.
  const int8_t delta = static_cast<int8_t>(Unsigned(state, -1));
  // The captain is resolved only after all three arguments are read and the skill is checked.
  StrictCaptain(captainValue).AlterSkill(skill, delta);
  return 0;
}
