/*
 * Keeps one real-time event queue, made on first use by GetRTEventSystem and reset by the second
 * callback given to the core's delayed initialization. Add keeps m_Entries sorted with the latest
 * due time at the front, so RunDue only ever takes from the back and GetWaiting walks the list
 * backwards to report the firing order. Every time is in whole seconds of play time read from the
 * synchronisation object.
 */
#include "Simulation/RTEventSystem.h"

#include <algorithm>
#include <ostream>

#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"

namespace {
std::unique_ptr<RTEventSystem>& Instance() {
  static std::unique_ptr<RTEventSystem> instance;
  return instance;
}

// The first callback does nothing; the second destroys the queue, so every waiting element is
// deleted unfired, and a later GetRTEventSystem makes a new empty queue.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) {},
                                                                    [] { Instance().reset(); },
                                                                    "RTEventSystem:Application");

int32_t NowSeconds() { return static_cast<int32_t>(GetSynchronisation().GetPlayTimeSeconds()); }
}  // namespace

RTEventSystem& GetRTEventSystem() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<RTEventSystem>();
  return *instance;
}

void RTEventSystem::Add(CRTEventElement* element, int32_t delaySeconds) {
  if (!element) return;
  std::unique_ptr<CRTEventElement> owned(element);
  // Added in unsigned so that a sum past INT32_MAX wraps instead of overflowing a signed int; now
  // 100 and delay 30 give due 130.
  const auto due = static_cast<int32_t>(static_cast<uint32_t>(NowSeconds()) + static_cast<uint32_t>(delaySeconds));
  auto it = m_Entries.begin();
  while (it != m_Entries.end() && it->due > due) ++it;
  m_Entries.insert(it, SEntry{due, std::move(owned)});
}

void RTEventSystem::RunDue() {
  const int32_t now = NowSeconds();
  while (!m_Entries.empty() && m_Entries.back().due <= now) {
    // Taken out before it fires, so that an element that adds elements or clears the queue
    // from its Fire changes only what is still waiting.
    std::unique_ptr<CRTEventElement> element = std::move(m_Entries.back().element);
    m_Entries.pop_back();
    element->Fire();
  }
}

std::vector<std::pair<int32_t, const CRTEventElement*>> RTEventSystem::GetWaiting() const {
  const int32_t now = NowSeconds();
  std::vector<std::pair<int32_t, const CRTEventElement*>> waiting;
  waiting.reserve(m_Entries.size());
  for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
    // Wrap-around difference in unsigned; a due time already passed comes out negative and max
    // turns it into 0.
    const auto left = static_cast<int32_t>(static_cast<uint32_t>(it->due) - static_cast<uint32_t>(now));
    waiting.emplace_back(std::max(left, 0), it->element.get());
  }
  return waiting;
}
