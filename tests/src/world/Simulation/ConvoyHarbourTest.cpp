// Harbour work: the computer trader's phases around its trading decisions, the treasure
// fleet's value and tour, the transports' sale and load, the navy's refit, repairs and arming.

#include <gtest/gtest.h>

#include "ConvoyStepFixture.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/WorldTexts.h"
#include "support/RealNews.h"

namespace {

using namespace NGoods;

// A sea position from which convoys start for Tampa.
constexpr CMapPos kGulf(1700, 450);

class ConvoyHarbourTest : public ConvoyStepFixture {
 protected:
  // A transport of nation 0 that sailed from the gulf into Tampa, its destination.
  CKonvoi& TransportInTampa() {
    // Two fluyts start in the gulf and sail to Tampa (towns[1]); EXPECT is used because ASSERT
    // cannot be used in a function that returns a reference.
    CKonvoi& transport = world->AddSeaConvoy(CONVOY_TRANSPORT, 0, kGulf, {TYP_FLEUTE, TYP_FLEUTE});
    EXPECT_TRUE(transport.StarteFahrtZu(towns[1]));
    EXPECT_TRUE(StepUntilArrived(transport.GetHandle()));
    EXPECT_EQ(transport.GetState(), SHIPSTATE_TOWN);
    return transport;
  }
  static void SetUnits(CStadt& town, uint8_t goods, int32_t units) {
    // Alters the stock by the difference, so the town ends up holding exactly the given units:
    // holding 12 and wanting 40 alters it by +28.
    town.AlterGoods(goods, units - town.GetGoods().GetUnits(goods));
  }
};

TEST_F(ConvoyHarbourTest, AComputerTraderWorksThroughItsPhasesAndStaysWhenItCannotLeave) {
  int sales = 0;
  bool plans = false;
  // The hooks count the full sales and decide whether a trade plan is found.
  GetConvoyHooks().sellAll = [&](CKonvoi&) { ++sales; };
  GetConvoyHooks().planTrade = [&](CKonvoi&) { return plans; };
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  ASSERT_EQ(convoy.GetHarbourPhase(), 0);
  // Phase 0 moves to phase 1 with a wait of 16.
  convoy.TimeStepHarbourTasks();
  EXPECT_EQ(convoy.GetHarbourPhase(), 1);
  EXPECT_EQ(convoy.GetHarbourWait(), 16u);
  // Phase 1 sells everything (the first sale) and, with no repair needed, moves to phase 2 with a
  // wait of 128.
  convoy.TimeStepHarbourTasks();
  EXPECT_EQ(convoy.GetHarbourPhase(), 2);
  EXPECT_EQ(convoy.GetHarbourWait(), 128u);  // sound ships: no repair
  EXPECT_EQ(sales, 1);
  // The wait is cleared so that the next step acts at once.
  convoy.SetHarbourWait(0);
  convoy.TimeStepHarbourTasks();  // nothing planned: it waits
  EXPECT_EQ(convoy.GetHarbourPhase(), 2);
  EXPECT_EQ(convoy.GetHarbourWait(), 128u);
  plans = true;
  convoy.TimeStepHarbourTasks();
  EXPECT_EQ(convoy.GetHarbourPhase(), 3);

  // Bound for nowhere: it stays, bound for the town it lies in and listed there.
  convoy.TimeStepHarbourTasks();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetHarbourPhase(), 0);
  EXPECT_EQ(convoy.GetHarbourWait(), 128u);
  EXPECT_EQ(convoy.GetTradeDestTown(), towns[0]);
  EXPECT_TRUE(Town(0).GetIncomingConvoys().Contains(convoy.GetHandle()));
  // Staying in the town ran a second full sale.
  EXPECT_EQ(sales, 2);

  // Bound for Tampa: it leaves, listed there alone.
  convoy.SetHarbourPhase(3);
  // The convoy is taken off Pensacola's list so that, once it leaves, Tampa's list alone holds it.
  Town(0).GetIncomingConvoys().Remove(convoy.GetHandle());
  convoy.SetTradeDestTown(towns[1]);
  convoy.TimeStepHarbourTasks();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_TRUE(Town(1).GetIncomingConvoys().Contains(convoy.GetHandle()));
  // Recomputing Tampa's amounts with the convoy on its incoming list must not throw.
  EXPECT_NO_THROW(Town(1).UpdateTransAmounts());

  // Out of town the step is a fault.
  convoy.SetHarbourPhase(0);
  EXPECT_THROW(convoy.TimeStepHarbourTasks(), CException);
}

TEST_F(ConvoyHarbourTest, ATreasureFleetIsWorthItsValueFreshAtSeaAndAddsAtEveryStop) {
  player.Get()->SetRank(3);
  CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, 0, kGulf, {TYP_GALEONE, TYP_GALEONE});
  // A valid value is a multiple of 2500 from 8*2500 = 20000 to 13*2500 = 32500.
  const auto isValue = [](uint32_t v) { return v % 2500 == 0 && v / 2500 >= 5 + 3 && v / 2500 <= 10 + 3; };
  const uint32_t fresh = fleet.GetSpecialValue();
  EXPECT_TRUE(isValue(fresh)) << fresh;
  ASSERT_TRUE(fleet.StarteFahrtZu(towns[1]));
  ASSERT_TRUE(StepUntilArrived(fleet.GetHandle()));
  ASSERT_EQ(fleet.GetState(), SHIPSTATE_TOWN);
  EXPECT_TRUE(Town(1).HasFlags(NTownFlags::kTreasureFleet));
  // Arriving sets a harbour wait of 64.
  EXPECT_EQ(fleet.GetHarbourWait(), 64u);

  world->messages.clear();
  fleet.TimeStepHarbourTasks();  // phase 0: announced once, the tour goes on to the next town
  // Exactly one message, of kind 26, carrying Tampa's handle value.
  EXPECT_EQ(world->messages, (std::vector<CTraderWorld::SMessage>{{26, int32_t(towns[1].GetValue()), -1, -1}}));
  EXPECT_EQ(world->treasureFleetEntries, std::vector<CStadtHandle>{towns[1]});
  EXPECT_FALSE(fleet.GetConvoyFlags() & CKonvoi::kFlagCreatedAtSea);
  EXPECT_EQ(fleet.GetTradeDestTown(), fleet.NextNationTown(towns[1], 0));
  fleet.TimeStepHarbourTasks();
  // After phase 2 the wait lies in 256..383, and the added value must itself be valid, so each
  // stop adds a fresh 20000..32500.
  fleet.TimeStepHarbourTasks();  // phase 2: armed, and the new value added
  EXPECT_GE(fleet.GetHarbourWait(), 256u);
  EXPECT_LT(fleet.GetHarbourWait(), 384u);
  EXPECT_TRUE(isValue(fleet.GetSpecialValue() - fresh)) << fleet.GetSpecialValue();
  EXPECT_EQ(fleet.GetCrew(), fleet.GetMaxCrew());

  // Phase 3: it sails on, and Tampa no longer shows a fleet.
  world->messages.clear();
  fleet.TimeStepHarbourTasks();
  EXPECT_EQ(fleet.GetState(), SHIPSTATE_ONSEA);
  EXPECT_FALSE(Town(1).HasFlags(NTownFlags::kTreasureFleet));
  EXPECT_TRUE(world->messages.empty());
}

TEST_F(ConvoyHarbourTest, ATreasureFleetsFirstHarbourIsNewsInTheChronicleOnce) {
  CRealNews news;
  CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, 0, kGulf, {TYP_GALEONE});
  ASSERT_TRUE(fleet.StarteFahrtZu(towns[1]));
  ASSERT_TRUE(StepUntilArrived(fleet.GetHandle()));
  // The first harbour step, phase 0, writes the entry.
  fleet.TimeStepHarbourTasks();
  const std::vector<const CLetterBase*> entries = CRealNews::Chronicle();
  ASSERT_EQ(CRealNews::Types(entries), std::vector<int32_t>{NLetterType::kChronicleTreasureFleetTown});
  EXPECT_EQ(CRealNews::Text(entries[0]),
            "ID_CHRONICLES_TREASUREFLEET{" + NPlexa::Utf16ToUtf8(GetNames().GetTownName(towns[1])) + "}");
  EXPECT_EQ(CRealNews::Header(entries[0]), "ID_CHRONICLES_TREASUREFLEET_HDR{}");
  // Its next harbour work is no news.
  fleet.SetHarbourPhase(0);
  fleet.TimeStepHarbourTasks();
  EXPECT_EQ(CRealNews::Chronicle().size(), 1u);
  EXPECT_TRUE(CRealNews::Mailbox(player).empty());
}

TEST_F(ConvoyHarbourTest, ATransportSellsSettlersOnlyToATownHoldingFewer) {
  // The transport carries 50 settlers: a town holding 40 buys them all and ends with 90, while one
  // holding 60 buys none.
  for (const int32_t held : {40, 60}) {
    SCOPED_TRACE(held);
    CKonvoi& transport = TransportInTampa();
    transport.AddGoods(SIEDLER, 50);
    transport.AddGoods(HOLZ, 30);
    SetUnits(Town(1), SIEDLER, held);
    SetUnits(Town(1), HOLZ, 0);
    // The room is read before the sale; the wood sold is capped by this stock level, giving
    // min(30, room).
    const int32_t room = static_cast<int32_t>(Town(1).GetStockLevel(HOLZ, 3));
    transport.Transport_SellAll();
    EXPECT_EQ(Town(1).GetGoods().GetUnits(SIEDLER), held < 50 ? held + 50 : held);
    EXPECT_EQ(transport.GetGoods(SIEDLER), held < 50 ? 0 : 50);
    EXPECT_EQ(Town(1).GetGoods().GetUnits(HOLZ), std::min(30, room));
    // After selling, the destination is cleared and the convoy leaves Tampa's list, so a second
    // sale throws.
    EXPECT_EQ(transport.GetTradeDestTown(), CStadtHandle());
    EXPECT_FALSE(Town(1).GetIncomingConvoys().Contains(transport.GetHandle()));
    // Not in its destination any more: selling there is a fault.
    EXPECT_THROW(transport.Transport_SellAll(), CException);
  }
}

TEST_F(ConvoyHarbourTest, ATransportLoadsWhatItsNationWantsAndTakesSettlersFree) {
  CKonvoi& transport = TransportInTampa();
  CStadt& tampa = Town(1);
  // The homeland wants coffee; Tampa has no workers yet, so it takes the nation's whole want.
  ASSERT_EQ(tampa.GetPopulation(), 0);
  world->nations.totals[{0, KAFFEE}] = {192000, 0, 0};
  world->nations.seatPopulation[0] = 1000;
  // Every market good is set to its level-0 stock, so that only the surplus placed above it below
  // can be loaded.
  for (uint8_t g = 0; g < kMarketGoods; ++g) SetUnits(tampa, g, static_cast<int32_t>(tampa.GetStockLevel(g, 0)));
  SetUnits(tampa, KAFFEE, static_cast<int32_t>(tampa.GetStockLevel(KAFFEE, 0)) + 500);
  SetUnits(tampa, RUM, static_cast<int32_t>(tampa.GetStockLevel(RUM, 0)) + 7);   // passes: no demand
  SetUnits(tampa, HOLZ, static_cast<int32_t>(tampa.GetStockLevel(HOLZ, 0)) + 9);  // fails below
  // Wood is given its own nation totals, under which its surplus of 9 is not loaded.
  world->nations.totals[{0, HOLZ}] = {10, 0, 149};
  SetUnits(tampa, SIEDLER, 30);
  transport.AddGoods(SIEDLER, 10);
  transport.Transport_LoadCargo();
  // Worked figure for an export interval of 1000: 192000*11 = 2112000, times 1000, /2560 = 825000,
  // /19200 = 42; the load is capped by the 500 surplus.
  const int64_t coffee = int64_t{192000} * 11 * tampa.GetExportInterval() / 2560 / 19200;
  EXPECT_EQ(transport.GetGoods(KAFFEE), std::min<int64_t>(coffee, 500));
  EXPECT_EQ(transport.GetGoods(RUM), 7);
  EXPECT_EQ(transport.GetGoods(HOLZ), 0);
  // Settlers go aboard free: Tampa's 30 drop to 20, and the transport's 10 rise to 20.
  EXPECT_EQ(transport.GetGoods(SIEDLER), 20);
  EXPECT_EQ(tampa.GetGoods().GetUnits(SIEDLER), 20);
}

TEST_F(ConvoyHarbourTest, ANavyRefitDropsGoodsAndTakesCannons) {
  CKonvoi& navy = *CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]).Get();
  // All cannons are removed, so any cannons found afterwards were taken on in the refit.
  navy.RemoveArms(KANONEN, navy.GetArmsAmount(KANONEN));
  navy.AddGoods(HOLZ, 12);
  navy.AddGoods(RUM, 3);
  navy.SetHarbourPhase(1);
  // Phase 1 drops all goods, takes cannons up to min(cannon capacity, cargo capacity / 3), sets a
  // wait of 512 and moves on to phase 2.
  navy.TimeStepHarbourTasks();
  EXPECT_EQ(navy.GetGoods(HOLZ), 0);
  EXPECT_EQ(navy.GetGoods(RUM), 0);
  EXPECT_EQ(navy.GetArmsAmount(KANONEN),
            std::min<int32_t>(navy.GetCannonCapacity(), (navy.GetCargoCapacity() - 0) / 3));
  EXPECT_EQ(navy.GetHarbourWait(), 512u);
  EXPECT_EQ(navy.GetHarbourPhase(), 2);
  // Phase 2 in a town that is no seat: an incomplete navy must re-form at a base.
  navy.RemoveShip(navy.GetShipHandle(1));
  navy.TimeStepHarbourTasks();
  EXPECT_TRUE(navy.GetConvoyFlags() & CKonvoi::kFlagReform);
  EXPECT_EQ(navy.GetHarbourWait(), 256u);
  EXPECT_EQ(navy.GetHarbourPhase(), 3);
}

TEST_F(ConvoyHarbourTest, RepairsStartBelowTheMarkOfTheConvoysKindAndArePaidFor) {
  struct SCase {
    int32_t type;
    int32_t hull256;  // the damaged ship's hull in 256ths of its maximum
    bool repairs;
  };
  // The marks sit at 216 of 256 for the player's convoys and 229 of 256 for transports; each pair
  // checks the mark and one step above it.
  for (const SCase& c : {SCase{CONVOY_PLAYER, 216, true}, SCase{CONVOY_PLAYER, 217, false},
                         SCase{CONVOY_TRANSPORT, 229, true}, SCase{CONVOY_TRANSPORT, 230, false}}) {
    SCOPED_TRACE(c.type * 1000 + c.hull256);
    CKonvoi& convoy =
        c.type == CONVOY_PLAYER ? world->AddTraderConvoy(player, towns[0], {TYP_BRIGG}) : TransportInTampa();
    CSchiff& ship = *convoy.GetShip(0);
    // Hull = hull256 * (maxHull / 256), with the division truncated first.
    ship.SetHull(c.hull256 * (ship.GetMaxHull() / 256));
    // The totals are recomputed so that the repair check sees the new hull.
    convoy.RecomputeTotals();
    const int32_t money = player.Get()->GetMoney();
    EXPECT_EQ(convoy.AI_RepairIfNeeded(), c.repairs);
    EXPECT_EQ(convoy.GetState(), c.repairs ? SHIPSTATE_TOWNREP : SHIPSTATE_TOWN);
    if (c.repairs) {
      // The repair ticks equal the harbour wait, so the convoy waits in port for exactly the
      // repair.
      EXPECT_EQ(convoy.GetRepairTicksLeft(), convoy.GetHarbourWait());
      EXPECT_GT(convoy.GetHarbourWait(), 0u);
    }
    if (c.type == CONVOY_PLAYER) {
      // The player's money falls only when a repair starts.
      EXPECT_EQ(player.Get()->GetMoney() < money, c.repairs);
    } else {
      EXPECT_GE(convoy.GetCrew() * 100, convoy.GetMaxCrew() * 66);  // crewed to 66..100 %
    }
  }
}

// The player's repaired convoy through the real news into the real message book, which keeps
// the convoy's name from the real convoy services: the message still names it once it is gone.
TEST_F(ConvoyHarbourTest, ARepairedPlayerConvoyIsNewsThatKeepsItsNameWhenTheConvoyIsGone) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  const uint16_t nameIndex = GetNames().AddCustomName(CNames::kCustomName, u"Sea Swallow");
  ASSERT_LT(nameIndex, GetNames().GetCount(CNames::kCustomName));
  convoy.SetNameIndex(static_cast<int16_t>(nameIndex));
  CSchiff& ship = *convoy.GetShip(0);
  // 200/256 is below the player's mark of 216, so the repair starts.
  ship.SetHull(200 * (ship.GetMaxHull() / 256));
  convoy.RecomputeTotals();
  ASSERT_TRUE(convoy.AI_RepairIfNeeded());
  // The news is set up after the repair begins, and the book holds a single message once the
  // repair ends.
  CRealNews news;
  const CConvoyHandle handle = convoy.GetHandle();
  ASSERT_TRUE(StepUntil(handle, [&] { return convoy.GetState() == SHIPSTATE_TOWN; }));
  const MessageSystem& book = GetMessageSystem();
  ASSERT_EQ(book.GetCount(), 1u);
  const CMessage& message = book.GetAt(0);
  EXPECT_EQ(message.kind, 12);
  EXPECT_EQ(book.GetMessageConvoy(message), handle);
  std::u16string live, gone;
  book.GetMessageText(message, live);
  const std::u16string name = ConvoyName(handle);
  ASSERT_EQ(name, u"Sea Swallow");
  EXPECT_NE(live.find(name), std::u16string::npos);
  // Deleting the convoy empties the message's convoy handle, yet the name stays in its text.
  CConvoyCreate::DeleteKonvoi(handle);
  EXPECT_EQ(book.GetMessageConvoy(message), CConvoyHandle());
  book.GetMessageText(message, gone);
  EXPECT_NE(gone.find(name), std::u16string::npos) << NPlexa::Utf16ToUtf8(gone);
  // The custom name is removed so that it does not carry over into other cases.
  GetNames().Reset();
}

TEST_F(ConvoyHarbourTest, ComputerTradersAndTransportsArmTheirBattleShips) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_KORVETTE, TYP_FLEUTE});
  // Muskets are added so that it shows the arming removes them.
  convoy.AddArms(MUSKETEN, 9);
  convoy.AI_ArmFightingShips();
  const int32_t guns = convoy.SumCannonCapacity(CConvoyShips::kBattleShips);
  const int32_t crew = convoy.SumCrewCapacity(CConvoyShips::kBattleShips);
  ASSERT_GT(guns, 0);
  // Cannons match the battle ships' capacity, the crew and the cutlasses match their crew
  // capacity, and each cannon gets 10 balls of both kinds.
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), guns);
  EXPECT_EQ(convoy.GetCrew(), crew);
  EXPECT_EQ(convoy.GetArmsAmount(ENTERMESSER), crew);
  EXPECT_EQ(convoy.GetArmsAmount(MUSKETEN), 0);
  EXPECT_EQ(convoy.GetArmsAmount(MASSIVKUGELN), 10 * guns);
  EXPECT_EQ(convoy.GetArmsAmount(KETTENKUGELN), 10 * guns);
}

}  // namespace
