#pragma once
// The shoals of an arena: up to 8 rocks in shallow water, at least 150 units apart, placed when
// the arena is set up and saved with the battle. The collision pass over them belongs to the
// ships that sail.

#include <cstdint>

class MemStream;

class CArenaShoals {
 public:
  static constexpr uint8_t kMax = 8;
  static constexpr float kSpacingSq = 22500.0f;

  // False when 8 shoals stand or another lies closer than 150 units; otherwise appends it.
  bool Place(float x, float y);
  uint8_t GetCount() const { return m_uCount; }
  float GetX(uint8_t i) const { return m_aPos[i % kMax][0]; }
  float GetY(uint8_t i) const { return m_aPos[i % kMax][1]; }

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a count above 8.
  void Load(MemStream& stream);

 private:
  float m_aPos[kMax][2] = {};
  uint8_t m_uCount = 0;
};
