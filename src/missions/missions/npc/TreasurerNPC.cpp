/*
 * Brokers loans between the player's trader and the town the treasurer sits in. PrepareDialog
 * picks one dialog state by a fixed order of checks: reputation, trade volume, a loan already
 * running, then the town's offers. It also loads up to kOffersMax offers. DialogData turns that
 * state into text and answers. ProcessAnswer concludes the chosen offer and moves to the state
 * that reports the result. The conversation fields are cleared in PrepareDialog and again in
 * OnDialogEnd.
 */
#include "missions/npc/TreasurerNPC.h"

#include <memory>

#include "Base/TextFormat.h"
#include "Simulation/Account.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TradeCounter.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_TREASURER, CTreasurerNPC::Create, ReadNPCKind<CTreasurerNPC>);

// The loan event a handle names, null when it is gone.
const CEventLoan* Loan(CEventHandle loan) {
  // The dynamic_cast also yields null when the handle names an event that is not a loan.
  return IsScheduled(loan) ? dynamic_cast<const CEventLoan*>(GetEventSystem().GetElement(loan)) : nullptr;
}
}  // namespace

CNPC* CTreasurerNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_TREASURER) return nullptr;
  auto npc = std::make_unique<CTreasurerNPC>(handle);
  // The town comes from the record's first value. A failed CreateIn frees the treasurer through
  // the unique_ptr.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_PALACE, 0, kNoName)) return nullptr;
  return npc.release();
}

bool CTreasurerNPC::SetTown(CStadtHandle town) {
  const bool moved = CNPC::SetTown(town);
  // The portrait is only replaced when the move happened and the town exists. The move result is
  // then handed to MoveWithNation, which returns the final answer.
  if (const CStadt* place = town.Get(); moved && place) SetPortrait(SeatPortrait(*place, 48, 18, 56));
  return MoveWithNation(*this, town, moved);
}

bool CTreasurerNPC::Deals() const {
  const CHaendler* partner = Partner(*this);
  const CStadt* town = GetTown().Get();
  if (!partner || !town || partner->GetRepLevel(GetNation()) < 2) return false;
  const CTradeCounter& counter = town->GetTradeCounter();
  // Example: with no licence, a counter value of 900 against a limit of 1000 refuses; a value of
  // 1000 or more deals.
  return counter.HoldsLicence() || !(counter.GetValue() < counter.GetLimit());
}

uint8_t CTreasurerNPC::GetPortrait() const {
  const CStadt* town = GetTown().Get();
  // Without a town or a partner he returns kNoName rather than any portrait.
  if (!town || !Partner(*this)) return kNoName;
  return Deals() ? CNPC::GetPortrait() : RefusingPortrait(*town);
}

void CTreasurerNPC::SetChoice(int32_t index) {
  // Indexes outside 0 to kOffersMax-1 are ignored, as are calls outside the offer page, so
  // m_uChosen stays a valid slot number.
  if (GetDialogState() == kOffers && index >= 0 && index < kOffersMax) m_uChosen = static_cast<uint8_t>(index);
}

void CTreasurerNPC::PrepareDialog() {
  m_uChosen = 0;
  m_uOffers = 0;
  m_RunningLoan = CEventHandle();
  CHaendler* partner = Partner(*this);
  CStadt* town = GetTown().Get();
  // The reputation check repeats the one in Deals so that a bad reputation gets its own page
  // rather than the low-trade page.
  if (!partner || !town || partner->GetRepLevel(GetNation()) < 2) {
    SetDialogState(kBadReputation);
    return;
  }
  if (!Deals()) {
    SetDialogState(kLowTrade);
    return;
  }
  m_RunningLoan = partner->FindLoanInTown(GetTown());
  // The handle is kept even when no loan event stands behind it any more; only a live loan selects
  // the running-loan page.
  if (Loan(m_RunningLoan)) {
    SetDialogState(kLoanRunning);
    return;
  }
  m_Offers = {};
  const int32_t count = town->GetLoanOffers(GetTrader(), m_Offers.data());
  // The town's count is clamped to 0..kOffersMax: 5 becomes 3 and -1 becomes 0, so m_uOffers never
  // indexes past m_Offers.
  m_uOffers = static_cast<uint8_t>(count < 0 ? 0 : count > kOffersMax ? kOffersMax : count);
  // No offer: the page shows its title only.
  if (m_uOffers == 0) return;
  // An empty creditor on the first offer means the town lends to the player, and the list is shown
  // to choose from. Otherwise the first offer is the town's request. The player is asked to grant
  // it only when the town's trade counter holds a licence.
  if (m_Offers[0].creditor == CHaendlerHandle())
    SetDialogState(kOffers);
  else
    SetDialogState(town->GetTradeCounter().HoldsLicence() ? kRequest : kNoRequest);
}

void CTreasurerNPC::OnDialogEnd() {
  m_RunningLoan = CEventHandle();
  m_uOffers = 0;
  m_uChosen = 0;
  SetDialogState(0);
}

void CTreasurerNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_TREASURER_HDR");
  const std::u16string who = TraderTitleName(GetTrader());
  std::u16string text;
  switch (GetDialogState()) {
    case kBadReputation:
      text = Format("ID_NPC_TREASURER_BAD_REP", {GetNames().GetText(CNames::kNation, GetNation())});
      break;
    case kLowTrade: text = Text("ID_NPC_TREASURER_LOW_VALUE"); break;
    case kLoanRunning: {
      // A loan paid back meanwhile leaves the page empty.
      const CEventLoan* event = Loan(m_RunningLoan);
      if (!event) break;
      const LoanOffer& loan = event->GetLoan();
      // The player is the debtor here. Once Now is past the due time, only the repayment is named,
      // as overdue.
      if (loan.debtor == GetTrader()) {
        text = Now() > loan.dueTime ? Format("ID_NPC_TREASURER_LOAN_OVERDUE", {FormatGoldInText(loan.repayment)})
                                    : Format("ID_NPC_TREASURER_LOAN_RUNNING_GIVEN", {FormatGoldInText(loan.amount),
                                                                                      FormatGoldInText(loan.repayment),
                                                                                      DateText(loan.dueTime)});
      } else {
        text = Format("ID_NPC_TREASURER_LOAN_RUNNING_TAKEN",
                      {FormatGoldInText(loan.amount), DateText(loan.dueTime), FormatGoldInText(loan.repayment)});
      }
      break;
    }
    case kOffers:
      text = Format("ID_NPC_TREASURER_LOAN_OFFER", {who});
      page.SetType(CNPCDialogData::DIALOG_LOANS);
      page.SetValue(m_uChosen);
      page.AddAnswer(Text("ID_NPC_TREASURER_TAKE_LOAN"), true);
      break;
    case kRequest: {
      const LoanOffer& request = m_Offers[0];
      text = Format("ID_NPC_TREASURER_LOAN_REQUEST", {who, FormatGoldInText(request.amount),
                                                      GroupDigits(request.termDays / 30), FormatGoldInText(request.repayment)});
      page.AddAnswer(Text("ID_NPC_TREASURER_GIVE_LOAN"), true);
      break;
    }
    case kNoRequest: text = Format("ID_NPC_TREASURER_LOAN_NOREQUEST", {who}); break;
    case kLoanTaken: text = Text("ID_NPC_TREASURER_LOAN_GIVEN"); break;
    case kNoGold: text = Text("ID_NPC_TREASURER_LOAN_NO_GOLD"); break;
    default: break;
  }
  page.SetText(text);
}

void CTreasurerNPC::Conclude(const LoanOffer& offer, int32_t sign) {
  CHaendler* partner = Partner(*this);
  // The due time is the current tick plus the term in whole days: a 10-day term is due 10 *
  // kTicksPerDay ticks from now.
  CEventLoan::Schedule(offer, Now() + uint32_t{offer.termDays} * CWelt::kTicksPerDay);
  if (partner) {
    // A sign of +1 credits the borrowed amount to the player and -1 debits the amount he lends.
    // The loan is then looked up again so the running-loan page can find it.
    partner->GetAccount().Book(sign * offer.amount, CEventLoan::kBookingLoan);
    m_RunningLoan = partner->FindLoanInTown(GetTown());
  }
}

void CTreasurerNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (answer != 0) return;
  const CHaendler* partner = Partner(*this);
  if (!partner) return;
  if (GetDialogState() == kOffers) {
    // Guards against a choice beyond the offers loaded in this conversation.
    if (m_uChosen >= m_uOffers) return;
    Conclude(m_Offers[m_uChosen], +1);
    SetDialogState(kLoanTaken);
  } else if (GetDialogState() == kRequest) {
    // The grant is refused before any loan is scheduled when the player holds less than the
    // requested amount.
    if (partner->GetMoney() < m_Offers[0].amount) {
      SetDialogState(kNoGold);
      return;
    }
    Conclude(m_Offers[0], -1);
    // The running-loan page shows the loan just granted, through the m_RunningLoan that Conclude
    // set.
    SetDialogState(kLoanRunning);
  }
}
