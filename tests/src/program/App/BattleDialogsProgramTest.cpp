// The battle dialogs and the ship panels in games played by hand: a free game started from the
// menu; a pirate beside the start convoy attacks it and the encounter dialog compares both
// sides with the fight and evade buttons; "fight" starts the played battle, whose ships carry
// panels, which stand over their ships while the view scrolls; "evade" leaves the fight to the
// automatic battle, whose end shows the convoy's losses in the battle-end dialog; and a known
// pirates' hideout's button on the chart opens the hideout's window, which its close button
// closes. With long captains' names both boxes before a fight show every caption and name whole.
// The pictures go to CORVALA_SCREENSHOT_DIR (docs/screens keeps encounter.png, ship-info.png and
// hideout-window.png; questions.png shows the losses' dialog).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/PirateHideoutInfo.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipBody.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/CoastBattle.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/TextBox.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

class BattleDialogsProgram : public play::CPlayedGameTest {
 protected:
  BattleDialogsProgram() : CPlayedGameTest("battle_dialogs_program") {}

  // Pixels of the rectangle that differ from its first one by more than a little.
  static int Varied(const play::SPicture& p, const NPlexa::CRect& r) {
    int n = 0;
    if (r.left < 0 || r.top < 0 || r.right > p.width || r.bottom > p.height || r.Width() <= 0 || r.Height() <= 0) return 0;
    const uint32_t first = p.pixels[size_t(r.top) * size_t(p.width) + size_t(r.left)];
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        int d = 0;
        for (int s : {0, 8, 16}) d += std::abs(int((c >> s) & 0xFF) - int((first >> s) & 0xFF));
        n += d > 24 ? 1 : 0;
      }
    return n;
  }
  // The first and last column, and the first and last row, of the rectangle that hold a pixel
  // `is` takes; all -1 for none.
  struct SSpan {
    int left = -1, right = -1, top = -1, bottom = -1;
  };
  template <class F>
  static SSpan Span(const play::SPicture& p, const NPlexa::CRect& r, F is) {
    SSpan s;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        if (!is(p.At(x, y))) continue;
        s.left = s.left < 0 ? x : std::min(s.left, x);
        s.right = std::max(s.right, x);
        s.top = s.top < 0 ? y : s.top;
        s.bottom = y;
      }
    return s;
  }
  // Each button of the box shows its caption inside its face, clear of both edges (a caption
  // too long for the button is cut at them), and the name box shows the convoy's whole name:
  // no letter cut at its edges.
  void ExpectWhole(CGenericDialog& box, const char* nameBox, CConvoyHandle convoy) {
    const play::SPicture shot = program.Grab();
    for (int i = 0; i < box.ButtonCount(); ++i) {
      const NPlexa::CRect r = box.GetButton(i)->AbsRect();
      // The caption's light letters, in the band between the face's top and bottom edges.
      const SSpan caption = Span(shot, NPlexa::CRect{r.top + 6, r.left + 2, r.bottom - 6, r.right - 2}, [](uint32_t c) {
        return (c >> 16 & 0xFF) > 225 && (c >> 8 & 0xFF) > 205 && (c & 0xFF) > 160;
      });
      const std::u16string text = box.GetButton(i)->Caption();
      const std::string name(text.begin(), text.end());
      ASSERT_GE(caption.left, 0) << name;
      EXPECT_GE(caption.left, r.left + 6) << name << ": cut at the left";
      EXPECT_LT(caption.right, r.right - 6) << name << ": cut at the right";
    }
    const auto* name = static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable(nameBox));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text(), ConvoyName(convoy));
    const NPlexa::CRect r = name->AbsRect();
    const SSpan ink = Span(shot, r, [](uint32_t c) { return (c >> 16 & 0xFF) < 100 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100; });
    ASSERT_GE(ink.left, 0) << "no name drawn";
    EXPECT_GT(ink.left, r.left + 1) << "the name is cut at the left";
    EXPECT_GT(ink.top, r.top) << "the name is cut at the top";
    EXPECT_LT(ink.bottom, r.bottom - 1) << "the name is cut at the bottom";
  }
  // The captain of the convoy named by the name tables' entries.
  static void NameCaptain(const CKonvoi& convoy, uint32_t first, uint32_t surname) {
    CCaptain* captain = convoy.GetCaptainHandle().Get();
    ASSERT_NE(captain, nullptr);
    captain->SetNameIndexes(uint8_t(first), uint8_t(surname));
  }
  // The entry of the name table whose text is `text`, or the widest one in the names' font.
  static uint32_t NameIndex(uint32_t kind, const std::u16string& text) {
    const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont("FONT_BOLD_14");
    uint32_t found = 0;
    int widest = -1;
    for (uint32_t i = 0; i < GetNames().GetCount(kind) && i < 256; ++i) {
      const std::u16string name = GetNames().GetText(kind, i);
      if (!text.empty() && name == text) return i;
      if (text.empty() && font->LineWidth(name) > widest) widest = font->LineWidth(name), found = i;
    }
    return found;
  }
};

}  // namespace

TEST_F(BattleDialogsProgram, APiratesAttackOpensTheEncounterDialogAndTheBattlesShipsCarryPanelsThatFollowThem) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate));
  CBattleEncounterDialog* dialog = GameMenu().GetEncounterDialog();
  ASSERT_NE(dialog, nullptr);
  // The other convoy on the left, the player's on the right; no box besides it.
  EXPECT_EQ(dialog->GetMode(), CBattleEncounterDialog::kSea);
  EXPECT_EQ(dialog->LeftConvoy(), pirate);
  EXPECT_EQ(dialog->RightConvoy(), own);
  EXPECT_TRUE(GameMenu().MessageBoxes().empty());
  ASSERT_EQ(dialog->ButtonCount(), 2);
  EXPECT_EQ(dialog->GetButton(0)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_AUSWEICHEN"));
  EXPECT_EQ(dialog->GetButton(1)->Caption(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN"));
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("SBD_SubCaption"))->Text(),
            NPlexa::g_pStringMgr->GetText("IDCV_SBD_SIT_DEF_PIRAT"));
  program.Frames(2);
  program.Screenshot("encounter.png");
  const play::SPicture shot = program.Grab();
  EXPECT_GT(Varied(shot, dialog->GetScreen()->AbsRect()), 3000);

  // "Fight": the played battle on screen.
  ASSERT_TRUE(Player().Click(*dialog->GetButton(1)));
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_SEA_BATTLE; }, 50));
  EXPECT_EQ(GameMenu().GetEncounterDialog(), nullptr);
  CShipInfoManager* panels = GameMenu().GetShipInfoManager();
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->Mode(), CShipInfoManager::kSeaBattle);
  CSeaBattleView* view = GetSeaBattlePage()->View();
  CSeaBattle* battle = view->Battle();
  ASSERT_NE(battle, nullptr);

  // Every ship of the battle's slots has its panel, shown (the option shows them all).
  Player().Press(0x20);
  program.Frames(3);
  int ships = 0;
  for (uint8_t slot = 0; slot < CShipInfoManager::kPanelSlots && battle->GetShip(slot); ++slot, ++ships) {
    const CShipInfoPanel* panel = panels->PanelOf(battle->GetShip(slot)->GetShipHandle());
    ASSERT_NE(panel, nullptr) << int(slot);
    EXPECT_TRUE(panel->screen->IsVisible() || panel->boarding) << int(slot);
  }
  EXPECT_EQ(panels->Panels().size(), size_t(ships));
}

// The view scrolls between frames (the arrow keys, the screen's edge, the caps-lock follow):
// every panel has to stand over its ship as the frame draws it, not where the ship stood a
// frame before.
TEST_F(BattleDialogsProgram, TheSeaBattlesPanelsStandOverTheirShipsAsTheViewScrolls) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  CShipInfoManager* panels = GameMenu().GetShipInfoManager();
  ASSERT_NE(panels, nullptr);
  CSeaBattleView& view = *GetSeaBattlePage()->View();
  CSeaBattle* battle = view.Battle();
  ASSERT_NE(battle, nullptr);
  CShipLocal* mine = battle->GetPlayerShip();
  ASSERT_NE(mine, nullptr);
  CShipLocal* enemy = nullptr;
  for (uint8_t slot = 0; slot < CShipInfoManager::kPanelSlots && battle->GetShip(slot); ++slot)
    if (!battle->GetShip(slot)->IsPlayers()) enemy = battle->GetShip(slot);
  ASSERT_NE(enemy, nullptr);
  // The player's ship brought into view from its panel of the ship list; the mouse then rests
  // in the middle of the sea, away from the edges that scroll.
  auto* control = dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  ASSERT_NE(control, nullptr);
  const ShipInfoSlot& entry = control->GetShipList()->GetSlot(0);
  ASSERT_TRUE(entry.panel && entry.panel->IsVisible());
  view.PlaceCamera(100, 100);
  Player().ClickAt(entry.panel->AbsPos() + NPlexa::CPoint{10, 10});
  const NPlexa::CRect area = GetDisplayRect();
  Player().MoveTo({(area.left + area.right) / 2, area.top + 40});
  // The battle started (the fast-forward key), so that the pirate's hull follows it; the
  // opening words gone from the middle of the screen.
  Player().Press(0x20);
  ASSERT_TRUE(program.Until([this] {
    const CBaseControl* words = GameMenu().GetScreenMessage();
    return !words || !words->GetScreen() || !words->GetScreen()->IsVisible();
  }, 60));
  Player().ClickAt(entry.panel->AbsPos() + NPlexa::CPoint{10, 10});
  Player().MoveTo({(area.left + area.right) / 2, area.top + 40});

  // Frames of 60 ms with an arrow held: the view moves 60 pixels a frame, towards the wider
  // part of the arena.
  const bool left = view.CentreX() > view.ArenaWidth() / 2;
  const int arrow = left ? win::VK_LEFT : win::VK_RIGHT;
  // The pirate lies abreast on the side the ships move towards, so that both stay in the picture.
  enemy->Body().x = mine->GetX() + (left ? -300.0f : 300.0f);
  enemy->Body().y = mine->GetY();
  Player().KeyDown(arrow);
  // The first frame takes the step's length.
  program.Frames(1, 60);
  int checked = 0;
  for (int frame = 0; frame < 4; ++frame) {
    const float before = view.CentreX();
    program.Frames(1, 60);
    ASSERT_GT(std::fabs(view.CentreX() - before), 20) << "the view does not scroll";
    const play::SPicture shot = program.Grab();
    for (CShipLocal* ship : {mine, enemy}) {
      const NPlexa::CPoint hull = view.ScreenPosOfShip(*ship);
      const CShipInfoPanel* panel = panels->PanelOf(ship->GetShipHandle());
      ASSERT_NE(panel, nullptr);
      const NPlexa::CRect r = panel->screen->AbsRect();
      if (hull.x < area.left + 80 || hull.x > area.right - 80 || hull.y < area.top + 200 || hull.y > area.bottom - 20) continue;
      ++checked;
      // The hull is drawn where the point says: wood under it.
      int wood = 0;
      shot.ForSamples({hull.y - 8, hull.x - 8, hull.y + 8, hull.x + 8}, 1,
                      [&](uint32_t c) { wood += ((c >> 16) & 0xFF) > (c & 0xFF) + 40; });
      EXPECT_GT(wood, 10) << "frame " << frame << ", ship at " << hull.x << "," << hull.y;
      // Its panel is drawn, centred over the hull and above it by at most its lift.
      EXPECT_TRUE(panel->screen->IsVisible());
      EXPECT_GT(Varied(shot, r), 100) << "frame " << frame;
      EXPECT_NEAR((r.left + r.right) / 2, hull.x, 3) << "frame " << frame;
      EXPECT_LT(r.bottom, hull.y) << "frame " << frame;
      EXPECT_GT(r.bottom, hull.y - 230) << "frame " << frame;
    }
  }
  Player().KeyUp(arrow);
  EXPECT_GE(checked, 6);
  program.Frames(1);
  program.Screenshot("ship-info.png");
}

// Evading leaves the fight to the automatic battle; when it is over the battle-end dialog shows
// what the player's convoy lost, under the evasion's caption, and its button closes it.
TEST_F(BattleDialogsProgram, AnEvadedAttackEndsInTheReportOfTheConvoysLosses) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate));
  NPlexa::CButton* evade = BoxButton("IDCV_SBD_AUSWEICHEN");
  ASSERT_NE(evade, nullptr);
  ASSERT_TRUE(Player().Click(*evade));
  CBattleHandle battle;
  const auto automatic = [&battle] {
    for (CBaseElement* e = GetBattleArray()->First(); e && battle == CBattleHandle(); e = GetBattleArray()->Next(e->GetHandle()))
      if (e->GetType() == BATTLE_AUTO) battle = e->GetHandle();
    return battle != CBattleHandle();
  };
  ASSERT_TRUE(program.UntilUndrawn(automatic, 10));
  ASSERT_TRUE(program.UntilUndrawn([&] { return GameMenu().IsOpen(MENU_WND_BATTLE_END) || !battle.Get(); }, 400));
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_BATTLE_END)) << "the battle ended without its report";
  auto* dialog = dynamic_cast<CBattleEndDialog*>(GameMenu().Slot(MENU_WND_BATTLE_END).window);
  ASSERT_NE(dialog, nullptr);
  // The player's convoy defended: the defender's losses.
  const auto* fight = dynamic_cast<const CAutoBattle*>(battle.Get());
  ASSERT_NE(fight, nullptr);
  const CConvoyBattleReport& losses = fight->GetReport(1);
  ASSERT_EQ(losses.GetConvoy(), own);
  EXPECT_EQ(dialog->ValueBox(0)->Text(), FormatNumber(losses.GetBattleShips(), true));
  EXPECT_EQ(dialog->ValueBox(1)->Text(), FormatNumber(losses.GetOtherShips(), true));
  EXPECT_EQ(dialog->ValueBox(2)->Text(), FormatNumber(losses.GetCannons(), true));
  EXPECT_EQ(dialog->ValueBox(3)->Text(), FormatNumber(losses.GetSailors(), true));
  auto* caption = dynamic_cast<NPlexa::CTextBox*>(Player().Find("SED_Cap"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), NPlexa::g_pStringMgr->GetText("IDCV_SBD_AUSWEICHEN"));

  // On screen: the parchment with its numbers written on it.
  program.Frames(2);
  program.Screenshot("battle-end.png");
  const play::SPicture shot = program.Grab();
  EXPECT_GT(Varied(shot, dialog->GetScreen()->AbsRect()), 3000);
  for (int i = 0; i < 4; ++i) EXPECT_GT(Varied(shot, dialog->ValueBox(i)->AbsRect()), 10) << "value " << i;
  EXPECT_GT(Varied(shot, caption->AbsRect()), 100);

  // Its button closes it; the battle is over and the game goes on.
  ASSERT_TRUE(Player().Click("SED_CloseBtn"));
  program.Frames(1);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_BATTLE_END));
  EXPECT_TRUE(program.Until([&] { return !battle.Get(); }, 10));
  EXPECT_TRUE(GetSynchronisation().IsRunning());
}

TEST_F(BattleDialogsProgram, AKnownHideoutsButtonOnTheChartOpensItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CIslandHandle island;
  GetWelt().Islands().WalkTakingNextAfter([&island](CIslandHandle handle) {
    if (island == CIslandHandle()) island = handle;
  });
  if (island == CIslandHandle()) island = CreatePiratesIsland();
  ASSERT_NE(island.Get(), nullptr);
  // The player's convoys have seen it: its button stands on the chart, where the chart looks.
  island.Get()->Discover();
  CSeaChartScreen& chart = *GetGameScreen()->GetSeaChartPage();
  const CMapPos at = island.Get()->GetPos();
  chart.CenterOn(at.x, at.y);
  program.Frames(2);
  NPlexa::CDrawable* button = chart.TownLayer.Find(int32_t(island.GetValue()));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Player().Click(*button));
  program.Frames(1);
  auto* window = dynamic_cast<CPirateHideoutInfo*>(GameMenu().Slot(MENU_WND_PIRATE_HIDEOUT).window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetIsland(), island);
  const CPiratesIsland::SConvoyCount harbour = island.Get()->GetHarbourCounts();
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("PIV_ShipCnt_hafen"))->Text(),
            KeyText("IDCV_PIV_SCHIFFE", {FormatNumber(harbour.ships, true)}));
  program.Frames(2);
  program.Screenshot("hideout-window.png");
  EXPECT_GT(Varied(program.Grab(), window->GetScreen()->AbsRect()), 3000);
  // Its close button closes it.
  ASSERT_TRUE(Player().Click("PVI_CloseBtn"));
  program.Frames(1);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_PIRATE_HIDEOUT));
}

// The boxes before a fight, with long names: the start convoy, with an escort aboard and its
// captain under the widest names of the name tables, attacks the town it lies in; then, its
// captain named "Cornelis Roosendaal" (cut to "ornelis Roosendaal" in play), it meets a pirate.
// Every button of both boxes shows its whole caption inside the button ("ttack from the se"
// was seen), and the captain's name stands whole in its place.
TEST_F(BattleDialogsProgram, TheBoxesBeforeAFightShowEveryCaptionAndTheLongNamesWhole) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  CKonvoi* convoy = nullptr;
  for (CConvoyHandle handle : trader->GetConvoys())
    if (CKonvoi* c = handle.Get(); c && c->GetTownHandle() == GetGameScreen()->GetCurrentTown()) convoy = c;
  ASSERT_NE(convoy, nullptr);
  convoy->FullyEquip();
  convoy->GetShip(0)->SetBattleShip(true);
  ASSERT_NO_FATAL_FAILURE(NameCaptain(*convoy, NameIndex(CNames::kFirstName, u""), NameIndex(CNames::kSurname, u"")));
  // The town's ships are at sea: the box asks at once.
  CStadt* town = convoy->GetTown();
  const std::vector<CConvoyHandle> lying(town->GetConvoys().begin(), town->GetConvoys().end());
  for (const CConvoyHandle h : lying)
    if (CKonvoi* c = h.Get(); c && c->GetOwner() != convoy->GetOwner()) c->ReturnToSea();
  convoy->SetTargetMask(static_cast<uint16_t>(convoy->GetTargetMask() | CKonvoiMapBase::kAttackTown));
  NewCoastBattle(convoy->GetHandle());
  ASSERT_TRUE(program.Until([&] { return GameMenu().GetEncounterDialog() != nullptr; }, 200));
  program.Frames(2);
  ASSERT_EQ(GameMenu().GetEncounterDialog()->ButtonCount(), 3);
  ASSERT_NO_FATAL_FAILURE(ExpectWhole(*GameMenu().GetEncounterDialog(), "SAD_RightSideCap", convoy->GetHandle()));
  ASSERT_TRUE(Player().Click(*BoxButton("IDCV_SBD_ABBRECHEN")));
  ASSERT_TRUE(program.Until([&] { return GameMenu().GetEncounterDialog() == nullptr; }, 50));

  // A pirate's attack at sea.
  ASSERT_NO_FATAL_FAILURE(NameCaptain(*convoy, NameIndex(CNames::kFirstName, u"Cornelis"), NameIndex(CNames::kSurname, u"Roosendaal")));
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate));
  ASSERT_EQ(own, convoy->GetHandle());
  program.Frames(2);
  ASSERT_EQ(GameMenu().GetEncounterDialog()->ButtonCount(), 2);
  ASSERT_NO_FATAL_FAILURE(ExpectWhole(*GameMenu().GetEncounterDialog(), "SBD_RightSideCap", own));
}
