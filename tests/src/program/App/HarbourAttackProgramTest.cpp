// A harbour attack played from a new game as a player makes it: on the cargo page of the trade
// window sailors are hired and cannons bought for the start convoy; its ship, picked in the bar's
// ship list, is made an escort ship, and the attack tab's button sets the convoy on towns; a right
// click on a neighbouring town sends it there, and the town-attack box's sea side opens the
// harbour battle.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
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
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

constexpr int kTradeSwitchTab = 0x44;

class HarbourAttackProgram : public play::CPlayedGameTest {
 protected:
  HarbourAttackProgram() : CPlayedGameTest("harbour_attack_program") {}

  CControlInterface& CI() { return *static_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface()); }
  CTabScreen* TradeWindow() const {
    return GameMenu().IsOpen(MENU_WND_TRADE) ? GameMenu().GetInterfaceBar()->GetTabWindow() : nullptr;
  }
  // The ship drawn where the battle has it: around its screen point, within the game's area,
  // the warm wood of its hull and the white of its sails stand out of the water.
  void ExpectShipShown(const CShipLocal& ship, const CLightningView& view) {
    const NPlexa::CPoint at = view.WorldToScreen(ship.GetX(), ship.GetY());
    ASSERT_TRUE(GetDisplayRect().Contains(at)) << at.x << "," << at.y << " is off the game area";
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect around{at.y - 90, at.x - 110, at.y + 60, at.x + 110};
    int hull = 0, sails = 0;
    shot.ForSamples(around, 2, [&](uint32_t c) {
      const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
      hull += r > 190 && g > 120 && b < 140 && r - b > 80;
      sails += r > 215 && g > 215 && b > 215;
    });
    EXPECT_GT(hull, 150) << "the hull around " << at.x << "," << at.y;
    EXPECT_GT(sails, 40) << "the sails around " << at.x << "," << at.y;
  }

  // The ground layer the town view draws (0 land, 1 grass) covers the battle's world point.
  static bool GroundDrawnAt(int layer, float worldX, float worldY) {
    const NSkarnel::TextureHandle tile = GetTownViewLoading().GroundTile(layer);
    const uint32_t w = g_pTextureMgr->GetWidth(tile), h = g_pTextureMgr->GetHeight(tile);
    std::vector<uint32_t> texels(size_t(w) * h);
    if (!g_pTextureMgr->ReadPixels(tile, texels.data(), 4 * w)) return false;
    const float mapX = worldX, mapY = 2373.0f - worldY * 21.0f / 34.0f;
    if (mapX < 0 || mapY < 0 || mapX >= 4352.0f || mapY >= 2373.0f) return false;
    return texels[size_t(mapY * float(h) / 2373.0f) * w + size_t(mapX * float(w) / 4352.0f)] >> 24 != 0;
  }
  // The town tower nearest to the ship, null when none stands.
  static const CShipLocal* NearestTower(const CSeaBattle& sea, const CShipLocal& ship) {
    const CShipLocal* nearest = nullptr;
    float best = 0;
    for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
      const CShipLocal* tower = sea.GetShip(i);
      if (!tower || tower->GetState() != SEASHIP_TOWER) continue;
      const float d = std::hypot(tower->GetX() - ship.GetX(), tower->GetY() - ship.GetY());
      if (!nearest || d < best) nearest = tower, best = d;
    }
    return nearest;
  }
  // A new game's harbour attack, its battle and the town view showing it.
  void OpenHarbourBattle(CSeaBattle*& sea, const CLightningView*& view) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    CConvoyHandle convoy;
    CStadtHandle target;
    ASSERT_NO_FATAL_FAILURE(AttackNeighbourFromTheSea(convoy, target));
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
  // From the new game's start town to the harbour battle at the neighbouring town, by the
  // player's clicks alone.
  void AttackNeighbourFromTheSea(CConvoyHandle& convoy, CStadtHandle& target) {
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
    for (int i = 0; i < 8 && own->GetArmsAmount(NGoods::KANONEN) < own->GetCannonCapacity(); ++i)
      ASSERT_TRUE(player.Click("HDC_BtnRechts_Ammo_05"));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(player.Click("HDC_BtnRechts_Ammo_02"));
    ASSERT_GT(own->GetArmsAmount(NGoods::KANONEN), 0);
    ASSERT_GT(own->GetArmsAmount(2), 0);
    player.Press(win::VK_ESCAPE);
    program.Frames(2);
    ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));

    // The ship picked in the bar's ship list and made an escort ship.
    ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kShipsTab)));
    program.Frames(1);
    const ShipInfoSlot& first = CI().GetShipList()->GetSlot(0);
    ASSERT_TRUE(first.panel && first.panel->IsVisible());
    player.ClickAt(first.panel->AbsPos() + NPlexa::CPoint{10, 10});
    program.Frames(1);
    ASSERT_EQ(CI().GetHeadKind(), CControlInterface::kOwnShip);
    ASSERT_TRUE(player.Click("IKHO_Btn"));
    program.Frames(1);
    ASSERT_TRUE(first.ship.Get()->IsBattleShip());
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
    for (const auto& [distance, t] : towns)
      if (townPoint(t).x >= 0) {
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
  ASSERT_NO_FATAL_FAILURE(AttackNeighbourFromTheSea(convoy, target));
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
  // at the nearest tower behind the beach, it sails up to the coast but never onto the grass.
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
  int onGrass = 0;
  for (int i = 0; i < 40 && sea->GetPlayerShip() == ship; ++i) {
    program.Frames(1);
    onGrass += GroundDrawnAt(1, ship->GetX(), ship->GetY());
  }
  Player().KeyUp(win::VK_SPACE);
  ASSERT_EQ(sea->GetPlayerShip(), ship);
  EXPECT_LT(std::hypot(tower->GetX() - ship->GetX(), tower->GetY() - ship->GetY()), startDistance - 500)
      << "the ship sailed towards the tower";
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
  ASSERT_FALSE(GameMenu().MessageBoxes().empty()) << "the battle was decided";
  ASSERT_NO_FATAL_FAILURE(AnswerBox());
  ASSERT_TRUE(program.Until([] {
    const int32_t mode = GetGameScreen()->GetViewMode();
    return mode == CGameScreen::VIEW_CHART || mode == CGameScreen::VIEW_TOWN;
  }, 100));
  EXPECT_EQ(GetSeaBattleOfBattle(GetGameScreen()->GetCurrentBattle()), nullptr);
}
