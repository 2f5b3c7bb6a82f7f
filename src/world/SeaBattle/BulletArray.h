#pragma once
// The cannon balls and wood splinters in flight in one sea battle, the battle's coast line and
// the point its positional sounds are measured from, and the ammunition tables the whole sea
// battle reads (launch speeds, gravities, ranges, and the damage percentage of each side).
// Shots enter from the cannon decks and towers (Fire); once a tick every ball flies and what
// meets a ship's collision volume is handed to that ship's hit handler (Update). The array
// grows by the rule of the battle and never past 65,535 balls.

#include <cstdint>
#include <memory>

class CShipLocal;

#include "SeaBattle/Coast/CoastHolder.h"

class MemStream;

// One ball or splinter: phase 0, 1, 2 for round, grape and chain shot (0 for a tower's ball),
// 8..63 for a splinter (its low three bits the animation frame); position and velocity per tick
// as (x, height, y); the side it can hit (2 for a splinter, which hits nothing); the ammunition
// kind (0 splinter, 1 tower ball, 2..4 the ships' kinds); its serial number (0 for splinters).
struct CBullet {
  static constexpr uint32_t kSaveSize = 35;
  static constexpr uint8_t kKinds = 5;
  static constexpr uint8_t kSides = 3;

  uint32_t phase = 0;
  uint32_t ticks = 0;
  float pos[3] = {};
  float vel[3] = {};
  uint8_t side = 0;
  uint8_t kind = 0;
  uint8_t frameTicks = 0;
  uint8_t serial = 0;

  // The side's percentage of the table value of the kind and hit height (h 1 below the deck),
  // 0 for a kind above 4 or a side above 1 (splinters).
  uint32_t HullDamage(uint8_t h) const;
  uint32_t SailDamage(uint8_t h) const;
  uint32_t CrewLoss(uint8_t h) const;
  uint16_t KnockOutChance() const;
  // Where it was a tick ago: pos − vel with the gravity added back to the height.
  void PreviousPoint(float (&out)[3]) const;
  // Samples a trace through a collider takes: the larger horizontal speed, truncated, + 1,
  // at most 4096.
  int32_t SubSteps() const;
  void PointAt(float t, float (&out)[3]) const;
};

// Where the views stand: positional battle sounds are heard relative to it.
struct CSoundAnchor {
  float x = 512, y = 364, zoom = 1.0f;
  void SetAnchor(float ax, float ay, float azoom) {
    x = ax;
    y = ay;
    zoom = azoom;
  }
};

// Process-wide, indexed by ammunition kind 0..4: launch speed and gravity per tick (from the
// battle constants, kind 0 launching at 0), the speed a ball loses over its range, the range
// and its square; and the damage percentage of balls that hit side 0 and side 1.
struct SAmmunitionTables {
  float muzzle[CBullet::kKinds] = {};
  float gravity[CBullet::kKinds] = {};
  float speedLoss[CBullet::kKinds] = {};
  float range[CBullet::kKinds] = {};
  float rangeSquared[CBullet::kKinds] = {};
  uint8_t sideFactor[2] = {100, 100};
};

class CBulletArray {
 public:
  static constexpr uint16_t kFirstCapacity = 96;
  static constexpr uint16_t kGrowBy = 32;
  static constexpr uint16_t kMaxBalls = 65535;

  CBulletArray() = default;
  virtual ~CBulletArray() = default;
  CBulletArray(const CBulletArray&) = delete;
  CBulletArray& operator=(const CBulletArray&) = delete;

  // A new ball at the end, its serial the next one (the serials wrap after 255), its other
  // fields zero; the array grows to 96 records, then by 32. Null once 65,535 balls fly: the
  // shot is dropped.
  CBullet* AddBall();
  // A splinter takes serial 0 and leaves the serials alone.
  CBullet* AddSplinter();
  // The last ball takes the place of the removed one.
  void RemoveBall(uint16_t index);
  CBullet* GetBalls() { return m_pBalls.get(); }
  const CBullet* GetBalls() const { return m_pBalls.get(); }
  uint16_t GetBallCount() const { return m_uCount; }
  uint16_t GetCapacity() const { return m_uCapacity; }
  uint8_t GetNextSerial() const { return m_uNextSerial; }

  CSoundAnchor& GetSoundAnchor() { return m_Anchor; }
  const CSoundAnchor& GetSoundAnchor() const { return m_Anchor; }
  // A shot from one point at another (x, height, y): the launch speed by the distance against
  // the kind's range, the scatter in whole percent from the synchronisation object's generator,
  // the fall timed to arrive at the target's height. A shot without a horizontal distance, or
  // of a kind that reaches nowhere, is dropped.
  void Fire(uint8_t kind, uint8_t side, uint8_t spread, const float (&from)[3], const float (&to)[3]);
  // (count AND 7) + 2 splinters at the ball's place.
  void SpawnSplinters(uint16_t index);
  // Every ball flies one tick: into the water (near the coast or in the open), or into a ship of
  // the side it can hit, whose hit handler decides the rest.
  void Update(const std::unique_ptr<CShipLocal>* ships);

  CCoastHolder& GetCoast() { return m_Coast; }
  const CCoastHolder& GetCoast() const { return m_Coast; }

  // The coast, the ball count, the next serial and the balls.
  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a ball of a kind above 4 or a side above 2, and before allocating
  // for a count the stream cannot hold.
  void Load(MemStream& stream, uint32_t version = 0);

  // Ranges from the constants' launch speeds and gravities; a kind whose speed or gravity is
  // not positive has range 0. Kind 0 (boarding) reaches 0.81 of the longest gun's range.
  static void ComputeRangeTables();
  // The percentages by the game's difficulty: the player's side takes the computer's guns'
  // (KI), the other side the player's (PL, a twentieth more with player attribute 1).
  static void SetSideFactors(uint8_t playerSide);
  static SAmmunitionTables& GetAmmunitionTables();

 private:
  CBullet* Append();
  // One tick of flight; whether the ball is still above the water.
  bool Fly(CBullet& ball) const;

  CSoundAnchor m_Anchor;
  CCoastHolder m_Coast;
  std::unique_ptr<CBullet[]> m_pBalls;
  uint8_t m_uNextSerial = 0;
  uint16_t m_uCount = 0;
  uint16_t m_uCapacity = 0;
};
