#pragma once
// The running loans of the world on the balance page of the logbook: one line per scheduled
// loan (game-time events of class 2) with the amount, the side of the creditor and the town,
// and the pay day, in the order they were first seen; and their sum as the player sees it (a
// loan he owes counts against him, one he gave for him).

#include <cstdint>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Simulation/Templates/Handles.h"

class CEventLoan;

class CBilanzKredite : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "BILANZ_KREDITE_800x600.screen";
  static constexpr const char* kLineFile = "BILANZ_KREDIT_ZEILE_800x600.screen";

  // One line: the loan it shows and whether the last walk over the loans found it.
  struct SLine : CScrollListEntry {
    CEventHandle loan;
    bool seen = false;
  };

  CBilanzKredite();
  ~CBilanzKredite() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // While shown: drops the lines of loans that are gone, appends the new ones and refills.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void FillEntry(CScrollListEntry* entry) override;

  // The sum of the loans listed: added when another trader is the creditor, subtracted when the
  // player is; 0 for none.
  int32_t GetTotal() const;

 private:
  static const CEventLoan* LoanOf(const CScrollListEntry* entry);

  NPlexa::CDrawable* m_lineTemplate = nullptr;
  int m_nextId = 0;
};
