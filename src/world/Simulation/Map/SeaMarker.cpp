/*
 * Runs the sea markers (pirate positions, triggers, scripted markers, bottles and chests), which
 * stand at entries of the hiding-place table, and the treasure state: a bitmask of used treasure
 * numbers and the selected one, written by its own save part. Create and CreateAt take a slot from
 * the marker table, and Init sets the kind, position, list entry, effect, data and expiry; a
 * failed Init removes the marker again. OnContact finds a player convoy within the radius and
 * handles discovery and, when the convoy stops, the bottle's ship, the chest's artefact and the
 * scripted marker's mission. Remove undoes everything and frees the table slot last.
 */
#include "Simulation/Map/SeaMarker.h"

#include <ostream>
#include <vector>

#include "Simulation/ConvoyHooks.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/MissionLink.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"

namespace {
using CMarkerTable = SimuArrayFixed<CSeaMarker, CSeaMarkerHandle>;

// The hiding-place entries of the treasure numbers 0 to 20.
constexpr int16_t kTreasureEntries[CSeaMarker::kTreasures] = {5,  13, 16, 21, 36,  44,  48,  50,  54,  62, 70,
                                                              73, 89, 95, 96, 106, 107, 113, 117, 118, 119};

// Bit t is set once the place of treasure number t has been used by the bottle or a chest.
uint32_t g_uUsedTreasures = 0;
// An index into kTreasureEntries: the treasure the bottle points to.
uint16_t g_uSelectedTreasure = 0;

// The save part for the two treasure globals; the load ignores the version.
class CTreasurePart : public ISavePart {
 public:
  void Save(MemStream& stream) override { SeaMarkers_SaveTreasureState(stream); }
  void Load(MemStream& stream, uint32_t) override { SeaMarkers_LoadTreasureState(stream); }
} g_TreasurePart;

// Registered during static initialization; the table, save parts and hook are installed and
// removed with the delayed initialization.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { SeaMarkers_Connect(); },
                                                                    [] { SeaMarkers_Disconnect(); },
                                                                    "SeaMarkers: Application");

CSeaMarkerPosTable& HidingPlaces() { return GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces); }

uint32_t Now() { return GetWelt().GetGameTime(); }

CMarkerTable* Table() { return CSeaMarkerHandle::GetTable(); }

// Null while no marker table is installed, that is before SeaMarkers_Connect or after the
// uninstall.
CSeaMarker* NewMarker() {
  CMarkerTable* table = Table();
  if (!table) return nullptr;
  return table->Insert().Get();
}

// A bitmask of owned artefacts; 0 when there is no player.
uint32_t PlayerArtifacts() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetArtifacts() : 0;
}

uint32_t CountArtifacts() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetNumArtifacts() : 0;
}

// Does nothing when no question service is set.
void AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) {
  if (IWorldQuestions* questions = GetWorldServices().questions) questions->AddQuestion(type, subject, first, second);
}

// An artefact found at sea: the player owns it, and the question store shows it to him.
void GiveArtifact(int32_t artifact) {
  if (CHaendler* player = GetPlayerHandle().Get()) player->AddArtifact(static_cast<uint32_t>(artifact));
  AddQuestion(CSeaMarker::kQuestionArtifact, static_cast<uint32_t>(artifact), 0, static_cast<uint32_t>(-1));
}
}  // namespace

void SeaMarkers_Connect() {
  GetWelt().SeaMarkers().Install<CMarkerTable>(uint16_t{32});
  GetSaveParts().treasureState = &g_TreasurePart;
  GetSaveParts().seaMarkerPositions = &SeaMarkerPositionsSavePart();
  // A pirate lurks at a free hiding place without taking it.
  GetConvoyHooks().pickHidingPlace = [](uint32_t seed, CMapPos& pos) {
    const int32_t index = HidingPlaces().PickFreeIndex(seed);
    // A negative index means no place is free. The entry is read but its use is not counted.
    return index >= 0 && HidingPlaces().GetEntry(static_cast<uint16_t>(index), pos);
  };
}

void SeaMarkers_Disconnect() {
  GetConvoyHooks().pickHidingPlace = nullptr;
  // Each save part is cleared only while it is still this file's, so a part installed by other
  // code stays.
  if (GetSaveParts().seaMarkerPositions == &SeaMarkerPositionsSavePart()) GetSaveParts().seaMarkerPositions = nullptr;
  if (GetSaveParts().treasureState == &g_TreasurePart) GetSaveParts().treasureState = nullptr;
  GetWelt().SeaMarkers().Uninstall();
  SeaMarkerPosTables_Clear();
}

SSeaMarkerHooks& GetSeaMarkerHooks() {
  static SSeaMarkerHooks hooks;
  return hooks;
}

sigc::signal<void(CSeaMarkerHandle)>& GetSeaMarkerChangedSignal() {
  static sigc::signal<void(CSeaMarkerHandle)> signal;
  return signal;
}

sigc::signal<void(CSeaMarkerHandle)>& GetSeaMarkerRemovedSignal() {
  static sigc::signal<void(CSeaMarkerHandle)> signal;
  return signal;
}

// ---------------------------------------------------------------------------------------
// Treasure state

int16_t SeaMarkers_GetTreasureEntry(uint32_t treasure) {
  // Numbers outside the 21 treasures give −1.
  return treasure < CSeaMarker::kTreasures ? kTreasureEntries[treasure] : int16_t{-1};
}

void SeaMarkers_ResetTreasurePositions() {
  g_uUsedTreasures = 0;
  CMapPos pos;
  // Every treasure's hiding-place entry is taken; the position read is thrown away.
  for (int16_t entry : kTreasureEntries) HidingPlaces().TakeEntry(static_cast<uint16_t>(entry), pos);
  g_uSelectedTreasure = static_cast<uint16_t>(GetWelt().GetRandom().Next() % CSeaMarker::kTreasures);
  // The selected treasure counts as used at once, so no chest is placed at the bottle's place.
  g_uUsedTreasures |= 1u << g_uSelectedTreasure;
}

// Gives an unset position when the table has no such entry.
CMapPos SeaMarkers_GetSelectedTreasurePos() {
  CMapPos pos;
  HidingPlaces().GetEntry(static_cast<uint16_t>(SeaMarkers_GetTreasureEntry(g_uSelectedTreasure)), pos);
  return pos;
}

// Null when there is no table or some marker is already a chest. Create ignores the table index
// 255 for chests.
CSeaMarker* SeaMarkers_PlaceFirstChest() {
  CMarkerTable* table = Table();
  if (!table) return nullptr;
  bool chest = false;
  GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle handle) {
    if (const CSeaMarker* marker = handle.Get(); marker && marker->GetKind() == CSeaMarker::kChest) chest = true;
  });
  return chest ? nullptr : CSeaMarker::Create(CSeaMarker::kChest, 255, static_cast<uint32_t>(-1));
}

uint32_t SeaMarkers_GetUsedTreasures() { return g_uUsedTreasures; }
uint16_t SeaMarkers_GetSelectedTreasure() { return g_uSelectedTreasure; }

void SeaMarkers_SaveTreasureState(MemStream& stream) {
  stream.WriteU32(g_uUsedTreasures);
  stream.WriteU16(g_uSelectedTreasure);
}

void SeaMarkers_LoadTreasureState(MemStream& stream) {
  const uint32_t used = stream.ReadU32();
  // Both values are read before either global changes, so a short stream leaves the state as it
  // was.
  const uint16_t selected = stream.ReadU16();
  g_uUsedTreasures = used;
  g_uSelectedTreasure = selected;
}

// ---------------------------------------------------------------------------------------
// Creation

CSeaMarker* CSeaMarker::CreateAt(uint8_t kind, int16_t x, int16_t y, uint32_t expiry) {
  // Only kinds below 6 are accepted here. Init still rejects kinds beyond kChest.
  if (kind >= 6) return nullptr;
  CSeaMarker* marker = NewMarker();
  if (!marker) return nullptr;
  if (!marker->Init(kind, x, y, expiry)) {
    marker->Remove();
    return nullptr;
  }
  return marker;
}

CSeaMarker* CSeaMarker::Create(uint8_t kind, uint16_t tableIndex, uint32_t expiry) {
  // Kinds outside kTrigger to kChest are a program fault and throw, unlike CreateAt.
  if (kind < kTrigger || kind > kChest) throw CException(0, "CSeaMarker::Create - Failed to create seamarker!");
  CSeaMarker* marker = NewMarker();
  if (!marker) return nullptr;
  CSeaMarkerPosTable& places = HidingPlaces();
  CMapPos pos(-1, -1);
  if (kind == kBottle) {
    marker->m_iPositionIndex = SeaMarkers_GetTreasureEntry(g_uSelectedTreasure);
    // The bottle's use of the selected treasure's entry is counted without taking the entry.
    places.IncUse(static_cast<uint16_t>(marker->m_iPositionIndex));
    places.GetEntry(static_cast<uint16_t>(marker->m_iPositionIndex), pos);
  } else if (kind == kChest) {
    // A chest holds an artefact the player lacks, at a treasure place not used yet. Scripts
    // may have given or taken artefacts, so the free places and the missing artefacts need
    // not agree: the chest goes to a free place while there is one.
    std::vector<uint8_t> free;
    // When the player owns every artefact, free stays empty and the index becomes kTreasures. Init
    // then rejects it, and Create removes the marker and returns null.
    if (CountArtifacts() < kArtifacts)
      for (uint8_t t = 0; t < kTreasures; ++t)
        if (!(g_uUsedTreasures & (1u << t))) free.push_back(t);
    // This holds a treasure number here; Init turns it into a hiding-place entry.
    marker->m_iPositionIndex = free.empty() ? int16_t{kTreasures}
                                            : int16_t{free[GetWelt().GetRandom().Next() % free.size()]};
    if (!free.empty()) places.GetEntry(static_cast<uint16_t>(kTreasureEntries[marker->m_iPositionIndex]), pos);
  } else {
    uint16_t index = tableIndex;
    // A valid table index takes that entry. Otherwise a free entry is picked with the synchronised
    // random generator, entry 0 when none is free, and its use is counted.
    if (tableIndex < places.GetCount()) {
      places.TakeEntry(tableIndex, pos);
    } else {
      const int32_t free = places.PickFreeIndex(GetSynchronisation().GetRandom().Next());
      index = static_cast<uint16_t>(free < 0 ? 0 : free);
      places.IncUse(index);
    }
    places.GetEntry(index, pos);
    marker->m_iPositionIndex = static_cast<int16_t>(index);
  }
  // Remove releases the entry taken above, since these kinds hold one.
  if (!marker->Init(kind, pos.x, pos.y, expiry)) {
    marker->Remove();
    return nullptr;
  }
  return marker;
}

CMapPos CSeaMarker::PickActionPosition(uint8_t kind) {
  const auto& finder = GetSeaMarkerHooks().findActionPosition;
  if (!finder) throw CException(0, "CSeaMarker::Create - Attempted to create action seamarker with no GameWorld present");
  // A candidate counts as free when no marker lies within 200 map units of it (200² = 40,000).
  const auto free = [](const CMapPos& pos) {
    bool near = false;
    GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle handle) {
      if (const CSeaMarker* other = handle.Get(); other && other->GetPos().DistanceSq(pos) < 40000) near = true;
    });
    return !near;
  };
  // Five candidates are tested; the sixth is taken unchecked.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const CMapPos pos = finder(kind);
    if (free(pos)) return pos;
  }
  return finder(kind);
}

bool CSeaMarker::Init(uint8_t kind, int16_t x, int16_t y, uint32_t expiry) {
  if (kind == kNone || kind > kChest) return false;
  // At this point a chest's index must be a treasure number, 0 to 20.
  if (kind == kChest && (m_iPositionIndex < 0 || m_iPositionIndex >= kTreasures)) return false;
  // A chest holds one of the artefacts the player does not own yet.
  std::vector<uint8_t> missing;
  if (kind == kChest) {
    const uint32_t owned = PlayerArtifacts();
    for (uint8_t a = 0; a < kArtifacts; ++a)
      if (!(owned & (1u << a))) missing.push_back(a);
    // With no artefact missing the chest is refused.
    if (missing.empty()) return false;
  }
  m_uKind = kind;
  SetPosition(x, y);
  InsertIntoList(nullptr);
  // The picture first: the bottle and the pirate position announce themselves below, and the
  // chart draws them by it.
  static constexpr int32_t kDefaultEffect[6] = {kFxNone, kFxPiratePos, kFxNone, kFxChest, kFxUnknown, kFxUnknown};
  m_iEffect = kDefaultEffect[kind];
  switch (kind) {
    case kPiratePosition:
      // A pirate position expires after kPirateLifetime, whatever expiry was passed.
      ScheduleExpiry(Now() + kPirateLifetime);
      m_uRadius = 0;
      GetSeaMarkerChangedSignal().emit(m_Self);
      break;
    case kTrigger:
      m_uRadius = kContactRadius;
      // With no convoy set and nation −1, OnContact ignores every convoy until SetTriggerData
      // gives one or the other.
      m_TriggerConvoy = CConvoyHandle();
      SetDataValue(0, -1);
      ScheduleExpiry(expiry);
      break;
    case kScripted:
      m_uRadius = kContactRadius;
      ScheduleExpiry(expiry);
      break;
    case kBottle:
      g_uUsedTreasures |= 1u << g_uSelectedTreasure;
      m_uRadius = 0;
      GetSeaMarkerChangedSignal().emit(m_Self);
      break;
    case kChest: {
      // Data 0 is a random artefact the player lacks.
      SetDataValue(0, missing[GetWelt().GetRandom().Next() % missing.size()]);
      SetDataValue(1, 0);
      m_uRadius = kContactRadius;
      g_uUsedTreasures |= 1u << m_iPositionIndex;
      // The treasure is marked used, and the index then becomes the hiding-place entry that Remove
      // releases.
      m_iPositionIndex = kTreasureEntries[m_iPositionIndex];
      break;
    }
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Expiry and removal

void CSeaMarker::ScheduleExpiry(uint32_t tick) {
  // Without a tick in the future there is nothing to schedule (the scheduler refuses it).
  if (tick <= Now()) return;
  const auto& create = GetSeaMarkerHooks().createExpiryEvent;
  // Without the hook no event is made and the old handle stays.
  if (create) m_ExpiryEvent = create(m_Self, tick);
}

void CSeaMarker::DropExpiryEvent() {
  // The handle is cleared, so a second call finds nothing to remove.
  if (CEventBase* event = GetEventSystem().RemoveElement(m_ExpiryEvent)) delete event;
  m_ExpiryEvent = CEventHandle();
}

void CSeaMarker::SetExpiry(uint32_t tick) {
  // A tick not in the future is ignored before the current event is dropped, so that event stays.
  if (tick <= Now()) return;
  DropExpiryEvent();
  ScheduleExpiry(tick);
}

void CSeaMarker::OnDelete() {
  CEventSystem& events = GetEventSystem();
  // Only acts while the expiry event exists. It must be the first event in the system, or the call
  // throws.
  if (!events.GetElement(m_ExpiryEvent)) return;
  if (events.GetFirst() != events.GetElement(m_ExpiryEvent)) throw CException(0, "CSeaMarker::OnDelete - Invalid event");
  Remove();
}

void CSeaMarker::Remove() {
  // Signal handlers and the missions may call Remove again; the flag makes those calls return.
  if (m_bRemoving) return;
  m_bRemoving = true;
  // Only these kinds hold a hiding-place entry; pirate positions do not.
  if (m_uKind >= kTrigger && m_uKind <= kChest) {
    const CMapPos pos = GetPos();
    HidingPlaces().ReleaseEntry(static_cast<uint16_t>(m_iPositionIndex), pos.x, pos.y);
  }
  RemoveFromList();
  GetSeaMarkerRemovedSignal().emit(m_Self);
  DropExpiryEvent();
  const CSeaMarkerHandle self = m_Self;
  if (IMissionLink* missions = GetMissionLink()) missions->TriggerSeaMarkerDelete(GetEventSource(), self);
  // The missions' handlers have run: the marker is looked up again rather than trusted.
  CMarkerTable* table = Table();
  if (table && self.Get() == this) table->Remove(self);
}

// ---------------------------------------------------------------------------------------
// Settings

int32_t CSeaMarker::GetDataValue(uint32_t i) const {
  // Four little-endian int32 values. Indices from 4 up read as 0; bytes FF FF FF FF give −1.
  if (i >= 4) return 0;
  const uint8_t* p = &m_aData[i * 4];
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void CSeaMarker::SetDataValue(uint32_t i, int32_t value) {
  if (i >= 4) return;
  for (int b = 0; b < 4; ++b) m_aData[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b));
}

void CSeaMarker::SetTriggerData(CConvoyHandle convoy, int32_t nation) {
  // Has no effect on markers other than triggers.
  if (m_uKind != kTrigger) return;
  m_TriggerConvoy = convoy;
  SetDataValue(0, nation);
}

void CSeaMarker::NotifyChanged() {
  // Pirate positions and bottles are always announced; scripted markers and chests only after
  // discovery.
  if (m_uKind == kPiratePosition || m_uKind == kBottle || ((m_uKind == kScripted || m_uKind == kChest) && m_uDiscovered))
    GetSeaMarkerChangedSignal().emit(m_Self);
}

// ---------------------------------------------------------------------------------------
// Contact

CSeaMarker::EContact CSeaMarker::FindPlayerConvoy(CKonvoi*& found) const {
  const CHaendlerHandle player = GetPlayerHandle();
  const CMapPos own = GetPos();
  // The squares are taken in 64 bits.
  const int64_t r2 = int64_t{m_uRadius} * m_uRadius;
  const auto qualifies = [&](const CMapObject& o) -> CKonvoi* {
    if (!o.IsKonvoi()) return nullptr;
    auto& convoy = const_cast<CKonvoi&>(static_cast<const CKonvoi&>(o));
    // Skips convoys of other owners, all convoys when there is no player, and convoys on an active
    // automatic trade route.
    if (!(convoy.GetOwner() == player) || player.GetIndex() == NHandle::kNoIndex || convoy.HasActiveAutoTradeRoute())
      return nullptr;
    const int64_t dx = convoy.GetPos().x - own.x, dy = convoy.GetPos().y - own.y;
    return dx * dx + dy * dy <= r2 ? &convoy : nullptr;
  };
  const auto stopped = [&](const CKonvoi& convoy) {
    return convoy.GetPos() == own && convoy.GetVelocityX() == 0 && convoy.GetVelocityY() == 0;
  };
  found = nullptr;
  // The walks leave the list at the first object beyond the radius on x. A stopped convoy found
  // ahead is kept; otherwise a qualifying convoy behind replaces it.
  for (const CMapObject* o = GetNext(); o && o->GetPos().x <= own.x + m_uRadius; o = o->GetNext())
    if (CKonvoi* convoy = qualifies(*o)) {
      found = convoy;
      break;
    }
  if (!found || !stopped(*found))
    for (const CMapObject* o = GetPrev(); o && o->GetPos().x >= own.x - m_uRadius; o = o->GetPrev())
      if (CKonvoi* convoy = qualifies(*o)) {
        found = convoy;
        break;
      }
  if (!found) return EContact::kNone;
  // Stopped means standing exactly at the marker with zero velocity. With radius 0 only such a
  // convoy is in range at all.
  return stopped(*found) ? EContact::kStopped : EContact::kInRange;
}

void CSeaMarker::TriggerMission(CConvoyHandle convoy) {
  if (IMissionLink* missions = GetMissionLink()) missions->TriggerSeaMarkerTrigger(GetEventSource(), m_Self, convoy);
}

void CSeaMarker::OnContact() {
  const uint32_t now = Now();
  // A hold time not yet passed blocks this check and is pulled down to now. With hold 500 at time
  // 100 it becomes 100, and the check at 101 runs.
  if (now <= m_uHoldTime) {
    m_uHoldTime = now;
    return;
  }
  CEventSystem& events = GetEventSystem();
  // An expiry event already overdue removes the marker instead.
  if (events.GetElement(m_ExpiryEvent) && events.GetDueTime(m_ExpiryEvent) < now) {
    Remove();
    return;
  }
  if (m_uKind == kNone) {
    // A marker of no kind only leaves the list.
    RemoveFromList();
    return;
  }
  CKonvoi* convoy = nullptr;
  const EContact contact = FindPlayerConvoy(convoy);
  // A stop is handled once, until no convoy stands on the marker any more; a convoy that
  // left it (it need not pass by again, the bottle's radius is 0) makes the next stop count.
  if (contact != EContact::kStopped) m_uStopHandled = 0;
  if (contact == EContact::kNone) return;
  const CConvoyHandle handle = convoy->GetHandle();
  switch (m_uKind) {
    case kTrigger:
      // The convoy set by SetTriggerData always triggers. Any other needs data 0 to be a nation
      // other than −1 that equals its nation byte. Triggering happens at every check in range,
      // stopped or not.
      if (!(m_TriggerConvoy == handle)) {
        const int32_t nation = GetDataValue(0);
        if (nation == -1 || nation != convoy->GetNationByte()) return;
      }
      TriggerMission(handle);
      return;
    case kScripted:
      if (!m_uDiscovered) {
        m_uDiscovered = 1;
        GetSeaMarkerChangedSignal().emit(m_Self);
        // SetExpiry ignores a tick not after now.
        if (m_uAutoExtend) SetExpiry(now + kDiscoveryExtension);
      }
      break;
    case kChest:
      if (!m_uDiscovered) {
        m_uDiscovered = 1;
        GetSeaMarkerChangedSignal().emit(m_Self);
      }
      break;
    default:
      break;
  }
  if (contact != EContact::kStopped) return;
  switch (m_uKind) {
    case kScripted:
      if (!m_uStopHandled) {
        m_uStopHandled = 1;
        RecoverArtifact();
        TriggerMission(handle);
      }
      break;
    case kBottle:
      // The bottle acts once per stop. Its radius is 0, so only a stopped convoy reaches it.
      if (!m_uStopHandled) FindBottle(*convoy);
      break;
    case kChest:
      OpenChest(*convoy);
      break;
    default:
      break;
  }
}

void CSeaMarker::FindBottle(CKonvoi& convoy) {
  m_uStopHandled = 1;
  // The notice opens after this step, when the convoy already counts the new ship: it says what
  // happened, not what the count shows then.
  const bool room = convoy.GetShipCount() <= 9;
  bool joined = false;
  if (room) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), convoy.GetOwner(), kBonusShipType);
    // A failed ship creation or join still removes the marker, with the notice saying it did not
    // join.
    joined = ship.Get() && convoy.AddShip(ship);
    if (joined) convoy.UpdateComposition();
  }
  AddQuestion(kQuestionBottle, convoy.GetHandle().GetValue(), joined ? kBonusShipJoined : 0, static_cast<uint32_t>(-1));
  if (room) Remove();
}

void CSeaMarker::OpenChest(CKonvoi&) {
  // Owned before the next chest is made, which holds one the player still lacks.
  GiveArtifact(GetDataValue(0));
  // The next chest is made before this one is removed, so its Init already sees the artefact
  // given. Create gives null when no treasure place or missing artefact is left.
  Create(kChest, 255, static_cast<uint32_t>(-1));
  Remove();
}

void CSeaMarker::RecoverArtifact() {
  // A scripted marker that a mission gave an artefact (a wreck with a relic aboard) hands it to
  // the first convoy that stops on it; numbers beyond the artefacts are no artefact.
  const int32_t artifact = GetDataValue(0);
  if (artifact < 0 || artifact >= kArtifacts) return;
  SetDataValue(0, -1);
  GiveArtifact(artifact);
}

// ---------------------------------------------------------------------------------------
// Save record

void CSeaMarker::Save(MemStream& stream) {
  // Load reads the fields in this order.
  CMapObject::Save(stream);
  stream.WriteU32(m_Self.GetValue());
  m_TriggerConvoy.MemoryWrite(stream);
  m_ExpiryEvent.MemoryWrite(stream);
  stream.WriteU8(m_uKind);
  stream.WriteI16(m_iPositionIndex);
  stream.WriteU32(m_uHoldTime);
  stream.WriteU16(m_uRadius);
  stream.WriteBlock(m_aData.data(), m_aData.size());
  stream.WriteU8(m_uDiscovered);
  stream.WriteU8(m_uAutoExtend);
  stream.WriteU32(static_cast<uint32_t>(m_iEffect));
  stream.WriteU8(m_uStopHandled);
}

void CSeaMarker::Load(MemStream& stream, uint32_t version) {
  CMapObject::Load(stream, version);
  // A record for another marker handle is refused.
  if (stream.ReadU32() != m_Self.GetValue()) throw CLoadExeption(kSource, kLineOwnHandle);
  m_TriggerConvoy.MemoryRead(stream);
  m_ExpiryEvent.MemoryRead(stream);
  m_uKind = stream.ReadU8();
  if (m_uKind > kChest) throw CLoadExeption(kSource, kLineKind);
  m_iPositionIndex = stream.ReadI16();
  m_uHoldTime = stream.ReadU32();
  m_uRadius = stream.ReadU16();
  stream.ReadBlock(m_aData.data(), m_aData.size());
  m_uDiscovered = stream.ReadU8();
  m_uAutoExtend = stream.ReadU8();
  m_iEffect = static_cast<int32_t>(stream.ReadU32());
  m_uStopHandled = stream.ReadU8();
  // Markers of no kind are not put back into the list.
  if (m_uKind != kNone) InsertIntoList(nullptr);
}
