/*
 * Runs a market figure who asks the player to bring goods to, or fetch goods from, the market for
 * a mission before a timer runs out. PrepareDialog lists the trader's convoys and office in the
 * town as holders, and the player steps through them with SelectNext and SelectPrev. ProcessAnswer
 * moves the goods from the chosen holder, reports the count to the mission and marks the request
 * done. OnNPCEvent handles the timer's end. The goods request is saved with the figure, while
 * holders, variant and amount last only for one conversation.
 */
#include "missions/npc/MarketNPC.h"

#include <algorithm>
#include <limits>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Welt.h"
#include "kestrand/Logging.h"
#include "missions/NPCDialogData.h"
#include "missions/events/EventNPCDlgEnd.h"
#include "missions/events/EventNPCDlgStart.h"
#include "missions/events/EventNPCTransferComplete.h"
#include "missions/events/EventNPCTransferEnd.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
// Registers the kind when the program starts, so records of TYPE_MARKET are created and loaded
// through this class.
const bool g_registered = RegisterNPCKind(CNPC::TYPE_MARKET, CMarketNPC::Create, ReadNPCKind<CMarketNPC>);
}  // namespace

CMarketNPC::CMarketNPC(CNPCHandle handle)
    : CMissionNPC(handle, TYPE_MARKET), m_pMarket(std::make_unique<CMarketNPCData>()) {}
CMarketNPC::~CMarketNPC() = default;

CNPC* CMarketNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_MARKET) return nullptr;
  auto npc = std::make_unique<CMarketNPC>(handle);
  // The last argument is one of five consecutive values, picked by the handle's serial.
  if (!npc->CreateFrom(r, PLACE_MARKET, uint8_t(27 + handle.GetSerial() % 5))) return nullptr;
  return npc.release();
}

// Multiplies in 64 bits and clamps to the int32 range, so a large order cannot wrap. For example,
// 100000 units at 50000 gives 5000000000, which is returned as 2147483647.
int32_t CMarketNPC::TotalPrice(int32_t amount, int32_t price) {
  const int64_t total = int64_t{amount} * price;
  return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The base class's data comes first, then the goods. MemoryRead must read them in this same order.
void CMarketNPC::MemoryWrite(MemStream& stream) const {
  CMissionNPC::MemoryWrite(stream);
  m_pMarket->m_Goods.MemoryWrite(stream);
}

void CMarketNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CMissionNPC::MemoryRead(stream, version);
  m_pMarket->m_Goods.MemoryRead(stream);
}

// The figure counts as finished once its timer handle holds no value, which happens after
// OnNPCEvent or a RemoveTimer.
bool CMarketNPC::IsFinished() { return !IsSet(m_Timer.GetValue()); }

// Clears only the per-conversation fields. The goods request stays, because it is saved.
void CMarketNPC::ResetConversation() {
  CMarketNPCData& d = *m_pMarket;
  d.m_Holders.Clear();
  d.m_uFromOffice = 0;
  d.m_uVariant = 0;
  d.m_iAmount = 0;
}

// Only unlimited requests show the holder's stock. The amount is what the current holder has of
// the first entry's goods, and it stays 0 when the handle names neither a convoy nor an office.
void CMarketNPC::UpdateAmount() {
  CMarketNPCData& d = *m_pMarket;
  if (!d.m_Goods.IsUnlimited()) return;
  uint8_t goods;
  int16_t wanted;
  bool available;
  d.m_Goods.GetEntry(0, 0, goods, wanted, available);
  const uint32_t holder = d.m_Holders.Current();
  d.m_iAmount = 0;
  if (const CKonvoi* convoy = CConvoyHandle(holder).Get())
    d.m_iAmount = convoy->GetGoods(goods);
  else if (const CKontor* office = CKontorHandle(holder).Get())
    d.m_iAmount = office->GetUnits(goods);
}

// Changing the holder is ignored unless the request is still open, so a done or ended page keeps
// its figures.
void CMarketNPC::SelectNext() {
  if (GetDialogState() != kOpen) return;
  m_pMarket->m_Holders.SelectNext();
  UpdateAmount();
}

void CMarketNPC::SelectPrev() {
  if (GetDialogState() != kOpen) return;
  m_pMarket->m_Holders.SelectPrev();
  UpdateAmount();
}

void CMarketNPC::PrepareDialog() {
  ResetConversation();
  if (!Mission()) {
    // Its mission was ended by a script: the request is over, and the figure goes when the
    // player leaves.
    LogMissionGone("PrepareDialog");
    // Without a mission, the timer could never deliver its end event, so it is dropped and the
    // page shows the request as over.
    RemoveTimer(m_Timer);
    SetDialogState(kEnded);
    return;
  }
  // Picks one of three wordings, kept for the whole conversation.
  m_pMarket->m_uVariant = uint8_t(GetWelt().GetRandom().Next() % 3);
  m_pMarket->m_Holders.FillConvoysAndOffice(GetTrader(), GetTown());
  UpdateAmount();
  // The request is open only while its timer is scheduled and due strictly after now. A timer that
  // is due now already counts as ended.
  SetDialogState(IsScheduled(m_Timer) && DueTime(m_Timer) > Now() ? kOpen : kEnded);
  CEventNPCDlgStart start(GetHandle());
  Send(start);
}

void CMarketNPC::OnDialogEnd() {
  CEventNPCDlgEnd end(GetHandle());
  Send(end);
  ResetConversation();
  SetDialogState(0);
}

void CMarketNPC::DialogData(CNPCDialogData& page) {
  const CMarketNPCData& d = *m_pMarket;
  const std::u16string name = StartNamedPage(*this, page);
  const std::u16string player = TraderTitleName(GetTrader());
  std::u16string text;
  const int32_t state = GetDialogState();
  if (state == kOpen || state == kEnded) {
    page.SetType(CNPCDialogData::DIALOG_GOODS);
    d.m_Holders.WritePage(page);
    static const char* const kGet[3] = {"ID_NPC_MARKET_GET_GOODS_00", "ID_NPC_MARKET_GET_GOODS_01", "ID_NPC_MARKET_GET_GOODS_02"};
    static const char* const kUnlimited[3] = {"ID_NPC_MARKET_DELIVER_GOODS_UNL_00", "ID_NPC_MARKET_DELIVER_GOODS_UNL_01",
                                              "ID_NPC_MARKET_DELIVER_GOODS_UNL_02"};
    static const char* const kDeliver[3] = {"ID_NPC_MARKET_DELIVER_GOODS_00", "ID_NPC_MARKET_DELIVER_GOODS_01",
                                            "ID_NPC_MARKET_DELIVER_GOODS_02"};
    // The modulo keeps the index inside the three-entry tables even if the variant holds a larger
    // value.
    const uint8_t variant = d.m_uVariant % 3;
    if (d.m_Goods.GetDirection() == CNPCGoodsTransfer::TRANSFER_FROM_MARKET) {
      text = Format(kGet[variant], {player});
    } else if (d.m_Goods.IsUnlimited()) {
      uint8_t goods;
      int16_t wanted;
      bool available;
      d.m_Goods.GetEntry(0, 0, goods, wanted, available);
      text = Format(kUnlimited[variant], {player}) + u" " +
             Format("ID_NPC_MARKET_DELIVER_GOODS_UNL_ADD", {FormatGoldInText(d.m_Goods.GetParameter()),
                                                            GetNames().GetText(8, goods), FormatBarrelsInText(d.m_iAmount)});
    } else {
      text = Format(kDeliver[variant], {player});
    }
    // An ended page has no Accept answer. An open page enables Accept only when the current holder
    // can make the transfer.
    if (state == kEnded) {
      page.SetType(CNPCDialogData::DIALOG_GOODS_LIST);
      page.SetSubText(Text("ID_NPC_MARKET_ENDED"));
    } else {
      page.SetSubText(Format("ID_NPC_MARKET_DATE", {DateText(DueTime(m_Timer))}));
      page.AddAnswer(Text("ID_NPC_ACCEPT"), d.m_Goods.CanTransfer(d.m_Holders.Current()));
    }
  } else if (state == kDone) {
    // For unlimited requests, m_iAmount already holds the total price here, because ProcessAnswer
    // converted it.
    if (d.m_Goods.IsUnlimited())
      text = Format("ID_NPC_MARKET_COMPLETE_UNL", {FormatGoldInText(d.m_iAmount), DateText(DueTime(m_Timer))});
    else if (d.m_Goods.GetDirection() == CNPCGoodsTransfer::TRANSFER_TO_MARKET)
      text = Text("ID_NPC_MARKET_COMPLETE_00");
    else if (d.m_uFromOffice)
      text = Text("ID_NPC_MARKET_COMPLETE_01");
    else {
      const CHaendler* partner = Partner(*this);
      text = Format("ID_NPC_MARKET_COMPLETE_02", {GetNames().GetText(7, partner ? partner->GetRank() : 0)});
    }
  }
  page.SetText(text);
}

void CMarketNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (answer != 0 || GetDialogState() != kOpen) return;
  CMarketNPCData& d = *m_pMarket;
  // The holder may have sailed or sold since the page was drawn.
  const uint32_t holder = d.m_Holders.Current();
  if (!d.m_Goods.CanTransfer(holder)) return;
  // A request of which nothing could move (goods no hold takes, amounts of 0 or less) is not
  // done: the figure goes on waiting.
  const int32_t moved = d.m_Goods.Transfer(holder);
  // Nothing moved, so the state stays open and the timer keeps running.
  if (moved <= 0) return;
  d.m_iAmount = moved;
  // This is set before the event is sent, so the done page can say whether the goods came from the
  // office.
  d.m_uFromOffice = CKontorHandle(holder).Get() ? 1 : 0;
  SetDialogState(kDone);
  // The mission receives the count moved, before it is turned into gold below.
  CEventNPCTransferComplete complete(GetHandle(), d.m_iAmount);
  Send(complete);
  // An unlimited request keeps its timer, so the figure stays until the due date that the done
  // page shows. A limited request ends here.
  if (d.m_Goods.IsUnlimited())
    d.m_iAmount = TotalPrice(d.m_iAmount, d.m_Goods.GetParameter());
  else
    RemoveTimer(m_Timer);
}

void CMarketNPC::OnNPCEvent() {
  if (!IsOwnTimerRunning(m_Timer, GetHandle(), 0)) {
    NKestrand::Log().Printf(1, "CMarketNPC::OnNPCEvent - invalid event\n");
    return;
  }
  // The handle is cleared before the event is sent, so IsFinished already holds while the mission
  // handles the end.
  m_Timer = CEventHandle();
  const CNPCHandle self = GetHandle();
  if (Mission()) {
    CEventNPCTransferEnd end(self);
    Send(end);
  } else {
    LogMissionGone("OnNPCEvent");
  }
  // After the mission's handling, members are touched only when the handler still holds this
  // object.
  if (GetNPCHandler()->GetElement(self) != this) return;  // the mission's handler removed it
  // With a partner, the figure stays and shows the ended page. Without one, it is destroyed.
  if (Partner(*this)) {
    SetDialogState(kEnded);
    GetNPCChangedSignal().emit(GetHandle());
  } else {
    Destroy();
  }
}
