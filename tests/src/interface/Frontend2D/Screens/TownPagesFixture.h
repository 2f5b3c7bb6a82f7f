#pragma once
// The town pages on the game's own screens over a world of real building parts: a plot town
// with the player's trading office and its licence, a rival merchant's office beside it, and
// the clicks and sounds of the pages recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../InterfaceFixture.h"
#include "Base/SfxPlayer.h"
#include "Base/TextCache.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/House.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "support/BuildingWorld.h"

class TownPagesTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    town = world.AddPlotTown(25).GetHandle();
    world.AddPlayer(500000);
    player = GetPlayerHandle();
    CreateKontor(player, town);
    Town().GrantLicence(0);
    rival = world.AddTrader(0).GetHandle();
    CreateKontor(rival, town);
    SetSfxPlayer([this](int type) { sounds.push_back(type); });
  }
  void TearDown() override {
    SetSfxPlayer({});
    // A town renamed here keeps no name for the next test's towns.
    GetNames().Reset();
    InterfaceTest::TearDown();
  }

  CStadt& Town() const { return *town.Get(); }
  CKontor& Office(CHaendlerHandle trader) const { return *FindKontor(trader, town); }
  // A finished building of the trader's office in the town (the page's town when none is
  // given); the unset handle when the town had no room.
  CHouseHandle Build(CHaendlerHandle trader, uint8_t type, CStadtHandle where = CStadtHandle()) {
    CStadt& place = where.Get() ? *where.Get() : Town();
    std::vector<CHouseHandle> before = place.GetHouseList().GetHandles();
    if (place.CreateBuilding(trader, type, false) != 1) return CHouseHandle();
    place.CompleteAllHouses();
    for (CHouseHandle h : place.GetHouseList().GetHandles())
      if (std::find(before.begin(), before.end(), h) == before.end()) return h;
    return CHouseHandle();
  }
  template <class T = NPlexa::CDrawable>
  static T* Control(const std::string& name) {
    return dynamic_cast<T*>(CBaseControl::FindDrawable(name));
  }
  static std::u16string Text(const std::string& name) {
    const auto* box = Control<NPlexa::CTextBox>(name);
    return box ? box->Text() : u"(missing)";
  }
  static std::u16string Keyed(const char* key, const std::vector<std::u16string>& args = {}) {
    return NPlexa::g_pStringMgr->Format(key, args);
  }
  // A click on a page's button as the window hears it, in its middle.
  void ClickOn(const std::string& name) {
    const NPlexa::CDrawable* d = Control(name);
    ASSERT_NE(d, nullptr) << name;
    const NPlexa::CRect r = d->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // Built before the window: the world reads the game's data files first.
  CBuildingWorld world;
  CStadtHandle town;
  CHaendlerHandle player, rival;
  std::vector<int> sounds;
};
