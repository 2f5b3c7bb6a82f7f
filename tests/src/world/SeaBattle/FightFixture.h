#pragma once
// The sea battle as it fights: the battle constants of the tests' own (the built-in defaults
// unless a test gives ini text), the committed ship colliders, and every
// sound the battle plays recorded by type, with its offset when it is placed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/SfxPlayer.h"
#include "SeaBattle/Gunnery.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipDamage.h"
#include "SeaBattleFixture.h"
#include "plexa/IniFile.h"

class FightFixture : public SeaBattleFixture {
 protected:
  struct SSound {
    int type;
    int dx, dy;
    bool placed;
  };

  void SetUp() override {
    SeaBattleFixture::SetUp();
    Constants("");
    SetSfxPlayer([this](int type) { sounds.push_back({type, 0, 0, false}); });
    SetSfxPositionalPlayer([this](int type, int dx, int dy) { sounds.push_back({type, dx, dy, true}); });
  }
  void TearDown() override {
    SetSfxPlayer(nullptr);
    SetSfxPositionalPlayer(nullptr);
    SeaBattleFixture::TearDown();
  }
  // The defaults with the ini text's values over them.
  static void Constants(const std::string& ini) { GetBattleConstants().Load(NPlexa::CIniFile(ini.c_str())); }

  std::vector<int> Played() const {
    std::vector<int> types;
    for (const SSound& s : sounds) types.push_back(s.type);
    return types;
  }
  int Count(int type) const {
    int n = 0;
    for (const SSound& s : sounds) n += s.type == type;
    return n;
  }

  std::vector<SSound> sounds;
};
