// The sea chart's storm: its ring and fill of clouds, the lightning's cycle with thunder only
// on the display, and the one storm sound that follows the storm's place.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "InterfaceFixture.h"

namespace {
struct SSoundLog : IStormSound {
  void StartStorm(int dx, int dy) override { calls.push_back("start " + std::to_string(dx) + "," + std::to_string(dy)); }
  void SetStormPosition(int dx, int dy) override {
    calls.push_back("at " + std::to_string(dx) + "," + std::to_string(dy));
  }
  void StopStorm() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

class SeamapStormTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    CSeamapStorm::SetSeedSource([] { return 1234u; });
    SetStormSound(&sound);
    SetSfxPlayer([this](int type) { effects.push_back(type); });
    LoadResolutionLayout(0);  // the display: 1024 x 768
    chart = Load("CScreen Chart 0 0 1024 768");
    storm = static_cast<CSeamapStorm*>(Load("CSeamapStorm Storm 0 0 10 10", chart));
    ASSERT_NE(storm, nullptr);
  }
  void TearDown() override {
    UnloadLayoutTemplates();
    SetStormSound(nullptr);
    SetSfxPlayer({});
    CSeamapStorm::SetSeedSource({});
    InterfaceTest::TearDown();
  }
  static NPlexa::CPoint Centre(const CSeamapStorm::SCloud& c) {
    return NPlexa::CPoint{(c.footprint.left + c.footprint.right) / 2, (c.footprint.top + c.footprint.bottom) / 2};
  }
  SSoundLog sound;
  std::vector<int> effects;
  NPlexa::CDrawable* chart = nullptr;
  CSeamapStorm* storm = nullptr;
};
}  // namespace

TEST_F(SeamapStormTest, CloudsRingTheRimWithoutOverlapAndFillTheDisc) {
  storm->SetRadius(250);
  EXPECT_EQ(storm->Width(), 500);
  EXPECT_EQ(storm->Height(), 500);
  storm->m_uCloudCount = 0;
  storm->GenerateClouds();
  const std::vector<CSeamapStorm::SCloud> ring = storm->Clouds();
  ASSERT_GT(ring.size(), 4u);
  EXPECT_LT(ring.size(), 36u);  // the clouds are wider than ten degrees of the ring
  for (size_t i = 0; i < ring.size(); ++i) {
    const NPlexa::CPoint c = Centre(ring[i]);
    const double d = std::hypot(c.x - 250.0, c.y - 250.0);
    EXPECT_NEAR(d, 200.0, 3.0) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE(ring[i].footprint.Intersect(ring[j].footprint).IsEmpty()) << i << " " << j;
  }
  // A count below the ring adds nothing and cuts nothing; a larger one fills the disc.
  storm->m_uCloudCount = 3;
  storm->GenerateClouds();
  EXPECT_EQ(storm->Clouds().size(), ring.size());
  storm->m_uCloudCount = 49;
  storm->GenerateClouds();
  ASSERT_EQ(storm->Clouds().size(), 49u);
  for (size_t i = ring.size(); i < 49; ++i) {
    const NPlexa::CPoint c = Centre(storm->Clouds()[i]);
    EXPECT_LT(std::hypot(c.x - 250.0, c.y - 250.0), 250.0) << i;
  }
  // The same seed, the same storm.
  const std::vector<CSeamapStorm::SCloud> first = storm->Clouds();
  storm->GenerateClouds();
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(storm->Clouds()[i].footprint, first[i].footprint);
}

TEST_F(SeamapStormTest, AStormWithoutRoomHasNoCloudsAndNeverFlashes) {
  storm->SetRadius(0);
  storm->m_uCloudCount = 25;
  storm->GenerateClouds();
  EXPECT_TRUE(storm->Clouds().empty());
  for (int i = 0; i < 30; ++i) {
    Frame(storm);
    now += 1000;
  }
  EXPECT_FALSE(storm->IsFlashActive());
  EXPECT_TRUE(effects.empty());
}

TEST_F(SeamapStormTest, LightningComesWithinTenSecondsAndThundersOnlyOnTheDisplay) {
  storm->SetRadius(100);
  storm->m_uCloudCount = 10;
  storm->GenerateClouds();
  storm->SetPos(400, 300);
  Frame(storm);
  const uint32_t due = storm->NextFlashTime();
  EXPECT_GE(due - now, 500u);
  EXPECT_LT(due - now, 10500u);
  now = due;
  Frame(storm);
  EXPECT_TRUE(storm->IsFlashActive());
  EXPECT_EQ(effects, (std::vector<int>{SFX_TYP_SEEKARTE_DONNER}));
  // The lightning runs once and ends the flash; the next one is scheduled.
  for (int i = 0; i < 20 && storm->IsFlashActive(); ++i) {
    now += 50;
    Frame(storm);
  }
  EXPECT_FALSE(storm->IsFlashActive());
  Frame(storm);
  EXPECT_NE(storm->NextFlashTime(), 0u);

  // Off the display it flashes in silence.
  storm->SetPos(3000, 300);
  now = storm->NextFlashTime();
  Frame(storm);
  EXPECT_TRUE(storm->IsFlashActive());
  EXPECT_EQ(effects.size(), 1u);
}

TEST_F(SeamapStormTest, TheStormSoundFollowsThePlaceAndStaysOffOnceHidden) {
  storm->SetRadius(100);
  storm->SetPos(512 - 100, 384 - 100);
  Frame(storm);
  Frame(storm);  // unmoved: the sound is not told again
  storm->SetPos(612, 284);
  Frame(storm);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"start 0,0", "at 200,0"}));
  storm->Show(false);
  storm->Show(true);
  Frame(storm);
  EXPECT_EQ(sound.calls.back(), "stop");  // shown again it stays silent
  EXPECT_TRUE(storm->IsSoundStarted());
  storm->Destroy();
  EXPECT_EQ(sound.calls.back(), "stop");
}

TEST_F(SeamapStormTest, TheStormNeverTakesTheMouseAndItsCloudsReachBeyondIt) {
  storm->SetRadius(50);
  NPlexa::CHitEvent hit(NPlexa::CPoint{50, 50});
  storm->OnHit(&hit);
  EXPECT_FALSE(hit.IsHit());
  NPlexa::CRect clip{0, 0, 100, 100};
  storm->OnClip(clip);
  EXPECT_EQ(clip, (NPlexa::CRect{-200, -200, 300, 300}));
}
