#pragma once
// The walker list of the town view: walkers by index from 1 (index 0 stays empty), the
// template walkers of the loaded graphics, and the per-frame step of every walker with the
// milliseconds since the previous step (at most a second). The view removes walkers through
// RemoveWalker, which it overrides to keep its roaming walkers alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Frontend2D/TownView/Walkers/Walker.h"

// The y scale of the tilted map (21/34), which the walkers' movement uses; the view sets it
// when it enters a town.
void SetWalkerCellAspect(float aspect);
float GetWalkerCellAspect();
// The clock walkers animate by: the interface's milliseconds unless the view's clock is set.
void SetWalkerClock(std::function<uint32_t()> clock);

class CWalkerList {
 public:
  CWalkerList() = default;
  virtual ~CWalkerList();
  CWalkerList(const CWalkerList&) = delete;
  CWalkerList& operator=(const CWalkerList&) = delete;

  // Steps every walker once per frame; one whose Move answers false goes to RemoveWalker.
  void UpdateWalkers(uint32_t now);
  uint32_t GetElapsed() const { return m_elapsed; }
  // The first empty index from `from` below the capacity; the capacity when there is none
  // (1 while the list is empty).
  uint32_t FindFreeIndex(uint32_t from) const;
  // Stores the walker at the index (0 refused), growing the list to index + 100 entries when
  // needed; a walker there before is removed first.
  bool Insert(std::unique_ptr<CWalker> walker, uint32_t index);
  void RemoveAt(uint32_t index);
  // Every walker deleted, the list empty (OnRemove first when notifying).
  void ClearWalkers(bool notify);
  // The templates deleted too.
  void ClearAll();
  // Every present walker passed to RemoveWalker.
  void RemoveAll();
  virtual void RemoveWalker(CWalker& walker);

  void AddTemplate(std::unique_ptr<CWalker> walker) { m_templates.push_back(std::move(walker)); }
  CWalker* GetWalker(uint32_t index) const { return index < m_walkers.size() ? m_walkers[index].get() : nullptr; }
  uint32_t HighestWalkerIndex() const { return m_highest; }
  template <class F>
  void ForEachWalker(F f) const {
    for (uint32_t i = 1; i <= m_highest && i < m_walkers.size(); ++i)
      if (CWalker* w = m_walkers[i].get()) f(*w);
  }

 protected:
  // Every walker has just been deleted at once, none through RemoveWalker: whoever points at a
  // walker forgets it here.
  virtual void OnWalkersCleared() {}

 private:
  std::vector<std::unique_ptr<CWalker>> m_walkers;
  std::vector<std::unique_ptr<CWalker>> m_templates;
  uint32_t m_highest = 0;
  uint32_t m_lastUpdate = 0;
  uint32_t m_elapsed = 0;
};
