// A harbour attack played from a new game as a player makes it: on the cargo page of the trade
// window sailors are hired and cannons bought for the start convoy; its ship, picked in the bar's
// ship list, is made an escort ship, and the attack tab's button sets the convoy on towns; a right
// click on a neighbouring town sends it there, and the town-attack box's sea side opens the
// harbour battle. At towns whose coasts face each way (one of them from a game saved and loaded
// again) the ship stays on the drawn water from the battle's start to its end box, its mark on
// the town map where it is, and its tile in the bar brings the view back to it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceAttackModus.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "SeaBattle/Coast/CoastLine.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "support/MarkerPoints.h"
#include "support/HarbourFight.h"
#include "support/PlayedGame.h"
#include "support/ShipPixels.h"
#include "win/Keys.h"

namespace {

using play::NearestTower;
using play::WaterToward;

constexpr int kTradeSwitchTab = 0x44;

class HarbourAttackProgram : public play::CPlayedGameTest {
 protected:
  HarbourAttackProgram() : CPlayedGameTest("harbour_attack_program") {}

  CControlInterface& CI() { return *static_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface()); }
  CTabScreen* TradeWindow() const {
    return GameMenu().IsOpen(MENU_WND_TRADE) ? GameMenu().GetInterfaceBar()->GetTabWindow() : nullptr;
  }
  // The ship drawn where the battle has it, on the drawn water: around its screen point, within
  // the game's area, the warm wood of its hull and the white of its sails stand out of the
  // water, and no grass is drawn there.
  void ExpectShipShown(const CShipLocal& ship, const CLightningView& view) {
    const NPlexa::CPoint at = view.WorldToScreen(ship.GetX(), ship.GetY());
    ASSERT_TRUE(GetDisplayRect().Contains(at)) << at.x << "," << at.y << " is off the game area";
    const play::SPicture shot = program.Grab();
    const play::SShipPixels pixels = play::ShipPixelsAround(shot, at);
    EXPECT_GT(pixels.hull, 15) << "the hull around " << at.x << "," << at.y;
    EXPECT_GT(pixels.sails, 40) << "the sails around " << at.x << "," << at.y;
    int grass = 0;
    shot.ForSamples(NPlexa::CRect{at.y - 30, at.x - 60, at.y + 30, at.x + 60}, 2, [&](uint32_t c) {
      const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
      grass += g > r + 15 && g > b + 15;
    });
    EXPECT_LT(grass, 20) << "grass drawn around the ship at " << at.x << "," << at.y;
  }
  // The ship's middle and the ends of its hull lie on the water the town view draws.
  static void ExpectOnDrawnWater(const CShipLocal& ship) {
    for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {-30.0f, 0.0f}, {30.0f, 0.0f}, {0.0f, -30.0f}, {0.0f, 30.0f}})
      EXPECT_FALSE(GroundDrawnAt(0, ship.GetX() + dx, ship.GetY() + dy))
          << "drawn land under the ship at " << ship.GetX() + dx << "," << ship.GetY() + dy;
  }
  // The town map in the bar shows the player's ship as a white mark where the ship is on the
  // town map: a block of white, not the view's frame, which is a line.
  void ExpectMarkerAt(const CShipLocal& ship) {
    const auto* panel = dynamic_cast<CInterfaceMap*>(GameMenu().GetInterfaceBar()->GetMapPanel());
    ASSERT_NE(panel, nullptr);
    const CTownMap* map = panel->GetTownMap();
    ASSERT_TRUE(map && map->IsVisible());
    const NPlexa::CPoint o = map->AbsPos();
    const float mapY = 2373.0f - ship.GetY() * 21.0f / 34.0f;
    const NPlexa::CPoint at{o.x + int(ship.GetX() * float(map->Width()) / 4352.0f), o.y + int(mapY * float(map->Height()) / 2373.0f)};
    // Where a button of the bar lies over the map (the map's switch in its corner), the mark is
    // not seen.
    const NPlexa::CDrawable* corner = CBaseControl::FindDrawable("MAP_Select");
    if (dynamic_cast<const NPlexa::CButton*>(Player().Reaches(at)) || (corner && corner->IsVisible() && corner->AbsRect().Contains(at)))
      return;
    const play::SPicture shot = program.Grab();
    // Light in every channel: the mark drawn between pixels is blended over two or three.
    const auto white = [&](int x, int y) { return (shot.At(x, y) & 0xC0C0C0) == 0xC0C0C0; };
    bool mark = false;
    for (int y = at.y - 3; y <= at.y + 4 && !mark; ++y)
      for (int x = at.x - 3; x <= at.x + 4 && !mark; ++x) mark = white(x, y) && white(x + 1, y) && white(x, y + 1) && white(x + 1, y + 1);
    EXPECT_TRUE(mark) << "no mark of the ship at " << at.x << "," << at.y << " of the town map";
  }
  // The tile of the player's ship in the bar's ship list.
  NPlexa::CDrawable* ShipTile(const CShipLocal& ship) {
    for (int i = 0; i < 10; ++i) {
      const ShipInfoSlot& slot = CI().GetShipList()->GetSlot(i);
      if (slot.panel && slot.panel->IsVisible() && slot.ship == ship.GetShipHandle()) return slot.panel;
    }
    return nullptr;
  }
  // Held down, an arrow key takes the view away from the ship; a click on the ship's tile in
  // the bar brings it back to where the ship was shown.
  void ExpectTileBringsTheViewBack(const CShipLocal& ship, const CLightningView& view) {
    const NPlexa::CPoint shown = view.WorldToScreen(ship.GetX(), ship.GetY());
    // Towards the middle of the town: the view stands at an edge of it over the open sea.
    const int key = ship.GetX() > 2176.0f ? win::VK_LEFT : win::VK_RIGHT;
    Player().KeyDown(key);
    program.Frames(12);
    Player().KeyUp(key);
    program.Frames(1);
    const NPlexa::CPoint away = view.WorldToScreen(ship.GetX(), ship.GetY());
    ASSERT_GT(std::abs(away.x - shown.x), 300) << "the view went away from the ship";
    NPlexa::CDrawable* tile = ShipTile(ship);
    ASSERT_NE(tile, nullptr);
    Player().ClickAt(tile->AbsPos() + NPlexa::CPoint{10, 10});
    program.Frames(2);
    const NPlexa::CPoint back = view.WorldToScreen(ship.GetX(), ship.GetY());
    EXPECT_LE(std::abs(back.x - shown.x), 20) << back.x << "," << back.y << " after the tile, " << shown.x << "," << shown.y << " before";
    EXPECT_LE(std::abs(back.y - shown.y), 20) << back.x << "," << back.y << " after the tile, " << shown.x << "," << shown.y << " before";
    ASSERT_NO_FATAL_FAILURE(ExpectShipShown(ship, view));
  }
  // The game saved from the in-game menu's quick save and loaded again from its save page, as
  // a player goes back to a save.
  void QuickSaveAndLoad() {
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
    ASSERT_TRUE(program.UntilUndrawn([&] { return program.server->CurrentClient() == GetMainGame() && !GameMenu().IsLocked(); }));
    program.Frames(3);
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
    ASSERT_TRUE(program.UntilUndrawn([&] { return Menu()->HasMessage(); }, 100));
    ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
    ASSERT_TRUE(program.UntilUndrawn(
        [&] { return program.server->CurrentClient() == GetMainGame() && !GameMenu().IsLocked(); }, 600));
    program.Frames(2);
  }

  // The ground layer the town view draws (0 land, 1 grass) covers the battle's world point.
  static bool GroundDrawnAt(int layer, float worldX, float worldY) { return play::SGround(layer).At(worldX, worldY); }
  // The battle's box of its decision answered: the game goes back to the chart or the town.
  void AnswerTheDecision() {
    ASSERT_FALSE(GameMenu().MessageBoxes().empty()) << "the battle was decided";
    ASSERT_NO_FATAL_FAILURE(AnswerBox());
    ASSERT_TRUE(program.Until([] {
      const int32_t mode = GetGameScreen()->GetViewMode();
      return mode == CGameScreen::VIEW_CHART || mode == CGameScreen::VIEW_TOWN;
    }, 100));
  }
  // A new game's harbour attack, its battle and the town view showing it.
  void OpenHarbourBattle(CSeaBattle*& sea, const CLightningView*& view) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    CConvoyHandle convoy;
    CStadtHandle target;
    ASSERT_NO_FATAL_FAILURE(AttackFromTheSea(convoy, target));
    sea = GetSeaBattleOfBattle(GetGameScreen()->GetCurrentBattle());
    ASSERT_NE(sea, nullptr);
    view = GetLightningView();
    ASSERT_NE(view, nullptr);
  }
  // Space starts the battle waiting with its opening message; the wheel turned back shows the
  // widest view of the harbour.
  void StartAndWidenTheBattle() {
    Player().Press(win::VK_SPACE);
    program.Frames(1);
    const NPlexa::CRect area = GetDisplayRect();
    for (int i = 0; i < 3; ++i) {
      Player().Wheel(NPlexa::CPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2}, -120);
      program.Frames(4);
    }
  }

  // The town's guard or a warship of its nation lying in its harbour: they meet an attacker at
  // sea before the harbour is fought. Whether any lie there when the convoy arrives depends on
  // how long the world ran before (the program's loading takes its own time, longer in the
  // first program of a process), so the attack is made when the harbour holds none.
  static bool HasDefenders(CStadt& town, const CKonvoi& attacker) {
    if (const CKonvoi* guard = town.GetGuard().Get(); guard && !(guard->GetOwner() == attacker.GetOwner()) &&
                                                    guard->GetBattle().GetIndex() == NHandle::kNoIndex) return true;
    for (const CConvoyHandle h : town.GetConvoys()) {
      const CKonvoi* c = h.Get();
      if (c && (c->GetType() == CONVOY_MILITARY || c->GetType() == CONVOY_BUCCANEER) && c->GetState() == SHIPSTATE_TOWN &&
          c->GetNationByte() == town.GetNation())
        return true;
    }
    return false;
  }
  // The new game's start convoy, picked on the chart, armed for a fight by the player's clicks:
  // on the cargo page of its trade window sailors hired and cannons and balls bought, its ship
  // made an escort ship in the bar.
  void ArmTheStartConvoy(CConvoyHandle& convoy) {
    play::CPlayHarness& player = Player();
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* marker = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
    // Trade with the convoy, switched to the cargo page: sailors hired and cannons bought.
    player.ClickAt(play::PicturePoint(*marker), play::CPlayHarness::RIGHT);
    program.Frames(2);
    ASSERT_NE(TradeWindow(), nullptr);
    ASSERT_TRUE(player.Click(*TradeWindow()->GetTabButton(kTradeSwitchTab)));
    program.Frames(1);
    ASSERT_TRUE(player.Click("HDF_UNITS_10"));
    const CKonvoi* own = convoy.Get();
    // Every sailor waiting in the harbour who would sign on.
    for (int i = 0; i < 5 && player.Find("HDC_BtnRechts_Ammo_06")->IsEnabled(); ++i)
      ASSERT_TRUE(player.Click("HDC_BtnRechts_Ammo_06"));
    ASSERT_GT(own->GetCrew(), 0);
    ASSERT_TRUE(player.Click("HDF_UNITS_1"));
    // As many as the ship carries and the harbour sells.
    for (int i = 0; i < 8 && own->GetArmsAmount(NGoods::KANONEN) < own->GetCannonCapacity() &&
                    player.Find("HDC_BtnRechts_Ammo_05")->IsEnabled();
         ++i)
      ASSERT_TRUE(player.Click("HDC_BtnRechts_Ammo_05"));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(player.Click("HDC_BtnRechts_Ammo_02"));
    ASSERT_GT(own->GetArmsAmount(NGoods::KANONEN), 0);
    ASSERT_GT(own->GetArmsAmount(2), 0);
    player.Press(win::VK_ESCAPE);
    program.Frames(2);
    ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));

    // Every ship of it picked in the bar's ship list and made an escort ship.
    ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kShipsTab)));
    program.Frames(1);
    ASSERT_TRUE(CI().GetShipList()->GetSlot(0).panel && CI().GetShipList()->GetSlot(0).panel->IsVisible());
    for (int i = 0; i < 10; ++i) {
      const ShipInfoSlot& slot = CI().GetShipList()->GetSlot(i);
      if (!slot.panel || !slot.panel->IsVisible() || slot.ship.Get()->IsBattleShip()) continue;
      player.ClickAt(slot.panel->AbsPos() + NPlexa::CPoint{10, 10});
      program.Frames(1);
      ASSERT_EQ(CI().GetHeadKind(), CControlInterface::kOwnShip);
      ASSERT_TRUE(player.Click("IKHO_Btn"));
      program.Frames(1);
      ASSERT_TRUE(slot.ship.Get()->IsBattleShip());
    }
  }
  // From the new game's start town to the harbour battle at the town of that number (-1: the
  // nearest town the chart shows), by the player's clicks alone.
  void AttackFromTheSea(CConvoyHandle& convoy, CStadtHandle& target, int townNumber = -1) {
    play::CPlayHarness& player = Player();
    ASSERT_NO_FATAL_FAILURE(ArmTheStartConvoy(convoy));
    // The attack tab: towns.
    ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kAttackTab)));
    program.Frames(1);
    ASSERT_TRUE(player.Click("IAM_Btn_AttackTowns"));
    program.Frames(1);
    ASSERT_NE(convoy.Get()->GetTargetMask() & CKonvoiMapBase::kAttackTown, 0);

    // A right click on the nearest town the chart shows sends the convoy there.
    const CStadt* home = GetPlayerHandle().Get()->GetHomeTown().Get();
    std::vector<std::pair<int64_t, CStadtHandle>> towns;
    GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle t) {
      const CStadt* town = t.Get();
      if (!town || town == home) return;
      const int64_t dx = town->GetPos().x - home->GetPos().x, dy = town->GetPos().y - home->GetPos().y;
      towns.emplace_back(dx * dx + dy * dy, t);
    });
    std::sort(towns.begin(), towns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
    // A point of the town's picture on the chart that a click reaches (the convoy's own ship may
    // lie over its middle), {-1, -1} when none.
    auto townPoint = [&](CStadtHandle t) {
      chart->CenterOn(t.Get()->GetPos().x, t.Get()->GetPos().y);
      program.Frames(1);
      if (const CSeekarteStadt* there = chart->FindTownMarker(t)) {
        const CMappedPart& picture = GetTownMarkerImages()->towns[size_t(there->GetKind())][1];
        const NPlexa::CPoint middle = play::PicturePoint(*there);
        for (int dy = 0; dy <= picture.Height() / 2; dy += 3)
          for (int dx = 0; dx <= picture.Width() / 2; dx += 3)
            for (const NPlexa::CPoint p : {NPlexa::CPoint{middle.x + dx, middle.y + dy}, NPlexa::CPoint{middle.x - dx, middle.y - dy},
                                           NPlexa::CPoint{middle.x + dx, middle.y - dy}, NPlexa::CPoint{middle.x - dx, middle.y + dy}})
              if (play::IsPartOf(player.Reaches(p), *there)) return p;
      }
      return NPlexa::CPoint{-1, -1};
    };
    // A town the player has not heard of shows no mark he can click: he sends the convoy by a
    // right click on the chart where the town lies until it sights the town.
    for (const auto& [distance, t] : towns)
      if (townNumber >= 0 && t.Get()->GetTownNumber() == uint32_t(townNumber) && !t.Get()->IsKnown()) {
        chart->CenterOn(t.Get()->GetPos().x, t.Get()->GetPos().y);
        program.Frames(1);
        const CSeekarteStadt* there = chart->FindTownMarker(t);
        ASSERT_NE(there, nullptr);
        const NPlexa::CRect mark = there->AbsRect();
        player.ClickAt(NPlexa::CPoint{(mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2}, play::CPlayHarness::RIGHT);
        program.Frames(2);
        for (int i = 0; i < 3; ++i) player.Press(win::VK_ADD);
        ASSERT_TRUE(program.UntilUndrawn([&] { return t.Get()->IsKnown() || BoxButton("IDCV_SBD_ANGRIFF_SEESEITE"); }, 3000))
            << "the convoy sighted the town";
      }
    for (const auto& [distance, t] : towns)
      if ((townNumber < 0 || t.Get()->GetTownNumber() == uint32_t(townNumber)) && townPoint(t).x >= 0) {
        target = t;
        break;
      }
    ASSERT_NE(target.Get(), nullptr);
    // Arrived at the chart's highest speed, the town-attack box asks. While warships lie in
    // that harbour the player calls the attack off and sends the convoy again.
    for (int attempt = 0;; ++attempt) {
      const NPlexa::CPoint at = townPoint(target);
      ASSERT_GE(at.x, 0);
      player.ClickAt(at, play::CPlayHarness::RIGHT);
      program.Frames(2);
      for (int i = 0; i < 3; ++i) player.Press(win::VK_ADD);
      ASSERT_TRUE(program.UntilUndrawn([&] { return BoxButton("IDCV_SBD_ANGRIFF_SEESEITE") != nullptr; }, 3000));
      if (!HasDefenders(*target.Get(), *convoy.Get())) break;
      ASSERT_LT(attempt, 20) << "warships never left the harbour";
      ASSERT_TRUE(player.Click(*BoxButton("IDCV_SBD_ABBRECHEN")));
      program.Frames(20);
    }
    ASSERT_TRUE(player.Click(*BoxButton("IDCV_SBD_ANGRIFF_SEESEITE")));
    ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 50));
  }
};

}  // namespace

TEST_F(HarbourAttackProgram, TheHarbourBattleShowsThePlayersShipWhichTheRightButtonSteers) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle convoy;
  CStadtHandle target;
  ASSERT_NO_FATAL_FAILURE(AttackFromTheSea(convoy, target));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);
  const CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  // The battle waits for the player with its opening message; the view opens on his ship,
  // drawn on the water where the battle has it.
  program.Frames(2);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  EXPECT_NE(Player().Find("SMSG_Txt"), nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectShipShown(*ship, *view));
  // Taken away from it by the arrow keys, the view comes back to the ship by its tile in the bar.
  ASSERT_NO_FATAL_FAILURE(ExpectTileBringsTheViewBack(*ship, *view));

  // Space starts it: the message goes and the battle steps.
  Player().Press(win::VK_SPACE);
  program.Frames(3);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  EXPECT_EQ(Player().Find("SMSG_Txt"), nullptr);
  EXPECT_GT(sea->GetBattleTicks(), 0u);

  // Held down, the right button on the water beside the ship (it sails on towards the town)
  // turns it to that point.
  const NPlexa::CPoint at = view->WorldToScreen(ship->GetX(), ship->GetY());
  const NPlexa::CPoint beside{at.x + 40, std::max(at.y - 250, GetDisplayRect().top + 40)};
  const float startY = ship->GetY();
  Player().Drag(beside, NPlexa::CPoint{beside.x + 1, beside.y + 1}, play::CPlayHarness::RIGHT, 1);
  program.Frames(30);
  EXPECT_GT(ship->GetY(), startY + 50) << "the ship turned to the point and sailed towards it";
}

TEST_F(HarbourAttackProgram, TheCoastTheSurfTheTowersAndTheShipKeepToTheDrawnTown) {
  CSeaBattle* sea = nullptr;
  const CLightningView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenHarbourBattle(sea, view));
  ASSERT_NO_FATAL_FAILURE(StartAndWidenTheBattle());
  CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);

  // The surf is drawn where the drawn beach meets the drawn water: beside every foam pixel
  // there is water and there is land.
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect area = GetDisplayRect();
  const NPlexa::CPoint at = view->WorldToScreen(ship->GetX(), ship->GetY());
  auto channels = [&](int x, int y) {
    const uint32_t c = shot.At(x, y);
    return std::array<int, 3>{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
  };
  auto water = [&](int x, int y) {
    const auto [r, g, b] = channels(x, y);
    return b > r + 25 && b >= g;
  };
  auto land = [&](int x, int y) {
    const auto [r, g, b] = channels(x, y);
    return (g > r + 15 && g > b + 15) || (r > 170 && r > b + 40 && g > b + 25);
  };
  int foam = 0, placed = 0;
  for (int y = area.top + 12; y < area.bottom - 12; y += 2)
    for (int x = area.left + 12; x < area.right - 12; x += 2) {
      const auto [r, g, b] = channels(x, y);
      if (r < 210 || g < 210 || b < 210 || (std::abs(x - at.x) < 120 && std::abs(y - at.y) < 120)) continue;
      // Only the town's part of the screen, not the bars over it.
      if (Player().Reaches(NPlexa::CPoint{x, y}) != view) continue;
      ++foam;
      bool nearWater = false, nearLand = false;
      for (int dy = -10; dy <= 10; dy += 2)
        for (int dx = -10; dx <= 10; dx += 2) {
          nearWater = nearWater || water(x + dx, y + dy);
          nearLand = nearLand || land(x + dx, y + dy);
        }
      placed += nearWater && nearLand;
    }
  // The view opens on the ship, out at sea: the beach runs along one edge of the screen.
  EXPECT_GT(foam, 5) << "the surf is on the screen";
  EXPECT_GE(placed * 10, foam * 9) << placed << " of " << foam << " foam pixels lie between the drawn land and water";

  // The towers of the battle stand on the drawn town, where its tower buildings are.
  int towers = 0;
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* tower = sea->GetShip(i);
    if (!tower || tower->GetState() != SEASHIP_TOWER || tower->GetX() < 0) continue;
    ++towers;
    EXPECT_TRUE(GroundDrawnAt(0, tower->GetX(), tower->GetY())) << "a tower at " << tower->GetX() << "," << tower->GetY();
  }
  EXPECT_GT(towers, 0);

  // Left alone for a while, the armed ship sails on unharmed in its command; steered
  // at the nearest tower behind the beach, it sails up to the coast, under the tower's guns,
  // but never onto the grass.
  Player().KeyDown(win::VK_SPACE);
  const uint32_t hull = ship->GetHull();
  program.Frames(10);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_HARBOUR_BATTLE);
  ASSERT_EQ(sea->GetPlayerShip(), ship);
  EXPECT_EQ(ship->GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(ship->GetHull(), hull);
  const CShipLocal* tower = NearestTower(*sea, *ship);
  ASSERT_NE(tower, nullptr);
  const NPlexa::CPoint towerAt = view->WorldToScreen(tower->GetX(), tower->GetY());
  ASSERT_TRUE(area.Contains(towerAt));
  Player().Drag(towerAt, NPlexa::CPoint{towerAt.x + 1, towerAt.y + 1}, play::CPlayHarness::RIGHT, 1);
  const float startDistance = std::hypot(tower->GetX() - ship->GetX(), tower->GetY() - ship->GetY());
  // The tower's guns reach the ship on its way and may take it out of his command.
  float closest = startDistance;
  int onGrass = 0;
  for (int i = 0; i < 40 && sea->GetPlayerShip() == ship; ++i) {
    program.Frames(1);
    onGrass += GroundDrawnAt(1, ship->GetX(), ship->GetY());
    closest = std::min(closest, std::hypot(tower->GetX() - ship->GetX(), tower->GetY() - ship->GetY()));
  }
  Player().KeyUp(win::VK_SPACE);
  EXPECT_LT(closest, startDistance - 500) << "the ship sailed towards the tower";
  EXPECT_EQ(onGrass, 0) << "frames with the ship on the drawn grass";
}

TEST_F(HarbourAttackProgram, TheHarbourAttackIsFoughtToItsEndAndTheGameGoesOnWithItsOutcome) {
  CSeaBattle* sea = nullptr;
  const CLightningView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenHarbourBattle(sea, view));
  CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(ExpectShipShown(*ship, *view));
  ASSERT_NO_FATAL_FAILURE(StartAndWidenTheBattle());

  // At the battle's full speed the ship is steered at the nearest tower and fires whenever
  // the left button is pressed, until the battle is decided and its box asks.
  Player().KeyDown(win::VK_SPACE);
  bool pictured = false;
  for (int i = 0; i < 300 && GameMenu().MessageBoxes().empty(); ++i) {
    CShipLocal* own = sea->GetPlayerShip();
    const CShipLocal* tower = own ? NearestTower(*sea, *own) : nullptr;
    if (own && tower && i % 10 == 0) {
      const NPlexa::CPoint at = view->WorldToScreen(tower->GetX(), tower->GetY());
      if (Player().Reaches(at) == view) Player().Drag(at, NPlexa::CPoint{at.x + 1, at.y + 1}, play::CPlayHarness::RIGHT, 1);
    }
    if (own && tower && i % 2 == 1) {
      const NPlexa::CPoint at = view->WorldToScreen(own->GetX(), own->GetY());
      if (Player().Reaches(at) == view) Player().ClickAt(at);
      // The ship under the guns of the town, the surf on the beach behind it.
      if (!pictured && std::hypot(tower->GetX() - own->GetX(), tower->GetY() - own->GetY()) < 450) {
        program.Screenshot("harbour-attack.png");
        pictured = true;
      }
    }
    program.Frames(1);
  }
  Player().KeyUp(win::VK_SPACE);
  EXPECT_TRUE(pictured) << "the ship came within reach of a tower";
  ASSERT_NO_FATAL_FAILURE(AnswerTheDecision());
  EXPECT_EQ(GetSeaBattleOfBattle(GetGameScreen()->GetCurrentBattle()), nullptr);
}

// Towns whose coasts face each way, the first from a game saved and loaded again as the player
// played it: the battle opens on the ship, on the drawn water with its mark on the town map;
// steered by the right button it sails where it is told; fought with both buttons at the
// battle's speed it never leaves the drawn water until the battle's end box asks.
namespace {

struct SHarbourCase {
  const char* name;
  uint8_t start, target;
  bool loaded;
  const char* picture;  // taken once the ship nears the town's guns; none when null
};

void PrintTo(const SHarbourCase& c, std::ostream* out) { *out << c.name; }

class HarbourAttackAtTown : public HarbourAttackProgram, public ::testing::WithParamInterface<SHarbourCase> {};

}  // namespace

TEST_P(HarbourAttackAtTown, TheShipSailsTheDrawnWaterFromTheStartToTheEndBox) {
  const SHarbourCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartFreeGame(c.start));
  if (c.loaded) {
    ASSERT_NO_FATAL_FAILURE(QuickSaveAndLoad());
  }
  CConvoyHandle convoy;
  CStadtHandle target;
  ASSERT_NO_FATAL_FAILURE(AttackFromTheSea(convoy, target, c.target));
  ASSERT_EQ(target.Get()->GetTownNumber(), c.target);
  CSeaBattle* sea = GetSeaBattleOfBattle(GetGameScreen()->GetCurrentBattle());
  ASSERT_NE(sea, nullptr);
  const CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);

  // The battle waits for the player with its opening message, the view on his ship; it stays
  // there, on the water, its mark on the town map where it is.
  program.Frames(2);
  const NPlexa::CPoint opened = view->WorldToScreen(ship->GetX(), ship->GetY());
  program.Frames(6);
  const NPlexa::CPoint waiting = view->WorldToScreen(ship->GetX(), ship->GetY());
  EXPECT_TRUE(GetDisplayRect().Contains(waiting)) << waiting.x << "," << waiting.y << " is off the game area";
  EXPECT_EQ(waiting.x, opened.x);
  EXPECT_EQ(waiting.y, opened.y);
  ExpectOnDrawnWater(*ship);
  ASSERT_NO_FATAL_FAILURE(ExpectMarkerAt(*ship));

  // Started, the message gone, the ship is drawn there; steered by the right button to the
  // water towards the nearest tower, it sails there.
  Player().Press(win::VK_SPACE);
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(ExpectShipShown(*ship, *view));
  const CShipLocal* tower = NearestTower(*sea, *ship);
  ASSERT_NE(tower, nullptr);
  const auto [toX, toY] = WaterToward(*ship, tower->GetX(), tower->GetY(), 450.0f);
  const NPlexa::CPoint aim = view->WorldToScreen(toX, toY);
  ASSERT_EQ(Player().Reaches(aim), view);
  const float before = std::hypot(toX - ship->GetX(), toY - ship->GetY());
  Player().Drag(aim, NPlexa::CPoint{aim.x + 1, aim.y + 1}, play::CPlayHarness::RIGHT, 1);
  program.Frames(25);
  EXPECT_LT(std::hypot(toX - ship->GetX(), toY - ship->GetY()), before - 150) << "the ship sailed to the point";
  ExpectOnDrawnWater(*ship);
  Player().Press(g_DefaultHotkeys[22]);
  program.Frames(6);
  ASSERT_NO_FATAL_FAILURE(ExpectShipShown(*ship, *view));
  ASSERT_NO_FATAL_FAILURE(ExpectMarkerAt(*ship));

  // At the battle's full speed, the view kept on the ship by its key and the ship steered to
  // the water towards the nearest tower, the left button firing, until the battle is decided.
  const play::SGround land(0);
  int onLand = 0;
  bool pictured = !c.picture;
  Player().KeyDown(win::VK_SPACE);
  for (int i = 0; i < 1200 && GameMenu().MessageBoxes().empty(); ++i) {
    CShipLocal* own = sea->GetPlayerShip();
    if (own && own->GetState() == SEASHIP_PLAYER) {
      onLand += land.At(own->GetX(), own->GetY());
      const CShipLocal* next = NearestTower(*sea, *own);
      // The ship on the water under the town's guns, the surf on the beach before it.
      if (!pictured && next && i % 10 == 1 && std::hypot(next->GetX() - own->GetX(), next->GetY() - own->GetY()) < 900) {
        ExpectShipShown(*own, *view);
        program.Screenshot(c.picture);
        pictured = true;
      }
    }
    play::FightHarbourBattleFrame(Player(), *sea, *view, i);
    program.Frames(1);
  }
  Player().KeyUp(win::VK_SPACE);
  EXPECT_EQ(onLand, 0) << "frames with the ship on the drawn land";
  EXPECT_TRUE(pictured) << "the ship came near the town's guns";
  ASSERT_NO_FATAL_FAILURE(AnswerTheDecision());
}

INSTANTIATE_TEST_SUITE_P(Coasts, HarbourAttackAtTown,
                         ::testing::Values(SHarbourCase{"Caracas", 53, 55, true, "harbour-attack-caracas.png"},
                                           SHarbourCase{"Maracaibo", 53, 50, false, nullptr},
                                           SHarbourCase{"Corvala", 48, 47, false, nullptr},
                                           SHarbourCase{"SantaMarta", 48, 49, false, nullptr},
                                           SHarbourCase{"Gibraltar", 53, 51, false, nullptr}),
                         [](const ::testing::TestParamInfo<SHarbourCase>& info) { return std::string(info.param.name); });

// A pirates' hideout as the pirates make one, armed with three towers, that the player has found:
// his start convoy, armed by his clicks and sent there by a click on the hideout's mark on the
// chart, is asked whether to attack. Attacking, the battle draws the island with its coast: the
// coast tells land under every tower, and his ships wait to start on the water before it.
TEST_F(HarbourAttackProgram, AHideoutAttackedFromTheChartHasTheIslandsCoastAndItsShipsStartOnTheWater) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const CIslandHandle island = CreatePiratesIsland();
  ASSERT_NE(island.Get(), nullptr);
  island.Get()->SetCannonTowers(3);
  island.Get()->Discover();
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(ArmTheStartConvoy(convoy));
  // A click on the hideout's mark sends the selected convoy there.
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  chart->CenterOn(island.Get()->GetPos().x, island.Get()->GetPos().y);
  program.Frames(2);
  const NPlexa::CDrawable* hideout = chart->TownLayer.Find(int32_t(island.GetValue()));
  ASSERT_NE(hideout, nullptr);
  const NPlexa::CRect mark = hideout->AbsRect();
  const NPlexa::CPoint at{(mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2};
  ASSERT_EQ(Player().Reaches(at), hideout);
  Player().ClickAt(at);
  program.Frames(2);
  for (int i = 0; i < 3; ++i) Player().Press(win::VK_ADD);
  ASSERT_TRUE(program.UntilUndrawn([&] { return BoxButton("ID_STADTANGRIFF_ANGREIFEN") != nullptr; }, 6000))
      << "the attack is asked";
  ASSERT_TRUE(Player().Click(*BoxButton("ID_STADTANGRIFF_ANGREIFEN")));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_HARBOUR_BATTLE; }, 200));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  ASSERT_NE(battle.Get(), nullptr);
  ASSERT_EQ(battle.Get()->GetType(), BATTLE_ISLAND);

  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  program.Frames(2);
  const CCoastLine* coast = sea->GetCoast().GetLine();
  ASSERT_NE(coast, nullptr);
  int towers = 0, ships = 0;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i) {
    const CShipLocal* ship = sea->GetShip(i);
    if (ship->GetState() == SEASHIP_TOWER) {
      ++towers;
      EXPECT_TRUE(coast->IsOnLand(ship->GetX(), ship->GetY())) << "a tower at " << ship->GetX() << ", " << ship->GetY();
      EXPECT_TRUE(GroundDrawnAt(0, ship->GetX(), ship->GetY())) << "a tower at " << ship->GetX() << ", " << ship->GetY();
    } else if (ship->IsPlayers()) {
      ++ships;
      // Waiting, a ship stands outside the arena at its start point mirrored.
      const float x = std::abs(ship->GetX()), y = std::abs(ship->GetY());
      EXPECT_FALSE(GroundDrawnAt(0, x, y)) << "a ship starts on the island at " << x << ", " << y;
      EXPECT_FALSE(coast->IsOnLand(x, y)) << "a ship starts on the island's coast at " << x << ", " << y;
    }
  }
  EXPECT_EQ(towers, 3);
  EXPECT_GT(ships, 0);
}

// Attacks that must be won, with ships of the line beside the start ship: the player fights at
// the battle's full speed with both buttons, the nearest tower abeam, until the battle is
// decided; every tower is down, and the game gives what a won attack gives.
namespace {

class HarbourAttackWon : public HarbourAttackProgram {
 protected:
  // Ships of the line join the start convoy lying in the start town, manned and armed.
  void AddShipsOfTheLine(int count) {
    CHaendler* trader = GetPlayerHandle().Get();
    ASSERT_NE(trader, nullptr);
    CKonvoi* convoy = trader->GetConvoys().begin()->Get();
    ASSERT_NE(convoy, nullptr);
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(convoy->TakeShip(CreateSchiff(trader->GetHomeTown(), GetPlayerHandle(), TYP_LINIENSCHIFF)));
    convoy->FullyEquip();
  }
  // The battle the town view shows, fought until it asks or its duel opens with his ships of the
  // line: one of them that waits outside takes the command by its tile in the bar when none has
  // it; the start ship stays out of the fight. Every tower of the battle is down then, and it is
  // not lost. With a picture's name, the first frame that shows his ship under the town's guns
  // is drawn, looked at and kept.
  void FightEveryTowerDown(CBattleHandle battle, const char* picture = nullptr) {
    CSeaBattle* sea = GetSeaBattleOfBattle(battle);
    ASSERT_NE(sea, nullptr);
    const CLightningView* view = GetLightningView();
    ASSERT_NE(view, nullptr);
    program.Frames(2);
    ASSERT_NO_FATAL_FAILURE(StartAndWidenTheBattle());
    const auto decided = [&] {
      return !GameMenu().MessageBoxes().empty() || GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL;
    };
    play::CTowerFighter fighter(Player(), *sea, *view);
    Player().KeyDown(win::VK_SPACE);
    bool pictured = picture == nullptr;
    {
      std::optional<play::CUndrawnFrames> undrawn;
      undrawn.emplace();
      for (int i = 0; i < 6000 && !decided(); ++i) {
        const CShipLocal* own = sea->GetPlayerShip();
        const CShipLocal* next = own ? NearestTower(*sea, *own) : nullptr;
        if (!pictured && next && own->GetState() == SEASHIP_PLAYER && i % 10 == 1 &&
            std::hypot(next->GetX() - own->GetX(), next->GetY() - own->GetY()) < 900) {
          undrawn.reset();
          program.Frames(1);
          ASSERT_NO_FATAL_FAILURE(ExpectShipShown(*own, *view));
          program.Screenshot(picture);
          pictured = true;
          undrawn.emplace();
        }
        if (!sea->GetPlayerShip())
          for (uint8_t k = 0; k < CSeaBattle::kSlots && sea->GetShip(k); ++k)
            if (const CShipLocal* ship = sea->GetShip(k);
                ship->IsPlayers() && ship->GetState() == SEASHIP_WAITING && ship->GetShipType() == TYP_LINIENSCHIFF) {
              if (NPlexa::CDrawable* tile = ShipTile(*ship)) Player().ClickAt(tile->AbsPos() + NPlexa::CPoint{10, 10});
              break;
            }
        fighter.Frame(i);
        program.Frames(1);
      }
    }
    Player().KeyUp(win::VK_SPACE);
    EXPECT_TRUE(pictured) << "the ship came near the town's guns";
    ASSERT_TRUE(decided()) << "the battle was decided";
    EXPECT_EQ(sea->GetActiveTowerMask(), 0) << "towers still stand";
    const auto* towers = dynamic_cast<const CTowerBattle*>(battle.Get());
    ASSERT_NE(towers, nullptr);
    const uint32_t lost = towers->GetType() == BATTLE_ISLAND ? CIslandBattle::kLost : CHarbourBattle::kLost;
    EXPECT_NE(towers->GetState(), lost) << "the attack failed";
  }
};

}  // namespace

// A town whose towers stood where no ship of the line reached them, attacked by a player who
// starts at a town near it: he arms his convoy there, sails until he sights the town and
// attacks it from the sea by his clicks. Every tower falls; the town gives in: the player raids
// it (after fencing its guard when the battle draws the duel), is paid its booty and is shown
// the town, his convoy in its harbour. Martinique's towers stood beyond every ship's reach;
// Gibara's faced a bay whose mouth, by the edge of the battle, no ship of the line passes.
struct SWonAttack {
  const char* name;
  int home, town;
  // Frames the player lingers on the new game's page: the world he starts is seeded from the
  // clock. Gibara's two towers then stand on its sites 2 and 8 (of 0 to 9), both once in its bay.
  int lingering;
  const char* picture;
};

class HarbourAttackWonAt : public HarbourAttackWon, public ::testing::WithParamInterface<SWonAttack> {};

TEST_P(HarbourAttackWonAt, EveryTowerIsTakenDownAndTheTownGivesIn) {
  const SWonAttack& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartFreeGame(c.home, c.lingering));
  ASSERT_NO_FATAL_FAILURE(AddShipsOfTheLine(4));
  CConvoyHandle convoy;
  CStadtHandle target;
  ASSERT_NO_FATAL_FAILURE(AttackFromTheSea(convoy, target, c.town));
  ASSERT_EQ(target.Get()->GetTownNumber(), uint32_t(c.town));
  ASSERT_GT(target.Get()->GetHouseList().GetTowers(), 0);
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  // The town view moves the town by the one shift the battle, its coast and its towers take.
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(NTownNames::GetHarbourBattleShift(uint32_t(c.town), dx, dy));
  ASSERT_NE(GetLightningView(), nullptr);
  EXPECT_EQ(GetLightningView()->GetMapOffset(), (NPlexa::CPoint{dx, dy}));
  ASSERT_NO_FATAL_FAILURE(FightEveryTowerDown(battle, c.picture));
  const int32_t money = GetPlayerHandle().Get()->GetMoney();
  EXPECT_GE(AnswerToEnd(battle, 10), 1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 100));
  EXPECT_EQ(target.Get()->GetHouseList().GetTowers(), 0);
  EXPECT_GT(GetPlayerHandle().Get()->GetMoney(), money) << "the town's booty";
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), target);
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_EQ(convoy.Get()->GetTownHandle(), target);
}

INSTANTIATE_TEST_SUITE_P(Towns, HarbourAttackWonAt,
                         ::testing::Values(SWonAttack{"Martinique", 44, 43, 0, nullptr},
                                           SWonAttack{"Gibara", 30, 28, 2, "harbour-attack-gibara.png"}),
                         [](const ::testing::TestParamInfo<SWonAttack>& info) { return std::string(info.param.name); });
