#pragma once
// One building of a town or a pirates' island: a record of the house table of its place,
// addressed by a CHouseHandle (type 14). It knows its type, owning trading office and owner
// class, its construction time, its anchor cell on the house map and a small number whose
// meaning depends on the type (the houses of a farm, a tower's site, a drawing variant). The
// houses of one farm form a ring through their links: the main house counts the farm's houses,
// its fields have the number 0.
//
// Records live by value in the table, which moves them when it grows: keep handles, not
// pointers, across anything that adds a house.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CHouseList;
class CStadtGebaeude;
class ITownView;

class CHouse {
 public:
  static constexpr const char* kSource = "Simulation/Towns/House";
  enum : int32_t { kLineBadInUse = 135 };
  // Owner classes.
  enum : uint8_t { kNoOffice = 0, kComputerOffice = 1, kPlayerOffice = 2 };
  static constexpr uint8_t kBuiltBit = 0x80;
  static constexpr uint8_t kProgressShownBit = 0x40;
  static constexpr uint32_t kTicksPerDay = 256;
  // The days between two steps of a residential house's level; 1 until the human player's
  // trader is made, then 20 (so a new world's houses reach their levels at once).
  static uint8_t GetLevelDelay();
  static void SetLevelDelay(uint8_t days);

  // What the house table needs of its records.
  bool IsPresent() const { return (m_uKind & 1) != 0; }
  void SetPresent(bool present) { m_uKind = static_cast<uint8_t>((m_uKind & ~1) | (present ? 1 : 0)); }
  CHouseHandle GetHandle() const { return m_Handle; }
  void SetHandle(CHouseHandle handle) { m_Handle = handle; }

  // A new house: owner class from its office, built at once when its type takes no days.
  void Init(CKontorHandle office, uint8_t type, uint8_t row, uint8_t column, uint8_t number);

  uint8_t GetType() const { return static_cast<uint8_t>(m_uKind >> 3); }
  uint8_t GetOwnerClass() const { return static_cast<uint8_t>((m_uKind >> 1) & 3); }
  uint8_t GetKind() const { return m_uKind; }
  uint8_t GetState() const { return m_uState; }
  uint8_t GetNumber() const { return static_cast<uint8_t>(m_uState & 0x3F); }
  void SetNumber(uint8_t number) { m_uState = static_cast<uint8_t>((m_uState & 0xC0) | (number & 0x3F)); }
  bool IsBuilt() const { return (m_uState & kBuiltBit) != 0; }
  // Built with the completion time cleared (a new town's houses).
  void Complete();
  uint8_t GetRow() const { return m_uRow; }
  uint8_t GetColumn() const { return m_uColumn; }
  CKontorHandle GetOffice() const { return m_Office; }
  CHouseHandle GetLink() const { return m_Link; }
  void SetLink(CHouseHandle link) { m_Link = link; }
  uint32_t GetDue() const { return m_uDue; }
  bool IsFarmField() const;
  // The tower slot of a cannon tower (its number without the style).
  uint8_t GetTowerSlot() const { return static_cast<uint8_t>(GetNumber() & 15); }

  // Finished when its time has come: false while under way or already built; true for a
  // finished house without office (the caller marks a public building open).
  bool CheckFinished(bool showProgress, CStadtHandle town);
  uint32_t GetDaysLeft() const;
  // The number minus 1; elapsed and total construction ticks.
  int32_t GetProgress(uint32_t& elapsed, uint32_t& total) const;
  // A residential house's step towards a level; its completion time's low byte is its timer.
  void StepLevel(uint8_t level, bool redraw, CStadtHandle town);

  // Drawing in the town view (only when the view shows the town).
  void Draw(ITownView& view) const;
  void DrawFields(ITownView& view) const;
  void DrawFruitFields(ITownView& view) const;
  void ShowMark(CStadtHandle town, uint8_t percent) const;
  void Highlight(CStadtHandle town) const;

  // Two 6 × 6 footprints side by side.
  bool IsAdjacent(const CHouse& other) const { return IsAdjacentTo(other.m_uRow, other.m_uColumn); }
  bool IsAdjacentTo(uint8_t row, uint8_t column) const;

  // Farms, on the house table that holds the ring. JoinFarm: this new farm house becomes a
  // field of the other house's farm when that farm has room and lies beside it.
  bool JoinFarm(CHouseList& list, CHouseHandle other);
  // The farm's main house for a built field, else this house.
  CHouseHandle GetFarmMain(const CHouseList& list) const;
  // Which of a computer farm's houses to give up: a loose field first.
  CHouseHandle ChooseFieldToRemove(const CHouseList& list) const;
  // Leaves the town view and the farm ring, and frees the record in the table.
  void LeaveFarm(CHouseList& list, CStadtHandle town);
  // Hands the house (a farm with its ring) to another office of the town; with workers, the
  // new office takes the residents and workers the old one loses. False when it cannot.
  bool TransferTo(CHouseList& list, CStadtGebaeude& town, CKontorHandle office, bool moveWorkers);

  // Tower sites.
  void SetTowerSite(uint8_t row, uint8_t column, uint8_t site);
  void SetTowerPosition(uint8_t row, uint8_t column);
  void RestartTower();
  // A tower still waiting for its materials: its completion moved to a later time.
  void PostponeTower(uint32_t due) {
    if (!IsBuilt()) m_uDue = due;
  }

  // 21 bytes in use, 5 free.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  friend class CHouseList;
  void SetDue(uint32_t due) { m_uDue = due; }
  void SetBuiltBits(uint8_t bits) { m_uState = static_cast<uint8_t>((m_uState & 0x3F) | (bits & 0xC0)); }
  void SetOffice(CKontorHandle office, uint8_t ownerClass) {
    m_Office = office;
    m_uKind = static_cast<uint8_t>((m_uKind & 0xF9) | ((ownerClass & 3) << 1));
  }
  void SetType(uint8_t type) { m_uKind = static_cast<uint8_t>((m_uKind & 7) | (type << 3)); }
  uint16_t DrawVariant() const;

  CHouseHandle m_Handle;
  CHouseHandle m_Link;
  CKontorHandle m_Office;
  uint32_t m_uDue = 0;
  uint8_t m_uKind = 0;
  uint8_t m_uState = 0;
  uint8_t m_uRow = 255;
  uint8_t m_uColumn = 255;
};

// The owner class of an office: 2 the human player's, 1 another trader's, 0 none.
uint8_t OwnerClassOf(CKontorHandle office);
