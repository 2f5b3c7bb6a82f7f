// Every map helper and picture control on one screen, drawn under the offscreen driver and
// checked by its pixels: a piece of chart with markers, a route band, ship icons, dashed lines,
// a storm and the convoy pop-up; a treasure map cut from test tiles in its sepia and torn edges;
// the convoy and ship cards; the shipyard picture; town-battle soldiers; progress bars in their
// three looks; a laid-out text with a picture. With CORVALA_SCREENSHOT_DIR set, the picture is
// written there as map-helpers.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/DrawText.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/MapMarkerList.h"
#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/RouteGeometry.h"
#include "Frontend2D/Drawables/SchiffAuswahl.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "Frontend2D/Drawables/StadtSchlachtAnim.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "InterfaceFixture.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Ships/Schiff.h"
#include "skarnel/Files.h"
#include "plexa/Event.h"
#include "support/ConvoyWorld.h"
#include "support/TempTree.h"
#include "support/TestCaptainNames.h"
#include "support/TestMapLetters.h"

using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
std::string Frame(const char* name, int x, int y, int w, int h) {
  std::string line = std::string("\tCStretchBg ") + name + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(w) + " " + std::to_string(h);
  for (int i = 0; i < 9; ++i) line += " slot" + std::to_string(i) + "=images/pages/frame.page," + std::to_string(i);
  return line + "\n";
}

const std::string kScreen =
    "CScreen MAP_HELPERS 0 0 1024 768\n"
    "\tCStatic MH_Bg 0 0 1024 768 image=images/interface/panel_bg.yor border=6\n"
    "\tCDrawable MH_Chart 12 12 600 420 color=#FF2B5F8A\n" +
    Frame("MH_MapFrame", 626, 8, 354, 354) + "\tCTreasureMap MH_Map 638 20 330 330\n" + Frame("MH_TextBg", 626, 372, 354, 92) +
    "\tCWerftSchiff MH_Yard 12 444 320 240\n"
    "\tCStadtSchlachtAnim MH_Soldier0 346 450 41 41\n"
    "\tCStadtSchlachtAnim MH_Soldier1 394 450 41 41\n"
    "\tCStadtSchlachtAnim MH_Soldier2 442 450 41 41\n"
    "\tCStadtSchlachtAnim MH_Soldier3 490 450 41 41\n"
    "\tCProgressBarEx MH_BarTexture 346 510 190 10\n"
    "\tCProgressBarEx MH_BarPart 346 530 190 10\n"
    "\tCProgressBarEx MH_BarBevel 346 550 190 14\n"
    "\tCTextBox MH_Title 346 590 260 24 font=FONT_CAPTION text=\"Map helpers\"\n";

constexpr uint32_t kSea = 0xFF2B5F8Au;
constexpr uint32_t kBand = 0xE0F0E0B0u;

// Ship icons of the chart, one highlighted.
class CIconLayer : public NPlexa::CDrawable {
 public:
  using CDrawable::CDrawable;
  void OnDraw(NPlexa::CRenderData& render) override {
    const CShipIconSet* icons = CShipIconSet::Get();
    if (!icons || !render.Renderer()) return;
    for (const SIcon& icon : ships) {
      // The selected ship pulses between its picture and its white silhouette.
      render.Renderer()->SetColor(0xFFFFFFFFu);
      icons->Draw(icon.type, icon.heading, render, icon.at);
      render.Renderer()->SetColor(0x90FFFFFFu);
      if (icon.lit) icons->DrawHighlighted(icon.type, icon.heading, render, icon.at);
    }
  }
  struct SIcon {
    int type, heading;
    CPoint at;
    bool lit;
  };
  std::vector<SIcon> ships;
};

// A route drawn as its outline's triangles.
class CRouteBand : public NPlexa::CDrawable {
 public:
  using CDrawable::CDrawable;
  void OnDraw(NPlexa::CRenderData& render) override {
    NSkarnel::IRenderer2D* r = render.Renderer();
    if (!r || !outline.GetVertexCount()) return;
    CPoint origin;
    outline.GetOrigin(origin);
    std::vector<NSkarnel::FVertex> v(size_t(outline.GetVertexCount()));
    for (size_t i = 0; i < v.size(); ++i) {
      const SScreenVertex& s = outline.GetVertices()[i];
      v[i] = NSkarnel::FVertex{s.x + float(render.Origin().x + origin.x), s.y + float(render.Origin().y + origin.y), 0, 0, kBand};
    }
    const uint32_t mode = r->GetDrawMode();
    r->SetDrawMode(NSkarnel::kDrawFlat);
    r->SetTexture(0);
    r->DrawIndexedTriangles(v.data(), uint32_t(v.size()), outline.GetIndices(), uint32_t(outline.GetIndexCount()));
    r->SetDrawMode(mode);
  }
  CRouteOutline outline;
};

class MapHelpersScreenTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    now = 300000;
    InitTextFormats();
    // The engine host's view of the running engine: the shipyard draws through its extension.
    NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D,
                           &g_pTextureMgr, &g_pScene, nullptr, 1);
    NSkarnel::SetFileReader(NPlexa::ReadArchiveFile);
    WriteTiles();
    CSeamapStorm::SetSeedSource([] { return 4711u; });
    world = std::make_unique<CConvoyWorld>();
    town = world->AddTownAt(0, CMapPos(400, 400)).GetHandle();
    player = world->AddPlayer().GetHandle();
    icons = std::make_unique<CShipIconSet>();

    screen = Load(kScreen);
    ASSERT_NE(screen, nullptr);
    BuildChart();
    BuildPictures();
    for (int i = 0; i < 6; ++i) {
      now += 100;
      Draw();
    }
  }
  void TearDown() override {
    konvoiCard.Close();
    schiffCard.Close();
    markers.Reset();
    icons.reset();
    world.reset();
    CSeamapStorm::SetSeedSource({});
    DestroyExtLoader();
    NSkarnel::SetFileReader({});
    ClearEngineInterfaces();
    InterfaceDrawTest::TearDown();
  }

  // The chart's tiles round the treasure: sea with an island, searched before the archives.
  void WriteTiles() {
    NPlexa::g_pArchiveMgr->SetDiscFolder(tiles.Root().string());
    NPlexa::g_pArchiveMgr->SetDiscFirst(true);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    for (int column = 2; column <= 5; ++column)
      for (int row = 0; row <= 3; ++row) {
        NYor::CImage tile(256, 256);
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < 256; ++x) {
            const int mx = column * 256 + x - 1000, my = row * 256 + y - 600;
            const int d2 = mx * mx + 2 * my * my;
            tile.At(x, y) = d2 < 90 * 90 ? 0xFFC8B478u : d2 < 96 * 96 ? 0xFFE8DCA0u : 0xFF285AA0u;
          }
        std::filesystem::create_directories(tiles / "images/karte/images");
        ASSERT_TRUE(NYor::SavePng(tile, (tiles / FormatText("images/karte/images/map%i_%i.yor", column, row)).string()));
      }
  }

  template <class T>
  T* Child(NPlexa::CDrawable* parent, const char* cls, const char* name) {
    auto* d = static_cast<T*>(NPlexa::g_pDrawableFab->CreateTypeRaw(cls, name, parent));
    d->Create();
    return d;
  }

  void BuildChart() {
    chart = static_cast<NPlexa::CDrawable*>(screen->FindChild("MH_Chart"));
    route = new CRouteBand("MH_Route", chart);
    route->SetSize(600, 420);
    route->Create();
    CPosList legs;
    for (const CMapPos p : {CMapPos(40, 380), CMapPos(200, 250), CMapPos(330, 330), CMapPos(560, 260)}) legs.Append(p);
    route->outline.SetPositions(legs);
    route->outline.Round();
    route->outline.SetHalfWidth(3);
    route->SetPos(0, 0);

    lines = Child<CDrawClient>(chart, "CDrawClient", "MH_Lines");
    lines->SetSize(600, 420);
    // The route editor's way: a black shadow under a white dashed line, and a closing line.
    lines->AddLine({41, 31}, {241, 31}, CDrawClient::LINE_DASHED, 1, 0xFF000000u);
    lines->AddLine({40, 30}, {240, 30}, CDrawClient::LINE_DASHED, 1, 0xFFFFFFFFu);
    lines->AddLine({40, 60}, {240, 110}, CDrawClient::LINE_SOLID, 3, 0xFFE03020u);

    layer = new CIconLayer("MH_Ships", chart);
    layer->SetSize(600, 420);
    layer->Create();
    layer->ships = {{2, 0, {110, 250}, false}, {8, 4, {200, 320}, true}, {11, 10, {300, 250}, false},
                    {15, 13, {470, 330}, false}};

    storm = Child<CSeamapStorm>(chart, "CSeamapStorm", "MH_Storm");
    storm->SetRadius(110);
    storm->m_uCloudCount = 30;
    storm->GenerateClouds();
    storm->SetPos(360, 30);

    // Town markers on a layer whose view starts at map point (1000, 500).
    markers.SetView(CRect{500, 1000, 920, 1600});
    const CPoint towns[] = {{1080, 560}, {1200, 880}, {1540, 760}};
    for (int i = 0; i < 3; ++i) {
      auto* marker = Child<CStaticEx>(chart, "CStaticEx", ("MH_Town" + std::to_string(i)).c_str());
      marker->LoadImage("images/interface/intext/haus.yor");
      marker->SetSize(20, 20);
      markers.Add(i + 1, marker, towns[i], CPoint{10, 10});
    }
    markers.Update();

    popup = static_cast<CMultipleChoice*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CMultipleChoice", "SEA_MultipleChoiceList", chart));
    popup->Create();
    popup->SetPos(20, 120);
    // The player's convoy, manned and armed, under a captain of rank 4.
    CKonvoi& ownConvoy = world->AddTraderConvoy(player, town, {2, 3, 8});
    ownConvoy.HireSailors(60);
    ownConvoy.AddArms(NGoods::KANONEN, 24);
    captainNames.Give(*world, ownConvoy, 5, 6, 7);
    own = ownConvoy.GetHandle();
    military = world->AddSeaConvoy(4, 1, CMapPos(500, 500), {10, 9}).GetHandle();
    treasure = world->AddSeaConvoy(6, 3, CMapPos(500, 500), {11, 11, 14, 11}).GetHandle();
    CMultipleChoice::SetOwnerFlagImageHook([](CConvoyHandle c) {
      return std::string("images/interface/nation0") + char('0' + (c.Get()->GetNationByte() & 3)) + ".yor";
    });
    for (const CConvoyHandle c : {own, military, treasure}) popup->AddConvoy(c);
    CMultipleChoice::SetOwnerFlagImageHook({});
    // The mouse on the treasure fleet's row.
    const int rowHeight = popup->RowRect().AbsHeight();
    NPlexa::CMouseEvent move(NPlexa::EVENT_MOUSE_MOVE, popup->AbsPos() + CPoint{8, 2 + 2 * rowHeight + 5});
    popup->OnMouseMove(&move);
  }

  void BuildPictures() {
    STestMapLetter& letter = letters[CLetterHandle::Make(3, 1)];
    letter.type = IMapLetter::kTreasureMap;
    letter.at = CMapPos(1000, 600);
    letter.held = 0x1FF & ~((1 << 5) | (1 << 8));  // the middle right and bottom right pieces missing
    letter.piece = 4;
    map = static_cast<CTreasureMap*>(screen->FindChild("MH_Map"));
    map->SetLetter(CLetterHandle::Make(3, 1));

    auto* yard = static_cast<CWerftSchiff*>(screen->FindChild("MH_Yard"));
    yard->SetShipType(8);
    yard->SetNation(1);
    yard->FadeIn();
    for (int i = 0; i < 4; ++i) {
      auto* soldier = static_cast<CStadtSchlachtAnim*>(screen->FindChild("MH_Soldier" + std::to_string(i)));
      soldier->SetNation(uint8_t(i));
      soldier->SetSide(i < 2);
      soldier->SetAnimation(i == 3 ? 6 : 4);
      soldier->SetRunning(true);
    }
    static_cast<CProgressBarEx*>(screen->FindChild("MH_BarTexture"))->SetTexture("imagesSD/Cv2_Progress_Small_Rot.yor");
    static_cast<CProgressBarEx*>(screen->FindChild("MH_BarPart"))->SetImage("imagesSD\\Cv2_Progress_Small_Rot.yor");
    bevel = static_cast<CProgressBarEx*>(screen->FindChild("MH_BarBevel"));
    bevel->SetBevel(0xFF2E9E3Cu);
    for (const char* name : {"MH_BarTexture", "MH_BarPart", "MH_BarBevel"}) {
      auto* bar = static_cast<CProgressBarEx*>(screen->FindChild(name));
      bar->SetSteps(100);
      bar->SetPos(70);
    }

    text = static_cast<CDrawText*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawText", "MH_Text", screen));
    text->Create();
    text->SetPos(640, 384);
    text->SetSize(326, 70);
    text->SetText(u"\\cA chest of \\t0images/interface/intext/gold.yor? gold lies where the cross is, "
                  u"south of the island_s reef.\n\\lSail by night.");

    konvoiCard.Setup(screen);
    konvoiCard.SetPos(548, 480);
    konvoiCard.AddKonvoi(own.GetValue());
    konvoiCard.SelectFirst();
    schiffCard.Setup(screen);
    schiffCard.SetPos(786, 480);
    CSchiffHandle ship = CreateSchiff(town, player, 11);
    ship.Get()->SetHull(ship.Get()->GetMaxHull() * 2 / 3);
    schiffCard.AddSchiff(ship.GetValue());
    schiffCard.SelectFirst();
  }

  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/map-helpers.png" : "";
  }

  TempTree tiles{"map_tiles"};
  CTestMapLetters letters;
  std::unique_ptr<CConvoyWorld> world;
  CTestCaptainNames captainNames;
  std::unique_ptr<CShipIconSet> icons;
  CStadtHandle town;
  CHaendlerHandle player;
  CConvoyHandle own, military, treasure;
  NPlexa::CDrawable* screen = nullptr;
  NPlexa::CDrawable* chart = nullptr;
  CRouteBand* route = nullptr;
  CDrawClient* lines = nullptr;
  CIconLayer* layer = nullptr;
  CSeamapStorm* storm = nullptr;
  CMapMarkerList markers;
  CMultipleChoice* popup = nullptr;
  CTreasureMap* map = nullptr;
  CProgressBarEx* bevel = nullptr;
  CDrawText* text = nullptr;
  CKonvoiAuswahl konvoiCard;
  CSchiffAuswahl schiffCard;
};

bool Sepia(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r >= g && g >= b && r - b > 15;
}
}  // namespace

TEST_F(MapHelpersScreenTest, EveryHelperDrawsWhereItShould) {
  auto shot = Draw(SavePath());
  ASSERT_TRUE(shot);
  const CPoint c = chart->AbsPos();

  // Clouds lie over their rain, the lightning's glow aside: the middle of every cloud is the
  // clouds' grey, not the sea.
  int grey = 0;
  for (const CSeamapStorm::SCloud& cloud : storm->Clouds()) {
    const CPoint at = c + storm->Pos() +
                      CPoint{(cloud.footprint.left + cloud.footprint.right) / 2, (cloud.footprint.top + cloud.footprint.bottom) / 2};
    const uint32_t px = shot->At(at.x, at.y);
    const int r = (px >> 16) & 0xFF, b = px & 0xFF;
    grey += r > 110 && std::abs(r - b) < 60;
  }
  EXPECT_GE(grey, int(storm->Clouds().size()) * 9 / 10);

  // Ship icons stand on their hot spots; the band of the route runs under its legs.
  EXPECT_FALSE(ColourNear(shot->At(c.x + 200, c.y + 320), kSea, 20));
  EXPECT_TRUE(ColourNear(shot->At(c.x + 120, c.y + 315), kBand, 30));
  // Dashes five pixels on, five off; the shadow one pixel down and right.
  EXPECT_TRUE(ColourNear(shot->At(c.x + 42, c.y + 30), 0xFFFFFFFFu, 10));
  EXPECT_TRUE(ColourNear(shot->At(c.x + 47, c.y + 30), kSea, 10));
  EXPECT_TRUE(ColourNear(shot->At(c.x + 52, c.y + 30), 0xFFFFFFFFu, 10));
  EXPECT_TRUE(ColourNear(shot->At(c.x + 43, c.y + 31), 0xFF000000u, 10));
  // The markers stand at their map points less the view.
  EXPECT_FALSE(ColourNear(shot->At(c.x + 80, c.y + 60), kSea, 20));

  // The pop-up: the player's convoy on a blue row, the naval convoy under a red badge.
  const CPoint p = popup->AbsPos();
  const int rowHeight = popup->RowRect().AbsHeight();
  EXPECT_EQ(popup->HoverIndex(), 2);
  EXPECT_TRUE(ColourNear(shot->At(p.x + 34, p.y + rowHeight - 2), 0xFF0000FFu, 40));
  const uint32_t badge = shot->At(p.x + 26, p.y + 2 + rowHeight + 6);
  EXPECT_GT((badge >> 16) & 0xFF, (badge & 0xFF) + 60);

  // The treasure map: sepia where the pieces are held, torn edges round them, nothing of the
  // chart where the right middle piece is missing.
  const CPoint m = map->AbsPos();
  EXPECT_TRUE(Sepia(shot->At(m.x + 150, m.y + 60))) << std::hex << shot->At(m.x + 150, m.y + 60);
  EXPECT_TRUE(Sepia(shot->At(m.x + 60, m.y + 280))) << std::hex << shot->At(m.x + 60, m.y + 280);
  const uint32_t edge = shot->At(m.x + 150, m.y + 1);
  EXPECT_LT((edge >> 16) & 0xFF, 140u) << std::hex << edge;  // the dark torn paper
  EXPECT_FALSE(ColourNear(shot->At(m.x + 275, m.y + 165), 0xFF6A583Bu, 20));

  // The bevel bar is 70 % of its width long.
  const CPoint b = bevel->AbsPos();
  EXPECT_TRUE(ColourNear(shot->At(b.x + 60, b.y + 7), 0xFF2E9E3Cu, 30));
  EXPECT_FALSE(ColourNear(shot->At(b.x + 150, b.y + 7), 0xFF2E9E3Cu, 30));

  // The convoy card shows the frigate's symbol; its bar is red.
  const CPoint card = konvoiCard.GetScreen()->AbsPos();
  const uint32_t red = shot->At(card.x + 14 + 5, card.y + 94 + 5);
  EXPECT_GT((red >> 16) & 0xFF, 150u) << std::hex << red;
}

// The map shows a real script letter of the real letter handler, found through the game's own
// resolver: the letter's chart position arrives as the cross in the middle of the window.
TEST_F(MapHelpersScreenTest, TheMapShowsARealLettersPositionThroughTheGamesResolver) {
  SMapLetterRecord record;
  record.m_iType = NLetterType::kScriptLetter;
  record.x = 1200;
  record.y = 700;
  record.key = "ID_LETTER_SCRIPT";
  const CLetterBase* letter = GetLetterHandler().CreateAndGet(record);
  ASSERT_NE(letter, nullptr);
  SetMapLetterResolver(FindMapLetter);
  map->SetLetter(letter->GetHandle());
  EXPECT_EQ(map->WindowPos(), (CPoint{1035, 535}));
  EXPECT_EQ(map->CrossPos(), (CPoint{165, 165}));
  Draw();
  SetMapLetterResolver({});
  GetLetterHandler().Reset();
}

TEST_F(MapHelpersScreenTest, TheLettersMapIsCutAtItsTreasureAndTinted) {
  // The treasure lies at the centre of piece 4: the window starts 165 pixels left of and above it.
  EXPECT_EQ(map->WindowPos(), (CPoint{835, 435}));
  EXPECT_EQ(map->MapOrigin(), (CPoint{835 - 768, 435 - 256}));
  // A script's letter near the chart's right edge moves in by whole pieces; the cross follows.
  STestMapLetter script;
  script.at = CMapPos(4800, 200);
  EXPECT_EQ(CTreasureMap::WindowFor(script), (CPoint{4525, 35}));
  script.at = CMapPos(100, 100);
  EXPECT_EQ(CTreasureMap::WindowFor(script), (CPoint{45, 45}));
  // White turns to sepia white, black to a dark brown.
  EXPECT_EQ(CTreasureMap::Sepia(0xFFFFFFFFu), 0xFFFFFFE7u);
  EXPECT_EQ(CTreasureMap::Sepia(0x80000000u), 0x80170500u);
  // An unknown letter assembles nothing more and draws nothing.
  map->SetLetter(CLetterHandle::Make(9, 9));
  Draw();
}
