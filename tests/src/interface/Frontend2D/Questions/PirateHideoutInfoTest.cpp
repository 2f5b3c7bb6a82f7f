// The window of a known pirates' hideout in the running game's menu: its counts in all and in
// the harbour (idle ships count as one convoy per five), the clan and the date, the one window
// a second request gets, and its close button, which closes it at the next frame.

#include <gtest/gtest.h>

#include <optional>

#include "MenuWorldTest.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Questions/PirateFlag.h"
#include "Frontend2D/Questions/PirateHideoutInfo.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"
#include "support/IslandsScope.h"

namespace {

class PirateHideoutInfoTest : public CMenuWorldTest {
 protected:
  void SetUp() override {
    CMenuWorldTest::SetUp();
    islands.emplace();
  }
  void TearDown() override {
    islands.reset();
    CMenuWorldTest::TearDown();
  }
  static std::u16string Counted(const char* key, int32_t n) { return KeyText(key, {FormatNumber(n, true)}); }
  CIslandHandle Island(int idleShips) {
    const CIslandHandle handle = CIslandHandle::GetTable()->Insert();
    for (int i = 0; i < idleShips; ++i)
      handle.Get()->GetShips().Append(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE));
    return handle;
  }

  std::optional<CIslandsScope> islands;
};

}  // namespace

TEST_F(PirateHideoutInfoTest, IdleShipsCountAsOneHarbourConvoyPerFiveAndTheWindowShowsBothCounts) {
  struct SCase {
    int idle;
    uint16_t convoys;
  };
  for (const SCase c : {SCase{0, 0}, SCase{1, 1}, SCase{5, 1}, SCase{6, 2}, SCase{11, 3}}) {
    const CPiratesIsland& island = *Island(c.idle).Get();
    EXPECT_EQ(island.GetHarbourCounts().convoys, c.convoys) << c.idle;
    EXPECT_EQ(island.GetHarbourCounts().ships, c.idle) << c.idle;
  }

  // Six idle ships, a convoy of two lying there and one of three out at sea.
  const CIslandHandle handle = Island(6);
  CPiratesIsland& island = *handle.Get();
  island.SetNameIndex(4);
  island.SetActiveSince(1000 + 256 * 40);
  CKonvoi& lying = w.world->AddSeaConvoy(CONVOY_ISLAND_PIRATE, 4, CMapPos(500, 500), {TYP_KORVETTE, TYP_KORVETTE});
  island.CHarbour::GetConvoys().Append(lying.GetHandle());
  CKonvoi& out = w.world->AddSeaConvoy(CONVOY_ISLAND_PIRATE, 4, CMapPos(600, 500), {TYP_KORVETTE, TYP_KORVETTE, TYP_KORVETTE});
  island.GetIslandConvoys().Append(out.GetHandle());
  EXPECT_EQ(island.GetHarbourCounts().convoys, 3);
  EXPECT_EQ(island.GetHarbourCounts().ships, 8);
  EXPECT_EQ(island.GetConvoyCount().convoys, 4);
  EXPECT_EQ(island.GetConvoyCount().ships, 11);

  auto* window = dynamic_cast<CPirateHideoutInfo*>(w.menu->OpenPirateHideoutInfo(handle));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetIsland(), handle);
  EXPECT_EQ(TextOf("PIV_KonvoiCnt_hafen"), Counted("IDCV_PIV_KONVOIS", 3));
  EXPECT_EQ(TextOf("PIV_ShipCnt_hafen"), Counted("IDCV_PIV_SCHIFFE", 8));
  EXPECT_EQ(TextOf("PIV_KonvoiCnt_gesamt"), Counted("IDCV_PIV_KONVOIS", 4));
  EXPECT_EQ(TextOf("PIV_ShipCnt_gesamt"), Counted("IDCV_PIV_SCHIFFE", 11));
  EXPECT_EQ(TextOf("PVI_TowerCnt"), FormatNumber(island.CountTowers(), true));
  EXPECT_EQ(TextOf("PIV_sippe"), KeyText("IDCV_PIV_DESC", {PirateName(4)}));
  EXPECT_EQ(TextOf("PIV_aktiv_seit"), KeyText("IDCV_PIV_AKTIV", {DateText(CWelt::CalcDate(island.GetActiveSince()))}));
  // Not modal, counted open.
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 0);

  // Another hideout chosen while it is open: the first window stays.
  EXPECT_EQ(w.menu->OpenPirateHideoutInfo(Island(2)), window);
  EXPECT_EQ(window->GetIsland(), handle);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);

  // Its close button closes it at the next frame, outside the click.
  const NPlexa::CRect r = CBaseControl::FindDrawable("PVI_CloseBtn")->AbsRect();
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_TRUE(w.menu->IsOpen(MENU_WND_PIRATE_HIDEOUT));
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_PIRATE_HIDEOUT));
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
}

TEST_F(PirateHideoutInfoTest, AnIslandThatIsGoneLeavesTheWindowAsLoaded) {
  const CIslandHandle handle = Island(3);
  CIslandHandle::GetTable()->Remove(handle);
  auto* window = dynamic_cast<CPirateHideoutInfo*>(w.menu->OpenPirateHideoutInfo(handle));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf("PIV_ShipCnt_hafen"), u"");
  window->Update();
  EXPECT_EQ(TextOf("PIV_sippe"), u"");
}

// Made known by a script before it ever grew active: no date of the year 45,964.
TEST_F(PirateHideoutInfoTest, AnIslandNeverActiveShowsNoDate) {
  const CIslandHandle handle = Island(0);
  ASSERT_EQ(handle.Get()->GetActiveSince(), CPiratesIsland::kNeverActive);
  ASSERT_NE(w.menu->OpenPirateHideoutInfo(handle), nullptr);
  EXPECT_EQ(TextOf("PIV_aktiv_seit"), KeyText("IDCV_PIV_AKTIV", {KeyText("IDCV_NIL_VALUE")}));
}
