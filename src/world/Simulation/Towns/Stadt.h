#pragma once
// A town of the world (handle type 1), held by the world's town table. It is an object of the
// sea chart and a harbour; its economic part is the building part over the town store with the
// town-state part; it adds its owner, its characters, its sailors and a few figures of the
// interface, and runs the town's daily update. The ships of the harbour and the buildings'
// daily steps and save record are reached through the town seams.

#include <cstdint>

#include "Simulation/Map/MapObject.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Towns/StadtGebaeude.h"

class CStadtTabelle;
struct LoanOffer;

class CStadt : public CMapObject, public CHarbour, public CStadtGebaeude {
 public:
  static constexpr const char* kSource = "Simulation/stadt";
  enum : int32_t { kLineMarkerA = 143, kLineMarkerB = 148, kLineMarkerC = 153, kLineMarkerD = 158 };
  // A town whose table index is beyond the sea chart's town slots, and a town record whose
  // harbour or buildings part this program has no reader for.
  enum : int32_t { kLineNoTownSlot = 164, kLineNoPartReader = 165 };
  // Inhabitants one residential house holds and people one worker unit employs.
  static constexpr uint32_t kHouseCapacity = 120;
  static constexpr uint32_t kPeoplePerUnit = 4;
  // NPC element types the town looks for.
  enum ENpcType : uint8_t {
    kGovernor = 1, kViceroy = 2, kGeneral = 3, kTreasurer = 4, kBuildingMaster = 5, kChurchPray = 6,
    kChurchBless = 7, kChurchDonate = 8, kGovernorFamily = 9, kMarketCharacter = 10, kTavernCharacter = 11,
    kCaptain = 12, kPirate = 13, kFestival = 14, kWedding = 15,
  };
  // Where a character is met (its kind as the towns see it).
  enum ENpcPlace : uint8_t { kPalacePlace = 1, kMarketPlace = 2, kTavernPlace = 3, kChurchPlace = 4 };

  explicit CStadt(CStadtHandle self) : m_Self(self) {}

  CStadtHandle GetHandle() const { return m_Self; }
  CStadtHandle GetTownHandle() const override { return m_Self; }
  uint32_t GetPlaceHandle() const override { return m_Self.GetValue(); }
  CHaendlerHandle GetOwner() const { return m_Owner; }
  void SetOwner(CHaendlerHandle owner) { m_Owner = owner; }
  const THandleList<CNPCHandle>& GetNpcs() const { return m_Npcs; }
  THandleList<CNPCHandle>& GetNpcs() { return m_Npcs; }
  uint16_t GetCrowdedDays() const { return m_uCrowdedDays; }
  uint16_t GetSailorCount() const { return m_uSailors; }
  uint32_t GetLastStormTime() const { return m_uLastStormTime; }

  // As an object of the sea chart. A storm reaches the town: its farms suffer for six days,
  // whatever the damage. Seen by a player convoy: seen this tick, as a convoy is, and known.
  void OnStorm(CUnwetterHandle, int32_t) override { StartStorm(); }
  void MarkVisible() override {
    SetSeen(1);
    CStadtLager::MarkVisible();
  }
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }

  // Creation. A town of a new game from record `index` of the definition table (its position,
  // plot, nation, seat, characters, public buildings, local trader with enterprises and houses,
  // goods and daily event); throws CException "CStadtCreate: Invalid Nation" for a record
  // without a nation that exists. A town founded during play for a nation.
  void InitNewTown(CStadtTabelle& table, uint8_t index);
  void InitFoundedTown(uint8_t number, uint8_t nation);
  // The local trader of a new-game town, its enterprises and the houses of their workers.
  void CreateStartBuildings(CStadtTabelle& table, uint8_t index);
  // The goods a new or founded town starts with: the first or, for the goods it produces, the
  // second stock threshold, and five settlers unless it was founded.
  void SetStartGoods();

  // Settlers: those wanted beyond the store (rich towns only), missing, spare and surplus.
  int32_t GetSettlersNeeded() const;
  int32_t GetMissingSettlers() const;
  int32_t GetSpareSettlers() const;
  int32_t GetSettlerSurplus() const;
  void UpdateSettlerFlags() override;
  bool IsGoodsScarce(uint8_t goods) const;

  uint16_t GetSailors(CHaendlerHandle trader) const;
  uint16_t TakeSailors(CHaendlerHandle trader, uint16_t n);
  void AddSailors(CHaendlerHandle trader, uint16_t n);
  // n ≠ 0 changes the sailors; n = 0 is the daily drift toward the town's share.
  void AlterSailors(int32_t n);

  uint32_t GetRecruitCapacity() const;
  // Adds to the recruits' fund within its room; gives the amount taken.
  uint32_t AddRecruits(uint32_t amount);

  CNPCHandle GetTreasurer() { return Wandering(kTreasurer); }
  CNPCHandle GetBuildingMaster() { return Wandering(kBuildingMaster); }
  CNPCHandle GetGeneral() { return Wandering(kGeneral); }
  CNPCHandle GetChurchBlessNPC() { return Wandering(kChurchBless); }
  CNPCHandle GetChurchPrayNPC() { return Wandering(kChurchPray); }
  CNPCHandle GetChurchDonateNPC() { return Wandering(kChurchDonate); }
  CNPCHandle GetGovernor() const;
  CNPCHandle GetGovernorFamilyNPC() const;
  CNPCHandle GetViceroy() const;
  // The town view's three markers: the governor, any character of the tavern, and any
  // character of the market place (the second keeps its old name) reports itself important.
  bool IsGovernorMarked() const;
  bool HasMarkedNPC3() const;
  bool HasMarkedViceroy() const;
  CNPCHandle FindCaptainNPCFor(CHaendlerHandle trader) const;
  CNPCHandle FindPirateNPCFor(CHaendlerHandle trader) const;
  CNPCHandle GetFestivalNPC() const;
  // Fills up to three loan records for the treasurer's dialog; gives how many.
  int32_t GetLoanOffers(CHaendlerHandle trader, LoanOffer* offers);
  int32_t GetFreeTavernPlaces() const;
  int32_t GetMapPosX() const;
  int32_t GetMapPosY() const;
  // Shipyard prices; −1 for an unknown ship or trader.
  int32_t GetShipPrice(CSchiffHandle ship, CHaendlerHandle trader) const;
  int32_t GetShipValue(CSchiffHandle ship, CHaendlerHandle trader) const;

  // The harbour view's ships at the berths of the house map.
  void BuildHarbourView();

  // Stock losses of events and sabotage.
  void DestroyStock();
  void DestroyPlayerStock();
  void FoodPoisoning();
  void SetNativesRaid();

  // Inhabitants.
  void LoseSoldiersAndRebalance(uint32_t n);
  void RemoveInhabitants(uint32_t n) override;
  THandleList<CConvoyHandle>& GetLyingConvoys() override { return GetConvoys(); }
  void RecountHousing();
  void RebalanceWorkers(uint32_t workers);

  // Convoy acts.
  int32_t ConvoyTakesSettlers(CConvoyHandle convoy);
  void ConvoyTakesGoods(CConvoyHandle convoy);

  // The daily update and its parts.
  void DailyUpdate();
  void CheckHouseBuilding();
  void PopulationDecline(uint32_t& workers);
  void SettleSettlers(uint32_t& workers);
  void HarbourDailyOffer();

  // A trader enters the town.
  void OnTraderEnters(CHaendlerHandle trader);
  void SpawnTavernCaptain(CHaendlerHandle trader);
  void PostTownMessages();

  // The interface's running sum, forgotten 768 ticks after its last addition.
  uint32_t GetRecentAmount();
  void AddRecentAmount(uint32_t amount);

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  CNPCHandle Wandering(uint8_t type) { return TownWorld().GetWanderingNpc(type, m_Self); }
  CNPCHandle FindNpc(uint8_t type) const;
  bool HasImportantNpcAt(uint8_t place) const;
  int32_t SettlersInStore() const { return m_Goods.GetUnits(NGoods::SIEDLER); }
  uint32_t TotalWorkerUnits() const;
  void RecountHousingFromKontors();
  void ForgetOldRecentAmount();

  CStadtHandle m_Self;
  CHaendlerHandle m_Owner;
  THandleList<CNPCHandle> m_Npcs;
  uint16_t m_uCrowdedDays = 0;
  uint16_t m_uSailors = 0;
  uint32_t m_uLastStormTime = 0;
  uint32_t m_uRecentTime = 0;
  uint32_t m_uRecentAmount = 0;
};
