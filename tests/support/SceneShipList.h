#pragma once
// A harbour's list of scene ships as the harbour scene keeps it, for the ship panels' tests and
// benchmark: each id added stands at a point of its own (set by the test) in the scene state
// the test gives it (1 sails out).

#include <cstdint>
#include <map>
#include <vector>

#include "Simulation/Ships/SceneShipManager.h"

class CSceneShipList : public ISceneShipManager {
 public:
  struct SShip : ISceneShip {
    void SetShipType(uint8_t) override {}
    void SetCondition(uint8_t) override {}
    void SetFlag(uint8_t, uint8_t) override {}
    uint8_t GetSceneState() const override { return state; }
    bool GetScenePos(float (&pos)[3]) const override {
      pos[0] = x, pos[1] = 0, pos[2] = z;
      return true;
    }
    uint8_t state = 0;
    float x = 0, z = 0;
  };
  void SetBerthLayout(const SBerthLayout&) override {}
  void Add(uint8_t, uint32_t id, uint8_t, bool, bool, bool) override {
    ids.push_back(id);
    ships[id];
  }
  // An id at a point of the scene.
  void Place(uint32_t id, float x, float z) {
    if (!ships.count(id)) Add(0, id, 0, false, false, false);
    ships[id].x = x;
    ships[id].z = z;
  }
  ISceneShip* Find(uint32_t id) override {
    auto it = ships.find(id);
    return it == ships.end() ? nullptr : &it->second;
  }
  void Remove(uint32_t id, bool) override {
    ships.erase(id);
    std::erase(ids, id);
  }
  void Clear() override {
    ships.clear();
    ids.clear();
  }
  std::vector<uint32_t> GetIds() const override { return ids; }

  std::vector<uint32_t> ids;
  std::map<uint32_t, SShip> ships;
};
