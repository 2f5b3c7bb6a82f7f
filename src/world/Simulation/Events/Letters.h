/*
 * Declares the category-1 letter classes on top of TLetterClass: each final class passes itself,
 * its creation record and its type number, here between 1 and 60 with gaps. A letter comes from
 * its static Make, given a handle and a creation record, and keeps only the few values its texts
 * need. Fields hands each stored member by reference to a visitor in a fixed order; the note on
 * CLetterBuildingLost shows that loading relies on that list. The two loan letters instead share
 * TLoanLetter, which saves and loads a whole LoanOffer through CEventLoan after the base data.
 */
#pragma once
// The ordinary letters (category 1): news of the player's business in a trader's mailbox. A
// captain's promotion, loans offered and paid back, ships lost, treasures, buccaneers, the end
// of a celebration, a welcome, route reports, buildings lost, rats, a wife who leaves, rank,
// hostility and a full town. Each keeps the values of its event and builds its texts from
// text keys when they are shown; they chime on delivery and leave the mailbox after 90 days.

#include <cstdint>

#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/LetterClass.h"
#include "Simulation/Events/LetterRecords.h"

// Fixes the category of every letter in this file to CLetterBase::kCategoryLetter, so each class
// below names only itself, its creation record and its type number.
template <class TDerived, class TRecord, int32_t TYPE>
using TLetter = TLetterClass<TDerived, TRecord, TYPE, CLetterBase::kCategoryLetter>;

// Type 1, made from an SCaptainLetterRecord; it keeps two name bytes, both 255 until Make fills
// them, and the same record type also feeds CLetterBuccCapture.
class CLetterUpgradeCaptain final : public TLetter<CLetterUpgradeCaptain, SCaptainLetterRecord, 1> {
 public:
  static constexpr const char* kName = "CLetterUpgradeCaptain";
  using TLetterClass::TLetterClass;
  static CLetterUpgradeCaptain* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // Visits the first name byte before the surname byte; a new member goes after these so the
    // existing order stays as it is.
    f(m_uFirst), f(m_uSurname);
  }

 private:
  uint8_t m_uFirst = 255, m_uSurname = 255;
};

// Type 2, made from an SFreeLoanRecord: a town handle and a variant byte that starts at 0.
class CLetterFreeLoan final : public TLetter<CLetterFreeLoan, SFreeLoanRecord, 2> {
 public:
  static constexpr const char* kName = "CLetterFreeLoan";
  using TLetterClass::TLetterClass;
  static CLetterFreeLoan* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town), f(m_uVariant);
  }

 private:
  CStadtHandle m_Town;
  uint8_t m_uVariant = 0;
};

// The loan letters keep a copy of the loan, saved as the loan event saves it.
template <class TDerived, int32_t TYPE>
class TLoanLetter : public TLetter<TDerived, SLoanRecord, TYPE> {
 public:
  using TLetter<TDerived, SLoanRecord, TYPE>::TLetter;
  // Takes SLoanRecord by name rather than Record, because the template is shared by types 3 and 4
  // and returns whichever class TDerived is.
  static TDerived* Make(CLetterHandle handle, const SLoanRecord& record);
  // Writes the base data first and the loan after it; Load reads in the same order, so the two
  // must change together or a saved letter is read with its fields shifted.
  void Save(MemStream& stream) const override {
    CLetterBase::Save(stream);
    CEventLoan::SaveLoan(stream, m_Loan);
  }
  // The save version reaches only CLetterBase::Load; the loan is read by CEventLoan::LoadLoan
  // exactly as the loan event reads its own, with no version.
  void Load(MemStream& stream, uint32_t version) override {
    CLetterBase::Load(stream, version);
    CEventLoan::LoadLoan(stream, m_Loan);
  }
  // Returns a reference into the letter, valid only while the letter lives.
  const LoanOffer& GetLoan() const { return m_Loan; }

 protected:
  // The loan letters declare no Fields; the loan is written and read only through Save and Load
  // above.
  LoanOffer m_Loan;
};

// Type 3: the creditor's; type 4: the debtor's.
class CLetterLoanPayoff final : public TLoanLetter<CLetterLoanPayoff, 3> {
 public:
  // Takes Make and the stored loan from TLoanLetter and adds only its header and body texts.
  static constexpr const char* kName = "CLetterLoanPayoff";
  using TLoanLetter::TLoanLetter;
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
};

// Built like type 3; only the type number and the texts differ.
class CLetterAutoLoanPayoff final : public TLoanLetter<CLetterAutoLoanPayoff, 4> {
 public:
  static constexpr const char* kName = "CLetterAutoLoanPayoff";
  using TLoanLetter::TLoanLetter;
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
};

// Type 5: the kind of ship lost and what it carried; m_uShipType starts at 255, every other member
// at 0.
class CLetterConvoyShipLost final : public TLetter<CLetterConvoyShipLost, SConvoyShipLostRecord, 5> {
 public:
  static constexpr const char* kName = "CLetterConvoyShipLost";
  using TLetterClass::TLetterClass;
  static CLetterConvoyShipLost* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // Visits the two ship bytes, then the three 16-bit counts, then the auto-route byte, the same
    // order as they are declared.
    f(m_uShipType), f(m_uEmpty), f(m_nBarrels), f(m_nCannons), f(m_nSailors), f(m_uAutoRoute);
  }

 private:
  uint8_t m_uShipType = 255, m_uEmpty = 0;
  // Each count holds -32768 to 32767.
  int16_t m_nBarrels = 0, m_nCannons = 0, m_nSailors = 0;
  uint8_t m_uAutoRoute = 0;
};

// Nothing sends it any more; it serves old saves.
class CLetterDeleteLoM final : public TLetter<CLetterDeleteLoM, SDeleteLoMRecord, 8> {
 public:
  // Type 8; types 6 and 7 are the map letters that IMapLetter reads.
  static constexpr const char* kName = "CLetterDeleteLoM";
  using TLetterClass::TLetterClass;
  static CLetterDeleteLoM* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uVariant), f(m_uNation), f(m_Town), f(m_uFirst), f(m_uSecond), f(m_uRank);
  }

 private:
  uint8_t m_uVariant = 0, m_uNation = 255;
  CStadtHandle m_Town;
  uint8_t m_uFirst = 255, m_uSecond = 255, m_uRank = 0;
};

// Type 9, from an SConvoyAmountRecord, the same record as type 14; it keeps only the 32-bit
// amount.
class CLetterTreasureFound final : public TLetter<CLetterTreasureFound, SConvoyAmountRecord, 9> {
 public:
  static constexpr const char* kName = "CLetterTreasureFound";
  using TLetterClass::TLetterClass;
  static CLetterTreasureFound* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_iAmount);
  }

 private:
  int32_t m_iAmount = 0;
};

// Type 10 shares SCaptainLetterRecord with type 1 but keeps one name byte and a variant instead of
// a first name and a surname.
class CLetterBuccCapture final : public TLetter<CLetterBuccCapture, SCaptainLetterRecord, 10> {
 public:
  static constexpr const char* kName = "CLetterBuccCapture";
  using TLetterClass::TLetterClass;
  static CLetterBuccCapture* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uName), f(m_uVariant);
  }

 private:
  uint8_t m_uName = 255, m_uVariant = 0;
};

// Type 11: a name byte, 255 by default, and a town handle, visited in that order.
class CLetterBuccFlee final : public TLetter<CLetterBuccFlee, SBuccFleeRecord, 11> {
 public:
  static constexpr const char* kName = "CLetterBuccFlee";
  using TLetterClass::TLetterClass;
  static CLetterBuccFlee* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uName), f(m_Town);
  }

 private:
  uint8_t m_uName = 255;
  CStadtHandle m_Town;
};

// Type 12 keeps a single level byte that starts at 0.
class CLetterCelebDone final : public TLetter<CLetterCelebDone, SCelebDoneRecord, 12> {
 public:
  static constexpr const char* kName = "CLetterCelebDone";
  using TLetterClass::TLetterClass;
  static CLetterCelebDone* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uLevel);
  }

 private:
  uint8_t m_uLevel = 0;
};

// Type 13: two name bytes, both 255 by default, and the town, visited name first, then last, then
// town.
class CLetterWelcome final : public TLetter<CLetterWelcome, SWelcomeRecord, 13> {
 public:
  static constexpr const char* kName = "CLetterWelcome";
  using TLetterClass::TLetterClass;
  static CLetterWelcome* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uFirst), f(m_uLast), f(m_Town);
  }

 private:
  uint8_t m_uFirst = 255, m_uLast = 255;
  CStadtHandle m_Town;
};

// Type 14 stores the same single amount as type 9 from the same record type; only the type number
// and texts tell them apart.
class CLetterTreasureRaid final : public TLetter<CLetterTreasureRaid, SConvoyAmountRecord, 14> {
 public:
  static constexpr const char* kName = "CLetterTreasureRaid";
  using TLetterClass::TLetterClass;
  static CLetterTreasureRaid* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_iAmount);
  }

 private:
  int32_t m_iAmount = 0;
};

// Type 27; m_iAmount starts at 0 rather than kNoAmount, so only Make or loading gives it the
// no-amount value.
class CLetterPirateInfo final : public TLetter<CLetterPirateInfo, SPirateInfoRecord, 27> {
 public:
  static constexpr const char* kName = "CLetterPirateInfo";
  // The amount of a meeting in which nothing was taken: the letter shows no date.
  static constexpr int32_t kNoAmount = -111111;
  using TLetterClass::TLetterClass;
  static CLetterPirateInfo* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // Visits the amount, the two name bytes, then the count and active bytes.
    f(m_iAmount), f(m_uFirst), f(m_uSurname), f(m_uCount), f(m_uActive);
  }

 private:
  int32_t m_iAmount = 0;
  uint8_t m_uFirst = 255, m_uSurname = 255, m_uCount = 0, m_uActive = 0;
};

// Cannot be created; it serves old saves.
class CLetterAutoTradeReport final : public TLetter<CLetterAutoTradeReport, SCreateRecord, 28> {
 public:
  static constexpr const char* kName = "CLetterAutoTradeReport";
  using TLetterClass::TLetterClass;
  // Always returns null: no record makes a type-28 letter, whatever it holds.
  static CLetterAutoTradeReport* Make(CLetterHandle, const Record&) { return nullptr; }
  void GetText(std::u16string& out) const override;
  // The header is always empty; only the body text is built.
  void GetHeader(std::u16string& out) const override { out.clear(); }
  template <class F>
  void Fields(F&& f) {
    f(m_iStart), f(m_iEnd), f(m_uCount);
  }

 private:
  int32_t m_iStart = 0, m_iEnd = 0;
  uint16_t m_uCount = 0;
};

// Type 42, made from an SAutoTradeAttackedRecord; it keeps a 17-byte report, three 16-bit losses,
// two flag bytes and the money lost.
class CLetterAutoTradeAttacked final : public TLetter<CLetterAutoTradeAttacked, SAutoTradeAttackedRecord, 42> {
 public:
  static constexpr const char* kName = "CLetterAutoTradeAttacked";
  using TLetterClass::TLetterClass;
  static CLetterAutoTradeAttacked* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // Each element is handed over by reference, one at a time, so the visitor sees 17 report
    // bytes, then 3 losses, then the disband and lost bytes and the money: 23 visits in all.
    for (uint8_t& b : m_auReport) f(b);
    for (int16_t& loss : m_anLosses) f(loss);
    f(m_uDisband), f(m_uLost), f(m_iMoneyLost);
  }

 private:
  // Zeroed until Make or loading fills it.
  uint8_t m_auReport[17] = {};
  int16_t m_anLosses[3] = {};
  uint8_t m_uDisband = 0, m_uLost = 0;
  int32_t m_iMoneyLost = 0;
};

// Type 43: two name bytes and the nation start at 255, the support flag and the count at 0.
class CLetterBuildingLost final : public TLetter<CLetterBuildingLost, SBuildingLostRecord, 43> {
 public:
  static constexpr const char* kName = "CLetterBuildingLost";
  using TLetterClass::TLetterClass;
  static CLetterBuildingLost* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // The count follows the other fields: without it a loaded letter lost its number.
  template <class F>
  void Fields(F&& f) {
    f(m_uFirst), f(m_uLast), f(m_uNoSupport), f(m_uNation), f(m_nCount);
  }

 private:
  uint8_t m_uFirst = 255, m_uLast = 255, m_uNoSupport = 0, m_uNation = 255;
  int16_t m_nCount = 0;
};

// Type 44 keeps four 16-bit amounts, all zero by default, each visited on its own.
class CLetterRats final : public TLetter<CLetterRats, SRatsRecord, 44> {
 public:
  static constexpr const char* kName = "CLetterRats";
  using TLetterClass::TLetterClass;
  static CLetterRats* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    for (int16_t& amount : m_anLost) f(amount);
  }

 private:
  int16_t m_anLost[4] = {};
};

// Type 53: nation and first name start at 255, the variant at 0, visited in that order.
class CLetterWifeLeave final : public TLetter<CLetterWifeLeave, SWifeLeaveRecord, 53> {
 public:
  static constexpr const char* kName = "CLetterWifeLeave";
  using TLetterClass::TLetterClass;
  static CLetterWifeLeave* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uNation), f(m_uFirst), f(m_uVariant);
  }

 private:
  uint8_t m_uNation = 255, m_uFirst = 255, m_uVariant = 0;
};

// Type 55 keeps nothing beyond the base: its record is the plain SCreateRecord and Fields visits
// nothing.
class CLetterRep final : public TLetter<CLetterRep, SCreateRecord, 55> {
 public:
  static constexpr const char* kName = "CLetterRep";
  using TLetterClass::TLetterClass;
  static CLetterRep* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // No members, so the visitor is never called.
  template <class F>
  void Fields(F&&) {}
};

// Type 59 keeps one nation byte, 255 by default.
class CLetterHostile final : public TLetter<CLetterHostile, SHostileRecord, 59> {
 public:
  static constexpr const char* kName = "CLetterHostile";
  using TLetterClass::TLetterClass;
  static CLetterHostile* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uNation);
  }

 private:
  uint8_t m_uNation = 255;
};

// Type 60 keeps only the town handle from an STownLetterRecord.
class CLetterTownFull final : public TLetter<CLetterTownFull, STownLetterRecord, 60> {
 public:
  static constexpr const char* kName = "CLetterTownFull";
  using TLetterClass::TLetterClass;
  static CLetterTownFull* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town);
  }

 private:
  CStadtHandle m_Town;
};
