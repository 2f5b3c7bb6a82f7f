/*
 * Tests storms in a 32-slot storm table installed in the world: how strongly nearby map objects
 * are hit, how long a storm lives and moves, what happens when two meet, and save and load. CMark
 * is a fixed map object in the chart's list that records each strength it is hit with. The fixture
 * resets the list anchor, installs the table and counts the appeared, moved and removed signals.
 * Its destructor disconnects the signals before it uninstalls the table and empties the list.
 */
#include "Simulation/Map/Unwetter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Simulation/Random.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Welt.h"
#include "support/DamagedImages.h"

// Storms in the world's storm table on the sea chart's list, among marks that record the
// storms that hit them, with the three signals counted.
namespace {
using CStormTable = SimuArrayFixed<CUnwetter, CUnwetterHandle>;

class CMark : public CMapObject {
 public:
  CMark(int16_t x, int16_t y) {
    SetPosition(x, y);
    InsertIntoList(nullptr);
  }
  void OnStorm(CUnwetterHandle, int32_t strength) override { hits.push_back(strength); }
  void MarkVisible() override {}
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }
  std::vector<int32_t> hits;
};

class StormTest : public ::testing::Test {
 protected:
  StormTest() {
    // The anchor is reset and placed first, so each test starts from an empty chart list.
    GetMapListAnchor().Reset();
    GetMapListAnchor().Place();
    table = &GetWelt().Storms().Install<CStormTable>(uint16_t{32});
    connections = {GetStormAppearedSignal().connect([this](CUnwetterHandle) { ++appeared; }),
                   GetStormMovedSignal().connect([this](CUnwetterHandle) { ++moved; }),
                   GetStormRemovedSignal().connect([this](CUnwetterHandle) { ++removed; })};
  }
  ~StormTest() override {
    for (sigc::connection& c : connections) c.disconnect();
    GetWelt().Storms().Uninstall();
    // The marks are destroyed before the anchor is reset.
    marks.clear();
    GetMapListAnchor().Reset();
  }
  // unique_ptr keeps each mark at a fixed address while the vector grows, which matters because
  // the list links to it.
  CMark& Mark(int16_t x, int16_t y) { return *marks.emplace_back(std::make_unique<CMark>(x, y)); }
  // One world tick of every storm, in the world's order.
  static void Tick() { GetWelt().Storms().WalkTakingNextFirst(Storms_TimeStep); }
  static size_t ListLength() {
    size_t n = 0;
    for (const CMapObject* o = GetMapListAnchor().GetNext(); o; o = o->GetNext()) ++n;
    // The anchor sits inside the list, so objects are counted on both sides of it.
    for (const CMapObject* o = GetMapListAnchor().GetPrev(); o; o = o->GetPrev()) ++n;
    return n;
  }
  static std::vector<uint8_t> SaveTable() {
    return MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Storms().Save(s); });
  }
  static void LoadTable(const std::vector<uint8_t>& image) {
    GetWelt().Storms().Clear();
    MemStream stream(const_cast<uint8_t*>(image.data()), image.size());
    GetWelt().Storms().Load(stream, 2000);
  }

  CStormTable* table = nullptr;
  std::vector<std::unique_ptr<CMark>> marks;
  std::vector<sigc::connection> connections;
  int appeared = 0, moved = 0, removed = 0;
};
}  // namespace

TEST_F(StormTest, WhatLiesNearerThan200IsHitInFullNearerThan250AtHalfStrength) {
  const struct {
    int16_t dx, dy;
    std::vector<int32_t> hits;
  } cases[] = {
      {199, 0, {100}},  {200, 0, {50}},   {249, 0, {50}},  {250, 0, {}},    {-200, 0, {50}}, {-199, 0, {100}},
      {0, 199, {100}},  {0, -200, {50}},  {0, 250, {}},    {150, 150, {50}}, {140, 140, {100}}, {177, 177, {}},
      {-250, 0, {}},    {0, -251, {}},
  };
  for (const auto& c : cases) Mark(static_cast<int16_t>(2000 + c.dx), static_cast<int16_t>(1500 + c.dy));
  const CUnwetterHandle handle = CUnwetter::Create(CMapPos(2000, 1500), CMapPos(2000, 1500));
  ASSERT_NE(handle.Get(), nullptr);
  // A paused storm hits nothing during its tick.
  handle->SetPaused(true);
  Tick();
  for (const auto& mark : marks) EXPECT_TRUE(mark->hits.empty());
  handle->SetPaused(false);
  Tick();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(marks[i]->hits, cases[i].hits) << cases[i].dx << ", " << cases[i].dy;
}

TEST_F(StormTest, AStormWhoseStartIsItsTargetEndsOnItsSecondMoveAndGoesOnTheNextStep) {
  const size_t before = ListLength();
  const CUnwetterHandle handle = CUnwetter::Create(CMapPos(700, 900), CMapPos(700, 900));
  EXPECT_EQ(handle->GetSpeed(), CUnwetter::kSpeed);
  EXPECT_EQ(handle->GetStrength(), CUnwetter::kStrength);
  EXPECT_EQ(ListLength(), before + 1);
  // First tick: the storm appears. Second tick: it ends but stays live. Third tick: it leaves the
  // table and the chart list.
  Tick();
  EXPECT_EQ(appeared, 1);
  EXPECT_FALSE(handle->IsEnded());
  Tick();
  EXPECT_TRUE(handle->IsEnded());
  EXPECT_TRUE(GetWelt().Storms().IsLive(handle));
  Tick();
  EXPECT_FALSE(GetWelt().Storms().IsLive(handle));
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(ListLength(), before);
}

TEST_F(StormTest, AStormCrossesTheChartAtItsSpeedAndIsAnnouncedOnItsWay) {
  const CUnwetterHandle handle = CUnwetter::Create(CMapPos(1000, 1000), CMapPos(1100, 1000));
  int ticks = 0;
  // The cap of 1000 stops the loop if the storm never ends.
  while (GetWelt().Storms().IsLive(handle) && ticks < 1000) {
    Tick();
    ++ticks;
  }
  // 100 map units at 1920 × 39 / 65536 a tick: 88 ticks and the steps of the way-points.
  EXPECT_GT(ticks, 85);
  EXPECT_LT(ticks, 95);
  EXPECT_EQ(appeared, 1);
  EXPECT_EQ(removed, 1);
  // About one moved signal per tick on the way.
  EXPECT_GT(moved, 80);
}

TEST_F(StormTest, OfTwoStormsMeetingTheOneInTheLowerSlotEnds) {
  for (bool olderSteppedFirst : {false, true}) {
    SCOPED_TRACE(olderSteppedFirst);
    // Each pass starts from an empty table so the slot order is the same both times.
    GetWelt().Storms().Clear();
    const CUnwetterHandle lower = CUnwetter::Create(CMapPos(1000, 1000), CMapPos(3000, 1000));
    const CUnwetterHandle higher = CUnwetter::Create(CMapPos(1100, 1100), CMapPos(3000, 1100));
    ASSERT_LT(lower.GetIndex(), higher.GetIndex());
    // Stepping directly in slot order and ticking through the world must give the same outcome.
    for (int i = 0; i < 2; ++i) {
      if (olderSteppedFirst) {
        lower->TimeStep();
        higher->TimeStep();
      } else {
        Tick();
      }
    }
    EXPECT_FALSE(GetWelt().Storms().IsLive(lower));
    ASSERT_TRUE(GetWelt().Storms().IsLive(higher));
    EXPECT_FALSE(higher->IsEnded());
  }
}

TEST_F(StormTest, ASavedStormIsAnnouncedAgainAfterLoadingAndSavesTheSameBytes) {
  Mark(1500, 1500);
  CUnwetter::Create(CMapPos(1000, 1000), CMapPos(2000, 1600));
  const CUnwetterHandle paused = CUnwetter::Create(CMapPos(3000, 300), CMapPos(3500, 300));
  // After 30 ticks, one storm is moving and one is later paused; the third is created at its
  // target and ends two ticks later.
  for (int i = 0; i < 30; ++i) Tick();
  const CUnwetterHandle ended = CUnwetter::Create(CMapPos(400, 400), CMapPos(400, 400));
  for (int i = 0; i < 2; ++i) Tick();
  paused->SetPaused(true);
  ASSERT_TRUE(ended->IsEnded());
  ASSERT_EQ(appeared, 3);
  const std::vector<uint8_t> image = SaveTable();

  LoadTable(image);
  EXPECT_EQ(SaveTable(), image);
  EXPECT_TRUE(paused->IsPaused());
  EXPECT_TRUE(paused->IsOnChart());
  const int removedBefore = removed;
  // After loading, the first tick announces all three storms again, taking appeared from 3 to 6.
  Tick();
  // All three are announced again; the ended one goes in the same step.
  EXPECT_EQ(appeared, 6);
  EXPECT_EQ(removed, removedBefore + 1);
  EXPECT_FALSE(GetWelt().Storms().IsLive(ended));

  CRandom random;
  // A fixed seed makes the damaged images the same on every run.
  random.Seed(4107);
  LoadTable(image);
  ExpectDamagedImagesLoadOrAreRefused(image, 2000, random, [&](const std::vector<uint8_t>& damaged) {
    LoadTable(damaged);
    // Each damaged image that loads is also ticked and saved, so the loaded state is exercised and
    // not just read.
    for (int i = 0; i < 3; ++i) Tick();
    SaveTable();
  });
}
