/*
 * Makes character timers that carry a value and a character handle. When due, a timer passes the
 * handle to the one callback set by SetCallback, then ends. Without a callback, Work only ends the
 * timer. The nothrow allocation lets Create report failure as a CException rather than bad_alloc.
 */
#include "Simulation/Events/EventNPC.h"

#include <memory>
#include <new>

#include "kestrand/Exception.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventNPC::kClass, []() -> CEventBase* { return new CEventNPC; });
CEventNPC::Callback g_pfnCallback = nullptr;
}  // namespace

void CEventNPC::SetCallback(Callback callback) { g_pfnCallback = callback; }

void CEventNPC::Create(CEventHandle& out, uint32_t value, CNPCHandle npc, uint32_t dueTime) {
  std::unique_ptr<CEventNPC> event(new (std::nothrow) CEventNPC);
  if (!event) throw CException(0, "Could not create EventNPC");
  event->m_uValue = value;
  event->m_Npc = npc;
  out = event->Schedule(dueTime);
  event.release();
}

void CEventNPC::Save(MemStream& stream) const {
  stream.WriteU32(m_uValue);
  m_Npc.MemoryWrite(stream);
}

void CEventNPC::Load(MemStream& stream, uint32_t) {
  m_uValue = stream.ReadU32();
  m_Npc.MemoryRead(stream);
}

uint32_t CEventNPC::Work() {
  if (g_pfnCallback) g_pfnCallback(m_Npc);
  return 0;
}
