#pragma once
// The card table of the tavern's game: the player's hand of up to five cards and three piles
// (left: the pirate's card of the trick; right: the player's; single: the card that names
// trump), shown in one of four arrangements, faded together, and a signal with the hand card
// the mouse went down on. The gambling page decides what a chosen card means.

#include <array>
#include <cstdint>

#include <sigc++/sigc++.h>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Screens/Tavern/Gluecksspiel.h"

class CStaticEx;
namespace NPlexa {
class CStatic;
}

class CKartenTisch : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "KARTEN_TISCH_800x600.screen";
  enum ESlot : int32_t { kLeft = 5, kRight = 6, kSingle = 7, kSlotCount = 8 };
  enum EArrangement : int32_t { kNone = 0, kHandAndSingleBg = 1, kHandOnly = 2, kHandAndPiles = 3, kPilesOnly = 4 };

  CKartenTisch();
  ~CKartenTisch() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override {}
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // 1 to 4; 0, anything else and the current arrangement change nothing.
  void SetArrangement(int32_t arrangement);
  int32_t GetArrangement() const { return m_arrangement; }
  // Shows the card's picture in the slot (hides it without a card) and remembers the card.
  void SetCard(const SKarte* card, int32_t slot);
  // The slot's card while its picture is shown, else none.
  const SKarte* GetCard(int32_t slot) const;
  // Empties every hand slot holding the card.
  void RemoveFromHand(const SKarte* card);
  // Every card picture in white with that alpha.
  void SetAlpha(uint8_t alpha);

  CStaticEx* Image(int32_t slot) const { return InRange(slot) ? m_slots[size_t(slot)].image : nullptr; }
  NPlexa::CStatic* Background(int32_t slot) const { return InRange(slot) ? m_slots[size_t(slot)].background : nullptr; }

  // The card of a hand slot the mouse went down on (none for an empty slot).
  sigc::signal<void(const SKarte*)> SignalCardChosen;

 private:
  struct SSlot {
    CStaticEx* image = nullptr;
    NPlexa::CStatic* background = nullptr;
    const SKarte* card = nullptr;
  };
  static bool InRange(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

  std::array<SSlot, kSlotCount> m_slots{};
  int32_t m_arrangement = kNone;
};
