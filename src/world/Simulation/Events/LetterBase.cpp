/*
 * Moves letters between a trader's mailbox and the handler's chronicle list. HoldingList finds the
 * current list from m_uPublic and the recipient, and Deliver, Publish, MoveToFront and the
 * destructor all work on that list. Each DeliverFrom function first records the sender as a kind
 * and a value, which GetSenderText later turns into a name, and then goes through Deliver. Save
 * and Load handle the common fields in one fixed order; Load first checks the stream against
 * kSaveBlockSize.
 */
#include "Simulation/Events/LetterBase.h"

#include "Base/Refusals.h"
#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Haendler.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"

namespace {
constexpr uint32_t kNations = 4;

// Puts the first index in bits 8 to 15: first 3 and second 7 give 0x0307, which GetSenderText
// splits again with >> 8 & 0xFF and & 0xFF.
uint32_t NamePair(uint8_t first, uint8_t second) { return uint32_t{first} << 8 | second; }

// A trader record that exists but is not present counts as none, so no letter is delivered to it
// and its mailbox is not treated as a holding list.
CHaendler* PresentTrader(CHaendlerHandle trader) {
  CHaendler* record = trader.Get();
  return record && record->IsPresent() ? record : nullptr;
}
}  // namespace

CLetterBase::~CLetterBase() {
  // Leaving the list keeps it from holding the handle of a deleted letter.
  if (THandleList<CLetterHandle>* list = HoldingList()) list->Remove(m_Self);
}

THandleList<CLetterHandle>* CLetterBase::HoldingList() const {
  // A published letter keeps the recipient it had; it lies in the chronicle all the same.
  if (m_uPublic) {
    LetterHandler* handler = LetterHandler::Current();
    return handler ? &handler->GetChronicle() : nullptr;
  }
  CHaendler* recipient = PresentTrader(m_Recipient);
  return recipient ? &recipient->GetLetters() : nullptr;
}

void CLetterBase::Save(MemStream& stream) const {
  m_Self.MemoryWrite(stream);
  stream.WriteU32(m_uType);
  stream.WriteU8(m_uRead);
  stream.WriteU32(m_uDeliveryTime);
  stream.WriteU32(m_uSourceKind);
  stream.WriteU32(m_uSourceValue);
  stream.WriteU8(m_uPublic);
  m_Recipient.MemoryWrite(stream);
}

void CLetterBase::Load(MemStream& stream, uint32_t) {
  stream.CheckSize(kSaveBlockSize);
  m_Self.MemoryRead(stream);
  m_uType = stream.ReadU32();
  m_uRead = stream.ReadU8();
  m_uDeliveryTime = stream.ReadU32();
  m_uSourceKind = stream.ReadU32();
  m_uSourceValue = stream.ReadU32();
  m_uPublic = stream.ReadU8();
  m_Recipient.MemoryRead(stream);
}

void CLetterBase::GetSenderText(std::u16string& out) const {
  const CNames& names = GetNames();
  switch (m_uSourceKind) {
    // Only town, convoy, captain and nation senders have a case here; characters and traders,
    // which are also stored as pairs, reach default and give an empty sender line.
    case kFromTown: out = names.GetTownName(CStadtHandle(m_uSourceValue)); return;
    case kFromConvoy: out = names.GetText(CNames::kCustomName, m_uSourceValue); return;
    case kFromCaptain:
      out = FormatTextW(u"%s %s", names.GetText(CNames::kFirstName, m_uSourceValue >> 8 & 0xFF),
                        names.GetText(CNames::kSurname, m_uSourceValue & 0xFF));
      return;
    case kFromNation: out = names.GetText(CNames::kNation, m_uSourceValue); return;
    default: out.clear(); return;
  }
}

bool CLetterBase::Deliver(CHaendlerHandle recipient) {
  static CRefusal s_NoRecipient("LetterHandler", "the recipient is no present trader");
  CHaendler* trader = PresentTrader(recipient);
  // On refusal nothing changes: the letter keeps its list, recipient and sender.
  if (!trader) {
    s_NoRecipient.Note([&] {
      return "type " + std::to_string(GetType()) + " to trader " + std::to_string(recipient.GetValue());
    });
    return false;
  }
  // The old list is left first, so redelivering a letter or delivering a published entry moves it.
  // m_uPublic is cleared only afterwards, because HoldingList reads it.
  if (THandleList<CLetterHandle>* list = HoldingList()) list->Remove(m_Self);
  m_uPublic = 0;
  trader->GetLetters().AddFrontUnique(m_Self);
  m_Recipient = recipient;
  // Restarts the mailbox age that PruneMailbox compares with kMailboxTicks.
  m_uDeliveryTime = GetWelt().GetGameTime();
  // Only ordinary letters chime on delivery.
  if (GetCategory() == kCategoryLetter) Chime();
  return true;
}

bool CLetterBase::DeliverFromTown(CStadtHandle town, CHaendlerHandle recipient) {
  // A town that is no longer live gives no sender, and the letter is delivered all the same.
  if (GetWelt().Towns().IsLive(town))
    SetSource(kFromTown, town.GetValue());
  else
    SetSource(kNoSource, 0);
  return Deliver(recipient);
}

bool CLetterBase::DeliverFromConvoy(CConvoyHandle convoy, CHaendlerHandle recipient) {
  const INameConvoys* convoys = GetNameSeams().convoys;
  SConvoyNames names;
  if (!GetWelt().Convoys().IsLive(convoy) || !convoys || !convoys->GetConvoy(convoy, names)) {
    SetSource(kNoSource, 0);
    return Deliver(recipient);
  }
  // A custom-name index inside the table names the convoy; otherwise the convoy's captain becomes
  // the sender.
  if (names.customName < GetNames().GetCount(CNames::kCustomName)) {
    SetSource(kFromConvoy, names.customName);
    return Deliver(recipient);
  }
  return DeliverFromCaptain(names.captain, recipient);
}

bool CLetterBase::DeliverFromCaptain(CCaptainHandle captain, CHaendlerHandle recipient) {
  const INameCaptains* captains = GetNameSeams().captains;
  SCaptainNames names;
  if (captains && captains->GetCaptain(captain, names))
    SetSource(kFromCaptain, NamePair(names.first, names.surname));
  else
    SetSource(kNoSource, 0);
  return Deliver(recipient);
}

bool CLetterBase::DeliverFromNPC(CNPCHandle character, CHaendlerHandle recipient) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  const INameCharacters* characters = GetNameSeams().characters;
  uint8_t first = 0, last = 0;
  if (npcs && npcs->Exists(character) && characters && characters->GetNameIndexes(character, first, last))
    SetSource(kFromCharacter, NamePair(first, last));
  else
    SetSource(kNoSource, 0);
  return Deliver(recipient);
}

bool CLetterBase::DeliverFromNation(uint32_t nation, CHaendlerHandle recipient) {
  // Nations outside 0..3 return false and leave the sender unchanged.
  if (nation >= kNations) return false;
  SetSource(kFromNation, nation);
  return Deliver(recipient);
}

bool CLetterBase::DeliverFromTrader(CHaendlerHandle trader, CHaendlerHandle recipient) {
  if (const CHaendler* sender = trader.Get())
    SetSource(kFromTrader, NamePair(sender->GetFirstNameIndex(), sender->GetLastNameIndex()));
  else
    SetSource(kNoSource, 0);
  return Deliver(recipient);
}

bool CLetterBase::Publish() {
  LetterHandler* handler = LetterHandler::Current();
  if (!handler) return false;
  // A private letter leaves its recipient's mailbox. An entry that is already public is not
  // removed first; AddFrontUnique is relied on not to add it twice.
  if (!m_uPublic)
    if (CHaendler* recipient = PresentTrader(m_Recipient)) recipient->GetLetters().Remove(m_Self);
  handler->GetChronicle().AddFrontUnique(m_Self);
  // Publication drops the sender but keeps m_Recipient, which is why HoldingList checks m_uPublic
  // before the recipient.
  SetSource(kNoSource, 0);
  m_uDeliveryTime = GetWelt().GetGameTime();
  m_uPublic = 1;
  Chime();
  return true;
}

void CLetterBase::MoveToFront() {
  if (THandleList<CLetterHandle>* list = HoldingList()) list->MoveToFront(m_Self);
}

void CLetterBase::Chime() {
  if (!GetOptions().Settings().mailChime) return;
  // Without the game's information there is no game whose days could be counted.
  IWorldGame* game = GetWorldServices().game;
  // The difference is taken unsigned and read as signed, so a start time after now also stays
  // quiet. With 23040 quiet ticks, a letter at start + 23039 is silent and one at start + 23040
  // chimes.
  if (!game || static_cast<int32_t>(GetWelt().GetGameTime() - game->GetStartTime()) < static_cast<int32_t>(kQuietTicks))
    return;
  PlaySfx(SFX_TYP_EREIGNIS_NACHRICHT);
}
