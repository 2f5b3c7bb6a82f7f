/*
 * Runs the festival organiser's conversation and the waiting period that follows it. PrepareDialog
 * picks the state. If the festival timer is still scheduled, the state is delivery. If the last
 * festival was less than kPauseTicks ago, the state is too soon. Otherwise the state is an offer
 * at size 0. Accepting an offer fills the goods transfer with the kGoods amounts and schedules the
 * timer for the festival date. A later conversation in delivery state moves the goods from the
 * selected holder and creates the celebration. OnNPCEvent ends the wait when the timer comes due.
 * Only the last festival, the timer, the size and the goods are saved.
 */
#include "missions/npc/CelebNPC.h"

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Events/EventCelebration.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Haendler.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Logging.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
// Registers the creation and read functions for TYPE_CELEB during static initialisation; the
// stored flag is never read.
const bool g_registered = RegisterNPCKind(CNPC::TYPE_CELEB, CCelebNPC::Create, ReadNPCKind<CCelebNPC>);
}  // namespace

CCelebNPC::CCelebNPC(CNPCHandle handle) : CNPC(handle, TYPE_CELEB), m_pCeleb(std::make_unique<CCelebData>()) {}
CCelebNPC::~CCelebNPC() = default;

CNPC* CCelebNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_CELEB) return nullptr;
  auto npc = std::make_unique<CCelebNPC>(handle);
  // The portrait depends on the handle's serial: serial 13 gives 27 + 13 % 5 = 30. The result
  // always lies from 27 to 31. If CreateIn fails, the unique_ptr deletes the half-made NPC and
  // null is returned.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_MARKET, 0, uint8_t(27 + handle.GetSerial() % 5))) return nullptr;
  return npc.release();
}

// Works in whole-thousand steps of inhabitants, using integer division. Size 0 with 3000
// inhabitants gives (3 + 1) × 5 = 20 barrels. Size 1 with 3000 gives (2 + 1) × 10 = 30. Any size
// above 1 uses the size-2 rule.
int16_t CCelebNPC::AmountFor(uint8_t size, uint16_t inhabitants) {
  switch (size) {
    case 0: return int16_t((inhabitants / 1000 + 1) * 5);
    case 1: return int16_t((inhabitants / 1250 + 1) * 10);
    default: return int16_t((inhabitants / 1250 + 1) * 15);
  }
}

void CCelebNPC::MemoryWrite(MemStream& stream) const {
  // The field order here must match MemoryRead. The conversation fields (date, amount, holders)
  // are not written; they are rebuilt by PrepareDialog.
  CNPC::MemoryWrite(stream);
  stream.WriteU32(m_pCeleb->m_uLastFestival);
  m_pCeleb->m_Timer.MemoryWrite(stream);
  stream.WriteU8(m_pCeleb->m_uSize);
  m_pCeleb->m_Goods.MemoryWrite(stream);
}

void CCelebNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_pCeleb->m_uLastFestival = stream.ReadU32();
  m_pCeleb->m_Timer.MemoryRead(stream);
  m_pCeleb->m_uSize = stream.ReadU8();
  m_pCeleb->m_Goods.MemoryRead(stream);
}

// True from acceptance until the timer is removed on delivery or cleared when it comes due.
bool CCelebNPC::IsImportant() { return IsSet(m_pCeleb->m_Timer.GetValue()); }

void CCelebNPC::ResetConversation() {
  m_pCeleb->m_uFestivalDate = 0;
  m_pCeleb->m_iAmount = 0;
  m_pCeleb->m_Holders.Clear();
}

void CCelebNPC::SetChoice(int32_t size) {
  // The page offers three sizes; anything else is no size.
  if (size < 0 || size > 2) return;
  m_pCeleb->m_uSize = uint8_t(size);
  const CStadt* town = GetTown().Get();
  // Without a town the population counts as 0, so size 0 asks for 5 barrels of each good.
  m_pCeleb->m_iAmount = AmountFor(m_pCeleb->m_uSize, town ? town->GetPopulation() : 0);
}

void CCelebNPC::SelectNext() {
  if (GetDialogState() == kDelivery) m_pCeleb->m_Holders.SelectNext();
}

void CCelebNPC::SelectPrev() {
  if (GetDialogState() == kDelivery) m_pCeleb->m_Holders.SelectPrev();
}

void CCelebNPC::PrepareDialog() {
  ResetConversation();
  // Computed for every state, but it is only offered and scheduled in kOffer; in kDelivery the
  // page shows the timer's own due time instead.
  m_pCeleb->m_uFestivalDate = Now() + kDeliveryTicks;
  m_pCeleb->m_Holders.FillConvoysAndOffice(GetTrader(), GetTown());
  // The timer check comes first, so a festival awaiting delivery is never hidden behind the pause
  // test.
  if (IsScheduled(m_pCeleb->m_Timer)) {
    SetDialogState(kDelivery);
  } else if (Now() - m_pCeleb->m_uLastFestival < kPauseTicks) {
    SetDialogState(kTooSoon);
  } else {
    SetChoice(0);
    SetDialogState(kOffer);
  }
}

void CCelebNPC::OnDialogEnd() {
  ResetConversation();
  SetDialogState(0);
}

void CCelebNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (answer != 0) return;
  CCelebData& d = *m_pCeleb;
  if (GetDialogState() == kOffer) {
    d.m_Goods.Clear();
    d.m_Goods.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
    // Each good in kGoods gets the same amount, the one fixed by the last SetChoice.
    for (uint8_t goods : kGoods) d.m_Goods.AddGoods(goods, d.m_iAmount);
    // Timer id 1 is the value OnNPCEvent later checks through IsOwnTimerRunning.
    CEventNPC::Create(d.m_Timer, 1, GetHandle(), d.m_uFestivalDate);
    SetDialogState(kAccepted);
  } else if (GetDialogState() == kDelivery) {
    // The holder may have sailed or sold since the page was drawn.
    const uint32_t holder = d.m_Holders.Current();
    // Returns without changing the state, so the page stays on delivery with the answer disabled.
    if (!d.m_Goods.CanTransfer(holder)) return;
    d.m_Goods.Transfer(holder);
    d.m_Goods.Clear();
    CEventCelebration::Create(GetTown(), d.m_uSize);
    // Stamping the time starts the kPauseTicks wait that PrepareDialog checks before it makes the
    // next offer.
    d.m_uLastFestival = Now();
    SetDialogState(kHeld);
    // Removing the timer ends IsImportant and keeps OnNPCEvent from firing for a festival already
    // held.
    RemoveTimer(d.m_Timer);
    RefreshNPCMarker(GetTown(), PLACE_MARKET);
  }
}

void CCelebNPC::OnNPCEvent() {
  if (!IsOwnTimerRunning(m_pCeleb->m_Timer, GetHandle(), 1)) {
    // Another event's due time is no reason to stop the world's tick.
    NKestrand::Log().Printf(1, "CCelebNPC::OnNPCEvent - received invalid event\n");
    return;
  }
  // Dropping the handle makes the next PrepareDialog skip kDelivery, so the unpaid festival cannot
  // be delivered later.
  m_pCeleb->m_Timer = CEventHandle();
  // Only a conversation that is open now is switched to the ended page and announced.
  if (Partner(*this)) {
    SetDialogState(kEnded);
    GetNPCChangedSignal().emit(GetHandle());
  }
  // The market's marker showed the waiting festival, with or without a conversation.
  RefreshNPCMarker(GetTown(), PLACE_MARKET);
}

void CCelebNPC::DialogData(CNPCDialogData& page) {
  const CCelebData& d = *m_pCeleb;
  StartPage(page, "ID_NPC_CELEB_HDR");
  const CHaendlerHandle trader = GetTrader();
  switch (GetDialogState()) {
    case kTooSoon: page.SetText(Text("ID_NPC_CELEB_TIMEOUT")); break;
    case kOffer: {
      page.SetType(CNPCDialogData::DIALOG_FESTIVAL);
      page.SetValue(d.m_uSize);
      const CStadt* town = GetTown().Get();
      const bool licence = town && town->GetTradeCounter().HoldsLicence();
      page.SetText(Format(licence ? "ID_NPC_CELEB_OFFER_00" : "ID_NPC_CELEB_OFFER_01",
                          {TraderTitleName(trader), DateText(d.m_uFestivalDate)}));
      static const char* const kSizes[3] = {"ID_NPC_CELEB_SIZE_00", "ID_NPC_CELEB_SIZE_01", "ID_NPC_CELEB_SIZE_02"};
      // The index is clamped so that a size read from a save above 2 still picks a text.
      page.SetSubText(Format(kSizes[d.m_uSize > 2 ? 2 : d.m_uSize], {FormatBarrelsInText(d.m_iAmount)}));
      page.AddAnswer(Text("ID_NPC_ACCEPT"), true);
      break;
    }
    case kAccepted:
      page.SetType(CNPCDialogData::DIALOG_GOODS_LIST);
      page.SetText(Format("ID_NPC_CELEB_ACCEPTED", {DateText(d.m_uFestivalDate)}));
      break;
    case kDelivery:
      page.SetType(CNPCDialogData::DIALOG_GOODS);
      d.m_Holders.WritePage(page);
      page.SetText(Format("ID_NPC_CELEB_GOODS", {TraderTitleName(trader)}));
      page.SetSubText(Format("ID_NPC_CELEB_DATE", {DateText(DueTime(d.m_Timer))}));
      // The answer is enabled only while the selected convoy or office can supply all the goods.
      page.AddAnswer(Text("ID_NPC_ACCEPT"), d.m_Goods.CanTransfer(d.m_Holders.Current()));
      break;
    case kHeld: page.SetText(Text("ID_NPC_CELEB_COMPLETE")); break;
    case kEnded:
      page.SetType(CNPCDialogData::DIALOG_GOODS_LIST);
      page.SetText(Format("ID_NPC_CELEB_GOODS", {TraderTitleName(trader)}));
      page.SetSubText(Text("ID_NPC_CELEB_ENDED"));
      break;
    default: break;
  }
}
