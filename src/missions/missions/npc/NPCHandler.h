#pragma once
// The NPC handler: the one table of every character of the world (handle kind 4), whose
// element types are the fifteen kinds. Each kind registers its create and read function at
// static initialisation (RegisterNPCKind); every handler made takes them. The plug-in
// "NPCHandler:Application" connects the characters' services when the program's components
// start, and deletes the handler with every character when they end.

#include <array>
#include <cstdint>
#include <memory>

#include "Simulation/Templates/Handles.h"
#include "missions/npc/NPC.h"

// The parameter block of a new character: the element type, then the kind's values (for most
// kinds first the town; the wife: the governor's character).
struct SNPCCreateRecord : SCreateRecord {
  SNPCCreateRecord(int32_t type, uint32_t first = 0, uint32_t second = 0, uint32_t third = 0) {
    m_iType = type;
    m_auValues = {first, second, third};
  }
  std::array<uint32_t, 3> m_auValues{};
};

class CNPCHandler : public THandler<CNPC, CNPCHandle> {
 public:
  CNPCHandler();
  ~CNPCHandler() override;

  // The chain of used elements, newest first; null at the end. GetNext gives null for a handle
  // of another kind, outside the table or no longer naming the element of its slot.
  CNPC* GetFirst() const { return THandler::GetFirst(); }
  CNPC* GetNext(CNPCHandle npc) const { return GetElement(npc) ? THandler::GetNext(npc) : nullptr; }
};

// Registers a kind with every handler from now on (a type registered twice is rejected).
bool RegisterNPCKind(int32_t type, CNPCHandler::CreateFn create, CNPCHandler::ReadFn read);
// The functions a kind registered; both null for a type no kind registered.
void GetRegisteredNPCKind(int32_t type, CNPCHandler::CreateFn& create, CNPCHandler::ReadFn& read);

// The handler, made on first use; deleted by the plug-in's exit (the next call makes a new one).
CNPCHandler* GetNPCHandler();
void DestroyNPCHandler();

// The read function every kind shares: constructs the kind with the unset handle, reads its
// record and marks it alive.
template <class TKind>
CNPC* ReadNPCKind(MemStream& stream, uint32_t version) {
  auto npc = std::make_unique<TKind>(CNPCHandle());
  npc->MemoryRead(stream, version);
  npc->MarkAlive();
  return npc.release();
}
