/*
 * The constructor points the world's booking and trade observers at OnBooking and OnTrade and
 * takes a first money snapshot. Between checks those callbacks test each event as it happens, add
 * every trader's real money change to m_Money, keep the running deferred sum, and hold the
 * before-state of the one open trade. CheckDay then compares the snapshot with the money now,
 * walks stores, convoys and handles, asks the scheduler to validate, and takes a fresh snapshot so
 * the next day starts from current values. A second instance would replace the first one's
 * callbacks, and either destructor clears both slots.
 */
#pragma once
// The daily check of a running world. While it lives it watches every booking of the accounts
// and every market trade (the world's observers); CheckDay, after every 256th tick, then looks
// at the world as it stands:
// - money as a balance: each trader's money moved since the previous check by exactly what its
//   account booked, each booking as the account applies it (held at ±2,000,000,000), deferred
//   bookings at the close of the period; a computer trader's money never moves;
// - trades: the goods that leave one store arrive in the other (internal units against whole
//   units by the barrel size), at the market's quote of that moment, and that price is booked;
// - stores within 0 and their maximum, convoy loads within capacity;
// - every convoy in exactly one place (a town's harbour, an island's, or the sea), at sea on
//   water or within one navigation cell of it;
// - every handle kept by a live object resolves or is unset; the scheduler repairs nothing.
// A failure names the day, the object and the values. Nothing here saves the world.

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Simulation/Account.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"
#include "support/CheckFailures.h"

class CWorldCheck {
 public:
  // Counts of what the check saw, for the run's summary.
  struct SSeen {
    // Completed trades only; a trade counts when its second, done call arrives.
    int trades = 0;
    // Sum of whole units over all completed trades, purchases and sales alike.
    int64_t barrelsTraded = 0;
    // Every booking seen, of any kind and any trader, computer traders included.
    int bookings = 0;
  };

  CWorldCheck() {
    SWorldObservers& observers = GetWorldObservers();
    observers.booking = [this](const SAccountBooking& b) { OnBooking(b); };
    observers.trade = [this](const SMarketTrade& t, bool done) { OnTrade(t, done); };
    // The deferred sum already standing is settled at the next close; from then on the check
    // keeps its own sum.
    m_iDeferred = CAccount::GetSheet().deferred;
    TakeMoney();
  }
  // The observer lambdas capture this, so they are cleared here and never run against a destroyed
  // check.
  ~CWorldCheck() {
    GetWorldObservers().booking = nullptr;
    GetWorldObservers().trade = nullptr;
  }
  CWorldCheck(const CWorldCheck&) = delete;
  CWorldCheck& operator=(const CWorldCheck&) = delete;

  // Checks the world after a day (or any stretch of ticks); gives what failed, empty when all
  // holds. The failures of the observers since the previous check come first.
  std::vector<std::string> CheckDay(uint32_t day) {
    m_uDay = day;
    std::vector<std::string> failures;
    // The swap moves the observers' failures out and leaves m_Failures empty, so the checks below
    // collect apart and are appended after them.
    failures.swap(m_Failures);
    CheckMoney();
    CheckStores();
    CheckConvoys();
    CheckHandles();
    // Validate gives the number of events it had to destroy; any non-zero count is a failure.
    const int repaired = GetEventSystem().Validate();
    if (repaired != 0) Fail() << "the event scheduler destroyed " << repaired << " events in free slots";
    // Taken after the checks, so the next CheckMoney compares against today's money and every
    // booked sum restarts at 0.
    TakeMoney();
    failures.insert(failures.end(), m_Failures.begin(), m_Failures.end());
    m_Failures.clear();
    return failures;
  }

  const SSeen& Seen() const { return m_Seen; }

  // Money saturates at the limit the account applies.
  static int32_t Saturated(int32_t money, int64_t amount) {
    // The sum is formed in 64 bits, so it cannot overflow before the clamp. Only the side the
    // amount moves toward is clamped: with a limit of 2,000,000,000, money 1,999,999,000 plus
    // 5,000 gives 2,000,000,000, while an amount of 0 returns money unchanged even if it already
    // lies beyond the limit.
    const int64_t sum = money + amount;
    if (amount > 0) return static_cast<int32_t>(std::min<int64_t>(sum, CAccount::kMoneyLimit));
    if (amount < 0) return static_cast<int32_t>(std::max<int64_t>(sum, -CAccount::kMoneyLimit));
    return money;
  }

 private:
  // One trader's state since the previous check; CheckMoney requires now − atCheck == booked for
  // players.
  struct SMoney {
    int32_t atCheck = 0;   // at the previous check
    int64_t booked = 0;    // applied since
    // Set from an inactive account when the snapshot is taken.
    bool computer = false;
  };
  // What OnTrade records when a trade begins, to compare once it is done.
  struct SOpenTrade {
    SMarketTrade trade;
    NMarket::SQuote quote;
    // The town's price factor for this trader and convoy, used only for purchases.
    CFixed16 factor;
    // Each is -1 when the town, or both convoy and office, fail to resolve.
    int64_t townBefore = 0, otherBefore = 0;
    std::vector<SAccountBooking> bookings;
  };

  // A failure message, begun with the day.
  CCheckFailures::CLine Fail() { return CCheckFailures::CLine(m_Failures, m_uDay); }

  // Lookups are cached by account address. A cached entry counts only while its handle resolves
  // and that trader's account still sits at the address; otherwise the whole cache is rebuilt from
  // every trader, and an account owned by no trader gives an empty handle.
  CHaendlerHandle TraderOf(const CAccount* account) {
    if (auto it = m_Accounts.find(account); it != m_Accounts.end() && it->second.Get() &&
                                            &it->second.Get()->GetAccount() == account)
      return it->second;
    // Records move when their table grows: find them all again.
    m_Accounts.clear();
    GetWelt().Traders().WalkTakingNextAfter(
        [&](CHaendlerHandle h) { m_Accounts[&h.Get()->GetAccount()] = h; });
    auto it = m_Accounts.find(account);
    return it == m_Accounts.end() ? CHaendlerHandle() : it->second;
  }

  // An inactive account is expected to keep its money on both plain and deferred bookings; only a
  // close moves money for any account. A deferred booking of an active account moves no money but
  // adds to m_iDeferred, clamped to the int32 range, and the close must settle exactly that sum,
  // after which the sum restarts at 0.
  void OnBooking(const SAccountBooking& b) {
    ++m_Seen.bookings;
    const CHaendlerHandle trader = TraderOf(b.account);
    const bool active = b.account->IsActive();
    int32_t expected = b.moneyBefore;
    if (active && b.kind == SAccountBooking::kBook) expected = Saturated(b.moneyBefore, b.amount);
    if (active && b.kind == SAccountBooking::kDeferred)
      m_iDeferred = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_iDeferred} + b.amount, INT32_MIN, INT32_MAX));
    if (b.kind == SAccountBooking::kClose) {
      if (b.amount != m_iDeferred)
        Fail() << "trader " << trader.GetValue() << " settled " << b.amount << " deferred, booked " << m_iDeferred;
      expected = Saturated(b.moneyBefore, b.amount);
      m_iDeferred = 0;
    }
    if (b.moneyAfter != expected)
      Fail() << "trader " << trader.GetValue() << " booking " << b.amount << " (kind " << int(b.kind) << ", category "
             << int(b.category) << ") took money " << b.moneyBefore << " to " << b.moneyAfter << ", not " << expected;
    // The real change is added, not the expected one, so a wrong booking also shows in CheckMoney.
    // Traders that appeared after the snapshot have no entry and are skipped.
    if (auto it = m_Money.find(trader.GetValue()); it != m_Money.end())
      it->second.booked += int64_t{b.moneyAfter} - b.moneyBefore;
    // Only the trading trader's bookings made between the two trade calls are kept for the price
    // check.
    if (m_bTradeOpen && trader == m_Open.trade.trader) m_Open.bookings.push_back(b);
  }

  static int64_t TownAmount(const SMarketTrade& t) {
    const CStadt* town = t.town.Get();
    return town ? town->GetGoods().GetAmount(t.goods) : -1;
  }
  static int64_t OtherAmount(const SMarketTrade& t) {
    // A convoy is preferred over an office when both resolve.
    if (const CKonvoi* convoy = t.convoy.Get()) return convoy->GetGoods(t.goods);
    if (const CKontor* office = t.office.Get()) return office->GetStore().GetAmount(t.goods);
    return -1;
  }

  // Called twice per trade: with done false before the goods move and with done true after.
  void OnTrade(const SMarketTrade& t, bool done) {
    if (!done) {
      if (m_bTradeOpen) Fail() << "a trade begins inside another, goods " << int(t.goods);
      m_bTradeOpen = true;
      m_Open = SOpenTrade{t, {}, {}, TownAmount(t), OtherAmount(t), {}};
      // The quote and factor are taken before the goods move, since the trade itself changes the
      // market they come from.
      if (const CStadt* town = t.town.Get()) {
        m_Open.quote = NMarket::QuoteOf(*town, t.goods);
        m_Open.factor = town->GetTraderPriceFactor(t.trader, t.convoy);
      }
      return;
    }
    m_bTradeOpen = false;
    ++m_Seen.trades;
    m_Seen.barrelsTraded += t.units;
    std::ostringstream what;
    what << (t.purchase ? "purchase" : "sale") << " of " << t.units << " of goods " << int(t.goods) << " in town "
         << t.town.GetValue() << (t.convoy.Get() ? " by convoy " : " by office ")
         << (t.convoy.Get() ? t.convoy.GetValue() : t.office.GetValue());
    const int64_t barrel = NGoods::GetBarrelSize();
    // With a barrel size of 200, a trade of 3 units must carry an amount of 600.
    if (t.amount != int64_t{t.units} * barrel) Fail() << what.str() << ": amount " << t.amount << " is not units x " << barrel;
    const int sign = t.purchase ? 1 : -1;
    const int64_t townMoved = TownAmount(t) - m_Open.townBefore;
    const int64_t otherMoved = OtherAmount(t) - m_Open.otherBefore;
    // A convoy counts goods in whole units and an office store in internal units. For a purchase
    // of 2 units with barrel size 200, the town must lose 400 while a convoy gains 2 or an office
    // gains 400; a sale reverses the signs.
    const int64_t otherWanted = sign * (t.convoy.Get() ? t.units : t.amount);
    if (townMoved != -sign * t.amount || otherMoved != otherWanted)
      Fail() << what.str() << ": the town's store moved " << townMoved << ", the other " << otherMoved << ", not "
             << -sign * t.amount << " and " << otherWanted;
    // Price and booking are checked only for trades of a trader that still resolves and for market
    // goods.
    if (!t.trader.Get() || t.goods >= NGoods::kMarketGoods) return;
    const int32_t quoted =
        t.purchase ? NMarket::BuyPrice(m_Open.quote, t.units, m_Open.factor) : NMarket::SellPrice(m_Open.quote, t.units);
    if (t.price != quoted) Fail() << what.str() << ": price " << t.price << ", the market quoted " << quoted;
    const uint8_t category = t.purchase ? CAccount::kPurchases : CAccount::kSales;
    int found = 0;
    for (const SAccountBooking& b : m_Open.bookings)
      if (b.kind == SAccountBooking::kBook && b.category == category && b.amount == sign * -t.price) ++found;
    if (found != 1 || m_Open.bookings.size() != 1)
      Fail() << what.str() << ": " << m_Open.bookings.size() << " bookings, " << found << " of the price " << t.price;
  }

  // Rebuilt from the traders that exist now, so removed traders drop out and every booked sum
  // returns to 0.
  void TakeMoney() {
    std::unordered_map<uint32_t, SMoney> money;
    GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
      const CHaendler& trader = *h.Get();
      SMoney m;
      m.atCheck = trader.GetMoney();
      m.computer = !trader.GetAccount().IsActive();
      // A trader already recorded as a computer keeps its first snapshot, so drift over many days
      // is caught, not only the change of one day.
      if (auto it = m_Money.find(h.GetValue()); it != m_Money.end() && it->second.computer) m.atCheck = it->second.atCheck;
      money[h.GetValue()] = m;
    });
    m_Money.swap(money);
  }

  void CheckMoney() {
    GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
      const CHaendler& trader = *h.Get();
      auto it = m_Money.find(h.GetValue());
      if (it == m_Money.end()) return;  // new since the previous check
      const SMoney& m = it->second;
      const int32_t now = trader.GetMoney();
      if (m.computer && now != m.atCheck)
        Fail() << "computer trader " << h.GetValue() << " money " << m.atCheck << " became " << now;
      // Only traders with an active account at the snapshot are held to their booked sum.
      if (!m.computer && int64_t{now} - m.atCheck != m.booked)
        Fail() << "trader " << h.GetValue() << " money " << m.atCheck << " to " << now << ", booked " << m.booked;
      // Applies to every trader, computer or not.
      if (now > CAccount::kMoneyLimit || now < -CAccount::kMoneyLimit)
        Fail() << "trader " << h.GetValue() << " money " << now << " beyond the limit";
    });
  }

  // Each goods amount must lie within 0 and kMaxAmount, each weapon count and the total load must
  // not be negative.
  void CheckStore(const char* kind, uint32_t handle, const CWarenLager& store) {
    for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) {
      const int32_t a = store.GetAmount(g);
      if (a < 0 || a > NGoods::kMaxAmount) Fail() << kind << " " << handle << " holds " << a << " of goods " << int(g);
    }
    for (uint8_t k = 0; k < NGoods::CARDWEAPAMMO; ++k)
      if (store.GetWeaponCount(k) < 0) Fail() << kind << " " << handle << " holds " << store.GetWeaponCount(k) << " of arms " << int(k);
    if (store.GetTotalLoad() < 0) Fail() << kind << " " << handle << " load " << store.GetTotalLoad();
  }

  void CheckStores() {
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) { CheckStore("town", h.GetValue(), h.Get()->GetGoods()); });
    GetWelt().Kontors().WalkTakingNextAfter(
        [&](CKontorHandle h) { CheckStore("office", h.GetValue(), h.Get()->GetStore()); });
  }

  // Builds, from every town's and island's harbour list, the places that name each convoy, then
  // tests every convoy against its own town and island handles.
  void CheckConvoys() {
    // Where the harbours say each convoy lies.
    std::unordered_map<uint32_t, std::vector<uint32_t>> listed;
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      for (CConvoyHandle c : h.Get()->GetConvoys()) listed[c.GetValue()].push_back(h.GetValue());
    });
    GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle h) {
      for (CConvoyHandle c : h.Get()->GetConvoys()) listed[c.GetValue()].push_back(h.GetValue());
    });
    const CNavData* nav = GetNavData();
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
      const CKonvoi& c = *h.Get();
      const auto at = listed.find(h.GetValue());
      const std::vector<uint32_t> none;
      // An unlisted convoy is treated as listed by no harbour.
      const std::vector<uint32_t>& harbours = at == listed.end() ? none : at->second;
      const bool inTown = !(c.GetTownHandle() == CStadtHandle()), onIsland = !(c.GetIsland() == CIslandHandle());
      const uint32_t place = inTown ? c.GetTownHandle().GetValue() : c.GetIsland().GetValue();
      // Fails when both town and island are set, when a convoy in a place is not listed exactly
      // once and by that place's value, or when a convoy at sea is listed anywhere. For a convoy
      // in town 7 listed by town 7 and island 7, the list {7, 7} is not {7} and fails.
      if ((inTown && onIsland) || (inTown || onIsland ? harbours != std::vector<uint32_t>{place} : !harbours.empty()))
        Fail() << "convoy " << h.GetValue() << " (type " << c.GetType() << ", state " << c.GetState() << ") in town "
               << c.GetTownHandle().GetValue() << ", island " << c.GetIsland().GetValue() << ", listed in "
               << harbours.size() << " harbours";
      if (c.GetLoad() > c.GetCargoCapacity() || c.GetLoad() < 0)
        Fail() << "convoy " << h.GetValue() << " load " << c.GetLoad() << " of " << c.GetCargoCapacity();
      for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g)
        if (c.GetGoods(g) < 0) Fail() << "convoy " << h.GetValue() << " holds " << c.GetGoods(g) << " of goods " << int(g);
      // The land test applies only to convoys at sea that are on the chart, and only when
      // navigation data exists.
      if (inTown || onIsland || !c.IsOnChart() || !nav) return;
      const CMapPos p = c.GetPos();
      bool water = false;
      // Nine points are sampled, the position and its neighbours 4 map units away on each axis;
      // the first sea point ends the search and the convoy passes.
      for (int dy = -4; dy <= 4 && !water; dy += 4)
        for (int dx = -4; dx <= 4 && !water; dx += 4)
          water = nav->IsSea(CMapPos(static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)));
      if (!water) Fail() << "convoy " << h.GetValue() << " (type " << c.GetType() << ") at sea on land at " << p.x << "," << p.y;
    });
  }

  template <class H>
  void Resolves(const char* owner, uint32_t handle, const char* field, H h) {
    // An unset handle, equal to its default, passes; a set handle fails only when it no longer
    // resolves.
    if (!(h == H()) && !h.Get()) Fail() << owner << " " << handle << " keeps a stale " << field << " " << h.GetValue();
  }
  template <class H>
  void AllResolve(const char* owner, uint32_t handle, const char* field, const THandleList<H>& list) {
    for (H h : list) Resolves(owner, handle, field, h);
  }

  void CheckHandles() {
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
      const CKonvoi& c = *h.Get();
      const uint32_t v = h.GetValue();
      Resolves("convoy", v, "town", c.GetTownHandle());
      Resolves("convoy", v, "island", c.GetIsland());
      Resolves("convoy", v, "battle", c.GetBattle());
      Resolves("convoy", v, "captain", c.GetCaptainHandle());
      Resolves("convoy", v, "ship trader", c.GetShipTrader());
      Resolves("convoy", v, "owner", c.GetOwner());
      Resolves("convoy", v, "attack target", c.GetAttackTarget());
      Resolves("convoy", v, "trade destination", c.GetTradeDestTown());
      Resolves("convoy", v, "buccaneer town", c.GetBuccaneerTown());
      Resolves("convoy", v, "task convoy", c.GetTaskConvoy());
      // Every ship slot is tested; empty slots pass as unset handles.
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) Resolves("convoy", v, "ship", c.GetShipHandle(i));
    });
    GetWelt().Ships().WalkTakingNextAfter([&](CSchiffHandle h) {
      const CSchiff& s = *h.Get();
      Resolves("ship", h.GetValue(), "owner", s.GetOwner());
      Resolves("ship", h.GetValue(), "convoy", s.GetConvoy());
      Resolves("ship", h.GetValue(), "town", s.GetTown());
      Resolves("ship", h.GetValue(), "island", s.GetIsland());
    });
    GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
      const CHaendler& t = *h.Get();
      Resolves("trader", h.GetValue(), "home town", t.GetHomeTown());
      Resolves("trader", h.GetValue(), "extra town", t.GetExtraTown());
      Resolves("trader", h.GetValue(), "first office", t.GetFirstKontor());
      AllResolve("trader", h.GetValue(), "ship", t.GetShips());
      AllResolve("trader", h.GetValue(), "convoy", t.GetConvoys());
    });
    GetWelt().Kontors().WalkTakingNextAfter([&](CKontorHandle h) {
      const CKontor& k = *h.Get();
      Resolves("office", h.GetValue(), "owner", k.GetOwner());
      Resolves("office", h.GetValue(), "town", k.GetTown());
      Resolves("office", h.GetValue(), "next in town", k.GetNextInTown());
    });
    GetWelt().Captains().WalkTakingNextAfter(
        [&](CCaptainHandle h) { Resolves("captain", h.GetValue(), "convoy", h.Get()->GetConvoyHandle()); });
    GetWelt().Battles().WalkTakingNextFirst([&](CBattleHandle h) {
      const CBaseElement& b = *h.Get();
      Resolves("battle", h.GetValue(), "attacker", b.GetAttacker());
      Resolves("battle", h.GetValue(), "defender", b.GetDefender());
      Resolves("battle", h.GetValue(), "island", b.GetIsland());
      Resolves("battle", h.GetValue(), "town", b.GetTown());
    });
    // Towns and islands both serve as CHarbour, so one lambda checks the lists of both.
    const auto harbour = [&](const char* kind, uint32_t v, const CHarbour& place) {
      AllResolve(kind, v, "convoy", place.GetConvoys());
      AllResolve(kind, v, "ship", place.GetShips());
      AllResolve(kind, v, "ship for sale", place.GetForSale());
      Resolves(kind, v, "guard", place.GetGuard());
    };
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) { harbour("town", h.GetValue(), *h.Get()); });
    GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle h) { harbour("island", h.GetValue(), *h.Get()); });
  }

  std::vector<std::string> m_Failures;
  // Set by CheckDay, so failures the observers report between checks carry the previous check's
  // day, and 0 before the first check.
  uint32_t m_uDay = 0;
  SSeen m_Seen;
  // Cache for TraderOf, keyed by account address.
  std::unordered_map<const CAccount*, CHaendlerHandle> m_Accounts;
  std::unordered_map<uint32_t, SMoney> m_Money;
  int32_t m_iDeferred = 0;
  // True between the two calls of one trade; a second begin while true is a failure.
  bool m_bTradeOpen = false;
  SOpenTrade m_Open;
};
