// The political map in a game played by hand: a free game started from the menu, its start
// town left for the chart; the top bar's map button opens the map over the chart with a button
// on every known town and the home nation's colour over the land around the home town; a click
// on the home town's button enters the town, and the map's close button closes it. With
// CORVALA_SCREENSHOT_DIR set the map is written there as political-map.png.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Logbook/PoliticalMap.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/BuildTree.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"
#include "plexa/Font.h"
#include "plexa/TextBox.h"

namespace {
class PoliticalMapProgram : public play::CPlayedGameTest {
 protected:
  PoliticalMapProgram() : CPlayedGameTest("political_map_program") {}
  CPoliticalMap* Map() { return dynamic_cast<CPoliticalMap*>(GameMenu().Slot(MENU_WND_POLITICAL_MAP).window); }
  void OpenFromTopBar() {
    ASSERT_TRUE(Player().Click("TMB_FuncBtn_00500"));
    program.Frames(3);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_POLITICAL_MAP));
    ASSERT_NE(Map(), nullptr);
  }
};
}  // namespace

TEST_F(PoliticalMapProgram, TheTopBarsMapButtonOpensTheMapOfTheNations) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(OpenFromTopBar());
  CPoliticalMap& map = *Map();

  // A button on every known town.
  size_t known = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle t) {
    if (t.Get() && t.Get()->HasState(NTownState::kKnown)) ++known;
  });
  EXPECT_GT(known, 0u);
  EXPECT_EQ(map.TownButtons().size(), known);

  // The picture: the map's sea in the Gulf of Mexico, and over the land of the home town's area
  // its nation's colour at the table's alpha (land lies between its two shades).
  const play::SPicture picture = program.Grab();
  const NPlexa::CRect r = map.GetScreen()->AbsRect();
  EXPECT_GT(picture.Matching(NPlexa::CRect{r.top + 120, r.left + 120, r.top + 200, r.left + 220}, 0x6892B2, 30, 4),
            picture.Samples(NPlexa::CRect{r.top + 120, r.left + 120, r.top + 200, r.left + 220}, 4) * 3 / 4);
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  const CStadt& homeTown = *home.Get();
  std::ifstream in(SourcePath("data/images/interface/CV2_Politische_Karte.raw"), std::ios::binary);
  const std::vector<uint8_t> area{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int width = map.OverlayImage()->Width(), height = map.OverlayImage()->Height();
  ASSERT_EQ(area.size(), size_t(width * height));
  ASSERT_LT(homeTown.GetNation(), 4);
  // Land lies between its two shades; under a nation's colour both are blended with it at the
  // table's alpha. Land of an unknown town, or of one of no nation, shows the map as it is.
  const auto blend = [](uint32_t under, int nation) {
    if (nation < 0) return under;
    const uint32_t colour = CPoliticalMap::kNationColors[nation] & 0xFFFFFF;
    const double alpha = CPoliticalMap::kNationAlpha[nation] / 255.0;
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
      out |= uint32_t(((colour >> shift & 0xFF) * alpha + (under >> shift & 0xFF) * (1 - alpha)) + 0.5) << shift;
    return out;
  };
  const auto colouredNation = [](uint8_t number) {
    const CStadt* town = number < CPoliticalMap::kTownNumbers ? GetTownHandleByNumber(number).Get() : nullptr;
    return town && town->HasState(NTownState::kKnown) && town->GetNation() < 4 ? int(town->GetNation()) : -1;
  };
  // The overlay lies at (8, 8) and draws its pixels from (8, 8) on over its width - 16 and
  // height - 12: the pixel under a map point; points whose land all round (no coast near) is
  // one town's are checked.
  const auto texel = [&](int x, int y) {
    const int u = 8 + (x - 8) * (width - 8) / (width - 16), v = 8 + (y - 8) * (height - 8) / (height - 12);
    return std::pair{u, v};
  };
  int home_checked = 0, plain = 0, coloured = 0, wrong = 0;
  std::set<int> nationsSeen;
  for (int y = 20; y < height - 20; y += 3)
    for (int x = 20; x < width - 20; x += 3) {
      const auto [u, v] = texel(x, y);
      const uint8_t number = area[size_t(v * width + u)];
      bool inside = number != 255;
      for (int dv = -2; dv <= 2 && inside; ++dv)
        for (int du = -2; du <= 2 && inside; ++du) inside = area[size_t((v + dv) * width + u + du)] == number;
      if (!inside) continue;
      const NPlexa::CPoint p{r.left + x, r.top + y};
      const NPlexa::CDrawable* over = Player().Reaches(p);
      if (over && over != map.GetScreen() && over->Name() != "PKA_Map2") continue;
      const int nation = colouredNation(number);
      const uint32_t seen = picture.At(p.x, p.y);
      const uint32_t light = blend(0xE2D0A4, nation), dark = blend(0xCCB684, nation);
      bool fits = true;
      for (int shift : {0, 8, 16}) {
        const int c = int(seen >> shift & 0xFF), lo = int(std::min(light >> shift & 0xFF, dark >> shift & 0xFF)),
                  hi = int(std::max(light >> shift & 0xFF, dark >> shift & 0xFF));
        fits = fits && c >= lo - 16 && c <= hi + 16;
      }
      if (!fits && ++wrong > 3) continue;
      EXPECT_TRUE(fits) << std::hex << seen << std::dec << " at " << x << "," << y << ": town number " << int(number)
                        << (nation < 0 ? " has no colour" : " takes its nation's colour") << " ("
                        << (nation < 0 ? "" : "nation ") << nation << ")";
      if (!fits) continue;
      home_checked += number == homeTown.GetTownNumber();
      (nation < 0 ? plain : coloured) += 1;
      if (nation >= 0) nationsSeen.insert(nation);
    }
  EXPECT_EQ(wrong, 0) << "land points in a wrong colour";
  EXPECT_GT(home_checked, 0) << "no land of the home town's area in view";
  EXPECT_GT(plain, 100) << "land of unknown towns, as the map draws it";
  EXPECT_GT(coloured, 100) << "land of known towns";
  EXPECT_GE(nationsSeen.size(), 2u);

  // The legend: light text on its wooden panel, each line whole within it.
  const NPlexa::CRect panel = FindAnyControl("PKA_LegendBg")->AbsRect();
  for (const char* name : {"PKA_Legend_01", "PKA_Legend_02", "PKA_Legend_03"}) {
    auto* line = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl(name));
    ASSERT_NE(line, nullptr) << name;
    const NPlexa::CRect box = line->AbsRect();
    ASSERT_NE(line->GetFont(), nullptr);
    EXPECT_LE(line->GetFont()->GetStrSize(line->Text()).x, box.right - box.left) << name << " is cut";
    EXPECT_LE(box.right, panel.right - 8) << name;
    // Its letters stand out light from the dark wood.
    int lightPixels = 0;
    picture.ForSamples(box, 1, [&](uint32_t c) {
      lightPixels += (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) > 140;
    });
    EXPECT_GT(lightPixels, 40) << name;
  }
  // Opened from the top bar with the mouse still there, the map shows no stray text above its
  // top edge (the top bar's tooltip in the map's own tooltip window, cut at the map's frame).
  int dark = 0;
  picture.ForSamples(NPlexa::CRect{r.top - 16, r.left, r.top - 1, r.right}, 1,
                     [&](uint32_t c) { dark += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) < 70; });
  EXPECT_LT(dark, 5) << "text above the map";
  program.Screenshot("political-map.png");

  // The home town's button enters the town; the map closes with it.
  CIconButton* button = map.TownButton(home);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Player().Click(*button));
  program.Frames(3);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_POLITICAL_MAP));
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);

  // Opened again from the chart, its close button closes it.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(OpenFromTopBar());
  ASSERT_TRUE(Player().Click("PKA_Quit"));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_POLITICAL_MAP));
}
