#pragma once
// OnPlayerLevelUp: the player reached a new rank; the handler gets the rank.

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventPlayerLevelUp : public TArgumentEvent<int32_t> {
 public:
  static constexpr uint32_t kMask = 0x10000000;
  explicit CEventPlayerLevelUp(int32_t rank) : TArgumentEvent(kMask, rank) {}
  bool Work() override { return CallHandler("OnPlayerLevelUp", EMissing::kCallFails); }
  int32_t GetRank() const { return Get<0>(); }
};
