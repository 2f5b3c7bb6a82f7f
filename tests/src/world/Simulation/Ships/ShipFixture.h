#pragma once
// A world for the ship tests: the towns of the town fixture with the ships' own harbour seam,
// a ship pool, convoys made of the composition side alone (the convoy object's operations
// answered by a test convoy that counts them), pirates' islands with real harbour registries,
// and the traders, nations, captains, news, repair events and harbour scene answered from
// plain records, with everything posted recorded for checking.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../Towns/TownFixture.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/SceneShipManager.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/WarenLager.h"
#include "support/TestConvoy.h"

namespace shipfake {

// A pirates' island: only its harbour registry.
class CTestIsland : public CHarbour {
 public:
  explicit CTestIsland(CIslandHandle self) : m_Self(self) {}
  uint32_t GetPlaceHandle() const override { return m_Self.GetValue(); }
  CIslandHandle m_Self;
  uint8_t flags = 0;
  uint8_t pirateName = 7;
  CMapPos pos;
  std::set<uint32_t> ownConvoys;
};

struct SSceneCall {
  std::string what;
  uint32_t id = 0;
  int a = 0, b = 0, c = 0, d = 0;
  friend bool operator==(const SSceneCall&, const SSceneCall&) = default;
};

// A harbour scene that records what it is told.
class CRecordingScene : public ISceneShipManager {
 public:
  explicit CRecordingScene(std::vector<SSceneCall>* calls) : m_pCalls(calls) {}
  void SetBerthLayout(const SBerthLayout& layout) override {
    m_pCalls->push_back({"berths", 0, static_cast<int>(layout.berths.size()), layout.shipSide});
  }
  void Add(uint8_t type, uint32_t id, uint8_t nation, bool isConvoy, bool inBattle, bool reshow) override;
  ISceneShip* Find(uint32_t id) override;
  void Remove(uint32_t id, bool atOnce) override;
  void Clear() override;

 private:
  class CShip : public ISceneShip {
   public:
    CShip(std::vector<SSceneCall>* calls, uint32_t id) : m_pCalls(calls), m_Id(id) {}
    void SetShipType(uint8_t type) override { m_pCalls->push_back({"type", m_Id, type}); }
    void SetCondition(uint8_t c) override { m_pCalls->push_back({"condition", m_Id, c}); }
    void SetFlag(uint8_t nation, uint8_t style) override { m_pCalls->push_back({"flag", m_Id, nation, style}); }

   private:
    std::vector<SSceneCall>* m_pCalls;
    uint32_t m_Id;
  };
  std::vector<SSceneCall>* m_pCalls;
  std::map<uint32_t, std::unique_ptr<CShip>> m_Ships;
};

struct SBooking {
  std::string what;
  int32_t goods = 0, price = 0, units = 0;
  friend bool operator==(const SBooking&, const SBooking&) = default;
};

// A trading office: its store, fixed average prices and what was stored with a price.
class CTestOffice : public IShipOffice {
 public:
  CWarenLager& GetStore() override { return store; }
  uint16_t GetAveragePrice(uint8_t goods) const override { return goodsPrice[goods]; }
  CFixed16 GetAverageWeaponPrice(uint8_t kind) const override { return CFixed16::FromInt(weaponPrice[kind]); }
  int32_t RemoveGoodsUnits(uint8_t goods, int32_t units) override {
    store.AlterUnits(goods, -units);
    return store.GetUnits(goods);
  }
  void AddGoodsUnitsWithPrice(uint8_t goods, int32_t units, int32_t price) override {
    store.AlterUnits(goods, units);
    stored.push_back({"goods", goods, price, units});
  }
  void AddWeaponsWithPrice(uint8_t kind, int32_t count, int32_t price) override {
    store.AlterWeapons(kind, count);
    stored.push_back({"weapons", kind, price, count});
  }
  CWarenLager store;
  uint16_t goodsPrice[20] = {};
  int32_t weaponPrice[6] = {};
  std::vector<SBooking> stored;
};

// What a trader is as a ship owner beyond the town fixture's record.
struct SOwner {
  uint8_t nation = 0;
  bool mayTrade = true;
  std::vector<CSchiffHandle> ships;
  std::vector<CConvoyHandle> convoys;
};

class CShipFixture : public CTownFixture {
 public:
  CShipFixture();
  ~CShipFixture() override;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A trader that is present; its nation and whether it may trade in every town.
  CHaendlerHandle AddOwner(uint8_t nation = 0, int32_t money = 100000, uint8_t repLevel = 1);
  CHaendlerHandle AddPlayer(int32_t money = 100000);
  SOwner& Owner(CHaendlerHandle trader) { return m_Owners[trader.GetIndex()]; }
  // A convoy of the composition side alone; it starts at sea with the ships given, each
  // made for the convoy's owner (none unless set later).
  CTestConvoy& NewConvoy(std::initializer_list<uint8_t> types = {});
  CTestConvoy& Convoy(CConvoyHandle handle) { return *m_Convoys.at(handle.GetValue()); }
  CTestIsland& NewIsland();
  CSchiff& Ship(CSchiffHandle handle) { return *handle.Get(); }
  // A town of the town fixture with a nation and its standard buildings, the shipyard open.
  CStadt& HarbourTown(uint8_t nation = 0);
  bool ConvoyExists(CConvoyHandle handle) const { return m_Convoys.count(handle.GetValue()) != 0; }
  // The trader's office in the town (made on first use).
  CTestOffice& Office(CHaendlerHandle trader, CStadtHandle town) { return m_Offices[{trader.GetValue(), town.GetValue()}]; }
  // The convoy is gone at once, leaving its ships where they were.
  void ForgetConvoy(CConvoyHandle handle) { m_Convoys.erase(handle.GetValue()); }

  CShipPool ships;
  std::vector<SShipLostLetter> lostLetters;
  std::vector<SSceneCall> scene;
  std::vector<SBooking> bookings;
  std::vector<CConvoyHandle> deletedConvoys;
  std::map<uint32_t, uint32_t> repairEvents;  // ship handle value → due time
  std::map<uint32_t, CConvoyHandle> captains;  // captain handle value → its convoy
  std::vector<uint32_t> destroyedCaptains;
  std::map<uint8_t, std::vector<std::pair<int, CConvoyHandle>>> nationLists;
  bool withScenes = true;

 private:
  class CSeams;
  std::unique_ptr<CSeams> m_pSeams;
  std::map<uint16_t, SOwner> m_Owners;
  std::map<std::pair<uint32_t, uint32_t>, CTestOffice> m_Offices;
  std::map<uint32_t, std::unique_ptr<CTestConvoy>> m_Convoys;
  std::map<uint32_t, std::unique_ptr<CTestIsland>> m_Islands;
  uint16_t m_uNextConvoy = 0;
  uint16_t m_uNextIsland = 0;
  friend class CSeams;
};

// Writes a record with `save` and reads it back with `load`, then saves again: both images.
template <class FSave, class FLoad>
void ExpectSameImageAfterLoad(FSave&& save, FLoad&& load) {
  const std::vector<uint8_t> first = MemStream::SaveTwoPass(save);
  std::vector<uint8_t> copy = first;
  MemStream in(copy.data(), copy.size());
  load(in);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(MemStream::SaveTwoPass(save), first);
}

}  // namespace shipfake

using namespace shipfake;
