#pragma once
// The logbook's production problems page: the towns where the player's office has trouble
// with its production, each with up to five problem symbols; a message instead when there is
// none. Activating a town asks the game to show it.

#include <cstdint>
#include <vector>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CProductionListEntry : public CScrollListEntry {
 public:
  uint8_t flags = 0;
  CStadtHandle town;
};

class CProduktionPage : public CScrollListControl, public ITownPickPage {
 public:
  static constexpr const char* kScreenFile = "PRODUKTION_PAGE_800x600.screen";
  static constexpr const char* kEntryFile = "PRODUKTIONS_EINTRAG_800x600.screen";
  static constexpr int32_t kTabKey = 1365;
  static constexpr const char* kTabCaption = "IDT_LOG_PROBLEME";
  enum EProblem : uint8_t {
    kRawMaterial = 0x01,
    kPoorTown = 0x02,
    kUnderWay = 0x04,
    kOverfull = 0x08,
    kUnderstaffed = 0x10,
    kFreeJobs = 0x20,
  };
  static constexpr int kSymbols = 6, kShownSymbols = 5;

  // The problems of the player's office in the town (0 without one).
  static uint8_t ProblemsIn(CStadtHandle town);
  // Where each of `count` symbols of the width stands in a container: x and y from its corner.
  static std::vector<NPlexa::CPoint> SymbolPlaces(int containerWidth, int containerHeight, int count, int symbolWidth,
                                                  int symbolHeight);

  CProduktionPage();
  ~CProduktionPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntryHovered(CScrollListEntry* entry) override;
  void OnEntryUnhovered(CScrollListEntry* entry) override;

  sigc::signal<void(CStadtHandle)>& SignalTownPicked() override { return m_townPicked; }

 private:
  void ApplyEmptyState();
  void ShowHighlight(CScrollListEntry* entry, bool show);

  sigc::signal<void(CStadtHandle)> m_townPicked;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
};
