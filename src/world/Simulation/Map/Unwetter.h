#pragma once
// A storm (handle type 12): a moving map object that crosses the sea chart in a straight line
// and hits every map object near it once per world tick. The storm event makes storms, the
// world tick steps them (IWorldConvoys::TimeStep), and the interface follows them through the
// three storm signals. Convoys hit by a storm take damage, towns note it, and of two storms
// that meet the one in the lower table slot ends.
//
// Storms live in the world's storm table (SimuArrayFixed, grown 32 slots at a time), which
// the component "Storms" makes; the game reset empties it and the save game keeps it.

#include <cstdint>

#include <sigc++/sigc++.h>

#include "Simulation/Map/MoveableMapObject.h"
#include "Simulation/Templates/Handles.h"

class MemStream;

class CUnwetter : public CMoveableMapObject {
 public:
  static constexpr int32_t kSpeed = 1920;
  static constexpr uint16_t kStrength = 100;
  // Map units: everything nearer than the reach is hit, nearer than the full reach at full
  // strength, the rest at half.
  static constexpr int32_t kReach = 250;
  static constexpr int32_t kFullReach = 200;

  explicit CUnwetter(CUnwetterHandle handle) : m_Self(handle) {}

  // A new storm at `start` on a straight course to `target` (no route search); the unset
  // handle when there is no storm table.
  static CUnwetterHandle Create(const CMapPos& start, const CMapPos& target);

  // One world tick: announce, end, or hit what is near and move on. An ended storm is removed
  // (and deleted) at the start of its next step.
  void TimeStep();
  // Off the chart and out of the table: the storm is deleted.
  void Remove();

  // Another storm hits this one: the one in the lower slot ends.
  void OnStorm(CUnwetterHandle other, int32_t strength) override;
  void MarkVisible() override {}
  bool IsKonvoi() const override { return false; }
  int32_t GetSpeed() const override { return m_iSpeed; }
  int32_t GetContactRangeSq() const override { return 0; }

  CUnwetterHandle GetHandle() const { return m_Self; }
  bool IsEnded() const { return m_uEnded != 0; }
  bool IsPaused() const { return m_uPaused != 0; }
  // While paused the storm neither hits nor moves.
  void SetPaused(bool paused) { m_uPaused = paused ? 1 : 0; }
  uint16_t GetStrength() const { return m_uStrength; }
  bool IsShown() const { return m_uShown == 1; }

  // u32 ended, i32 speed, u8 paused, u16 strength, the moving map object's record. A loaded
  // storm is announced again on its first step.
  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  void HitNeighbours();

  CUnwetterHandle m_Self;
  uint32_t m_uEnded = 0;
  int32_t m_iSpeed = kSpeed;
  uint8_t m_uPaused = 0;
  uint16_t m_uStrength = kStrength;
  // 0 not announced yet, 1 announced; any other value is announced as gone on the next step.
  uint8_t m_uShown = 0;
};

// The one step of a storm the world tick runs; nothing for a handle that names no storm.
void Storms_TimeStep(CUnwetterHandle storm);

// The interface follows the storms through these; each carries the storm's handle.
sigc::signal<void(CUnwetterHandle)>& GetStormAppearedSignal();
sigc::signal<void(CUnwetterHandle)>& GetStormMovedSignal();
sigc::signal<void(CUnwetterHandle)>& GetStormRemovedSignal();
