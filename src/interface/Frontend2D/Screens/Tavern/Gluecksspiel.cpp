/*
 * Runs a two-hand trick-taking card game and keeps a town's gambling balance. NewGame seeds the
 * shared card random source, makes both sides and deals each a sorted hand from a 32-bit mask of
 * dealt card numbers. Each side bids with EvaluateBid and picks a card with ChooseCard, and
 * PlayTrick then settles the trick, removes both played cards and decides when the declarer's bid
 * is won or out of reach.
 */
#include "Frontend2D/Screens/Tavern/Gluecksspiel.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <functional>
#include <utility>

#include "Base/TextFormat.h"
#include "Simulation/Towns/Stadt.h"
#include "win/Rand.h"

namespace {
// Card number n gets n / 8 and n % 8 as its two fields, so all kCardCount numbers give distinct
// cards and a dealt number indexes kDeck directly.
constexpr std::array<SKarte, kCardCount> MakeDeck() {
  std::array<SKarte, kCardCount> deck{};
  for (int32_t n = 0; n < kCardCount; ++n) deck[size_t(n)] = SKarte{n / 8, n % 8};
  return deck;
}

// Seeded from the calendar clock at each deal: what a game before drew from it does not matter.
win::CRand& CardRandom() {
  static win::CRand random;
  return random;
}

// An empty function means NewGame seeds from std::time instead.
std::function<uint32_t()>& CalendarClock() {
  static std::function<uint32_t()> clock;
  return clock;
}

// The first card of the lowest (or highest) rank among those the filter lets through; among
// equal ranks the one met first in the hand.
template <class F>
const SKarte* Pick(const TKartenHand& hand, bool highest, F accept) {
  const SKarte* best = nullptr;
  for (const SKarte* card : hand) {
    if (!card || !accept(*card)) continue;
    if (!best || (highest ? card->rank > best->rank : card->rank < best->rank)) best = card;
  }
  return best;
}
}  // namespace

const std::array<SKarte, kCardCount> kDeck = MakeDeck();

std::string CardPictureName(const SKarte& card) {
  static constexpr int32_t kSuitOffset[kSuitCount] = {1, 3, 0, 2};
  // The picture number is four times the rank plus the suit's offset: rank 2 in suit 0 gives 9, so
  // "Cv2_Karte09".
  return FormatText("Cv2_Karte%02d", 4 * card.rank + kSuitOffset[card.suit & 3]);
}

// --- one side ----------------------------------------------------------------------------------

int32_t CGluecksspielSpieler::SlotOf(const SKarte* card) const {
  // Gives -1 for a null card and for one not in this hand.
  if (!card) return -1;
  for (int32_t slot = 0; slot < kHandSize; ++slot)
    if (hand[size_t(slot)] == card) return slot;
  return -1;
}

int32_t CGluecksspielSpieler::BestSuit() const {
  int32_t best = -1, bestCount = 0, bestPoints = 0;
  // Suits are scanned from the highest down, so the highest suit holding three or more cards wins
  // outright. Below that, more cards wins, then more points, and a full tie keeps the higher suit
  // met first.
  for (int32_t suit = kSuitCount - 1; suit >= 0; --suit) {
    int32_t count = 0, points = 0;
    for (const SKarte* card : hand)
      if (card && card->suit == suit) {
        ++count;
        points += CardPoints(*card);
      }
    if (count >= 3) return suit;
    if (count > bestCount || (count == bestCount && count > 0 && points > bestPoints)) {
      best = suit;
      bestCount = count;
      bestPoints = points;
    }
  }
  // An empty hand names no suit of its own; the highest stands in.
  return best < 0 ? kSuitCount - 1 : best;
}

void CGluecksspielSpieler::EvaluateBid() {
  const int32_t trumpSuit = BestSuit();
  int32_t value = 0, points = 0, fives = 0, high = 0;
  int32_t low[kSuitCount] = {};
  bool strong[kSuitCount] = {};
  // Trump cards add one each to the value. The other cards count fives, ranks of 6 and up, and per
  // suit the low cards (below 5) and whether a card of 5 or up guards them.
  for (const SKarte* card : hand) {
    if (!card) continue;
    if (card->suit == trumpSuit) {
      ++value;
      points += CardPoints(*card);
      continue;
    }
    fives += card->rank == 5 ? 1 : 0;
    high += card->rank >= 6 ? 1 : 0;
    if (card->rank < 5)
      ++low[card->suit & 3];
    else
      strong[card->suit & 3] = true;
  }
  int32_t guarded = 0;
  for (int32_t suit = 0; suit < kSuitCount; ++suit)
    if (strong[suit]) guarded += low[suit];
  // Weak trump holdings lose one. For example, 3 trumps worth 8 points fall to 2, one high card
  // raises that to 3 and a guarded low card to 4, so the bid is 4.
  if (!((value == 2 && points >= 5) || (value == 3 && points >= 12) || (value == 4 && points >= 7))) --value;
  if (value < 3 && fives == 2) value += 2;
  if (value < 4 && fives == 1) value += 1;
  if (value < 4) value += high;
  if (value < 4 && guarded > 0) value += 1;
  // A value of exactly 2 becomes 3 on a coin flip, and the clamp keeps every bid between 2 and 5.
  if (value == 2 && (CGluecksspiel::Rand() & 1) != 0) value = 3;
  bid = uint8_t(std::clamp(value, 2, 5));
}

void CGluecksspielSpieler::ChooseCard() {
  const int32_t trumpSuit = m_game ? m_game->trump : 0;
  // The card the other side has already played counts as led. Without one this side leads.
  const CGluecksspielSpieler* other = m_game ? m_game->Side(m_game->Player() == this ? 1 : 0) : nullptr;
  const SKarte* led = other ? other->played : nullptr;
  const auto any = [](const SKarte&) { return true; };
  const auto trumps = [&](const SKarte& c) { return c.suit == trumpSuit; };
  const SKarte* card = nullptr;
  if (led) {
    const auto follows = [&](const SKarte& c) { return c.suit == led->suit; };
    int32_t count = 0;
    for (const SKarte* c : hand) count += c && follows(*c) ? 1 : 0;
    // A side that cannot follow suit ruffs with its lowest trump, or else throws its lowest card.
    // One that can follow plays the lowest card that outranks the led card, or else its lowest
    // card of that suit.
    if (count == 0) {
      card = Pick(hand, false, trumps);
      if (!card) card = Pick(hand, false, any);
    } else {
      card = Pick(hand, false, [&](const SKarte& c) { return follows(c) && c.rank > led->rank; });
      if (!card) card = Pick(hand, false, follows);
    }
  } else {
    // The leader plays its highest trump, or its highest card if it holds no trump.
    card = Pick(hand, true, trumps);
    if (!card) card = Pick(hand, true, any);
  }
  played = card;
}

// --- the game ----------------------------------------------------------------------------------

int32_t CGluecksspiel::Rand() { return CardRandom().Next(); }

void CGluecksspiel::Seed(uint32_t seed) { CardRandom().Seed(seed); }

void CGluecksspiel::SetCalendarClock(std::function<uint32_t()> clock) { CalendarClock() = std::move(clock); }

void CGluecksspiel::Reset() {
  m_player.reset();
  m_opponent.reset();
  dealt = 0;
  pot = 0;
  trickCount = 0;
  finished = false;
}

void CGluecksspiel::NewGame() {
  Reset();
  const std::function<uint32_t()>& clock = CalendarClock();
  // A fresh seed each game makes deals depend only on the clock, not on earlier draws.
  Seed(clock ? clock() : uint32_t(std::time(nullptr)));
  m_player = std::make_unique<CGluecksspielSpieler>(this);
  m_opponent = std::make_unique<CGluecksspielSpieler>(this);
  // Reset leaves trump, leader and winner as they were, so they are zeroed here before dealing.
  trump = leader = winner = 0;
  DealHand(kPlayer);
  DealHand(kOpponent);
}

void CGluecksspiel::DealHand(int32_t side) {
  CGluecksspielSpieler* target = Side(side);
  if (!target) return;
  // Ten cards of 32 leave room: the draw always ends.
  if (std::popcount(dealt) > kCardCount - kHandSize) return;
  std::array<int32_t, kHandSize> numbers{};
  for (int32_t& number : numbers) {
    int32_t n = 0;
    // Rejection sampling: a number already set in dealt is drawn again.
    do n = Rand() & 31;
    while ((dealt >> n & 1u) != 0);
    dealt |= 1u << n;
    number = n;
  }
  // Sorted descending, so slot 0 holds the highest card number.
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  for (size_t slot = 0; slot < numbers.size(); ++slot) target->hand[slot] = &kDeck[size_t(numbers[slot])];
}

int32_t CGluecksspiel::Declarer() const {
  // The player declares only with a strictly higher bid. Ties, and a missing side, make the
  // opponent declarer.
  return m_player && m_opponent && m_player->bid > m_opponent->bid ? kPlayer : kOpponent;
}

bool CGluecksspiel::Beats(const SKarte& led, const SKarte& answer) const {
  // Against a trump lead only a higher trump wins. Against any other lead any trump or a higher
  // card of the led suit wins.
  if (led.suit == trump) return answer.suit == trump && answer.rank > led.rank;
  return answer.suit == trump || (answer.suit == led.suit && answer.rank > led.rank);
}

bool CGluecksspiel::MayPlay(const SKarte* card, const TKartenHand& hand, const SKarte* led) {
  // A null card may never be played. Any card may be played with nothing led, and a card of the
  // led suit always may. Any other card is allowed only when no other card in the hand follows
  // suit.
  if (!card || !led || card->suit == led->suit) return card != nullptr;
  for (const SKarte* other : hand)
    if (other && other != card && other->suit == led->suit) return false;
  return true;
}

void CGluecksspiel::PlayTrick() {
  if (finished || !m_player || !m_opponent || !m_player->played || !m_opponent->played) return;
  ++trickCount;
  const int32_t declarer = Declarer();
  // The declarer leads the first trick, and afterwards the winner of each trick leads the next.
  if (trickCount == 1) leader = declarer;
  CGluecksspielSpieler* lead = Side(leader);
  CGluecksspielSpieler* answer = Side(1 - leader);
  if (Beats(*lead->played, *answer->played)) {
    ++answer->tricks;
    leader = 1 - leader;
  } else {
    ++lead->tricks;
  }
  const CGluecksspielSpieler* d = Side(declarer);
  const int32_t need = int32_t(d->bid) - int32_t(d->tricks);
  // The game also ends early once the bid is reached or can no longer be reached. With a bid of 4,
  // one trick won and two tricks left, need is 3, which exceeds 2, so the declarer loses.
  if (trickCount >= kHandSize || need <= 0 || need > kHandSize - trickCount) {
    finished = true;
    winner = d->tricks >= d->bid ? declarer : 1 - declarer;
  }
  // Both played cards leave their hands, which keeps played null until the sides choose again.
  for (CGluecksspielSpieler* side : {m_player.get(), m_opponent.get()}) {
    const int32_t slot = side->SlotOf(side->played);
    if (slot >= 0) side->hand[size_t(slot)] = nullptr;
    side->played = nullptr;
  }
}

// --- the house balance -------------------------------------------------------------------------

int32_t GetTownGamblingBalance(CStadtHandle town) {
  CStadt* t = town.Get();
  // A missing town reads as 0. The stored unsigned amount is read back as signed.
  return t ? static_cast<int32_t>(t->GetRecentAmount()) : 0;
}

void AddTownGamblingBalance(CStadtHandle town, int32_t amount) {
  // Added as the record keeps it, modulo 2^32: a damaged balance wraps instead of overflowing.
  if (CStadt* t = town.Get()) t->AddRecentAmount(static_cast<uint32_t>(amount));
}
