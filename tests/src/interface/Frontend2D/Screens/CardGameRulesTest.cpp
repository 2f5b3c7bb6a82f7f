// The tavern card game's rules without a screen: the deal from a seed, the pirate's bid, the
// tricks and when a game ends, following suit, trumping, and the pirate's choice of card.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <vector>

#include "Frontend2D/Screens/Tavern/Gluecksspiel.h"
#include "win/Rand.h"

namespace {
constexpr int32_t N(int32_t suit, int32_t rank) { return suit * 8 + rank; }

TKartenHand Hand(std::initializer_list<int32_t> numbers) {
  TKartenHand hand{};
  size_t slot = 0;
  for (int32_t n : numbers) hand[slot++] = &kDeck[size_t(n)];
  return hand;
}

// A seed whose first draw is odd (or even).
uint32_t SeedWithFirstDraw(bool odd) {
  for (uint32_t seed = 1;; ++seed)
    if (((win::CRand(seed).Next() & 1) != 0) == odd) return seed;
}

class CardGameRules : public ::testing::Test {
 protected:
  void SetUp() override {
    CGluecksspiel::SetCalendarClock([] { return 4711u; });
    game.NewGame();
  }
  void TearDown() override { CGluecksspiel::SetCalendarClock({}); }
  CGluecksspielSpieler& P() { return *game.Player(); }
  CGluecksspielSpieler& O() { return *game.Opponent(); }
  // One trick: both cards put down, then resolved.
  void Trick(int32_t playerCard, int32_t pirateCard) {
    P().played = &kDeck[size_t(playerCard)];
    O().played = &kDeck[size_t(pirateCard)];
    game.PlayTrick();
  }

  CGluecksspiel game;
};
}  // namespace

TEST_F(CardGameRules, TheSameSeedDealsTheSameDisjointSortedHands) {
  std::vector<const SKarte*> first(P().hand.begin(), P().hand.end());
  first.insert(first.end(), O().hand.begin(), O().hand.end());
  CGluecksspiel again;
  again.NewGame();
  std::vector<const SKarte*> second(again.Player()->hand.begin(), again.Player()->hand.end());
  second.insert(second.end(), again.Opponent()->hand.begin(), again.Opponent()->hand.end());
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::popcount(game.dealt), 10);
  for (const TKartenHand* hand : {&P().hand, &O().hand}) {
    for (size_t i = 0; i < hand->size(); ++i) {
      ASSERT_NE((*hand)[i], nullptr);
      if (i > 0) {
        EXPECT_GT(CardNumber(*(*hand)[i - 1]), CardNumber(*(*hand)[i]));
      }
    }
  }
  for (const SKarte* card : P().hand) EXPECT_EQ(O().SlotOf(card), -1) << "a card dealt twice";
  // Another second deals another game.
  CGluecksspiel::SetCalendarClock([] { return 4712u; });
  again.NewGame();
  EXPECT_NE(std::vector<const SKarte*>(again.Player()->hand.begin(), again.Player()->hand.end()),
            std::vector<const SKarte*>(first.begin(), first.begin() + 5));
}

TEST_F(CardGameRules, ThePiratesBidFollowsItsCards) {
  struct SCase {
    const char* what;
    TKartenHand hand;
    int32_t trump;
    uint8_t bid;
  };
  const SCase cases[] = {
      {"five of one suit drop to four", Hand({N(1, 4), N(1, 3), N(1, 2), N(1, 1), N(1, 0)}), 1, 4},
      {"two trumps worth 4 and nothing high: 1, clamped to 2", Hand({N(3, 3), N(3, 1), N(2, 2), N(2, 0), N(1, 4)}), 3, 2},
      {"two fives raise a weak bid by two", Hand({N(3, 2), N(3, 1), N(3, 0), N(1, 5), N(0, 5)}), 3, 4},
      {"a high card and a guarded suit raise it", Hand({N(3, 6), N(3, 4), N(2, 0), N(0, 7), N(0, 1)}), 3, 4},
      {"equal counts and points: the higher suit", Hand({N(2, 3), N(2, 0), N(1, 3), N(1, 0), N(0, 4)}), 2, 2},
  };
  for (const SCase& c : cases) {
    O().hand = c.hand;
    EXPECT_EQ(O().BestSuit(), c.trump) << c.what;
    // A bid that is not exactly 2 before the clamp draws no number.
    CGluecksspiel::Seed(99);
    O().EvaluateBid();
    EXPECT_EQ(O().bid, c.bid) << c.what;
    EXPECT_EQ(CGluecksspiel::Rand(), win::CRand(99).Next()) << c.what;
  }
  // Exactly 2 (two trumps worth 5): an odd draw makes it 3, an even one leaves it.
  O().hand = Hand({N(3, 3), N(3, 2), N(2, 2), N(2, 0), N(1, 4)});
  for (bool odd : {true, false}) {
    CGluecksspiel::Seed(SeedWithFirstDraw(odd));
    O().EvaluateBid();
    EXPECT_EQ(O().bid, odd ? 3 : 2);
  }
}

TEST_F(CardGameRules, TheDeclarerWinsOnceItsBidIsMadeAndLosesOnceItCannotBe) {
  // The player outbid (3 against 2) and takes three tricks with trumps: over after three.
  game.trump = 0;
  P().hand = Hand({N(0, 7), N(0, 6), N(0, 5), N(1, 0), N(2, 0)});
  O().hand = Hand({N(3, 7), N(3, 6), N(2, 7), N(1, 7), N(1, 6)});
  P().bid = 3;
  O().bid = 2;
  Trick(N(0, 7), N(3, 7));
  EXPECT_EQ(game.leader, CGluecksspiel::kPlayer);
  EXPECT_EQ(P().hand[0], nullptr) << "a played card leaves the hand";
  EXPECT_EQ(O().SlotOf(&kDeck[N(3, 7)]), -1);
  Trick(N(0, 6), N(3, 6));
  EXPECT_FALSE(game.finished);
  Trick(N(0, 5), N(2, 7));
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.winner, CGluecksspiel::kPlayer);
  EXPECT_EQ(game.trickCount, 3);
  EXPECT_EQ(P().played, nullptr);
  // A finished game plays no further trick.
  Trick(N(1, 0), N(1, 7));
  EXPECT_EQ(game.trickCount, 3);

  // The pirate bids 4 and loses the first two tricks: with three left it cannot make four.
  game.NewGame();
  game.trump = 1;
  O().hand = Hand({N(0, 1), N(0, 0), N(1, 3), N(1, 2), N(1, 1)});
  P().hand = Hand({N(1, 7), N(1, 6), N(0, 7), N(2, 1), N(2, 0)});
  O().bid = 4;
  P().bid = 3;
  Trick(N(1, 7), N(1, 3));  // the pirate leads low, the player's higher trump takes it
  EXPECT_EQ(game.leader, CGluecksspiel::kPlayer);
  EXPECT_FALSE(game.finished);
  Trick(N(1, 6), N(1, 2));
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.winner, CGluecksspiel::kPlayer);
  EXPECT_EQ(game.trickCount, 2);
}

TEST_F(CardGameRules, TrumpsFollowingSuitAndThePiratesCards) {
  game.trump = 2;
  struct SBeat {
    int32_t led, answer;
    bool beats;
  };
  const SBeat beats[] = {
      {N(2, 3), N(2, 4), true},   // a higher trump takes a led trump
      {N(2, 3), N(2, 1), false},  // a lower one does not
      {N(2, 3), N(0, 7), false},  // nor the highest card of another suit
      {N(0, 7), N(2, 0), true},   // the lowest trump takes a led plain card
      {N(0, 3), N(0, 5), true},   // a higher card of the led suit
      {N(0, 3), N(1, 7), false},  // a third suit never
  };
  for (const SBeat& b : beats) EXPECT_EQ(game.Beats(kDeck[size_t(b.led)], kDeck[size_t(b.answer)]), b.beats) << b.led << " " << b.answer;

  // Following suit: a hand with the led suit must play it; one without may play anything.
  const TKartenHand hand = Hand({N(3, 1), N(0, 4), N(0, 2), N(1, 5), N(2, 6)});
  const SKarte* led = &kDeck[N(0, 6)];
  EXPECT_TRUE(CGluecksspiel::MayPlay(hand[1], hand, led));
  EXPECT_FALSE(CGluecksspiel::MayPlay(hand[4], hand, led)) << "trumping is never allowed while holding the suit";
  EXPECT_FALSE(CGluecksspiel::MayPlay(hand[4], hand, &kDeck[N(1, 0)]));
  EXPECT_TRUE(CGluecksspiel::MayPlay(hand[0], Hand({N(3, 1), N(2, 6)}), led));
  EXPECT_TRUE(CGluecksspiel::MayPlay(hand[0], hand, nullptr)) << "anything may lead";

  // The pirate's answers: the lowest card that beats, else the lowest of the suit, else the
  // lowest trump, else the lowest card (which loses the trick).
  struct SChoice {
    TKartenHand hand;
    int32_t led;
    int32_t chosen;
  };
  const SChoice choices[] = {
      {Hand({N(0, 7), N(0, 5), N(0, 1), N(1, 2), N(2, 3)}), N(0, 4), N(0, 5)},
      {Hand({N(0, 3), N(0, 1), N(1, 2), N(2, 3), N(3, 0)}), N(0, 4), N(0, 1)},
      {Hand({N(0, 3), N(1, 2), N(2, 3), N(2, 0), N(3, 0)}), N(0, 4), N(0, 3)},
      {Hand({N(1, 2), N(2, 5), N(2, 1), N(3, 0), N(3, 6)}), N(0, 4), N(2, 1)},
      {Hand({N(1, 4), N(1, 2), N(3, 6), N(3, 0), N(3, 5)}), N(0, 4), N(3, 0)},
  };
  for (const SChoice& c : choices) {
    O().hand = c.hand;
    P().played = &kDeck[size_t(c.led)];
    O().ChooseCard();
    ASSERT_NE(O().played, nullptr);
    EXPECT_EQ(CardNumber(*O().played), c.chosen);
  }
  // Leading: its highest trump, else its highest card (the first met among equals).
  P().played = nullptr;
  O().hand = Hand({N(3, 6), N(2, 1), N(2, 4), N(1, 7), N(0, 2)});
  O().ChooseCard();
  EXPECT_EQ(CardNumber(*O().played), N(2, 4));
  O().hand = Hand({N(3, 6), N(1, 6), N(0, 2), N(0, 1), N(1, 0)});
  O().ChooseCard();
  EXPECT_EQ(CardNumber(*O().played), N(3, 6));

  // The discard without suit or trump never takes the trick.
  P().hand = Hand({N(0, 4), N(0, 0), N(1, 1), N(1, 0), N(2, 0)});
  O().hand = Hand({N(1, 4), N(1, 2), N(3, 6), N(3, 0), N(3, 5)});
  P().bid = 3;
  O().bid = 2;
  P().played = &kDeck[N(0, 4)];
  O().ChooseCard();
  game.PlayTrick();
  EXPECT_EQ(P().tricks, 1);
  EXPECT_EQ(O().SlotOf(&kDeck[N(3, 0)]), -1);
}

TEST(CardPictures, EachCardHasItsOwnPicture) {
  EXPECT_EQ(CardPictureName(kDeck[N(2, 0)]), "Cv2_Karte00");
  EXPECT_EQ(CardPictureName(kDeck[N(1, 7)]), "Cv2_Karte31");
  std::vector<std::string> names;
  for (const SKarte& card : kDeck) names.push_back(CardPictureName(card));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}
