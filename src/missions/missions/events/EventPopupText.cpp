/*
 * Sends the event's number to the OnPopupText handler and turns its three results into the box's
 * title, body and buttons, each formatted by the called mission.
 */
#include "missions/events/EventPopupText.h"

#include "kestrand/LuaCast.h"
#include "kestrand/LuaState.h"

int CEventPopupText::PushArguments(NKestrand::CLuaState& state) {
  state.PushNumber(m_iNumber);
  return 1;
}

void CEventPopupText::ReadResults(NKestrand::CLuaState& state, int first) {
  m_rTexts.header = FormatKey(NKestrand::lua_cast<const char*>(state, first));
  // The body is cleared first so it holds only this call's keys; a result that is no table leaves
  // it empty.
  m_rTexts.body.clear();
  for (const std::u16string& text : FormatList(state, first + 1)) m_rTexts.body += text;
  m_rTexts.buttons = FormatList(state, first + 2);
}
