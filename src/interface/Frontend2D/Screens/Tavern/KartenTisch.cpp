/*
 * Binds the table's eight slots (five hand slots, then the left, right and single piles at 5, 6
 * and 7) to the pictures and backgrounds of its screen file, and keeps each slot's card beside its
 * picture. SetArrangement decides which pictures and backgrounds are shown. SetCard loads and
 * shows a card's animation. GetCard reports a card only while its picture is visible, so a slot
 * hidden by an arrangement also hides its card from callers.
 */
#include "Frontend2D/Screens/Tavern/KartenTisch.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "plexa/Static.h"

namespace {
// Indexed by slot minus kLeft; each background's name adds "_bg".
constexpr const char* kPileNames[3] = {"KT_Left", "KT_Right", "KT_Single"};

void ShowIf(NPlexa::CDrawable* drawable, bool visible) {
  if (drawable) drawable->Show(visible);
}
}  // namespace

CKartenTisch::CKartenTisch() { ResetControls(); }

CKartenTisch::~CKartenTisch() = default;

void CKartenTisch::Setup(NPlexa::CObject* parent) {
  NPlexa::CDrawable* screen = SetupFromFile(parent, kScreenFile);
  if (!screen) return;
  // Bound below the table's own screen: the names are the table's, whatever else the window
  // holds.
  for (int32_t i = 0; i < kHandSize; ++i) {
    SSlot& slot = m_slots[size_t(i)];
    slot.image = FindChildControl<CStaticEx>(*screen, FormatText("KT_Hand_%02i", i), "CStaticEx");
    slot.background = FindChildControl<NPlexa::CStatic>(*screen, FormatText("KT_Hand_%02i_bg", i), "CStatic");
    // The lambda reads the slot's card when the click comes, so a slot emptied by SetCard emits
    // null.
    slot.image->SignalClicked().connect([this, i] { SignalCardChosen.emit(m_slots[size_t(i)].card); });
  }
  for (int32_t p = 0; p < 3; ++p) {
    SSlot& slot = m_slots[size_t(kLeft + p)];
    slot.image = FindChildControl<CStaticEx>(*screen, kPileNames[p], "CStaticEx");
    slot.background = FindChildControl<NPlexa::CStatic>(*screen, std::string(kPileNames[p]) + "_bg", "CStatic");
  }
  // Slots 0 to 6 start hidden and empty; the single slot's picture is left to SetArrangement,
  // which always hides it.
  for (int32_t i = 0; i < kSingle; ++i) {
    m_slots[size_t(i)].image->Show(false);
    m_slots[size_t(i)].card = nullptr;
  }
}

void CKartenTisch::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CKartenTisch::ResetControls() {
  m_slots = {};
  // kNone makes the next SetArrangement apply even when it repeats the arrangement used before the
  // close.
  m_arrangement = kNone;
  CBaseControl::ResetControls();
}

void CKartenTisch::ObjectGone(NPlexa::CObject* object) {
  for (SSlot& slot : m_slots) {
    Forget(slot.image, object);
    Forget(slot.background, object);
  }
  CBaseControl::ObjectGone(object);
}

void CKartenTisch::SetArrangement(int32_t arrangement) {
  if (arrangement < kHandAndSingleBg || arrangement > kPilesOnly || arrangement == m_arrangement) return;
  m_arrangement = arrangement;
  const bool hand = arrangement != kPilesOnly;
  for (int32_t i = 0; i < kHandSize; ++i) {
    ShowIf(m_slots[size_t(i)].image, hand);
    ShowIf(m_slots[size_t(i)].background, hand);
  }
  const bool piles = arrangement == kPilesOnly;
  // Example: kHandAndPiles (3) shows the hand and the left and right backgrounds, but keeps the
  // pile pictures hidden until SetCard puts a card there; kPilesOnly (4) shows the pile pictures
  // as well.
  const bool pileBackgrounds = piles || arrangement == kHandAndPiles;
  for (int32_t slot : {kLeft, kRight}) {
    ShowIf(m_slots[size_t(slot)].image, piles);
    ShowIf(m_slots[size_t(slot)].background, pileBackgrounds);
  }
  ShowIf(m_slots[kSingle].image, false);
  ShowIf(m_slots[kSingle].background, arrangement == kHandAndSingleBg);
}

void CKartenTisch::SetCard(const SKarte* card, int32_t slot) {
  // A slot without a bound picture stores nothing, so GetCard later reports none for it too.
  if (!InRange(slot) || !m_slots[size_t(slot)].image) return;
  SSlot& s = m_slots[size_t(slot)];
  if (card) s.image->LoadAnimation("scripts\\" + CardPictureName(*card) + ".anim");
  s.image->Show(card != nullptr);
  s.card = card;
}

const SKarte* CKartenTisch::GetCard(int32_t slot) const {
  if (!InRange(slot)) return nullptr;
  const SSlot& s = m_slots[size_t(slot)];
  return s.image && s.image->IsVisible() ? s.card : nullptr;
}

void CKartenTisch::RemoveFromHand(const SKarte* card) {
  for (int32_t i = 0; i < kHandSize; ++i)
    if (m_slots[size_t(i)].card == card) SetCard(nullptr, i);
}

void CKartenTisch::SetAlpha(uint8_t alpha) {
  // Example: alpha 128 gives 0x80FFFFFF; only the pictures change, not the backgrounds.
  const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
  for (SSlot& slot : m_slots)
    if (slot.image) slot.image->SetDrawColor(colour);
}
