#pragma once
// The one world object: the world's random generator, the four nations, the towns by town
// number, the game clock with its calendar and the tables of the world's objects. Its tick
// advances the clock by one tick and runs everything that lives on game time. It writes and
// reads its section of a save game.

#include <array>
#include <cstdint>

#include "Simulation/EventSource.h"
#include "Simulation/Fixed.h"
#include "Simulation/Random.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/WorldTable.h"

class CNation;

// A calendar date: no leap years.
struct SDate {
  uint16_t year = 0;
  uint8_t day = 1;    // 1..31
  uint8_t month = 1;  // 1..12
  friend bool operator==(const SDate&, const SDate&) = default;
};

class CWelt {
 public:
  static constexpr uint32_t kTicksPerDay = 256;
  static constexpr uint32_t kDaysPerYear = 365;
  static constexpr uint32_t kTicksPerYear = kTicksPerDay * kDaysPerYear;
  static constexpr uint32_t kTownNumbers = 60;
  static constexpr uint32_t kNationCount = 4;
  // The unset travel time: 255 days.
  static constexpr int32_t kNoTravelTime = 0xFF0000;
  // Between the groups of a save game's sections.
  static constexpr uint8_t kSeparator = 123;

  CWelt();
  ~CWelt();
  CWelt(const CWelt&) = delete;
  CWelt& operator=(const CWelt&) = delete;

  // Empties the world before a new game or a load: clock 0, no towns by number, no nations,
  // every table emptied. The date keeps its value until the next SetTime.
  void Reset();
  // Reset, then the four nations 0 to 3.
  void NewWorld();
  // Deletes the four nations (also when the subsystem that makes them goes away).
  void DeleteNations();

  CRandom& GetRandom() { return m_Random; }
  // The mission-event filters on the world itself.
  CEventSource& GetEventSource() { return m_EventSource; }
  // Nation 0..3; null for another index, and between a reset and the nations' creation.
  CNation* GetNation(uint32_t index) const { return index < kNationCount ? m_apNations[index] : nullptr; }
  // Sets the relation byte between two different nations on both sides. A change of the
  // relation is told (chronicle and message), a peace checks the player's letters of marque,
  // and a nation left at war with nobody forgets the towns it lost.
  void SetNationRelation(uint8_t a, uint8_t b, uint8_t relation);

  // The clock: ticks since day 0 of year 0; 256 ticks a day, 365 days a year.
  uint32_t GetGameTime() const { return m_uGameTime; }
  uint16_t GetDayOfYear() const { return m_uDayOfYear; }
  const SDate& GetDate() const { return m_Date; }
  // Sets the game time with its date and day of year.
  void SetTime(uint32_t ticks);
  static SDate CalcDate(uint32_t ticks);
  // The first tick of a date. A day of 0 or 1, or one beyond the month's length, counts as
  // the first of the month; a month above 12 counts as the start of the next year.
  static uint32_t DateToTicks(uint32_t day, uint32_t month, uint32_t year);
  // A byte of the world's save record that nothing else uses; kept as read.
  uint8_t GetReservedByte() const { return m_uReserved; }
  void SetReservedByte(uint8_t value) { m_uReserved = value; }

  // Towns by number 0..59: a number is filled once; the unset handle when it is empty.
  void SetTownByNumber(CStadtHandle town, uint8_t number);
  CStadtHandle GetTownByNumber(uint32_t number) const;

  // One world tick.
  void Tick();
  // Removes from the towns of the day a captain for hire whose trader is gone.
  void DailyTownCheck();
  // Keeps up to five pirate NPCs in the smallest towns for a player of rank 2 or more, and
  // its own event (every 30 days) scheduled. Periodic: the regular run, which may move free
  // pirates; otherwise missing pirates are made.
  void UpdatePlayerPirates(bool periodic);
  // The number of governor's seats.
  uint8_t CountMarkedTowns() const;

  // False while no game is set up (game time 0) and while a battle forbids saving.
  bool CanSaveGame() const;
  // Changes the difficulty level: each town's trade counter keeps its share of its limit.
  void SetLevel(uint8_t level);

  // The world's object tables (see WorldTable.h for who makes them).
  TWorldTable<CStadtHandle>& Towns() { return m_Towns; }
  TWorldTable<CConvoyHandle>& Convoys() { return m_Convoys; }
  TWorldTable<CSchiffHandle>& Ships() { return m_Ships; }
  TWorldTable<CHaendlerHandle>& Traders() { return m_Traders; }
  TWorldTable<CKontorHandle>& Kontors() { return m_Kontors; }
  TWorldTable<CCaptainHandle>& Captains() { return m_Captains; }
  TWorldTable<CBattleHandle>& Battles() { return m_Battles; }
  TWorldTable<CSeaMarkerHandle>& SeaMarkers() { return m_SeaMarkers; }
  // The storms: stepped by the world, emptied with the game (not by the world's reset) and
  // saved by it.
  TWorldTable<CUnwetterHandle>& Storms() { return m_Storms; }
  // The pirates' islands: emptied and saved with the game, like the storms.
  TWorldTable<CIslandHandle>& Islands() { return m_Islands; }

  // The world section of a save game: the world's own fields, the nations and the tables in
  // their fixed order with separators. Loading resets the world first, takes the save's
  // version and throws CLoadExeption at the first inconsistency; the world then holds what
  // was read up to there, and the caller clears the game.
  static constexpr const char* kSource = "Simulation/welt";
  enum : int32_t { kLineFirstSeparator = 206, kLineSecondSeparator = 242, kLineLastSeparator = 269 };
  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  void DailyStep();

  CRandom m_Random;
  CEventSource m_EventSource;
  std::array<CNation*, kNationCount> m_apNations{};
  std::array<CStadtHandle, kTownNumbers> m_aTownsByNumber{};
  uint32_t m_uGameTime = 0;
  uint16_t m_uDayOfYear = 0;
  SDate m_Date;
  uint8_t m_uReserved = 0;

  TWorldTable<CStadtHandle> m_Towns;
  TWorldTable<CConvoyHandle> m_Convoys;
  TWorldTable<CSchiffHandle> m_Ships;
  TWorldTable<CHaendlerHandle> m_Traders;
  TWorldTable<CKontorHandle> m_Kontors;
  TWorldTable<CCaptainHandle> m_Captains;
  TWorldTable<CBattleHandle> m_Battles;
  TWorldTable<CSeaMarkerHandle> m_SeaMarkers;
  TWorldTable<CUnwetterHandle> m_Storms;
  TWorldTable<CIslandHandle> m_Islands;
};

// The world, constructed on first use (at the latest during static initialisation).
CWelt& GetWelt();

// Hands the giving trader's office in the town to the receiving trader (whose office there,
// made when it has none, takes over its goods, enterprises and buildings); nothing unless
// both traders and the town exist and the giving trader has an office there.
void TransferKontor(CHaendlerHandle giving, CStadtHandle town, CHaendlerHandle receiving);
// False for a handle that names no trader; otherwise whether its cash reaches the amount.
bool CanTraderAfford(CHaendlerHandle trader, int32_t amount);

// The town at entry `number` of the sea chart's town-number list: the first town in table
// order that stands at that position; the unset handle when there is none.
CStadtHandle GetTownHandleByNumber(uint8_t number);
CStadtHandle GetTownHandleAtPos(int16_t x, int16_t y);

// Travel time in days (16.16, with one half added so that truncating rounds) between two
// towns for a convoy; 255 days when a town does not exist.
CFixed16 CalcTravelTime(CStadtHandle from, CStadtHandle to, CConvoyHandle convoy);
// The convoy's part of its travel times (its speed × 39; the standard speed's for no convoy
// or one that does not move), for a caller that times many trips of one convoy in a row
// without reading its ships each time; CalcTravelTimeAtSpeed then gives CalcTravelTime's value.
int64_t TravelSpeedTerm(CConvoyHandle convoy);
CFixed16 CalcTravelTimeAtSpeed(CStadtHandle from, CStadtHandle to, int64_t speedTerm);
// Travel time (16.16 days) along the sea route between two positions at a speed.
uint32_t CalcTravelTimeBetweenPositions(int16_t fromX, int16_t fromY, int16_t toX, int16_t toY, uint32_t speed);

// The named sea region (48, 8 across) and compass region (12, 4 across) of a position.
struct SMapRegion {
  int32_t region;
  int32_t directionRegion;
  friend bool operator==(const SMapRegion&, const SMapRegion&) = default;
};
SMapRegion GetMapPosDescrIdx(int16_t x, int16_t y);
