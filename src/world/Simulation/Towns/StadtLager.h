#pragma once
// The economic part of a town: its market store, nation, the four stock thresholds of every
// goods that drive the market prices, population, soldiers and housing, the day's consumption
// and demand, the goods under way to it, its chain of trading offices and the convoys heading
// for it. Its base is the town-state part; the conditions that touch the store, the offices
// or the population are started here.

#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/StadtZustand.h"
#include "Simulation/Towns/WarenLager.h"

class ITownOffice;

class CStadtLager : public CStadtZustand {
 public:
  static constexpr const char* kSource = "Simulation/Towns/StadtLager";
  enum : int32_t { kLineBadThresholds = 612 };
  static constexpr uint32_t kDefaultExportInterval = 2560;
  static constexpr uint8_t kNoNation = 255;
  static constexpr uint8_t kPendingNation = 5;

  CStadtLager();

  const CWarenLager& GetGoods() const { return m_Goods; }
  CWarenLager& GetGoods() { return m_Goods; }
  uint8_t GetNation() const { return m_uNation; }
  uint8_t GetHomeNation() const { return m_uHomeNation; }
  uint32_t GetRegion() const { return m_uRegion; }
  uint32_t GetMiniRegion() const { return m_uMiniRegion; }
  uint16_t GetGoodsMask() const { return m_uGoodsMask; }
  uint16_t GetPopulation() const { return m_uPopulation; }
  uint16_t GetSoldiers() const { return m_uSoldiers; }
  uint8_t GetSoldierMix() const { return m_uSoldierMix; }
  uint16_t GetHousingCapacity() const { return m_uHousingCapacity; }
  uint16_t GetFreeHousing() const { return m_uFreeHousing; }
  // The settlers the town asks for (free jobs of its enterprises).
  uint16_t GetSettlersAskedFor() const { return m_uSettlersNeeded; }
  uint32_t GetExportInterval() const { return m_uExportInterval; }
  uint32_t GetSettlerGrowth() const { return m_uSettlerGrowth; }
  CKontorHandle GetFirstKontorHandle() const { return m_FirstKontor; }
  // Threshold i (0..3) of a goods in internal units; 0 for invalid arguments.
  uint32_t GetThreshold(uint8_t goods, uint8_t i) const;
  int16_t GetUnderWay(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_aiUnderWay[goods] : 0; }
  uint32_t GetConsumption(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_auConsumption[goods] : 0; }
  // Ten times the day's demand.
  uint32_t GetDemand(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_auDemand[goods] : 0; }
  const THandleList<CConvoyHandle>& GetIncomingConvoys() const { return m_IncomingConvoys; }
  THandleList<CConvoyHandle>& GetIncomingConvoys() { return m_IncomingConvoys; }

  // Sets region, mini-region and goods mask once; throws the second time.
  void InitRegion(uint32_t region, uint32_t miniRegion, uint16_t goodsMask);
  void AddToNation(uint8_t nation, bool pending);
  // Threshold i in whole barrels.
  uint32_t GetStockLevel(uint8_t goods, uint8_t i) const;
  // The stock against the thresholds: 256 per band, beyond t4 in steps of t4.
  int32_t GetSupplyIndex(uint8_t goods) const;
  int32_t GetDailyConsumption(uint8_t goods) const;
  void ConsumeDaily();
  static int32_t GetBaseStock(uint8_t goods);
  // Barrels in (positive) or out of the market store; gives the barrels really moved.
  int16_t AlterGoods(uint8_t goods, int32_t barrels);
  // The day's thresholds, most wanted goods and export interval.
  void UpdateStockLevels();
  int32_t GetNationTradeQuota(uint8_t goods) const;
  CFixed16 GetTraderPriceFactor(CHaendlerHandle trader, CConvoyHandle convoy) const;
  void UpdateTransAmounts();

  ITownOffice* GetFirstKontor() const;
  void UpdateFirstKontor(CKontorHandle office);
  // The office of a trader in this town, null when it has none (or for the unset trader).
  ITownOffice* FindKontor(CHaendlerHandle trader) const;
  CHaendlerHandle GetLocalTrader() const;
  // Calls f(office) for each office of the town's chain in order; a link back to an office
  // already met, or to one that is not live, ends the walk.
  template <class F>
  void ForEachKontor(F&& f) const;

  uint32_t GetSoldiersFirstKind() const;
  uint32_t GetSoldiersSecondKind() const;
  void SetSoldierMix(uint32_t a, uint32_t b);
  void SetSoldiers(uint16_t soldiers) { m_uSoldiers = soldiers; }
  void LoseSoldiers(uint32_t n);
  void AddSettlersNeeded(uint32_t n) { m_uSettlersNeeded = static_cast<uint16_t>(m_uSettlersNeeded + n); }
  void ClearSettlersNeeded() { m_uSettlersNeeded = 0; }
  void SetPopulationFromHousing();
  // Settlers born in a rich town while it has fewer than one per hundred inhabitants.
  void SettlerGrowth(uint32_t population);
  void UpdateGarrisonWeapons();

  // Conditions that touch the store, the offices or the population.
  void SetPlague(bool withChronicle);
  void SetGoldRush();
  void SetRats(bool withChronicle);
  void EndTownBattle(bool harbour, bool lossOfLife, bool guard);
  void AlterAlq(int32_t delta);
  void UpdateSatisfaction();

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 protected:
  bool PlayerHasKontor() const;
  void PostIfPlayerHasKontor(int32_t kind) const;

  CWarenLager m_Goods;
  uint16_t m_uHousingCapacity = 0;
  uint16_t m_uFreeHousing = 0;
  CKontorHandle m_FirstKontor;
  uint32_t m_uRegion = 4;
  uint32_t m_uMiniRegion = 8;
  int16_t m_aiUnderWay[NGoods::CARDWAREN] = {};
  uint32_t m_auThresholds[NGoods::CARDWAREN][4] = {};
  uint32_t m_auConsumption[NGoods::CARDWAREN] = {};
  THandleList<CConvoyHandle> m_IncomingConvoys;
  uint32_t m_uExportInterval = kDefaultExportInterval;
  uint32_t m_auDemand[NGoods::CARDWAREN] = {};
  uint16_t m_uSettlersNeeded = 0;
  uint16_t m_uPopulation = 0;
  uint16_t m_uGoodsMask = 0;
  uint16_t m_uSoldiers = 0;
  uint8_t m_uNation = kNoNation;
  uint8_t m_uHomeNation = kNoNation;
  uint8_t m_uSoldierMix = 127;
  uint32_t m_uSettlerGrowth = 0;
  uint8_t m_uSpare = 0;
};

#include "Simulation/Templates/ChainWalk.h"
#include "Simulation/Towns/TownSeams.h"

template <class F>
void CStadtLager::ForEachKontor(F&& f) const {
  if (m_FirstKontor.GetIndex() == NHandle::kNoIndex) return;
  ITownOffices& offices = TownOffices();
  WalkChain(
      m_FirstKontor, [&offices](CKontorHandle h) { return offices.Resolve(h); },
      [](const ITownOffice& office) { return office.GetNextInTown(); }, f);
}
