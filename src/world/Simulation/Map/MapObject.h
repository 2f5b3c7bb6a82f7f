#pragma once
// Everything placed on the sea chart, and the one list that holds them sorted by x. The
// order lets a proximity question walk outward from an object in both directions and stop
// as soon as the x distance alone is too large; moving objects keep it by local swaps.
//
// Positions are 16.16 fixed point; the integer part is the upper 16 bits.

#include <cstdint>
#include <functional>
#include <memory>

#include "Simulation/EventSource.h"
#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class CMoveableMapObject;
class IMapViewers;
class MemStream;

class CMapObject {
 public:
  CMapObject() = default;
  // Unlinks the object.
  virtual ~CMapObject();
  CMapObject(const CMapObject&) = delete;
  CMapObject& operator=(const CMapObject&) = delete;

  virtual void OnStorm(CUnwetterHandle storm, int32_t strength) = 0;
  // The object lies within sight of a player convoy in this tick.
  virtual void MarkVisible() = 0;
  virtual CMoveableMapObject* AsMoveable() = 0;
  virtual bool IsKonvoi() const = 0;

  // Unlinks the object and puts it just below the middle of map unit (x, y); the caller
  // links it in again.
  void SetPosition(int16_t x, int16_t y);
  void SetPositionPos(const CMapPos& p) { SetPosition(p.x, p.y); }
  // To the middle of the map unit, keeping the list sorted (the object stays linked).
  void SnapTo(const CMapPos& p);
  // Links the object in at its sorted place, searching from `start` (the anchor when null).
  void InsertIntoList(CMapObject* start);
  // Takes the other object's integer position and links in next to it.
  void InsertNear(CMapObject& other);
  void RemoveFromList();
  // Restores the order after x changed.
  void Resort();
  // Marks this object and every object within r map units of it.
  void MarkVisibleAround(uint16_t r);
  // Calls visit(object, dx, dy) for every other object whose integer x lies within r of this
  // one's, walking outward from here (dx, dy: its integer position less this one's). The next
  // object is taken before each visit, so a visited object may leave the list.
  template <class F>
  void ForEachInBand(int32_t r, F&& visit) const {
    const CMapPos own = GetPos();
    const auto offer = [&](CMapObject& o) { visit(o, (o.m_iX >> 16) - own.x, (o.m_iY >> 16) - own.y); };
    for (CMapObject *o = m_pNext, *next; o && (o->m_iX >> 16) <= own.x + r; o = next) {
      next = o->m_pNext;
      offer(*o);
    }
    for (CMapObject *o = m_pPrev, *prev; o && (o->m_iX >> 16) >= own.x - r; o = prev) {
      prev = o->m_pPrev;
      offer(*o);
    }
  }

  int32_t GetRawX() const { return m_iX; }
  int32_t GetRawY() const { return m_iY; }
  CMapPos GetPos() const { return CMapPos(static_cast<int16_t>(m_iX >> 16), static_cast<int16_t>(m_iY >> 16)); }
  CMapObject* GetNext() const { return m_pNext; }
  CMapObject* GetPrev() const { return m_pPrev; }
  bool IsLinked() const { return m_pNext || m_pPrev; }
  uint8_t GetSeen() const { return m_uSeen; }
  uint8_t GetSeenBefore() const { return m_uSeenBefore; }

  // The mission-event filters on this object.
  CEventSource& GetEventSource() { return m_EventSource; }
  const CEventSource& GetEventSource() const { return m_EventSource; }

  void Save(MemStream& stream) const;
  // Leaves the object unlinked; its owner decides whether to link it in.
  void Load(MemStream& stream, uint32_t version);

 protected:
  void SetSeen(uint8_t seen) { m_uSeen = seen; }
  // Neither seen in this pass nor in the one before (a loaded object).
  void ClearSeen() { m_uSeen = m_uSeenBefore = 0; }
  void SetRaw(int32_t x, int32_t y) {
    m_iX = x;
    m_iY = y;
  }

 private:
  friend void MapObjects_UpdateVisibility(IMapViewers& viewers);
  // Takes the object out of the chain, keeping its seen bytes (a swap in Resort).
  void Unlink();
  void LinkAfter(CMapObject& node);
  void LinkBefore(CMapObject& node);

  CEventSource m_EventSource;
  int32_t m_iX = -1;
  int32_t m_iY = -1;
  CMapObject* m_pNext = nullptr;
  CMapObject* m_pPrev = nullptr;
  uint8_t m_uSeen = 0;
  uint8_t m_uSeenBefore = 0;
};

// The fixed node of the map list. It takes part in the order like any object and ignores
// every call an object receives.
class CMapObjectListAnchor : public CMapObject {
 public:
  void OnStorm(CUnwetterHandle, int32_t) override {}
  void MarkVisible() override {}
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }

  // At the centre of the chart (a new game, and before a saved anchor is read).
  void Place();
  // Unlinks the anchor and clears the pass-running flag (a game is reset).
  void Reset();

 private:
  friend void MapObjects_UpdateVisibility(IMapViewers& viewers);
  uint8_t m_uPassRunning = 0;
};

CMapObjectListAnchor& GetMapListAnchor();

// Who the visibility pass looks out from: the convoys of the human player that are on the
// chart. The convoys implement it; a player trader who is missing or not present has none.
class IMapViewers {
 public:
  virtual ~IMapViewers() = default;
  virtual void ForEachPlayerConvoyOnChart(const std::function<void(CMapObject&)>& visit) = 0;
};

// Every object's seen byte moves to seen before and clears; then everything within 100 map
// units of a player convoy is marked. Not entered again while it runs.
void MapObjects_UpdateVisibility(IMapViewers& viewers);
