// The warehouse, the town panel of the top bar and the town dialogs in a game played by hand,
// through the game window's messages: a free game started from the menu opens in its start
// town, where the top bar shows the town's panel; its buttons switch the town view's
// transparency, open the demand page and the town dialog. The warehouse key opens the
// warehouse (the player is given an office there when the new game made none) on each of its
// tabs; on the selling tab the player lets the manager sell maize at a price dragged on the
// slider and keep an amount he types, which the office keeps through a quick save loaded over
// the game. On the chart a click on the start town's name opens the town dialog. With
// CORVALA_SCREENSHOT_DIR set the pictures are written there: warehouse.png, town-info.png and
// town-goods.png; on the warehouse manager's page and the demand page the goods the town makes
// carry the production mark over a corner of their symbols.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Logbook/LagerVerwalter.h"
#include "Frontend2D/Logbook/StadtInfo.h"
#include "Frontend2D/Logbook/StadtInfoDialog.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/TextBox.h"
#include "support/PlayedGame.h"

namespace {
constexpr int32_t kOverview = 0x555B, kStock = 0x9999, kBuy = 0x9911, kSell = 0x9900;
constexpr uint8_t kMaize = 4;

class WarehouseProgram : public play::CPlayedGameTest {
 protected:
  WarehouseProgram() : CPlayedGameTest("warehouse_program") {}
  // The trade-settings block at the end of the office's saved record.
  static std::vector<uint8_t> SettingsBlock(const CKontor& office) {
    MemStream measure;
    office.Save(measure);
    std::vector<uint8_t> bytes(measure.GetOffset());
    MemStream write(bytes.data(), bytes.size());
    office.Save(write);
    constexpr size_t kBlock = 1 + 4 * 20 * 2 + 4 + 4 + 1;
    return bytes.size() < kBlock ? bytes : std::vector<uint8_t>(bytes.end() - kBlock, bytes.end());
  }
  // A picture's rectangle holds more than one colour.
  static bool Drawn(const play::SPicture& picture, const NPlexa::CRect& r) {
    return picture.Differing(r, picture.At(r.left + 1, r.top + 1), 40, 1) > 20;
  }
  // A production mark lies over its goods' symbol, its middle within a quarter of the symbol's
  // size of one of its corners, and is no larger than a quarter of it.
  static void ExpectOverACorner(const NPlexa::CRect& mark, const NPlexa::CRect& symbol) {
    EXPECT_FALSE(mark.Intersect(symbol).IsEmpty()) << "the mark over its symbol";
    const int x = (mark.left + mark.right) / 2, y = (mark.top + mark.bottom) / 2;
    bool atACorner = false;
    for (int cornerX : {symbol.left, symbol.right})
      for (int cornerY : {symbol.top, symbol.bottom})
        atACorner |= std::abs(x - cornerX) <= symbol.Width() / 4 && std::abs(y - cornerY) <= symbol.Height() / 4;
    EXPECT_TRUE(atACorner) << "the mark at a corner of its symbol";
    EXPECT_LE(mark.Width() * mark.Height() * 4, symbol.Width() * symbol.Height()) << "a small mark";
  }
};
}  // namespace

TEST_F(WarehouseProgram, TheWarehouseThePanelAndTheTownDialogArePlayedByHand) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  program.Frames(5);
  while (!GameMenu().MessageBoxes().empty()) ASSERT_NO_FATAL_FAILURE(AnswerBox());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);

  // The town's panel on the top bar: its name, and its buttons.
  auto* bar = dynamic_cast<CTopMenuBar*>(GameMenu().GetTopMenuBar());
  ASSERT_NE(bar, nullptr);
  auto* panel = dynamic_cast<CStadtInfo*>(bar->TownPanel());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(program.Until([&] { return panel->IsShown(); }, 20));
  EXPECT_EQ(panel->GetTown(), home);
  EXPECT_EQ(static_cast<NPlexa::CButton*>(player.Find("SIN_StadtBtn"))->Caption(), TownName(home));
  const play::SPicture withPanel = program.Grab();
  EXPECT_TRUE(Drawn(withPanel, player.Find("SIN_StadtBtn")->AbsRect()));
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  const bool seeThrough = view->GetSetColourFlag();
  ASSERT_TRUE(player.Click("SIN_Btn2"));
  EXPECT_NE(view->GetSetColourFlag(), seeThrough);
  ASSERT_TRUE(player.Click("SIN_Btn2"));
  EXPECT_EQ(view->GetSetColourFlag(), seeThrough);
  ASSERT_TRUE(player.Click("SIN_Btn1"));
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TOWN_INHABITANTS));
  EXPECT_TRUE(player.Find("SEI_GoodInfo_00")->IsVisible());
  // The goods the town makes carry the production mark over a corner of their own symbol:
  // no two of those symbols look alike beside the mark (the page's ground varies a little).
  const play::SPicture goodsPage = program.Grab();
  const auto unlike = [&](NPlexa::CPoint a, NPlexa::CPoint b) {
    const uint32_t p = goodsPage.At(a.x, a.y), q = goodsPage.At(b.x, b.y);
    for (int shift : {0, 8, 16})
      if (std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)) > 40) return true;
    return false;
  };
  std::vector<NPlexa::CRect> made, marks;
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(i);
    const NPlexa::CDrawable* symbol = player.Find(FormatText("SEI_Good_%02d", i));
    ASSERT_NE(symbol, nullptr);
    const bool makes = i < 16 && (home->GetGoodsMask() >> i & 1u) != 0;
    const NPlexa::CDrawable* mark = player.Find(FormatText("SEI_P_%02d", i));
    EXPECT_EQ(mark != nullptr, makes) << "the production mark";
    if (!makes) continue;
    const NPlexa::CRect s = symbol->AbsRect();
    const NPlexa::CRect m = mark ? mark->AbsRect() : NPlexa::CRect{};
    if (mark) ExpectOverACorner(m, s);
    made.push_back(s);
    marks.push_back({m.top - s.top, m.left - s.left, m.bottom - s.top, m.right - s.left});
  }
  EXPECT_GE(made.size(), 2u);
  for (size_t a = 0; a < made.size(); ++a)
    for (size_t b = a + 1; b < made.size(); ++b) {
      int differing = 0;
      for (int y = 0; y < made[a].Height(); ++y)
        for (int x = 0; x < made[a].Width(); ++x)
          if (!marks[a].Contains({x, y}) && !marks[b].Contains({x, y}))
            differing += unlike({made[a].left + x, made[a].top + y}, {made[b].left + x, made[b].top + y});
      // Sugar's and cotton's sacks differ in their labels only.
      EXPECT_GT(differing, made[a].Width() * made[a].Height() / 64) << a << " and " << b << " look alike";
    }
  program.Screenshot("town-goods.png");
  ASSERT_TRUE(player.Click("SEI_Btn_Close"));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TOWN_INHABITANTS));
  ASSERT_TRUE(player.Click("SIN_StadtBtn"));
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TOWN_INFO));
  ASSERT_TRUE(player.Click("SID_Close"));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TOWN_INFO));

  // The warehouse key opens the warehouse where the player keeps an office.
  if (!FindKontor(trader->GetHandle(), home)) {
    ASSERT_NE(CreateKontor(trader->GetHandle(), home), nullptr);
  }
  CKontor& office = *FindKontor(trader->GetHandle(), home);
  player.Press(g_DefaultHotkeys[5]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_WAREHOUSE));
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetActiveTab(), kOverview);
  EXPECT_TRUE(player.Find("LUE_Caption")->IsVisible());
  const struct {
    int32_t tab;
    const char* shown;
  } pages[] = {{kStock, "LWB_Fass_Gesamt_00"}, {kBuy, "LWV_IcnBtn_00"}, {kOverview, "LUE_IcnValue_00"}, {kSell, "LWV_IcnBtn_18"}};
  for (const auto& page : pages) {
    ASSERT_TRUE(player.Click(*tabs->GetTabButton(page.tab))) << std::hex << page.tab;
    program.Frames(1);
    EXPECT_EQ(tabs->GetActiveTab(), page.tab);
    EXPECT_TRUE(player.Find(page.shown)->IsVisible()) << page.shown;
  }

  // Maize sold by the manager: checked, its price dragged, an amount typed.
  auto* manager = dynamic_cast<CLagerVerwalter*>(tabs->GetTabPage(kSell));
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(player.Click(*manager->Row(kMaize).goods));
  ASSERT_TRUE(office.IsTradeEnabled(CKontor::kSell, kMaize));
  const std::optional<NPlexa::CPoint> sliderButton = player.ClickPoint(*manager->Row(kMaize).priceSlider);
  ASSERT_TRUE(sliderButton);
  player.MovePointer(*sliderButton);
  player.ClickAt(*sliderButton);
  ASSERT_TRUE(manager->Slider()->IsVisible());
  player.MovePointer(*sliderButton + NPlexa::CPoint{40, 0});
  player.ReleaseAt(*sliderButton + NPlexa::CPoint{40, 0});
  program.Frames(1);
  EXPECT_FALSE(manager->Slider()->IsVisible());
  const uint16_t price = office.GetTradeSettings()->minPrice[kMaize];
  EXPECT_GT(price, GetPriceBand(kMaize).minimum);
  EXPECT_EQ(trader->GetPriceLimit(kMaize, CKontor::kSell), price);
  manager->Row(kMaize).amount->SetText(u"");
  ASSERT_TRUE(player.Click(*manager->Row(kMaize).amount));
  EXPECT_FALSE(GetHotkeyTable()->IsEnabled());
  player.Type(u"75");
  EXPECT_EQ(office.GetTradeSettings()->keep[kMaize], 75);
  program.Frames(2);
  program.Screenshot("warehouse.png");
  const play::SPicture withWarehouse = program.Grab();
  EXPECT_TRUE(Drawn(withWarehouse, manager->Row(kMaize).price->AbsRect()));
  EXPECT_TRUE(Drawn(withWarehouse, manager->Row(kMaize).goods->AbsRect()));
  // The goods the town makes carry the production mark over a corner of their own symbol, and
  // nothing stands below a symbol, between its row and the next.
  int marked = 0;
  for (int i = 0; i < CLagerVerwalter::kRows; ++i) {
    SCOPED_TRACE(i);
    CIconButton& goods = *manager->Row(i).goods;
    const NPlexa::CRect button = goods.AbsRect(), picture = goods.Animation()->GetStdSize();
    const NPlexa::CRect symbol = NPlexa::CRect::At(button.left, button.top, picture.Width(), picture.Height());
    ASSERT_GT(symbol.Height(), 0);
    const NPlexa::CDrawable* mark = player.Find(FormatText("LWV_P_%02d", i));
    EXPECT_EQ(mark != nullptr, i < 16 && (home->GetGoodsMask() >> i & 1u) != 0) << "the production mark";
    if (mark) {
      ++marked;
      ExpectOverACorner(mark->AbsRect(), symbol);
      EXPECT_TRUE(Drawn(withWarehouse, mark->AbsRect())) << "the mark in sight";
    }
    // The left column's buttons begin under the window's frame, the last row's end under it.
    const NPlexa::CRect below{symbol.bottom, button.left + 6, button.bottom - 8, button.right - 6};
    EXPECT_FALSE(Drawn(withWarehouse, below)) << "something below the symbol";
  }
  EXPECT_GE(marked, 2);
  const std::vector<uint8_t> settings = SettingsBlock(office);

  // The box holds the keys, Escape too: the window's close button closes it and gives them back.
  player.Press(win::VK_ESCAPE);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_WAREHOUSE));
  ASSERT_TRUE(player.Click(*tabs->CloseButton()));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsOpen(MENU_WND_WAREHOUSE); }, 10));
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());

  // Saved and loaded over the game, the office keeps its settings byte for byte.
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  player.Press(win::VK_ESCAPE);
  ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE);
  ASSERT_TRUE(program.Until([&] { return std::filesystem::exists(saves + "Quick save.cv2"); }, 10));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
  // Changed after the save, so the load has something to put back.
  FindKontor(trader->GetHandle(), home)->EnableTrade(CKontor::kSell, kMaize, false);
  trader->SetPriceLimit(kMaize, CKontor::kSell, 1);
  player.Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(player.Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.Until([&] { return GetGameScreen() && FindKontor(GetPlayerHandle(), home) &&
                                         FindKontor(GetPlayerHandle(), home)->IsTradeEnabled(CKontor::kSell, kMaize); },
                            600));
  EXPECT_EQ(SettingsBlock(*FindKontor(GetPlayerHandle(), home)), settings);
  EXPECT_EQ(GetPlayerHandle().Get()->GetPriceLimit(kMaize, CKontor::kSell), price);

  // On the chart a click on the start town's name opens its dialog, modal.
  program.Frames(5);
  while (!GameMenu().MessageBoxes().empty()) ASSERT_NO_FATAL_FAILURE(AnswerBox());
  if (GetGameScreen()->GetViewMode() == CGameScreen::VIEW_TOWN) {
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  }
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  CSeekarteStadt* marker = chart->FindTownMarker(home);
  ASSERT_NE(marker, nullptr);
  std::optional<NPlexa::CPoint> onName;
  const NPlexa::CPoint name = marker->AbsPos() + marker->NamePos();
  for (int dy = 2; dy <= 10 && !onName; dy += 2)
    for (int dx = 6; dx <= 60 && !onName; dx += 2)
      if (player.Reaches(name + NPlexa::CPoint{dx, -dy}) == marker) onName = name + NPlexa::CPoint{dx, -dy};
  ASSERT_TRUE(onName);
  const int32_t opened = GameMenu().GetOpenCount();
  player.ClickAt(*onName);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TOWN_INFO));
  EXPECT_EQ(GameMenu().GetOpenCount(), opened + 1);
  EXPECT_EQ(GameMenu().GetModalCount(), 1);
  auto* dialog = dynamic_cast<CStadtInfoDialog*>(GameMenu().Slot(MENU_WND_TOWN_INFO).window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTown(), home);
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(player.Find("SID_Caption"))->Text(), TownName(home));
  program.Frames(2);
  program.Screenshot("town-info.png");
  const play::SPicture withDialog = program.Grab();
  EXPECT_TRUE(Drawn(withDialog, player.Find("SID_Caption")->AbsRect()));
  EXPECT_TRUE(Drawn(withDialog, player.Find("SID_NationsFlagge_l")->AbsRect()));
  EXPECT_GT(withDialog.Varied(), 100);
  ASSERT_TRUE(player.Click("SID_Close"));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TOWN_INFO));
  EXPECT_EQ(GameMenu().GetModalCount(), 0);
}
