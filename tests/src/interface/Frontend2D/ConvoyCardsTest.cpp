// The sea chart's pop-up of convoys and the convoy and ship cards, on real convoys of a small
// world: rows, hover and picks, tooltips by convoy kind, candidates, sorting, ranks and the
// figures the cards show.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/SchiffAuswahl.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "InterfaceFixture.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Event.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/ConvoyWorld.h"
#include "support/TestCaptainNames.h"

namespace {
class ConvoyCardsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    world = std::make_unique<CConvoyWorld>();
    town = world->AddTownAt(0, CMapPos(400, 400)).GetHandle();
    player = world->AddPlayer().GetHandle();
    trader = world->AddTrader(1).GetHandle();
  }
  void TearDown() override {
    world.reset();
    InterfaceTest::TearDown();
  }
  void GiveCaptain(CKonvoi& convoy, uint8_t navigation, uint8_t barter, uint8_t combat) {
    captainNames.Give(*world, convoy, navigation, barter, combat);
  }
  CMultipleChoice* PopUp() {
    auto* popup = static_cast<CMultipleChoice*>(
        NPlexa::g_pDrawableFab->CreateTypeRaw("CMultipleChoice", "SEA_MultipleChoiceList", nullptr));
    popup->Create();
    popup->SetPos(100, 100);
    return popup;
  }

  std::unique_ptr<CConvoyWorld> world;
  CTestCaptainNames captainNames;
  CStadtHandle town;
  CHaendlerHandle player, trader;
};
}  // namespace

// With two rows of height h the pop-up is h + 4 wide by 2h + 4 high, and its rows begin at (102,
// 102), two pixels inside its corner at (100, 100). So y = 102 + h + 1 falls in row 1, and a point
// above and left of the pop-up gives -1. The release at (0, 0) lies outside the pop-up, so nothing
// is picked.
TEST_F(ConvoyCardsTest, ThePopUpHasARowPerConvoyAndPicksTheOneUnderTheMouse) {
  CMultipleChoice* popup = PopUp();
  const NPlexa::CRect row = popup->RowRect();
  ASSERT_GT(row.AbsHeight(), 0);
  // Nothing to pick: a release still closes.
  int closed = 0;
  std::vector<CConvoyHandle> picked;
  popup->SignalClosed().connect([&] { ++closed; });
  popup->SignalSelected().connect([&](CConvoyHandle c) { picked.push_back(c); });
  NPlexa::CMouseEvent up(NPlexa::EVENT_MOUSE_UP, NPlexa::CPoint{0, 0});
  popup->OnMouseUp(&up);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(picked.empty());

  // A default convoy handle adds no row, so the count stays 0.
  popup->AddConvoy(CConvoyHandle());  // no convoy: no row
  EXPECT_EQ(popup->Count(), 0u);
  CKonvoi& own = world->AddTraderConvoy(player, town, {2, 2});
  CKonvoi& other = world->AddTraderConvoy(trader, town, {5});
  popup->AddConvoy(own.GetHandle());
  popup->AddConvoy(other.GetHandle());
  ASSERT_EQ(popup->Count(), 2u);
  EXPECT_EQ(popup->Width(), row.AbsWidth() + 4);
  EXPECT_EQ(popup->Height(), 2 * row.AbsHeight() + 4);
  EXPECT_EQ(popup->HoverIndex(), 0);  // the first row is lit before the mouse moves

  auto move = [&](int x, int y) {
    NPlexa::CMouseEvent event(NPlexa::EVENT_MOUSE_MOVE, NPlexa::CPoint{x, y});
    popup->OnMouseMove(&event);
    return popup->HoverIndex();
  };
  EXPECT_EQ(move(102 + 5, 102 + row.AbsHeight() + 1), 1);
  EXPECT_EQ(move(102 + 5, 102 + 2 * row.AbsHeight()), 2);  // the bottom edge: no row
  EXPECT_EQ(move(50, 50), -1);
  // Releasing over the first row's top-left pixel picks the own convoy and closes the pop-up a
  // second time.
  move(102, 102);
  popup->OnMouseUp(&up);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], own.GetHandle());
  EXPECT_EQ(closed, 2);
  // Clear resets the hover to -1 but not the size, so Height keeps its two-row value of 2h + 4.
  popup->Clear();
  EXPECT_EQ(popup->HoverIndex(), -1);
  EXPECT_EQ(popup->Height(), 2 * row.AbsHeight() + 4);  // the size stays
  popup->Destroy();
}

// A trader convoy's row is the IDT_TRADER_CONVOY text filled with surname entry 3. A trader convoy
// with no captain gets an empty row.
TEST_F(ConvoyCardsTest, RowsAreNamedByTheirKindAndBadged) {
  CKonvoi& merchant = world->AddTraderConvoy(trader, town, {5});
  GiveCaptain(merchant, 1, 1, 1);
  EXPECT_EQ(CMultipleChoice::RowText(merchant),
            NPlexa::g_pStringMgr->Format("IDT_TRADER_CONVOY", {GetNames().GetText(CNames::kSurname, 3)}));
  EXPECT_FALSE(CMultipleChoice::IsHostile(merchant));
  CKonvoi& captainless = world->AddTraderConvoy(trader, town, {5});
  EXPECT_EQ(CMultipleChoice::RowText(captainless), u"");
  struct SCase {
    int32_t type;
    const char16_t* text;
    bool hostile, bright;
  };
  // Each sea convoy kind is checked for its row text, hostility and brightness. A null text means
  // the row falls back to the convoy's own name, as kind 9 does.
  const SCase cases[] = {{4, u"Naval convoy", true, false},
                         {5, u"Troop transport", false, true},
                         {6, u"Treasure fleet", false, true},
                         {9, nullptr, true, false}};
  for (const SCase& c : cases) {
    CKonvoi& convoy = world->AddSeaConvoy(c.type, 1, CMapPos(300, 300), {8});
    const std::u16string expected = c.text ? std::u16string(c.text) : ConvoyName(convoy.GetHandle());
    EXPECT_EQ(CMultipleChoice::RowText(convoy), expected) << c.type;
    EXPECT_EQ(CMultipleChoice::IsHostile(convoy), c.hostile) << c.type;
    EXPECT_EQ(CMultipleChoice::IsBright(convoy), c.bright) << c.type;
  }
  // The ship count is centred in its badge, one pixel further left when it fills it.
  EXPECT_EQ(CMultipleChoice::CountOffset(12), 1);
  EXPECT_EQ(CMultipleChoice::CountOffset(13), -1);
  EXPECT_EQ(CMultipleChoice::CountOffset(16), -2);
}

TEST_F(ConvoyCardsTest, TheConvoyCardKeepsItsCandidatesAndShowsTheCurrentOne) {
  CKonvoiAuswahl card;
  card.Setup(nullptr);
  CKonvoi& big = world->AddTraderConvoy(player, town, {11, 2});
  CKonvoi& small = world->AddTraderConvoy(player, town, {0});
  GiveCaptain(big, 2, 3, 4);
  // Adding big twice leaves one entry. A ship's handle value becomes an unset convoy handle, which
  // is still kept as a candidate. The list is therefore big, unset, small.
  card.AddKonvoi(big.GetHandle().GetValue());
  card.AddKonvoi(big.GetHandle().GetValue());
  card.AddKonvoi(CSchiffHandle::Make(1, 1).GetValue());  // another kind: the unset convoy
  card.AddKonvoi(small.GetHandle().GetValue());
  ASSERT_EQ(card.Candidates().size(), 3u);
  EXPECT_EQ(card.Candidates()[1], CConvoyHandle());

  std::vector<CConvoyHandle> selected;
  card.SignalSelection().connect([&](CConvoyHandle c) { selected.push_back(c); });
  // SelectKonvoi both signals the pick and fills the KAW_ controls from the convoy.
  card.SelectKonvoi(big.GetHandle());
  EXPECT_EQ(selected.back(), big.GetHandle());
  auto text = [](const char* name) { return static_cast<NPlexa::CTextBox*>(FindAnyControl(name))->Text(); };
  // A convoy of two ships, of types 11 and 2, shows "2".
  EXPECT_EQ(text("KAW_Ships"), u"2");
  EXPECT_EQ(text("KAW_Crew"), FormatNumber(big.GetCrew(), true));
  const std::u16string name = text("KAW_Name");
  EXPECT_NE(name.find(ConvoyName(big.GetHandle())), std::u16string::npos);
  // Skills 2, 3 and 4 give rank 2: 36 / 15.
  EXPECT_NE(name.find(IntextSymbolText(INTEXT_CAPTAIN_RANG_2)), std::u16string::npos);
  // RankSymbol takes the summed skills, here 2 + 3 + 4 = 9, and gives the same rank-2 symbol that
  // the name shows.
  EXPECT_EQ(CKonvoiAuswahl::RankSymbol(9), int(INTEXT_CAPTAIN_RANG_2));
  // Only the symbol for type 11, the first ship's type, is lit. The symbol for type 2 stays hidden
  // even though that type is also in the convoy.
  EXPECT_TRUE(FindAnyControl("KAW_SchiffSymbol_11")->IsVisible());
  EXPECT_FALSE(FindAnyControl("KAW_SchiffSymbol_02")->IsVisible());

  // The unset candidate is dropped when it comes to be shown; the next one shows.
  card.SelectNext();
  EXPECT_EQ(card.Current(), small.GetHandle());
  EXPECT_EQ(card.Candidates().size(), 2u);
  EXPECT_EQ(selected.size(), 1u);  // stepping tells no one
  card.SelectNext();  // the last: nothing
  EXPECT_EQ(card.Current(), small.GetHandle());
  card.SelectPrevious();
  card.SelectPrevious();  // the first: nothing
  EXPECT_EQ(card.Current(), big.GetHandle());

  // Sorting by symbol puts the small convoy first; one that went sorts last.
  CKonvoi& gone = world->AddTraderConvoy(player, town, {3});
  card.AddKonvoi(gone.GetHandle().GetValue());
  const CConvoyHandle goneHandle = gone.GetHandle();
  CConvoyCreate::DeleteKonvoi(goneHandle);
  // Small, with ship type 0, sorts before big, with type 11. The deleted convoy sorts last, and
  // the current convoy stays big.
  card.SortKonvois(CKonvoiAuswahl::SORT_SYMBOL);
  EXPECT_EQ(card.Candidates(), (std::vector<CConvoyHandle>{small.GetHandle(), big.GetHandle(), goneHandle}));
  EXPECT_EQ(card.Current(), big.GetHandle());

  // A convoy that went leaves the card with dashes.
  card.SelectKonvoi(goneHandle);
  EXPECT_EQ(card.Candidates().size(), 2u);
  EXPECT_EQ(text("KAW_Crew"), u"-");
  EXPECT_EQ(text("KAW_Name"), u"-");
  card.Close();
}

TEST_F(ConvoyCardsTest, TheHighlightFollowsTheMouseOnlyWhenEnabled) {
  CKonvoiAuswahl card;
  card.Setup(nullptr);
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {7});
  card.AddKonvoi(convoy.GetHandle().GetValue());
  card.SelectFirst();
  auto* symbol = static_cast<CStaticEx*>(FindAnyControl("KAW_SchiffSymbol_07"));
  auto* highlight = static_cast<CStaticEx*>(FindAnyControl("KAW_hl"));
  std::vector<CConvoyHandle> clicked;
  card.SignalClicked().connect([&](CConvoyHandle c) { clicked.push_back(c); });
  // While the highlight is disabled, entering the symbol leaves it hidden. Once it is enabled, the
  // same entry shows it.
  symbol->SignalEntered().emit();
  EXPECT_FALSE(highlight->IsVisible());
  card.SetHighlightEnabled(true);
  symbol->SignalEntered().emit();
  EXPECT_TRUE(highlight->IsVisible());
  // A click on the highlight reports the card's current convoy.
  highlight->SignalClicked().emit();
  EXPECT_EQ(clicked, (std::vector<CConvoyHandle>{convoy.GetHandle()}));
  highlight->SignalLeft().emit();
  EXPECT_FALSE(highlight->IsVisible());
  card.Close();
}

TEST_F(ConvoyCardsTest, TheShipCardShowsItsTypesFiguresAndHull) {
  // A quarter of a 200 hull gives step 24 and a full hull gives 99.
  EXPECT_EQ(CSchiffAuswahl::ConditionStep(50, 200), 24u);
  EXPECT_EQ(CSchiffAuswahl::ConditionStep(200, 200), 99u);
  EXPECT_EQ(CSchiffAuswahl::ConditionStep(10, 0), 0u);  // no maximum: an empty bar, no division
  CSchiffAuswahl card;
  card.Setup(nullptr);
  // The last argument is the ship type: 8 for the frigate and 0 for the pinnace.
  const CSchiffHandle frigate = CreateSchiff(town, player, 8);
  const CSchiffHandle pinnace = CreateSchiff(town, player, 0);
  card.AddSchiff(frigate.GetValue());
  card.AddSchiff(pinnace.GetValue());
  // Sorting by type puts type 0 ahead of type 8.
  card.SortSchiffe(CSchiffAuswahl::SORT_TYPE);
  EXPECT_EQ(card.Candidates()[0], pinnace);
  card.SelectSchiff(frigate);
  auto text = [](const char* name) { return static_cast<NPlexa::CTextBox*>(FindAnyControl(name))->Text(); };
  // The card's figures are compared with the ship-type table's entries for type 8.
  EXPECT_EQ(text("SAW_SchiffTyp"), ShipTypeName(8));
  EXPECT_EQ(text("SAW_Crew"), FormatNumber(ShipTypes().crew[8], true));
  EXPECT_EQ(text("SAW_Canons"), FormatNumber(ShipTypes().guns[8], true));
  EXPECT_EQ(text("SAW_Speed"), FormatNumber(ShipTypes().vmax[8], true));
  EXPECT_TRUE(FindAnyControl("SAW_SchiffSymbol_08")->IsVisible());
  CSchiff* ship = frigate.Get();
  // The hull set to a quarter of its maximum only reaches the bar after Update. It then gives the
  // same step, 24, as ConditionStep(50, 200).
  ship->SetHull(ship->GetMaxHull() / 4);
  card.Update();
  EXPECT_EQ(static_cast<CProgressBarEx*>(FindAnyControl("SAW_ProgressBar_01"))->Step(), 24u);
  card.Close();
}
