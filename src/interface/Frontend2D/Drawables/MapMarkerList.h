#pragma once
// One marker layer of a scrolling map: drawables filed under an integer key, each pinned to a
// map position by its anchor pixel. The list turns map positions into positions on the screen
// from the layer's view rectangle (the part of the map shown) and the screen origin (where the
// view's top-left corner lies), moves every drawable when the view moves, and runs the frame
// pass that shows, hides, raises and orders the drawables against the view.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

struct CMapMarkerEntry {
  int32_t key = -1;
  NPlexa::CDrawable* drawable = nullptr;
  NPlexa::CPoint position;  // on the map
  NPlexa::CPoint offset;    // the drawable's pixel that lies on the position
  bool enabled = true;      // takes part in the frame pass and in hit tests
  int32_t order = -1;       // breaks ties of the map row in the depth order
};

class CMapMarkerList : public NPlexa::IObjectWatcher, public virtual SigC::Object {
 public:
  CMapMarkerList();
  ~CMapMarkerList();
  CMapMarkerList(const CMapMarkerList&) = delete;
  CMapMarkerList& operator=(const CMapMarkerList&) = delete;

  // Appends a marker and puts its drawable at its place. Refuses a null drawable and a key
  // other than 0 that is present already (several markers may share key 0). The kind is not
  // kept: markers of the chart are all of one kind.
  bool Add(int32_t key, NPlexa::CDrawable* drawable, NPlexa::CPoint position, NPlexa::CPoint offset, int kind = 0);
  // Takes the first marker of the key out and hands its drawable back, not destroyed; null
  // when no marker has the key.
  NPlexa::CDrawable* Remove(int32_t key);
  // Appends every enabled marker whose drawable holds the screen point, in list order.
  void CollectAt(const NPlexa::CPoint& point, std::vector<CMapMarkerEntry*>& out);
  // A new part of the map to show: every drawable moves to its new place.
  void SetView(const NPlexa::CRect& view);
  void SetViewRect(const NPlexa::CRect& view) { SetView(view); }
  const NPlexa::CRect& View() const { return m_view; }
  // Destroys every marker's drawable and empties the list.
  void Clear();
  // Clear, and the view, the flags and the signal as after construction.
  void Reset();

  // The drawable of the first marker of the key, null when none has it.
  NPlexa::CDrawable* Find(int32_t key) const;
  // The first marker of the key gets a new position and anchor and its drawable moves there.
  void Move(int32_t key, NPlexa::CPoint position, NPlexa::CPoint offset);
  // The first marker of the key takes part in the frame pass or not; its drawable is shown or
  // hidden with it.
  void SetEnabled(int32_t key, bool enabled);
  // The marker at the index, null beyond the last.
  const CMapMarkerEntry* GetEntry(size_t index) const;
  size_t Count() const { return m_entries.size(); }

  // Where the marker's drawable lies relative to its parent.
  NPlexa::CPoint ScreenPos(const CMapMarkerEntry& entry) const;

  // The frame pass, in list order over the enabled markers: a marker is in view while its
  // drawable overlaps the view (by at least one pixel each way) placed at the origin. In view,
  // or everywhere when cull is off, its drawable is shown, otherwise hidden; to-back and
  // to-front send the drawables in view to the back or the front; the signal is told of each
  // marker in view; with depth-sort the drawables in view are drawn north to south (then by
  // order value, then west to east).
  void Update();
  // A drawable that went without the list (its window closed first) leaves its marker empty:
  // the list never touches it again.
  void ObjectGone(NPlexa::CObject* object) override;
  // Told of each marker in view during the frame pass.
  sigc::signal<void(int32_t, NPlexa::CDrawable*)>& SignalInView() { return m_inView; }

  // Set by the owner.
  NPlexa::CPoint m_origin;
  bool m_bDepthSort = false;
  bool m_bToBack = false;
  bool m_bToFront = false;
  bool m_bCull = true;

 private:
  CMapMarkerEntry* FindEntry(int32_t key) const;
  void Place(const CMapMarkerEntry& entry) const;
  // Puts the drawables of the sorted markers in that order among their siblings, in the places
  // they hold.
  static void Reorder(const std::vector<CMapMarkerEntry*>& sorted);

  std::vector<std::unique_ptr<CMapMarkerEntry>> m_entries;
  NPlexa::CRect m_view;
  sigc::signal<void(int32_t, NPlexa::CDrawable*)> m_inView;
  std::vector<CMapMarkerEntry*> m_sorted;  // kept between frames: no allocation per frame
};
