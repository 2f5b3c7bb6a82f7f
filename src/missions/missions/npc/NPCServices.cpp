/*
 * One global services object stands behind the world's, towns', names' and save's interfaces, and
 * it reaches every character by handle through the lazily made handler. The plug-in's start calls
 * Connect, which publishes the object to each seam and sets the timer and wedding callbacks. The
 * plug-in's end calls Disconnect and then destroys the handler. Six slots remember the wandering
 * characters by type; they are cleared on disconnect, clear and load, and rebuilt from the table
 * after loading.
 */
#include "missions/npc/NPCServices.h"

#include <ostream>

#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventWedding.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "kestrand/Core.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/WifeNPC.h"

namespace {
CNPCServices g_Services;

// The exit disconnects first, so the seams and callbacks are gone before the handler deletes every
// character.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] {
                                                                      g_Services.Disconnect();
                                                                      DestroyNPCHandler();
                                                                    },
                                                                    "NPCHandler:Application");

// The character's timer fell due: it is called when it still exists.
bool OnTimer(CNPCHandle npc) {
  // The event keeps only the handle; a character removed in the meantime gives null, and the timer
  // is answered false.
  CNPC* character = GetNPCHandler()->GetElement(npc);
  if (!character) return false;
  character->OnNPCEvent();
  return true;
}

CNPCHandle Make(const SNPCCreateRecord& record) { return GetNPCHandler()->TryCreateElement(record); }
}  // namespace

CNPCServices& GetNPCServices() { return g_Services; }

CNPC* CNPCServices::Find(CNPCHandle npc) { return GetNPCHandler()->GetElement(npc); }

void CNPCServices::Connect() {
  // Makes the handler, with its kinds, before any seam can call in.
  GetNPCHandler();
  GetWorldServices().npcs = this;
  // The town seams are a value: they are copied, changed and written back.
  STownSeams seams = GetTownSeams();
  seams.npcs = this;
  SetTownSeams(seams);
  GetNameSeams().characters = this;
  GetSaveParts().npcs = this;
  CEventNPC::SetCallback(&OnTimer);
  CEventWedding::SetMarry(&CWifeNPC::Marry);
}

void CNPCServices::Disconnect() {
  CEventNPC::SetCallback(nullptr);
  CEventWedding::SetMarry(nullptr);
  // Each seam is cleared only while it still names these services, so one connected later is left
  // alone.
  if (GetSaveParts().npcs == this) GetSaveParts().npcs = nullptr;
  if (GetNameSeams().characters == this) GetNameSeams().characters = nullptr;
  STownSeams seams = GetTownSeams();
  if (seams.npcs == this) seams.npcs = nullptr;
  SetTownSeams(seams);
  if (GetWorldServices().npcs == this) GetWorldServices().npcs = nullptr;
  m_Wandering.fill(CNPCHandle());
}

// ---------------------------------------------------------------------------------------
// IWorldNpcs

CNPCHandle CNPCServices::Create(int32_t type, CStadtHandle town) { return Make({type, town.GetValue()}); }

CNPCHandle CNPCServices::CreateCaptain(CStadtHandle town, CCaptainHandle captain) {
  return Make({CNPC::TYPE_CAPTAIN, town.GetValue(), captain.GetValue()});
}

CNPCHandle CNPCServices::CreateGovernorFamily(CNPCHandle governor) {
  // Only a live governor gets a wife; the record carries his handle in place of a town.
  if (!Find(governor)) return CNPCHandle();
  return Make({CNPC::TYPE_WIFE, governor.GetValue()});
}

bool CNPCServices::Exists(CNPCHandle npc) { return Find(npc) != nullptr; }

int32_t CNPCServices::GetType(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character ? character->GetType() : 0;
}

CStadtHandle CNPCServices::GetTown(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character ? character->GetTown() : CStadtHandle();
}

CCaptainHandle CNPCServices::GetCaptain(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character ? character->GetCaptain() : CCaptainHandle();
}

CHaendlerHandle CNPCServices::GetTrader(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character ? character->GetTrader() : CHaendlerHandle();
}

bool CNPCServices::IsEngaged(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character && character->IsEngaged();
}

void CNPCServices::SetTown(CNPCHandle npc, CStadtHandle town) {
  if (CNPC* character = Find(npc)) character->SetTown(town);
}

void CNPCServices::Destroy(CNPCHandle npc) {
  if (CNPC* character = Find(npc)) character->Destroy();
}

void CNPCServices::Dismiss(CNPCHandle npc) {
  CNPC* character = Find(npc);
  if (!character) return;
  // Ending the conversation may already remove a finished character.
  if (const CHaendlerHandle partner = character->GetTrader(); partner != CHaendlerHandle()) character->EndDialog(partner);
  // Destroy looks the handle up again, so a character already removed by the end of the
  // conversation is skipped.
  Destroy(npc);
}

void CNPCServices::Clear() {
  GetNPCHandler()->Clear();
  m_Wandering.fill(CNPCHandle());
}

CNPCHandle CNPCServices::GetWandering(uint8_t type, CStadtHandle town) {
  if (type < kFirstWandering || type > kLastWandering) return CNPCHandle();
  // A town founded during play has no building master.
  if (type == CNPC::TYPE_BMASTER && town->HasState(NTownState::kFounded)) return CNPCHandle();
  // The slot is chosen by type: type 5 uses slot 2.
  CNPCHandle& npc = m_Wandering[type - kFirstWandering];
  // A slot that is unset or stale gets a fresh character; an existing one is reused.
  if (!Find(npc)) npc = Make({type, town.GetValue()});
  CNPC* character = Find(npc);
  if (!character) return CNPCHandle();
  // Every call moves the wandering character to the town asked for.
  character->SetTown(town);
  return npc;
}

bool CNPCServices::AcceptsMarriage(CNPCHandle npc) {
  const CNPC* character = Find(npc);
  return character && character->AcceptsMarriage();
}

// ---------------------------------------------------------------------------------------
// ITownNpcs

uint8_t CNPCServices::GetType(CNPCHandle npc) const {
  const CNPC* character = Find(npc);
  // Narrowed to 8 bits for the towns' view.
  return character ? static_cast<uint8_t>(character->GetType()) : 0;
}

uint8_t CNPCServices::GetKind(CNPCHandle npc) const {
  const CNPC* character = Find(npc);
  return character ? static_cast<uint8_t>(character->GetActivity()) : 0;
}

bool CNPCServices::IsImportant(CNPCHandle npc) const {
  CNPC* character = Find(npc);
  return character && character->IsImportant();
}

CHaendlerHandle CNPCServices::GetClient(CNPCHandle npc) const {
  const CNPC* character = Find(npc);
  return character ? character->GetTrader() : CHaendlerHandle();
}

// ---------------------------------------------------------------------------------------
// INameCharacters

bool CNPCServices::GetNameIndexes(CNPCHandle npc, uint8_t& first, uint8_t& surname) const {
  const CNPC* character = Find(npc);
  if (!character) return false;
  first = character->GetFirstName();
  surname = character->GetLastName();
  return true;
}

// ---------------------------------------------------------------------------------------
// The save

void CNPCServices::Save(MemStream& stream) { GetNPCHandler()->MemoryWrite(stream); }

void CNPCServices::Load(MemStream& stream, uint32_t version) {
  // Cleared first, so no slot keeps a handle from the old table while the new one is read.
  m_Wandering.fill(CNPCHandle());
  GetNPCHandler()->MemoryRead(stream, version);
  RelinkWandering();
}

void CNPCServices::RelinkWandering() {
  m_Wandering.fill(CNPCHandle());
  const CNPCHandler* handler = GetNPCHandler();
  // Each match overwrites its slot, so the element visited last in the chain keeps it.
  for (const CNPC* npc = handler->GetFirst(); npc; npc = handler->GetNext(npc->GetHandle())) {
    const int32_t type = npc->GetType();
    if (type >= kFirstWandering && type <= kLastWandering) m_Wandering[type - kFirstWandering] = npc->GetHandle();
  }
}
