#pragma once
// The street network of a town: straight segments on the house map, each along one of four
// axes of the staggered grid (a column, a line of equal v, a row, a line of equal u), that
// raise the street count of the cells they cover. Streets are traced from a gate towards a
// district that has filled up or a new building of a founded town; when buildings change the
// map, the network is checked again, cut back, bridged round obstacles and merged where
// segments overlap. The street counts of the map always equal what the segments kept mark.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/HouseMap.h"

class ITownView;

class CStreetSystem {
 public:
  static constexpr const char* kSource = "Simulation/Towns/StreetSystem";
  enum : int32_t { kLineNoSegments = 891 };
  static constexpr uint32_t kMaxSegments = 0xFFFF;
  static constexpr uint32_t kGrowStep = 64;
  static constexpr uint32_t kMinCapacity = 32;
  // Codes (bit masks) that block a new street, an existing one or a detour, and that let a
  // loose end connect.
  static constexpr uint16_t kTraceBlocked = 0xEEAA;
  static constexpr uint16_t kCheckBlocked = 0xFBAA;
  static constexpr uint16_t kConnectOpen = 0x55;

  struct SSegment {
    uint8_t row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    uint8_t flags = 0;
    uint8_t GetAxis() const { return flags & 3; }
    int32_t First() const { return CHouseMap::IndexOf(row1, column1); }
    int32_t Second() const { return CHouseMap::IndexOf(row2, column2); }
    friend bool operator==(const SSegment&, const SSegment&) = default;
  };

  // The segment from a to b, normalised (the axis, the first end the smaller); a pair on no
  // common line collapses onto b.
  static SSegment Normalise(int32_t a, int32_t b, uint8_t axis = 0);
  static bool IsValid(const SSegment& segment);
  // One step along each of the eight directions, by the parity of the cell.
  static int32_t Step(int32_t cell, int32_t direction);

  // Adds a valid segment between two cells and marks it; false when it is not kept.
  bool AddSegment(CHouseMap& map, int32_t a, int32_t b);
  bool AddSegmentUnmarked(int32_t a, int32_t b);
  void Mark(CHouseMap& map, const SSegment& segment) const;
  void Unmark(CHouseMap& map, const SSegment& segment) const;
  // Traces a street; gives the cell it reached.
  int32_t BuildStreet(CHouseMap& map, int32_t from, int32_t to);
  // A street from the nearer gate to the cell; true when one was traced.
  bool ExtendTo(CHouseMap& map, uint8_t row, uint8_t column);
  void ConnectToStreets(CHouseMap& map, int32_t cell, bool flag);
  // The check after the map's streets changed (its change flag for the streets).
  void Validate(CHouseMap& map);
  void ShowAll(ITownView& view) const;
  void Show(ITownView& view, const SSegment& segment) const;

  const std::vector<SSegment>& GetSegments() const { return m_Segments; }
  uint32_t GetCapacity() const { return m_uCapacity; }
  void Clear();

  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

 private:
  // The cells from the first end to the second in steps of the axis.
  static std::vector<int32_t> Positions(const SSegment& segment);
  template <class F>
  static void ForEachMarkedCell(const SSegment& segment, F&& f);
  static bool Blocked(const CHouseMap& map, int32_t cell, uint16_t codes);
  bool Append(const SSegment& segment);
  void RemoveAt(size_t index);
  // The checks of one segment: 0 gone, 1 check again, 2 intact.
  int32_t Check(CHouseMap& map);
  void TraceDetour(CHouseMap& map, int32_t start, uint8_t axis);
  bool MergeDetourSegment(CHouseMap& map, SSegment& segment);
  static bool SameLine(const SSegment& a, const SSegment& b);
  static bool Overlaps(const SSegment& a, const SSegment& b);

  std::vector<SSegment> m_Segments;
  uint32_t m_uCapacity = 0;
  // The index of the segment the check works on, kept right while segments are removed.
  size_t m_Checking = SIZE_MAX;
};
