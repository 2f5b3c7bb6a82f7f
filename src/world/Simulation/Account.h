#pragma once
// A trader's money account, and the one balance sheet of the game. Every change of a
// trader's money is booked here under one of 13 categories; the money saturates at ±2 billion.
// Only the human player's account is active: the accounts of the computer traders are set
// once and ignore every booking. An active account also feeds the balance sheet: the amounts
// of each category over a ring of 11 daily periods, the sum of the bookings deferred to the
// end of the day, the player's battle statistics and the bounties of the pirates' islands.

#include <array>
#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

// The balance sheet, saved with the active account.
struct SBalanceSheet {
  static constexpr int kCategories = 13;
  static constexpr int kPeriods = 11;
  static constexpr int kIslands = 30;

  std::array<std::array<int32_t, kPeriods>, kCategories> cells{};
  uint8_t currentPeriod = 0;
  int32_t deferred = 0;
  uint16_t piratesDefeated = 0;
  uint16_t islandsTaken = 0;
  uint16_t shipsCaptured = 0;
  uint16_t shipsPlundered = 0;
  uint16_t shipsSunk = 0;
  uint16_t warshipsDefeated = 0;
  std::array<int32_t, kIslands> bounties{};
  int32_t duelsWon = 0;
  int32_t duelsLost = 0;
};

class CAccount {
 public:
  // Categories of the balance sheet.
  enum ECategory : uint8_t {
    kOfficeCosts = 0,  // the offices' running costs (deferred)
    kWages = 1,        // the offices' workers (deferred)
    kSailors = 2,
    kCaptains = 3,
    kShipUpkeep = 4,
    kShipsAndBuildings = 5,
    kPurchases = 6,
    kSales = 7,
    kRent = 8,  // the residents of the offices' houses (deferred)
    kScripts = 9,
    kBounties = 10,
    kCardGame = 11,
    kOther = 12,
  };
  static constexpr int32_t kMoneyLimit = 2000000000;
  static constexpr const char* kSource = "Simulation/haendlerumsatz";
  // An active byte other than 0 and 1, and a current period beyond the ring.
  enum : int32_t { kLineBadActive = 140, kLineBadPeriod = 141 };

  int32_t GetMoney() const { return m_iMoney; }
  bool IsActive() const { return m_uActive != 0; }

  // Sets money and the active switch; an active account also clears the balance sheet.
  void Init(int32_t money, bool active);
  // Into the money at once (saturating) and into the sheet's cell of the current period.
  void Book(int32_t amount, uint8_t category);
  // Into the sheet's cell and the deferred sum; the money follows when the period closes.
  void BookDeferred(int32_t amount, uint8_t category);
  // Moves on to the next period, clears it and settles the deferred sum into the money.
  void ClosePeriod();
  // The balance page's columns: the last days of a category and its forecast.
  int32_t GetLastDays(uint8_t category) const;
  int32_t GetForecast(uint8_t category) const;

  // Battle statistics; nothing (0) for an account that is not active.
  void AddShipsCaptured(uint8_t n);
  void AddShipsPlundered(uint8_t n);
  void AddShipsSunk(uint8_t n);
  void AddPirateDefeated();
  void AddWarshipDefeated();
  void AddIslandTaken();
  void AddDuel(bool won);
  int32_t GetDuelsWon() const;
  int32_t GetDuelsLost() const;
  uint16_t GetIslandsTaken() const;
  uint16_t GetShipsCaptured() const;
  uint16_t GetShipsPlundered() const;
  uint16_t GetShipsSunk() const;
  // Bounties per pirates' island number: added while the island exists, paid to category 10.
  void AddBounty(CIslandHandle island, int32_t amount);
  void PayBounty(uint32_t number);
  int32_t GetBounty(uint32_t number) const;

  // The game's balance sheet.
  static SBalanceSheet& GetSheet();

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  int32_t m_iMoney = 0;
  uint8_t m_uActive = 0;
};
