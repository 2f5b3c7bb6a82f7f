/*
 * The common character code: naming, nation, town membership, the save record, the conversation
 * and removal. Both signals are function-local statics built on first use. The town view is one
 * global pointer, checked before every marker refresh. CreateIn runs the shared creation steps and
 * takes the character back out of its town when a later step fails. EndDialog lets the kind react,
 * clears the partner and removes a finished character through Destroy.
 */
#include "missions/npc/NPC.h"

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Names.h"
#include "Simulation/Random.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"

namespace {
INPCTownView* g_pTownView = nullptr;

// An unset handle, as left after a conversation, has no index and so counts as absent.
bool IsPresentTrader(CHaendlerHandle trader) {
  return trader.GetIndex() != NHandle::kNoIndex && GetWelt().Traders().IsLive(trader);
}
}  // namespace

// A function-local static, so every caller gets the same signal object whatever the order of
// static initialisation.
sigc::signal<void(CNPCHandle)>& GetNPCRemovedSignal() {
  static sigc::signal<void(CNPCHandle)> signal;
  return signal;
}

sigc::signal<void(CNPCHandle)>& GetNPCChangedSignal() {
  static sigc::signal<void(CNPCHandle)> signal;
  return signal;
}

void SetNPCTownView(INPCTownView* view) { g_pTownView = view; }
INPCTownView* GetNPCTownView() { return g_pTownView; }

void RefreshNPCMarker(CStadtHandle town, int32_t place) {
  INPCTownView* view = g_pTownView;
  const CStadt* pTown = town.Get();
  if (!view || !pTown || !view->ShowsTown(town)) return;
  switch (place) {
    case CNPC::PLACE_PALACE: view->SetMarker(place, pTown->IsGovernorMarked()); break;
    case CNPC::PLACE_MARKET: view->SetMarker(place, pTown->HasMarkedViceroy()); break;
    case CNPC::PLACE_TAVERN: view->SetMarker(place, pTown->HasMarkedNPC3()); break;
    default: break;  // the church has no marker
  }
}

CNPC::CNPC(CNPCHandle handle, int32_t type) : m_Self(handle), m_pData(std::make_unique<CNPCData>()) {
  m_pData->m_iType = type;
}

CNPC::~CNPC() { m_EventSource.Clear(); }

// The partner is written even though reading discards it, so the record keeps one layout;
// MemoryRead reads back the same fields in this order.
void CNPC::MemoryWrite(MemStream& stream) const {
  const CNPCData& d = *m_pData;
  m_Self.MemoryWrite(stream);
  stream.WriteI32(d.m_iType);
  d.m_Partner.MemoryWrite(stream);
  stream.WriteI32(d.m_iActivity);
  stream.WriteI32(d.m_iDialogState);
  for (uint8_t b : {d.m_uFirstName, d.m_uLastName, d.m_uNation, d.m_uPortrait}) stream.WriteU8(b);
  d.m_Town.MemoryWrite(stream);
  stream.WriteI32(d.m_iSpecialName);
  stream.WriteI32(d.m_iFlags);
  stream.WriteU8(d.m_uAlive);
  m_EventSource.MemoryWrite(stream);
}

void CNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPCData& d = *m_pData;
  m_Self.MemoryRead(stream);
  // The handler chose this kind by the type before the record: a record that says otherwise
  // is not one this kind wrote.
  if (stream.ReadI32() != d.m_iType) throw CLoadExeption(kLoadSource, kLineWrongType);
  // Still read so the stream moves past its bytes; the next line then drops it.
  d.m_Partner.MemoryRead(stream);
  // A conversation never survives a save: the window that held it is gone.
  d.m_Partner = CHaendlerHandle();
  d.m_iActivity = stream.ReadI32();
  d.m_iDialogState = stream.ReadI32();
  d.m_uFirstName = stream.ReadU8();
  d.m_uLastName = stream.ReadU8();
  d.m_uNation = stream.ReadU8();
  d.m_uPortrait = stream.ReadU8();
  d.m_Town.MemoryRead(stream);
  d.m_iSpecialName = stream.ReadI32();
  d.m_iFlags = stream.ReadI32();
  d.m_uAlive = stream.ReadU8();
  m_EventSource.MemoryRead(stream, version);
}

void CNPC::DialogData(CNPCDialogData& page) { page.Clear(); }

// With last name 255 only the first name is given; otherwise the first name, a space and the
// surname.
void CNPC::GetName(std::u16string& out) const {
  const CNames& names = GetNames();
  out = names.GetText(CNames::kFirstName, m_pData->m_uFirstName);
  if (m_pData->m_uLastName == kNoName) return;
  out += u' ';
  out += names.GetText(CNames::kSurname, m_pData->m_uLastName);
}

bool CNPC::SetName(uint8_t first, uint8_t last) {
  m_pData->m_uFirstName = first;
  m_pData->m_uLastName = last;
  return true;
}

bool CNPC::SetNation(uint8_t nation) {
  if (nation > 3) return false;
  m_pData->m_uNation = nation;
  return true;
}

// Uses the nation, so CreateIn sets it first. PickName's 16-bit picks are cut to bytes. A special
// name then replaces the first name with 100 plus the world random modulo 30: a draw of 47 gives
// 100 + 17 = 117.
bool CNPC::Init() {
  uint16_t first = kNoName, last = kNoName;
  const uint8_t random = static_cast<uint8_t>(GetSynchronisation().GetRandom().Next());
  GetNames().PickName(first, last, random, m_pData->m_uNation);
  m_pData->m_uFirstName = static_cast<uint8_t>(first);
  m_pData->m_uLastName = static_cast<uint8_t>(last);
  if (m_pData->m_iSpecialName) m_pData->m_uFirstName = static_cast<uint8_t>(100 + GetWelt().GetRandom().Next() % 30);
  return true;
}

bool CNPC::SetTown(CStadtHandle town) {
  CStadt* target = town.Get();
  if (!target) return true;
  // A move into the same town works: Remove takes the handle out, and AddUnique puts it back.
  if (CStadt* current = m_pData->m_Town.Get(); current && !current->GetNpcs().Remove(m_Self)) return false;
  if (!target->GetNpcs().AddUnique(m_Self)) return false;
  m_pData->m_Town = town;
  return true;
}

void CNPC::Destroy() {
  // Checked first: a refused removal must leave the character as it was.
  if (IsPresentTrader(m_pData->m_Partner)) throw CException(0, "CNPC::Destroy - NPC is talking to someone!");
  // Copied before the signal, because a slot may delete this object.
  const CNPCHandle self = m_Self;
  const CStadtHandle town = m_pData->m_Town;
  const int32_t place = m_pData->m_iActivity;
  if (CStadt* pTown = town.Get()) pTown->GetNpcs().Remove(self);
  GetNPCRemovedSignal().emit(self);
  RefreshNPCMarker(town, place);
  // A slot of the signal may have removed the character already; then the handle names none.
  GetNPCHandler()->RemoveElement(self);
}

// The partner is set before PrepareDialog so that the kind already sees the trader through
// GetTrader.
void CNPC::StartDialog(CHaendlerHandle trader) {
  if (!IsPresentTrader(trader)) throw CException(0, "CNPC::StartDialog - bad trader handle");
  m_pData->m_Partner = trader;
  PrepareDialog();
}

// OnDialogEnd still sees the partner. The partner is cleared before Destroy, because Destroy
// throws while a present trader is set.
void CNPC::EndDialog(CHaendlerHandle) {
  if (m_pData->m_Partner == CHaendlerHandle()) return;
  OnDialogEnd();
  m_pData->m_Partner = CHaendlerHandle();
  if (IsFinished()) Destroy();
}

bool CNPC::CreateIn(CStadtHandle town, int32_t place, int32_t specialName, uint8_t portrait, bool pickName) {
  const CStadt* pTown = town.Get();
  if (!pTown) return false;
  // Nations 0 to 3 are taken from the town; a town nation of 4 or more falls back to its home
  // nation. SetSpecialName and SetNation run before Init, which reads both.
  const uint8_t nation = pTown->GetNation() < 4 ? pTown->GetNation() : pTown->GetHomeNation();
  if (!SetSpecialName(specialName) || !SetNation(nation) || !SetActivity(place) || !SetTown(town)) return false;
  if ((pickName && !Init()) || (portrait != kNoName && !SetPortrait(portrait))) {
    // The create function deletes a character that failed: its town must not keep its handle.
    if (CStadt* listed = town.Get()) listed->GetNpcs().Remove(m_Self);
    return false;
  }
  MarkAlive();
  return true;
}
