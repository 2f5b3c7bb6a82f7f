// A sea-battle ship: its tick by state, its transitions and status events, the points around it
// and what the view reads of it; and its binding to the world ship (side, home direction, whose
// ship, the outgunned merchant) with the crew losses it writes back.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "SeaBattleFixture.h"

namespace {

using SStatus = std::pair<CSchiffHandle, int32_t>;

// Covers CShipLocal through SeaBattleFixture helpers that build convoys and battles, place ships
// and expose the world's status event list. Each test sets a state, position, deck or body value
// directly. It then calls one entry point, such as Update, EndCommand, Remove, GetPoint or a view
// getter. It checks the returned status, the new state and the events appended to
// world->shipStatus, and where there is one, the bound world ship record. Table-driven tests keep
// their cases in local SCase arrays and label failures with SCOPED_TRACE or streamed names.
// Binding tests construct fresh convoys per case, so flags read at AddShip cannot leak between
// cases.
class SeaBattleShip : public SeaBattleFixture {
 protected:
  std::vector<SStatus>& Events() { return world->shipStatus; }
};

TEST_F(SeaBattleShip, AWaitingShipOnlyReportsThatItWaits) {
  CTestSeaBattle& element = PlayerAgainstPirates(2, 1);
  CShipLocal& waiting = *element.battle.GetShip(1);
  ASSERT_EQ(waiting.GetState(), SEASHIP_WAITING);
  // The ship's image is its Save output taken as bytes, so any change to position, heading, deck
  // or state shows up as a difference.
  const auto image = [](const CShipLocal& ship) { return MemStream::SaveTwoPass([&](MemStream& s) { ship.Save(s); }); };
  const std::vector<uint8_t> before = image(waiting);
  // A waiting ship's Update returns the waiting status, and its saved image stays byte for byte
  // the same.
  EXPECT_EQ(waiting.Update(), CShipLocal::kStatusWaiting);
  EXPECT_EQ(image(waiting), before);  // it does not steer, move or fire
  // A seeking ship sails on.
  CShipLocal& seeking = *element.battle.GetShip(2);
  PlaceAt(seeking, 4000, 4000, 0);
  // PlaceAt leaves the ship with a positive speed, which the movement check below needs.
  ASSERT_GT(seeking.Body().speed, 0);
  EXPECT_EQ(seeking.Update(), CShipLocal::kStatusFighting);
  // One Update moves it more than half its speed in distance from where it was placed.
  EXPECT_GT(std::hypot(seeking.GetX() - 4000, seeking.GetY() - 4000), 0.5f * seeking.Body().speed);
}

TEST_F(SeaBattleShip, ATowerFiresWhereItStandsAndNeverMoves) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  // Towers are given as column then row. The even row and the odd row take different x offsets.
  SCannonTower even{3, 4}, odd{3, 5};
  battle.AddTower(even);
  battle.AddTower(odd);
  // Towers take the slots after the ships, here 2 and 3.
  ASSERT_EQ(even.slot, 2);
  ASSERT_EQ(odd.slot, 3);
  CShipLocal& tower = *battle.GetShip(2);
  EXPECT_EQ(tower.GetState(), SEASHIP_TOWER);
  EXPECT_EQ(tower.GetShipType(), 17);
  EXPECT_EQ(tower.GetSide(), 1);
  EXPECT_EQ(tower.GetKindFlags(), CShipBase::kCoastArena);
  EXPECT_EQ(tower.GetTacticFlags(), CShipBase::kTowerUnplaced);
  EXPECT_EQ(tower.GetTowerColumn(), 3);
  EXPECT_EQ(tower.GetTowerRow(), 4);
  // X is 34 per column plus 17 in an even row. The odd-row tower below sits at 34 per column plus
  // 34. Y at row 4 works out as (2373 - 1.9 × 21) × 34 / 21, about 3777.4.
  EXPECT_FLOAT_EQ(tower.GetX(), 34 * 3 + 17.0f);
  EXPECT_NEAR(tower.GetY(), (2373 - (4 * 0.5 - 0.1) * 21) * 34 / 21.0, 0.01);
  EXPECT_FLOAT_EQ(battle.GetShip(3)->GetX(), 34 * 3 + 34.0f);
  EXPECT_FALSE(battle.GetShipContainer().Contains(&tower));  // towers join no list

  // An enemy in range: the tower fires at it and stays where it stands.
  PlaceAt(*battle.GetShip(0), tower.GetX() + 300, tower.GetY(), 0);
  // The position is snapshotted, so the tower can be seen to stay put while firing.
  const float x = tower.GetX(), y = tower.GetY();
  ASSERT_EQ(battle.GetBallCount(), 0);
  // With the tower marked as targeted, GetTargetedSlots reports its slot bit, 1 << 2.
  tower.SetTargetMarked(1);
  EXPECT_EQ(tower.Update(), CShipLocal::kStatusFighting);
  // A single Update launches exactly one ball at the enemy 300 units away.
  EXPECT_EQ(battle.GetBallCount(), 1);
  EXPECT_EQ(tower.GetX(), x);
  EXPECT_EQ(tower.GetY(), y);
  EXPECT_EQ(battle.GetTargetedSlots(), 1u << 2);

  // The town view's harbour offset moves each waiting tower once, the tilt stretching y.
  battle.OffsetTowers(10, 21);
  battle.OffsetTowers(10, 21);
  EXPECT_FLOAT_EQ(tower.GetX(), 34 * 3 + 27.0f);
  EXPECT_NEAR(tower.GetY(), (2373 - (4 * 0.5 - 0.1) * 21) * 34 / 21.0 - 34, 0.01);
  EXPECT_EQ(tower.GetTacticFlags(), 0);

  // A destroyed tower drops out of the active mask, which then holds only slot 2.
  battle.GetShip(3)->SetState(SEASHIP_TOWER_DESTROYED);
  EXPECT_EQ(battle.GetActiveTowerMask(), 1u << 2);

  // A hit tower's condition reaches the town view's harbour, at least 1.1 while any is left.
  struct SView : ISeaBattleTownView {
    // The records keep column, row and condition, so the expected list can be compared whole.
    void SetObjectHealth(uint8_t column, uint8_t row, float condition) override {
      shown.push_back({float(column), float(row), condition});
    }
    std::vector<std::vector<float>> shown;
  } view;
  // Before a view is set the call records nothing.
  tower.ShowTowerCondition(500, 1000);  // no view: nothing
  GetSeaBattleSeams().townView = &view;
  // The condition is a percentage: 500 of 1000 gives 50. 1 of 1000 would be 0.1 but is raised to
  // 1.1 while any is left. 0 gives 0, and any value against a total of 0 also gives 0.
  tower.ShowTowerCondition(500, 1000);
  tower.ShowTowerCondition(1, 1000);
  tower.ShowTowerCondition(0, 1000);
  tower.ShowTowerCondition(40, 0);  // measured against nothing: nothing left
  EXPECT_EQ(view.shown, (std::vector<std::vector<float>>{{3, 4, 50}, {3, 4, 1.1f}, {3, 4, 0}, {3, 4, 0}}));
}

TEST_F(SeaBattleShip, ARetreatingShipPastTheEdgeFleesOnceAndLeavesOnceClearOfIt) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& ship = *element.battle.GetShip(1);
  const CSchiffHandle handle = ship.GetShipHandle();
  ship.SetState(SEASHIP_RETREATING);
  // At -2.9 the ship is still within 3 units of the edge and keeps retreating.
  PlaceAt(ship, -2.9f, 4000, 0);
  EXPECT_EQ(ship.Update(), CShipLocal::kStatusComputer);
  EXPECT_EQ(ship.GetState(), SEASHIP_RETREATING);  // within the 3 units
  // At -3.5 it has passed the edge. The ship, and its world ship, switch to fleeing, and event 7
  // is raised once.
  PlaceAt(ship, -3.5f, 4000, 0);
  EXPECT_EQ(ship.Update(), CShipLocal::kStatusComputer);
  EXPECT_EQ(ship.GetState(), SEASHIP_FLEEING_OUT);
  EXPECT_EQ(ship.GetWorldShip()->GetState(), SHIPSTATE_FLIEHEN);
  EXPECT_EQ(Events(), std::vector<SStatus>{SStatus(handle, 7)});

  // Fleeing, it sails on until it is a whole ship's length (182.5 for a frigate) out.
  PlaceAt(ship, -182, 4000, 0);
  // While fleeing out, Update returns 0 instead of a fighting or computer status.
  EXPECT_EQ(ship.Update(), 0u);
  EXPECT_EQ(ship.GetState(), SEASHIP_FLEEING_OUT);
  // -183 lies beyond the frigate's 182.5 length, so the ship has escaped.
  PlaceAt(ship, -183, 4000, 0);
  EXPECT_EQ(ship.Update(), 0u);
  EXPECT_EQ(ship.GetState(), SEASHIP_ESCAPED);
  // A further Update on an escaped ship adds no event. Only event 3 follows the earlier 7.
  EXPECT_EQ(ship.Update(), 0u);
  EXPECT_EQ(Events(), (std::vector<SStatus>{SStatus(handle, 7), SStatus(handle, 3)}));
}

TEST_F(SeaBattleShip, RemovingAShipRaisesItsLossUnlessItWasSinking) {
  struct SCase {
    int32_t state;
    bool raised;
  };
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& ship = *element.battle.GetShip(1);
  // The three sinking-or-gone states raise nothing on removal. A seeking ship or a player's ship
  // raises event 0.
  for (const SCase& t : {SCase{SEASHIP_SINKING, false}, SCase{SEASHIP_SINKING_DEEP, false}, SCase{SEASHIP_GONE, false},
                         SCase{SEASHIP_SEEKING, true}, SCase{SEASHIP_PLAYER, true}}) {
    SCOPED_TRACE(t.state);
    Events().clear();
    ship.SetState(t.state);
    // Remove always leaves the ship SEASHIP_GONE, whatever state it was in.
    ship.Remove();
    EXPECT_EQ(ship.GetState(), SEASHIP_GONE);
    EXPECT_EQ(Events().size(), t.raised ? 1u : 0u);
    if (t.raised) {
      EXPECT_EQ(Events()[0], SStatus(ship.GetShipHandle(), 0));
    }
  }
  // A state the battle does not know is removed on the next tick.
  Events().clear();
  // State 40 is outside the known states. The next Update removes the ship and raises one event,
  // as removing a non-sinking ship does.
  ship.SetState(40);
  EXPECT_EQ(ship.Update(), 0u);
  EXPECT_EQ(ship.GetState(), SEASHIP_GONE);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(SeaBattleShip, EndingACommandCapturesABoarderAndSendsOthersToEscortOrRetreat) {
  struct SCase {
    const char* name;
    uint8_t slot;
    int32_t state, after;
    // -1 means no event is expected.
    int event;  // -1 none
    int32_t worldState;
  };
  // The cases cover two boarding states (captured, event 6), the commanded ship (escorts), a
  // seeking pirate (retreats) and a tower (unchanged). Only boarders change the world ship's
  // state.
  const SCase cases[] = {
      {"a boarding pirate is captured", 1, SEASHIP_BOARDING, SEASHIP_CAPTURED, 6, SHIPSTATE_BESIEGT},
      {"so is one boarding in 11", 1, SEASHIP_BOARDING_ALT, SEASHIP_CAPTURED, 6, SHIPSTATE_BESIEGT},
      {"the commanded ship escorts", 0, SEASHIP_PLAYER, SEASHIP_ESCORTING, -1, SHIPSTATE_BATTLE},
      {"a pirate retreats", 1, SEASHIP_SEEKING, SEASHIP_RETREATING, -1, SHIPSTATE_BATTLE},
      {"a tower stays", 2, SEASHIP_TOWER, SEASHIP_TOWER, -1, SHIPSTATE_BATTLE},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh battle for each case, with one tower added, so slot 2 is a tower.
    CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
    SCannonTower tower;
    element.battle.AddTower(tower);
    CShipLocal& ship = *element.battle.GetShip(t.slot);
    Events().clear();
    ship.SetState(t.state);
    // The was-commanded flag is set on every case, so a state change can be seen to clear it.
    ship.SetWasPlayerControlled(1);
    ship.Order().SetTarget(0, 2);
    ship.EndCommand();
    EXPECT_EQ(ship.GetState(), t.after);
    if (t.event >= 0) {
      EXPECT_EQ(Events(), std::vector<SStatus>{SStatus(ship.GetShipHandle(), t.event)});
    }
    if (t.event < 0) {
      EXPECT_TRUE(Events().empty());
    }
    // The world ship is checked only when GetWorldShip returns one; the tower case skips it.
    if (CSchiff* record = ship.GetWorldShip()) {
      EXPECT_EQ(record->GetState(), t.worldState);
    }
    if (t.after != t.state) {
      EXPECT_EQ(ship.WasPlayerControlled(), 0);
    }
  }
  // A deck without ammunition: the player's ship takes the first kind its convoy holds (chain
  // shot first), a pirate loads its last kind again.
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& mine = *element.battle.GetShip(0);
  CShipLocal& pirate = *element.battle.GetShip(1);
  // The player's convoy must hold chain shot, since that kind is taken first for an empty deck.
  ASSERT_GT(mine.GetConvoy()->GetArmsAmount(NAmmunition::kChainShot), 0);
  // The pirate's last ammunition kind, which EndCommand must load again.
  const uint8_t last = pirate.GetCannonDeck().lastAmmo;
  ASSERT_NE(last, NAmmunition::kNone);
  mine.Deck().ammo = pirate.Deck().ammo = NAmmunition::kNone;
  mine.EndCommand();
  pirate.EndCommand();
  EXPECT_EQ(mine.GetAmmunition(), NAmmunition::kChainShot);
  EXPECT_EQ(pirate.GetAmmunition(), last);
  // EndCommand also clears the ordered target.
  EXPECT_EQ(mine.Order().targetSlot, CShipOrder::kNoTarget);
}

TEST_F(SeaBattleShip, TheFightStrengthIsTheCrewWithItsCutlassesTimesTheBoardingFactor) {
  struct SCase {
    const char* name;
    bool cutlasses;
    // Morale is given as a raw 16.16 value: 5 << 16 is 5, 2 << 16 is 2.
    int32_t morale;  // 16.16
    float factor;
  };
  // Morale 5 gives a factor of 1.0, morale 2 gives 1.1 and morale 0 gives 1.5. With cutlasses
  // every sailor counts twice. For 30 sailors at morale 2 with cutlasses, the strength is 60 × 1.1
  // = 66.
  const SCase cases[] = {
      {"all armed", true, 5 << 16, 1.0f},
      {"none armed", false, 5 << 16, 1.0f},
      {"low morale", false, 0, 1.5f},
      {"morale 2", true, 2 << 16, 1.1f},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    CKonvoi& mine = Fleet(true, 1);
    CKonvoi& theirs = Fleet(false, 1);
    // Removing more cutlasses than the convoy holds leaves the crew unarmed.
    if (!t.cutlasses) mine.RemoveArms(NGoods::ENTERMESSER, 10000);
    mine.GetMorale().Set(CFixed16::FromRaw(t.morale));
    CTestSeaBattle& element = NewBattle(mine, theirs);
    // Only the convoy's own ship is added; strength is read from it alone.
    element.battle.AddShip(mine.GetShipHandle(0), false);
    const CShipLocal& ship = *element.battle.GetShip(0);
    const float c = mine.GetShip(0)->GetSailors();
    ASSERT_GT(c, 0);
    EXPECT_EQ(static_cast<float>(ship.GetCrew()), c);
    EXPECT_EQ(static_cast<float>(ship.GetArmedCrew()), t.cutlasses ? c : 0.0f);
    EXPECT_NEAR(ship.GetFightStrength(), (t.cutlasses ? 2 * c : c) * t.factor, 1e-3);
  }
}

TEST_F(SeaBattleShip, ThePointsAroundAShipFollowItsHeading) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  // The frigate's bow and stern offsets, 90 and -92.5, are the values the expected points are
  // built from.
  CShipLocal& ship = *element.battle.GetShip(1);  // a frigate: bow 90, stern -92.5
  ASSERT_EQ(ship.GetShipType(), TYP_FREGATTE);
  // The first range of the ammunition table, which the side and quarter points scale by.
  const float r = CBulletArray::GetAmmunitionTables().range[0];
  ASSERT_GT(r, 100);
  // A speed of 2 feeds the speed-based kinds. Kind 5 lies 2 × 3000 / 25 = 240 ahead and kind 10
  // lies 2 × 1500 / 25 = 120 ahead, while kind 7 lies just 2 ahead.
  ship.Body().speed = 2;
  struct SCase {
    uint32_t kind;
    float heading, x, y;
  };
  // π/2 as a float: a quarter turn that makes the ship face along x.
  const float kHalfTurn = 1.5707964f;
  const SCase cases[] = {
      {0, 0, 1000, 2000 + (90 + r) / 2},
      {1, 0, 1000 - 0.6f * r, 2045},
      {2, 0, 1000 + 0.6f * r, 2045},
      {3, 0, 1000 - 0.45f * r, 2000 - 92.5f},
      {4, 0, 1000 + 0.45f * r, 2000 - 92.5f},
      {5, 0, 1000, 2000 + 2 * 3000 / 25.0f},
      {6, 0, 1000, 2000},
      {7, 0, 1000, 2002},
      {8, 0, 1000, 2020},
      {9, 0, 1000, 2000 - 46.25f + 20},
      {10, 0, 1000, 2000 + 2 * 1500 / 25.0f},
      {11, 0, 1000, 2000 - 92.5f},
      {12, 0, 1000, 2090},
      {13, 0, 1000, 2092},
      {14, 0, 1000, 2094},
      {21, 0, 1000, 2090 + 18},
      // Facing along x, port lies towards larger y.
      {12, kHalfTurn, 1090, 2000},
      {1, kHalfTurn, 1045, 2000 + 0.6f * r},
      {4, kHalfTurn, 1000 - 92.5f, 2000 - 0.45f * r},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << t.kind << " heading " << t.heading);
    // The ship is re-placed at (1000, 2000) for every case, so each point is measured from the
    // same origin.
    PlaceAt(ship, 1000, 2000, t.heading);
    float x = 0, y = 0;
    ship.GetPoint(x, y, t.kind);
    EXPECT_NEAR(x, t.x, 1e-3);
    EXPECT_NEAR(y, t.y, 1e-3);
  }
  // The target point is the target's point of the order's kind.
  CShipLocal& mine = *element.battle.GetShip(0);
  float x = 0, y = 0;
  // With no target set, GetTargetPoint fails and returns false.
  EXPECT_FALSE(mine.GetTargetPoint(x, y));
  // The pirate was last placed facing along x, so the kind-0 point lies (90 + r) / 2 ahead in x.
  mine.Order().SetTarget(1, 12);  // a kind of 5 or more keeps the kind (0)
  EXPECT_TRUE(mine.GetTargetPoint(x, y));
  EXPECT_NEAR(x, 1000 + (90 + r) / 2, 1e-3);
}

TEST_F(SeaBattleShip, TheViewReadsDamageMarkersStateClassesReloadsAndTheCourseMarker) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& ship = *element.battle.GetShip(1);
  // Hull is measured against sails.maxPoints as set here. Each band is 200 wide below 800: 1000 to
  // 800 gives level 0, 799 gives level 1 and so on, down to 199 to 0 at level 4.
  const std::pair<uint32_t, uint32_t> damage[] = {{1000, 0}, {800, 0}, {799, 1}, {600, 1}, {599, 2},
                                                  {400, 2}, {399, 3}, {200, 3}, {199, 4}, {0, 4}};
  ship.Body().sails.maxPoints = 1000;
  for (const auto& [hull, level] : damage) {
    ship.Body().hull = hull;
    EXPECT_EQ(ship.GetDamageLevel(), level) << hull;
  }
  // With maxPoints 0 there is nothing to measure against, and the level is the worst, 4.
  ship.Body().sails.maxPoints = 0;  // nothing to measure by: nothing left
  EXPECT_EQ(ship.GetDamageLevel(), 4u);

  // One expected class for each of the kCount states, indexed by state number.
  const uint32_t classes[NSeaShipStates::kCount] = {1, 8, 1, 1, 1, 4, 2, 2, 2, 2, 2, 2, 1, 2,
                                                    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int32_t state = 0; state < NSeaShipStates::kCount; ++state) {
    ship.SetState(state);
    EXPECT_EQ(ship.GetStateClass(), classes[state]) << state;
  }
  ship.SetState(SEASHIP_SEEKING);
  EXPECT_EQ(ship.GetMarker(), 0u);
  // Marking a seeking ship sets its marker to 1. The player's state shows marker 2 and reads as
  // unmarked, even with the mark set.
  ship.SetTargetMarked(1);
  EXPECT_EQ(ship.GetMarker(), 1u);
  EXPECT_TRUE(ship.IsMarked());
  ship.SetState(SEASHIP_PLAYER);
  EXPECT_EQ(ship.GetMarker(), 2u);
  EXPECT_FALSE(ship.IsMarked());

  ship.Deck().reload[0] = 5;
  ship.Deck().reloadTotal[0] = 10;
  ship.Deck().reload[1] = -3;
  // 5 left of 10 reads as 0.65. A reload of 10 of 10 reads as 0, and so does a negative reload,
  // which counts as finished.
  EXPECT_FLOAT_EQ(ship.GetReloadFraction(true), 0.65f);
  EXPECT_FLOAT_EQ(ship.GetReloadFraction(false), 0.0f);
  ship.Deck().reload[0] = 10;
  EXPECT_FLOAT_EQ(ship.GetReloadFraction(true), 0.0f);

  ship.Body().maxSpeed = 4;
  ship.Body().speed = 1;
  // The speed ratio is speed over maxSpeed, so 1 of 4 gives 0.25. A maxSpeed of 0 yields 0 instead
  // of a division.
  EXPECT_FLOAT_EQ(ship.GetSpeedRatio(), 0.25f);
  ship.Body().maxSpeed = 0;
  EXPECT_FLOAT_EQ(ship.GetSpeedRatio(), 0.0f);

  // The course marker shows once the ship has turned 2° off an order, until the order ends.
  PlaceAt(ship, 1000, 1000, 0);
  // The out-parameters are zeroed; the false cases do not check them.
  float x = 0, y = 0;
  EXPECT_FALSE(ship.GetCourseMarker(x, y));  // no order
  // (1010, 2000) lies about 0.57° off heading 0, which is within 2°, so no marker is shown.
  ship.OrderHeadingTowards(1010, 2000);
  EXPECT_FALSE(ship.GetCourseMarker(x, y));  // within 2°
  // A 45° order shows the marker 100 units along the ordered heading: 1000 + 100 × √0.5, about
  // 1070.7, in both x and y.
  ship.OrderHeadingTowards(1100, 1100);
  EXPECT_TRUE(ship.GetCourseMarker(x, y));
  EXPECT_NEAR(x, 1000 + 100 * std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(y, 1000 + 100 * std::sqrt(0.5f), 1e-3);
  // Turning onto the ordered heading keeps the marker; only resetting the order hides it.
  PlaceAt(ship, 1000, 1000, ship.Order().orderedHeading);
  EXPECT_TRUE(ship.GetCourseMarker(x, y));  // still shown while the order stands
  ship.Order().Reset();
  EXPECT_FALSE(ship.GetCourseMarker(x, y));
  // A fresh small order is not shown: the marker needs a new turn of more than 2°.
  PlaceAt(ship, 1000, 1000, 0);
  ship.OrderHeadingTowards(1010, 2000);
  EXPECT_FALSE(ship.GetCourseMarker(x, y));  // shown again only after a turn
}

// ---------------------------------------------------------------------------------------
// Binding

TEST_F(SeaBattleShip, TheSideFlagsCarryTheNationTheSideAndTheHomeDirection) {
  // The convoy's nation in bits 5..7, 5 for any ship of the player's, whatever its convoy.
  CKonvoi& merchants = world->AddTraderConvoy(trader, towns[0], {TYP_FLEUTE, TYP_BRIGG});
  // One pirate ship for side 1; pirates carry nation 4 in the top bits.
  CKonvoi& pirates = Fleet(false, 1);
  CSchiff& bought = *merchants.GetShip(1);
  // Owned by the player but sailing in the merchant convoy, this ship still gets nation 5.
  bought.SetOwner(player);
  CTestSeaBattle& element = NewBattle(merchants, pirates);
  AddShips(element.battle, merchants);
  AddShips(element.battle, pirates);
  const uint8_t merchantNation = merchants.GetNationByte();
  // The merchants' nation must differ from 5, or the player-ship check would pass trivially.
  ASSERT_NE(merchantNation, 5);
  EXPECT_EQ(element.battle.GetShip(0)->GetSideFlags() >> 5, merchantNation);
  EXPECT_EQ(element.battle.GetShip(1)->GetSideFlags() >> 5, 5);
  EXPECT_TRUE(element.battle.GetShip(1)->IsPlayers());
  EXPECT_EQ(element.battle.GetShip(2)->GetSideFlags() >> 5, 4);
  // Ships of the first convoy are side 0 and those of the second are side 1.
  EXPECT_EQ(element.battle.GetShip(0)->GetSide(), 0);
  EXPECT_EQ(element.battle.GetShip(2)->GetSide(), 1);

  // At sea the attacker comes from (h - 5) mod 16 of its chart heading, the defender from
  // (h + 3) mod 16.
  for (uint8_t d = 0; d < 8; ++d) {
    // Each heading gets fresh convoys and a fresh battle.
    SCOPED_TRACE(int(d));
    CKonvoi& attacker = Fleet(false, 1);
    CKonvoi& defender = Fleet(true, 1);
    CTestSeaBattle& at = NewBattle(attacker, defender);
    attacker.SetHeading(d);  // off the chart in the battle: the heading (2d + 5) mod 16
    const uint8_t h = attacker.GetHeading();
    at.battle.AddShip(attacker.GetShipHandle(0), false);
    at.battle.AddShip(defender.GetShipHandle(0), false);
    // 16 is added before subtracting 5 to keep the value non-negative. At h = 3 the attacker's
    // home is 14, and at h = 15 the defender's home is 2.
    EXPECT_EQ(at.battle.GetShip(0)->GetHomeDirection(), (h + 16 - 5) % 16);
    EXPECT_EQ(at.battle.GetShip(1)->GetHomeDirection(), (h + 3) % 16);
  }
}

TEST_F(SeaBattleShip, TheKindFlagsTellWhoseShipItIsAndWhatItFaces) {
  struct SCase {
    const char* name;
    int32_t type;
    bool duelShip;
    uint8_t kind, tactics;
  };
  // Every bound ship carries kBound; the defender also carries kFacesArmedFoe.
  const uint8_t bound = CShipBase::kBound, foe = CShipBase::kFacesArmedFoe;
  // Buccaneers share kNavy with the military. A treasure fleet gets kNeverFlees and no faction
  // bit, and transports get only kBound. The duel-ship flag shows only in the tactic flags.
  const SCase cases[] = {
      {"pirates", CONVOY_PIRATE, false, bound | CShipBase::kPirates, 0},
      {"a pirate duel ship", CONVOY_PIRATE, true, bound | CShipBase::kPirates, CShipBase::kDuelShip},
      {"a navy", CONVOY_MILITARY, false, bound | CShipBase::kNavy, 0},
      {"buccaneers", CONVOY_BUCCANEER, false, bound | CShipBase::kNavy, 0},
      {"a treasure fleet", CONVOY_TREASURE, false, bound | CShipBase::kNeverFlees, 0},
      {"transports", CONVOY_TRANSPORT, false, bound, 0},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    CKonvoi& other = world->AddSeaConvoy(t.type, 1, CMapPos(1700, 450), {TYP_FREGATTE});
    CKonvoi& mine = Fleet(true, 1);
    CTestSeaBattle& element = NewBattle(other, mine);
    // The duel-ship argument sets kDuelShip in the tactic flags and leaves the kind flags
    // unchanged.
    element.battle.AddShip(other.GetShipHandle(0), t.duelShip);
    element.battle.AddShip(mine.GetShipHandle(0), true);
    const CShipLocal& ship = *element.battle.GetShip(0);
    EXPECT_EQ(ship.GetKindFlags(), t.kind);
    EXPECT_EQ(ship.GetTacticFlags(), t.tactics);
    // The defender faces an armed foe: it is side 1, and so is every armed convoy's foe.
    const CShipLocal& defender = *element.battle.GetShip(1);
    EXPECT_EQ(defender.GetKindFlags(), bound | foe | CShipBase::kPlayers);
    EXPECT_EQ(defender.GetTacticFlags(), 0);  // the player's ship is no duel ship
  }
}

TEST_F(SeaBattleShip, AComputerMerchantsLoneArmedShipFacingTwentyPercentMoreCannonsPrefersBoarding) {
  struct SCase {
    int32_t escortCannons;
    uint8_t tactics;
  };
  // Outgunned, boarding-favourable and starts-retreating are set together or not at all.
  const uint8_t outgunned = CShipBase::kOutgunned | CShipBase::kBoardingFavourable | CShipBase::kStartsRetreating;
  // The merchant has 20 cannons. 20 × 1.2 = 24, so 24 escort cannons trigger the outgunned flags
  // and 23 do not.
  for (const SCase& t : {SCase{24, outgunned}, SCase{23, 0}}) {
    SCOPED_TRACE(t.escortCannons);
    CKonvoi& merchant = world->AddTraderConvoy(trader, towns[0], {TYP_BARKE});
    // Both ships are marked as battle ships, so their cannons count toward the comparison.
    merchant.GetShip(0)->SetBattleShip(true);
    merchant.AddArms(NGoods::KANONEN, 20);
    CKonvoi& mine = world->AddTraderConvoy(player, towns[0], {TYP_FREGATTE});
    mine.GetShip(0)->SetBattleShip(true);
    mine.AddArms(NGoods::KANONEN, t.escortCannons);
    // These preconditions pin the cannon counts on which the 20% threshold is judged.
    ASSERT_EQ(merchant.GetShip(0)->GetCannons(), 20);
    ASSERT_EQ(merchant.GetBattleCannons(), 20);
    ASSERT_EQ(mine.GetShip(0)->GetCannons(), t.escortCannons);
    ASSERT_TRUE(mine.GetShip(0)->IsBattleShip());
    CTestSeaBattle& element = NewBattle(mine, merchant);
    element.battle.AddShip(mine.GetShipHandle(0), false);
    element.battle.AddShip(merchant.GetShipHandle(0), false);
    const CShipLocal& ship = *element.battle.GetShip(1);
    EXPECT_TRUE(ship.GetKindFlags() & CShipBase::kComputerTrader);
    EXPECT_EQ(ship.GetTacticFlags(), t.tactics);
    // Outgunned, it starts retreating (a lone ship); else it seeks.
    EXPECT_EQ(ship.GetState(), t.tactics ? SEASHIP_RETREATING : SEASHIP_SEEKING);
  }
}

TEST_F(SeaBattleShip, CrewLossesLeaveTheWorldShipInWholeSailors) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& ship = *element.battle.GetShip(1);
  CSchiff& record = *ship.GetWorldShip();
  const uint8_t sailors = record.GetSailors();
  const CKonvoi& convoy = *ship.GetConvoy();
  const int32_t cutlasses = convoy.GetArmsAmount(NGoods::ENTERMESSER);
  ASSERT_GT(sailors, 10);
  // 0x8000 is one half in 16.16. The first half stays pending, and the second completes a sailor,
  // who then leaves the world ship.
  const CFixed16 half = CFixed16::FromRaw(0x8000);
  ship.AddCrewLoss(half);
  EXPECT_EQ(record.GetSailors(), sailors);
  ship.AddCrewLoss(half);
  EXPECT_EQ(record.GetSailors(), sailors - 1);
  EXPECT_EQ(ship.GetCrew(), sailors - 1);
  // A whole loss leaves no remainder pending.
  EXPECT_EQ(ship.GetCrewLoss(), 0u);
  // 4.25 removes four sailors and keeps 0.25 pending, which is 0x4000 in 16.16.
  ship.AddCrewLossFloat(4.25f);  // four sailors and two cutlasses
  EXPECT_EQ(record.GetSailors(), sailors - 5);
  EXPECT_EQ(convoy.GetArmsAmount(NGoods::ENTERMESSER), cutlasses - 2);
  EXPECT_EQ(ship.GetCrewLoss(), 0x4000u);
  // The armed crew is the smaller of the sailors and the cutlasses left.
  EXPECT_EQ(ship.GetArmedCrew(), std::min(record.GetSailors(), record.GetCutlasses()));

  // A loss beyond the crew clamps sailors, crew and armed crew to zero, and the remainder is
  // dropped.
  ship.AddCrewLoss(CFixed16::FromInt(1000));
  EXPECT_EQ(record.GetSailors(), 0);
  EXPECT_EQ(ship.GetCrew(), 0);
  EXPECT_EQ(ship.GetArmedCrew(), 0);
  EXPECT_EQ(ship.GetCrewLoss(), 0u);

  // With its world ship gone the loss waits.
  CShipLocal& mine = *element.battle.GetShip(0);
  const uint16_t crew = mine.GetCrew();
  // With its world ship deleted the ship keeps its crew, and the whole loss is held pending as 3
  // << 16.
  DeleteSchiff(mine.GetShipHandle());
  mine.AddCrewLoss(CFixed16::FromInt(3));
  EXPECT_EQ(mine.GetCrew(), crew);
  EXPECT_EQ(mine.GetCrewLoss(), 3u << 16);
}

}  // namespace
