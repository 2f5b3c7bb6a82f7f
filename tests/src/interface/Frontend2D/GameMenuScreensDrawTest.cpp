// The game menu's own pages drawn under the offscreen driver over the chart: a school's page in
// the bar's tab window over the control interface, with its founder and date, and the rivals'
// warehouse count. With CORVALA_SCREENSHOT_DIR set the school's picture is written there as
// school-page.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/TextCache.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "InterfaceFixture.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Kontor/KontorGewerbe.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"

namespace {
// Parchment: light and warm.
bool Parchment(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 150 && r >= g && g >= b;
}
// The player's name for the founder's line.
class CPlayerName : public INameTraders {
 public:
  bool GetTrader(CHaendlerHandle, uint8_t& first, uint8_t& surname, uint8_t& rank) const override {
    first = 12;
    surname = 30;
    rank = 0;
    return true;
  }
};

bool Ink(uint32_t c) { return ((c >> 16) & 0xFF) < 110 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110; }

class GameMenuScreensDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    w.BuildOnChart();
    w.screen->SetCurrentTown(w.town);
  }
  void TearDown() override {
    w.Tear();
    InterfaceDrawTest::TearDown();
  }
  std::unique_ptr<NYor::CImage> Shot(const std::string& save = "") {
    return DrawFrames(
        [this] {
          w.screen->Update();
          w.menu->Update();
          w.menu->UpdateFrame();
        },
        3, save);
  }
  gamemenu::SGameMenuWorld w;
};
}  // namespace

TEST_F(GameMenuScreensDrawTest, ASchoolsPageStandsOverTheControlInterfaceWithItsFounder) {
  CPlayerName name;
  GetNameSeams().traders = &name;
  GetWelt().SetTime(CWelt::kTicksPerYear * 1652 + CWelt::kTicksPerDay * 130);
  w.town.Get()->MarkSchool(true);
  w.menu->OpenSpecialBuildingInfo(23, CHouseHandle());
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  auto shot = Shot(dir && *dir ? std::string(dir) + "/school-page.png" : "");
  ASSERT_TRUE(shot);
  // The page lies where the control interface stands on the bar.
  const NPlexa::CPoint bar = GetLayoutPos("TMPL_InterfaceBar"), panel = GetLayoutPos("TMPL_ControlInterface");
  const NPlexa::CPoint at{bar.x + panel.x, bar.y + panel.y};
  CTabScreen* tabs = w.menu->GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetScreen()->AbsPos(), at);
  EXPECT_TRUE(Parchment(shot->At(at.x + 10, at.y + 60))) << std::hex << shot->At(at.x + 10, at.y + 60);
  // Ink in the caption's row and in the text's rows.
  int captionInk = 0, textInk = 0;
  for (int x = at.x + 20; x < at.x + 504; ++x) {
    for (int y = at.y + 12; y < at.y + 36; ++y) captionInk += Ink(shot->At(x, y));
    for (int y = at.y + 48; y < at.y + 128; ++y) textInk += Ink(shot->At(x, y));
  }
  EXPECT_GT(captionInk, 30);
  EXPECT_GT(textInk, 100);
  w.menu->CloseSpecialBuildingInfo();
  GetNameSeams().traders = nullptr;
}

TEST_F(GameMenuScreensDrawTest, TheRivalsWarehousePageShowsTheirCount) {
  CHaendler& rival = w.world->AddTrader();
  CKontor& office = *CreateKontor(rival.GetHandle(), w.town);
  for (int i = 0; i < 4; ++i) w.world->AddHouse(office, CKontorGewerbe::kWarehouse);
  w.menu->OpenRivalWarehouseInfo();
  auto shot = Shot();
  ASSERT_TRUE(shot);
  auto* count = dynamic_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("LG_LagerhausTxt"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Text(), u"4");
  const NPlexa::CPoint p = count->AbsPos();
  int ink = 0;
  for (int x = p.x; x < p.x + count->Width(); ++x)
    for (int y = p.y; y < p.y + count->Height(); ++y) ink += Ink(shot->At(x, y));
  EXPECT_GT(ink, 5);
}
