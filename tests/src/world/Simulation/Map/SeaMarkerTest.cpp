/*
 * Tests the sea markers and their five position tables, which are read from the game's data
 * folder. SetUp points the archive manager at that folder, connects the marker system, loads every
 * table, sets the world time to 1000 and swaps the expiry hook for a lambda that only records each
 * marker and due time. TearDown undoes these steps in reverse. The tests create markers with
 * Create or CreateAt and drive them with OnContact. They check the results through the changed and
 * removed signals, the questions the convoy world records, a stub mission link and byte-exact save
 * images.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/MissionLink.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "support/BuildTree.h"
#include "support/ConvoyWorld.h"

namespace {

// A signal connection for the length of a test.
struct SListen {
  sigc::connection connection;
  // Disconnecting on destruction keeps a signal from calling a lambda after the locals it captured
  // have gone out of scope.
  ~SListen() { connection.disconnect(); }
};

// A convoy world with the marker table, the five position tables read from the game's data
// and an expiry hook that records what it is asked.
class SeaMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    SeaMarkers_Connect();
    // The counts the tests expect, such as 128 hiding places and 76 town positions, come from
    // these reads.
    for (uint32_t t = 0; t < CSeaMarkerPosTable::kTypeCount; ++t) GetSeaMarkerPosTable(t).LoadFromIni(t);
    // A fixed clock lets expiry times be checked as sums, for example 1000 + 320 for a pirate
    // position.
    GetWelt().SetTime(1000);
    player = world.AddPlayer().GetHandle();
    // The hook returns an empty handle, so nothing is scheduled; the tests only see which marker
    // asked and for when.
    GetSeaMarkerHooks().createExpiryEvent = [this](CSeaMarkerHandle marker, uint32_t due) {
      expiries.push_back({marker, due});
      return CEventHandle();
    };
  }
  void TearDown() override {
    // Clearing the hooks drops the lambda that captures this before the fixture is destroyed.
    GetSeaMarkerHooks() = {};
    GetWelt().SeaMarkers().Clear();
    SeaMarkers_Disconnect();
    NPlexa::g_pArchiveMgr->Reset();
  }

  // A convoy of the player at sea, standing still at the position.
  CKonvoi& PlayerConvoyAt(CMapPos pos, int ships = 1) {
    CConvoyHandle handle;
    for (int i = 0; i < ships; ++i) {
      const CSchiffHandle ship = CreateSchiff(CStadtHandle(), player, 2);
      // The first ship founds the convoy at sea, and each further ship joins it.
      if (i == 0)
        handle = CConvoyCreate::NewKonvoiAtSea(pos, ship, CONVOY_PLAYER, 5);
      else
        handle.Get()->AddShip(ship);
    }
    // Called once, after the last ship is added.
    handle.Get()->UpdateComposition();
    return *handle.Get();
  }
  static size_t CountMarkers() {
    size_t n = 0;
    // Counts every marker the world's table walks.
    GetWelt().SeaMarkers().WalkTakingNextFirst([&](CSeaMarkerHandle) { ++n; });
    return n;
  }

  CConvoyWorld world;
  CHaendlerHandle player;
  std::vector<std::pair<CSeaMarkerHandle, uint32_t>> expiries;
};

TEST_F(SeaMarkerTest, TablesReadTheirSectionsAndPickByTheirRules) {
  CSeaMarkerPosTable& places = GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces);
  ASSERT_EQ(places.GetCount(), 128);
  // Cells in the file, map units in the table.
  EXPECT_EQ(places.GetPos(0).x % 4, 0);
  EXPECT_EQ(GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetCount(), 76);
  EXPECT_EQ(GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetKey(60), 1);
  EXPECT_EQ(GetSeaMarkerPosTable(CSeaMarkerPosTable::kPirateApproaches).GetCount(),
            GetSeaMarkerPosTable(CSeaMarkerPosTable::kPirateHideouts).GetCount());
  EXPECT_THROW(GetSeaMarkerPosTable(5), CException);

  // A second load appends a copy; look-ups by index find the first.
  CSeaMarkerPosTable& buttons = GetSeaMarkerPosTable(CSeaMarkerPosTable::kButtonPositions);
  const CMapPos first = buttons.GetPos(3);
  buttons.LoadFromIni(CSeaMarkerPosTable::kButtonPositions);
  // The 76 button positions were read twice: 76 × 2 = 152.
  EXPECT_EQ(buttons.GetCount(), 152);
  CMapPos pos;
  EXPECT_TRUE(buttons.GetEntry(3, pos));
  EXPECT_EQ(pos, first);
  // Entry 79 is 76 + 3, the appended copy of entry 3.
  EXPECT_EQ(buttons.GetPos(79), first);
  // Index 152 is one past the end, so GetEntry fails and writes (-1, -1) into its output.
  EXPECT_FALSE(buttons.GetEntry(152, pos));
  EXPECT_EQ(pos, CMapPos(-1, -1));

  // The treasure reset takes exactly the 21 treasure places.
  SeaMarkers_ResetTreasurePositions();
  // With 21 of the 128 places taken, 107 stay free.
  EXPECT_EQ(places.CountFree(), 128 - 21);
  for (uint32_t t = 0; t < 21; ++t) EXPECT_EQ(places.GetUse(static_cast<uint16_t>(SeaMarkers_GetTreasureEntry(t))), 1);
  // The reset marks exactly one treasure as used, the selected one.
  EXPECT_EQ(std::popcount(SeaMarkers_GetUsedTreasures()), 1);
  EXPECT_EQ(SeaMarkers_GetUsedTreasures(), 1u << SeaMarkers_GetSelectedTreasure());

  // The seed counts among the free entries; uses stop at 250.
  EXPECT_EQ(places.PickFreeIndex(0), 0);
  EXPECT_EQ(places.PickFreeIndex(5), 6);  // entry 5 is a treasure place
  EXPECT_EQ(places.PickFreeIndex(128 - 21), 0);
  // 300 increments stop at the cap.
  for (int i = 0; i < 300; ++i) places.IncUse(0);
  EXPECT_EQ(places.GetUse(0), CSeaMarkerPosTable::kMaxUse);
}

TEST(SeaMarkerPosTable, NearestFreeEntryWithoutOneInTheRadius) {
  CSeaMarkerPosTable table;
  // Five entries, all with key 0.
  for (CMapPos p : {CMapPos(0, 0), CMapPos(100, 0), CMapPos(0, 100), CMapPos(100, 100), CMapPos(50, 0)}) table.Add(p, 0);
  CMapPos taken;
  // Entry 4 at (50, 0) lies about 51 units from (40, 50) and would be nearest. Taking it leaves
  // entries 0 and 2, both about 64 units away.
  table.TakeEntry(4, taken);
  // Entries 0 and 2 lie equally near (40, 50): the higher index wins.
  EXPECT_EQ(table.PickEntryNear(CMapPos(40, 50), 10), 2);
  EXPECT_EQ(table.PickEntryNear(CMapPos(99, 1), 5), 1);
  for (uint16_t i = 0; i < 4; ++i) table.TakeEntry(i, taken);
  // Once every entry is taken, even a wide radius finds nothing.
  EXPECT_EQ(table.PickEntryNear(CMapPos(50, 50), 1000), CSeaMarkerPosTable::kNoEntry);
  EXPECT_EQ(table.PickFreeIndex(3), -1);
  // A release by an index outside the table finds the entry by its position, from the end.
  table.ReleaseEntry(9999, 0, 100);
  EXPECT_EQ(table.GetUse(2), 0);
}

TEST_F(SeaMarkerTest, KindsTakeTheirSettingsAndPiratePositionsAskToExpire) {
  std::vector<CSeaMarkerHandle> changed;
  const SListen c{GetSeaMarkerChangedSignal().connect([&](CSeaMarkerHandle h) { changed.push_back(h); })};
  // The world time of 1000 is the base for this marker's expiry.
  CSeaMarker* pirate = CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, 2000, 1500, 0);
  ASSERT_TRUE(pirate);
  EXPECT_EQ(pirate->GetVisibilityRadius(), 0);
  EXPECT_EQ(pirate->GetEffect(), CSeaMarker::kFxPiratePos);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0].second, 1000u + 320u);
  // Creating a marker emits exactly one changed signal, for the new marker.
  EXPECT_EQ(changed, std::vector<CSeaMarkerHandle>{pirate->GetHandle()});
  EXPECT_NE(pirate->GetKindData(), nullptr);

  // For a trigger, the second argument is a hiding-place index and the third is the due time. The
  // due time is passed to the hook as given, not added to the clock.
  CSeaMarker* trigger = CSeaMarker::Create(CSeaMarker::kTrigger, 7, 5000);
  ASSERT_TRUE(trigger);
  EXPECT_EQ(trigger->GetPositionIndex(), 7);
  EXPECT_EQ(GetSeaMarkerPosTable(0).GetUse(7), 1);
  EXPECT_EQ(trigger->GetDataValue(0), -1);
  EXPECT_EQ(trigger->GetVisibilityRadius(), CSeaMarker::kContactRadius);
  EXPECT_EQ(expiries.back().second, 5000u);
  EXPECT_EQ(trigger->GetKindData(), nullptr);
  // Removing the trigger releases its hiding-place entry.
  trigger->Remove();
  EXPECT_EQ(GetSeaMarkerPosTable(0).GetUse(7), 0);

  // Kinds 0 and 6 lie outside the valid range and yield nullptr, while the next two misuses throw.
  EXPECT_EQ(CSeaMarker::CreateAt(0, 10, 10, 0), nullptr);
  EXPECT_EQ(CSeaMarker::CreateAt(6, 10, 10, 0), nullptr);
  EXPECT_THROW(CSeaMarker::Create(CSeaMarker::kPiratePosition, 0, 0), CException);
  EXPECT_THROW(CSeaMarker::PickActionPosition(CSeaMarker::kScripted), CException);
  // Only the pirate position remains: the trigger was removed and the failed calls created
  // nothing.
  EXPECT_EQ(CountMarkers(), 1u);
}

TEST_F(SeaMarkerTest, ABottleIsFoundOnlyByAStopOnItsPosition) {
  // The reset selects the treasure whose place a bottle created with index 0 takes.
  SeaMarkers_ResetTreasurePositions();
  CSeaMarker* bottle = CSeaMarker::Create(CSeaMarker::kBottle, 0, 0);
  ASSERT_TRUE(bottle);
  const CMapPos at = bottle->GetPos();
  EXPECT_EQ(at, SeaMarkers_GetSelectedTreasurePos());

  // One unit off: in the marker's list of neighbours, but no stop on it.
  CKonvoi& near = PlayerConvoyAt(CMapPos(at.x + 1, at.y));
  bottle->OnContact();
  EXPECT_TRUE(world.questions.asked.empty());

  // Ten ships stopped on it: the question, no ship, the bottle stays (and is not asked again).
  CKonvoi& big = PlayerConvoyAt(at, 10);
  near.SetPosition(at.x + 300, at.y);
  near.InsertIntoList(nullptr);
  bottle->OnContact();
  ASSERT_EQ(world.questions.asked.size(), 1u);
  EXPECT_EQ(world.questions.asked[0].type, CSeaMarker::kQuestionBottle);
  EXPECT_EQ(world.questions.asked[0].subject, big.GetHandle().GetValue());
  EXPECT_EQ(world.questions.asked[0].first, 0u) << "no ship joined";
  EXPECT_EQ(big.GetShipCount(), 10);
  // A second contact with the same stopped convoy asks nothing more.
  bottle->OnContact();
  EXPECT_EQ(world.questions.asked.size(), 1u);
  EXPECT_EQ(CountMarkers(), 1u);

  // The big convoy sails on; a smaller one stops there later: a bonus ship, the bottle goes.
  big.SetPosition(at.x - 500, at.y);
  big.InsertIntoList(nullptr);
  bottle->OnContact();
  CKonvoi& small = PlayerConvoyAt(at, 2);
  std::vector<CSeaMarkerHandle> removed;
  const SListen c{GetSeaMarkerRemovedSignal().connect([&](CSeaMarkerHandle h) { removed.push_back(h); })};
  // The handle is read before the contact because the bottle is removed during it.
  const CSeaMarkerHandle handle = bottle->GetHandle();
  bottle->OnContact();
  ASSERT_EQ(world.questions.asked.size(), 2u);
  EXPECT_EQ(world.questions.asked[1].first, CSeaMarker::kBonusShipJoined);
  // Two ships plus the bonus ship, which becomes the third, at index 2.
  EXPECT_EQ(small.GetShipCount(), 3);
  EXPECT_EQ(small.GetShip(2)->GetType(), CSeaMarker::kBonusShipType);
  EXPECT_EQ(removed, std::vector<CSeaMarkerHandle>{handle});
  EXPECT_EQ(CountMarkers(), 0u);
}

TEST_F(SeaMarkerTest, ChestsHoldMissingArtifactsUntilTheTwentieth) {
  SeaMarkers_ResetTreasurePositions();
  CHaendler& owner = *player.Get();
  // Artefacts 0 to 18 are owned, so the chest should hold 19, the first one missing.
  for (uint32_t a = 0; a < 19; ++a) owner.AddArtifact(a);
  CSeaMarker* chest = CSeaMarker::Create(CSeaMarker::kChest, 255, 0);
  ASSERT_TRUE(chest);
  EXPECT_EQ(chest->GetDataValue(0), 19);
  EXPECT_EQ(chest->GetVisibilityRadius(), CSeaMarker::kContactRadius);
  // Two bits set: the treasure selected by the reset and the one this chest took.
  EXPECT_EQ(std::popcount(SeaMarkers_GetUsedTreasures()), 2);
  // Its position index is now the hiding-place entry of its treasure number.
  CMapPos place;
  GetSeaMarkerPosTable(0).GetEntry(static_cast<uint16_t>(chest->GetPositionIndex()), place);
  EXPECT_EQ(place, chest->GetPos());

  std::vector<CSeaMarkerHandle> changed;
  const SListen c{GetSeaMarkerChangedSignal().connect([&](CSeaMarkerHandle h) { changed.push_back(h); })};
  // A convoy 60 units off discovers the chest, emitting one changed signal, but does not open it.
  PlayerConvoyAt(CMapPos(place.x + 60, place.y));
  chest->OnContact();
  EXPECT_TRUE(chest->IsDiscovered());
  EXPECT_EQ(changed.size(), 1u);
  // A convoy on the place opens the chest. The owner gets artefact 19, is asked once and the chest
  // goes.
  PlayerConvoyAt(place);
  chest->OnContact();
  // The twentieth artefact: no further chest.
  EXPECT_EQ(owner.GetNumArtifacts(), 20u);
  ASSERT_EQ(world.questions.asked.size(), 1u);
  EXPECT_EQ(world.questions.asked[0].type, CSeaMarker::kQuestionArtifact);
  EXPECT_EQ(world.questions.asked[0].subject, 19u);
  EXPECT_EQ(CountMarkers(), 0u);
  // With all 20 artefacts owned, no chest is created.
  EXPECT_EQ(CSeaMarker::Create(CSeaMarker::kChest, 255, 0), nullptr);
  EXPECT_EQ(CountMarkers(), 0u);
}

TEST_F(SeaMarkerTest, AChestGoesToAFreeTreasurePlaceWhateverTheArtifactCount) {
  // A script took artefacts away after their chests were found: 20 places used, 2 artefacts.
  SeaMarkers_ResetTreasurePositions();
  // Two artefacts plus the reset's treasure do not limit how many chests can be made.
  player.Get()->AddArtifact(3);
  player.Get()->AddArtifact(4);
  // The reset used one place and these 19 chests use 19 more, 20 in all.
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(CSeaMarker::Create(CSeaMarker::kChest, 255, 0));
  EXPECT_EQ(std::popcount(SeaMarkers_GetUsedTreasures()), 20);
  CSeaMarker* last = CSeaMarker::Create(CSeaMarker::kChest, 255, 0);
  ASSERT_TRUE(last);
  // The last chest fills the 21st place, so all 21 low bits are set.
  EXPECT_EQ(SeaMarkers_GetUsedTreasures(), (1u << 21) - 1);
  // No free place left: no chest, and no exception.
  EXPECT_EQ(CSeaMarker::Create(CSeaMarker::kChest, 255, 0), nullptr);
}

// The mission events a marker raises, noted with the source they are raised on.
struct SMarkerEvents : IMissionLink {
  // One raised event. trigger is false for a removal, and a removal has no convoy.
  struct SRaised {
    bool trigger;
    const CEventSource* source;
    CSeaMarkerHandle marker;
    CConvoyHandle convoy;
  };
  // Installs itself as the global mission link and restores the previous one on destruction, so it
  // must outlive every marker call in its test.
  SMarkerEvents() : previous(GetMissionLink()) { GetMissionLink() = this; }
  ~SMarkerEvents() override { GetMissionLink() = previous; }
  void TriggerSeaMarkerDelete(CEventSource& source, CSeaMarkerHandle marker) override {
    raised.push_back({false, &source, marker, {}});
  }
  void TriggerSeaMarkerTrigger(CEventSource& source, CSeaMarkerHandle marker, CConvoyHandle convoy) override {
    raised.push_back({true, &source, marker, convoy});
  }
  // The remaining callbacks are left empty because these tests do not use them.
  void TriggerSeaBattleStart(CBattleHandle) override {}
  void TriggerSeaBattleEnd(CConvoyHandle, CConvoyHandle, const CConvoyBattleReport&, const CConvoyBattleReport&,
                           const CConvoyBattleReport&) override {}
  void TriggerTraderEnterTown(CHaendlerHandle, CStadtHandle) override {}
  void TriggerGameMenu(int32_t, int32_t, bool, int32_t, int32_t) override {}
  bool FireMissionTimer(CMissionHandle, CEventHandle, bool) override { return false; }
  void EndScriptTimer(const std::string&) override {}
  void OfferMissions(CStadtHandle, CHaendlerHandle) override {}
  void ResetMissions() override {}

  IMissionLink* previous;
  std::vector<SRaised> raised;
};

TEST_F(SeaMarkerTest, TriggersFireForTheirConvoyOrNationEveryTick) {
  SMarkerEvents missions;
  CSeaMarker* trigger = CSeaMarker::CreateAt(CSeaMarker::kTrigger, 2400, 1200, 0);
  ASSERT_TRUE(trigger);
  const CSeaMarkerHandle marker = trigger->GetHandle();
  const CEventSource* own = &trigger->GetEventSource();
  CKonvoi& convoy = PlayerConvoyAt(CMapPos(2450, 1200));
  // With neither a convoy nor a nation set, contact raises nothing.
  trigger->OnContact();
  EXPECT_TRUE(missions.raised.empty());  // waits for no convoy and no nation
  trigger->SetTriggerData(CConvoyHandle(), convoy.GetNationByte());
  // Each contact by a convoy of that nation raises one event, so two contacts give two.
  trigger->OnContact();
  trigger->OnContact();
  ASSERT_EQ(missions.raised.size(), 2u);
  for (const SMarkerEvents::SRaised& r : missions.raised) {
    EXPECT_TRUE(r.trigger);
    EXPECT_EQ(r.source, own);
    EXPECT_EQ(r.marker, marker);
    EXPECT_EQ(r.convoy, convoy.GetHandle());
  }
  // Matching by convoy handle, with -1 for no nation, also fires.
  trigger->SetTriggerData(convoy.GetHandle(), -1);
  trigger->OnContact();
  ASSERT_EQ(missions.raised.size(), 3u);
  EXPECT_TRUE(missions.raised.back().trigger);
  EXPECT_EQ(missions.raised.back().convoy, convoy.GetHandle());
  // Removal raises the delete event on the marker's own event source.
  trigger->Remove();
  ASSERT_EQ(missions.raised.size(), 4u);
  EXPECT_FALSE(missions.raised.back().trigger);  // the removal
  EXPECT_EQ(missions.raised.back().source, own);
  EXPECT_EQ(missions.raised.back().marker, marker);
}

TEST_F(SeaMarkerTest, MarkersTreasureAndPositionsRoundTripAndDamageIsRefused) {
  SeaMarkers_ResetTreasurePositions();
  CSeaMarker* bottle = CSeaMarker::Create(CSeaMarker::kBottle, 0, 0);
  CSeaMarker* scripted = CSeaMarker::Create(CSeaMarker::kScripted, 40, 0);
  ASSERT_TRUE(bottle && scripted);
  scripted->SetEffect(CSeaMarker::kFxDebris);
  scripted->SetAutoExtend(true);
  const CSeaMarkerHandle scriptedHandle = scripted->GetHandle();
  // Writes markers, treasure state and positions in that order; the load below reads them back in
  // the same order.
  const auto save = [] {
    return MemStream::SaveTwoPass([](MemStream& s) {
      GetWelt().SeaMarkers().Save(s);
      SavePart(&SSaveParts::treasureState).Save(s);
      SavePart(&SSaveParts::seaMarkerPositions).Save(s);
    });
  };
  std::vector<uint8_t> image = save();
  const uint32_t used = SeaMarkers_GetUsedTreasures();
  // Both the markers and the tables are emptied, so everything checked afterwards came from the
  // image.
  GetWelt().SeaMarkers().Clear();
  SeaMarkerPosTables_Clear();
  MemStream in(image.data(), image.size());
  GetWelt().SeaMarkers().Load(in, 2000);
  SavePart(&SSaveParts::treasureState).Load(in, 2000);
  SavePart(&SSaveParts::seaMarkerPositions).Load(in, 2000);
  EXPECT_EQ(SeaMarkers_GetUsedTreasures(), used);
  EXPECT_EQ(GetSeaMarkerPosTable(0).GetCount(), 128);
  EXPECT_EQ(GetSeaMarkerPosTable(1).GetCount(), 76);
  EXPECT_EQ(GetSeaMarkerPosTable(2).GetCount(), 0);  // read from the data again after a load
  // Saving again after the load gives the same bytes.
  EXPECT_EQ(save(), image);
  const CSeaMarker* back = scriptedHandle.Get();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsLinked());
  EXPECT_EQ(back->GetEffect(), CSeaMarker::kFxDebris);

  // The kind byte and the own handle of the second record (the first written).
  const std::vector<uint8_t> markers = MemStream::SaveTwoPass([](MemStream& s) { GetWelt().SeaMarkers().Save(s); });
  // Two damages: kind 6, which CreateAt refused above, and a changed low byte of the marker's own
  // handle.
  for (const std::pair<size_t, uint8_t>& damage : std::vector<std::pair<size_t, uint8_t>>{{0, 6}, {1, 0x7F}}) {
    std::vector<uint8_t> bad = markers;
    // Find the record of the scripted marker: its own handle is unique in the image.
    const uint32_t own = scriptedHandle.GetValue();
    size_t at = 0;
    // Looks for the handle as four little-endian bytes.
    for (size_t i = 0; i + 4 <= bad.size(); ++i)
      if (bad[i] == uint8_t(own) && bad[i + 1] == uint8_t(own >> 8) && bad[i + 2] == uint8_t(own >> 16) &&
          bad[i + 3] == uint8_t(own >> 24)) {
        at = i;
        break;
      }
    // An offset of 0 means the handle was not found.
    ASSERT_NE(at, 0u);
    if (damage.first == 0)
      bad[at + 12] = damage.second;  // kind, after the three handles
    else
      bad[at] = damage.second;
    MemStream damaged(bad.data(), bad.size());
    // Each damaged image makes the load throw.
    EXPECT_THROW(GetWelt().SeaMarkers().Load(damaged, 2000), CLoadExeption);
  }
}

}  // namespace
