/*
 * Keeps map markers as owned entries in insertion order, each pointing at a drawable. That
 * drawable is destroyed only by Clear, and so by Reset and the destructor; Remove hands it back
 * instead. Add, Move and SetView place drawables through ScreenPos from the shared origin and
 * view. Update's frame pass shows, hides and raises them and, with depth sort, gathers them in
 * m_sorted for Reorder. The list watches objects from construction to destruction, so a drawable
 * destroyed elsewhere only nulls its entry, and every call on an entry's drawable checks it first.
 */
#include "Frontend2D/Drawables/MapMarkerList.h"

#include <algorithm>

#include "Base/Utilities.h"

CMapMarkerList::CMapMarkerList() { NPlexa::CObject::AddWatcher(this); }

CMapMarkerList::~CMapMarkerList() {
  // Reset destroys the drawables while the watcher is still registered, and their reports of going
  // find the list already empty.
  Reset();
  NPlexa::CObject::RemoveWatcher(this);
}

void CMapMarkerList::ObjectGone(NPlexa::CObject* object) {
  if (m_entries.empty()) return;
  // The entry stays with its key and position but no drawable, so the frame pass and hit tests
  // skip it.
  for (auto& entry : m_entries)
    if (entry->drawable == object) entry->drawable = nullptr;
}

NPlexa::CPoint CMapMarkerList::ScreenPos(const CMapMarkerEntry& entry) const {
  // Origin (10, 20), position (300, 200), anchor (8, 8) and view top-left (100, 50) give (10 + 300
  // - 8 - 100, 20 + 200 - 8 - 50) = (202, 162).
  return NPlexa::CPoint{m_origin.x + entry.position.x - entry.offset.x - m_view.left,
                        m_origin.y + entry.position.y - entry.offset.y - m_view.top};
}

void CMapMarkerList::Place(const CMapMarkerEntry& entry) const {
  if (entry.drawable) entry.drawable->SetPos(ScreenPos(entry));
}

CMapMarkerEntry* CMapMarkerList::FindEntry(int32_t key) const {
  for (const auto& entry : m_entries)
    if (entry->key == key) return entry.get();
  return nullptr;
}

bool CMapMarkerList::Add(int32_t key, NPlexa::CDrawable* drawable, NPlexa::CPoint position, NPlexa::CPoint offset,
                         int /*kind*/) {
  // A marker without a drawable could never be shown, hit or destroyed: refused for every key.
  if (!drawable) return false;
  // Key 0 skips the duplicate check, so any number of markers may carry it. Find, Move, SetEnabled
  // and Remove then reach only the first of them.
  if (key != 0 && FindEntry(key)) return false;
  auto entry = std::make_unique<CMapMarkerEntry>();
  entry->key = key;
  entry->drawable = drawable;
  entry->position = position;
  entry->offset = offset;
  // Placed against the current view at once, so a marker added between frames is in place before
  // the next pass.
  Place(*entry);
  m_entries.push_back(std::move(entry));
  return true;
}

NPlexa::CDrawable* CMapMarkerList::Remove(int32_t key) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if ((*it)->key != key) continue;
    NPlexa::CDrawable* drawable = (*it)->drawable;
    // Only the first match goes. Its drawable is returned undestroyed, and the list keeps no
    // pointer to it.
    m_entries.erase(it);
    return drawable;
  }
  return nullptr;
}

void CMapMarkerList::CollectAt(const NPlexa::CPoint& point, std::vector<CMapMarkerEntry*>& out) {
  for (const auto& entry : m_entries)
    if (entry->enabled && entry->drawable && IsPointInDrawable(point, *entry->drawable)) out.push_back(entry.get());
}

void CMapMarkerList::SetView(const NPlexa::CRect& view) {
  m_view = view;
  for (const auto& entry : m_entries) Place(*entry);
}

void CMapMarkerList::Clear() {
  // Taken out first: a drawable destroyed at once reports itself gone to this list.
  std::vector<std::unique_ptr<CMapMarkerEntry>> entries;
  // Swapping leaves m_entries empty before any Destroy, so ObjectGone returns at once instead of
  // walking entries being torn down.
  entries.swap(m_entries);
  for (const auto& entry : entries)
    if (entry->drawable) {
      NPlexa::CDrawable* drawable = entry->drawable;
      // Nulled before Destroy so that no entry still points at a drawable under destruction.
      entry->drawable = nullptr;
      drawable->Destroy();
    }
  // m_sorted held pointers into the entries just freed.
  m_sorted.clear();
}

void CMapMarkerList::Reset() {
  Clear();
  m_view = NPlexa::CRect{};
  m_bDepthSort = m_bToBack = m_bToFront = false;
  // Cull goes back on and the other flags off, and clear disconnects every slot of the in-view
  // signal. The origin keeps the value the owner set.
  m_bCull = true;
  m_inView.clear();
}

NPlexa::CDrawable* CMapMarkerList::Find(int32_t key) const {
  const CMapMarkerEntry* entry = FindEntry(key);
  return entry ? entry->drawable : nullptr;
}

void CMapMarkerList::Move(int32_t key, NPlexa::CPoint position, NPlexa::CPoint offset) {
  CMapMarkerEntry* entry = FindEntry(key);
  if (!entry) return;
  entry->position = position;
  entry->offset = offset;
  Place(*entry);
}

void CMapMarkerList::SetEnabled(int32_t key, bool enabled) {
  CMapMarkerEntry* entry = FindEntry(key);
  if (!entry) return;
  entry->enabled = enabled;
  if (entry->drawable) entry->drawable->Show(enabled);
}

const CMapMarkerEntry* CMapMarkerList::GetEntry(size_t index) const {
  return index < m_entries.size() ? m_entries[index].get() : nullptr;
}

void CMapMarkerList::Update() {
  // The view's size laid at the screen origin, built in the same field order as the drawable's
  // rectangle below.
  const NPlexa::CRect screen{m_origin.y, m_origin.x, m_origin.y + m_view.AbsHeight(), m_origin.x + m_view.AbsWidth()};
  m_sorted.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    CMapMarkerEntry& entry = *m_entries[i];
    NPlexa::CDrawable* d = entry.drawable;
    if (!entry.enabled || !d) continue;
    const NPlexa::CPoint at = d->Pos();
    const NPlexa::CRect placed{at.y, at.x, at.y + d->Height(), at.x + d->Width()};
    const bool inView = !placed.Intersect(screen).IsEmpty();
    // With cull off every enabled drawable is shown, but only those in view go on to be raised,
    // signalled and sorted.
    d->Show(inView || !m_bCull);
    if (m_bToBack && inView) d->ToBack();
    if (m_bToFront) {
      if (!inView) continue;
      d->ToFront();
    }
    if (!inView) continue;
    // m_sorted is refilled each frame and only while depth sort is on.
    if (m_bDepthSort) m_sorted.push_back(&entry);
    m_inView.emit(entry.key, d);
    // A slot may have removed or destroyed markers: the walk ends rather than follow them.
    if (i >= m_entries.size() || m_entries[i].get() != &entry || entry.drawable != d) {
      m_sorted.clear();
      return;
    }
  }
  if (!m_bDepthSort || m_sorted.size() < 2) return;
  // Stable, so markers equal in row, order value and column keep their list order. Markers at y 40
  // and y 30 put the y 30 one first, behind the other.
  std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const CMapMarkerEntry* a, const CMapMarkerEntry* b) {
    if (a->position.y != b->position.y) return a->position.y < b->position.y;
    if (a->order != b->order) return a->order < b->order;
    return a->position.x < b->position.x;
  });
  Reorder(m_sorted);
}

void CMapMarkerList::Reorder(const std::vector<CMapMarkerEntry*>& sorted) {
  // The drawables of one parent (the chart, as a rule) take the places they hold among its
  // children in the sorted order, so each lies in front of those before it; whatever else the
  // parent holds keeps its place. One walk over the children, however many are out of order.
  std::vector<NPlexa::CDrawable*> group;
  // Marks sorted markers already given to a group, so each drawable joins exactly one parent's
  // group.
  std::vector<bool> done(sorted.size(), false);
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (done[i] || !sorted[i]->drawable) continue;
    // The group belongs to the parent of the first marker not yet done, and later markers with the
    // same parent join it in sorted order.
    NPlexa::CDrawable* parent = sorted[i]->drawable->ParentDrawable();
    group.clear();
    for (size_t k = i; k < sorted.size(); ++k) {
      NPlexa::CDrawable* d = sorted[k]->drawable;
      if (done[k] || !d || d->ParentDrawable() != parent) continue;
      group.push_back(d);
      done[k] = true;
    }
    // Drawables without a parent are marked done but never arranged.
    if (parent) parent->ArrangeChildren(group);
  }
}
