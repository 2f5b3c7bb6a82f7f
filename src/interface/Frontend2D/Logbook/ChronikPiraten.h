#pragma once
// The chronicle's pirates page: one entry per pirates' island that is strong enough or is a
// captain's meeting point, and one per pirate whose island is gone while the player still has
// a reward against him to collect; the largest fleets first.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Templates/Handles.h"

class CPiratesIsland;

class CPirateListEntry : public CScrollListEntry {
 public:
  std::u16string name;
  uint8_t convoys = 0;
  uint16_t ships = 0;
  int32_t money = 0;
  NLogbook::SDay date;
  int32_t strength = 0;
  uint8_t meetingPoint = 0;
  uint8_t known = 0;
  CStadtHandle town;
  int32_t pirate = -1;
  uint32_t destroyed = 0;
};

class CChronikPiraten : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "CHRONIK_PIRATEN_800x600.screen";
  static constexpr const char* kEntryFile = "PIRATEN_EINTRAG_800x600.screen";
  static constexpr int32_t kTabKey = 187;
  static constexpr const char* kTabCaption = "IDT_CHR_PIRATEN";
  static constexpr uint32_t kListedStrength = 170;
  static constexpr int32_t kPirates = 30;

  CChronikPiraten();
  ~CChronikPiraten() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;

  static bool Qualifies(const CPiratesIsland& island);
  static void FillRecord(CPirateListEntry& record, const CPiratesIsland& island);

 private:
  void ShowEmptyMessage();
  NPlexa::CDrawable* m_entryTemplate = nullptr;
};
