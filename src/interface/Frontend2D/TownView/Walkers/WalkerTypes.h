#pragma once
// The walker types and their classes: the route walkers that walk between the town's places
// (types 2-13 and 15), the roaming birds (14), the soldier action classes that only hold
// graphics (16-35) and the land battle's soldiers (36-39, SoldierWalker.h); and the walker
// factory. Every class has its own class-wide list of graphics sets (WalkerClassList).

#include <cstdint>

#include "Frontend2D/TownView/Walkers/Walker.h"

// A walker of the town's streets: people, workers, sailors, guards, dogs and goats. It walks a
// route of the citizen administration cell by cell while its animation code is 2, and pauses
// by its type's rules.
class CRouteWalker : public CWalker {
 public:
  explicit CRouteWalker(uint8_t type) : m_type(type) {}
  ~CRouteWalker() override;
  uint8_t GetType() const override { return m_type; }
  CWalkerGraphicsList* GraphicsList() const override { return WalkerClassList(m_type); }
  void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex) override;
  bool Move() override;
  void OnSequenceEnd(const CWalkerGraphics& set) override;
  // The citizen administration's group of the type counts this walker until its route ends.
  void GiveCountBack();
  bool IsCounted() const { return m_counted; }

 private:
  bool InLandBattle() const;
  uint8_t m_type;
  bool m_counted = false;
};

// A bird over the roofs (type 14): it flies straight in one of eight directions, turns now and
// then, sometimes plays its second animation, and goes when it leaves the map.
class CRoamingWalker : public CWalker {
 public:
  static constexpr uint8_t kType = 14;
  enum EParameter { kBaseHeight = 0, kHeightRange = 1, kExtraThreshold = 2, kCountdownMax = 3, kCountdownRange = 4 };
  uint8_t GetType() const override { return kType; }
  CWalkerGraphicsList* GraphicsList() const override { return WalkerClassList(kType); }
  void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex) override;
  bool Move() override;
  void OnSequenceEnd(const CWalkerGraphics& set) override;
  // Five values per set.
  bool ReadClassParameters(CLetReader& in) override;
};

// A soldier action class (types 16-35): the graphics of one action of one soldier type.
class CSoldierActionWalker : public CWalker {
 public:
  explicit CSoldierActionWalker(uint8_t type) : m_type(type) {}
  uint8_t GetType() const override { return m_type; }
  bool IsSoldierClass() const override { return true; }
  CWalkerGraphicsList* GraphicsList() const override { return WalkerClassList(m_type); }
  void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex) override;
  bool Move() override;
  // The action (animation number) and start code of a position in its block of five.
  static uint8_t ActionOf(uint8_t type);
  static uint8_t StartCodeOf(uint8_t type);

 private:
  uint8_t m_type;
};

// A new walker of a type, or null (0, 1, 10 and above 39).
CWalker* CreateWalker(uint8_t type);
