// The palace of a viceroy's seat in a new game, played through the game window's messages: a
// convoy of the player lies in the seat, whose town is entered by a click on its marker on the
// chart; the palace key shows the viceroy, the treasurer and the general. The viceroy offers a
// town: his map opens from the page's button and a click on one of its towns founds it; a loan
// taken from the treasurer raises the player's gold; the building master stands in the seat.
// With CORVALA_SCREENSHOT_DIR set the map is written there as npc-viceroy.png.

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Npc/NpcKarte.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TradeCounter.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/TreasurerNPC.h"
#include "missions/npc/ViceroyNPC.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class ViceroyPalaceProgram : public play::CPlayedGameTest {
 protected:
  ViceroyPalaceProgram() : CPlayedGameTest("viceroy_palace_program") {}
  CTabScreen* Tabs() { return GameMenu().GetInterfaceBar()->GetTabWindow(); }
  // A click on a tab of the open window; the conversation's window when it now talks to `npc`.
  CNpcDialog* OpenTab(int key, CNPCHandle npc) {
    CTabScreen* tabs = Tabs();
    CIconButton* tab = tabs ? tabs->GetTabButton(key) : nullptr;
    if (!tab || !Player().Click(*tab)) return nullptr;
    program.Frames(2);
    CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
    return dialog && dialog->GetNPC() == npc ? dialog : nullptr;
  }
};
}  // namespace

TEST_F(ViceroyPalaceProgram, TheSeatsPalaceHasItsViceroyTreasurerAndGeneral) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);

  // The viceroy's seat of the home town's nation, with a convoy of the player lying there.
  const uint8_t nation = trader->GetHomeTown()->GetNation();
  CStadtHandle seat;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle t) {
    if (t->HasFlags(NTownFlags::kViceroySeat) && t->GetNation() == nation) seat = t;
  });
  ASSERT_NE(seat.Get(), nullptr);
  auto* viceroy = dynamic_cast<CViceroyNPC*>(GetNPCHandler()->GetElement(seat->GetViceroy()));
  ASSERT_NE(viceroy, nullptr);
  ASSERT_NE(CConvoyCreate::NewKonvoiFromShip(CreateSchiff(seat, trader->GetHandle(), TYP_FLEUTE), CCaptainHandle()),
            CConvoyHandle());
  // A friend of the nation with two annexations behind him, short of money, trading enough.
  trader->SetRank(4);
  trader->SetReputation(nation, 80);
  trader->GetPlayerData()->SetAnnexCounter(nation, 2);
  trader->GetAccount().Init(50000, true);
  seat->GetTradeCounter().Alter(seat->GetTradeCounter().GetLimit());
  const uint8_t site = GetWelt().GetNation(nation)->GetChosenTown(3);
  ASSERT_NE(site, 255);

  // To the chart, the view moved over the seat (as the minimap moves it), and a click on its town.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  GetGameScreen()->MoveChartView(static_cast<int16_t>(seat->GetPos().x - 300), static_cast<int16_t>(seat->GetPos().y - 200));
  program.Frames(2);
  CSeekarteStadt* marker = GetGameScreen()->GetSeaChartPage()->FindTownMarker(seat);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(player.Reaches(play::PicturePoint(*marker)), marker);
  player.ClickAt(play::PicturePoint(*marker));
  program.Frames(2);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), seat);

  // The palace: the viceroy first, his welcome, then his offer of a town.
  const play::SPicture before = program.Grab();
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetNPC(), viceroy->GetHandle());
  EXPECT_EQ(viceroy->GetDialogState(), CViceroyNPC::kWelcome);
  for (CNPCHandle official : {seat->GetTreasurer(), seat->GetGeneral()})
    EXPECT_NE(Tabs()->GetTabButton(static_cast<int>(official.GetValue())), nullptr) << official.GetValue();
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  ASSERT_EQ(viceroy->GetDialogState(), CViceroyNPC::kTownOffer);
  EXPECT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_TOWNS);
  ASSERT_TRUE(player.Click("NPB_Button"));
  program.Frames(2);
  CNpcKarte* map = dialog->TownMap();
  ASSERT_NE(map, nullptr);
  program.Screenshot("npc-viceroy.png");
  const play::SPicture withMap = program.Grab();
  const NPlexa::CRect area = map->GetScreen()->AbsRect();
  EXPECT_GT(withMap.Differing(area, before.At(area.left + 4, area.top + 4), 24, 4), withMap.Samples(area, 4) / 4)
      << "the map is drawn";
  // Map town 0 is the lowest byte: the nation's fourth site.
  ASSERT_TRUE(player.Click("AHK_StadtDrawable_add_0"));
  program.Frames(2);
  EXPECT_EQ(viceroy->GetDialogState(), CViceroyNPC::kTownFounded);
  const CStadt* founded = viceroy->GetPlayerTown().Get();
  ASSERT_NE(founded, nullptr);
  EXPECT_EQ(founded->GetTownNumber(), site);

  // The treasurer: a loan taken raises the gold.
  const CNPCHandle treasurerHandle = seat->GetTreasurer();
  auto* treasurer = dynamic_cast<CTreasurerNPC*>(GetNPCHandler()->GetElement(treasurerHandle));
  ASSERT_NE(treasurer, nullptr);
  dialog = OpenTab(static_cast<int>(treasurerHandle.GetValue()), treasurerHandle);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(treasurer->GetDialogState(), CTreasurerNPC::kOffers);
  const int32_t amount = treasurer->GetSpecialData()[0].amount;
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(treasurer->GetDialogState(), CTreasurerNPC::kLoanTaken);
  EXPECT_EQ(trader->GetMoney(), 50000 + amount);
  // The general answers his tab.
  ASSERT_NE(OpenTab(static_cast<int>(seat->GetGeneral().GetValue()), seat->GetGeneral()), nullptr);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_GOVERNOR));

  // The building master stands in the seat for its construction window (BuildMenuProgramTest
  // opens that window; tests/src/interface/Frontend2D/GameMenuScreensTest shows his tab there).
  const CNPC* master = GetNPCHandler()->GetElement(seat->GetBuildingMaster());
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->GetType(), CNPC::TYPE_BMASTER);
  EXPECT_EQ(master->GetTown(), seat);
}
