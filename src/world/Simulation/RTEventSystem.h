#pragma once
// Real-time events: elements that fire once after a delay in seconds of running play time,
// whatever the game speed. A stopped game delays them all. The queue owns its elements.

#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class CRTEventElement {
 public:
  virtual ~CRTEventElement() = default;
  virtual void Fire() = 0;
};

class RTEventSystem {
 public:
  RTEventSystem() = default;
  RTEventSystem(const RTEventSystem&) = delete;
  RTEventSystem& operator=(const RTEventSystem&) = delete;

  // Takes the element; it fires once the play time reaches now + delay seconds. Among
  // elements due in the same second the one added first fires first. Null is ignored.
  void Add(CRTEventElement* element, int32_t delaySeconds);
  // Fires and deletes every element that is due.
  void RunDue();
  // Deletes every element without firing it.
  void Clear() { m_Entries.clear(); }
  size_t GetCount() const { return m_Entries.size(); }
  // The waiting elements in the order they will fire, each with the seconds of play time it
  // still waits (0 for one already due).
  std::vector<std::pair<int32_t, const CRTEventElement*>> GetWaiting() const;

 private:
  struct SEntry {
    int32_t due;
    std::unique_ptr<CRTEventElement> element;
  };
  // Latest due first: the next to fire is at the back.
  std::list<SEntry> m_Entries;
};

// The queue, made on first use.
RTEventSystem& GetRTEventSystem();
