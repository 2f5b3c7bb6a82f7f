/*
 * Runs the tavern's mission figure as a go-between for its mission script and the dialog window.
 * PrepareDialog clears the per-conversation data, lists the player's convoys in this town and
 * sends the start and feedback events. DialogData sends text and voice events so the page gets
 * filled, then forces the page into a type the window can show. ProcessAnswer sends the pressed
 * button back as an event. The page type that DialogData records steers SelectNext, SelectPrev and
 * ProcessAnswer, so each page must be drawn before its answers are handled.
 */
#include "missions/npc/TavernNPC.h"

#include "Simulation/Events/EventNPC.h"
#include "kestrand/Logging.h"
#include "missions/Mission.h"
#include "missions/NPCDialogData.h"
#include "missions/events/EventNPCDlgButton.h"
#include "missions/events/EventNPCDlgEnd.h"
#include "missions/events/EventNPCDlgStart.h"
#include "missions/events/EventNPCFeedback.h"
#include "missions/events/EventText.h"
#include "missions/events/EventVoice.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_TAVERN, CTavernNPC::Create, ReadNPCKind<CTavernNPC>);
}  // namespace

CTavernNPC::CTavernNPC(CNPCHandle handle)
    : CMissionNPC(handle, TYPE_TAVERN), m_pTavern(std::make_unique<CTavernNPCData>()) {}
CTavernNPC::~CTavernNPC() = default;

CNPC* CTavernNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_TAVERN) return nullptr;
  auto npc = std::make_unique<CTavernNPC>(handle);
  // The third value given to CreateFrom runs from 22 to 26 by the handle's serial, so serial 13
  // gives 25. A failed CreateFrom frees the figure through the unique_ptr.
  if (!npc->CreateFrom(r, PLACE_TAVERN, uint8_t(22 + handle.GetSerial() % 5))) return nullptr;
  return npc.release();
}

// Finished once the deadline timer is cleared or the mission lookup finds nothing.
bool CTavernNPC::IsFinished() { return !IsSet(m_Timer.GetValue()) || !Mission(); }

bool CTavernNPC::IsImportant() {
  CMission* mission = Mission();
  if (!mission) return false;
  int32_t state = CMission::MSTATE_OFFERING;
  // The state starts as MSTATE_OFFERING, so if the guarded call never sets it the figure counts as
  // unimportant. Only a mission past offering makes it important.
  CMission::RunReported("mission '" + m_sScript + "'", [&] { state = mission->GetState(); });
  return state != CMission::MSTATE_OFFERING;
}

void CTavernNPC::SetTimer(uint32_t time) {
  if (!IsScheduled(m_Timer)) return;
  const uint32_t old = DueTime(m_Timer);
  // Example: an old due time of 100 with 150 given becomes 150. With 80 given it becomes 101, so
  // the deadline never moves back.
  const uint32_t due = old < time ? time : old + 1;
  RemoveTimer(m_Timer);
  // The old event is removed before the new one is created into m_Timer, so the figure has at most
  // one waiting timer.
  CEventNPC::Create(m_Timer, 0, GetHandle(), due);
}

void CTavernNPC::SelectNext() {
  if (m_pTavern->m_iPageType == CNPCDialogData::DIALOG_CONVOY) m_pTavern->m_Convoys.SelectNext();
}

void CTavernNPC::SelectPrev() {
  if (m_pTavern->m_iPageType == CNPCDialogData::DIALOG_CONVOY) m_pTavern->m_Convoys.SelectPrev();
}

void CTavernNPC::PrepareDialog() {
  *m_pTavern = CTavernNPCData();
  if (!Mission()) {
    // Its mission was ended by a script: an empty page, and the figure goes when the player leaves.
    LogMissionGone("PrepareDialog");
    SetDialogState(0);
    return;
  }
  m_pTavern->m_Convoys.FillConvoys(GetTrader(), GetTown());
  SetDialogState(1);
  const CNPCHandle self = GetHandle();
  CEventNPCDlgStart start(self);
  Send(start);
  CEventNPCFeedback feedback(self);
  Send(feedback);
}

void CTavernNPC::OnDialogEnd() {
  CEventNPCDlgEnd end(GetHandle());
  Send(end);
  *m_pTavern = CTavernNPCData();
  if (!IsFinished()) RefreshNPCMarker(GetTown(), PLACE_TAVERN);
  SetDialogState(0);
}

void CTavernNPC::DialogData(CNPCDialogData& page) {
  const std::u16string name = StartNamedPage(*this, page);
  if (GetDialogState() != 1 || !Mission()) return;
  CEventText text(GetHandle(), GetTrader(), page);
  // When nothing handles the text event, the page is emptied and ends up with only the title set
  // below.
  if (!Send(text)) page.Clear();
  CEventVoice voice(GetHandle());
  if (Send(voice)) page.SetVoice(voice.GetVoice());
  int32_t type = page.GetType();
  switch (type) {
    case CNPCDialogData::DIALOG_CONVOY:
      m_pTavern->m_Convoys.WritePage(page);
      // A convoy page with no convoy to pick gets no answers.
      if (m_pTavern->m_Convoys.Count() == 0) page.ClearAnswers();
      break;
    case CNPCDialogData::DIALOG_STANDARD:
    case CNPCDialogData::DIALOG_TMAP: break;
    default:
      // A page the window cannot show for this figure: its text alone, nothing to answer.
      NKestrand::Log().Printf(1, "CTavernNPC::DialogData - unsupported dialog type %d from mission '%s'\n", type,
                              m_sScript.c_str());
      type = CNPCDialogData::DIALOG_STANDARD;
      page.SetType(type);
      page.ClearAnswers();
      break;
  }
  page.SetTitle(name);
  // The recorded type is what SelectNext, SelectPrev and ProcessAnswer test, so it must be the
  // corrected type.
  m_pTavern->m_iPageType = type;
}

void CTavernNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (GetDialogState() != 1) return;
  // Only a convoy page sends the selected convoy's handle value with the button. Any other page
  // sends -1.
  const int32_t value = m_pTavern->m_iPageType == CNPCDialogData::DIALOG_CONVOY
                            ? static_cast<int32_t>(m_pTavern->m_Convoys.Current())
                            : -1;
  CEventNPCDlgButton button(GetHandle(), answer, value);
  Send(button);
}

void CTavernNPC::OnNPCEvent() {
  // Only a firing of this figure's own timer counts. Clearing m_Timer afterwards is what
  // IsFinished reads. The figure is destroyed at once only when Partner returns none.
  if (!IsOwnTimerRunning(m_Timer, GetHandle(), 0)) return;
  m_Timer = CEventHandle();
  if (!Partner(*this)) Destroy();
}
