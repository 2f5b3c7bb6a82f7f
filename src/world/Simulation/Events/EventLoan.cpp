/*
 * Prices and settles loans. MakeBorrowOffer and MakeLendRequest fill a LoanOffer from the day's
 * random draw and the player's rank or money. Schedule turns an accepted offer into an event due
 * at its date. Work then moves the repayment out of the debtor's account, or into the creditor's,
 * and sends a letter and a message. SaveLoan and LoadLoan fix the record's field order, which the
 * event shares with the loan letters.
 */
#include "Simulation/Events/EventLoan.h"

#include <algorithm>
#include <memory>

#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Fixed.h"
#include "Simulation/Haendler.h"
#include "Simulation/Random.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered = CEventBase::RegisterClass(CEventLoan::kClassId, []() -> CEventBase* { return new CEventLoan; });

// The day's generator: its seed keeps only bits 8-15 of the world time, so every offer of a
// day is the same in every town and after a load.
CRandom DayRandom() {
  CRandom random;
  random.Seed(GetWelt().GetGameTime() & 0xFF00u);
  return random;
}

constexpr CFixed64 kHalf = CFixed64::FromRaw(CFixed64::kOne / 2);

// Months of a loan: sqrt(amount) / 50, rounded, plus 2.
int32_t Months(int32_t amount) { return (CFixed64::FromInt(amount).Sqrt().DivInt(50) + kHalf).GetHigh() + 2; }

// amount × (whole + months / divisor), rounded.
int32_t Repayment(int32_t amount, CFixed64 whole, int32_t months, int32_t divisor) {
  // Example: a borrow offer of 10000 has sqrt 100, divided by 50 gives 2, plus a half rounds to 2,
  // so 4 months. The factor 1 + 4/10 = 1.4 gives a repayment of 14000.
  const CFixed64 factor = whole + CFixed64::FromInt(months).DivInt(divisor);
  // Adding a half before taking the whole part rounds to the nearest unit.
  const CFixed64 total = CFixed64::FromInt(amount) * factor + kHalf;
  return total.GetHigh();
}
}  // namespace

int32_t CEventLoan::MakeBorrowOffer(LoanOffer& offer, int32_t index, CStadtHandle town, int32_t previousAmount) {
  CRandom random = DayRandom();
  const int32_t r = static_cast<int32_t>(random.Next() & 3);
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  // r is 0..3, so the base index × 2000 + 1000 is multiplied by 3..6. Example: index 1, r 2 and
  // rank 0 give 3000 × 5 × 1 = 15000.
  int64_t amount = int64_t{index * 2000 + 1000} * (r + 3);
  if (player) amount *= player->GetRank() + 1;
  while (amount == previousAmount) amount += 1000;
  offer = LoanOffer();
  offer.amount = static_cast<int32_t>(amount);
  const int32_t months = Months(offer.amount);
  offer.repayment = Repayment(offer.amount, CFixed64::FromInt(1), months, 10);
  offer.town = town;
  offer.debtor = playerHandle;
  // The term is 30 days for each month of the loan.
  offer.termDays = static_cast<uint16_t>(30 * months);
  return offer.amount;
}

int32_t CEventLoan::MakeLendRequest(LoanOffer& offer, CStadtHandle town, bool large) {
  CRandom random = DayRandom();
  const uint32_t r = random.Next();
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  int64_t amount;
  // Without a player the request is 3..6 × 12500. A large request grows with the square of rank +
  // 5: rank 0 and r&3 = 1 give 4 × 25 × 500 = 50000. A small one asks 30 or 40 percent of the
  // player's money, chosen by bit 2 of the draw.
  if (!player) {
    amount = int64_t{(r & 3) + 3} * 12500;
  } else if (large) {
    const int64_t rank = player->GetRank() + 5;
    amount = int64_t{(r & 3) + 3} * rank * rank * 500;
  } else {
    amount = int64_t{player->GetMoney()} * ((r & 4) ? 4 : 3) * 100 / 1000;
  }
  // Zero or negative money gives no request.
  if (amount < 1) return 0;
  offer = LoanOffer();
  offer.amount = static_cast<int32_t>(std::min<int64_t>(amount, INT32_MAX));
  const int32_t months = Months(offer.amount);
  // The player lends, so the repayment is amount × (1.2 + months / 60). For 50000: sqrt about
  // 223.6, divided by 50 is about 4.47, which rounds to 4, so 6 months. The factor is 1.3 and the
  // repayment 65000.
  offer.repayment = Repayment(offer.amount, CFixed64::FromQuotient(6, 5), months, 60);
  offer.town = town;
  offer.creditor = playerHandle;
  offer.termDays = static_cast<uint16_t>(30 * months);
  return 1;
}

CEventHandle CEventLoan::Schedule(const LoanOffer& offer, uint32_t dueTime) {
  // A due time at or before now is refused, so a loan never falls due in the tick it is made.
  if (dueTime <= GetWelt().GetGameTime()) return CEventHandle();
  auto event = std::make_unique<CEventLoan>();
  event->m_Loan = offer;
  event->m_Loan.dueTime = dueTime;
  // The base Schedule is named explicitly because this class's static Schedule hides it.
  const CEventHandle handle = event->CEventBase::Schedule(dueTime);
  event.release();
  return handle;
}

void CEventLoan::Save(MemStream& stream) const { SaveLoan(stream, m_Loan); }

void CEventLoan::Load(MemStream& stream, uint32_t) { LoadLoan(stream, m_Loan); }

void CEventLoan::SaveLoan(MemStream& stream, const LoanOffer& loan) {
  loan.town.MemoryWrite(stream);
  loan.debtor.MemoryWrite(stream);
  loan.creditor.MemoryWrite(stream);
  stream.WriteI32(loan.amount);
  stream.WriteI32(loan.repayment);
  stream.WriteU16(loan.termDays);
  stream.WriteU8(loan.overdue);
  stream.WriteU32(loan.dueTime);
}

void CEventLoan::LoadLoan(MemStream& stream, LoanOffer& loan) {
  loan.town.MemoryRead(stream);
  loan.debtor.MemoryRead(stream);
  loan.creditor.MemoryRead(stream);
  loan.amount = stream.ReadI32();
  loan.repayment = stream.ReadI32();
  loan.termDays = stream.ReadU16();
  loan.overdue = stream.ReadU8();
  loan.dueTime = stream.ReadU32();
}

uint32_t CEventLoan::Work() {
  SLoanRecord letter;
  letter.loan = m_Loan;
  if (CHaendler* debtor = m_Loan.debtor.Get()) {
    // A debtor who lacks the repayment is marked overdue and the event runs again a day later, for
    // as long as the money is missing.
    if (debtor->GetMoney() < m_Loan.repayment) {
      m_Loan.overdue = 1;
      return CWelt::kTicksPerDay;
    }
    letter.m_iType = NLetterType::kLoanRepaid;
    GetLetterHandler().CreateAndGet(letter);
    debtor->GetAccount().Book(-m_Loan.repayment, kBookingLoan);
    GetMessageSystem().AddMessage(9, static_cast<int32_t>(m_Loan.town.GetValue()), m_Loan.repayment, -1);
  } else if (CHaendler* creditor = m_Loan.creditor.Get()) {
    letter.m_iType = NLetterType::kLoanLent;
    GetLetterHandler().CreateAndGet(letter);
    creditor->GetAccount().Book(m_Loan.repayment, kBookingLoan);
    GetMessageSystem().AddMessage(10, static_cast<int32_t>(m_Loan.town.GetValue()), m_Loan.repayment, -1);
  }
  // 0 ends the event once it has paid out. It also ends at once when neither side exists.
  return 0;
}
