#pragma once
// The town definition table: one record per built-in town name, read from "Data/staedte.ini"
// (the section of each town is its name): town number, nation, region and mini-region, the
// sides the sea and the ships lie on, the seat kind, and up to five goods the place produces
// with the number of enterprises of each that a new game gives it. Town creation makes one,
// reads it and frees it; the screens that show the towns read it the same way.

#include <cstdint>
#include <vector>

class CStadtTabelle {
 public:
  static constexpr const char* kDataFile = "Data/staedte.ini";
  static constexpr uint8_t kGoodsEntries = 5;
  static constexpr uint8_t kNone = 255;
  enum ESeat : uint8_t { kOrdinary = 0, kGovernorSeat = 1, kViceroySeat = 2 };

  struct SRecord {
    uint32_t region = 4;
    uint32_t miniRegion = 8;
    uint8_t goods[kGoodsEntries] = {kNone, kNone, kNone, kNone, kNone};
    uint8_t enterprises[kGoodsEntries] = {};
    uint8_t townNumber = kNone;
    uint8_t nation = kNone;
    uint8_t seaSide = kNone;
    uint8_t shipSide = kNone;
    uint8_t seat = kOrdinary;
  };

  // Reads a record for every built-in town name, replacing what the table held; a missing
  // file or key gives the defaults.
  void Load();
  void Free() { m_Records.clear(); }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Records.size()); }

  // By table index; an index at or beyond the count gives the default named.
  uint8_t GetGoods(uint32_t index, uint32_t entry) const;  // 20
  uint8_t GetEnterpriseCount(uint32_t index, uint32_t entry) const;  // 0
  // One more enterprise of the entry (at most 255); nothing out of range.
  void AddEnterprise(uint32_t index, uint32_t entry);
  uint8_t GetTownNumber(uint32_t index) const { return Field(index, &SRecord::townNumber, kNone); }
  uint8_t GetNation(uint32_t index) const { return Field(index, &SRecord::nation, kNone); }
  uint8_t GetSeaSide(uint32_t index) const { return Field(index, &SRecord::seaSide, kNone); }
  uint8_t GetShipSide(uint32_t index) const { return Field(index, &SRecord::shipSide, kNone); }
  uint32_t GetRegion(uint32_t index) const { return Field(index, &SRecord::region, 4u); }
  uint32_t GetMiniRegion(uint32_t index) const { return Field(index, &SRecord::miniRegion, 8u); }
  bool IsGovernorSeat(uint32_t index) const { return Field(index, &SRecord::seat, kNone) == kGovernorSeat; }
  bool IsViceroySeat(uint32_t index) const { return Field(index, &SRecord::seat, kNone) == kViceroySeat; }
  // The goods mask of the record: bit g for every producible goods g it names.
  uint16_t GetGoodsMask(uint32_t index) const;

 private:
  const SRecord* Record(uint32_t index) const { return index < m_Records.size() ? &m_Records[index] : nullptr; }
  template <class T>
  T Field(uint32_t index, T SRecord::*field, T otherwise) const {
    const SRecord* r = Record(index);
    return r ? r->*field : otherwise;
  }
  std::vector<SRecord> m_Records;
};

// The nation of a name in the data files: leading blanks skipped, then the first of
// "England", "Frankreich", "Holland", "Spanien" the text begins with (ASCII letters without
// regard to case, the text may go on); 255 when none matches.
uint8_t ParseNationName(const char* text);

// The towns' sea and ship sides for the house maps' default plots, by town number.
class ITownDefinitions;
ITownDefinitions& TownDefinitionsFromTable();
