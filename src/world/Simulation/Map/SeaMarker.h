#pragma once
// A sea marker (handle type 11): a point of interest on the sea chart that reacts when one of
// the player's convoys comes near or stops on it: a pirate position (1), a mission trigger
// (2), a scripted marker (3), a bottle that brings a bonus ship (4) and a treasure chest that
// holds an artefact (5). Markers are map objects in their own world table, expire through a
// game-time event, report to the missions through their event source and are saved with the
// world. Markers placed from a table take their position from the hiding places; 21 of them
// are the treasure places, whose use the treasure state keeps.

#include <array>
#include <cstdint>
#include <functional>

#include <sigc++/sigc++.h>

#include "Simulation/Map/MapObject.h"
#include "Simulation/Templates/Handles.h"

class CKonvoi;
class MemStream;

class CSeaMarker : public CMapObject {
 public:
  static constexpr const char* kSource = "Simulation/Map/SeaMarker";
  // A record whose own handle names another slot, and a kind above the chest.
  enum : int32_t { kLineOwnHandle = 402, kLineKind = 406 };
  enum EKind : uint8_t { kNone = 0, kPiratePosition = 1, kTrigger = 2, kScripted = 3, kBottle = 4, kChest = 5 };
  // Effects shown at a marker (script constants SMFX_...).
  enum EEffect : int32_t { kFxNone = 0, kFxPiratePos = 1, kFxDebris = 2, kFxShipwrecked = 3, kFxBottle = 4, kFxChest = 5, kFxUnknown = 6 };
  static constexpr uint32_t kPirateLifetime = 320;
  static constexpr uint16_t kContactRadius = 100;
  static constexpr uint32_t kDiscoveryExtension = 640;
  static constexpr uint8_t kTreasures = 21;
  static constexpr uint8_t kArtifacts = 20;
  static constexpr uint8_t kBonusShipType = 16;
  // Questions to the player: an artefact found, a bottle found.
  enum EQuestion : int32_t { kQuestionArtifact = 26, kQuestionBottle = 32 };
  // The bottle's question carries this as its first value when the bonus ship joined the convoy.
  static constexpr uint32_t kBonusShipJoined = 1;

  explicit CSeaMarker(CSeaMarkerHandle self) : m_Self(self) {}

  // A new marker of kind 1-5 at (x, y); null when the kind is not below 6 or it cannot be
  // set up there (it is removed again). For the scripts and characters (kinds 1 to 3).
  static CSeaMarker* CreateAt(uint8_t kind, int16_t x, int16_t y, uint32_t expiry);
  // A new marker of kind 2-5 at a hiding place: the given entry of table 0 when it has one,
  // else a free one; a bottle at the selected treasure place, a chest at a free treasure
  // place. Null when it cannot be set up; another kind throws.
  static CSeaMarker* Create(uint8_t kind, uint16_t tableIndex, uint32_t expiry);
  // A free spot for a scripted marker of the kind from the game screen's finder: one with no
  // marker within 200 map units if five tries find one, else the sixth answer. Throws without
  // a game screen.
  static CMapPos PickActionPosition(uint8_t kind);

  bool Init(uint8_t kind, int16_t x, int16_t y, uint32_t expiry);
  void Remove();
  // The expiry event is due: removes the marker. Throws when its expiry event is not the
  // event running now.
  void OnDelete();
  // A later time than now replaces the expiry event.
  void SetExpiry(uint32_t tick);
  // Trigger markers only: the convoy it waits for and the nation value of the others (-1 none).
  void SetTriggerData(CConvoyHandle convoy, int32_t nation);
  void NotifyChanged();
  // The artefact number a scripted marker carries for its mission (the first data value).
  void SetArtifact(int32_t artifact) { SetDataValue(0, artifact); }
  // The pirate data of a pirate position; null for the other kinds.
  uint8_t* GetKindData() { return m_uKind == kPiratePosition ? m_aData.data() : nullptr; }

  CSeaMarkerHandle GetHandle() const { return m_Self; }
  uint8_t GetKind() const { return m_uKind; }
  int16_t GetPositionIndex() const { return m_iPositionIndex; }
  uint16_t GetVisibilityRadius() const { return m_uRadius; }
  void SetVisibilityRadius(uint16_t radius) { m_uRadius = radius; }
  int32_t GetEffect() const { return m_iEffect; }
  void SetEffect(int32_t effect) { m_iEffect = effect; }
  void SetAutoExtend(bool on) { m_uAutoExtend = on ? 1 : 0; }
  bool IsDiscovered() const { return m_uDiscovered != 0; }
  CEventHandle GetExpiryEvent() const { return m_ExpiryEvent; }
  CConvoyHandle GetTriggerConvoy() const { return m_TriggerConvoy; }
  // The first and second 32-bit values of the data block (a trigger's nation, a chest's
  // artefact).
  int32_t GetDataValue(uint32_t i) const;

  // As an object of the sea chart: a player convoy within 100 map units.
  void OnStorm(CUnwetterHandle, int32_t) override {}
  void MarkVisible() override { OnContact(); }
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }
  void OnContact();

  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  enum class EContact { kNone, kInRange, kStopped };
  EContact FindPlayerConvoy(CKonvoi*& convoy) const;
  void SetDataValue(uint32_t i, int32_t value);
  void ScheduleExpiry(uint32_t tick);
  void DropExpiryEvent();
  void TriggerMission(CConvoyHandle convoy);
  void FindBottle(CKonvoi& convoy);
  void OpenChest(CKonvoi& convoy);
  void RecoverArtifact();

  CSeaMarkerHandle m_Self;
  uint32_t m_uHoldTime = 0;
  CEventHandle m_ExpiryEvent;
  CConvoyHandle m_TriggerConvoy;
  std::array<uint8_t, 16> m_aData{};
  int16_t m_iPositionIndex = -1;
  uint16_t m_uRadius = 0;
  uint8_t m_uKind = kNone;
  uint8_t m_uDiscovered = 0;
  uint8_t m_uAutoExtend = 0;
  uint8_t m_uStopHandled = 0;
  int32_t m_iEffect = kFxNone;
  // Set while Remove runs (not saved): a handler of the deletion that asks for it again finds
  // the marker going already.
  bool m_bRemoving = false;
};

// The component "SeaMarkers": the world's marker table and the save parts of the treasure
// state and the position sets (tests and benchmarks connect it themselves).
void SeaMarkers_Connect();
void SeaMarkers_Disconnect();

// What the sea markers hand to parts of the game that come after them; empty until those set
// them. Without the expiry hook no marker expires; without the finder there is no game screen.
struct SSeaMarkerHooks {
  // The marker's expiry event (game-time event class 25), due at the tick; unset when none.
  std::function<CEventHandle(CSeaMarkerHandle marker, uint32_t due)> createExpiryEvent;
  // The game screen's position for a scripted marker of the kind.
  std::function<CMapPos(uint8_t kind)> findActionPosition;
};
SSeaMarkerHooks& GetSeaMarkerHooks();

// The interface follows the markers through these; each carries the marker's handle.
sigc::signal<void(CSeaMarkerHandle)>& GetSeaMarkerChangedSignal();
sigc::signal<void(CSeaMarkerHandle)>& GetSeaMarkerRemovedSignal();

// The treasure state: which of the 21 treasure places have been used and the selected one
// (the bottle's place). A new game takes all 21 places of table 0 out of the random picks and
// selects one with the world's generator.
void SeaMarkers_ResetTreasurePositions();
CMapPos SeaMarkers_GetSelectedTreasurePos();
// The start of play lays the first treasure chest (each one opened lays the next) unless a
// chest lies at sea already; null when none could be laid.
CSeaMarker* SeaMarkers_PlaceFirstChest();
uint32_t SeaMarkers_GetUsedTreasures();
uint16_t SeaMarkers_GetSelectedTreasure();
// The hiding-place entry of a treasure number, -1 beyond 20.
int16_t SeaMarkers_GetTreasureEntry(uint32_t treasure);
// u32 used bits, u16 selected treasure number.
void SeaMarkers_SaveTreasureState(MemStream& stream);
void SeaMarkers_LoadTreasureState(MemStream& stream);
