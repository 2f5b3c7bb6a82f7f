#pragma once
// OnLoad: sent to every mission of a saved game once the game's missions are read (the world's
// objects and events stand already), so that a script brings an instance saved by an older
// version of it up to date: a filter it installs since, a field it keeps since. Only direct:
// no filter takes it. A script without the handler is not called.

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventLoad : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0;
  CEventLoad() : CMissionEvent(kMask) {}
  bool Work() override { return CallHandler("OnLoad", EMissing::kNoEffect); }
};
