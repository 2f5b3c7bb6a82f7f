#pragma once
// Missions for tests of event sources: live handles with script names, and the events each
// one was called with.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/EventSource.h"

class CFakeMissions : public IMissionCalls {
 public:
  CFakeMissions() { SetMissionCalls(this); }
  ~CFakeMissions() override { SetMissionCalls(nullptr); }

  CMissionHandle Add(const std::string& script) {
    // Handle values of type 5 with their index in the list.
    CMissionHandle h;
    h.Assign((5u << 16) | static_cast<uint32_t>(handles.size()));
    handles.push_back(h);
    scripts.push_back(script);
    live.push_back(true);
    return h;
  }
  bool IsLive(CMissionHandle m) const override {
    for (size_t i = 0; i < handles.size(); ++i)
      if (handles[i] == m) return live[i];
    return false;
  }
  std::string GetScriptName(CMissionHandle m) const override {
    for (size_t i = 0; i < handles.size(); ++i)
      if (handles[i] == m) return scripts[i];
    return "";
  }
  void Call(CMissionHandle m, CMissionEventBase& e) override {
    calls.emplace_back(GetScriptName(m), e.GetMask());
    if (onCall) onCall(m);
  }

  std::vector<CMissionHandle> handles;
  std::vector<std::string> scripts;
  std::vector<bool> live;
  std::vector<std::pair<std::string, uint32_t>> calls;
  std::function<void(CMissionHandle)> onCall;
};

class CTestMissionEvent : public CMissionEventBase {
 public:
  explicit CTestMissionEvent(uint32_t mask) : CMissionEventBase(mask) {}
  bool Work() override { return true; }
};
