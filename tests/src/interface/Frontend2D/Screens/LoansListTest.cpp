// The loans list of the balance page on its own screen over the world's scheduled loans: one
// line per loan in the order first seen, the creditor's sign and town, the pay day, and the sum
// as the player sees it.

#include "Base/DateText.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventSystem.h"
#include "TownPagesFixture.h"

namespace {
class LoansListTest : public TownPagesTest {
 protected:
  void TearDown() override {
    list.Close();
    TownPagesTest::TearDown();
  }
  // A loan in the town: lent by the creditor to the debtor (unset: the town's own party), due in
  // the days given.
  CEventHandle Loan(CHaendlerHandle creditor, CHaendlerHandle debtor, int32_t amount, uint32_t days) {
    LoanOffer offer;
    offer.town = town;
    offer.creditor = creditor;
    offer.debtor = debtor;
    offer.amount = amount;
    offer.repayment = amount;
    offer.termDays = uint16_t(days);
    return CEventLoan::Schedule(offer, GetWelt().GetGameTime() + days * CWelt::kTicksPerDay);
  }
  std::u16string Line(const CScrollListEntry* entry, const char* control) {
    const auto* box = dynamic_cast<NPlexa::CTextBox*>(list.FindEntryControl(entry->id, control));
    return box ? box->Text() : u"(missing)";
  }
  const CBilanzKredite::SLine* LineOf(size_t i) const { return static_cast<const CBilanzKredite::SLine*>(list.Entries()[i]); }

  CBilanzKredite list;
};
}  // namespace

TEST_F(LoansListTest, WithoutLoansTheListIsEmptyAndTheTotalZero) {
  list.Setup(nullptr);
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_EQ(list.GetTotal(), 0);
}

TEST_F(LoansListTest, ALoanThePlayerOwesCountsAgainstHimOneHeGaveForHim) {
  const CEventHandle borrowed = Loan(CHaendlerHandle(), player, 1000, 10);
  const CEventHandle lent = Loan(player, CHaendlerHandle(), 400, 20);
  list.Setup(nullptr);
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(LineOf(0)->loan, borrowed);
  EXPECT_EQ(LineOf(1)->loan, lent);
  EXPECT_EQ(list.GetTotal(), -600);
  const TextCache& cache = GetTextCache();
  const std::u16string name = TownName(town);
  EXPECT_EQ(Line(LineOf(0), "LOB_Kreditwert"), FormatNumber(1000, true));
  EXPECT_EQ(Line(LineOf(0), "LOB_Kreditgeber"), Keyed("IDCV_LOB_GELDGEBER", {cache.symbols[INTEXT_MINUS], name}));
  EXPECT_EQ(Line(LineOf(1), "LOB_Kreditgeber"), Keyed("IDCV_LOB_GELDGEBER", {cache.symbols[INTEXT_PLUS], name}));
  EXPECT_EQ(Line(LineOf(1), "LOB_Zahltag"), DateTextShort(CWelt::CalcDate(GetWelt().GetGameTime() + 20 * CWelt::kTicksPerDay)));
}

TEST_F(LoansListTest, ADueLoanLeavesAndANewOneIsAppended) {
  Loan(player, CHaendlerHandle(), 1000, 1);
  const CEventHandle later = Loan(CHaendlerHandle(), player, 400, 30);
  list.Setup(nullptr);
  ASSERT_EQ(list.Entries().size(), 2u);
  // A day on the first falls due and is paid back.
  GetWelt().SetTime(GetWelt().GetGameTime() + 2 * CWelt::kTicksPerDay);
  GetEventSystem().RunDue(GetWelt().GetGameTime());
  const CEventHandle fresh = Loan(player, CHaendlerHandle(), 250, 5);
  list.Update();
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(LineOf(0)->loan, later);
  EXPECT_EQ(LineOf(1)->loan, fresh);
  EXPECT_EQ(list.GetTotal(), 250 - 400);
  // The lines stand one below the other.
  EXPECT_LT(LineOf(0)->drawable->Pos().y, LineOf(1)->drawable->Pos().y);
}
