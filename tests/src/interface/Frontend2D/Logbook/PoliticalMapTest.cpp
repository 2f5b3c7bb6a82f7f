// The political map opened by the game menu over a world of towns: the button each town gets
// (look, icon, tooltip, click), the edge rule, the close button, and the nation overlay built
// from area files good and bad.

#include <random>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Logbook/PoliticalMap.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldTexts.h"
#include "WarehouseFixture.h"

namespace {
class PoliticalMapTest : public WarehouseWindowTest {
 protected:
  void SetUp() override {
    WarehouseWindowTest::SetUp();
    Town().SetStateBits(NTownState::kKnown);
    Town().SetPosition(1000, 1000);
  }
  CPoliticalMap* Map() const { return dynamic_cast<CPoliticalMap*>(menu->Slot(MENU_WND_POLITICAL_MAP).window); }
  CStadt& AddKnownTown(uint8_t nation, int16_t x, int16_t y) {
    CStadt& t = world.AddPlotTown(26, nation);
    t.SetStateBits(NTownState::kKnown);
    t.SetPosition(x, y);
    return t;
  }
  CPoliticalMap& Open() {
    menu->OpenPoliticalMap();
    EXPECT_NE(Map(), nullptr);
    Map()->SignalTownClicked().connect([this](CStadtHandle t) { clicked.push_back(t); });
    return *Map();
  }
  std::vector<CStadtHandle> clicked;
};
}  // namespace

TEST_F(PoliticalMapTest, EachKnownTownGetsTheButtonOfItsStanding) {
  CHaendler& me = *player.Get();
  me.SetReputation(1, 10);  // level 0 with nation 1
  const CStadtHandle shunned = AddKnownTown(1, 2000, 1500).GetHandle();
  CStadt& own = AddKnownTown(2, 3000, 2000);
  own.SetStateBits(NTownState::kFounded);
  CreateKontor(player, own.GetHandle());
  const CStadtHandle unknown = world.AddPlotTown(27, 0).GetHandle();
  const CStadtHandle edge = AddKnownTown(3, 4860, 1200).GetHandle();

  CPoliticalMap& map = Open();
  EXPECT_EQ(map.TownButton(unknown), nullptr);
  ASSERT_EQ(map.TownButtons().size(), 4u);
  const auto look = [&](CStadtHandle t) { return map.TownButton(t)->ColorValue(); };
  const std::string name = FormatText("PKA_StadtDrawable_%i", int32_t(town.GetValue()));
  EXPECT_EQ(map.TownButton(town)->Name(), name);

  struct SCase {
    CStadtHandle town;
    const char* tmpl;
    int icon;
  };
  const SCase cases[] = {{town, "PKA_Btn_01", 19}, {shunned, "PKA_Btn_02", -1}, {own.GetHandle(), "PKA_Btn_blue", -1},
                         {edge, "PKA_Btn_01", -1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(look(c.town), Control<CIconButton>(c.tmpl)->ColorValue());
    EXPECT_EQ(map.TownButton(c.town)->IconId(0), c.icon);
    EXPECT_TRUE(map.TownButton(c.town)->IsShown());
  }
  // The office wins over the licence; a licence alone shows the hammer.
  Town().GrantLicence(0);
  CStadt& licensed = AddKnownTown(0, 1500, 2500);
  licensed.GrantLicence(0);
  menu->ClosePoliticalMap();
  NextFrame();
  clicked.clear();
  CPoliticalMap& again = Open();
  EXPECT_EQ(again.TownButton(licensed.GetHandle())->IconId(0), 12);

  // Tooltips: the own town names no nation; the shunned town still has its tooltip.
  const CStadt& o = *own.GetHandle().Get();
  EXPECT_EQ(again.TownButton(own.GetHandle())->TooltipText(),
            Keyed("IDT_POLITICAL_MAP_SPIELER", {TownName(own.GetHandle()), FormatInhabitants(o.GetPopulation())}));
  const CStadt& s = *shunned.Get();
  EXPECT_EQ(again.TownButton(shunned)->TooltipText(),
            Keyed("IDT_POLITICAL_MAP", {TownName(shunned), IntextSymbolText(INTEXT_NATION_FRANKREICH), NationName(1),
                                        FormatInhabitants(s.GetPopulation())}));

  // A click on a town the player may trade in reports it; the shunned town's does nothing.
  ClickOn(again.TownButton(shunned)->Name());
  EXPECT_TRUE(clicked.empty());
  ClickOn(again.TownButton(town)->Name());
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], town);

  // Placement: the chart position scaled, centred; the right edge keeps 10 pixels free.
  const CIconButton* b = again.TownButton(town);
  EXPECT_EQ(b->Pos().x, int(1000 * again.ScaleX()) - b->Width() / 2);
  EXPECT_EQ(b->Pos().y, int(1000 * again.ScaleY()) - b->Height() / 2);
  const CIconButton* e = again.TownButton(edge);
  EXPECT_EQ(e->Pos().x, again.GetScreen()->Width() - e->Width() - 10);
  // The legend's button is not a town.
  EXPECT_FALSE(again.LegendButton()->IsEnabled());
}

TEST_F(PoliticalMapTest, TheCloseButtonClosesAndTheTooltipComesBack) {
  NPlexa::CTTipDrawable* before = client->GetTTipManager().TooltipDrawable();
  // Opened while the mouse rests on a button beside the map (the top bar's): that button's
  // tooltip stays the interface's; the map's own serves once the mouse comes over the map.
  client->MsgMouseMove(2, 2, 0);
  CPoliticalMap& map = Open();
  EXPECT_EQ(map.GetScreen()->Pos(), GetLayoutPos("TMPL_PoliticalMap"));
  ASSERT_FALSE(map.GetScreen()->AbsRect().Contains(NPlexa::CPoint{2, 2}));
  EXPECT_EQ(client->GetTTipManager().TooltipDrawable(), before);
  client->MsgMouseMove(map.GetScreen()->AbsRect().left + 100, map.GetScreen()->AbsRect().top + 100, 0);
  EXPECT_EQ(client->GetTTipManager().TooltipDrawable(), static_cast<NPlexa::CTTipDrawable*>(map.Tooltip()));
  // Asked twice, the map still gives back the tooltip from before.
  map.CreateTooltip();
  EXPECT_TRUE(map.OverlayImage()->IsShown());
  // Over the map its own tooltip serves; over its close button or beside the map the one from
  // before.
  const NPlexa::CRect r = map.GetScreen()->AbsRect();
  const NPlexa::CRect quit = Control("PKA_Quit")->AbsRect();
  struct SCase {
    NPlexa::CPoint at;
    bool own;
  };
  const SCase cases[] = {{{r.left - 20, r.top + 40}, false}, {{r.left + 100, r.top + 100}, true},
                         {{(quit.left + quit.right) / 2, (quit.top + quit.bottom) / 2}, false},
                         {{r.left + 300, r.top + 200}, true}};
  for (const SCase& c : cases) {
    client->MsgMouseMove(c.at.x, c.at.y, 0);
    EXPECT_EQ(client->GetTTipManager().TooltipDrawable() == static_cast<NPlexa::CTTipDrawable*>(map.Tooltip()), c.own)
        << c.at.x << "," << c.at.y;
  }
  ClickOn("PKA_Quit");
  NextFrame();
  EXPECT_FALSE(menu->IsOpen(MENU_WND_POLITICAL_MAP));
  EXPECT_EQ(client->GetTTipManager().TooltipDrawable(), before);
}

TEST(PoliticalMapOverlay, PixelsTakeTheNationColourOfKnownTownsOnly) {
  CTraderWorld world;
  std::vector<CStadtHandle> towns(CPoliticalMap::kTownNumbers);
  const auto add = [&](size_t number, uint8_t nation, bool known) {
    CStadt& t = world.AddTown(nation);
    if (known) t.SetStateBits(NTownState::kKnown);
    towns[number] = t.GetHandle();
  };
  add(0, 0, true);
  add(1, 1, true);
  add(2, 2, true);
  add(3, 3, true);
  add(4, 255, true);  // no nation
  add(5, 1, false);   // not known
  // Area bytes: the towns, a number with no town, numbers 60 and up, sea.
  const std::vector<uint8_t> area = {0, 1, 2, 3, 4, 5, 6, 60, 200, 255};
  const std::vector<uint32_t> pixels = CPoliticalMap::BuildOverlayPixels(area, 5, 2, towns);
  const std::vector<uint32_t> expected = {0x96FFFFFF, 0xE66400B4, 0x96FF3200, 0x96EBD200, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(pixels, expected);
  // A file of another size builds nothing.
  EXPECT_TRUE(CPoliticalMap::BuildOverlayPixels(area, 4, 2, towns).empty());
  EXPECT_TRUE(CPoliticalMap::BuildOverlayPixels({}, 0, 0, towns).empty());
  // Mutated files: any bytes, any length, never out of the table.
  std::mt19937 random(59);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(random() % 64);
    for (uint8_t& b : bytes) b = uint8_t(random());
    const int width = int(random() % 9), height = int(random() % 9);
    const auto out = CPoliticalMap::BuildOverlayPixels(bytes, width, height, towns);
    EXPECT_EQ(out.size(), bytes.size() == size_t(width * height) && width > 0 && height > 0 ? bytes.size() : 0u);
  }
}
