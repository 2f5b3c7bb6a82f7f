// What a convoy consists of and how that changes: sailors hired and discharged, ships taken,
// handed over and left in town, convoys dissolved, split off for a battle and merged back,
// and a convoy lent to a viceroy.

#include <gtest/gtest.h>

#include "ConvoyFixture.h"
#include "support/FakeMissions.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"

namespace {

using namespace NGoods;

class ConvoyCrewTest : public ConvoyFixture {};

TEST_F(ConvoyCrewTest, SailorsAreHiredFromTheTownAndDischargedIntoIt) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_BRIGG});
  const uint16_t inTown = Town(0).GetSailorCount();
  convoy.HireSailors(1000);  // at most the crew places: two brigs of 50
  EXPECT_EQ(convoy.GetCrew(), 100);
  EXPECT_EQ(Town(0).GetSailorCount(), inTown - 100);
  convoy.HireSailors(5);  // full
  EXPECT_EQ(convoy.GetCrew(), 100);
  const CFixed16 morale = convoy.GetMorale().Get();
  convoy.DischargeSailors(60);
  EXPECT_EQ(convoy.GetCrew(), 40);
  EXPECT_EQ(Town(0).GetSailorCount(), inTown - 40);
  EXPECT_LT(convoy.GetMorale().Get().GetRaw(), morale.GetRaw());
  ASSERT_TRUE(convoy.SailTo(Town(1).GetPos()));
  convoy.HireSailors(10);  // at sea nobody is hired
  EXPECT_EQ(convoy.GetCrew(), 40);
}

TEST_F(ConvoyCrewTest, TakeShipKeepsToTenShipsOfTheOwnerInTheSameTown) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(convoy.TakeShip(CreateSchiff(towns[0], trader, TYP_PINASSE)));
  EXPECT_EQ(convoy.GetShipCount(), 10);
  EXPECT_FALSE(convoy.TakeShip(CreateSchiff(towns[0], trader, TYP_PINASSE)));  // an eleventh

  CKonvoi& small = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  EXPECT_FALSE(small.TakeShip(CreateSchiff(towns[0], player, TYP_PINASSE)));    // another owner's
  EXPECT_FALSE(small.TakeShip(CreateSchiff(towns[1], trader, TYP_PINASSE)));    // in another town
  const CSchiffHandle repairing = CreateSchiff(towns[0], trader, TYP_PINASSE);
  repairing.Get()->SetState(SHIPSTATE_TOWNREP);
  EXPECT_FALSE(small.TakeShip(repairing));
  EXPECT_FALSE(small.TakeShip(small.GetShipHandle(0)));  // its own

  // A battle's temporary convoy takes any owner's ship from anywhere.
  CKonvoi& temporary = Convoy(CConvoyCreate::NewKonvoiInBattle(2000, 1000, CreateSchiff(towns[3], player, TYP_BRIGG), 1,
                                                                CBattleHandle()));
  EXPECT_EQ(temporary.GetType(), CONVOY_TEMPORARY);
  EXPECT_TRUE(temporary.TakeShip(CreateSchiff(towns[1], trader, TYP_PINASSE)));
  EXPECT_TRUE(temporary.TakeShip(convoy.GetShipHandle(3)));
  EXPECT_EQ(temporary.GetShipCount(), 3);
  EXPECT_EQ(convoy.GetShipCount(), 9);
}

TEST_F(ConvoyCrewTest, SailorsAndShipsHandedToAFullConvoyStayWhereTheyWere) {
  CKonvoi& from = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  CKonvoi& to = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  from.HireSailors(120);
  to.HireSailors(50);  // full
  const CFixed16 morale = to.GetMorale().Get();
  from.TransferSailors(to, 30);
  EXPECT_EQ(from.GetCrew(), 120);
  EXPECT_EQ(to.GetCrew(), 50);
  EXPECT_EQ(to.GetMorale().Get(), morale);

  // Some room: the target's morale is the sailors' weighted mean.
  to.DischargeSailors(20);
  to.GetMorale().Set(CFixed16::FromInt(2));
  from.GetMorale().Set(CFixed16::FromInt(5));
  from.TransferSailors(to, 100);
  EXPECT_EQ(to.GetCrew(), 50);
  EXPECT_EQ(from.GetCrew(), 100);
  EXPECT_EQ(to.GetMorale().Get(), CFixed16::FromRaw((2 * 30 + 5 * 20) * 65536 / 50));

  for (int i = 0; i < 9; ++i) to.TakeShip(CreateSchiff(towns[0], player, TYP_PINASSE));
  ASSERT_EQ(to.GetShipCount(), 10);
  const CSchiffHandle ship = from.GetShipHandle(1);
  EXPECT_FALSE(from.TransferShip(to, ship));
  EXPECT_EQ(from.GetShipCount(), 2);
  EXPECT_EQ(from.GetCrew(), 100);
  EXPECT_EQ(ship.Get()->GetConvoy(), from.GetHandle());

  // To a convoy with room the ship goes with its sailors.
  CKonvoi& third = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE});
  const int32_t aboard = ship.Get()->GetSailors();
  EXPECT_TRUE(from.TransferShip(third, ship));
  EXPECT_EQ(third.GetShipCount(), 2);
  EXPECT_EQ(third.GetCrew(), aboard);
  EXPECT_EQ(from.GetCrew(), 100 - aboard);
  EXPECT_FALSE(ship.Get()->IsBattleShip());
}

TEST_F(ConvoyCrewTest, CaptainsAreExchangedOnlyBetweenConvoysOfOneOwner) {
  // One owner is enough: the two need not lie in one town.
  CKonvoi& a = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  CKonvoi& b = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
  CKonvoi& rival = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  const CCaptainHandle ofA = a.GetCaptainHandle(), ofRival = rival.GetCaptainHandle();
  ASSERT_TRUE(world->captains.Exists(ofA));
  a.ExchangeCaptains(rival);
  EXPECT_EQ(rival.GetCaptainHandle(), ofRival);
  b.SetState(SHIPSTATE_LANDUNG);
  a.ExchangeCaptains(b);
  EXPECT_NE(b.GetCaptainHandle(), ofA);
  b.SetState(SHIPSTATE_TOWN);
  a.ExchangeCaptains(b);
  EXPECT_EQ(b.GetCaptainHandle(), ofA);
  EXPECT_EQ(world->captains.GetConvoy(ofA), b.GetHandle());
}

TEST_F(ConvoyCrewTest, TheLastShipLeftInTownEndsTheConvoy) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  const CConvoyHandle handle = convoy.GetHandle();
  const CCaptainHandle captain = convoy.GetCaptainHandle();
  const CSchiffHandle first = convoy.GetShipHandle(0), second = convoy.GetShipHandle(1);
  convoy.LeaveShipInTown(first);
  ASSERT_TRUE(handle.Get());
  EXPECT_EQ(convoy.GetShipCount(), 1);
  EXPECT_TRUE(Town(0).GetShips().Contains(first));
  convoy.LeaveShipInTown(second);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_TRUE(Town(0).GetShips().Contains(second));
  EXPECT_EQ(second.Get()->GetOwner(), player);
  ASSERT_EQ(world->captains.taverns.size(), 1u);
  EXPECT_EQ(world->captains.taverns[0].first, captain);
  EXPECT_EQ(world->captains.taverns[0].second, towns[0]);
}

TEST_F(ConvoyCrewTest, AShipLeftInTownKeepsItsMenAndGunsWhereverItGoesNext) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_FLEUTE, TYP_PINASSE});
  convoy.FullyEquip();
  const CSchiffHandle fleute = convoy.GetShipHandle(1), pinasse = convoy.GetShipHandle(2);
  const int32_t sailors = fleute.Get()->GetSailors(), cannons = fleute.Get()->GetCannons();
  ASSERT_GT(sailors, 0);
  ASSERT_GT(cannons, 0);
  const int32_t crew = convoy.GetCrew(), guns = convoy.GetArmsAmount(KANONEN);

  // Left in town, the ship keeps its own; the convoy counts what stays aboard.
  convoy.LeaveShipInTown(fleute);
  EXPECT_EQ(fleute.Get()->GetSailors(), sailors);
  EXPECT_EQ(fleute.Get()->GetCannons(), cannons);
  EXPECT_EQ(convoy.GetCrew(), crew - sailors);
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), guns - cannons);

  // A captain hired for it makes it a convoy of its own, with its men and guns.
  const CConvoyHandle formed = CConvoyCreate::NewKonvoiFromShip(fleute, CCaptainHandle());
  ASSERT_TRUE(formed.Get());
  EXPECT_EQ(formed.Get()->GetCrew(), sailors);
  EXPECT_EQ(formed.Get()->GetArmsAmount(KANONEN), cannons);
  EXPECT_EQ(formed.Get()->GetShip(0)->GetSailors(), sailors);

  // Sold where it lies, a ship puts its men ashore and its guns on the market.
  convoy.LeaveShipInTown(pinasse);
  const int32_t ashore = pinasse.Get()->GetSailors(), guns2 = pinasse.Get()->GetCannons();
  const uint16_t inTown = Town(0).GetSailorCount();
  const int32_t market = Town(0).GetGoods().GetWeaponCount(KANONEN);
  pinasse.Get()->PutUpForSale(towns[0]);
  EXPECT_EQ(Town(0).GetSailorCount(), inTown + ashore);
  EXPECT_EQ(Town(0).GetGoods().GetWeaponCount(KANONEN), market + guns2);

  // The last ship: the convoy goes, and no man with it.
  CKonvoi& last = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE});
  last.FullyEquip();
  const CSchiffHandle only = last.GetShipHandle(0);
  const uint16_t before = Town(0).GetSailorCount();
  const int32_t aboard = last.GetCrew();
  last.LeaveShipInTown(only);
  EXPECT_EQ(only.Get()->GetSailors() + Town(0).GetSailorCount() - before, aboard);
}

TEST_F(ConvoyCrewTest, NoConvoyEndsInAHarbourWithArmsItsLastShipCannotKeep) {
  // Muskets, shot, a cannon in the hold and more cutlasses than a ship holds: the last ship
  // stays in its convoy, and so do they.
  const struct {
    uint8_t kind;
    int32_t pieces;
  } aboard[] = {{MUSKETEN, 5},     {MASSIVKUGELN, 10}, {STREUKUGELN, 10},
                {KETTENKUGELN, 10}, {KANONEN, 1},       {ENTERMESSER, 256}};
  for (const auto& [kind, pieces] : aboard) {
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE});
    const CConvoyHandle handle = convoy.GetHandle();
    const CSchiffHandle ship = convoy.GetShipHandle(0);
    ASSERT_EQ(convoy.AddArms(kind, pieces), pieces);
    convoy.LeaveShipInTown(ship);
    ASSERT_NE(handle.Get(), nullptr) << int(kind);
    EXPECT_TRUE(convoy.HasShip(ship)) << int(kind);
    EXPECT_EQ(convoy.GetArmsAmount(kind), pieces) << int(kind);
    convoy.Dissolve(nullptr);
  }
  {
    // A mission's packet (a passenger, a sealed chest) has no place in a ship record either.
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE});
    const CConvoyHandle handle = convoy.GetHandle();
    CMissionPacket chest;
    chest.type = PACKET_CHEST;
    convoy.AddPacket(chest);
    convoy.LeaveShipInTown(convoy.GetShipHandle(0));
    ASSERT_NE(handle.Get(), nullptr) << "the chest keeps its convoy";
    EXPECT_NE(convoy.GetFirstPacket(), nullptr);
    convoy.Dissolve(nullptr);
  }

  // Cutlasses bought are not spread over the ships at once; the last ship still takes them
  // all, also those beyond its men, and its men go ashore with it.
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE});
  const CConvoyHandle handle = convoy.GetHandle();
  const CSchiffHandle ship = convoy.GetShipHandle(0);
  convoy.HireSailors(10);
  Town(0).GetGoods().AlterWeapons(ENTERMESSER, 100);
  ASSERT_EQ(convoy.BuyArms(ENTERMESSER, 40), 40);
  convoy.LeaveShipInTown(ship);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(int{ship.Get()->GetCutlasses()}, 40);
  EXPECT_EQ(int{ship.Get()->GetSailors()}, 10);
}

TEST_F(ConvoyCrewTest, AShipIsTakenIntoAnOverfullHoldOnlyWithRoomForAllItsGunsAndBringsThemAtTheConvoysOwnPrice) {
  // A pinnace left in town with its guns aboard.
  CKonvoi& first = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_PINASSE});
  first.FullyEquip();
  const CSchiffHandle armed = first.GetShipHandle(1);
  first.LeaveShipInTown(armed);
  const int32_t cannons = armed.Get()->GetCannons(), cutlasses = armed.Get()->GetCutlasses();
  ASSERT_GT(cannons, 1);

  // A convoy laden for a caravel that then stays behind holds more than its hold; with the
  // pinnace's own hold added it would have room for one gun.
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_PINASSE, TYP_KARAVELLE});
  convoy.AddArmsAtPrice(KANONEN, 4, 4 * 900);
  convoy.RedistributeArms();
  const CSchiffHandle big = convoy.GetShipHandle(1);
  const int32_t guns = 4 - big.Get()->GetCannons();
  const int32_t hold = 2 * (convoy.GetShip(0)->GetFass() + armed.Get()->GetFass());
  convoy.AddGoods(RUM, hold - 3 * guns - 3);
  convoy.LeaveShipInTown(big);
  ASSERT_EQ(convoy.GetArmsAmount(KANONEN), guns);
  const int32_t convoyCutlasses = convoy.GetArmsAmount(ENTERMESSER);

  // Refused while one unit of room is missing: the pinnace keeps every gun aboard.
  convoy.RemoveGoods(RUM, 3 * (cannons - 1) - 1);
  EXPECT_FALSE(convoy.TakeShip(armed));
  EXPECT_TRUE(Town(0).GetShips().Contains(armed));
  EXPECT_EQ(armed.Get()->GetCannons(), cannons);
  EXPECT_EQ(armed.Get()->GetCutlasses(), cutlasses);
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), guns);

  // With that unit unloaded it comes, and all its arms with it.
  convoy.RemoveGoods(RUM, 1);
  ASSERT_TRUE(convoy.TakeShip(armed));
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), guns + cannons);
  EXPECT_EQ(convoy.GetArmsAmount(ENTERMESSER), convoyCutlasses + cutlasses);
  EXPECT_EQ(convoy.GetArmsAveragePrice(KANONEN), 900) << "the guns come in at the convoy's own price";
}

TEST_F(ConvoyCrewTest, DissolvingPutsShipsInTownAndCargoInTheOffice) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  CKontor& office = *CreateKontor(player, towns[0]);
  world->Furnish(office, 0, 1);
  const int32_t stored = office.GetStore().GetUnits(RUM);
  convoy.AddGoods(RUM, 25);
  const CSchiffHandle a = convoy.GetShipHandle(0), b = convoy.GetShipHandle(1);
  const CCaptainHandle captain = convoy.GetCaptainHandle();
  convoy.Dissolve(nullptr);
  EXPECT_EQ(world->CountConvoys(), 0u);
  EXPECT_TRUE(Town(0).GetShips().Contains(a));
  EXPECT_TRUE(Town(0).GetShips().Contains(b));
  EXPECT_EQ(office.GetStore().GetUnits(RUM), stored + 25);
  EXPECT_FALSE(world->captains.Exists(captain));

  // Into another convoy: its sailors and cargo go over; away from a town its ships go down.
  CKonvoi& other = world->AddTraderConvoy(player, towns[1], {TYP_FLEUTE});
  CKonvoi& leaving = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
  leaving.HireSailors(30);
  leaving.AddGoods(ZUCKER, 12);
  const CSchiffHandle sunk = leaving.GetShipHandle(0);
  ASSERT_TRUE(leaving.SailTo(Town(2).GetPos()));
  leaving.Dissolve(&other);
  EXPECT_EQ(other.GetCrew(), 30);
  EXPECT_EQ(other.GetGoods(ZUCKER), 12);
  EXPECT_EQ(sunk.Get(), nullptr);
}

// A convoy that joins another (its last ship moved there) is no lost convoy: its packets and the
// missions' filters go over to the one that takes the ships, a mission watching both keeps one
// filter with both masks, and the missions hear of the merge before the convoy goes.
TEST_F(ConvoyCrewTest, AConvoyJoiningAnotherHandsItsPacketsAndFiltersToIt) {
  CFakeMissions missions;
  const CMissionHandle chest = missions.Add("chest.lua"), watch = missions.Add("watch.lua");
  CKonvoi& other = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE});
  CKonvoi& leaving = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  const CConvoyHandle gone = leaving.GetHandle();
  CMissionPacket packet;
  packet.destination = chest.GetValue();
  packet.type = 7;
  packet.extra = PACKET_CHEST;
  ASSERT_TRUE(leaving.AddPacket(packet));
  leaving.GetEventSource().InstallEventFilter(0x3000, chest);
  leaving.GetEventSource().InstallEventFilter(0x1000, watch);
  other.GetEventSource().InstallEventFilter(0x2000, watch);
  ASSERT_TRUE(leaving.TransferShip(other, leaving.GetShipHandle(0)));
  world->missions.events.clear();
  leaving.Dissolve(&other);
  EXPECT_EQ(gone.Get(), nullptr);
  ASSERT_EQ(world->missions.events.size(), 2u);
  EXPECT_EQ(world->missions.events[0].name, "merge");
  EXPECT_EQ(world->missions.events[0].convoy, gone);
  EXPECT_EQ(world->missions.mergedInto, other.GetHandle());
  EXPECT_EQ(world->missions.events[1].name, "destroy");  // on a source with no filter left
  EXPECT_TRUE(other.HasPacket(chest.GetValue(), 7, PACKET_CHEST));
  EXPECT_EQ(other.GetEventSource().GetCount(), 2);
  EXPECT_EQ(other.GetEventSource().GetMask(chest), 0x3000u);
  EXPECT_EQ(other.GetEventSource().GetMask(watch), 0x3000u);
}

TEST_F(ConvoyCrewTest, ABattleSplitsTheFightingShipsOffAndGivesBackAllButHandWeapons) {
  CKonvoi& convoy = world->AddSeaConvoy(CONVOY_MILITARY, 0, Town(1).GetPos(), {TYP_FREGATTE, TYP_KORVETTE, TYP_BRIGG});
  convoy.AddSailors(200);
  convoy.AddArms(KANONEN, 40);
  convoy.AddArms(ENTERMESSER, 150);
  convoy.AddArms(MUSKETEN, 30);
  convoy.AddArms(MASSIVKUGELN, 400);
  convoy.AddGoods(WEIZEN, 20);
  convoy.RedistributeArms();
  convoy.EnterBattle(CBattleHandle::Make(0, 1));
  // The brig flees.
  convoy.GetShip(2)->SetFleeing();
  const uint16_t crew = convoy.GetCrew();
  const CConvoyHandle split = convoy.SplitForBattle();
  CKonvoi& temporary = Convoy(split);
  EXPECT_EQ(temporary.GetType(), CONVOY_TEMPORARY);
  EXPECT_EQ(temporary.GetShipCount(), 2);
  EXPECT_EQ(convoy.GetShipCount(), 1);
  EXPECT_EQ(temporary.GetArmsAmount(KANONEN) + convoy.GetArmsAmount(KANONEN), 40);
  EXPECT_GT(temporary.GetArmsAmount(KANONEN), 0);
  EXPECT_EQ(temporary.GetCrew() + convoy.GetCrew(), crew);
  EXPECT_GT(temporary.GetArmsAmount(ENTERMESSER), 0);
  EXPECT_EQ(temporary.GetBattle(), convoy.GetBattle());

  const int32_t sailors = temporary.GetCrew() + convoy.GetCrew();
  const int32_t goods = temporary.GetGoods(WEIZEN) + convoy.GetGoods(WEIZEN);
  const int32_t balls = temporary.GetArmsAmount(MASSIVKUGELN) + convoy.GetArmsAmount(MASSIVKUGELN);
  const int32_t handWeapons = convoy.GetArmsAmount(ENTERMESSER) + convoy.GetArmsAmount(MUSKETEN);
  convoy.MergeAfterBattle(split);
  EXPECT_EQ(split.Get(), nullptr);
  EXPECT_EQ(convoy.GetShipCount(), 3);
  EXPECT_EQ(convoy.GetCrew(), sailors);
  EXPECT_EQ(convoy.GetGoods(WEIZEN), goods);
  EXPECT_EQ(convoy.GetArmsAmount(MASSIVKUGELN), balls);
  EXPECT_EQ(convoy.GetArmsAmount(KANONEN), 40);
  // The cutlasses and muskets that went with the ships are gone.
  EXPECT_EQ(convoy.GetArmsAmount(ENTERMESSER) + convoy.GetArmsAmount(MUSKETEN), handWeapons);
  EXPECT_LT(handWeapons, 180);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_TRUE(convoy.IsOnChart());
}

TEST_F(ConvoyCrewTest, ATreasureFleetsSplitCarriesItsShareOfTheTreasure) {
  CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, 3, Town(1).GetPos(), {TYP_GALEONE, TYP_FLEUTE});
  fleet.SetSpecialValue(100000);
  fleet.EnterBattle(CBattleHandle::Make(0, 1));
  fleet.GetShip(1)->SetFleeing();  // only the galleon moves: the rest of the fleet is the fleute
  const int64_t v = ShipTypes().fass[TYP_GALEONE];
  const int64_t k = 2 * int64_t{ShipTypes().fass[TYP_FLEUTE]};
  const int64_t part = 100000 * 2 * v / (2 * v + k + 1);
  CKonvoi& temporary = Convoy(fleet.SplitForBattle());
  EXPECT_EQ(temporary.GetSpecialValue(), uint32_t(part));
  EXPECT_EQ(fleet.GetSpecialValue(), uint32_t(100000 - part));
}

TEST_F(ConvoyCrewTest, AConvoyLentToTheViceroySellsItsCargoAndWaitsFifteenDays) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE});
  convoy.AddGoods(RUM, 20);
  const int32_t money = player.Get()->GetMoney();
  convoy.LendToViceroy();
  EXPECT_EQ(convoy.GetType(), CONVOY_MILITARY);
  EXPECT_EQ(convoy.GetNationByte(), 0);
  EXPECT_EQ(convoy.GetGoods(RUM), 0);
  EXPECT_GT(player.Get()->GetMoney(), money);
  EXPECT_EQ(convoy.GetHarbourWait(), 3840u);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWNREP);
  EXPECT_TRUE(convoy.GetConvoyFlags() & CConvoyShips::kFlagRepairOrdered);
  EXPECT_FALSE(player.Get()->GetConvoys().Contains(convoy.GetHandle()));
  // Only a player's convoy in a nation's town.
  CKonvoi& traders = world->AddTraderConvoy(trader, towns[0], {TYP_FLEUTE});
  traders.LendToViceroy();
  EXPECT_EQ(traders.GetType(), CONVOY_AI_TRADER);
}

}  // namespace
