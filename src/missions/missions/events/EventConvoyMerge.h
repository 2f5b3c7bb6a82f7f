#pragma once
// OnConvoyMerge: a convoy joins another (its last ship moved into it) and is deleted without
// being lost; the handler gets the convoy and the one that took its ships. Raised on the joining
// convoy's own source, to every mission that watches it (a filter with any of a convoy's own
// events), after its packets went aboard the other and before its filters go over to it. A
// script without the handler is not called.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/EventConvoyDestroy.h"
#include "missions/events/EventConvoyEnterTown.h"
#include "missions/events/EventConvoyLeaveTown.h"
#include "missions/events/MissionEvent.h"

class CEventConvoyMerge : public TArgumentEvent<CConvoyHandle, CConvoyHandle> {
 public:
  static constexpr uint32_t kMask = CEventConvoyDestroy::kMask | CEventConvoyEnterTown::kMask | CEventConvoyLeaveTown::kMask;
  CEventConvoyMerge(CConvoyHandle convoy, CConvoyHandle target) : TArgumentEvent(kMask, convoy, target) {}
  bool Work() override { return CallHandler("OnConvoyMerge", EMissing::kNoEffect); }
};
