/*
 * Keeps one event filter per live mission in a singly linked list, new filters at the head; each
 * holds an OR of event masks and the script name for logging. TriggerEvent hands an event to every
 * mission whose mask accepts it, through the IMissionCalls set by SetMissionCalls. A removal
 * during a walk only marks the node, and the outermost walk frees marked nodes when it ends.
 * m_uCount counts only unmarked nodes, which is what MemoryWrite saves.
 */
#include "missions/EventSource.h"

#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/events/MissionEvent.h"

namespace {
IMissionCalls* g_pCalls = nullptr;

// With no calls set every handle counts as dead, so installing throws.
bool IsLive(CMissionHandle mission) { return g_pCalls && g_pCalls->IsLive(mission); }
}  // namespace

void SetMissionCalls(IMissionCalls* calls) { g_pCalls = calls; }

CEventSource::CEventFilter* CEventSource::Find(CMissionHandle mission) const {
  // Marked nodes are skipped, so reinstalling during a walk makes a fresh node.
  for (CEventFilter* n = m_pHead; n; n = n->next)
    if (!n->removed && n->mission == mission) return n;
  return nullptr;
}

uint32_t CEventSource::GetMask(CMissionHandle mission) const {
  const CEventFilter* n = Find(mission);
  return n ? n->mask : 0;
}

void CEventSource::InstallEventFilter(uint32_t mask, CMissionHandle mission) {
  if (!IsLive(mission)) throw CException(0, "CEventSource::InstallEventFilter - Bad mission handle");
  if (CEventFilter* n = Find(mission)) {
    // Repeated installs merge: 0x2 then 0x4 leave 0x6.
    n->mask |= mask;
    return;
  }
  // A filter added at the head during a walk lies behind the walk's position and misses the
  // current event.
  m_pHead = new CEventFilter{mask, mission, g_pCalls->GetScriptName(mission), m_pHead, false};
  ++m_uCount;
}

void CEventSource::UnInstallEventFilter(uint32_t mask, CMissionHandle mission) {
  if (!IsLive(mission)) throw CException(0, "CEventSource::UnInstallEventFilter - Bad mission handle");
  CEventFilter* n = Find(mission);
  if (!n) return;
  n->mask &= ~mask;
  // Only an empty mask drops the filter: 0x6 less 0x2 keeps 0x4.
  if (n->mask == 0) Unlink(n);
}

void CEventSource::Unlink(CEventFilter* node) {
  if (m_iWalking) {
    // A running walk may stand on this node: mark it and free it when the walk ends.
    node->removed = true;
  } else {
    CEventFilter** link = &m_pHead;
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    delete node;
  }
  // Counted down even when only marked, so m_uCount matches what MemoryWrite saves.
  --m_uCount;
}

void CEventSource::TriggerEvent(CMissionEvent& event) {
  struct Walk {
    CEventSource& source;
    explicit Walk(CEventSource& s) : source(s) { ++source.m_iWalking; }
    ~Walk() {
      // Nested walks, such as a Call that triggers another event, leave the sweep to the outermost
      // one. The destructor also runs when a Call throws.
      if (--source.m_iWalking) return;
      CEventFilter** link = &source.m_pHead;
      while (*link) {
        if ((*link)->removed) {
          CEventFilter* dead = *link;
          *link = dead->next;
          delete dead;
        } else {
          link = &(*link)->next;
        }
      }
    }
  } walk(*this);
  for (CEventFilter* n = m_pHead; n; n = n->next) {
    if (n->removed || !event.IsEventAccepted(n->mask)) continue;
    if (!IsLive(n->mission)) {
      // The mission ended without taking its filter away: the filter goes, the game goes on.
      NKestrand::Log().Printf(1, "CEventSource::TriggerEvent - Mission not found ( '%s' )! EventMask: %llx - filter dropped\n",
                              n->scriptName.c_str(), static_cast<unsigned long long>(n->mask));
      // During the walk Unlink only marks n, so n->next still leads on.
      Unlink(n);
      continue;
    }
    g_pCalls->Call(n->mission, event);
  }
}

void CEventSource::Clear() {
  if (m_iWalking) {
    for (CEventFilter* n = m_pHead; n; n = n->next)
      if (!n->removed) {
        n->removed = true;
        --m_uCount;
      }
    return;
  }
  while (m_pHead) {
    CEventFilter* next = m_pHead->next;
    delete m_pHead;
    m_pHead = next;
  }
  m_uCount = 0;
}

void CEventSource::MemoryWrite(MemStream& stream) const {
  stream.WriteU16(m_uCount);
  for (const CEventFilter* n = m_pHead; n; n = n->next) {
    if (n->removed) continue;
    stream.WriteU32(n->mask);
    n->mission.MemoryWrite(stream);
    stream.WriteString(n->scriptName);
  }
}

void CEventSource::MemoryRead(MemStream& stream, uint32_t) {
  Clear();
  const uint16_t count = stream.ReadU16();
  // Each filter takes at least nine bytes: refuse a count the record cannot hold.
  stream.CheckSize(static_cast<size_t>(count) * 9);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t mask = stream.ReadU32();
    CMissionHandle mission;
    mission.MemoryRead(stream);
    std::string name = stream.ReadString();
    // Head insertion rebuilds the list in the reverse of the written order.
    m_pHead = new CEventFilter{mask, mission, std::move(name), m_pHead, false};
    ++m_uCount;
  }
}
