#pragma once
// A loan between the player and a town's anonymous party (event class 2): offered by the
// town's treasurer, accepted at an agreed term, and paid back on its due date, or every day
// after it until the debtor has the gold.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Templates/Handles.h"

// The loan record, also an offer before it is accepted and a copy in the loan letters. An
// unset debtor or creditor is the anonymous party.
struct LoanOffer {
  CStadtHandle town;
  CHaendlerHandle debtor;
  CHaendlerHandle creditor;
  int32_t amount = 0;
  int32_t repayment = 0;
  uint16_t termDays = 0;
  uint8_t overdue = 0;
  uint32_t dueTime = 0;
};

// A loan letter (type 3 to the creditor, 4 to the debtor) with a copy of the loan.
struct SLoanRecord : SCreateRecord {
  LoanOffer loan;
};

class CEventLoan : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 2;
  static constexpr uint8_t kBookingLoan = 12;

  // The town's offer of a loan to the player (index 0..2; an amount equal to the previous
  // offer's is raised by 1000 until it differs); gives the amount. Equal on one day everywhere.
  static int32_t MakeBorrowOffer(LoanOffer& offer, int32_t index, CStadtHandle town, int32_t previousAmount);
  // The town's request for a loan from the player; 0 when it asks for nothing.
  static int32_t MakeLendRequest(LoanOffer& offer, CStadtHandle town, bool large);
  // An accepted offer: the loan falls due at the time; nothing when that is not in the future.
  static CEventHandle Schedule(const LoanOffer& offer, uint32_t dueTime);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  const LoanOffer& GetLoan() const { return m_Loan; }
  // The loan record as the event and the loan letters save it.
  static void SaveLoan(MemStream& stream, const LoanOffer& loan);
  static void LoadLoan(MemStream& stream, LoanOffer& loan);

 private:
  LoanOffer m_Loan;
};
