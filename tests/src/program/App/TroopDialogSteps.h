#pragma once
// The player's steps in the troop dialog of a land battle played by hand, shared by the program
// tests that storm a town by land: the left arrow held by the mouse, and OK.

#include <gtest/gtest.h>

#include <optional>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "Simulation/Battles/LandBattle.h"
#include "support/PlayedGame.h"

class CTroopDialogSteps : public play::CPlayedGameTest {
 protected:
  using CPlayedGameTest::CPlayedGameTest;

  // The open dialog's left arrow held for `frames` tenths of a second: some musketeers take
  // sabres, and every one of the crew's men stays armed. The split it leaves.
  void HoldLeftArrow(int32_t crew, int frames, uint32_t& muskets, uint32_t& sabres) {
    CTownBattleTroops* dialog = GameMenu().GetTownBattleTroops();
    ASSERT_NE(dialog, nullptr);
    dialog->GetTroops(muskets, sabres);
    const uint32_t before = muskets;
    ASSERT_TRUE(dialog->LeftArrow()->IsEnabled());
    const std::optional<NPlexa::CPoint> left = Player().ClickPoint(*dialog->LeftArrow());
    ASSERT_TRUE(left);
    Player().PressAt(*left);
    program.Frames(frames, 100);
    Player().ReleaseAt(*left);
    dialog->GetTroops(muskets, sabres);
    EXPECT_LT(muskets, before);
    EXPECT_EQ(muskets + sabres, uint32_t(crew));
  }
  // OK clicked: the dialog goes and the battle takes the split.
  void SendTroops(const CLandBattle& land, uint32_t muskets, uint32_t sabres) {
    CTownBattleTroops* dialog = GameMenu().GetTownBattleTroops();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Player().Click(*dialog->GetOkButton()));
    program.Frames(1);
    EXPECT_EQ(GameMenu().GetTownBattleTroops(), nullptr);
    EXPECT_EQ(land.GetMusketMen(), muskets);
    EXPECT_EQ(land.GetSabreMen(), sabres);
  }
};
