/*
 * Builds each kind of letter from its script or world record, delivers it from a sender chosen by
 * the record, and turns the stored fields back into texts through the string tables. Mission
 * letters keep their own text and header and save them; the map and order letters keep only
 * numbers and handles and build their text each time it is asked for. The functions at the end
 * reach the letters through the current LetterHandler and do nothing, or return false or null,
 * when there is none.
 */
#include "Simulation/Events/MissionLetter.h"

#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Exception.h"

using namespace NLetterText;

namespace {
// Source named in the load exception; kLineKeyPiece is the code thrown when a loaded key piece
// lies outside the nine pieces.
constexpr const char* kSource = "Simulation/Events/MissionLetter";
enum : int32_t { kLineKeyPiece = 1 };
}  // namespace

// ---------------------------------------------------------------------------------------
// The mission scripts' letter

CLetterMission* CLetterMission::Make(CLetterHandle handle, const Record& record) {
  // The record is checked before any letter exists.
  CheckRecord(record);
  auto letter = New(handle);
  letter->m_sText = record.text;
  letter->m_sHeader = record.header;
  letter->m_iCategory = record.category;
  const CHaendlerHandle player = NLetterWorld::Player();
  const uint32_t sender = record.sender;
  IWorldNpcs* npcs = GetWorldServices().npcs;
  // One sender value is read as every handle kind, and the first kind that names a live object
  // wins: convoy, then captain, town, NPC. Only after these is a value of 0 to 3 taken as a
  // nation.
  const CConvoyHandle convoy(sender);
  const CCaptainHandle captain(sender);
  const CStadtHandle town(sender);
  const CNPCHandle npc(sender);
  if (NLetterWorld::Convoy(convoy))
    letter->DeliverFromConvoy(convoy, player);
  else if (NLetterWorld::Captain(captain))
    letter->DeliverFromCaptain(captain, player);
  else if (NLetterWorld::Town(town))
    letter->DeliverFromTown(town, player);
  else if (npcs && NHandle::TypeOf(sender) == CNPCHandle::kType && npcs->Exists(npc))
    letter->DeliverFromNPC(npc, player);
  else if (sender <= 3)
    letter->DeliverFromNation(sender, player);
  else
    Fail("::Create - Invalid letter source!");
  // Ownership passes to the caller only here, once delivery has been done.
  return letter.release();
}

void CLetterMission::SetText(const std::u16string& text) {
  // Moves the letter to the front of its list, so a rewritten entry shows first.
  m_sText = text;
  MoveToFront();
}

void CLetterMission::Save(MemStream& stream) const {
  // Write order (base, text, header, category) must match Load exactly.
  CLetterBase::Save(stream);
  stream.WriteWString(m_sText.c_str());
  stream.WriteWString(m_sHeader.c_str());
  stream.WriteI32(m_iCategory);
}

void CLetterMission::Load(MemStream& stream, uint32_t version) {
  CLetterBase::Load(stream, version);
  m_sText = stream.ReadWString();
  m_sHeader = stream.ReadWString();
  m_iCategory = stream.ReadI32();
}

// ---------------------------------------------------------------------------------------
// Treasure maps and position letters

uint8_t CLetterTreasureMap::DrawKeyPiece(int16_t x, int16_t y) {
  // Near the top of the chart the lower rows would lie off it, near the left the right
  // columns: those pieces cannot hold the treasure.
  uint16_t forbidden = y <= 164 ? 504 : y <= 274 ? 448 : 0;
  // Example: y = 100 and x = 200 give 504 | 292 = 508, leaving only pieces 0 and 1 open.
  forbidden |= x < 165 ? 438 : x < 275 ? 292 : 0;
  // Returns 0 rather than looping forever when no piece is allowed.
  if ((forbidden & kAllPieces) == kAllPieces) return 0;
  CRandom& random = GetWelt().GetRandom();
  // Draws until an allowed piece comes up; this ends only because at least one piece is open.
  for (;;) {
    const uint8_t piece = static_cast<uint8_t>(random.Next() % kPieces);
    if (!(forbidden >> piece & 1)) return piece;
  }
}

CLetterTreasureMap* CLetterTreasureMap::Make(CLetterHandle handle, const Record& record) {
  auto letter = New(handle);
  letter->m_nX = record.x;
  letter->m_nY = record.y;
  // The key piece is drawn before any piece is held, so the next call excludes it.
  letter->m_uKeyPiece = DrawKeyPiece(record.x, record.y);
  letter->AddRandomPiece();
  letter->DeliverFromNation(0, NLetterWorld::Player());
  return letter.release();
}

void CLetterTreasureMap::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_TREASUREMAP_SUBJECT"); }

void CLetterTreasureMap::AddPiece(uint8_t piece) {
  // Pieces 9 and up are ignored.
  if (piece < kPieces) m_uPieces = static_cast<uint16_t>(m_uPieces | 1u << piece);
}

void CLetterTreasureMap::AddRandomPiece() {
  if ((m_uPieces & kAllPieces) == kAllPieces) return;
  // With no piece held, only the key is excluded, so the first piece is never the key. After that,
  // the held pieces are excluded and the key may be drawn.
  const uint16_t excluded = m_uPieces ? m_uPieces : static_cast<uint16_t>(1u << m_uKeyPiece);
  uint8_t candidates[kPieces];
  uint32_t count = 0;
  for (uint8_t piece = 0; piece < kPieces; ++piece)
    if (!(excluded >> piece & 1)) candidates[count++] = piece;
  // Guard for the case where every candidate is excluded.
  if (count == 0) return;
  AddPiece(candidates[GetWelt().GetRandom().Next() % count]);
}

void CLetterTreasureMap::Load(MemStream& stream, uint32_t version) {
  TLetterClass::Load(stream, version);
  // Stray bits above the nine pieces are dropped, and a key piece of 9 or more fails the load.
  m_uPieces &= kAllPieces;
  if (m_uKeyPiece >= kPieces) throw CLoadExeption(kSource, kLineKeyPiece);
}

CLetterScript* CLetterScript::Make(CLetterHandle handle, const Record& record) {
  auto letter = New(handle);
  letter->m_nX = record.x;
  letter->m_nY = record.y;
  letter->m_sKey = record.key;
  // A script letter is delivered without a sender.
  letter->Deliver(NLetterWorld::Player());
  return letter.release();
}

void CLetterScript::GetHeader(std::u16string& out) const { out = Text(m_sKey); }

void CLetterScript::Save(MemStream& stream) const {
  // Fields written as x, y, key; Load reads them back in the same order.
  CLetterBase::Save(stream);
  stream.WriteI16(m_nX);
  stream.WriteI16(m_nY);
  stream.WriteString(m_sKey);
}

void CLetterScript::Load(MemStream& stream, uint32_t version) {
  CLetterBase::Load(stream, version);
  m_nX = stream.ReadI16();
  m_nY = stream.ReadI16();
  m_sKey = stream.ReadString();
}

// ---------------------------------------------------------------------------------------
// Orders

namespace {
std::u16string Outcome(bool done, bool achieved) {
  // Empty while the task is open, so nothing is appended.
  if (!done) return {};
  return Text(achieved ? "ID_MISSION_ACHIEVED" : "ID_MISSION_FAILED");
}
}  // namespace

CLetterAnnexationOrder* CLetterAnnexationOrder::Make(CLetterHandle handle, const Record& record) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  // Null, and no letter, unless the NPC exists and is a viceroy.
  if (!npcs || !npcs->Exists(record.npc) || npcs->GetType(record.npc) != CStadt::kViceroy) return nullptr;
  const CStadtHandle seat = npcs->GetTown(record.npc);
  const CStadt* town = NLetterWorld::Town(seat);
  auto letter = New(handle);
  // 255 when the viceroy's seat is not a known town; the letter is still delivered from that seat.
  letter->m_uOrdering = town ? town->GetNation() : 255;
  letter->m_uTarget = record.target;
  letter->m_uDeadline = record.deadline;
  letter->m_uVariant = record.variant;
  letter->DeliverFromTown(seat, NLetterWorld::Player());
  return letter.release();
}
void CLetterAnnexationOrder::GetText(std::u16string& out) const {
  // Any nonzero variant uses the text without arguments.
  if (m_uVariant)
    out = Text("ID_LETTER_ANNEX_ORDER_00");
  else
    out = Text("ID_LETTER_ANNEX_ORDER_01",
               {Name(CNames::kNation, m_uOrdering), Date(m_uDeadline), Name(CNames::kNation, m_uTarget)});
  // Being read counts as done here, so a read order that was never achieved shows the failure
  // text.
  out += Outcome(IsRead(), m_uSuccess != 0);
}
void CLetterAnnexationOrder::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_ANNEX_ORDER_HDR"); }

CLetterPirateHunt* CLetterPirateHunt::Make(CLetterHandle handle, const Record& record) {
  IShipIslands* islands = GetShipSeams().islands;
  // The island handle's own check.
  if (!islands || !islands->GetHarbour(record.island)) NLetterWorld::FailFetch(record.island);
  auto letter = New(handle);
  letter->m_uPirate = islands->GetPirateNameIndex(record.island);
  const CMapPos pos = islands->GetPosition(record.island);
  // Only the region of the island's position is kept for the text.
  letter->m_uRegion = static_cast<uint8_t>(GetMapPosDescrIdx(pos.x, pos.y).region);
  letter->DeliverFromNation(record.nation, NLetterWorld::Player());
  return letter.release();
}
void CLetterPirateHunt::GetText(std::u16string& out) const {
  out = Text("IDM_GOV_PIRATE_HUNT_TEXT",
             {Name(CNames::kPirateName, m_uPirate), GetNames().GetMapPositionText(m_uRegion, false)});
  // Only success appends an outcome; this order never shows the failure text.
  out += Outcome(m_uSuccess != 0, true);
}
void CLetterPirateHunt::GetHeader(std::u16string& out) const { out = Text("IDM_GOV_PIRATE_HUNT_HDR"); }

CLetterWedding* CLetterWedding::Make(CLetterHandle handle, const Record& record) {
  const CStadt* town = NLetterWorld::Town(record.town);
  auto letter = New(handle);
  uint8_t surname = 255;
  // The bride's first name stays 255 when the town is unknown; the surname is read but not kept.
  if (town) NLetterWorld::CharacterNames(town->GetGovernorFamilyNPC(), letter->m_uBride, surname);
  letter->m_uAmount = record.amount;
  letter->m_uDate = record.date;
  letter->m_Town = record.town;
  letter->DeliverFromTown(record.town, NLetterWorld::Player());
  return letter.release();
}
void CLetterWedding::GetText(std::u16string& out) const {
  out = Text("ID_LETTER_WEDDING_TEXT", {Date(m_uDate), FormatBarrelsInText(m_uAmount),
                                        Name(CNames::kFirstName, m_uBride), TownOf(m_Town)});
  out += Outcome(m_uOutcome != kOpen, m_uOutcome == kAchieved);
}
void CLetterWedding::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_WEDDING_HDR"); }

// ---------------------------------------------------------------------------------------
// The script commands' part

namespace NMissionLetters {
bool DeleteOfType(CLetterHandle letter, std::initializer_list<int32_t> types) {
  LetterHandler* handler = LetterHandler::Current();
  const CLetterBase* element = handler ? handler->GetElement(letter) : nullptr;
  // False when there is no handler or no such letter.
  if (!element) return false;
  for (int32_t type : types) {
    if (element->GetType() != type) continue;
    handler->RemoveElement(letter);
    // Removes the letter on the first type that matches; the remaining types are not checked.
    return true;
  }
  return false;
}

CLetterHandle FindIncompleteMap() {
  LetterHandler* handler = LetterHandler::Current();
  if (!handler) return CLetterHandle();
  // Walks the letters in the handler's order and returns the first map with a piece missing.
  for (CLetterBase* letter = handler->GetFirst(); letter; letter = handler->GetNext(letter->GetHandle())) {
    const auto* map = dynamic_cast<const CLetterTreasureMap*>(letter);
    if (map && !map->IsComplete()) return letter->GetHandle();
  }
  return CLetterHandle();
}

bool Complete(CLetterHandle letter, const std::u16string& outcome) {
  LetterHandler* handler = LetterHandler::Current();
  // Any letter that is not a mission letter, or a missing one, gives false.
  auto* mission = dynamic_cast<CLetterMission*>(handler ? handler->GetElement(letter) : nullptr);
  if (!mission) return false;
  std::u16string text;
  mission->GetText(text);
  // The outcome is a sentence of its own: it starts a line unless the entry's last line or the
  // outcome already leaves room ("...gold.The task is done." read as one word otherwise).
  const auto spaced = [](char16_t c) { return c == u'\n' || c == u' '; };
  // Example: "...gold." and "The task is done." become "...gold.\nThe task is done.", while a text
  // ending in a space is joined as it is.
  if (!text.empty() && !outcome.empty() && !spaced(text.back()) && !spaced(outcome.front())) text += u'\n';
  // SetText moves the letter to the front before it is marked read.
  mission->SetText(text + outcome);
  mission->SetRead(true);
  return true;
}

void ClearChronicles(int32_t type) {
  LetterHandler* handler = LetterHandler::Current();
  if (!handler) return;
  // Works on a copy of the chronicle, so that removing entries does not change the list being
  // walked.
  const std::vector<CLetterHandle> chronicle(handler->GetChronicle().begin(), handler->GetChronicle().end());
  for (CLetterHandle handle : chronicle) {
    const CLetterBase* entry = handler->GetElement(handle);
    if (entry && entry->GetType() == type && entry->GetCategory() == CLetterBase::kCategoryChronicle)
      handler->RemoveElement(handle);
  }
}

const CLetterBase* FindCurrentMission(CHaendlerHandle trader, bool skipLogs) {
  CHaendler* record = trader.Get();
  LetterHandler* handler = LetterHandler::Current();
  if (!record || !handler) return nullptr;
  // Mailbox order decides: the first unread letter that qualifies is returned.
  for (CLetterHandle handle : record->GetLetters()) {
    const CLetterBase* letter = handler->GetElement(handle);
    if (!letter || letter->IsRead()) continue;
    const int32_t category = letter->GetCategory();
    // A hidden log always qualifies, and an order qualifies only when skipLogs is false.
    if (category == CLetterBase::kCategoryHiddenLog || (category == CLetterBase::kCategoryOrder && !skipLogs))
      return letter;
  }
  return nullptr;
}

std::u16string CurrentMissionLine(CHaendlerHandle trader, bool skipLogs) {
  const CLetterBase* letter = FindCurrentMission(trader, skipLogs);
  if (!letter) return Text("IDCV_NO_MSG");
  std::u16string text;
  letter->GetText(text);
  // A hidden log's text is shown bare; an order gets the current-mission prefix.
  return letter->GetCategory() == CLetterBase::kCategoryHiddenLog ? text : Text("IDCV_AKTUELLE_MISSION") + text;
}
}  // namespace NMissionLetters
