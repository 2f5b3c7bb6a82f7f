// The battle elements, their factories, the battle array the synchronisation steps, its save
// section, the lookups over it, and the convoy battle report.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ConvoyFixture.h"
#include "../TestTypes.h"
#include "TestBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/ConvoyBattleReport.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace {

// Adds battles straight to the global battle array, which takes ownership of each new CTestBattle,
// so the tests never delete them.
class BattleArrayTest : public ConvoyFixture {
 protected:
  CTestBattle& Add(EBattleType type = BATTLE_AUTO) {
    auto* battle = new CTestBattle(type);
    AddBattle(battle);
    return *battle;
  }
  CTestFactories factories;
};

TEST(BaseElement, RegistrationRefusesIdsOutOfRangeAndTwice) {
  const auto make = []() -> CBaseElement* { return new CTestBattle(); };
  // Type 10 is past the registrable range, and registering a type a second time is refused with
  // its own message.
  EXPECT_EQ(ThrownText([&] { CBaseElement::Register(10, make); }), "CBaseElement::Register: type out of range\n");
  // The smuggler slot's factory is taken out and put back at the end, so the global registry is
  // left as the other tests expect it.
  const CBaseElement::Factory previous = CBaseElement::ReplaceFactory(BATTLE_SMUGGLER, nullptr);
  CBaseElement::Register(BATTLE_SMUGGLER, make);
  EXPECT_EQ(CBaseElement::GetFactory(BATTLE_SMUGGLER), make);
  EXPECT_EQ(ThrownText([&] { CBaseElement::Register(BATTLE_SMUGGLER, make); }),
            "CBaseElement::Register: type allready registered\n");
  CBaseElement::ReplaceFactory(BATTLE_SMUGGLER, previous);
  EXPECT_EQ(CBaseElement::GetFactory(10), nullptr);
}

TEST(BaseElement, TheArrayGrowsBySixteenOrItsStepUpTo0xFFFESlots) {
  CBattleArray byZero(0);
  // A growth step of 0 falls back to 16 slots.
  byZero.Insert(new CTestBattle());
  EXPECT_EQ(byZero.GetCapacity(), 16);

  // 2,047 steps of 32 make 65,504 slots; the next step stops at 65,534, not 65,536.
  CBattleArray table(32);
  for (uint32_t i = 0; i < 65504; ++i) table.Insert(new CTestBattle());
  ASSERT_EQ(table.GetCapacity(), 65504);
  const CBattleHandle next = table.Insert(new CTestBattle());
  EXPECT_EQ(table.GetCapacity(), 0xFFFE);
  EXPECT_EQ(next.GetIndex(), 65504);
  for (uint32_t i = 65505; i < 0xFFFE; ++i) table.Insert(new CTestBattle());
  CTestBattle extra;
  EXPECT_EQ(table.Insert(&extra), CBattleHandle());  // full: the element stays with the caller
}

TEST(BaseElement, ASlotsSerialWrapsAfter2048Insertions) {
  CBattleArray table;
  // Each round inserts into the slot freed by the last removal, so the same slot is reused and
  // only its serial changes.
  const CBattleHandle first = table.Insert(new CTestBattle());
  table.Remove(first);
  CBattleHandle last;
  for (int i = 1; i < 2048; ++i) {
    last = table.Insert(new CTestBattle());
    EXPECT_EQ(table.Get(first), nullptr);
    table.Remove(last);
  }
  EXPECT_NE(last, first);
  // On the 2048th insertion the serial has come round, so the new handle equals the first one
  // again and the old first handle resolves once more.
  EXPECT_EQ(table.Insert(new CTestBattle()), first);
  EXPECT_NE(table.Get(first), nullptr);
  EXPECT_EQ(table.Get(last), nullptr);
}

TEST_F(BattleArrayTest, ABattleHoldingTheWorldEndsTheTick) {
  std::vector<uint32_t> steps;
  // s_pSteps is a static pointer to this local vector; it is cleared at the end so that later
  // tests do not write into a dead object.
  CTestBattle::s_pSteps = &steps;
  CTestBattle& older = Add();
  CTestBattle& newer = Add();
  EXPECT_TRUE(GetSynchronisation().IsBattleFastMode());
  // A battle that holds the world stops the tick: battles older than it are not stepped and game
  // time does not advance.
  newer.holds = true;
  const uint32_t time = GetWelt().GetGameTime();
  GetSynchronisation().DoTick(true);
  EXPECT_EQ(steps, std::vector<uint32_t>{newer.GetHandle().GetValue()});  // the older one waits
  EXPECT_EQ(GetWelt().GetGameTime(), time);
  EXPECT_TRUE(GetSynchronisation().IsBattleFastMode());

  // Free again: both step, newest first; one that finishes leaves, one that starts another
  // does not step the new one in this tick.
  steps.clear();
  newer.holds = false;
  // finished makes the older battle leave after its step; spawn makes the newer one start another
  // battle, which waits until the next tick.
  older.finished = true;
  newer.spawn = true;
  const CBattleHandle olderHandle = older.GetHandle();
  GetSynchronisation().DoTick(true);
  EXPECT_EQ(steps, (std::vector<uint32_t>{newer.GetHandle().GetValue(), olderHandle.GetValue()}));
  EXPECT_EQ(olderHandle.Get(), nullptr);
  EXPECT_EQ(GetWelt().GetGameTime(), time + 1);
  // Fast mode is off after a tick in which no battle held the world.
  EXPECT_FALSE(GetSynchronisation().IsBattleFastMode());
  steps.clear();
  GetSynchronisation().DoTick(true);
  // The newer battle and the one it spawned step now; the finished one is gone.
  EXPECT_EQ(steps.size(), 2u);
  CTestBattle::s_pSteps = nullptr;
}

TEST_F(BattleArrayTest, LookupsFindBattlesByTownAndType) {
  CTestBattle& harbour = Add(BATTLE_HARBOUR);
  harbour.town = towns[1];
  CTestBattle& land = Add(BATTLE_LAND);
  land.town = towns[1];
  CTestBattle& automatic = Add(BATTLE_AUTO);
  EXPECT_TRUE(IsBattleAtTown(towns[1]));
  EXPECT_FALSE(IsBattleAtTown(towns[0]));
  EXPECT_FALSE(IsBattleAtTown(CStadtHandle()));  // the auto battle is at no town
  EXPECT_EQ(FindHarbourBattleAtTown(towns[1]), harbour.GetHandle());
  EXPECT_EQ(FindLandBattleAtTown(towns[1]), &land);
  EXPECT_EQ(FindLandBattleAtTown(towns[0]), nullptr);
  EXPECT_EQ(GetLandBattle(land.GetHandle()), &land);
  EXPECT_EQ(GetLandBattle(automatic.GetHandle()), nullptr);
  EXPECT_EQ(GetAutoBattle(automatic.GetHandle()), &automatic);
  EXPECT_EQ(GetSeaBattleOfBattle(harbour.GetHandle()), nullptr);
  EXPECT_TRUE(GetConvoyServices().IsBattleAtTown(towns[1]));
  // Saving is allowed only while each battle allows it, so one land battle that refuses blocks the
  // whole game.
  EXPECT_TRUE(GetWelt().CanSaveGame());
  land.allowsSave = false;
  EXPECT_FALSE(GetWelt().CanSaveGame());
  EXPECT_EQ(AddBattle(&automatic), CBattleHandle());  // already in the array
}

// ---------------------------------------------------------------------------------------
// The save section

std::vector<uint8_t> Section() {
  // Serialises the global battle array with the two-pass stream save.
  return MemStream::SaveTwoPass([](MemStream& s) { GetBattleArray()->Save(s); });
}

std::string LoadSection(std::vector<uint8_t> image) {
  // Returns the failure location text, or an empty string when Load succeeds; the image is taken
  // by value because the stream needs writable bytes.
  return LoadFailure([&] {
    MemStream in(image.data(), image.size());
    GetBattleArray()->Load(in, 2000);
  });
}

TEST_F(BattleArrayTest, AnEmptySectionIsItsHeaderAndTheEndByte) {
  // Eight header bytes, then 101 closes the section; with no battles no slot words appear.
  EXPECT_EQ(Section(), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 32, 0, 101}));
}

TEST_F(BattleArrayTest, TheSectionLoadsBackAndRefusesDamage) {
  CTestBattle& battle = Add();
  battle.town = towns[2];
  battle.holds = true;
  const CBattleHandle handle = battle.GetHandle();
  Add().report.Begin(world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG}).GetHandle());
  const std::vector<uint8_t> valid = Section();
  // A clean load followed by an identical re-save shows that the section round-trips both battles,
  // including the town and holds fields.
  EXPECT_EQ(LoadSection(valid), "");
  EXPECT_EQ(Section(), valid);
  const CTestBattle* loaded = static_cast<CTestBattle*>(handle.Get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->town, towns[2]);
  EXPECT_TRUE(loaded->holds);

  // Slot 0's presence byte, type and handle follow the header and the 32 slot words.
  const size_t presence = 8 + 4 * 32;
  ASSERT_EQ(valid[presence], 1);
  // Each copy damages one thing: presence 2, an unknown type 10, a flipped handle bit, a missing
  // end byte or an end byte of 100; each load fails at its own check.
  std::vector<uint8_t> badPresence = valid, badType = valid, otherSlot = valid, noEnd = valid, wrongEnd = valid;
  badPresence[presence] = 2;
  badType[presence + 1] = 10;  // no such type
  otherSlot[presence + 2] ^= 1;
  noEnd.pop_back();
  wrongEnd.back() = 100;
  EXPECT_EQ(LoadSection(badPresence), "simulation/templates/SimuArrayPointer:182");
  EXPECT_EQ(LoadSection(badType), "simulation/templates/SimuArrayPointer:53");
  EXPECT_EQ(LoadSection(otherSlot), "simulation/templates/SimuArrayPointer:178");
  EXPECT_EQ(LoadSection(noEnd), "Templates/MemStream:111");
  EXPECT_EQ(LoadSection(wrongEnd), "simulation/templates/SimuArrayPointer:189");
  EXPECT_EQ(GetBattleArray()->GetCapacity(), 0);  // a failed load leaves it empty
}

// ---------------------------------------------------------------------------------------
// The convoy battle report

TEST_F(BattleArrayTest, AReportTellsWhatAConvoyLost) {
  // Brig, flute and pinnace, with the flute made the only battle ship, so Begin counts 1 battle
  // ship, 2 others and 100 sailors.
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG, TYP_FLEUTE, TYP_PINASSE});
  convoy.HireSailors(100);
  convoy.AddGoods(NGoods::RUM, 50);
  convoy.AddArms(NGoods::KANONEN, 10);
  convoy.GetShip(1)->SetBattleShip(true);
  const CSchiffHandle lost = convoy.GetShipHandle(2);
  CConvoyBattleReport report;
  ASSERT_TRUE(report.Begin(convoy.GetHandle()));
  EXPECT_EQ(report.GetBattleShips(), 1);
  EXPECT_EQ(report.GetOtherShips(), 2);
  EXPECT_EQ(report.GetSailors(), 100);
  EXPECT_EQ(report.TakeLostShip(), CSchiffHandle());  // not evaluated yet

  convoy.RemoveGoods(NGoods::RUM, 20);
  convoy.RemoveSailors(30);
  // After Begin, 20 rum and 30 sailors are taken, the pinnace is deleted and the brig's hull is
  // set to 0; End measures these against the Begin snapshot.
  DeleteSchiff(lost);
  CSchiff& sunk = *convoy.GetShip(0);
  sunk.SetHull(0);
  report.End();
  report.End();  // a second evaluation changes nothing
  EXPECT_EQ(report.GetGoods(NGoods::RUM), 20);
  EXPECT_EQ(report.GetSailors(), 30);
  EXPECT_EQ(report.GetCannons(), 0);
  EXPECT_EQ(report.GetOtherShipsSunk(), 1);
  EXPECT_EQ(report.GetOtherShips(), 2);  // the brig sunk and the pinnace gone
  // The flute came through, so no battle ship is counted lost, and no cannons were removed either.
  EXPECT_EQ(report.GetBattleShips(), 0);
  // Only the deleted pinnace enters the value, at its ship-type worth × 1000; LossValue then adds
  // 20 rum at the base price.
  EXPECT_EQ(report.GetValue(), uint32_t{ShipTypes().wert[TYP_PINASSE]} * 1000);
  EXPECT_GT(report.GetHullLossPercent(), 0);
  // TakeLostShip hands out the deleted pinnace once and the unset handle after that.
  EXPECT_EQ(report.TakeLostShip(), lost);
  EXPECT_EQ(report.TakeLostShip(), CSchiffHandle());
  EXPECT_EQ(report.GoodsLostTotal(), 20);
  EXPECT_EQ(report.LossValue(), int32_t(report.GetValue()) + 20 * GetGoodsBasePrice(NGoods::RUM));
}

TEST_F(BattleArrayTest, AReportOfAVanishedConvoySavesOnlyTheUnsetHandle) {
  CConvoyBattleReport report;
  // Begin returns false for a handle with no convoy behind it, and End then has nothing to
  // evaluate.
  EXPECT_FALSE(report.Begin(CConvoyHandle::Make(5, 3)));  // no such convoy
  report.End();
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { report.Save(s); });
  EXPECT_EQ(image, (std::vector<uint8_t>{0xFF, 0xFF, 0x02, 0x00}));
  CConvoyBattleReport loaded;
  loaded.Begin(world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG}).GetHandle());
  std::vector<uint8_t> copy = image;
  MemStream in(copy.data(), copy.size());
  // Loading this image into a report begun on a real convoy clears its convoy, counts, ships and
  // evaluated flag.
  loaded.Load(in, 2000);
  EXPECT_EQ(loaded.GetConvoy(), CConvoyHandle());
  EXPECT_EQ(loaded.GetOtherShips(), 0);
  EXPECT_EQ(loaded.GetShip(0), CSchiffHandle());
  EXPECT_FALSE(loaded.IsEvaluated());
}

}  // namespace
