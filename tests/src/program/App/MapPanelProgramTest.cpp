// The bar's map panel in a free game begun in the menu, played by hand. On the chart the panel
// shows the Caribbean: the start town lit under the pointer, the start convoy's dot once it
// sails out on an order given with the panel's right button; a left press moves the chart, also
// to its southern edge, where no tile is missed. A click on the start town in the panel enters
// it and the panel shows the town map, where a press moves the town view. A queued event video
// plays in the panel and gives the town map back at its end; a battle with a pirate shows the
// sea-battle map with the ships. The rooms of the start town opened by their keys play their
// clips in the panel: each a picture of its own place or person, named in English; no text the
// panel, the town's objects and its people show is a file's name or a key without its text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/Ingame/VideoFiles.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Base/TextFormat.h"
#include "archive/Archive.h"
#include "plexa/ArchiveManager.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBox.h"
#include "plexa/VideoSKS.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Towns/Stadt.h"
#include "support/LogCapture.h"
#include "support/PlayedGame.h"

namespace {
class MapPanelProgram : public play::CPlayedGameTest {
 protected:
  MapPanelProgram() : CPlayedGameTest("map_panel_program") {}
  CInterfaceMap* Panel() { return dynamic_cast<CInterfaceMap*>(GameMenu().GetInterfaceBar()->GetMapPanel()); }
  // The panel's pixel of a chart point.
  NPlexa::CPoint OnChart(CMinimap& map, int x, int y) {
    const NPlexa::CPoint o = map.AbsPos();
    return NPlexa::CPoint{o.x + x * map.Width() / 4864, o.y + y * map.Height() / 3840};
  }
  // A pixel of the map a few pixels from `near` whose chart points round it are all open sea.
  NPlexa::CPoint SeaNear(CMinimap& map, NPlexa::CPoint near) {
    const NPlexa::CPoint o = map.AbsPos();
    const CNavData* nav = GetNavData();
    auto sea = [&](int px, int py) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = (px + dx - o.x) * 4864 / map.Width(), y = (py + dy - o.y) * 3840 / map.Height();
          if (!nav->IsSea(CMapPos(int16_t(x), int16_t(y)))) return false;
        }
      return true;
    };
    for (int r = 4; r < 30; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if ((std::abs(dx) == r || std::abs(dy) == r) && sea(near.x + dx, near.y + dy))
            return NPlexa::CPoint{near.x + dx, near.y + dy};
    ADD_FAILURE() << "no sea near the town on the panel";
    return near;
  }
  // Why a text on the screen is none a player should read: a key without its text, or a file's
  // name (with its ending, or the stem of a file of the archives as a tool prints it); empty
  // when it is a text. Markup tags (fonts, inline pictures) are not shown as text.
  std::string NotForAPlayer(const std::u16string& shown) {
    std::string text;
    bool tag = false;
    for (char c : NPlexa::Utf16ToUtf8(shown)) {
      if (c == '<') tag = true;
      if (!tag) text += c;
      if (c == '>') tag = false;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.erase(0, 1);
    if (text.empty()) return {};
    std::string folded;
    for (char c : text) folded += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    if (text.front() == '[' && text.back() == ']') return "a key without its text";
    if (text.rfind("ID", 0) == 0 && text.find('_') != std::string::npos &&
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos)
      return "a key";
    for (const char* ending : {".wmv", ".yor", ".let", ".screen", ".lua", ".ini", ".dat", ".res", ".png", ".tow", ".lcr", ".anim"})
      if (folded.find(ending) != std::string::npos) return "a file name";
    // A file's stem as the tools print one: in capitals, or with its underscores and numbers
    // (a word that is also some file's name, "Tavern", is a word).
    const bool printed = text.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos ||
                         text.find_first_of("_0123456789") != std::string::npos;
    if (printed && Stems().count(folded)) return "the name of a file";
    return {};
  }
  // The stems of every file of the archives, in lower case.
  const std::set<std::string>& Stems() {
    if (m_stems.empty()) {
      ARC_HANDLE archive = NPlexa::g_pArchiveMgr->ArchiveHandle();
      void* cursor = arc_GetFirstFileStart(archive);
      while (const char* name = arc_GetNextFileName(archive, cursor)) {
        std::string stem = name;
        stem = stem.substr(stem.find_last_of("\\/") + 1);
        stem = stem.substr(0, stem.find('.'));
        for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (stem.size() > 3) m_stems.insert(stem);
      }
      arc_GetFileNameEnd(archive, cursor);
    }
    return m_stems;
  }
  void ExpectForAPlayer(const std::u16string& text, const std::string& where) {
    const std::string why = NotForAPlayer(text);
    EXPECT_TRUE(why.empty()) << where << " shows " << why << ": \"" << NPlexa::Utf16ToUtf8(text) << "\"";
  }
  // The texts of every shown drawable under `root`: texts, captions and tooltips.
  void ExpectTextsForAPlayer(const NPlexa::CDrawable& root, const std::string& where) {
    if (!root.IsVisible()) return;
    if (const auto* box = dynamic_cast<const NPlexa::CTextBox*>(&root)) ExpectForAPlayer(box->Text(), where + " " + root.Name());
    if (const auto* button = dynamic_cast<const NPlexa::CButton*>(&root))
      ExpectForAPlayer(button->Caption(), where + " " + root.Name());
    ExpectForAPlayer(root.TooltipText(), where + " tooltip of " + root.Name());
    for (NPlexa::CObject* child : root.Children())
      if (const auto* d = dynamic_cast<const NPlexa::CDrawable*>(child)) ExpectTextsForAPlayer(*d, where);
  }
  std::set<std::string> m_stems;

  // Samples of the panel's area unlike its middle: a map has more than one colour.
  int Varied(const play::SPicture& picture) {
    const NPlexa::CRect r = Panel()->GetScreen()->AbsRect();
    return picture.Differing(r, picture.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), 24, 2);
  }
};
}  // namespace

TEST_F(MapPanelProgram, TheCaribbeanTheTownMapAVideoAndTheSeaBattleMapInOneGame) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CInterfaceMap* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // The game opens in the start town: the town map, its textures made for the visit.
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  CTownMap* townMap = panel->GetTownMap();
  ASSERT_NE(townMap, nullptr);
  EXPECT_NE(townMap->BuildingTexture(), 0u);
  const CStadtHandle start = GetGameScreen()->GetCurrentTown();

  // The chart: the Caribbean map with the towns the player knows.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeCaribbean);
  CMinimap& map = *panel->GetCaribbeanMap();
  EXPECT_TRUE(map.IsVisible());
  ASSERT_TRUE(map.HasTownMarker(start));
  // The pointer on the start town lights it: the player may enter it.
  const NPlexa::CPoint town = OnChart(map, start.Get()->GetPos().x, start.Get()->GetPos().y);
  ASSERT_EQ(Player().Reaches(town), panel->GetEventFilterDrawable());
  Player().MoveTo(town);
  Player().MoveTo(town);
  program.Frames(1);
  EXPECT_TRUE(map.GetTownMarkerType(start) & CInterfaceMap::kHighlight);

  // The start convoy selected on the chart and sent out with the panel's right button: its dot
  // comes onto the map when it leaves the town.
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  const NPlexa::CPoint sea = SeaNear(map, town);
  Player().MoveTo(sea);
  Player().ClickAt(sea, play::CPlayHarness::RIGHT);
  CKonvoi* sailing = convoy.Get();
  ASSERT_NE(sailing, nullptr);
  ASSERT_TRUE(program.Until([&] { return sailing->IsOnChart(); }, 300)) << "the convoy sails out";
  ASSERT_TRUE(program.Until([&] { return map.HasUnitMarker(convoy.GetValue()); }, 100))
      << "at " << sailing->GetPos().x << "," << sailing->GetPos().y;
  EXPECT_EQ(map.GetUnitMarkerType(convoy.GetValue()) & 0xFF, 1);
  program.Frames(2);
  EXPECT_GT(Varied(program.Grab()), 200) << "land, sea and the markers";
  program.Screenshot("map-panel.png");

  // A left press on the sea moves the chart there, centred and clamped.
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  const NPlexa::CPoint far{map.AbsPos().x + map.Width() - 2, map.AbsPos().y + 2};
  ASSERT_EQ(Player().Reaches(far), panel->GetEventFilterDrawable());
  Player().ClickAt(far);
  program.Frames(1);
  EXPECT_EQ(chart->GetViewOrigin(), (NPlexa::CPoint{4864 - 1024, 0}));
  // Pressed on its bottom edge, south of Caracas, the chart shows its southern sea: every tile
  // there is the chart's own, and none beyond its edge is missed.
  {
    const CLogCapture log;
    const NPlexa::CPoint south{map.AbsPos().x + map.Width() * 3 / 5, map.AbsPos().y + map.Height() - 2};
    ASSERT_EQ(Player().Reaches(south), panel->GetEventFilterDrawable());
    Player().ClickAt(south);
    program.Frames(3);
    EXPECT_GT(chart->GetViewOrigin().y, 3840 - 768);
    EXPECT_EQ(log.Count("chart tile"), 0u) << log.Text();
  }
  Player().ClickAt(town);

  // A click on the start town in the panel enters it: the town map, where a press moves the view.
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_TOWN; }, 50));
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  ASSERT_TRUE(townMap->IsVisible());
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  const NPlexa::CRect r = townMap->AbsRect();
  const NPlexa::CPoint corner{r.left + 10, r.top + 10};
  ASSERT_EQ(Player().Reaches(corner), panel->GetEventFilterDrawable());
  Player().ClickAt(corner);
  program.Frames(2);
  EXPECT_LT(view->GetCentreX(), 1000.0f);
  EXPECT_LT(view->GetCentreY(), 600.0f);
  EXPECT_FALSE(townMap->IsDragging());
  EXPECT_GT(Varied(program.Grab()), 200) << "the town's ground, buildings and the frame";

  // A queued event video plays in the panel at once here and gives the town map back at its end.
  GameMenu().PlayVideo(105, 0x100);
  program.Frames(1);
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  EXPECT_TRUE(panel->IsVideoActive());
  EXPECT_GT(Varied(program.Grab()), 50) << "the clip's frame";
  ASSERT_TRUE(program.Until([&] { return !panel->IsVideoActive(); }, 200));
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);

  // A pirate attacks: the sea battle shows its map with the ships.
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  program.Frames(3);
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeBattle);
  CMinimap& battleMap = *panel->GetBattleMap();
  EXPECT_TRUE(battleMap.IsVisible());
  EXPECT_GE(battleMap.GetUnitMarkers().size(), 2u);
  EXPECT_GT(Varied(program.Grab()), 20) << "the water and the ships' dots";
}

TEST_F(MapPanelProgram, EachRoomsClipShowsItsPlaceOrPersonAndNoTextShownIsAFileName) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CInterfaceMap* panel = Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ExpectTextsForAPlayer(*panel->GetScreen(), "the map panel");

  // The rooms of the start town by their keys: the clip each plays in the panel, and every
  // text of the room's window.
  struct SRoom {
    int32_t action;
    EMenuWindow window;
  };
  const SRoom rooms[] = {{3, MENU_WND_SHIPYARD}, {12, MENU_WND_CHURCH}, {7, MENU_WND_MARKET}, {8, MENU_WND_TAVERN},
                         {4, MENU_WND_GOVERNOR}, {5, MENU_WND_WAREHOUSE}, {11, MENU_WND_CONSTRUCTION}};
  std::map<int32_t, play::SPicture> clips;
  NPlexa::CRect video;
  for (const SRoom& room : rooms) {
    Player().Press(g_DefaultHotkeys[room.action]);
    program.Frames(2);
    if (!GameMenu().IsOpen(room.window)) continue;
    const int32_t shown = GameMenu().GetCurrentVideo();
    if (shown >= 0 && panel->GetMapMode() == CInterfaceMap::kModeVideo) {
      video = panel->GetVideo()->AbsRect();
      clips.emplace(shown, program.Grab());
    }
    if (CTabScreen* window = GameMenu().GetInterfaceBar()->GetTabWindow(); window && window->GetScreen())
      ExpectTextsForAPlayer(*window->GetScreen(), "the room of key " + std::to_string(room.action));
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
  }
  ASSERT_GE(clips.size(), 5u) << "the shipyard, the church, the market, the tavern and the warehouse play clips";

  // Each clip shows a picture of its own: above its caption, any two differ in most places.
  const NPlexa::CRect picture{video.top, video.left, video.top + video.Height() * 3 / 4, video.right};
  for (auto a = clips.begin(); a != clips.end(); ++a)
    for (auto b = std::next(a); b != clips.end(); ++b) {
      int differing = 0, samples = 0;
      for (int y = picture.top; y < picture.bottom; y += 3)
        for (int x = picture.left; x < picture.right; x += 3, ++samples) {
          const uint32_t p = a->second.At(x, y), q = b->second.At(x, y);
          bool near = true;
          for (int shift : {0, 8, 16}) near = near && std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)) <= 24;
          differing += near ? 0 : 1;
        }
      EXPECT_GT(differing, samples / 3) << "the clips " << a->first << " and " << b->first << " look alike";
    }

  // The names of every clip the panel plays, as their captions write them.
  for (int32_t v = 0; v < kMenuVideoCount; ++v)
    if (const char* key = kMenuVideoNames[v]) ExpectForAPlayer(NPlexa::g_pStringMgr->GetText(key), "clip " + std::to_string(v));
  for (const auto& [v, shot] : clips) EXPECT_NE(kMenuVideoNames[v], nullptr) << "the room's clip " << v << " is named";
  // The labels of every town object, whatever the town's seat and the object's state.
  for (int32_t type = 0; type < 100; ++type)
    for (int32_t seat = 0; seat <= 2; ++seat)
      for (int32_t state = 0; state <= 2; ++state) {
        const char* key = nullptr;
        int32_t hotkey = -1;
        if (!CTownViewGrid::LabelOf(type, seat, state, key, hotkey)) continue;
        ExpectForAPlayer(hotkey >= 0 ? ShortcutTooltip(key, hotkey) : NPlexa::g_pStringMgr->GetText(key),
                         "the label of type " + std::to_string(type));
      }
  // What the townsfolk say when clicked.
  for (int i = 0; i < 60; ++i) ExpectForAPlayer(GetGameScreen()->CitizenTalkText(), "a citizen");
}
