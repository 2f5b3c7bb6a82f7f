/*
 * Installs a fake world for name lookups. The constructor puts a real town table and fake captain
 * and trader tables into the global world, then registers this object both as the five name seams
 * and as the town seams' npcs. The Add methods record names in public maps keyed by handle value,
 * and every Get override answers from those maps through Find. The destructor clears the seams and
 * names, then resets the world, uninstalls the tables and clears the string manager.
 */
#pragma once
// A world for the name tests: the world's town table with real towns, captain and trader
// tables of small stand-in objects, and every name seam answered from plain records, so that
// the walks of the name tables find what a test puts there. The string tables hold only what
// the test gives them: a key that no table has shows as "[KEY]", which tells which key was
// looked up. Everything is emptied again at the end.

#include <map>
#include <string>
#include <string_view>

#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "plexa/StringManager.h"
#include "support/TestStrings.h"
#include "support/WorldFakes.h"

class CNameWorld : public INameCaptains,
                   public INameTraders,
                   public INameConvoys,
                   public INameIslands,
                   public INameCharacters,
                   public ITownNpcs {
 public:
  explicit CNameWorld(std::string_view strings = {}) {
    UseOnlyStrings(strings);
    CWelt& world = GetWelt();
    world.Reset();
    // The pointers kept here stay valid until the destructor uninstalls the tables.
    m_pTowns = &world.Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
    m_pCaptains = &world.Captains().Install<TFakeTable<CCaptainHandle>>();
    m_pTraders = &world.Traders().Install<TFakeTable<CHaendlerHandle>>();
    GetNameSeams() = {this, this, this, this, this};
    STownSeams seams;
    seams.npcs = this;
    SetTownSeams(seams);
    GetNames().Reset();
  }
  ~CNameWorld() override {
    // Teardown runs in the reverse order of construction: seams first, then the world's tables,
    // and the strings last.
    GetNames().Reset();
    GetNameSeams() = {};
    SetTownSeams({});
    CWelt& world = GetWelt();
    world.Reset();
    world.Towns().Uninstall();
    world.Captains().Uninstall();
    world.Traders().Uninstall();
    NPlexa::g_pStringMgr->Clear();
  }

  CCaptainHandle AddCaptain(const SCaptainNames& names) {
    // The handle comes from the fake table's Insert; the names are stored under its value.
    const CCaptainHandle captain = m_pCaptains->Insert();
    captains[captain.GetValue()] = names;
    return captain;
  }
  CHaendlerHandle AddTrader(uint8_t first, uint8_t surname, uint8_t rank = 0) {
    const CHaendlerHandle trader = m_pTraders->Insert();
    traders[trader.GetValue()] = {first, surname, rank};
    return trader;
  }
  CConvoyHandle AddConvoy(const SConvoyNames& names) {
    // Convoy handles come from no table: the index is the map's size. The third convoy added gets
    // index 2, and indexes stay distinct because entries are never removed.
    const CConvoyHandle convoy = CConvoyHandle::Make(static_cast<uint16_t>(convoys.size()), 1);
    convoys[convoy.GetValue()] = names;
    return convoy;
  }
  CIslandHandle AddIsland(const SIslandNames& names) {
    const CIslandHandle island = CIslandHandle::Make(static_cast<uint16_t>(islands.size()), 1);
    islands[island.GetValue()] = names;
    return island;
  }
  CStadt& AddTown() { return *m_pTowns->Insert().Get(); }
  void RemoveTown(CStadtHandle town) { m_pTowns->Remove(town); }
  // A governor's seat with its governor.
  CNPCHandle AddGovernor(CStadt& town, uint8_t first, uint8_t surname) {
    // Same scheme as convoys, with 3 as the second part of the handle; the town is flagged as a
    // governor seat and gets the NPC appended to its list.
    const CNPCHandle npc = CNPCHandle::Make(static_cast<uint16_t>(characters.size()), 3);
    characters[npc.GetValue()] = {first, surname};
    town.SetStateFlags(NTownFlags::kGovernorSeat);
    town.GetNpcs().Append(npc);
    return npc;
  }

  bool GetCaptain(CCaptainHandle captain, SCaptainNames& out) const override { return Find(captains, captain, out); }
  bool GetTrader(CHaendlerHandle trader, uint8_t& first, uint8_t& surname, uint8_t& rank) const override {
    STrader t;
    if (!Find(traders, trader, t)) return false;
    first = t.first;
    surname = t.surname;
    rank = t.rank;
    return true;
  }
  bool GetConvoy(CConvoyHandle convoy, SConvoyNames& out) const override { return Find(convoys, convoy, out); }
  bool GetIsland(CIslandHandle island, SIslandNames& out) const override { return Find(islands, island, out); }
  bool GetNameIndexes(CNPCHandle npc, uint8_t& first, uint8_t& surname) const override {
    std::pair<uint8_t, uint8_t> names;
    if (!Find(characters, npc, names)) return false;
    first = names.first;
    surname = names.second;
    return true;
  }
  // Every character here is a governor.
  uint8_t GetType(CNPCHandle npc) const override { return characters.count(npc.GetValue()) ? CStadt::kGovernor : 0; }
  // Fixed answers: every character is of kind 0, none is important, and none has a client.
  uint8_t GetKind(CNPCHandle) const override { return 0; }
  bool IsImportant(CNPCHandle) const override { return false; }
  CHaendlerHandle GetClient(CNPCHandle) const override { return {}; }

  struct STrader {
    uint8_t first, surname, rank;
  };
  // These maps are public so a test can change records directly; keys are the handles' GetValue().
  std::map<uint32_t, SCaptainNames> captains;
  std::map<uint32_t, STrader> traders;
  std::map<uint32_t, SConvoyNames> convoys;
  std::map<uint32_t, SIslandNames> islands;
  std::map<uint32_t, std::pair<uint8_t, uint8_t>> characters;

 private:
  // On a hit the entry is copied into out; on a miss out is left as it was and false is returned.
  template <class M, class H, class V>
  static bool Find(const M& map, H handle, V& out) {
    const auto it = map.find(handle.GetValue());
    if (it == map.end()) return false;
    out = it->second;
    return true;
  }

  SimuArrayFixed<CStadt, CStadtHandle>* m_pTowns = nullptr;
  TFakeTable<CCaptainHandle>* m_pCaptains = nullptr;
  TFakeTable<CHaendlerHandle>* m_pTraders = nullptr;
};
