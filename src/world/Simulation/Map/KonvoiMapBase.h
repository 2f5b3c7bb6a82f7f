#pragma once
// The map side of a convoy: a moving object of the sea chart that also keeps an order town
// (the home or guard town of a military or buccaneer convoy), a target mask that says whom a
// computer convoy attacks, and the trip counter of a treasure fleet's tour. Beside it stand
// the choices computer convoys make on the chart: which town a military convoy guards,
// patrols or attacks, where pirates lurk, where a convoy leaves the chart, whether a town is
// worth an attack, and whether another convoy is coming closer. Every random choice draws
// from the world's generator.

#include <cstdint>

#include "Simulation/Map/MoveableMapObject.h"

class CKonvoiMapBase : public CMoveableMapObject {
 public:
  // Target mask: bit n (0..5) attacks convoys of nation byte n (4 pirates, 5 the player),
  // bit 6 the destination town on arrival; bits 7..10 mark the enemies of a strong nation.
  static constexpr uint16_t kAttackPirates = 0x10;
  static constexpr uint16_t kAttackPlayer = 0x20;
  static constexpr uint16_t kAttackTown = 0x40;
  static constexpr int kStrongShift = 7;
  // The mask of a pirate convoy without island: everybody.
  static constexpr uint16_t kAttackAll = 0xFFFF;
  // The top and right edges of the chart, where convoys come and go.
  static constexpr int16_t kTopEdgeX = 2600;
  static constexpr int16_t kRightEdgeX = 4861;
  static constexpr int16_t kRightEdgeLowestY = 3000;
  // Pirates raid a town at most once in this many ticks, world-wide.
  static constexpr uint32_t kRaidInterval = 5120;

  CStadtHandle GetOrderTown() const { return m_hOrderTown; }
  void SetOrderTown(CStadtHandle town) { m_hOrderTown = town; }
  uint16_t GetTargetMask() const { return m_nTargetMask; }
  void SetTargetMask(uint16_t mask) { m_nTargetMask = mask; }
  uint16_t GetTripCount() const { return m_nTripCount; }
  void SetTripCount(uint16_t count) { m_nTripCount = count; }

  // Bit 6 set when a convoy of the nation, with these cannons and sailors, should attack the
  // town (a large town of an enemy it can overpower); cleared otherwise.
  void DecideTownAttack(CStadtHandle town, int32_t cannons, int32_t crew, uint8_t nation);
  // Bit 6 set when pirates with these cannons may raid the town now; cleared otherwise.
  void DecideRaidTown(CStadtHandle town, int32_t cannons);
  bool IsAtMapEdge() const;
  // Whether the other object comes closer: it has no course, or 16 ticks ahead it is nearer.
  bool IsApproaching(const CMoveableMapObject& other) const;
  // A military convoy of the nation whose order town is gone or foreign gets a new one.
  void EnsureOrderTown(uint8_t nation);
  // The next town of a treasure fleet's tour through the nation's towns after the current
  // one; the unset handle when the tour is over.
  CStadtHandle NextNationTown(CStadtHandle current, uint8_t nation);

  void Save(MemStream& stream);
  // An order town of another handle type reads as the unset town.
  void Load(MemStream& stream, uint32_t version);

 private:
  CStadtHandle m_hOrderTown;
  uint16_t m_nTargetMask = 0;
  uint16_t m_nTripCount = 0;
};

// Positions: a sea position near p (a convoy leaving a town), an exit on the top or right
// edge of the chart seen from p, and where pirates lurk on the routes of a town's nation (the
// town is given in and the town picked for it given back; unset when none).
CMapPos RandomFreeSeaPosNear(CMapPos p);
CMapPos RandomMapEdgePos(CMapPos p);
CMapPos RandomSeaPosOnNationRoute(CStadtHandle& town);
// p itself on a water cell, else the nearest water (unchanged without navigation data).
CMapPos MoveOntoSea(CMapPos p);

// Towns for computer convoys.
CStadtHandle PickTownForMilitaryConvoy(uint8_t nation);
CStadtHandle PickEnemyTownForNation(uint8_t nation);
CStadtHandle PickPatrolTown(CStadtHandle current);
// A town of the enemy nation (mask bits 0..3) with the fewest military convoys per town.
CStadtHandle PickTownOfWeakestEnemy(uint16_t mask);
CStadtHandle PickNationStartTown(uint8_t nation);

// A town's number 0..59 in the world's table of towns by number; -1 when it has none.
int32_t GetTownNumber(CStadtHandle town);
