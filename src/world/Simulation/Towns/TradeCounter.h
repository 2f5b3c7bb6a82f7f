#pragma once
// The human player's trade counter and building licence in one town. The counter grows with
// the player's trade there and is capped by a limit that rises with the game's difficulty and
// with every licence the player holds; once it reaches the limit the player may buy the town's
// building licence. A held licence reads the limit. Buying or selling a licence rescales every
// town's counter to the new limit, so each keeps its share.

#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CStadtGebaeude;

class CTradeCounter {
 public:
  // Why a licence cannot be bought.
  enum : uint8_t { kCanBuy = 0, kTooExpensive = 1, kCounterLow = 2, kHeld = 3, kNoPlayer = 255 };

  bool HoldsLicence() const { return m_uLicence != 0; }
  // The stored value, without the rule for a held licence.
  CFixed16 GetStoredValue() const { return CFixed16::FromRaw(m_iValue); }

  // (difficulty + 1) × (2 × licences + 3), 0 without a human player.
  CFixed16 GetLimit() const;
  CFixed16 GetValue() const;
  void Alter(CFixed16 delta);
  // (4 − reputation level) × L × (L + 10) × 1000 gold, at least 1; −1 without a player.
  int32_t GetLicencePrice(uint8_t nation) const;
  uint8_t CanBuyLicence(uint8_t nation) const;
  // A price of 0 grants the licence whatever the counter says.
  void BuyLicence(int32_t price, uint8_t nation);
  // The licence goes back: the player's office in the town passes to the town's merchant.
  void SellLicence(CStadtHandle town, int32_t price);
  // What the town pays for all the player's buildings in it.
  int32_t GetSellBackValue(const CStadtGebaeude& town) const;

  // The number of towns whose licence the player holds, and the limit under a difficulty level.
  static uint8_t CountLicences();
  static CFixed16 GetLimitAt(uint8_t level);

  // u8 licence held, then the value (4 bytes).
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

 private:
  // Every town's counter keeps its share of the limit when the limit changes.
  static void RescaleAll(CFixed16 oldLimit, CFixed16 newLimit);

  int32_t m_iValue = 0;
  uint8_t m_uLicence = 0;
};
