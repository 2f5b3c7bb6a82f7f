#pragma once
// The berths of a harbour scene: up to 256 places, each holding at most one shown ship, given
// out by a priority kind. A ship that finds no berth is shown without one.

#include <cstdint>

class CBerthTable {
 public:
  static constexpr int32_t kBerths = 256;
  static constexpr int32_t kFree = -1;
  struct SPlace {
    int32_t x = 0, y = 0;
  };

  CBerthTable() { Clear(); }

  // Every berth free, none in use; the places and the direction stay.
  void Clear();
  // Clear, then the first n places in use (n taken within 0..256).
  void Init(int32_t n, const SPlace* places);
  void SetDirection(int32_t d) { m_iDirection = d; }
  // The heading of every berth in radians (the direction counts eighths of a turn).
  float GetHeading() const;

  // The berth the ship takes, -1 when none: the one freed last when it is free, else the first
  // free one in use, else (kinds 1..5) the first whose ship has a lower kind.
  int32_t Insert(int32_t id, int32_t kind);
  // Frees the ship's berth; its index, or the count in use when the ship has none.
  int32_t Remove(int32_t id);
  int32_t Find(int32_t id) const;

  int32_t GetCount() const { return m_iCount; }
  const SPlace& GetPlace(int32_t berth) const { return m_aBerths[berth & 255]; }
  int32_t GetKey(int32_t berth) const { return m_aiKey[berth & 255]; }
  int32_t GetKind(int32_t berth) const { return m_aiKind[berth & 255]; }

 private:
  void Take(int32_t berth, int32_t id, int32_t kind);

  SPlace m_aBerths[kBerths];
  int32_t m_aiKey[kBerths];
  int32_t m_aiKind[kBerths];
  int32_t m_iCount = 0;
  int32_t m_iLastFreed = 0;
  int32_t m_iDirection = 0;
};
