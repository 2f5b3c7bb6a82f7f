/*
 * Keeps each source's filters in a singly linked list held through a shared_ptr, so TriggerEvent
 * can keep the list alive while handlers run. A removal during a walk only marks the node. The
 * outermost walk frees marked nodes when it ends, while the count drops at once, so GetCount and
 * saves see only live filters. Missions are checked through the registered IMissionCalls.
 * Installing or removing a filter for a mission that is not live throws, and a filter whose
 * mission died is dropped when a trigger reaches it.
 */
#include "Simulation/EventSource.h"

#include "Base/Refusals.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {
// While this is null, no mission counts as live.
IMissionCalls* g_pCalls = nullptr;

bool IsLive(CMissionHandle mission) { return g_pCalls && g_pCalls->IsLive(mission); }
}  // namespace

void SetMissionCalls(IMissionCalls* calls) { g_pCalls = calls; }

CEventSource::CEventSource() : m_pList(std::make_shared<SList>()) {}

CEventSource::~CEventSource() {
  // Marking the list as gone stops a running walk after its current handler. Clear during a walk
  // only marks the nodes, and the walk frees them.
  m_pList->sourceGone = true;
  m_pList->Clear();
}

CEventSource::SList::~SList() {
  // Walking is forced to 0 so that Clear frees every node instead of marking it.
  walking = 0;
  Clear();
}

// Marked nodes are skipped, so a mission whose filter was removed during a walk gets a fresh node
// if it installs again.
CEventSource::CEventFilter* CEventSource::SList::Find(CMissionHandle mission) const {
  for (CEventFilter* n = head; n; n = n->next)
    if (!n->removed && n->mission == mission) return n;
  return nullptr;
}

void CEventSource::SList::Unlink(CEventFilter* node) {
  // The count drops in both branches, so it always counts the unmarked filters only.
  if (walking) {
    // A running walk may stand on this node: mark it and free it when the walk ends.
    node->removed = true;
  } else {
    // Follows the next links to the pointer that holds the node; the node must be in this list.
    CEventFilter** link = &head;
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    delete node;
  }
  --count;
}

void CEventSource::SList::Clear() {
  // During a walk every unmarked node is marked and uncounted, and none is freed.
  if (walking) {
    for (CEventFilter* n = head; n; n = n->next)
      if (!n->removed) {
        n->removed = true;
        --count;
      }
    return;
  }
  while (head) {
    CEventFilter* next = head->next;
    delete head;
    head = next;
  }
  count = 0;
}

// Unlinks and deletes the marked nodes and keeps the others in their order.
void CEventSource::SList::FreeRemoved() {
  CEventFilter** link = &head;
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

uint32_t CEventSource::GetMask(CMissionHandle mission) const {
  const CEventFilter* n = m_pList->Find(mission);
  return n ? n->mask : 0;
}

void CEventSource::InstallEventFilter(uint32_t mask, CMissionHandle mission) {
  if (!IsLive(mission)) throw CException(0, "CEventSource::InstallEventFilter - Bad mission handle");
  SList& list = *m_pList;
  // A second install for the same mission ORs in the new bits: mask 0x3 and then 0x4 gives 0x7.
  if (CEventFilter* n = list.Find(mission)) {
    n->mask |= mask;
    return;
  }
  // New filters go to the front, which makes the walk newest first. The script name is taken now
  // for logging and saving.
  list.head = new CEventFilter{mask, mission, g_pCalls->GetScriptName(mission), list.head, false};
  ++list.count;
}

void CEventSource::UnInstallEventFilter(uint32_t mask, CMissionHandle mission) {
  if (!IsLive(mission)) throw CException(0, "CEventSource::UnInstallEventFilter - Bad mission handle");
  CEventFilter* n = m_pList->Find(mission);
  if (!n) return;
  // A filter stays while bits remain. From 0x7, removing 0x3 leaves 0x4; removing 0x4 then unlinks
  // the filter. A mission with no filter changes nothing.
  n->mask &= ~mask;
  if (n->mask == 0) m_pList->Unlink(n);
}

void CEventSource::TriggerEvent(CMissionEventBase& event) {
  // Held here too: a handler may delete the object this source belongs to (a mission removing
  // the convoy whose event it handles).
  const std::shared_ptr<SList> held = m_pList;
  SList& list = *held;
  // Counts this walk while it runs and frees the marked nodes when the outermost walk ends, even
  // if a handler throws.
  struct Walk {
    SList& list;
    explicit Walk(SList& l) : list(l) { ++list.walking; }
    ~Walk() {
      if (--list.walking == 0) list.FreeRemoved();
    }
  } walk(list);
  // The next node is read only after the handler, which is sound because nodes unlinked during the
  // walk are only marked; sourceGone ends the walk once a handler deleted the owner.
  for (CEventFilter* n = list.head; n && !list.sourceGone; n = n->next) {
    // Skips marked nodes and filters whose mask shares no bit with the event.
    if (n->removed || !event.IsEventAccepted(n->mask)) continue;
    if (!IsLive(n->mission)) {
      // The mission ended without taking its filter away: the filter goes, the game goes on.
      NKestrand::Log().Printf(1, "CEventSource::TriggerEvent - Mission not found ( '%s' )! EventMask: %llx - filter dropped\n",
                              n->scriptName.c_str(), static_cast<unsigned long long>(n->mask));
      // One refusal record serves every call, and each dropped filter notes its script name on it.
      static CRefusal s_NoMission("CEventSource", "a filter's mission is gone");
      s_NoMission.Note(n->scriptName);
      // Inside the walk this only marks the node, so n->next stays usable.
      list.Unlink(n);
      continue;
    }
    g_pCalls->Call(n->mission, event);
  }
}

void CEventSource::Clear() { m_pList->Clear(); }

void CEventSource::HandOver(CEventSource& target) {
  // A hand-over to itself does nothing.
  if (&target == this) return;
  SList& list = *m_pList;
  SList& into = *target.m_pList;
  for (CEventFilter* n = list.head; n;) {
    // The next node is taken before Unlink, which may free n.
    CEventFilter* next = n->next;
    if (!n->removed) {
      if (CEventFilter* there = into.Find(n->mission)) {
        there->mask |= n->mask;
      } else if (into.count < UINT16_MAX) {
        // (The count is saved in 16 bits; one filter a mission keeps it far below.)
        into.head = new CEventFilter{n->mask, n->mission, n->scriptName, into.head, false};
        ++into.count;
      }
      list.Unlink(n);
    }
    n = next;
  }
}

void CEventSource::MemoryWrite(MemStream& stream) const {
  // The count written is the live count and the loop skips marked nodes, so the two agree.
  stream.WriteU16(m_pList->count);
  for (const CEventFilter* n = m_pList->head; n; n = n->next) {
    if (n->removed) continue;
    stream.WriteU32(n->mask);
    n->mission.MemoryWrite(stream);
    stream.WriteString(n->scriptName);
  }
}

void CEventSource::MemoryRead(MemStream& stream, uint32_t) {
  // The version is not used. Missions are not checked here; a filter whose mission is dead goes at
  // the next trigger that reaches it.
  Clear();
  const uint16_t count = stream.ReadU16();
  // Each filter takes at least nine bytes: refuse a count the record cannot hold.
  stream.CheckSize(static_cast<size_t>(count) * 9);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t mask = stream.ReadU32();
    CMissionHandle mission;
    mission.MemoryRead(stream);
    std::string name = stream.ReadString();
    SList& list = *m_pList;
    // Each filter read goes to the front, so the order comes back reversed: a list saved as A, B
    // reads back as B, A. Duplicate missions are not merged.
    list.head = new CEventFilter{mask, mission, std::move(name), list.head, false};
    ++list.count;
  }
}
