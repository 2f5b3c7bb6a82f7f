#pragma once
// A countdown of a mission in the real-time queue: when its seconds of play time have passed
// it sends OnCountdown with the script's id to the mission, if that mission still exists.

#include <cstdint>

#include "Simulation/RTEventSystem.h"
#include "Simulation/Templates/Handles.h"

class CMissionCountdown : public CRTEventElement {
 public:
  // A value that is not a mission handle gives a countdown that reaches no mission.
  CMissionCountdown(uint32_t mission, int32_t id) : m_iId(id) { m_Mission.Assign(mission); }
  void Fire() override;

  CMissionHandle GetMission() const { return m_Mission; }
  int32_t GetId() const { return m_iId; }

 private:
  CMissionHandle m_Mission;
  int32_t m_iId;
};
