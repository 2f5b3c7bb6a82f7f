/*
 * Passes the character and the trader to OnText and fills the dialog page from the three results:
 * the type, the joined text and the answers.
 */
#include "missions/events/EventText.h"

#include "kestrand/LuaCast.h"
#include "kestrand/LuaState.h"

int CEventText::PushArguments(NKestrand::CLuaState& state) {
  state.PushNumber(static_cast<int32_t>(m_Npc.GetValue()));
  state.PushNumber(static_cast<int32_t>(m_Trader.GetValue()));
  return 2;
}

void CEventText::ReadResults(NKestrand::CLuaState& state, int first) {
  m_rPage.m_iType = NKestrand::lua_cast<int>(state, first);
  for (const std::u16string& text : FormatList(state, first + 1)) m_rPage.m_sText += text;
  // Each answer key becomes a separate answer; its formatted text is moved into the page and
  // paired with 1.
  for (std::u16string& answer : FormatList(state, first + 2)) m_rPage.m_Answers.push_back({std::move(answer), 1});
}
