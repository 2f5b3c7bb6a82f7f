/*
 * Runs grid A* over a CPathGraph with the owner's step cost and heuristic, taking all working
 * memory from one static store: a block pool of nodes, a stamped open-addressing index from cell
 * to node, and a binary min-heap of open nodes ordered on f. FindPath clears the store and seeds
 * the start. It then repeatedly pops the cheapest node and expands its neighbours through the
 * index, making, improving or reopening nodes, until it reaches the goal or a graph limit.
 * SimplifyPath and CPathSweep::Cost work on finished paths and straight lines without touching the
 * store.
 */
#include "Simulation/Battles/AStar.h"

#include <cmath>
#include <memory>

const SPathPos CPathGraph::kNeighbours[8] = {{0, -1}, {1, 1}, {-1, 0}, {1, -1}, {0, 1}, {-1, -1}, {1, 0}, {-1, 1}};

namespace {

// Nodes live in fixed blocks that are never freed or moved, so a node's address holds for the
// whole search whatever the limit.
class CNodeStore {
 public:
  static constexpr size_t kBlock = 4096;

  void Clear() { m_Count = 0; }
  void Reserve(size_t n) {
    while (m_Blocks.size() * kBlock < n) m_Blocks.push_back(std::make_unique<SPathNode[]>(kBlock));
  }
  // A block is added only when the count crosses a multiple of 4096; Clear keeps the blocks, so
  // the next search reuses the same addresses.
  SPathNode* New() {
    Reserve(m_Count + 1);
    SPathNode* node = &m_Blocks[m_Count / kBlock][m_Count % kBlock];
    ++m_Count;
    return node;
  }
  size_t Count() const { return m_Count; }
  // Indices at or past the last search's count give nullptr, even where a block still holds an
  // older node.
  const SPathNode* At(size_t i) const { return i < m_Count ? &m_Blocks[i / kBlock][i % kBlock] : nullptr; }

 private:
  std::vector<std::unique_ptr<SPathNode[]>> m_Blocks;
  size_t m_Count = 0;
};

// Position to node, open addressing; a new search only moves the stamp on.
class CPositionIndex {
 public:
  // Moving the stamp on marks every slot empty at once; when the stamp wraps to 0 the slots are
  // reset, so no stale slot matches the new stamp 1. The first Clear makes 4096 slots.
  void Clear() {
    m_Used = 0;
    if (++m_Stamp == 0) {
      for (SSlot& slot : m_Slots) slot.stamp = 0;
      m_Stamp = 1;
    }
    if (m_Slots.empty()) Rehash(1u << 12);
  }
  // Linear probing: the first slot not stamped with the current search ends the chain as a miss,
  // and one always exists because Insert keeps the table at most half full.
  SPathNode* Find(SPathPos p) const {
    const uint32_t key = Key(p);
    for (uint32_t i = Hash(key);; i = (i + 1) & m_Mask) {
      const SSlot& slot = m_Slots[i];
      if (slot.stamp != m_Stamp) return nullptr;
      if (slot.key == key) return slot.node;
    }
  }
  void Insert(SPathNode* node) {
    // Doubles before the load passes one half: with 4096 slots the 2049th insert grows the table
    // to 8192. No duplicate check is made here; FindPath inserts only after Find missed.
    if ((m_Used + 1) * 2 > m_Slots.size()) Rehash(static_cast<uint32_t>(m_Slots.size() * 2));
    Place(Key(node->Pos()), node);
    ++m_Used;
  }

 private:
  struct SSlot {
    uint32_t key = 0, stamp = 0;
    SPathNode* node = nullptr;
  };
  // Packs x and y as 16-bit halves, so negative coordinates keep their bit patterns and each
  // position gets its own key.
  static uint32_t Key(SPathPos p) { return (uint32_t(uint16_t(p.x)) << 16) | uint16_t(p.y); }
  // The top bits of the product pick the slot; with 4096 slots the shift is 20, leaving 12 bits.
  uint32_t Hash(uint32_t key) const { return ((key * 2654435761u) >> m_Shift) & m_Mask; }
  void Place(uint32_t key, SPathNode* node) {
    uint32_t i = Hash(key);
    while (m_Slots[i].stamp == m_Stamp) i = (i + 1) & m_Mask;
    m_Slots[i] = {key, m_Stamp, node};
  }
  // Only slots stamped with the current search move over; new slots start at stamp 0, which Clear
  // never leaves as the live stamp.
  void Rehash(uint32_t size) {
    std::vector<SSlot> old;
    old.swap(m_Slots);
    const uint32_t oldStamp = m_Stamp;
    m_Slots.assign(size, SSlot());
    m_Mask = size - 1;
    uint32_t bits = 0;
    while ((1u << bits) < size) ++bits;
    m_Shift = 32 - bits;
    if (m_Stamp == 0) m_Stamp = 1;
    for (const SSlot& slot : old)
      if (slot.stamp == oldStamp && oldStamp != 0) Place(slot.key, slot.node);
  }
  std::vector<SSlot> m_Slots;
  uint32_t m_Mask = 0, m_Shift = 0, m_Stamp = 0;
  size_t m_Used = 0;
};

struct SSearchStore {
  CNodeStore nodes;
  CPositionIndex index;
  std::vector<SPathNode*> heap;
};

SSearchStore& Store() {
  // Shared by every CAStar, so each FindPath reuses and overwrites the nodes of the search before
  // it.
  static SSearchStore store;
  return store;
}

// The min-heap on f, with the tie rules of the classic procedures.
void SetAt(std::vector<SPathNode*>& heap, size_t i, SPathNode* node) {
  // Every move records the node's index, so FindPath can sift a node up after lowering its g.
  heap[i] = node;
  node->heapIndex = static_cast<int32_t>(i);
}

void SiftUp(std::vector<SPathNode*>& heap, size_t hole, SPathNode* node) {
  while (hole > 0) {
    const size_t parent = (hole - 1) / 2;
    // A parent with equal f stops the climb, so among equal f the earlier node stays nearer the
    // top.
    if (!(heap[parent]->F() > node->F())) break;
    SetAt(heap, hole, heap[parent]);
    hole = parent;
  }
  SetAt(heap, hole, node);
}

void Push(std::vector<SPathNode*>& heap, SPathNode* node) {
  heap.push_back(node);
  SiftUp(heap, heap.size() - 1, node);
}

SPathNode* Pop(std::vector<SPathNode*>& heap) {
  SPathNode* top = heap.front();
  SPathNode* last = heap.back();
  heap.pop_back();
  // heapIndex -1 marks a node outside the heap, which FindPath then does not sift.
  top->heapIndex = -1;
  const size_t bottom = heap.size();
  if (bottom == 0) return top;
  // The hole walks down to a leaf along the cheaper children, then the last node sifts up.
  size_t hole = 0, child = 0;
  const size_t maxNonLeaf = (bottom - 1) / 2;
  // child = 2·child + 2 is the right child; the left one is taken only when the right is strictly
  // dearer. With an even count the last non-leaf has a lone left child at bottom − 1; for example,
  // bottom 2 moves heap[1] to the root, then the last node sifts up from index 1.
  while (child < maxNonLeaf) {
    child = 2 * child + 2;
    if (heap[child]->F() > heap[child - 1]->F()) --child;
    SetAt(heap, hole, heap[child]);
    hole = child;
  }
  if (child == maxNonLeaf && bottom % 2 == 0) {
    SetAt(heap, hole, heap[bottom - 1]);
    hole = bottom - 1;
  }
  SiftUp(heap, hole, last);
  return top;
}

}  // namespace

uint32_t CAStar::FindPath(SPathPos start, SPathPos goal, std::vector<SPathPos>& path) {
  path.clear();
  // An impassable goal ends the search before the store is touched.
  if (!m_Graph.IsPassable(goal)) return 0;
  const int32_t n = m_Graph.NeighbourCount();
  const int32_t maxNodes = m_Graph.MaxNodes();
  const int32_t maxSteps = m_Graph.MaxSteps(start, goal);
  SSearchStore& store = Store();
  store.nodes.Clear();
  // Room for the node limit plus one full expansion: the limit is checked before expanding, so a
  // search under it adds no block.
  store.nodes.Reserve(static_cast<size_t>(n > 0 ? n : 0) + static_cast<size_t>(maxNodes > 0 ? maxNodes : 0));
  store.index.Clear();
  store.heap.clear();

  const auto make = [&](SPathPos p, uint32_t g, SPathNode* parent) {
    SPathNode* node = store.nodes.New();
    *node = SPathNode();
    node->x = p.x;
    node->y = p.y;
    node->g = g;
    node->h = m_Heuristic(m_Graph, p, goal);
    node->parent = parent;
    store.index.Insert(node);
    Push(store.heap, node);
  };
  make(start, 0, nullptr);

  int32_t pops = 0;
  while (!store.heap.empty()) {
    SPathNode* u = Pop(store.heap);
    if (u->Pos() == goal) {
      // Parents are followed from the goal until the start, whose parent is null, so the start
      // never enters the path; when start equals goal the path is empty and g is 0.
      for (const SPathNode* p = u; p->parent; p = p->parent) path.push_back(p->Pos());
      return u->g;
    }
    ++pops;
    // The limits are checked after the goal test, so a goal popped on the last allowed step is
    // still found.
    if ((maxSteps > 0 && pops >= maxSteps) || (maxNodes > 0 && store.nodes.Count() >= size_t(maxNodes))) return 0;
    for (int32_t d = 0; d < n; ++d) {
      const SPathPos offset = m_Graph.NeighbourOffset(d);
      // Coordinates wrap at the int16 range; CanStep decides whether the cell may be entered.
      const SPathPos p{int16_t(u->x + offset.x), int16_t(u->y + offset.y)};
      if (!m_Graph.CanStep(p, d)) continue;
      const uint32_t g = u->g + m_StepCost(m_Graph, *u, p);
      if (SPathNode* node = store.index.Find(p)) {
        if (g >= node->g) continue;
        node->g = g;
        node->parent = u;
        // A cheaper way into a closed node reopens it with a fresh push, so the better g spreads
        // to its neighbours again; an open node only needs to rise, since its f fell.
        if (node->closed) {
          node->closed = 0;
          Push(store.heap, node);
        } else if (node->heapIndex >= 0) {
          SiftUp(store.heap, size_t(node->heapIndex), node);
        }
      } else {
        make(p, g, u);
      }
    }
    // Closed only after its neighbours are handled.
    u->closed = 1;
  }
  return 0;
}

// Example: the goal-first path (3,0),(2,0),(1,0) with start (0,0) steps by (−1,0) throughout, so
// only the goal (3,0) is kept; a bend keeps the cell where the step changes, and the last cell is
// compared against the step on to the start.
bool CAStar::SimplifyPath(SPathPos start, const std::vector<SPathPos>& path, std::vector<SPathPos>& out) {
  out.clear();
  if (path.size() < 2) {
    out = path;
    return false;
  }
  const auto step = [](SPathPos from, SPathPos to) { return SPathPos{int16_t(to.x - from.x), int16_t(to.y - from.y)}; };
  out.push_back(path.front());
  const size_t last = path.size() - 1;
  for (size_t i = 1; i < last; ++i)
    if (step(path[i - 1], path[i]) != step(path[i], path[i + 1])) out.push_back(path[i]);
  if (step(path[last - 1], path[last]) != step(path[last], start)) out.push_back(path[last]);
  return true;
}

size_t CAStar::StoredNodes() { return Store().nodes.Count(); }

const SPathNode* CAStar::StoredNode(size_t index) { return Store().nodes.At(index); }

uint32_t CPathSweep::Cost(SPathPos from, SPathPos to, double step, double* length) const {
  const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  const double L = std::sqrt(dx * dx + dy * dy);
  if (length) *length = L;
  // A zero-length line or a non-positive step gives 0, the same as a blocked line.
  if (L <= 0.0 || step <= 0.0) return 0;
  const double ux = dx / L, uy = dy / L, w = m_HalfWidth;
  // The four outer points sit at ±w along the grid axes and do not turn with the line.
  const double footprint[5][2] = {{0, -w}, {w, 0}, {0, w}, {-w, 0}, {0, 0}};
  double sum = 0.0;
  // Samples t = 0, step, 2·step, … while below L. Example: (0,0) to (3,0) with step 1 and centre
  // costs of 2 samples t = 0, 1, 2, giving a sum of 6 and a result of 6.
  for (double t = 0.0; t < L; t += step) {
    for (const auto& o : footprint) {
      // Adding 0.5 before truncating rounds non-negative positions to the nearest cell.
      const SPathPos cell{int16_t(std::trunc(t * ux + 0.5 + o[0] + from.x)), int16_t(std::trunc(t * uy + 0.5 + o[1] + from.y))};
      const uint32_t cost = m_Graph.CellCost(cell);
      if (cost == 0) return 0;
      // Every footprint point is checked for a block, but only the centre's cost is summed; the
      // centre is the last entry, picked out by its address.
      if (&o == &footprint[4]) sum += cost;
    }
  }
  return static_cast<uint32_t>(std::trunc(step * sum + 0.5));
}
