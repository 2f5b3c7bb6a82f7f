#pragma once
// Watchers of the world's money and market trades, for the tests that check a running world.
// The game leaves them unset; an unset watcher costs one test of an empty std::function at
// each booking or trade, and nothing is gathered for it.

#include <cstdint>
#include <functional>

#include "Simulation/Templates/Handles.h"

class CAccount;

// One change of an account: a booking, a deferred booking or the close of the period, with
// the money before and after it as the account applied it (an account that is not active
// books nothing: after = before).
struct SAccountBooking {
  enum EKind : uint8_t { kBook, kDeferred, kClose };
  const CAccount* account = nullptr;
  EKind kind = kBook;
  uint8_t category = 0;
  int32_t amount = 0;  // as asked; for a close, the deferred sum settled
  int32_t moneyBefore = 0;
  int32_t moneyAfter = 0;
};

// A market trade of one goods between a town and a convoy or a trading office. `purchase`:
// the town sells. The trader is the one who pays or is paid (unset when nobody books).
struct SMarketTrade {
  CStadtHandle town;
  CConvoyHandle convoy;
  CKontorHandle office;
  CHaendlerHandle trader;
  uint8_t goods = 0;
  bool purchase = false;
  // Filled for the second call only: whole units, internal units and the gold booked.
  int32_t units = 0;
  int64_t amount = 0;
  int32_t price = 0;
};

struct SWorldObservers {
  std::function<void(const SAccountBooking&)> booking;
  // Called twice per trade: before anything of it moves or is booked (`done` false), so the
  // watcher may read the stores and the market as they stand, and when it is done.
  std::function<void(const SMarketTrade&, bool done)> trade;
};

SWorldObservers& GetWorldObservers();

// The two calls of a trade's watcher at a place where goods change hands with the market.
class CTradeWatch {
 public:
  explicit CTradeWatch(const SMarketTrade& trade) {
    if (!GetWorldObservers().trade) return;
    m_bOn = true;
    m_Trade = trade;
    GetWorldObservers().trade(m_Trade, false);
  }
  void Done(int32_t units, int64_t amount, int32_t price) {
    if (!m_bOn || !GetWorldObservers().trade) return;
    m_Trade.units = units;
    m_Trade.amount = amount;
    m_Trade.price = price;
    GetWorldObservers().trade(m_Trade, true);
  }

 private:
  SMarketTrade m_Trade;
  bool m_bOn = false;
};
