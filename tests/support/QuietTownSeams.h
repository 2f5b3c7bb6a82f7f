/*
 * Gives one object that answers all five town seam interfaces, so a world can point every seam of
 * a town at the same instance. Each void call returns without effect and each query reports
 * absence: false, zero, a default handle or an empty list. None of the methods keeps state, so a
 * derived world overrides only the calls it needs and the rest stay inert. The save calls write no
 * bytes and the load calls read none, so a stream matches these loads only when these saves wrote
 * it.
 */
#pragma once
// The towns' seams to the news, the NPCs, the convoys, the harbour and the buildings answered
// quietly: no message goes anywhere, no NPC, convoy, ship or battle exists, the town's
// harbour and building parts keep nothing (it takes 10 barrels of wood and of bricks for any building). Test and
// benchmark worlds derive from it and answer what they need themselves.

#include <vector>

#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"

class CQuietTownSeams : public ITownNews, public ITownNpcs, public ITownConvoys,
                        public ITownHarbour,
                        public ITownBuildings {
 public:
  // ITownNews
  void AddMessage(int32_t, int32_t, int32_t, int32_t) override {}
  void AddChronicle(uint8_t, CStadtHandle, int32_t) override {}
  void SendRatsLetter(CStadtHandle, const int32_t[4]) override {}
  void CreateTownStateEvent(CStadtHandle, uint32_t, uint8_t) override {}
  void TriggerTraderEntersTown(CHaendlerHandle, CStadtHandle) override {}
  void OfferMissions(CHaendlerHandle, CStadtHandle) override {}
  // Returns 0 without writing to the offer, so the caller's struct keeps whatever it held before
  // the call.
  int32_t InitLoanOffer(LoanOffer*, int32_t, CStadtHandle, int32_t) override { return 0; }
  int32_t InitLoanRequest(LoanOffer*, CStadtHandle, bool) override { return 0; }

  // ITownNpcs
  uint8_t GetType(CNPCHandle) const override { return 0; }
  uint8_t GetKind(CNPCHandle) const override { return 0; }
  bool IsImportant(CNPCHandle) const override { return false; }
  CHaendlerHandle GetClient(CNPCHandle) const override { return CHaendlerHandle(); }

  // ITownConvoys
  bool IsConvoyValid(CConvoyHandle) const override { return false; }
  CHaendlerHandle GetOwner(CConvoyHandle) const override { return CHaendlerHandle(); }
  bool HasActiveAutoTradeRoute(CConvoyHandle) const override { return false; }
  // Answers -1, not 0, the only negative answer among these seams.
  int32_t GetCaptainBarterLevel(CConvoyHandle) const override { return -1; }
  // Returns false and leaves the output struct untouched.
  bool ReadIncomingConvoy(CConvoyHandle, SIncomingConvoy&) override { return false; }
  int32_t GetFreeRoom(CConvoyHandle) const override { return 0; }
  void AddCargo(CConvoyHandle, uint8_t, int32_t) override {}
  bool HasPlayerConvoyOutside(CStadtHandle) const override { return false; }
  bool IsBattleAtTown(CStadtHandle) const override { return false; }
  void HarbourMilitaryStep(CStadtHandle) override {}
  void SendHomelandSupply(CStadtHandle) override {}

  // ITownHarbour
  void OfferShip(CStadtHandle, uint8_t) override {}
  // Always an empty list, whatever OfferShip was called with before, since offers are not kept.
  std::vector<SShipForSale> GetShipsForSale(CStadtHandle) const override { return {}; }
  void RemoveShip(CSchiffHandle) override {}
  void ForSaleUpkeep(CStadt&) override {}
  // Returns false without filling the figures, so the caller must not read them.
  bool GetShipFigures(CSchiffHandle, SShipFigures&) const override { return false; }
  CSchiffHandle FindIntactShipOfType(CStadtHandle, uint8_t) const override { return {}; }
  bool HasPlayerShipInHarbour(CStadtHandle) const override { return false; }
  void SaveHarbour(const CStadt&, MemStream&) override {}
  // Consumes nothing from the stream, whatever the version.
  void LoadHarbour(CStadt&, MemStream&, uint32_t) override {}

  // ITownBuildings
  void CompleteDueHouses(CStadt&) override {}
  void DailyBuildings(CStadt&) override {}
  // Leaves the counter passed by reference exactly as it was.
  void CounterDailyStep(CStadt&, uint32_t&, uint8_t) override {}
  void CounterSettle(CStadt&, uint32_t&) override {}
  // Always 0, because AddGrowthFund below discards what it is given.
  uint32_t GetGrowthFund(const CStadt&) const override { return 0; }
  void AddGrowthFund(CStadt&, uint32_t) override {}
  void CreateBuilding(CStadt&, CHaendlerHandle, uint8_t, bool) override {}
  // Ignores the type and writes both outputs, so a caller never reads an unset amount.
  void GetBuildingMaterials(uint8_t, uint32_t& wood, uint32_t& bricks) const override { wood = bricks = 10; }
  void SaveBuildings(const CStadt&, MemStream&) override {}
  void LoadBuildings(CStadt&, MemStream&, uint32_t) override {}
  void SaveCounters(const CStadt&, MemStream&) override {}
  void LoadCounters(CStadt&, MemStream&, uint32_t) override {}
};
