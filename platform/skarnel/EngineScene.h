#pragma once
// The engine's scene interface: the fixed-step clock and the frame update for now.

#include "skarnel/LogicClock.h"
#include "skarnel/Scene.h"

namespace NSkarnel {

class CEngineScene final : public IScene {
 public:
  bool IsLogicStepDue() override { return m_clock.IsStepDue(); }
  void Update() override { m_clock.FrameUpdate(); }
  // The engine has no objects yet.
  void* CreateObject(int, const char*, const void*) override { return nullptr; }
  bool SupportsInterface(void*, int) override { return false; }

  CLogicClock& Clock() { return m_clock; }

 private:
  CLogicClock m_clock;
};

}  // namespace NSkarnel
