/*
 * Checks the account against one balance sheet that every account shares. A booking moves money at
 * once but stops at two billion either way, while the sheet records the full amount in the current
 * period. Deferred bookings reach the money only when ClosePeriod runs, and each close advances a
 * ring of eleven periods. Sheet figures saturate at the int32 limits, an inactive account ignores
 * every call, and Save and Load carry the sheet with the active account.
 */
#include <gtest/gtest.h>

#include "Simulation/Account.h"

namespace {
class Account : public ::testing::Test {
 protected:
  void SetUp() override { account.Init(0, true); }
  CAccount account;
  SBalanceSheet& sheet = CAccount::GetSheet();
};
}  // namespace

// Worked case: 1999999990 + 100 = 2000000090 is cut to 2000000000, yet the sales cell still
// receives the full 100.
TEST_F(Account, MoneyStopsAtTwoBillionWhileTheSheetTakesTheFullAmount) {
  const struct {
    int32_t money, amount, result;
  } cases[] = {
      {1999999990, 100, 2000000000},
      {-1999999990, -100, -2000000000},
      {2000000000, -100, 1999999900},
      {5, -10, -5},
  };
  for (const auto& c : cases) {
    account.Init(c.money, true);
    account.Book(c.amount, CAccount::kSales);
    EXPECT_EQ(account.GetMoney(), c.result) << c.money << " " << c.amount;
    // Equal to this case's amount alone, so each Init clears the current period's cell instead of
    // adding to it.
    EXPECT_EQ(sheet.cells[CAccount::kSales][0], c.amount);
  }
}

// The shared sheet staying at zero shows that an inactive account writes nothing there either.
TEST_F(Account, AnInactiveAccountIgnoresEveryBooking) {
  CAccount computer;
  computer.Init(1000000, false);
  computer.Book(-500, CAccount::kPurchases);
  computer.BookDeferred(-500, CAccount::kWages);
  computer.ClosePeriod();
  computer.AddShipsSunk(3);
  computer.AddDuel(true);
  EXPECT_EQ(computer.GetMoney(), 1000000);
  EXPECT_EQ(computer.GetDuelsWon(), 0);
  EXPECT_EQ(sheet.shipsSunk, 0);
}

// 100 stays 100 until the close, then 100 - 300 = -200 and the deferred sum drops back to 0.
TEST_F(Account, DeferredBookingsReachTheMoneyWhenThePeriodCloses) {
  account.Init(100, true);
  account.BookDeferred(-300, CAccount::kOfficeCosts);
  EXPECT_EQ(account.GetMoney(), 100);
  account.ClosePeriod();
  EXPECT_EQ(account.GetMoney(), -200);
  EXPECT_EQ(sheet.deferred, 0);
  EXPECT_EQ(sheet.currentPeriod, 1);
  // Eleven closes come round, clearing each period once.
  for (int i = 0; i < 10; ++i) account.ClosePeriod();
  EXPECT_EQ(sheet.currentPeriod, 0);
  EXPECT_EQ(sheet.cells[CAccount::kOfficeCosts][0], 0);
}

// Three bookings of 2e9 would make 6e9, but the cell stops at INT32_MAX; three deferred -2e9 stop
// at INT32_MIN, and the next close still keeps money within ±kMoneyLimit.
TEST_F(Account, SheetFiguresNeverWrap) {
  account.Init(0, true);
  for (int i = 0; i < 3; ++i) account.Book(2000000000, CAccount::kSales);
  EXPECT_EQ(sheet.cells[CAccount::kSales][0], INT32_MAX);
  for (int i = 0; i < 3; ++i) account.BookDeferred(-2000000000, CAccount::kWages);
  EXPECT_EQ(sheet.deferred, INT32_MIN);
  for (int i = 0; i < 10; ++i) {
    account.ClosePeriod();
    account.Book(2000000000, CAccount::kSales);
  }
  EXPECT_EQ(account.GetLastDays(CAccount::kSales), INT32_MAX);
  account.Book(2000000000, CAccount::kSailors);
  account.ClosePeriod();
  EXPECT_EQ(account.GetForecast(CAccount::kSailors), INT32_MAX);
  EXPECT_LE(account.GetMoney(), CAccount::kMoneyLimit);
  EXPECT_GE(account.GetMoney(), -CAccount::kMoneyLimit);
}

// Eleven periods holding 1 to 11 sum to 66, and the captains' forecast is 10 × 11 = 110 from
// period 10's value.
TEST_F(Account, TheBalancePageColumns) {
  account.Init(0, true);
  // Period p of every category holds p + 1.
  for (uint8_t p = 0; p < SBalanceSheet::kPeriods; ++p)
    for (auto& category : sheet.cells) category[p] = p + 1;
  sheet.currentPeriod = 0;
  const int32_t all = 66;
  EXPECT_EQ(account.GetLastDays(CAccount::kOfficeCosts), all - 1);  // without the current period
  EXPECT_EQ(account.GetLastDays(CAccount::kCaptains), all - 2);     // without the next one
  EXPECT_EQ(account.GetLastDays(CAccount::kSales), all);
  EXPECT_EQ(account.GetForecast(CAccount::kCaptains), 10 * 11);  // ten times period 10
  EXPECT_EQ(account.GetForecast(CAccount::kPurchases), all - 1);
  EXPECT_EQ(account.GetForecast(CAccount::kScripts), 0);
  EXPECT_EQ(account.GetLastDays(13), 0);
}

// The bounty is paid from the sheet's entry: 700 is paid once, the repeat adds nothing, and index
// 30 pays nothing.
TEST_F(Account, BountiesArePaidOnce) {
  account.Init(0, true);
  account.AddBounty(CIslandHandle::Make(4, 1), 500);
  EXPECT_EQ(account.GetBounty(4), 0);  // without the islands no island exists
  sheet.bounties[4] = 700;
  account.PayBounty(4);
  account.PayBounty(4);
  account.PayBounty(30);
  EXPECT_EQ(account.GetMoney(), 700);
  EXPECT_EQ(sheet.cells[CAccount::kBounties][0], 700);
}

// 1234 - 50 = 1184 while the deferred 9 waits in the sheet; clearing the sheet before Load proves
// it is restored from the 722 bytes.
TEST_F(Account, SaveAndLoadKeepTheSheetWithTheActiveAccount) {
  account.Init(1234, true);
  account.Book(-50, CAccount::kShipUpkeep);
  account.BookDeferred(9, CAccount::kRent);
  account.AddDuel(false);
  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { account.Save(s); });
  EXPECT_EQ(bytes.size(), 4u + 1 + 572 + 4 + 1 + 12 + 120 + 8);
  sheet = SBalanceSheet();
  CAccount loaded;
  MemStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
  loaded.Load(in, 2000);
  EXPECT_EQ(loaded.GetMoney(), 1184);
  EXPECT_EQ(sheet.deferred, 9);
  EXPECT_EQ(loaded.GetDuelsLost(), 1);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { loaded.Save(s); }), bytes);

  // A period beyond the ring and an active byte of 2 are refused.
  for (size_t at : {size_t{4}, size_t{4 + 1 + 572 + 4}}) {
    std::vector<uint8_t> bad = bytes;
    bad[at] = at == 4 ? 2 : 11;
    MemStream damaged(bad.data(), bad.size());
    EXPECT_THROW(loaded.Load(damaged, 2000), CLoadExeption) << at;
  }
}
