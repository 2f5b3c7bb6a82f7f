#pragma once
// The shoals of an arena: up to 8 rocks in shallow water, at least 150 units apart, placed when
// the arena is set up and saved with the battle; and the battle's collision pass over them and
// the ships: ships steer around each other and around the shoals, touching hulls are pushed
// apart, turned and trade momentum, and a hull with a draught scrapes a shoal it sails over.
// Boarding at contact and the shoal's damage are the fighting's (NShipDamage).

#include <cstdint>
#include <memory>

class CShipLocal;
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

  // The tick's pass over the 15 slots; it stops at the first free slot or tower.
  void Collide(const std::unique_ptr<CShipLocal>* slots) const;
  // Whether the two hull outlines cross; when they do the contact is resolved (a lower slot
  // first, both ships above state 3).
  static bool Contact(CShipLocal& a, CShipLocal& b);

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a count above 8.
  void Load(MemStream& stream);

 private:
  float m_aPos[kMax][2] = {};
  uint8_t m_uCount = 0;
};
