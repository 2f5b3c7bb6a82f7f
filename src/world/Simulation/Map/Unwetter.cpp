/*
 * Runs the storms: it makes the storm table at delayed initialization, creates storms on a
 * straight course, and steps each one per tick. A step announces the storm, removes it if it has
 * ended, or else hits its neighbours and moves it. The m_uShown flag links TimeStep, Remove and
 * Load to the three signals. Load resets the flag to 0, so the next step announces a loaded storm
 * again.
 */
#include "Simulation/Map/Unwetter.h"

#include <ostream>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
using CStormTable = SimuArrayFixed<CUnwetter, CUnwetterHandle>;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetWelt().Storms().Install<CStormTable>(uint16_t{32}); }, [] { GetWelt().Storms().Uninstall(); },
    "Storms: Application");
}  // namespace

sigc::signal<void(CUnwetterHandle)>& GetStormAppearedSignal() {
  static sigc::signal<void(CUnwetterHandle)> signal;
  return signal;
}
sigc::signal<void(CUnwetterHandle)>& GetStormMovedSignal() {
  static sigc::signal<void(CUnwetterHandle)> signal;
  return signal;
}
sigc::signal<void(CUnwetterHandle)>& GetStormRemovedSignal() {
  static sigc::signal<void(CUnwetterHandle)> signal;
  return signal;
}

CUnwetterHandle CUnwetter::Create(const CMapPos& start, const CMapPos& target) {
  CStormTable* table = CUnwetterHandle::GetTable();
  if (!table) return CUnwetterHandle();
  const CUnwetterHandle handle = table->Insert();
  CUnwetter* storm = handle.Get();
  // Insert can give a handle with no object behind it; the unset handle is returned then.
  if (!storm) return CUnwetterHandle();
  storm->PlaceAt(start);
  storm->ShowOnMap(nullptr);
  storm->AddWaypoint(target, false);
  return handle;
}

void Storms_TimeStep(CUnwetterHandle storm) {
  if (CUnwetter* s = storm.Get()) s->TimeStep();
}

void CUnwetter::TimeStep() {
  SetSeen(1);
  // Create emits nothing, so the appearance is signalled on the storm's first step.
  if (m_uShown == 0) {
    GetStormAppearedSignal().emit(m_Self);
    m_uShown = 1;
  } else if (m_uShown != 1) {
    GetStormRemovedSignal().emit(m_Self);
    m_uShown = 0;
  }
  // An end set during the previous step, by MoveStep or by another storm, takes effect here.
  if (m_uEnded) {
    Remove();
    return;
  }
  if (m_uPaused) return;
  HitNeighbours();
  if (MoveStep())
    m_uEnded = 1;
  else if (m_uShown)
    GetStormMovedSignal().emit(m_Self);
}

void CUnwetter::HitNeighbours() {
  // Squared distances are compared. At a distance of 202, d2 = 40804 lies between 40000 and 62500,
  // so the hit carries half strength: 50.
  const int32_t full = kFullReach * kFullReach, reach = kReach * kReach;
  ForEachInBand(kReach, [&](CMapObject& o, int32_t dx, int32_t dy) {
    if (dy < -kReach || dy > kReach) return;
    const int32_t d2 = dx * dx + dy * dy;
    if (d2 < reach) o.OnStorm(m_Self, d2 < full ? m_uStrength : m_uStrength >> 1);
  });
}

void CUnwetter::OnStorm(CUnwetterHandle other, int32_t) {
  // Both storms hit each other, and only the one with the lower index sees a higher other, so
  // exactly that one ends.
  if (other.GetIndex() > m_Self.GetIndex()) m_uEnded = 1;
}

void CUnwetter::Remove() {
  // Removal is signalled only for a storm that was announced.
  if (m_uShown != 0) {
    GetStormRemovedSignal().emit(m_Self);
    m_uShown = 0;
  }
  RemoveFromMap();
  if (CStormTable* table = CUnwetterHandle::GetTable()) table->Remove(m_Self);
}

void CUnwetter::Save(MemStream& stream) {
  stream.WriteU32(m_uEnded);
  stream.WriteI32(m_iSpeed);
  stream.WriteU8(m_uPaused);
  stream.WriteU16(m_uStrength);
  CMoveableMapObject::Save(stream);
}

void CUnwetter::Load(MemStream& stream, uint32_t version) {
  m_uEnded = stream.ReadU32();
  m_iSpeed = stream.ReadI32();
  m_uPaused = stream.ReadU8();
  m_uStrength = stream.ReadU16();
  m_uShown = 0;
  CMoveableMapObject::Load(stream, version);
}
