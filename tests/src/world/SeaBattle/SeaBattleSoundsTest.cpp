// The sea battle's sound triggers: which effect each event plays and how a battle point becomes
// the offset from the view's anchor.

#include <gtest/gtest.h>

#include <vector>

#include "Base/SfxPlayer.h"
#include "SeaBattle/BulletArray.h"
#include "SeaBattle/SeaBattleSounds.h"

namespace {
using namespace NSeaBattleSound;

// One call to either player: positional calls keep their offset and set placed, plain calls store
// 0, 0.
struct SPlayed {
  int type, dx, dy;
  bool placed;
  // The defaulted equality lets whole vectors of calls be compared.
  bool operator==(const SPlayed&) const = default;
};

class SeaBattleSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both players append to played, recording their call order.
    SetSfxPlayer([this](int type) { played.push_back({type, 0, 0, false}); });
    SetSfxPositionalPlayer([this](int type, int dx, int dy) { played.push_back({type, dx, dy, true}); });
  }
  // The players capture this, so they are cleared before the fixture is destroyed.
  void TearDown() override {
    SetSfxPlayer(nullptr);
    SetSfxPositionalPlayer(nullptr);
  }
  std::vector<SPlayed> played;
  CSoundAnchor anchor;
};

TEST_F(SeaBattleSounds, ABroadsideSoundsByItsCannons) {
  // Effects step every five cannons from 26 to 32: 3 cannons give 27, and anything from 25 up
  // gives 32.
  const std::pair<uint8_t, int> cases[] = {{1, 26}, {2, 26}, {3, 27}, {5, 27}, {6, 28}, {9, 28}, {10, 29},
                                           {14, 29}, {15, 30}, {19, 30}, {20, 31}, {24, 31}, {25, 32}, {255, 32}};
  for (const auto& [cannons, type] : cases) EXPECT_EQ(BroadsideEffect(cannons), type) << int(cannons);
  // With zero cannons no effect is played.
  PlayBroadside(anchor, 0, 0, 0);
  EXPECT_TRUE(played.empty());
}

TEST_F(SeaBattleSounds, APlaceIsHeardByItsOffsetFromTheAnchorOverTheZoomButASinkingIsNot) {
  // With the anchor at (1000, 2000) and zoom 2, the point (1100, 1900) is offset (100, -100) and
  // is heard at (50, -50). The sinking keeps (100, -100).
  anchor.SetAnchor(1000, 2000, 2);
  PlayTowerShot(anchor, 1000, 2000);
  PlayMastBreak(anchor, 1100, 1900, true, true);
  PlaySinking(anchor, 1100, 1900, false, false);
  // The offset (-1, 1) over zoom 2 truncates to (0, 0).
  PlayGrounding(anchor, 999, 2001);
  EXPECT_EQ(played, (std::vector<SPlayed>{{kTowerShot, 0, 0, true},
                                          {kMastBreak, 50, -50, true},
                                          {kVoiceMastPlayer, 0, 0, false},
                                          {kSinking, 100, -100, true},
                                          {kVoiceSinkingEnemy, 0, 0, false},
                                          {kGrounding, 0, 0, true}}));
}

TEST_F(SeaBattleSounds, VoicesFollowWhoseShipAndWhichKind) {
  PlaySinking(anchor, 0, 0, true, false);   // the player's, not commanded: no voice
  PlayMastBreak(anchor, 0, 0, true, false);
  PlaySinking(anchor, 0, 0, true, true);
  PlayMastBreak(anchor, 0, 0, false, false);
  std::vector<int> types;
  for (const SPlayed& p : played) types.push_back(p.type);
  EXPECT_EQ(types, (std::vector<int>{kSinking, kMastBreak, kSinking, kVoiceSinkingPlayer, kMastBreak, kVoiceMastEnemy}));
  played.clear();
  for (uint8_t kind : {0, 1, 2, 3, 4, 5}) PlayAmmunitionVoice(kind);
  for (uint8_t sides : {0, 1, 2, 3}) PlayReadyToFire(sides);
  PlayResult(true);
  PlayResult(false);
  PlayBoardingStart(anchor, anchor.x, anchor.y);
  types.clear();
  for (const SPlayed& p : played) types.push_back(p.type);
  // Thirteen calls give eleven effects, so two of them play nothing.
  EXPECT_EQ(types, (std::vector<int>{70, 67, 69, 68, 72, 73, 71, 42, 43, 76, 41}));
}

TEST_F(SeaBattleSounds, ImpactsSoundByTheirCode) {
  for (uint8_t code = 0; code < 8; ++code) PlayImpact(anchor, anchor.x, anchor.y, code);
  std::vector<int> types;
  for (const SPlayed& p : played) types.push_back(p.type);
  // Eight codes give seven effects, so one code plays nothing.
  EXPECT_EQ(types, (std::vector<int>{36, 45, 33, 35, 34, 36, 36}));
}

}  // namespace
