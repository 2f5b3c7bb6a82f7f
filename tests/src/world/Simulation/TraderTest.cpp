/*
 * Checks the trader class against a scripted test world that records the messages, letters,
 * level-ups, island counts, trade counters and fund payments the trader raises, and that holds the
 * loans, wars and rank limit the trader reads. Each fixture test builds towns, players, computer
 * traders and convoys in that world, calls one area of trader behaviour, and compares the recorded
 * side effects, the money and the shared balance sheet with worked numbers. The areas are rank
 * thresholds, company value, letters of marque, reputation caps, drift and levels, hostile acts,
 * trade bookings, town spending, ship deals, convoy trading, sailor counters, marriage, slot
 * reuse, the daily walk, names and the mission counters. CPirateCounter stands in for the NPC
 * service while it is alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/MissionSeams.h"
#include "plexa/StringManager.h"
#include "support/GameDataFiles.h"
#include "support/RealNews.h"
#include "support/RefusalCheck.h"
#include "support/TraderWorld.h"

namespace {
using NTownFlags::kLowReputation;

// Turns a decimal reputation into 16.16 fixed point by scaling by 65536 and truncating toward
// zero, so Rep(9.99) gives raw 654704, just below the raw 655360 of ten.
CFixed16 Rep(double value) { return CFixed16::FromRaw(static_cast<int32_t>(value * 65536)); }

// gtest builds a new fixture for each test, so every test body starts with its own world member.
class Traders : public ::testing::Test {
 protected:
  // Traders of the world are made through this object, and its recorded vectors are what the tests
  // compare against.
  CTraderWorld world;
};

// A fake of the NPC handler that counts the pirates the world's placement makes.
class CPirateCounter : public IWorldNpcs {
 public:
  // Registers itself as the world's NPC service on construction and clears the slot on
  // destruction, so it must be declared before the code that places NPCs and must outlive it.
  CPirateCounter() { GetWorldServices().npcs = this; }
  ~CPirateCounter() override { GetWorldServices().npcs = nullptr; }
  // Hands out indexes 0, 1, 2 and so on, so after the calls `created` equals the number of NPCs
  // made.
  CNPCHandle Create(int32_t, CStadtHandle) override { return CNPCHandle::Make(created++, 1); }
  CNPCHandle CreateCaptain(CStadtHandle, CCaptainHandle) override { return CNPCHandle(); }
  // An NPC counts as existing if it was handed out by Create or is the prepared wife; any other
  // handle, such as index 901, does not exist.
  bool Exists(CNPCHandle npc) override { return npc.GetIndex() < created || npc == wife; }
  // Only the wife handle reports type 9 and every other NPC reports 13, which is how the marriage
  // test offers an NPC of the wrong type.
  int32_t GetType(CNPCHandle npc) override { return npc == wife ? 9 : 13; }
  CStadtHandle GetTown(CNPCHandle) override { return CStadtHandle(); }
  CCaptainHandle GetCaptain(CNPCHandle) override { return CCaptainHandle(); }
  CHaendlerHandle GetTrader(CNPCHandle) override { return CHaendlerHandle(); }
  bool IsEngaged(CNPCHandle) override { return false; }
  void SetTown(CNPCHandle, CStadtHandle) override {}
  void Destroy(CNPCHandle) override {}
  void Clear() override {}
  CNPCHandle GetWandering(uint8_t, CStadtHandle) override { return CNPCHandle(); }
  // Marriage is accepted only for the wife handle, and only while `accepts` is set, so a test can
  // switch refusal on and off.
  bool AcceptsMarriage(CNPCHandle npc) override { return accepts && npc == wife; }
  uint16_t created = 0;
  // Index 900 lies far above the few indexes Create hands out in these tests, so the wife never
  // collides with a counted pirate.
  CNPCHandle wife = CNPCHandle::Make(900, 1);
  bool accepts = true;
};
}  // namespace

// Wealth below 100,000, including negative wealth, is rank 0. Rank 1 starts at 100,000 and rank 2
// at 150,000. Rank 16 is reached at 60,000,000 and stays the highest rank up to INT32_MAX.
TEST(TraderRank, FollowsTheWealthThresholds) {
  const struct {
    int32_t wealth;
    uint8_t rank;
  } cases[] = {{-1, 0}, {0, 0}, {99999, 0}, {100000, 1}, {149999, 1}, {150000, 2}, {59999999, 15}, {60000000, 16},
               {INT32_MAX, 16}};
  // Streaming the wealth names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(CHaendler::RankOf(c.wealth), c.rank) << c.wealth;
}

TEST_F(Traders, ARiseOfTwoRanksReportsOnlyTheNewRank) {
  CPirateCounter npcs;
  // Six towns cycle through nations 0 to 3 with i % 4, so towns of every nation are there for the
  // rank change to act on.
  for (int i = 0; i < 6; ++i) world.AddTown(static_cast<uint8_t>(i % 4));
  CHaendler& player = world.AddPlayer();
  // The rise to rank 1 happens first and its recordings are cleared below, so the later checks see
  // only the jump from 1 to 3.
  player.SetRank(1);
  world.messages.clear();
  world.letters.clear();
  world.levelUps.clear();
  world.islandCounts.clear();

  player.SetRank(3);
  // Setting a rank directly also sets the wealth, here to 250,000 for rank 3.
  EXPECT_EQ(player.GetWealth(), 250000);
  // Message kinds 8 and 48 are each raised once and carry the new rank 3; the passed rank 2 raises
  // nothing of its own.
  EXPECT_EQ(world.messages, (std::vector<CTraderWorld::SMessage>{{8, -1, 3, -1}, {48, -1, 3, -1}}));
  EXPECT_EQ(world.CountLetters(58), 1u);
  EXPECT_EQ(world.letters.front().number, 3);
  // The pirates for a player of rank 2: one placement of five.
  EXPECT_EQ(world.CountLetters(55), 1u);
  // One placement made five pirates through CPirateCounter::Create, and the island count and
  // level-up are recorded once with rank 3.
  EXPECT_EQ(npcs.created, 5);
  EXPECT_EQ(world.islandCounts, std::vector<uint8_t>{3});
  EXPECT_EQ(world.levelUps, std::vector<uint8_t>{3});

  // Lower ranks and a rank that does not exist raise nothing.
  world.messages.clear();
  // A lower rank is accepted silently, while 17 lies above the top rank 16 and is rejected, so the
  // rank stays 1.
  player.SetRank(1);
  EXPECT_EQ(player.GetRank(), 1);
  player.SetRank(17);
  EXPECT_EQ(player.GetRank(), 1);
  EXPECT_TRUE(world.messages.empty());
}

TEST_F(Traders, TheCompanyValueCountsShipsCargoOfficesAndLoans) {
  CHaendler& player = world.AddPlayer(1000);
  CStadt& town = world.AddTown(0);
  // The office ties the player to the town, and its warehouse, its house of type 16 and its ten
  // units of wood all enter the company value below.
  CKontor& office = *CreateKontor(player.GetHandle(), town.GetHandle());
  world.AddHouse(office, CKontorGewerbe::kWarehouse);
  world.AddHouse(office, 16);
  office.AddGoodsUnitsWithPrice(NGoods::HOLZ, 10, 200);
  // A pinnace (value 10) lying in the town, and a brig (27) in a convoy with 3 barrels of rum
  // bought for 321.
  CreateSchiff(town.GetHandle(), player.GetHandle(), TYP_PINASSE);
  // The brig's cargo enters the value at the 321 paid for it.
  world.AddConvoy(player.GetHandle(), {TYP_BRIGG}).AddGoodsAtPrice(NGoods::RUM, 3, 321);
  // Each loan entry lists the player in one of two places: in the first entry the 5000 is added to
  // the player's value, and in the second the 3000 is subtracted.
  world.loans = {{CEventHandle(), player.GetHandle(), CHaendlerHandle(), town.GetHandle(), 5000},
                 {CEventHandle(), CHaendlerHandle::Make(7, 1), player.GetHandle(), town.GetHandle(), 3000}};

  // Passing the cash recomputes the company value, which here sums to 44,559 and becomes the
  // wealth.
  player.UpdateWealth(player.GetMoney());
  // Cash, cargo, the ships of 37,000, a warehouse (1022) and a house (1016), 10 barrels at
  // 20, and a loan given less a loan taken.
  const int32_t value = 1000 + 321 + 37000 + 1022 + 1016 + 200 + 5000 - 3000;
  EXPECT_EQ(player.GetCompanyValue(), value);
  EXPECT_EQ(player.GetWealth(), value);
  // A lower value leaves the wealth.
  player.UpdateWealth(-100000);
  EXPECT_EQ(player.GetWealth(), value);
}

TEST_F(Traders, LettersOfMarqueNeedAReputationOfTen) {
  CHaendler& player = world.AddPlayer(5000);
  // Rep(9.99) truncates just below ten, so the purchase is refused with no money taken and nothing
  // booked in the "other" cell of period 0.
  player.SetReputationRaw(0, Rep(9.99));
  player.SetLoM(0, 1, 1000);
  EXPECT_FALSE(player.HasLoM(0, 1));
  EXPECT_EQ(player.GetMoney(), 5000);
  EXPECT_EQ(CAccount::GetSheet().cells[CAccount::kOther][0], 0);

  player.SetReputationRaw(0, Rep(10));
  player.SetLoM(0, 1, 1000);
  // The second call for the same pair finds the letter already held, so 1000 is taken only once
  // and the money goes from 5000 to 4000.
  player.SetLoM(0, 1, 1000);  // held already: nothing more is booked
  EXPECT_TRUE(player.HasLoM(0, 1));
  EXPECT_TRUE(player.HasLoMAgainst(1));
  EXPECT_FALSE(player.HasLoMAgainst(0));
  EXPECT_EQ(player.GetMoney(), 4000);
  // Nation 4, whether as holder or target, is out of range and neither call charges anything.
  player.SetLoM(4, 1, 10);
  player.SetLoM(0, 4, 10);
  EXPECT_EQ(player.GetMoney(), 4000);
}

// The trader's news through the real news services into the real message book: the book
// queues what the trader meant and refuses nothing.
TEST_F(Traders, RankReputationAndMarqueNewsReachTheRealMessageBook) {
  // The counter must be alive before the rank change so the pirate placement has an NPC service to
  // use.
  CPirateCounter npcs;
  for (int i = 0; i < 6; ++i) world.AddTown(static_cast<uint8_t>(i % 4));
  CHaendler& player = world.AddPlayer();
  player.SetRank(1);
  player.SetReputationRaw(0, Rep(30));
  player.SetReputationRaw(1, Rep(30));
  player.SetLoM(1, 2, 0);
  CRealNews news;
  CRefusalCheck refusals;
  MessageSystem& book = GetMessageSystem();
  // Collects the kind, second argument and icon of each queued entry and then clears the book, so
  // each check sees only the news raised since the previous one.
  const auto queued = [&] {
    std::vector<std::vector<int32_t>> out;
    for (size_t i = 0; i < book.GetCount(); ++i)
      out.push_back({book.GetAt(i).kind, book.GetAt(i).arg2, book.GetIcon(book.GetAt(i))});
    book.Clear();
    return out;
  };

  player.SetRank(3);
  // The rank news of kind 8 carries icon 83, kind 48 has none, and the chronicle receives a single
  // player level-up letter.
  EXPECT_EQ(queued(), (std::vector<std::vector<int32_t>>{{8, 3, 83}, {48, 3, -1}}));
  EXPECT_EQ(CRealNews::Types(CRealNews::Chronicle()), std::vector<int32_t>{NLetterType::kChroniclePlayerLevelup});

  // Reputation 30 less 10 is 20, a fall to level 0 (kind 13, icon 93); adding 6 gives 26 and the
  // rise back is reported as kind 14 with icon 94.
  player.LoseReputation(0, CFixed16::FromInt(10));
  player.GainReputation(0, CFixed16::FromInt(6));
  EXPECT_EQ(queued(), (std::vector<std::vector<int32_t>>{{13, 0, 93}, {14, 0, 94}}));

  // No wars were entered in the world, so nations 1 and 2 are at peace and the letter is withdrawn
  // with news of kind 51 naming nation 2.
  player.CheckLettersOfMarque();  // nations 1 and 2 at peace
  EXPECT_FALSE(player.HasLoM(1, 2));
  EXPECT_EQ(queued(), (std::vector<std::vector<int32_t>>{{51, 2, -1}}));
  // Reports every entry the refusal check found as a separate test failure.
  for (const std::string& failure : refusals.Check()) ADD_FAILURE() << failure;
}

TEST_F(Traders, LettersOfMarqueAreWithdrawnWhenTheyNoLongerHold) {
  CHaendler& player = world.AddPlayer();
  // Only nations 0 and 1 are at war; any other pairing counts as peace.
  world.wars = {{0, 1}};
  player.SetReputationRaw(0, Rep(30));
  player.SetReputationRaw(2, Rep(30));
  player.SetLoM(0, 1, 0);
  player.SetLoM(0, 2, 0);
  player.SetLoM(2, 1, 0);
  // Nation 2's reputation drops to 24 after its letter was granted, so only the later check can
  // take that letter away.
  player.SetReputationRaw(2, Rep(24));
  player.CheckLettersOfMarque();
  EXPECT_TRUE(player.HasLoM(0, 1));   // at war: kept
  EXPECT_FALSE(player.HasLoM(0, 2));  // at peace: withdrawn with a message
  EXPECT_FALSE(player.HasLoM(2, 1));  // reputation below 25: withdrawn silently
  EXPECT_EQ(world.messages, (std::vector<CTraderWorld::SMessage>{{51, -1, 2, -1}}));
}

TEST_F(Traders, TheWeeklyCapLimitsReputationGains) {
  CHaendler& player = world.AddPlayer();
  // From the starting 50 two gains of 6 would reach 62, but the weekly cap of 10 stops the gains
  // at 60 and blocks the third one.
  player.GainReputation(1, CFixed16::FromInt(6));
  player.GainReputation(1, CFixed16::FromInt(6));
  EXPECT_EQ(player.GetReputationFixed(1), CFixed16::FromInt(60));
  player.GainReputation(1, CFixed16::FromInt(6));
  EXPECT_EQ(player.GetReputationFixed(1), CFixed16::FromInt(60));
  // The weekly step resets the cap, so the next 3 is added in full and gives 63.
  player.WeeklyUpdate();
  player.GainReputation(1, CFixed16::FromInt(3));
  EXPECT_EQ(player.GetReputationFixed(1), CFixed16::FromInt(63));

  // The cap is used even where the reputation is full; losses are not capped.
  player.SetReputationRaw(2, CFixed16::FromInt(98));
  // 98 plus 5 is clamped at 100, yet the whole 5 is still counted against the week's cap.
  player.GainReputation(2, CFixed16::FromInt(5));
  EXPECT_EQ(player.GetReputationFixed(2), CFixed16::FromInt(100));
  EXPECT_EQ(player.GetPlayerData()->GetWeeklyGain(2), CFixed16::FromInt(5));
  // A loss of 150 clamps at zero instead of going negative.
  player.LoseReputation(2, CFixed16::FromInt(150));
  EXPECT_EQ(player.GetReputationFixed(2), CFixed16());

  // A computer trader's reputation never changes through these rules; nor one above 3.
  CHaendler& trader = world.AddTrader();
  // A computer trader's reputation stays at zero after both calls.
  trader.GainReputation(0, CFixed16::FromInt(5));
  trader.LoseReputation(0, CFixed16::FromInt(5));
  EXPECT_EQ(trader.GetReputationFixed(0), CFixed16());
  // Out of range, index 5 is expected to read as 100 and index 4 as 0.
  EXPECT_EQ(player.GetReputation(5), 100);
  EXPECT_EQ(player.GetReputation(4), 0);
}

TEST_F(Traders, FallingToLevelZeroMarksTheTownsAndWritesOnce) {
  CStadt& english = world.AddTown(0);
  CStadt& french = world.AddTown(1);
  CHaendler& player = world.AddPlayer();
  player.SetReputationRaw(0, Rep(30));
  // 30 less 10 gives 20, which is level 0: one message of kind 13 and one letter of kind 59 are
  // raised, and only the town of nation 0 is marked.
  player.LoseReputation(0, CFixed16::FromInt(10));
  EXPECT_EQ(player.GetRepLevel(0), 0);
  EXPECT_EQ(world.messages, (std::vector<CTraderWorld::SMessage>{{13, -1, 0, -1}}));
  EXPECT_EQ(world.CountLetters(59), 1u);
  EXPECT_TRUE(english.HasFlags(kLowReputation));
  EXPECT_FALSE(french.HasFlags(kLowReputation));

  // 26 lifts the level again, raises kind 14 and clears the town's mark.
  player.GainReputation(0, CFixed16::FromInt(6));
  EXPECT_EQ(world.CountMessages(14), 1u);
  EXPECT_FALSE(english.HasFlags(kLowReputation));
  // The second fall repeats the message and the mark, but the letter of kind 59 stays at one.
  player.LoseReputation(0, CFixed16::FromInt(10));
  EXPECT_EQ(world.CountMessages(13), 2u);
  EXPECT_EQ(world.CountLetters(59), 1u);  // once per game
  EXPECT_TRUE(english.HasFlags(kLowReputation));
}

TEST_F(Traders, HostileActs) {
  // Convoys of a computer trader (type 2), pirates made from a ship (7) and a mission (8).
  const struct {
    const char* name;
    uint8_t nation, type, kind;
    bool letterOf0Against2;
    int32_t change[4];
  } cases[] = {
      {"sunk without letter", 2, 2, CHaendler::kSunk, false, {-10, -10, -10, -10}},
      {"sunk with a letter of 0", 2, 2, CHaendler::kSunk, true, {4, 0, -10, 0}},
      {"beaten with a letter of 0", 2, 2, CHaendler::kBeaten, true, {0, 0, -7, 0}},
      {"captured without letter", 1, 2, CHaendler::kCaptured, false, {-3, -3, -3, -3}},
      {"pirates sunk", 4, 7, CHaendler::kSunk, false, {1, 1, 1, 1}},
      {"pirates captured", 4, 7, CHaendler::kCaptured, false, {0, 0, 0, 0}},
      {"a mission convoy", 2, 8, CHaendler::kSunk, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only computer-trader convoys get an owner of the case's nation; pirate and mission convoys
    // have no owner.
    const CHaendlerHandle owner = c.type == 2 ? world.AddTrader(c.nation).GetHandle() : CHaendlerHandle();
    CTestConvoy& target = world.AddConvoy(owner, {TYP_BRIGG});
    if (c.type == 7) target.SetTypeFromShip(CHaendlerHandle());
    if (c.type == 8) target.SetType(8, c.nation);
    target.nation = c.nation;
    // Guards against a wrongly built convoy, because the reputation checks below would be
    // meaningless for the wrong type.
    ASSERT_EQ(target.GetType(), c.type);
    CHaendler& player = world.AddPlayer();
    // Every nation starts at 50, so the case's change array can be read as plain deltas.
    for (uint8_t n = 0; n < 4; ++n) player.SetReputationRaw(n, CFixed16::FromInt(50));
    if (c.letterOf0Against2) player.SetLoM(0, 2, 0);
    player.OnHostileAct(target.GetConvoyHandle(), c.kind);
    for (uint8_t n = 0; n < 4; ++n) EXPECT_EQ(player.GetReputation(n), 50 + c.change[n]) << int{n};
    // Each case removes its player, so the next AddPlayer starts from fresh reputations and
    // letters.
    CHaendler::Remove(player.GetHandle());
  }
}

TEST_F(Traders, ReputationDriftsTowardItsTargetByRank) {
  CHaendler& player = world.AddPlayer();
  const struct {
    uint8_t rank;
    double start;
    int days;
    double end;
  } cases[] = {
      {5, 60.0, 10, 58.5},  // 0.15 a day above the target
      {5, 50.1, 10, 50.0},  // never below 50
      {1, 60.0, 10, 60.0},  // rank 1 keeps what it has
      {1, 40.0, 10, 42.0},  // below the target it rises by 0.2
  };
  for (const auto& c : cases) {
    // Each case drops to rank 0 before setting its own rank, so every case sets its rank from the
    // same starting point.
    player.SetRank(0);
    player.SetRank(c.rank);
    player.SetReputationRaw(0, Rep(c.start));
    for (int day = 0; day < c.days; ++day) player.DailyUpdate(1);
    // Divides the raw value by 65536 to read the reputation back as a decimal, with a tolerance of
    // 0.001 to absorb fixed-point rounding.
    EXPECT_NEAR(player.GetReputationFixed(0).GetRaw() / 65536.0, c.end, 0.001) << int{c.rank} << " " << c.start;
  }
}

TEST_F(Traders, TradeBookingsMoveReputationOnlyBelowThreeQuartersOfTheSecondThreshold) {
  CStadt& town = world.AddTown(1);
  CHaendler& player = world.AddPlayer(1000);
  // The mark is three quarters of the town's second threshold for wood, computed in 64 bits.
  const int64_t mark = int64_t{town.GetThreshold(NGoods::HOLZ, 1)} * 3 / 4;
  const CFixed16 before = player.GetReputationFixed(1);

  player.BookSale(town.GetHandle(), NGoods::HOLZ, 300, 1);
  const CFixed16 gained = player.GetReputationFixed(1) - before;
  // The gain per sale is the barrel size in 16.16 fixed point divided by the mark, capped at one
  // whole point (65536 raw).
  EXPECT_EQ(gained.GetRaw(), std::min<int64_t>((int64_t{NGoods::GetBarrelSize()} << 16) / mark, 65536));
  // The town's trade counter grows by exactly the reputation the player gained, and the 300 is
  // added to the cash, giving 1300.
  EXPECT_EQ(world.tradeCounters[town.GetHandle().GetIndex()], gained);
  EXPECT_EQ(player.GetMoney(), 1300);

  // A town stocked at the mark changes no reputation, but the gold is booked.
  town.GetGoods().AlterAmount(NGoods::HOLZ, static_cast<int32_t>(mark));
  player.BookSale(town.GetHandle(), NGoods::HOLZ, 300, 1);
  EXPECT_EQ(player.GetReputationFixed(1) - before, gained);
  EXPECT_EQ(player.GetMoney(), 1600);

  // Nothing at all for no units, a goods beyond 19 or a town that does not exist.
  player.BookSale(town.GetHandle(), NGoods::HOLZ, 300, 0);
  player.BookSale(town.GetHandle(), 20, 300, 5);
  player.BookPurchase(CStadtHandle(), NGoods::HOLZ, 300, 5);
  EXPECT_EQ(player.GetMoney(), 1600);

  // A purchase below the mark costs standing when the reputation is above 25.
  town.GetGoods().AlterAmount(NGoods::HOLZ, -static_cast<int32_t>(mark));
  player.SetReputationRaw(1, Rep(25.5));
  player.BookPurchase(town.GetHandle(), NGoods::HOLZ, 100, 20);
  EXPECT_EQ(player.GetReputationFixed(1), CFixed16::FromInt(25));
  EXPECT_EQ(player.GetMoney(), 1500);
}

TEST_F(Traders, SpendingInATown) {
  CStadt& town = world.AddTown(2);
  CHaendler& player = world.AddPlayer(100000);
  const CFixed16 counter = world.tradeCounters[town.GetHandle().GetIndex()];

  // A donation with no rank limit: reputation, no trade standing, the money.
  player.SpendInTown(town.GetHandle(), 10000, CHaendler::kDonation);
  EXPECT_EQ(player.GetReputationFixed(2), CFixed16::FromInt(51));
  EXPECT_EQ(world.tradeCounters[town.GetHandle().GetIndex()], counter);
  EXPECT_EQ(world.donations, 10000);
  EXPECT_EQ(player.GetMoney(), 90000);

  // With a rank limit set, donations also feed the trade counter: 1000 / (2 × 1000) of 6 is 3.
  world.rankLimit = 1000;
  player.SpendInTown(town.GetHandle(), 1000, CHaendler::kDonation);
  // 1,000 / (2 × 1,000) of the limit of 6 (level 1).
  EXPECT_EQ(world.tradeCounters[town.GetHandle().GetIndex()], CFixed16::FromInt(3));

  // The tower fund of 30,000 lifts the counter from 3 to 4.
  player.SpendInTown(town.GetHandle(), 30000, CHaendler::kTowerFund);
  EXPECT_EQ(world.towerFund, 30000);
  EXPECT_EQ(world.tradeCounters[town.GetHandle().GetIndex()], CFixed16::FromInt(4));
  // More than the money, nothing or an unknown purpose: nothing happens.
  player.SpendInTown(town.GetHandle(), 1000000, CHaendler::kTowerFund);
  player.SpendInTown(town.GetHandle(), 0, CHaendler::kTowerFund);
  // Purpose 3 is unknown. With the calls above rejected, the cash is 100,000 less 10,000, 1,000
  // and 30,000, which is 59,000.
  player.SpendInTown(town.GetHandle(), 10, 3);
  EXPECT_EQ(player.GetMoney(), 59000);
}

TEST_F(Traders, ShipsAreBoughtFromTheHarbourAndOnlyOwnShipsAreSold) {
  CStadt& town = world.AddTown(0);
  CStadt& other = world.AddTown(0);
  const CHaendlerHandle rival = world.AddTrader().GetHandle();
  const CHaendlerHandle player = world.AddPlayer(50000).GetHandle();
  CHaendler& buyer = *player.Get();
  const SBalanceSheet& sheet = CAccount::GetSheet();
  // A reference into the current period's cell, so the later checks see every booking made after
  // this line.
  const int32_t& shipsAndBuildings = sheet.cells[CAccount::kShipsAndBuildings][sheet.currentPeriod];
  town.EnsureShipForSale(TYP_FLEUTE);
  ASSERT_EQ(town.GetForSale().GetCount(), 1u);
  const CSchiffHandle ship = *town.GetForSale().begin();

  // The first call fails because the ship is offered only in the first town, and the second fails
  // because 60,000 is more than the player's 50,000.
  buyer.BuyShipFromTown(other.GetHandle(), ship, 8000);  // not for sale there
  buyer.BuyShipFromTown(town.GetHandle(), ship, 60000);  // too dear
  EXPECT_FALSE(buyer.GetShips().Contains(ship));
  EXPECT_EQ(buyer.GetMoney(), 50000);
  buyer.BuyShipFromTown(town.GetHandle(), ship, 8000);
  // Booked, the player's, lying in the town's harbour and no longer for sale.
  EXPECT_EQ(buyer.GetMoney(), 42000);
  // The purchase is booked as -8000 under ships and buildings, and the ship moves to the player,
  // into the town harbour and off the sale list.
  EXPECT_EQ(shipsAndBuildings, -8000);
  EXPECT_TRUE(buyer.GetShips().Contains(ship));
  EXPECT_EQ(ship.Get()->GetOwner(), player);
  EXPECT_EQ(ship.Get()->GetState(), SHIPSTATE_TOWN);
  EXPECT_TRUE(town.GetShips().Contains(ship));
  EXPECT_FALSE(town.IsForSale(ship));
  // The company value counts the fleute (40,000).
  buyer.UpdateWealth(buyer.GetMoney());
  EXPECT_EQ(buyer.GetCompanyValue(), 42000 + 40000);

  // The rival does not own the ship and the player's ship is not lying in the other town, so both
  // sales are refused and the rival keeps its starting 1,000,000.
  rival.Get()->SellShipToTown(town.GetHandle(), ship, 5000);  // not its ship
  buyer.SellShipToTown(other.GetHandle(), ship, 5000);        // not lying there
  EXPECT_TRUE(buyer.GetShips().Contains(ship));
  EXPECT_EQ(rival.Get()->GetMoney(), 1000000);
  buyer.SellShipToTown(town.GetHandle(), ship, 5000);
  EXPECT_EQ(buyer.GetMoney(), 47000);
  // The sale books +5000 against the earlier -8000, leaving -3000, and the ship goes back onto the
  // town's sale list without an owner.
  EXPECT_EQ(shipsAndBuildings, -3000);
  EXPECT_FALSE(buyer.GetShips().Contains(ship));
  EXPECT_EQ(ship.Get()->GetOwner(), CHaendlerHandle());
  EXPECT_FALSE(town.GetShips().Contains(ship));
  EXPECT_TRUE(town.IsForSale(ship));
  buyer.UpdateWealth(buyer.GetMoney());
  EXPECT_EQ(buyer.GetCompanyValue(), 47000);
}

TEST_F(Traders, ConvoysTradeOnTheirOwnersAccountAndOffice) {
  // The game data loaded here is kept alive for the whole test.
  SGameDataFiles data;
  CStadt& town = world.AddTown(0);
  town.AlterGoods(NGoods::RUM, 60);
  const CHaendlerHandle player = world.AddPlayer(100000).GetHandle();
  CKontor& office = *CreateKontor(player, town.GetHandle());
  office.AddGoodsUnitsWithPrice(NGoods::HOLZ, 10, 200);
  CTestConvoy& convoy = world.AddConvoy(player, {TYP_FLEUTE, TYP_BRIGG});
  // The convoy and its ships are the player's.
  EXPECT_EQ(convoy.GetType(), CONVOY_PLAYER);
  EXPECT_TRUE(player.Get()->GetConvoys().Contains(convoy.GetConvoyHandle()));
  EXPECT_EQ(player.Get()->GetShips().GetCount(), 2u);

  // Without standing with the town's nation it waits outside; with it, it is admitted.
  player.Get()->SetReputationRaw(0, Rep(24.9));
  convoy.EnterTown(town.GetHandle());
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
  player.Get()->SetReputationRaw(0, CFixed16::FromInt(50));
  convoy.EnterTown(town.GetHandle());
  ASSERT_EQ(convoy.GetState(), SHIPSTATE_TOWN);

  // A purchase is paid from the player's account and booked as one.
  const SBalanceSheet& sheet = CAccount::GetSheet();
  // The price for five units is taken before buying so the drop in cash and the purchase booking
  // can be checked exactly.
  const int32_t price = GetBuyPrice(NGoods::RUM, town.GetHandle(), 5, player, convoy.GetConvoyHandle());
  ASSERT_GT(price, 0);
  EXPECT_EQ(convoy.BuyGoods(NGoods::RUM, 5), 5);
  EXPECT_EQ(player.Get()->GetMoney(), 100000 - price);
  EXPECT_EQ(sheet.cells[CAccount::kPurchases][sheet.currentPeriod], -price);
  // Goods move between the convoy and the office at their average prices.
  EXPECT_EQ(convoy.TakeFromKontor(NGoods::HOLZ, 4), 4);
  EXPECT_EQ(office.GetUnits(NGoods::HOLZ), 6);
  // The office bought ten units of wood for 200, so the four taken over carry the average of 20
  // each.
  EXPECT_EQ(convoy.GetAveragePrice(NGoods::HOLZ), 20);
  EXPECT_EQ(convoy.StoreGoods(NGoods::RUM, 5), 5);
  EXPECT_EQ(office.GetUnits(NGoods::RUM), 5);
  // Adding 2 before dividing by 5 rounds the office's rum average to the nearest whole; a price of
  // 103 gives 21 and 102 gives 20.
  EXPECT_EQ(office.GetAveragePrice(NGoods::RUM), (price + 2) / 5);
  // The company value counts the ships (67,000) and the cargo.
  player.Get()->UpdateWealth(player.Get()->GetMoney());
  // Four units of wood at 20 remain as convoy cargo, while the office keeps six units of wood and
  // five of rum.
  const int32_t cargo = 4 * 20, stored = 6 * 20 + office.GetAveragePrice(NGoods::RUM) * 5;
  EXPECT_EQ(player.Get()->GetCompanyValue(), 100000 - price + 67000 + cargo + stored);
}

TEST_F(Traders, SailorCountersAndVisitMarksStopAtSixtyFourTowns) {
  std::vector<CStadt*> towns;
  // 66 towns guarantee indexes of 64 and above, which lie beyond the per-player town counters.
  for (int i = 0; i < 66; ++i) towns.push_back(&world.AddTown(0));
  CHaendler& player = world.AddPlayer();
  CStadt& last = *towns.back();
  ASSERT_GE(last.GetHandle().GetIndex(), 64);
  // The mark for a town beyond the counters is dropped, while town 63, the last one in range, is
  // marked.
  player.MarkVisitedToday(last.GetHandle());
  EXPECT_FALSE(player.HasVisitedToday(last.GetHandle()));
  player.MarkVisitedToday(towns[63]->GetHandle());
  EXPECT_TRUE(player.HasVisitedToday(towns[63]->GetHandle()));
  // A town beyond the counters: the reputation limit alone (level 2: three quarters).
  EXPECT_EQ(player.GetHireableSailors(last.GetHandle(), 100), 75);
  player.TakeSailors(last.GetHandle(), 10, 100);
  player.AddTownSailors(last.GetHandle(), 10);

  CPlayerData& data = *player.GetPlayerData();
  data.SetTownSailors(towns[3]->GetHandle(), 40);
  EXPECT_EQ(player.GetHireableSailors(towns[3]->GetHandle(), 100), 40);
  // Taking 50 against a counter of 40 leaves the counter at zero instead of going negative.
  player.TakeSailors(towns[3]->GetHandle(), 50, 100);
  EXPECT_EQ(data.GetTownSailors(towns[3]->GetHandle()), 0);
  // The daily step clears the visit marks.
  player.DailyUpdate(3);
  EXPECT_FALSE(player.HasVisitedToday(towns[63]->GetHandle()));
  // The counter grows by (wealth level + 10) × population / 500, or is cut to the sailors.
  EXPECT_EQ(data.GetTownSailors(towns[3]->GetHandle()), 0);
}

TEST_F(Traders, TheWifeMustBeAcceptedAndStays) {
  CPirateCounter npcs;
  CHaendler& player = world.AddPlayer();
  npcs.accepts = false;
  // The wife is refused while accepts is false, and NPC 0 is refused because it reports type 13.
  player.SetWife(npcs.wife);
  EXPECT_EQ(player.GetWife(), CNPCHandle());
  npcs.accepts = true;
  player.SetWife(CNPCHandle::Make(0, 1));  // not of type 9
  EXPECT_EQ(player.GetWife(), CNPCHandle());
  player.SetWife(npcs.wife);
  EXPECT_EQ(player.GetWife(), npcs.wife);
  // Once married, the player keeps the wife when offered 901, which does not exist according to
  // CPirateCounter::Exists.
  player.SetWife(CNPCHandle::Make(901, 1));
  EXPECT_EQ(player.GetWife(), npcs.wife);
}

TEST_F(Traders, PlayerDataCountersAndNeutralAnswers) {
  CHaendler& trader = world.AddTrader();
  // A computer trader always reports the base price, ignores any new limit, and reports 0 for
  // goods index 20.
  EXPECT_EQ(trader.GetPriceLimit(NGoods::RUM, 1), GetGoodsBasePrice(NGoods::RUM));
  trader.SetPriceLimit(NGoods::RUM, 1, 5);
  EXPECT_EQ(trader.GetPriceLimit(NGoods::RUM, 1), GetGoodsBasePrice(NGoods::RUM));
  EXPECT_EQ(trader.GetPriceLimit(20, 1), 0);
  EXPECT_EQ(trader.GetSuccessLevel(), 0);

  CHaendler& player = world.AddPlayer();
  // A player's default limit is 1.2 × the base price, and the value 0x8001 set for nation 0 reads
  // back as 0.
  EXPECT_EQ(player.GetPriceLimit(NGoods::RUM, 1), GetGoodsBasePrice(NGoods::RUM) * 12 / 10);
  player.SetPriceLimit(NGoods::RUM, 0, 0x8001);
  EXPECT_EQ(player.GetPriceLimit(NGoods::RUM, 0), 0);
  for (int i = 0; i < 3; ++i) player.IncAcceptedMissions();
  for (int i = 0; i < 5; ++i) player.IncCompletedMissions();
  // Five completions against three acceptances are held at 3.
  EXPECT_EQ(player.GetMissionsCompleted(), 3);
  player.AddArtifact(3);
  player.AddArtifact(20);
  // Only one artifact is expected to count after these three calls.
  player.AddArtifact(35);  // bit 3 again
  EXPECT_EQ(player.GetNumArtifacts(), 1u);
  EXPECT_EQ(player.GetPlayerData()->GetConvoySlot(10), CConvoyHandle());
  player.GetAccount().AddShipsSunk(30);
  // Thirty sunk ships put the player at success level 2.
  EXPECT_EQ(player.GetSuccessLevel(), 2);
}

TEST_F(Traders, AReusedSlotStartsFromTheConstructionValues) {
  CHaendler& player = world.AddPlayer();
  const CHaendlerHandle first = player.GetHandle();
  player.SetRank(5);
  player.GetLetters().Append(CLetterHandle::Make(1, 1));
  // Removing the player also clears the global player handle.
  CHaendler::Remove(first);
  EXPECT_EQ(GetPlayerHandle(), CHaendlerHandle());
  CHaendler& next = *CHaendler::Create();
  // The new trader reuses the slot index but carries a different handle, and its fields are back
  // at their construction values.
  EXPECT_EQ(next.GetHandle().GetIndex(), first.GetIndex());
  EXPECT_FALSE(next.GetHandle() == first);
  EXPECT_EQ(next.GetWealth(), 0);
  EXPECT_EQ(next.GetPlayerData(), nullptr);
  EXPECT_EQ(next.GetLetters().GetCount(), 0u);
  EXPECT_EQ(next.GetPriceSurcharge(0), CFixed16::FromInt(1));
  EXPECT_EQ(next.GetNation(), CHaendler::kNoNation);
}

TEST_F(Traders, TheDailyWalkStepsEveryTraderWhenOneRemovesItself) {
  std::vector<CHaendlerHandle> traders;
  for (int i = 0; i < 5; ++i) traders.push_back(world.AddTrader().GetHandle());
  std::vector<CHaendlerHandle> stepped;
  // The table's walk, as the world's daily step makes it, with the second trader removing
  // itself in its step.
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle trader) {
    stepped.push_back(trader);
    // The second trader removes itself during its own step, and all five traders must still be
    // visited exactly once.
    if (stepped.size() == 2) CHaendler::Remove(trader);
  });
  EXPECT_EQ(stepped.size(), 5u);
  for (CHaendlerHandle trader : traders) EXPECT_EQ(std::count(stepped.begin(), stepped.end(), trader), 1);
}

TEST_F(Traders, NamesComeFromTheNameTablesThroughTheTradersTexts) {
  const std::string texts =
      "ID_FORMAT_NAME_GLOBAL_TRADER=%1 %2\nID_FORMAT_NAME_LOCAL_TRADER=Merchant of %1\n"
      "ID_VNAME_031=Anna\nID_NNAME_001=Hale\nID_TOWN_00=Havana\n";
  // Registers the texts under the key "traders test"; the same key removes them at the end.
  NPlexa::g_pStringMgr->Add("traders test", texts.data(), texts.size());
  CHaendler& player = world.AddPlayer();
  // Indexes 31 and 1 select ID_VNAME_031 and ID_NNAME_001, which the global format joins into
  // "Anna Hale".
  player.SetNames(31, 1);
  CHaendler& local = world.AddTrader();
  // A local trader with a home town uses the local format with the town's name.
  local.SetHomeTown(world.AddTown(0).GetHandle());
  EXPECT_EQ(player.GetName(), u"Anna Hale");
  EXPECT_EQ(local.GetName(), u"Merchant of Havana");
  local.SetKind(7);  // bit 2: named like the player
  local.SetNames(31, 1);
  EXPECT_EQ(local.GetName(), u"Anna Hale");
  // The name tables count the traders' names and know their ranks.
  uint8_t first = 0, surname = 0, rank = 9;
  ASSERT_NE(GetNameSeams().traders, nullptr);
  EXPECT_TRUE(GetNameSeams().traders->GetTrader(player.GetHandle(), first, surname, rank));
  EXPECT_EQ(first, 31);
  EXPECT_EQ(surname, 1);
  EXPECT_EQ(rank, 0);
  // The empty handle is not found.
  EXPECT_FALSE(GetNameSeams().traders->GetTrader(CHaendlerHandle(), first, surname, rank));
  NPlexa::g_pStringMgr->Remove("traders test");
}

TEST_F(Traders, TheMissionsCountThePlayersMissionsInThePlayerData) {
  IMissionPlayer* missions = GetMissionSeams().player;
  ASSERT_NE(missions, nullptr);
  uint16_t accepted = 0, achieved = 0;
  // Before a player exists, both queries fail.
  EXPECT_FALSE(missions->HasPlayer());
  EXPECT_FALSE(missions->GetMissionCounts(accepted, achieved));
  CHaendler& player = world.AddPlayer();
  EXPECT_TRUE(missions->HasPlayer());
  // The six achieved missions are held to the four accepted ones.
  missions->SetMissionCounts(4, 6);
  EXPECT_EQ(player.GetMissionsAccepted(), 4);
  EXPECT_EQ(player.GetMissionsCompleted(), 4);
  // Raising the accepted count shows through the service as 5 accepted and 4 achieved.
  player.IncAcceptedMissions();
  ASSERT_TRUE(missions->GetMissionCounts(accepted, achieved));
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(achieved, 4);
}
