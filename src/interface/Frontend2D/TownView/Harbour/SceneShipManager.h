#pragma once
// The ships lying in the visited town's harbour: one scene ship per ship or convoy shown, each
// at a berth of the harbour's berth table, sailing in and out; one manager, inside the harbour
// scene. The harbour reaches it through ISceneShipManager (its Add maps the harbour's values
// onto group, ship class, priority, no berth and sail in by position).

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "SeaBattle/BerthTable.h"
#include "SeaBattle/ShipContainer.h"
#include "Simulation/Ships/SceneShipManager.h"
#include "vlkext/Features.h"

class CSceneShip;

class CSceneShipManager final : public ISceneShipManager, public NVlkExt::IShipList {
 public:
  static constexpr int kGroups = 32;

  CSceneShipManager() = default;
  ~CSceneShipManager() override;
  CSceneShipManager(const CSceneShipManager&) = delete;
  CSceneShipManager& operator=(const CSceneShipManager&) = delete;

  // The berths from the harbour's layout (cells and the ship side as the heading).
  void SetBerthLayout(const SBerthLayout& layout) override;
  // group (0 .. 31), id, ship class (5: the player's, large), priority, no berth, sail in.
  void Add(uint8_t group, uint32_t id, uint8_t shipClass, bool priority, bool noBerth, bool sailIn) override;
  CSceneShip* FindShip(uint32_t id);
  ISceneShip* Find(uint32_t id) override;
  // The ids of the ships, in the container's order.
  std::vector<uint32_t> GetIds() const override;
  void Remove(uint32_t id, bool atOnce) override;
  void Clear() override;

  // The ship renderer's walk: every ship's pose (hidden and idle ones are left out there).
  void ForEachShip(void (*visit)(const NVlkExt::SShipPose& pose, void* context), void* context) override;
  // Every ship, in the container's order (the newest first).
  void ForEach(const std::function<void(CSceneShip&)>& visit);

  CShipContainer& Container() { return m_container; }
  CBerthTable& Berths() { return m_berths; }
  int32_t GetGroupCount(int group) const { return group >= 0 && group < kGroups ? m_aGroups[size_t(group)] : 0; }
  size_t Count() const { return m_count; }

 private:
  // Every priority ship that has finished (state 1) goes, its berth released.
  void DropFinishedPriorityShips();
  void Delete(CSceneShip* ship);

  CShipContainer m_container;
  CBerthTable m_berths;
  std::array<int32_t, kGroups> m_aGroups{};
  size_t m_count = 0;
};

// The handle the harbour holds onto the scene's one manager: dropping it empties the manager.
class CSceneShipHandle final : public ISceneShipManager {
 public:
  explicit CSceneShipHandle(CSceneShipManager& manager) : m_manager(manager) {}
  ~CSceneShipHandle() override { m_manager.Clear(); }
  void SetBerthLayout(const SBerthLayout& layout) override { m_manager.SetBerthLayout(layout); }
  void Add(uint8_t shipType, uint32_t id, uint8_t nation, bool isConvoy, bool inBattle, bool reshow) override {
    m_manager.Add(shipType, id, nation, isConvoy, inBattle, reshow);
  }
  ISceneShip* Find(uint32_t id) override { return m_manager.Find(id); }
  std::vector<uint32_t> GetIds() const override { return m_manager.GetIds(); }
  void Remove(uint32_t id, bool atOnce) override { m_manager.Remove(id, atOnce); }
  void Clear() override { m_manager.Clear(); }

 private:
  CSceneShipManager& m_manager;
};
