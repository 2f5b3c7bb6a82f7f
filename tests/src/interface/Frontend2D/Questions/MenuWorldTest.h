#pragma once
// The battle dialogs' tests: the running game's menu over a world with a town and the player,
// the game's texts, and the text of a control by its name.

#include <string>

#include "../InterfaceFixture.h"
#include "Base/TextCache.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Welt.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"

class CMenuWorldTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Build();
    GetWelt().SetTime(1000);
  }
  void TearDown() override {
    w.Tear();
    InterfaceTest::TearDown();
  }
  static std::u16string TextOf(const char* control) {
    return static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable(control))->Text();
  }

  gamemenu::SGameMenuWorld w;
};
