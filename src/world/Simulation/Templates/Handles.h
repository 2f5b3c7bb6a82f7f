#pragma once
// The typed handle of every kind of world object. The type numbers are part of the save
// format; 0 and 6 are not used. The object classes belong to their subsystems; a handle
// resolves through the table that the object's owner registers (TObjectHandle::SetTable).

#include "Simulation/Templates/ObjectHandle.h"
#include "Simulation/Templates/SimuArrayDyn.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Templates/SimuArrayPointer.h"
#include "Simulation/Templates/THandler.h"

class CStadt;
class CKonvoi;
class CSchiff;
class CNPC;
class CMission;
class CPiratesIsland;
class CCaptain;
class CHaendler;
class CKontor;
class CSeaMarker;
class CUnwetter;
class CBaseElement;
class CLetterBase;
class CEventBase;
class CEventSystem;

#define CORVALA_OBJECT_HANDLE(NAME, OBJECT, TYPE, ...)     \
  class NAME : public TObjectHandle<NAME, OBJECT, TYPE, __VA_ARGS__> { \
   public:                                                  \
    static constexpr const char* kClassName = #NAME;        \
    using TObjectHandle::TObjectHandle;                     \
    using TObjectHandle::operator=;                         \
  }

CORVALA_OBJECT_HANDLE(CStadtHandle, CStadt, 1, SimuArrayFixed<CStadt, CStadtHandle>);
CORVALA_OBJECT_HANDLE(CConvoyHandle, CKonvoi, 2, SimuArrayFixed<CKonvoi, CConvoyHandle>);
CORVALA_OBJECT_HANDLE(CSchiffHandle, CSchiff, 3, SimuArrayDyn<CSchiff, CSchiffHandle>);
CORVALA_OBJECT_HANDLE(CNPCHandle, CNPC, 4, THandler<CNPC, CNPCHandle>);
CORVALA_OBJECT_HANDLE(CMissionHandle, CMission, 5, THandler<CMission, CMissionHandle>);
CORVALA_OBJECT_HANDLE(CIslandHandle, CPiratesIsland, 7, SimuArrayFixed<CPiratesIsland, CIslandHandle>);
CORVALA_OBJECT_HANDLE(CCaptainHandle, CCaptain, 8, SimuArrayDyn<CCaptain, CCaptainHandle>);
CORVALA_OBJECT_HANDLE(CHaendlerHandle, CHaendler, 9, SimuArrayDyn<CHaendler, CHaendlerHandle>);
CORVALA_OBJECT_HANDLE(CKontorHandle, CKontor, 10, SimuArrayFixed<CKontor, CKontorHandle>);
CORVALA_OBJECT_HANDLE(CSeaMarkerHandle, CSeaMarker, 11, SimuArrayFixed<CSeaMarker, CSeaMarkerHandle>);
CORVALA_OBJECT_HANDLE(CUnwetterHandle, CUnwetter, 12, SimuArrayFixed<CUnwetter, CUnwetterHandle>);
CORVALA_OBJECT_HANDLE(CBattleHandle, CBaseElement, 13, SimuArrayPointer<CBaseElement, CBattleHandle>);
CORVALA_OBJECT_HANDLE(CLetterHandle, CLetterBase, 15, THandler<CLetterBase, CLetterHandle>);

#undef CORVALA_OBJECT_HANDLE

// A house of one town's or island's house table; the town resolves it.
class CHouseHandle : public THandle<14> {
 public:
  using THandle::THandle;
  using THandle::operator=;
  static CHouseHandle Make(uint16_t index, uint16_t serial) { return CHouseHandle(NHandle::Make(14, index, serial)); }
};

// A game-time event, resolved by the event scheduler (which registers itself).
class CEventHandle : public TObjectHandle<CEventHandle, CEventBase, 16, CEventSystem> {
 public:
  static constexpr const char* kClassName = "CEventHandle";
  using TObjectHandle::TObjectHandle;
  using TObjectHandle::operator=;
  // The event's due time, 0 when the handle names no event.
  uint32_t GetDueTime() const;
};
