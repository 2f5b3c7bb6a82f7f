// The logbook's and the chronicle's pages on the game's own screens over a small world with the
// player's office: the balance sheet's rows and the loans button, the letters of the news and
// missions views with deleting and the mail chime, the chronicle's order and date headings and
// its symbols, the statistics' axes and no-data states, the nations' wars and standing, the
// production problems, the success page's figures and the treasure maps' order.

#include <algorithm>

#include "../Screens/TownPagesFixture.h"
#include "Base/DateText.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"
#include "Simulation/Towns/TownFlags.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Logbook/BilanzPage.h"
#include "Frontend2D/Logbook/ChronikEntries.h"
#include "Frontend2D/Logbook/ChronikPiraten.h"
#include "Frontend2D/Logbook/StaedtePage.h"
#include "Frontend2D/Logbook/ErfolgsPage.h"
#include "Frontend2D/Logbook/NachrichtenListe.h"
#include "Frontend2D/Logbook/NationPage.h"
#include "Frontend2D/Logbook/ProduktionPage.h"
#include "Frontend2D/Logbook/SchatzkartenPage.h"
#include "Frontend2D/Logbook/StatisticPage.h"
#include "Frontend2D/Logbook/UnternehmenPage.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Nation.h"
#include "Simulation/Options.h"
#include "plexa/TextBoxEx.h"

namespace {
// Fixture over the town-pages world with the player's office; the letter handler is reset both
// before and after each test so no letter carries over into another test.
class LogbookPagesTest : public TownPagesTest {
 protected:
  void SetUp() override {
    TownPagesTest::SetUp();
    GetLetterHandler().Reset();
  }
  void TearDown() override {
    GetLetterHandler().Reset();
    TownPagesTest::TearDown();
  }
  // A letter of the scripts in the player's mailbox, of a category, delivered on a day.
  CLetterBase* Letter(int32_t category, uint32_t day, const std::u16string& header = u"Header") {
    GetWelt().SetTime(day * CWelt::kTicksPerDay);
    SMissionLetterRecord record{{15}, u"Text of " + header, header, 2, category};
    return GetLetterHandler().CreateAndGet(record);
  }
  // Headers of the list's rows in display order.
  static std::vector<std::u16string> Headers(const CScrollListControl& list) {
    std::vector<std::u16string> headers;
    for (const CScrollListEntry* e : list.Entries()) headers.push_back(static_cast<const CNewsListEntry*>(e)->header);
    return headers;
  }
  CHaendler& Player() const { return *player.Get(); }
};
}  // namespace

// --- the balance page --------------------------------------------------------------------

TEST_F(LogbookPagesTest, TheBalanceRowsShowTheirCategoriesAndTheLoansButtonNeedsALoan) {
  // The shared balance sheet is cleared first, because its cells are static and would otherwise
  // carry over from other tests. Each category c gets 100 * (c + 1) in period 10 and 1 in period
  // 1.
  SBalanceSheet& sheet = CAccount::GetSheet();
  sheet = SBalanceSheet{};
  // Period 0 is current: the forecast of the daily categories looks back at period 10.
  for (int c = 0; c < SBalanceSheet::kCategories; ++c) {
    sheet.cells[size_t(c)][10] = 100 * (c + 1);
    sheet.cells[size_t(c)][1] = 1;
  }
  sheet.currentPeriod = 0;
  CBilanzPage page;
  page.Setup(nullptr);
  ASSERT_EQ(page.GetView(), CBilanzPage::kBalance);
  const CAccount& account = Player().GetAccount();
  int64_t total = 0;
  // Rows 0 to 12 are the category rows; their last-days values summed form the total checked in
  // row 13.
  for (int row = 0; row < 13; ++row) {
    const uint8_t category = CBilanzPage::kRowCategory[row];
    EXPECT_EQ(page.Cell(row, 0)->Text(), GroupDigits(account.GetLastDays(category))) << row;
    EXPECT_EQ(page.Cell(row, 1)->Text(), GroupDigits(account.GetForecast(category))) << row;
    total += account.GetLastDays(category);
  }
  EXPECT_EQ(page.Cell(0, 1)->Text(), u"0") << "ships and buildings are never forecast";
  EXPECT_EQ(page.Cell(4, 1)->Text(), GroupDigits(10 * 100)) << "office costs: ten times period 10";
  EXPECT_EQ(page.Cell(13, 0)->Text(), FormatGold(int32_t(total), false));
  EXPECT_FALSE(page.LoansButton()->IsEnabled()) << "no loan is running";

  // A loan of 700 with a 10-day term, with the rival as creditor and the player as debtor,
  // scheduled ten days ahead. The page sees it only after Update, which enables the loans button.
  LoanOffer offer;
  offer.town = town;
  offer.creditor = rival;
  offer.debtor = player;
  offer.amount = 700;
  offer.repayment = 700;
  offer.termDays = 10;
  CEventLoan::Schedule(offer, GetWelt().GetGameTime() + 10 * CWelt::kTicksPerDay);
  page.Update();
  ASSERT_TRUE(page.LoansButton()->IsEnabled());
  // The loans button toggles between the two views. In the loans view the total shows the 700 owed
  // as -700 and the forecast column is empty.
  ClickOn("LOB_kredite");
  EXPECT_EQ(page.GetView(), CBilanzPage::kLoans);
  EXPECT_EQ(Text("LOB_Cap_01"), Keyed("IDCV_LOB_KREDIT"));
  EXPECT_EQ(page.Cell(13, 0)->Text(), FormatGold(-700, false)) << "the player owes the loan";
  EXPECT_EQ(page.Cell(13, 1)->Text(), u"");
  EXPECT_TRUE(page.Loans()->GetScreen()->IsVisible());
  ClickOn("LOB_kredite");
  EXPECT_EQ(page.GetView(), CBilanzPage::kBalance);
  EXPECT_FALSE(page.Loans()->GetScreen()->IsVisible());
  page.Close();
}

// --- letters -------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, TheNewsAndMissionViewsListTheirLettersNewestFirst) {
  // Days 31 and 32 test the turn of a month: day 32 is newer, so its letter comes first.
  Letter(CLetterBase::kCategoryLetter, 31, u"31 January");
  Letter(CLetterBase::kCategoryLetter, 32, u"1 February");
  Letter(CLetterBase::kCategoryOrder, 5, u"Current");
  CLetterBase* done = Letter(CLetterBase::kCategoryOrder, 40, u"Done");
  done->SetRead(true);
  CNachrichtenListe list;
  list.Setup(nullptr);
  // The newest mission letter is finished: the missions tab opens the finished ones.
  EXPECT_EQ(list.GetMissionView(), CNachrichtenListe::kFinishedMissions);
  list.SetView(CNachrichtenListe::kNews);
  // The month's last day lies before the next month's first.
  EXPECT_EQ(Headers(list), (std::vector<std::u16string>{u"1 February", u"31 January"}));
  list.SetView(CNachrichtenListe::kCurrentMissions);
  EXPECT_EQ(Headers(list), std::vector<std::u16string>{u"Current"});
  // The remove button is hidden for current missions and shown for finished ones.
  const int id = list.Entries().front()->id;
  EXPECT_FALSE(list.FindEntryControl(id, "LON_BtnRemove")->IsVisible()) << "current missions stay";
  list.SetView(CNachrichtenListe::kFinishedMissions);
  EXPECT_TRUE(list.FindEntryControl(list.Entries().front()->id, "LON_BtnRemove")->IsVisible());
  list.Close();
}

TEST_F(LogbookPagesTest, ADeletedLetterLeavesTheMailboxAndDoesNotComeBack) {
  const CLetterHandle kept = Letter(CLetterBase::kCategoryLetter, 3, u"Kept")->GetHandle();
  const CLetterHandle gone = Letter(CLetterBase::kCategoryLetter, 4, u"Gone")->GetHandle();
  CNachrichtenListe list;
  list.Setup(nullptr);
  list.SetView(CNachrichtenListe::kNews);
  ASSERT_EQ(list.Entries().size(), 2u);
  // Row ids are letter handle values, so the remove button's control name is built from the handle
  // as Entry_<id>_LON_BtnRemove.
  const int id = int(gone.GetValue());
  ClickOn("Entry_" + std::to_string(id) + "_LON_BtnRemove");
  // Deleting removes the letter from the handler and from the player's mailbox, and leaves the
  // other letter there exactly once.
  EXPECT_EQ(GetLetterHandler().GetElement(gone), nullptr);
  const auto& mailbox = Player().GetLetters();
  EXPECT_EQ(std::count(mailbox.begin(), mailbox.end(), gone), 0);
  EXPECT_EQ(std::count(mailbox.begin(), mailbox.end(), kept), 1);
  list.Update();
  EXPECT_EQ(Headers(list), std::vector<std::u16string>{u"Kept"});
  list.Close();
}

TEST_F(LogbookPagesTest, TheBellButtonsSwitchTheMailChimeAndEmptyViewsSaySo) {
  // With the chime on, the radio group selects button 1. The empty news view shows its no-entry
  // text and image.
  GetOptions().Settings().mailChime = 1;
  CNachrichtenListe list;
  list.Setup(nullptr);
  list.SetView(CNachrichtenListe::kNews);
  EXPECT_EQ(list.Buttons()->GetSelected(), 1);
  EXPECT_TRUE(Control("LON_NoEntry_1")->IsVisible());
  EXPECT_TRUE(Control("LON_Image")->IsVisible());
  // These two buttons set the chime to 0 and 1; the list stays on the news view.
  ClickOn("LON_BtnMissonsOpen");
  EXPECT_EQ(GetOptions().Settings().mailChime, 0);
  EXPECT_EQ(list.GetView(), CNachrichtenListe::kNews);
  ClickOn("LON_BtnMissonsDone");
  EXPECT_EQ(GetOptions().Settings().mailChime, 1);
  list.Close();
}

// --- the chronicle's events ----------------------------------------------------------------

TEST_F(LogbookPagesTest, EntriesOfOneDayShareTheirHeadingAndDeletedOnesLeave) {
  // Three chronicle entries on day 10, one on day 11 and a plain letter on day 12: the letter is
  // left out, so four rows remain, newest first.
  Letter(CLetterBase::kCategoryChronicle, 10, u"A");
  Letter(CLetterBase::kCategoryChronicle, 10, u"B");
  const CLetterHandle third = Letter(CLetterBase::kCategoryChronicle, 10, u"C")->GetHandle();
  Letter(CLetterBase::kCategoryChronicle, 11, u"Newest");
  Letter(CLetterBase::kCategoryLetter, 12, u"A letter");
  CChronikEntries page;
  page.Setup(nullptr);
  page.Update();
  ASSERT_EQ(page.Entries().size(), 4u) << "letters never show";
  const auto& entries = page.Entries();
  EXPECT_EQ(static_cast<const CChronicleListEntry*>(entries[0])->header, u"Newest");
  // Only the first entry of each day shows the date heading. Row 0 is day 11 and row 1 opens day
  // 10, while rows 2 and 3 share row 1's heading.
  auto headShown = [&](size_t i) { return page.FindEntryControl(entries[i]->id, "CHE_TmplHead")->IsVisible(); };
  EXPECT_TRUE(headShown(0));
  EXPECT_TRUE(headShown(1));
  EXPECT_FALSE(headShown(2));
  EXPECT_FALSE(headShown(3));
  // Each entry of the same day 40 pixels nearer its predecessor than the spacing would put it.
  for (size_t i = 2; i < 4; ++i)
    EXPECT_EQ(entries[i]->drawable->Pos().y,
              entries[i - 1]->drawable->Pos().y + entries[i - 1]->drawable->Height() + 15 - 40) << i;
  GetLetterHandler().RemoveElement(third);
  page.Update();
  EXPECT_EQ(page.Entries().size(), 3u);
  // With rows still present, the no-entry text stays hidden.
  EXPECT_FALSE(Control("CHE_NoEntry_1")->IsVisible());
  // One entry deleted and another published before the same update: the new one comes, the
  // deleted one goes.
  const int middle = entries[1]->id;
  GetLetterHandler().RemoveElement(CLetterHandle(uint32_t(middle)));
  Letter(CLetterBase::kCategoryChronicle, 12, u"Later");
  page.Update();
  ASSERT_EQ(page.Entries().size(), 3u);
  EXPECT_EQ(page.FindEntry(middle), nullptr);
  EXPECT_EQ(static_cast<const CChronicleListEntry*>(entries[0])->header, u"Later");
  page.Close();
}

// Type 20 has two symbols, chosen by the war flag; types 54 and 56 have no symbol and give the
// empty string.
TEST_F(LogbookPagesTest, ChronicleKindsHaveTheirSymbols) {
  struct SCase {
    int32_t type;
    bool war;
    const char* symbol;
  } cases[] = {{16, false, "Cv2_ChronikSymbol_Stadt_Seuche"},  {20, true, "Cv2_ChronikSymbol_Militaeraktion"},
               {20, false, "Cv2_ChronikSymbol_Friedenstaube"}, {33, false, "Cv2_ChronikSymbol_Pirat"},
               {41, false, "Cv2_ChronikSymbol_Stadt_Feuer"},   {54, false, ""},
               {56, false, ""}};
  for (const SCase& c : cases) EXPECT_EQ(CChronikEntries::SymbolOf(c.type, c.war), c.symbol) << c.type;
}

// --- statistics ----------------------------------------------------------------------------

TEST_F(LogbookPagesTest, NiceCeilingRoundsUpToTheNextRoundNumber) {
  // Worked ceilings: 0 gives 10, 10 stays, 11 becomes 20, 101 becomes 200, 11667 becomes 20000.
  // Near the top of the range 2100000000 becomes 2101000000, and INT32_MAX stays INT32_MAX.
  const std::pair<int32_t, int32_t> cases[] = {{0, 10},     {10, 10},      {11, 20},          {101, 200},
                                               {11667, 20000}, {2100000000, 2101000000}, {INT32_MAX, INT32_MAX}};
  for (auto [value, top] : cases) EXPECT_EQ(CStatisticPage::NiceCeiling(value), top) << value;
}

// The sample source is created here and deleted at the end, after the page is closed.
TEST_F(LogbookPagesTest, TheStatisticsShowNoDataUntilASecondYearAndTheNewestMonths) {
  CEventNationStatistic* stats = CEventNationStatistic::Create();
  while (stats->GetSampleCount() < 12) stats->TakeSample();
  CStatisticPage page;
  page.Setup(nullptr);
  page.SetKind(CStatisticPage::kInhabitants);
  // Shown first with too few samples: the message, not an empty diagram.
  EXPECT_TRUE(Control("CHB_MsgTxt")->IsVisible());
  EXPECT_TRUE(Control("CHB_MsgBg")->IsVisible());
  struct SCase {
    int samples;
    int32_t period;
    bool noData;
    size_t curves;
  } cases[] = {{12, 0, true, 0}, {13, 0, false, 0}, {14, 0, false, 4}, {24, 1, true, 0}, {25, 1, false, 4}};
  for (const SCase& c : cases) {
    while (stats->GetSampleCount() < c.samples) stats->TakeSample();
    // The radio group is set and the handler is called explicitly, so page and buttons agree.
    page.Periods()->Select(c.period);
    page.OnPeriodSelected(c.period);
    EXPECT_EQ(page.HasNoData(), c.noData) << c.samples;
    EXPECT_EQ(page.Diagram()->Curves().size(), c.curves) << c.samples;
    EXPECT_EQ(Control("CHB_MsgTxt")->IsVisible(), c.noData) << c.samples;
    if (c.period == 0 && !c.noData) {
      ASSERT_NE(page.Diagram()->HorizontalLabels(), nullptr);
      EXPECT_EQ(page.Diagram()->HorizontalLabels()->front().text, MonthAbbreviation(0)) << "from January";
    }
  }
  // A year and a month after the first year: the newest twelve months from February.
  page.Periods()->Select(0);
  page.OnPeriodSelected(0);
  const std::vector<SDiagramLabel>* months = page.Diagram()->HorizontalLabels();
  ASSERT_NE(months, nullptr);
  ASSERT_EQ(months->size(), 12u);
  // With 25 samples the newest twelve months start at (25 - 12 - 12) % 12 = 1, that is February.
  EXPECT_EQ(months->front().text, MonthAbbreviation((25 - 12 - 12) % 12));
  EXPECT_EQ(page.Diagram()->VerticalAxis().minimum, 0);
  page.Close();
  delete stats;
}

TEST_F(LogbookPagesTest, TheGoodsArrowsCycleThroughNineteenGoods) {
  CStatisticPage page;
  page.Setup(nullptr);
  page.SetKind(CStatisticPage::kGoods);
  // Eighteen clicks to the right reach goods 18. One more wraps round to 0, and a click to the
  // left from 0 wraps back to 18: nineteen goods, 0 to 18.
  for (int i = 0; i < 18; ++i) ClickOn("CHB_Right");
  EXPECT_EQ(page.GetGoods(), 18);
  EXPECT_EQ(Text("CHB_Ware"), Keyed("IDCV_WARE_18"));
  ClickOn("CHB_Right");
  EXPECT_EQ(page.GetGoods(), 0);
  ClickOn("CHB_Left");
  EXPECT_EQ(page.GetGoods(), 18);
  EXPECT_EQ(CStatisticPage::GroupOf(18).marks[3], 1000);
  page.Close();
}

// --- nations -------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, WarsAndStandingAreWrittenInNationSymbols) {
  CNation& nation = *GetWelt().GetNation(0);
  // Nation 0 is put at war with nations 1, 2 and 3, so its war text carries three nation symbols,
  // with the <n> line break before the last of them.
  for (uint8_t m = 1; m < 4; ++m) nation.SetRelationByte(m, CNation::kWar);
  const std::u16string war = CNationPage::WarText(0);
  EXPECT_NE(war.find(u"<n>"), std::u16string::npos);
  EXPECT_LT(war.find(u"<n>"), war.rfind(u"<gs:"));
  auto symbols = [](const std::u16string& t) {
    size_t n = 0;
    for (size_t at = t.find(u"<gs:"); at != std::u16string::npos; at = t.find(u"<gs:", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(symbols(war), 3u);
  // StandingText(1, 3) carries four symbols and StandingText(1, 0) one.
  EXPECT_EQ(symbols(CNationPage::StandingText(1, 3)), 4u);
  EXPECT_EQ(symbols(CNationPage::StandingText(1, 0)), 1u);
  // A letter of marque against nation 2, issued by nation 3.
  Player().SetLoM(3, 2, 0);
  CNationPage page;
  page.Setup(nullptr);
  page.Update();
  // Of the four nation rows, only the one whose nation is 2 shows the letter-of-marque text; the
  // others are empty.
  for (int k = 0; k < 4; ++k) {
    const bool target = page.Rows()[size_t(k)].nation == 2;
    EXPECT_EQ(page.Slot(k).special->Text(), target ? Keyed("IDCV_CHN_KAPERBRIEF") : u"") << k;
  }
  page.Close();
}

// --- production ----------------------------------------------------------------------------

TEST_F(LogbookPagesTest, ProblemSymbolsAreCentredInTheirContainer) {
  // With 100 and 20 as the container's size and three 16 by 16 symbols, the symbols stand 20
  // apart, at 22, 42 and 62. The group ends at 62 + 16 = 78, leaving 22 on either side, and y =
  // (20 - 16) / 2 = 2.
  const std::vector<NPlexa::CPoint> places = CProduktionPage::SymbolPlaces(100, 20, 3, 16, 16);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].x, 22);
  EXPECT_EQ(places[1].x, 42);
  EXPECT_EQ(places[2].x, 62);
  EXPECT_EQ(places[0].y, 2);
}

TEST_F(LogbookPagesTest, AnOfficeWithoutProblemsHasNoEntryAndTheMessageTellsWhy) {
  CProduktionPage page;
  page.Setup(nullptr);
  // The town must be known for the page to look at it; with no problems it has no rows, the
  // message explains why and the heading is hidden.
  Town().SetStateBits(NTownState::kKnown);
  page.Update();
  EXPECT_EQ(CProduktionPage::ProblemsIn(town), 0);
  EXPECT_TRUE(page.Entries().empty());
  EXPECT_EQ(Text("LOP_MsgTxtEx"), Keyed("IDCV_LOP_NO_PRODUCTION"));
  EXPECT_FALSE(Control("LOP_HeadTxt")->IsVisible());
  page.Close();
}

// --- success -------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, TheRecordsFiguresFollowTheirRules) {
  // 3659 gives "1" and "0", and the leftover 59 is not shown. The next rank after 15 is the wealth
  // of table row 16, and 16 has no next rank.
  EXPECT_EQ(CErfolgsPage::PlayTimeText(3659), Keyed("IDCV_SPIELZEIT_FORMAT", {u"1", u"0"}));
  EXPECT_EQ(CErfolgsPage::NextRankText(15), FormatGold(CHaendler::kRankTable[16].wealth, false));
  EXPECT_EQ(CErfolgsPage::NextRankText(16), Keyed("IDCV_NIL_VALUE"));
  // The highest set bit wins: bits 3 and 12 give 12, and no bits give -1.
  EXPECT_EQ(CErfolgsPage::HighestArtifact((1u << 3) | (1u << 12)), 12);
  EXPECT_EQ(CErfolgsPage::HighestArtifact(0), -1);
}

TEST_F(LogbookPagesTest, WithoutArtifactsTheirButtonIsHidden) {
  CErfolgsPage page;
  page.Setup(nullptr);
  page.Update();
  EXPECT_FALSE(Control("LOE_Btn_Artefakte")->IsVisible());
  EXPECT_FALSE(Control("LOE_Icn_01")->IsVisible());
  EXPECT_FALSE(Control("LOE_TxtCap_05")->IsVisible());
  EXPECT_FALSE(Control("LOE_Txt_11")->IsVisible());
  // With no hostages the hostage text is the empty marker.
  EXPECT_EQ(Text("LOE_Geiseln_Txt"), Keyed("IDCV_LEER"));
  // A single artifact makes the button visible and its count read "1".
  Player().AddArtifact(3);
  page.Update();
  EXPECT_TRUE(Control("LOE_Btn_Artefakte")->IsVisible());
  EXPECT_EQ(Text("LOE_Txt_11"), u"1");
  page.Close();
}

// --- treasure maps -------------------------------------------------------------------------

TEST_F(LogbookPagesTest, TheMapBeingReadStaysShownWhenANewOneArrives) {
  // Each map letter is dated on its own day, so the page's newest-first order is known.
  auto map = [&](uint32_t day) {
    GetWelt().SetTime(day * CWelt::kTicksPerDay);
    SMapLetterRecord record{{7}, 100, 100, "ID_CHRONICLES_PLAGUE_HDR"};
    return GetLetterHandler().CreateAndGet(record)->GetHandle();
  };
  CSchatzkartenPage page;
  page.Setup(nullptr);
  page.Update();
  EXPECT_FALSE(page.MapView()->IsVisible());
  EXPECT_TRUE(Control("LSP_MapTxt")->IsVisible());
  const CLetterHandle oldest = map(1);
  page.Update();
  EXPECT_TRUE(page.MapView()->IsVisible());
  EXPECT_FALSE(page.NextButton()->IsVisible()) << "one map";
  const CLetterHandle middle = map(2);
  const CLetterHandle newest = map(3);
  page.Update();
  // The oldest map was being read at index 0. Two newer maps push it to index 2, and the index
  // follows it.
  ASSERT_EQ(page.Maps(), (std::vector<CLetterHandle>{newest, middle, oldest}));
  // The map being read stays shown, now the last.
  EXPECT_EQ(page.GetIndex(), 2);
  EXPECT_TRUE(page.PreviousButton()->IsEnabled());
  EXPECT_FALSE(page.NextButton()->IsEnabled());
  // Two steps back reach index 0, where previous is disabled; one step forward reads the middle
  // map.
  ClickOn("LSP_Btn_Dec");
  ClickOn("LSP_Btn_Dec");
  EXPECT_EQ(page.GetIndex(), 0);
  EXPECT_FALSE(page.PreviousButton()->IsEnabled());
  EXPECT_TRUE(page.NextButton()->IsEnabled());
  ClickOn("LSP_Btn_Inc");
  ASSERT_EQ(page.Maps()[size_t(page.GetIndex())], middle);
  // A fourth map pushes the middle one from index 1 to 2, and the shown index moves with it.
  map(4);
  page.Update();
  EXPECT_EQ(page.GetIndex(), 2);
  EXPECT_EQ(page.Maps()[2], middle);
  page.Close();
}

// --- company -------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, TheWealthGraphTurnsToQuartersFromTheFirstSampleAndGoesBelowZero) {
  // With quartering, every sample including the first is divided by four: 400 becomes 100 and
  // 3000000000 becomes 750000000, which is also the maximum.
  const CUnternehmenPage::SGraph large = CUnternehmenPage::MakeGraph({400, 3000000000LL, 100}, true);
  ASSERT_TRUE(large.quartered);
  ASSERT_EQ(large.points.size(), 3u);
  EXPECT_EQ(large.points[0].y, 100);
  EXPECT_EQ(large.points[1].y, 750000000);
  EXPECT_EQ(large.maximum, 750000000);
  // Other figures are never quartered; a debt lowers the axis.
  const CUnternehmenPage::SGraph debt = CUnternehmenPage::MakeGraph({-500, 3000000000LL}, false);
  EXPECT_FALSE(debt.quartered);
  EXPECT_EQ(debt.minimum, -500);
}

TEST_F(LogbookPagesTest, TheCompanyCountsItsTownsAndItsArrowsStopAtTheEnds) {
  // GraphKind is static, so it is reset before and after, and the next test starts on kind 0.
  CUnternehmenPage::GraphKind() = 0;
  Player().GetPlayerData()->TakeStatistics(Player());
  CUnternehmenPage page;
  page.Setup(nullptr);
  page.Update();
  // The player's office stands in one town, so the singular text is shown; the first figure is the
  // warehouse count from the statistics just taken.
  EXPECT_EQ(Text("LOU_inStaedten"), Keyed("IDCV_LOU_IN_EINER_STADT"));
  EXPECT_EQ(Text("LOU_Txt_00"), FormatNumber(Player().GetPlayerData()->GetStatistics().warehouses, true));
  EXPECT_FALSE(page.UpButton()->IsEnabled());
  // Four steps down reach kind 4, the cargo space; there the down arrow is disabled, and at kind 0
  // the up arrow is disabled.
  for (int i = 0; i < 4; ++i) ClickOn("LOU_BtnDown");
  EXPECT_EQ(CUnternehmenPage::GraphKind(), 4);
  EXPECT_EQ(Text("LOU_DiagramCaption"), Keyed("IDCV_LADERAUM"));
  EXPECT_FALSE(page.DownButton()->IsEnabled());
  EXPECT_TRUE(page.UpButton()->IsEnabled());
  page.Close();
  CUnternehmenPage::GraphKind() = 0;
}

// --- production, once more -------------------------------------------------------------------

TEST_F(LogbookPagesTest, SixProblemsShowTheFirstFiveAndABusinessWithoutProblemsIsWellRun) {
  // A wheat business with no problems gives the all-productions-well message.
  Build(player, NGoods::WEIZEN);
  Player().GetPlayerData()->TakeStatistics(Player());
  CProduktionPage page;
  page.Setup(nullptr);
  page.Update();
  EXPECT_EQ(Text("LOP_MsgTxtEx"), Keyed("IDCV_LOP_ALL_PRODUCTIONS_OK"));
  auto* record = new CProductionListEntry;
  // 0x3F sets bits 0 to 5, six problems. Only the first five symbols are shown, so symbol 05 stays
  // hidden.
  record->flags = 0x3F;
  record->town = town;
  ASSERT_TRUE(page.AddEntry(1, record, true, true));
  int shown = 0;
  for (int bit = 0; bit < 6; ++bit) shown += page.FindEntryControl(1, FormatText("LOP_Symbol_%02d", bit))->IsVisible();
  EXPECT_EQ(shown, 5);
  EXPECT_FALSE(page.FindEntryControl(1, "LOP_Symbol_05")->IsVisible());
  page.Close();
}

// --- pirates -------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, APirateWithAnOpenRewardStaysListedAsDestroyedUntilItIsCollected) {
  // The bounties are static sheet data, so they are cleared first. A reward of 300 left open for
  // pirate 5 keeps that pirate listed as destroyed with no date.
  SBalanceSheet& sheet = CAccount::GetSheet();
  sheet.bounties = {};
  sheet.bounties[5] = 300;
  CChronikPiraten page;
  page.Setup(nullptr);
  page.Update();
  ASSERT_EQ(page.Entries().size(), 1u);
  EXPECT_EQ(page.Entries()[0]->id, 5);
  auto text = [&](const char* name) { return static_cast<NPlexa::CTextBox*>(page.FindEntryControl(5, name))->Text(); };
  EXPECT_EQ(text("CHP_OrtTxt"), Keyed("IDCV_CHP_DESTROYED"));
  EXPECT_EQ(text("CHP_DatumTxt"), Keyed("IDCV_NIL_VALUE"));
  EXPECT_EQ(text("CHP_BeuteTxt"), FormatGold(300, false));
  EXPECT_FALSE(Control("CHP_NoEntry_1")->IsVisible());
  // Once the reward is paid, the row goes and the empty-page message and its background appear.
  Player().GetAccount().PayBounty(5);
  page.Update();
  EXPECT_TRUE(page.Entries().empty());
  EXPECT_TRUE(Control("CHP_NoEntry_1")->IsVisible());
  EXPECT_TRUE(Control("CHP_MsgBg")->IsVisible());
  page.Close();
}

// --- towns ---------------------------------------------------------------------------------

TEST_F(LogbookPagesTest, UnknownTownsCountOnlyInTheTotalAndFlagsFollowTheNation) {
  // The new town is left unknown, so only the known town gets a row, while the total counts both
  // populations.
  const CStadtHandle other = world.AddPlotTown(26, 2).GetHandle();
  Town().SetStateBits(NTownState::kKnown);
  CStaedtePage page;
  page.Setup(nullptr);
  page.Update();
  ASSERT_EQ(page.Entries().size(), 1u);
  EXPECT_EQ(page.Entries()[0]->id, int(town.GetValue()));
  EXPECT_EQ(Text("LOS_gesamt"), FormatInhabitants(int32_t(Town().GetPopulation()) + other.Get()->GetPopulation()));
  // Nation 4 maps to the pirate flag file and nation 5 to the user-flag placeholder. A founded
  // town switches to the player's own flag file ending in 0.bmp.
  EXPECT_STREQ(CStaedtePage::NationFlag(4), "images\\interface\\nation_piraten.yor");
  EXPECT_STREQ(CStaedtePage::NationFlag(5), "-userflag-");
  EXPECT_EQ(CStaedtePage::FlagFileOf(other), CStaedtePage::NationFlag(other.Get()->GetNation()));
  other.Get()->SetStateBits(NTownState::kFounded);
  const std::string own = CStaedtePage::FlagFileOf(other);
  EXPECT_EQ(own.substr(own.size() - 5), "0.bmp") << "the player's own flag";
  page.Close();
}

TEST_F(LogbookPagesTest, YearAxesStepOverLongRunsAndLargeValuesAreLabelledInThousands) {
  struct SCase {
    int32_t years, step, lastTick;
  } cases[] = {{2, 1, 1}, {10, 1, 9}, {11, 2, 12}, {25, 3, 27}};
  for (const SCase& c : cases) {
    const CStatisticPage::SYearAxis axis = CStatisticPage::YearAxis(c.years);
    EXPECT_EQ(axis.step, c.step) << c.years;
    EXPECT_EQ(axis.length - 1, c.lastTick) << c.years;
  }
  // A maximum of 10000 is labelled in full as 20000; 10001 switches to thousands, so 20000 shows
  // as 20. With M = 0 the axis goes to NiceCeiling(0), which is 10.
  EXPECT_EQ(CStatisticPage::ValueLabel(4, 20000, 10000), FormatNumber(20000, true));
  EXPECT_EQ(CStatisticPage::ValueLabel(4, 20000, 10001), FormatNumber(20, true));
  EXPECT_EQ(CStatisticPage::ValueLabel(4, CStatisticPage::NiceCeiling(0), 0), u"10") << "M = 0: the axis to 10";
}

TEST_F(LogbookPagesTest, HostagesStandInARowEachWithAName) {
  CWelt& w = GetWelt();
  // A captain table of 8 is installed only when none exists, and only then is it uninstalled at
  // the end.
  const bool installed = !CCaptainHandle::GetTable();
  if (installed) w.Captains().Install<CCaptainTable>(uint16_t{8});
  for (int i = 0; i < 3; ++i) {
    // Each hostage is cleared before it joins the player's captains, so it starts with no leftover
    // data.
    CCaptain* hostage = CCaptainHandle::GetTable()->Insert().Get();
    ASSERT_NE(hostage, nullptr);
    hostage->Clear();
    Player().GetPlayerData()->GetCaptains().Append(hostage->GetHandle());
  }
  CErfolgsPage page;
  page.Setup(nullptr);
  ASSERT_EQ(page.HostageIcons().size(), 3u);
  const NPlexa::CPoint row = Control("LOE_Geiseln")->Pos();
  for (size_t i = 0; i < 3; ++i) {
    // The icons stand on the LOE_Geiseln row, 25 pixels apart, named LOE_Geisel_00 to _02, each
    // with a tooltip. With hostages present the hostage text is empty.
    EXPECT_EQ(page.HostageIcons()[i]->Pos().x, row.x + 25 * int(i)) << i;
    EXPECT_EQ(page.HostageIcons()[i]->Pos().y, row.y) << i;
    EXPECT_EQ(page.HostageIcons()[i]->Name(), FormatText("LOE_Geisel_%02d", int32_t(i))) << "one name each";
    EXPECT_FALSE(page.HostageIcons()[i]->TooltipText().empty()) << i;
  }
  EXPECT_EQ(Text("LOE_Geiseln_Txt"), u"");
  page.Close();
  Player().GetPlayerData()->GetCaptains().Clear();
  if (installed) w.Captains().Uninstall();
}
