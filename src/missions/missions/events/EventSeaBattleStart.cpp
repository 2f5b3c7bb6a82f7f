/*
 * Before calling OnSeaBattleStart, checks that the handle names a battle at sea, then pushes the
 * battle's two convoys and an automatic-battle flag.
 */
#include "missions/events/EventSeaBattleStart.h"

#include "Simulation/Battles/BaseElement.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaState.h"

bool CEventSeaBattleStart::Work() {
  const CBaseElement* battle = m_Battle.Fetch();
  // A battle with a town index is a town battle, so the throw keeps the handler from ever being
  // called for it.
  if (battle->GetTown().GetIndex() != NHandle::kNoIndex) throw CException(0, "CEventSeaBattleStart::Work - not a seabattle");
  return CallHandler("OnSeaBattleStart", EMissing::kScriptError);
}

int CEventSeaBattleStart::PushArguments(NKestrand::CLuaState& state) {
  const CBaseElement* battle = m_Battle.Get();
  state.PushNumber(static_cast<int32_t>(battle->GetConvoy(0).GetValue()));
  state.PushNumber(static_cast<int32_t>(battle->GetConvoy(1).GetValue()));
  // The flag is 1 for BATTLE_AUTO and 0 for any other battle type.
  state.PushNumber(battle->GetType() == BATTLE_AUTO ? 1 : 0);
  return 3;
}
