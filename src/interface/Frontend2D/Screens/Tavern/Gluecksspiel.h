#pragma once
// The tavern's card game against a pirate: a deck of 32 cards in four suits of eight ranks,
// hands of five, an auction of the tricks each side means to take, trump, five tricks with the
// duty to follow suit, and a pot of twice the stake. The gambling page drives one game and books
// the money; the rules and the pirate's bidding and play are all here. Beside it, each town's
// tavern keeps its net gain from the player over the last days (the house balance), which
// decides whether it still plays with him.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Simulation/Templates/Handles.h"

// One card; cards are pointers into kDeck (null: no card).
struct SKarte {
  int32_t suit;  // 0 to 3
  int32_t rank;  // 0 to 7, 7 the highest
};

inline constexpr int32_t kCardCount = 32;
inline constexpr int32_t kSuitCount = 4;
inline constexpr int32_t kHandSize = 5;

// Suit 0 ranks 0 to 7, then suit 1, and so on: card n is kDeck[n], n = suit * 8 + rank.
extern const std::array<SKarte, kCardCount> kDeck;

inline int32_t CardNumber(const SKarte& card) { return card.suit * 8 + card.rank; }
// The card's animation: "Cv2_Karte" and 4 * rank + 1, 3, 0 or 2 for suit 0, 1, 2 or 3.
std::string CardPictureName(const SKarte& card);
// A card's worth when the sides weigh their suits: its rank, 8 for the highest.
inline int32_t CardPoints(const SKarte& card) { return card.rank == 7 ? 8 : card.rank; }

class CGluecksspiel;
using TKartenHand = std::array<const SKarte*, kHandSize>;

// One side of a game: the human player (side 0) or the pirate (side 1).
class CGluecksspielSpieler {
 public:
  explicit CGluecksspielSpieler(CGluecksspiel* game) : m_game(game) {}

  TKartenHand hand{};
  uint8_t tricks = 0;
  uint8_t bid = 0;
  const SKarte* played = nullptr;

  // The suit this side would name as trump: a suit of three or more cards at once, else the
  // most cards, then the most points, then the higher suit.
  int32_t BestSuit() const;
  // The pirate's bid on its cards, 2 to 5, stored in `bid`.
  void EvaluateBid();
  // The pirate's card for the current trick, stored in `played`.
  void ChooseCard();
  // The hand slot holding the card, -1 when none does.
  int32_t SlotOf(const SKarte* card) const;

 private:
  CGluecksspiel* m_game;
};

class CGluecksspiel {
 public:
  enum : int32_t { kPlayer = 0, kOpponent = 1 };

  CGluecksspiel() = default;
  virtual ~CGluecksspiel() = default;
  CGluecksspiel(const CGluecksspiel&) = delete;
  CGluecksspiel& operator=(const CGluecksspiel&) = delete;

  // Both sides gone, nothing dealt, no pot, no trick played, not finished.
  void Reset();
  // Reset, the generator reseeded with the calendar time in seconds, both sides made and dealt
  // (the player first).
  void NewGame();
  // Five cards not dealt yet for the side, sorted by number, the highest first.
  void DealHand(int32_t side);
  // Resolves the trick both sides have played a card to (nothing when the game has finished or
  // a card is missing).
  void PlayTrick();
  bool Beats(const SKarte& led, const SKarte& answer) const;
  // True when the card may answer the led card from the hand: it follows suit, or the hand
  // holds nothing else of the led suit. Anything may lead.
  static bool MayPlay(const SKarte* card, const TKartenHand& hand, const SKarte* led);

  CGluecksspielSpieler* Side(int32_t side) const { return side == kPlayer ? m_player.get() : m_opponent.get(); }
  CGluecksspielSpieler* Player() const { return m_player.get(); }
  CGluecksspielSpieler* Opponent() const { return m_opponent.get(); }
  // The side whose bid stands: the player only with a strictly higher bid.
  int32_t Declarer() const;

  uint32_t dealt = 0;
  int32_t trump = 0;
  int32_t leader = 0;
  int32_t pot = 0;
  uint8_t trickCount = 0;
  bool finished = false;
  int32_t winner = 0;

  // The card game's own 15-bit generator (the C library's values), so that its reseeding
  // leaves every other user of random numbers alone.
  static int32_t Rand();
  static void Seed(uint32_t seed);
  // Where NewGame takes its seed from: the calendar time in seconds unless a test sets
  // another clock (an empty function restores it).
  static void SetCalendarClock(std::function<uint32_t()> clock);

 private:
  std::unique_ptr<CGluecksspielSpieler> m_player;
  std::unique_ptr<CGluecksspielSpieler> m_opponent;
};

// The house balance of the town's tavern (signed; the town record's recent amount), forgotten
// 768 ticks after its last change; 0 without a town.
int32_t GetTownGamblingBalance(CStadtHandle town);
void AddTownGamblingBalance(CStadtHandle town, int32_t amount);
