// The records the characters share: a conversation page, a goods request on real convoys and
// trading offices, the amount behind an amount page and the choice behind a choice page.

#include <gtest/gtest.h>

#include <limits>

#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCSelectionList.h"
#include "missions/npc/NPCValueRange.h"
#include "plexa/StringManager.h"
#include "support/ConvoyWorld.h"

namespace {

// The none-selected text depends on the page type. Types 2 and 6 share the convoy text, 3 takes
// the ship text, 4 the store text, and 5, 12 and 1 have none.
TEST(NpcPage, ClearSetTypeAnswersAndSpinFlags) {
  const char texts[] = "ID_CONVOY_SELECT_NONE=No convoy\nID_CONVOY_SHIP_SELECT_NONE=No ship\n"
                       "ID_CONVOY_OFFICE_SELECT_NONE=No store\n";
  NPlexa::g_pStringMgr->Add("npcpage", texts, sizeof texts - 1);
  CNPCDialogData page;
  const struct {
    int32_t type;
    std::u16string none;
  } types[] = {{2, u"No convoy"}, {6, u"No convoy"}, {3, u"No ship"}, {4, u"No store"}, {5, u""}, {12, u""}, {1, u""}};
  for (const auto& t : types) {
    page.SetType(t.type);
    EXPECT_EQ(page.GetNoneSelectedText(), t.none) << t.type;
  }
  NPlexa::g_pStringMgr->Remove("npcpage");

  // GetAnswer returns the answer's flag and writes its text. An index past the answers returns
  // false and writes "ERROR".
  page.AddAnswer(u"Yes", true);
  page.AddAnswer(u"No", false);
  std::u16string text;
  EXPECT_TRUE(page.GetAnswer(0, text));
  EXPECT_EQ(text, u"Yes");
  EXPECT_FALSE(page.GetAnswer(1, text));
  EXPECT_FALSE(page.GetAnswer(2, text));
  EXPECT_EQ(text, u"ERROR");
  // The spin flags start at 1. Here index 0 is turned off, index 1 keeps its 1, and index 2 reads
  // 0; the set at index 7 leaves 0 and 1 as they were.
  page.SetSpinFlag(0, 0);
  page.SetSpinFlag(7, 0);
  EXPECT_EQ(page.GetSpinFlag(0), 0);
  EXPECT_EQ(page.GetSpinFlag(1), 1);
  EXPECT_EQ(page.GetSpinFlag(2), 0);
  page.SetValue(9);
  page.SetVoice("music/voice/x.mp3");
  // The copy is taken before Clear and keeps both answers.
  const CNPCDialogData copy = page;
  EXPECT_EQ(copy.GetAnswerCount(), 2u);
  // Clear resets the type, answers, voice, none text and value, and turns spin flag 0 back to 1.
  page.Clear();
  EXPECT_EQ(page.GetType(), 0);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  EXPECT_TRUE(page.GetVoice().empty() && page.GetNoneSelectedText().empty());
  EXPECT_EQ(page.GetValue(), 0);
  EXPECT_EQ(page.GetSpinFlag(0), 1);
}

TEST(NpcValueRange, StaysBetweenItsLimitsAndTellsTheButtons) {
  CNPCValueRange range;
  CNPCDialogData page;
  // The value is clamped to the minimum 0, and the maximum starts at the 32-bit limit. A maximum
  // of -1 is raised to the minimum, and a step of 0 becomes 1.
  range.SetValue(-5);
  EXPECT_EQ(range.GetValue(), 0);
  EXPECT_EQ(range.GetMaximum(), std::numeric_limits<int32_t>::max());
  range.SetMaximum(-1);
  EXPECT_EQ(range.GetMaximum(), 0);
  EXPECT_EQ(range.GetValue(), 0);
  range.SetStep(0);
  EXPECT_EQ(range.GetStep(), 1);

  range.SetMaximum(10);
  range.SetValue(10);
  range.SetStep(5);
  // From value 10 at maximum 10, a step of 5 cannot rise. WritePage then shows flag 0 (up) as 0
  // and flag 1 (down) as 1.
  range.Increase();
  EXPECT_EQ(range.GetValue(), 10);
  range.WritePage(page);
  EXPECT_EQ(page.GetValue(), 10);
  EXPECT_EQ(page.GetSpinFlag(0), 0);
  EXPECT_EQ(page.GetSpinFlag(1), 1);
  // 10 to 5, 5 to 0, then 0 stays at the minimum, so the down flag becomes 0.
  range.Decrease();
  range.Decrease();
  range.Decrease();
  EXPECT_EQ(range.GetValue(), 0);
  range.WritePage(page);
  EXPECT_EQ(page.GetSpinFlag(1), 0);
  // The minimum follows the maximum and takes the value with it.
  range.SetMinimum(20);
  EXPECT_EQ(range.GetMinimum(), 10);
  EXPECT_EQ(range.GetValue(), 10);
  // Maximum 5 lies below the minimum 10 and is raised to 10.
  range.SetMaximum(5);
  EXPECT_EQ(range.GetMaximum(), 10);
  // Steps that would pass the 32-bit limits stop at them.
  range.Reset();
  range.SetValue(std::numeric_limits<int32_t>::max() - 1);
  range.SetStep(1000);
  // max-1 plus 1000 would overflow a signed 32-bit value, so the sum stops at the limit instead.
  range.Increase();
  EXPECT_EQ(range.GetValue(), std::numeric_limits<int32_t>::max());
}

TEST(NpcSelectionList, MovesRoundInCircles) {
  CNPCSelectionList list;
  CNPCDialogData page;
  // An empty list answers 0. With one entry, either move answers 0 and the current entry stays,
  // and both spin flags are off.
  EXPECT_EQ(list.Current(), 0u);
  EXPECT_EQ(list.SelectNext(), 0u);
  list.Add(7);
  EXPECT_EQ(list.SelectNext(), 0u);
  EXPECT_EQ(list.SelectPrev(), 0u);
  EXPECT_EQ(list.Current(), 7u);
  list.WritePage(page);
  EXPECT_EQ(page.GetValue(), 7);
  EXPECT_EQ(page.GetSpinFlag(0) + page.GetSpinFlag(1), 0);

  list.Add(8);
  list.Add(9);
  // From the first entry, 7, SelectPrev wraps to the last, 9, and SelectNext wraps from 9 back to
  // 7.
  EXPECT_EQ(list.SelectPrev(), 9u);
  EXPECT_EQ(list.SelectNext(), 7u);
  EXPECT_EQ(list.SelectNext(), 8u);
  list.Add(10);  // the first is current again
  EXPECT_EQ(list.Current(), 7u);
  EXPECT_EQ(list.First(), 7u);
  list.WritePage(page);
  // With more than one entry, both spin flags are on.
  EXPECT_EQ(page.GetSpinFlag(0) + page.GetSpinFlag(1), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

class NpcGoods : public ::testing::Test {
 protected:
  CConvoyWorld world;
  const CStadtHandle town = world.AddTown(0).GetHandle();
  const CHaendlerHandle player = world.AddPlayer().GetHandle();
  // The convoy belongs to the player and lies in `town`; `holder` is its handle value, which the
  // request methods take as the holder of the goods.
  CKonvoi& convoy = world.AddTraderConvoy(player, town, {7, 7, 7, 7});
  CKontor& office = *CreateKontor(player, town);
  const uint32_t holder = convoy.GetHandle().GetValue();
};

TEST_F(NpcGoods, TheRequestKeepsFiveListedGoodsAndItsKind) {
  CNPCGoodsTransfer goods;
  // Before a direction is set, AddGoods is ignored.
  goods.AddGoods(1, 10);
  EXPECT_EQ(goods.GetCount(), 0);  // no direction yet
  goods.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  goods.AddGoods(23, 5);
  goods.AddGoods(24, 5);
  // Goods 24 and -1 are refused; a second add of goods 23 keeps the first amount.
  goods.AddGoods(-1, 5);
  goods.AddGoods(23, 9);  // listed: its amount stays
  EXPECT_EQ(goods.GetCount(), 1);
  // Goods 0 to 3 fill the request up to its five entries; goods 4 and 5 no longer fit.
  for (int32_t g = 0; g < 6; ++g) goods.AddGoods(g, 1);
  EXPECT_EQ(goods.GetCount(), 5);
  uint8_t kind = 0;
  int16_t amount = 0;
  bool available = true;
  goods.GetEntry(0, holder, kind, amount, available);
  EXPECT_EQ(kind, 23);
  EXPECT_EQ(amount, 5);
  // An index past the entries reports amount 0 and not available.
  goods.GetEntry(5, holder, kind, amount, available);
  EXPECT_EQ(kind, 20);
  EXPECT_EQ(amount, 0);
  EXPECT_FALSE(available);

  // SetUnlimited with goods 19 leaves the five entries as they are. With goods 18 it replaces them
  // with a single entry of amount -1 and keeps the direction and parameter 4.
  goods.SetUnlimited(19, 4);
  EXPECT_EQ(goods.GetCount(), 5);
  goods.SetUnlimited(18, 4);
  EXPECT_EQ(goods.GetCount(), 1);
  EXPECT_EQ(goods.GetDirection(), CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  EXPECT_EQ(goods.GetParameter(), 4);
  goods.GetEntry(0, holder, kind, amount, available);
  EXPECT_EQ(kind, 18);
  EXPECT_EQ(amount, -1);
  // While the request is unlimited, AddGoods adds nothing.
  goods.AddGoods(2, 3);
  EXPECT_EQ(goods.GetCount(), 1);
  // A negative amount makes a request the player receives.
  CNPCGoodsTransfer offer;
  offer.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  offer.AddGoods(4, 2);
  // After the negative amount the test expects one entry, and the direction turns to the player
  // receiving.
  offer.AddGoods(5, -3);
  EXPECT_EQ(offer.GetCount(), 1);
  EXPECT_EQ(offer.GetDirection(), CNPCGoodsTransfer::TRANSFER_FROM_MARKET);
}

TEST_F(NpcGoods, ConvoysAndOfficesCarryTheRequestOut) {
  // Unlimited: the whole stock of the goods, whatever it is.
  convoy.AddGoods(3, 37);
  CNPCGoodsTransfer all;
  all.SetUnlimited(3, 0);
  EXPECT_TRUE(all.CanTransfer(holder));
  EXPECT_EQ(all.Transfer(holder), 37);
  EXPECT_EQ(convoy.GetGoods(3), 0);
  EXPECT_FALSE(all.CanTransfer(holder));

  // Three goods of 100 the player receives: room for 300 is needed, an office always has it.
  CNPCGoodsTransfer gift;
  gift.SetDirection(CNPCGoodsTransfer::TRANSFER_FROM_MARKET);
  for (int32_t g : {0, 1, 2}) gift.AddGoods(g, 100);
  // Filling the convoy to exactly 300 free units makes the gift fit; one more unit makes it too
  // big.
  const int16_t free = convoy.GetFreeCapacity();
  ASSERT_GE(free, 300);
  convoy.AddGoods(9, free - 300);
  EXPECT_TRUE(gift.CanTransfer(holder));
  convoy.AddGoods(9, 1);
  EXPECT_FALSE(gift.CanTransfer(holder));
  const uint32_t store = office.GetHandle().GetValue();
  EXPECT_TRUE(gift.CanTransfer(store));
  const int16_t before = office.GetUnits(1);
  // The office takes the gift without a room check; the call returns the 300 units in total, 100
  // of which are goods 1.
  EXPECT_EQ(gift.Transfer(store), 300);
  EXPECT_EQ(office.GetUnits(1), before + 100);
  // The sum is taken in 32 bits: two full entries do not wrap round to a load that fits.
  CNPCGoodsTransfer huge;
  huge.SetDirection(CNPCGoodsTransfer::TRANSFER_FROM_MARKET);
  // 32767 + 32767 = 65534 needs 32 bits; held in 16 bits it would wrap to -2 and seem to fit.
  huge.AddGoods(0, 32767);
  huge.AddGoods(1, 32767);
  EXPECT_FALSE(huge.CanTransfer(holder));
  uint8_t kind = 0;
  int16_t amount = 0;
  bool available = true;
  huge.GetEntry(0, holder, kind, amount, available);
  EXPECT_FALSE(available);

  // Delivered goods: each must be there; the office's stock counts for an office.
  CNPCGoodsTransfer order;
  order.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  order.AddGoods(9, 5);
  order.AddGoods(20, 0);
  EXPECT_FALSE(order.CanTransfer(holder));  // arms are no goods a convoy delivers
  order.GetEntry(1, holder, kind, amount, available);
  EXPECT_TRUE(available);  // 0 ≥ 0
  CNPCGoodsTransfer wood;
  wood.SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  wood.AddGoods(9, 5);
  // The convoy still holds goods 9 from the filling above, so it delivers 5. The office's own
  // stock of goods 9 stays 0, because the convoy's delivery does not take from it.
  EXPECT_TRUE(wood.CanTransfer(holder));
  EXPECT_EQ(wood.Transfer(holder), 5);
  EXPECT_EQ(office.GetUnits(9), 0);
  // From the office, its own stock must cover the amount. Once 5 units are added, the delivery
  // succeeds and empties that stock again.
  EXPECT_FALSE(wood.CanTransfer(store));
  office.AddGoodsUnits(9, 5);
  EXPECT_TRUE(wood.CanTransfer(store));
  EXPECT_EQ(wood.Transfer(store), 5);
  EXPECT_EQ(office.GetUnits(9), 0);
  // Neither a convoy nor an office: nothing.
  EXPECT_FALSE(wood.CanTransfer(town.GetValue()));
  EXPECT_EQ(wood.Transfer(town.GetValue()), 0);
  wood.GetEntry(0, town.GetValue(), kind, amount, available);
  EXPECT_FALSE(available);
  // A default request has no entries and cannot be carried out.
  EXPECT_FALSE(CNPCGoodsTransfer().CanTransfer(holder));
}

TEST_F(NpcGoods, TheRecordSavesAndRefusesCountsAndGoodsItCannotHold) {
  CNPCGoodsTransfer goods;
  goods.SetDirection(CNPCGoodsTransfer::TRANSFER_FROM_MARKET);
  goods.AddGoods(22, 8);
  goods.AddGoods(4, 300);
  // Two entries give 29 bytes, with each entry's goods 4 bytes after the previous entry's goods.
  std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { goods.MemoryWrite(s); });
  ASSERT_EQ(saved.size(), 29u);
  // Reads the bytes into a new request and writes it out again, so comparing the result with
  // `saved` shows that everything was read back.
  auto load = [](std::vector<uint8_t> bytes) {
    CNPCGoodsTransfer loaded;
    MemStream in(bytes.data(), bytes.size());
    loaded.MemoryRead(in);
    return MemStream::SaveTwoPass([&](MemStream& s) { loaded.MemoryWrite(s); });
  };
  EXPECT_EQ(load(saved), saved);
  std::vector<uint8_t> damaged = saved;
  // A changed first byte is refused.
  damaged[0] = 6;
  EXPECT_THROW(load(damaged), CLoadExeption);
  damaged = saved;
  // Goods 24, refused by AddGoods as well, is also refused on load.
  damaged[9] = 24;  // the first entry's goods
  EXPECT_THROW(load(damaged), CLoadExeption);
  damaged = saved;
  damaged[9 + 4 * 3] = 200;  // an unused entry's goods are not looked at
  EXPECT_NO_THROW(load(damaged));
  // A section cut short after 20 bytes throws rather than loading partly.
  damaged.resize(20);
  EXPECT_THROW(load(damaged), CLoadExeption);
}

TEST_F(NpcGoods, TheFillersOfferTheConvoysLyingInTheTownThenOfficeOrShips) {
  const CHaendlerHandle rival = world.AddTrader().GetHandle();
  CKonvoi& second = world.AddTraderConvoy(player, town, {3});
  world.AddTraderConvoy(rival, town, {3});
  CNPCSelectionList list;
  // Only the player's convoys lying in `town` are offered, namely the fixture's convoy and
  // `second`; the rival's convoy is not.
  list.FillConvoys(player, town);
  ASSERT_EQ(list.Count(), 2u);
  list.FillConvoysAndOffice(player, town);
  ASSERT_EQ(list.Count(), 3u);
  // The office is added after the convoys, so stepping back from the first entry wraps round to
  // it.
  EXPECT_EQ(list.SelectPrev(), office.GetHandle().GetValue());
  list.FillConvoys(rival, town);
  EXPECT_EQ(list.Count(), 1u);
  // Each fill replaces the earlier contents, so a null town leaves the list empty.
  list.FillConvoys(player, CStadtHandle());
  EXPECT_EQ(list.Count(), 0u);
  (void)second;
}

}  // namespace
