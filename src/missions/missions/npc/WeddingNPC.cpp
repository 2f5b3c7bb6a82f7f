/*
 * Runs the organiser of the player's wedding feast, who waits on the market of the bride's town.
 * Create starts a clock event due kWeddingTicks later, loads the goods transfer with every feast
 * goods in one amount bound for the market, ties itself to the governor's family character as
 * bride and opens a wedding letter. A conversation always opens on the goods page, where the
 * player picks a holder; the accept answer delivers the goods, triggers the wedding event and
 * cancels the clock. If the clock fires first, the wedding fails. Either ending informs the bride,
 * the letter and the message book, and the cleared timer handle marks the organiser finished.
 */
#include "missions/npc/WeddingNPC.h"

#include <memory>
#include <vector>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventWedding.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Haendler.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Logging.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/StringManager.h"

namespace {
// Registering at static initialisation ties element type 15 to Create for new organisers and to
// the generic reader for saved ones.
const bool g_registered = RegisterNPCKind(CNPC::TYPE_WEDDING, &CWeddingNPC::Create, &ReadNPCKind<CWeddingNPC>);

uint32_t Now() { return GetWelt().GetGameTime(); }

// Yields null when the handle no longer resolves or now names a character of another type, so
// callers can skip the bride silently.
CWifeNPC* Bride(CNPCHandle bride) {
  CNPC* npc = GetNPCHandler()->GetElement(bride);
  return npc && npc->GetType() == CNPC::TYPE_WIFE ? static_cast<CWifeNPC*>(npc) : nullptr;
}
}  // namespace

CWeddingNPC::CWeddingNPC(CNPCHandle handle) : CNPC(handle, TYPE_WEDDING) {}
CWeddingNPC::~CWeddingNPC() = default;

// Integer division, so a town of 2,450 citizens asks for 24 + 1 = 25 of each feast goods, and a
// town under 100 still asks for 1.
int32_t CWeddingNPC::FeastAmount(const CStadt& town) { return town.GetPopulation() / 100 + 1; }

CNPC* CWeddingNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_WEDDING) return nullptr;
  const CStadtHandle townHandle(r.m_auValues[0]);
  const CStadt* town = townHandle.Get();
  // Refused when the town is missing or its governor family handle is the empty handle, since
  // there would be no bride to marry.
  if (!town || town->GetGovernorFamilyNPC() == CNPCHandle()) return nullptr;
  auto npc = std::make_unique<CWeddingNPC>(handle);
  // The last argument is 27 plus the handle's serial modulo 5, one of five values from 27 to 31;
  // serial 13 gives 30.
  if (!npc->CreateIn(townHandle, PLACE_MARKET, 0, static_cast<uint8_t>(27 + handle.GetSerial() % 5))) return nullptr;
  const uint32_t date = Now() + kWeddingTicks;
  // The event carries kTimerValue and this handle, which is how OnNPCEvent tells its own deadline
  // from other NPC events.
  CEventNPC::Create(npc->m_Timer, kTimerValue, handle, date);
  const int32_t amount = FeastAmount(*town);
  npc->m_Goods.Clear();
  npc->m_Goods.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  for (uint8_t goods : kFeastGoods) npc->m_Goods.AddGoods(goods, amount);
  npc->m_Bride = town->GetGovernorFamilyNPC();
  SWeddingRecord letter;
  letter.m_iType = NLetterType::kWedding;
  letter.town = townHandle;
  letter.amount = static_cast<uint8_t>(amount);
  letter.date = date;
  // The letter handle is kept only when the letter was made; otherwise ReportToLetter finds
  // nothing and returns.
  if (const CLetterBase* made = GetLetterHandler().CreateAndGet(letter)) npc->m_Letter = made->GetHandle();
  return npc.release();
}

// ---------------------------------------------------------------------------------------
// The save

void CWeddingNPC::MemoryWrite(MemStream& stream) const {
  // The field order here must match MemoryRead exactly, since the stream carries no tags.
  CNPC::MemoryWrite(stream);
  m_Timer.MemoryWrite(stream);
  m_Goods.MemoryWrite(stream);
  m_Bride.MemoryWrite(stream);
  m_Letter.MemoryWrite(stream);
}

void CWeddingNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_Timer.MemoryRead(stream);
  m_Goods.MemoryRead(stream);
  m_Bride.MemoryRead(stream);
  m_Letter.MemoryRead(stream);
}

// ---------------------------------------------------------------------------------------
// The conversation

void CWeddingNPC::ResetConversation() {
  m_Trader = CHaendlerHandle();
  m_Holders.Clear();
}

void CWeddingNPC::PrepareDialog() {
  ResetConversation();
  // The holder list is filled only for a present trader in an existing town; otherwise the goods
  // page shows an empty list.
  const CHaendler* trader = GetTrader().Get();
  if (trader && trader->IsPresent()) {
    m_Trader = GetTrader();
    if (GetTown().Get()) m_Holders.FillConvoysAndOffice(m_Trader, GetTown());
  }
  // Every conversation starts on the goods page, whatever the wedding's state.
  SetDialogState(kStateGoods);
}

void CWeddingNPC::OnDialogEnd() {
  ResetConversation();
  SetDialogState(kStateIdle);
}

void CWeddingNPC::SelectNext() {
  // Holder navigation only means something on the goods page; other pages ignore it.
  if (GetDialogState() == kStateGoods) m_Holders.SelectNext();
}

void CWeddingNPC::SelectPrev() {
  if (GetDialogState() == kStateGoods) m_Holders.SelectPrev();
}

void CWeddingNPC::DialogData(CNPCDialogData& page) {
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  page.SetTitle(NPlexa::g_pStringMgr->Format("ID_NPC_WEDDING_HDR", {}));
  std::u16string text;
  switch (GetDialogState()) {
    case kStateGoods: {
      page.SetType(CNPCDialogData::DIALOG_GOODS);
      m_Holders.WritePage(page);
      text = NPlexa::g_pStringMgr->Format("ID_NPC_WEDDING_GOODS", {TraderTitleName(m_Trader)});
      // The wedding date shown is the due time of the clock event, converted to a calendar day.
      const SDate date = CWelt::CalcDate(GetEventSystem().GetDueTime(m_Timer));
      page.SetSubText(NPlexa::g_pStringMgr->Format("ID_NPC_WEDDING_DATE", {FormatDate(date.day, date.month, date.year)}));
      // The accept answer is enabled only when the selected holder can supply the whole feast
      // order.
      page.AddAnswer(NPlexa::g_pStringMgr->Format("ID_NPC_ACCEPT", {}), m_Goods.CanTransfer(m_Holders.Current()));
      break;
    }
    case kStateDelivered:
      page.SetType(CNPCDialogData::DIALOG_GOODS_LIST);
      text = NPlexa::g_pStringMgr->Format("ID_NPC_WEDDING_COMPLETE", {});
      break;
    case kStateEnded:
      page.SetType(CNPCDialogData::DIALOG_GOODS_LIST);
      text = NPlexa::g_pStringMgr->Format("ID_NPC_WEDDING_ENDED", {});
      break;
    default:
      break;
  }
  page.SetText(text);
}

void CWeddingNPC::ReportToLetter(uint8_t outcome) {
  CLetterBase* letter = m_Letter.Get();
  // The type check guards the cast below, in case the handle now points at a letter of another
  // kind.
  if (!letter || letter->GetType() != NLetterType::kWedding) return;
  static_cast<CLetterWedding*>(letter)->SetOutcome(static_cast<CLetterWedding::EOutcome>(outcome));
  letter->SetRead(true);
}

void CWeddingNPC::Report(int32_t message) {
  GetMessageSystem().AddMessage(message, static_cast<int32_t>(GetTown().GetValue()), -1, -1);
}

void CWeddingNPC::ProcessAnswer(int32_t answer, int32_t) {
  // Only the accept answer, index 0, on the goods page does anything.
  if (answer != 0 || GetDialogState() != kStateGoods) return;
  // A holder that can no longer deliver (the window's page is older than the world) changes
  // nothing.
  const uint32_t holder = m_Holders.Current();
  if (!m_Goods.CanTransfer(holder)) return;
  m_Goods.Transfer(holder);
  // Clearing after the transfer leaves no goods order behind, so a repeated answer cannot deliver
  // twice.
  m_Goods.Clear();
  CEventWedding::Create(m_Bride);
  SetDialogState(kStateDelivered);
  // Removing the clock event stops OnNPCEvent from failing a wedding that already took place; the
  // empty handle then makes IsFinished true and IsImportant false.
  if (CEventBase* timer = GetEventSystem().RemoveElement(m_Timer)) delete timer;
  m_Timer = CEventHandle();
  if (CWifeNPC* bride = Bride(m_Bride)) bride->SetWeddingOutcome(true);
  RefreshNPCMarker(GetTown(), PLACE_MARKET);
  ReportToLetter(CLetterWedding::kAchieved);
  Report(kMessageDelivered);
}

// Only the front event of the system is examined, and only when it is an NPC event for this
// organiser carrying kTimerValue.
void CWeddingNPC::OnNPCEvent() {
  const CEventBase* event = GetEventSystem().GetFirst();
  if (!event || event->GetType() != CEventNPC::kClass) return;
  const auto* timer = static_cast<const CEventNPC*>(event);
  if (timer->GetNpc() != GetHandle() || timer->GetValue() != kTimerValue) return;
  CWifeNPC* bride = Bride(m_Bride);
  // A damaged save can leave a wedding without its bride: it ends as failed instead of
  // throwing from the clock.
  if (!bride) NKestrand::Log().Printf(1, "CWeddingNPC::OnNPCEvent - Bride died before wedding!\n");
  else bride->SetWeddingOutcome(false);
  // The fired event is not deleted here; only the handle is dropped, which marks the organiser
  // finished.
  m_Timer = CEventHandle();
  ReportToLetter(CLetterWedding::kFailed);
  Report(kMessageEnded);
  // A present trader keeps the organiser alive to show the ended page, and the changed signal
  // refreshes any open window; with nobody there it is destroyed at once.
  const CHaendler* trader = GetTrader().Get();
  if (trader && trader->IsPresent()) {
    SetDialogState(kStateEnded);
    GetNPCChangedSignal().emit(GetHandle());
    RefreshNPCMarker(GetTown(), PLACE_MARKET);
    return;
  }
  Destroy();
}
