#pragma once
// The chronicle's events page: every chronicle entry the letter handler holds, newest first,
// with its date, header, a symbol for its kind and its text; the entries of one day share one
// date heading.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Templates/Handles.h"

class CLetterBase;

class CChronicleListEntry : public CScrollListEntry {
 public:
  CLetterHandle letter;
  NLogbook::SDay date;
  std::u16string header, text;
  // An entry's texts never change: it is filled once, and later refreshes only lay it out.
  bool filled = false;
};

class CChronikEntries : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "CHRONIK_ENTRIES_800x600.screen";
  static constexpr const char* kEntryFile = "CHRONIK_EINTRAG_800x600.screen";
  static constexpr int32_t kTabKey = 153;
  static constexpr const char* kTabCaption = "IDT_CHR_EREIGNISSE";
  static constexpr int kSpacing = 15, kTop = 10, kSameDayShift = 40;

  CChronikEntries();
  ~CChronikEntries() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  int LayoutEntries() override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;

  // The symbol of a kind of entry (war and peace by its relation), empty for none.
  static std::string SymbolOf(int32_t type, bool war);
  static std::string SymbolOf(const CLetterBase& entry);

 private:
  void ShowEmptyMessage();

  NPlexa::CSlider* m_slider = nullptr;
  CScrollObject* m_area = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
};
