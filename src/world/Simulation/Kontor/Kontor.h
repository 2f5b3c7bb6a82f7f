#pragma once
// A trader's trading office in a town (handle type 10): the one place where a trader's goods
// lie in a town, with the average purchase price of everything in it, the trader's buildings
// and enterprises there and, for the human player, optional trade settings by which the
// office sells surplus and buys stock on its own every day. A trader has at most one office
// per town; the offices of a town form a chain, and so do the offices of a trader. Its daily
// step runs inside its town's daily update, which reaches it as an ITownOffice; the owner's
// convoys load from it and store into it as an IShipOffice.

#include <array>
#include <cstdint>
#include <memory>

#include "Simulation/Fixed.h"
#include "Simulation/Kontor/EnterpriseList.h"
#include "Simulation/Kontor/KontorGewerbe.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/ChainWalk.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/StadtLager.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Towns/WarenLager.h"

class CHaendler;
class CStadt;

class CKontor : public ITownOffice, public IShipOffice {
 public:
  static constexpr const char* kSource = "Simulation/kontor";
  // Trade settings that cannot be allocated, a damaged settings byte, and (beyond the saved
  // form's own checks) an office whose own handle is not the one of its slot.
  enum : int32_t { kLineNoSettings = 156, kLineBadSettingsByte = 163, kLineWrongHandle = 170 };
  // Modes of the trade settings.
  enum : int32_t { kSell = 0, kBuy = 1 };
  // Bit of the settings flags: the keep-at-least amounts hold goods back from convoys too.
  static constexpr uint8_t kKeepFromConvoys = 0x2;
  static constexpr uint32_t kWeeklyFigures = 6;
  // The daily wage of a worker unit, 5 gold in 24.8 fixed point.
  static constexpr int32_t kBaseWorkRate = 5 * 256;

  // The trade settings: per goods the sell keep-at-least amount, the sell minimum price, the
  // buy up-to amount and the buy maximum price (barrels and gold per barrel).
  struct STradeSettings {
    std::array<uint16_t, NGoods::CARDWAREN> keep{};
    std::array<uint16_t, NGoods::CARDWAREN> minPrice{};
    std::array<uint16_t, NGoods::CARDWAREN> upTo{};
    std::array<uint16_t, NGoods::CARDWAREN> maxPrice{};
  };

  explicit CKontor(CKontorHandle self);
  ~CKontor() override = default;
  CKontor(const CKontor&) = delete;
  CKontor& operator=(const CKontor&) = delete;

  // The office of the chain from `first`, in a town of the nation (any nation above 3), with
  // the most warehouses, residential houses and enterprises (more than none); the first wins
  // ties.
  static CKontor* FindLargestOffice(CKontorHandle first, uint8_t nation);
  // Keep a stored office handle right while an office is linked into and out of its owner's
  // chain: the first takes the office when its next-of-trader link is the stored handle, the
  // second takes its next-of-trader link when the office has lost its owner.
  static void FollowLink(CKontorHandle& stored, const CKontor& office);
  static void FollowUnlink(CKontorHandle& stored, const CKontor& office);
  // Calls f(office) for each office of the town's chain, or of a trader's chain from its
  // first office (WalkChain's rules).
  template <class F>
  static void ForEachInTown(const CStadtLager& town, F&& f);
  template <class F>
  static void ForEachOfTrader(CKontorHandle first, F&& f);

  // Trade settings, masks, averages and weekly figures back to their start.
  void Reset();

  CKontorHandle GetHandle() const { return m_Self; }
  const CWarenLager& GetStore() const { return m_Store; }
  CWarenLager& GetStore() override { return m_Store; }
  const CEnterpriseList& GetEnterprises() const { return m_Enterprises; }
  CEnterpriseList& GetEnterprises() { return m_Enterprises; }
  const CKontorGewerbe& GetBuilding() const { return m_Building; }
  CKontorGewerbe& GetBuilding() { return m_Building; }
  CHaendler* GetOwnerRecord() const;
  CStadt* GetTownRecord() const;

  // Stock and average prices (goods g, internal amount a, gold p for the whole amount).
  CFixed16 AddGoods(uint8_t goods, int32_t amount, int32_t price);
  void RemoveGoods(uint8_t goods, int32_t amount);
  void AddGoodsUnits(uint8_t goods, int32_t barrels) { AddGoods(goods, Amount(barrels), 0); }
  void AddGoodsUnitsWithPrice(uint8_t goods, int32_t barrels, int32_t price) override {
    AddGoods(goods, Amount(barrels), price);
  }
  void AddWeaponsWithPrice(uint8_t kind, int32_t count, int32_t price) override;
  uint16_t GetAveragePrice(uint8_t goods) const override;
  CFixed16 GetAverageWeaponPrice(uint8_t kind) const override;
  CFixed16 GetAverageFixed(uint8_t goods) const { return NGoods::IsGoods(goods) ? m_aAverage[goods] : CFixed16(); }
  int32_t GetTotalUnits() const;
  int32_t GetOverload() const;
  uint16_t GetProductionCost(uint8_t kind) const { return kind < NGoods::kProducible ? m_auProductionCost[kind] : 0; }
  void SetProductionCost(uint8_t kind, uint16_t gold) {
    if (kind < NGoods::kProducible) m_auProductionCost[kind] = gold;
  }
  void SetShortage() { m_uShortage = 1; }
  bool HasShortage() const { return m_uShortage != 0; }

  // Trade settings.
  const STradeSettings* GetTradeSettings() const { return m_pSettings.get(); }
  void CreateTradeSettings();
  void EnableTrade(int32_t mode, uint8_t goods, bool on);
  bool IsTradeEnabled(int32_t mode, uint8_t goods) const;
  void SetTradeLimits(int32_t mode, uint8_t goods, uint16_t price, uint16_t amount);
  uint8_t GetSettingsFlags() const { return m_uSettingsFlags; }
  void SetSettingsFlags(uint8_t flags) { m_uSettingsFlags = flags; }
  // Barrels a convoy or a route may load here.
  uint16_t GetAvailableUnits(uint8_t goods) const;
  // Lowers a purchase to what the buy settings still want.
  void LimitToBuyAmount(int32_t& barrels, uint8_t goods) const;

  // Trade with the office's town.
  int32_t BuyGoodsFromTown(uint8_t goods, int32_t wanted);
  int32_t SellGoodsToTown(uint8_t goods, int32_t wanted);
  int32_t BuyWeaponsFromTown(uint8_t kind, int32_t wanted);
  int32_t SellWeaponsToTown(uint8_t kind, int32_t wanted);
  // The player's automatic trading, a computer office's supply of raw material and of
  // building materials.
  void AutoTrade();
  void SupplyFromTown();
  void BuyBuildingMaterials();

  // Recounts the houses and rebuilds the enterprises.
  void UpdateEnterprises();
  void ShowUtilisationMarks() const;
  // Takes over the houses, residents, workers and goods of another office in the same town.
  void TakeOver(CKontor& giving);
  // A computer trader of the town takes some of this office's buildings; true when it did.
  bool Expropriate();
  void WeeklyUpdate();
  int32_t GetWeeklyFigure(uint32_t i, bool lastWeek) const;

  // The daily work rate of the town's workers (24.8 gold per worker unit).
  static int32_t GetWorkRate(const CStadt& town);
  // A day's wages of the workers at the town's work rate (the base rate without a town).
  static int64_t Wages(const CStadt* town, uint32_t workers);
  int64_t GetDailyWages() const { return Wages(GetTownRecord(), m_Enterprises.GetWorkers()); }

  // ITownOffice
  CKontorHandle GetNextInTown() const override { return m_Building.GetNextInTown(); }
  CStadtHandle GetTown() const override { return m_Building.GetTown(); }
  CHaendlerHandle GetOwner() const override { return m_Building.GetTrader(); }
  const CEnterprise* GetFirstEnterprise() const override { return m_Enterprises.GetFirst(); }
  void DailyUpdate() override;
  void Refresh() override { UpdateEnterprises(); }
  uint16_t GetWorkerUnits() const override { return m_Enterprises.GetWorkers(); }
  uint16_t GetFreeJobs() const override { return m_Enterprises.GetFreeJobs(); }
  uint16_t GetResidentialHouses() const override { return m_Building.GetResidential(); }
  uint16_t GetResidents() const override { return m_Building.GetResidents(); }
  bool IsShortOfRawMaterials() const override;
  bool ReleaseWorkers(CFixed16 share, uint32_t& pool) override { return m_Enterprises.ReleaseWorkers(share, pool); }
  void DistributeWorkers(uint32_t& pool, uint32_t numerator, uint32_t denominator) override {
    m_Enterprises.DistributeWorkers(pool, numerator, denominator);
  }
  uint16_t AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) override {
    return m_Building.AddResidents(pool, numerator, denominator);
  }
  void RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) override {
    m_Building.RemoveResidents(pool, numerator, denominator);
  }
  int16_t GetUnits(uint8_t goods) const override { return m_Store.GetUnits(goods); }
  // Gives the barrels left (the towns' and the convoys' call alike).
  int32_t RemoveGoodsUnits(uint8_t goods, int32_t barrels) override;

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  static int32_t Amount(int32_t barrels);
  // Whether the owner may trade in the town's nation; gives owner and town when it may.
  bool CanTrade(CHaendler*& owner, CStadt*& town) const;
  void DropAverageWhenEmpty(uint8_t goods);

  CKontorHandle m_Self;
  CWarenLager m_Store;
  CEnterpriseList m_Enterprises;
  CKontorGewerbe m_Building;
  int32_t m_iReserved = 0;
  uint8_t m_uReservedA = 255;
  uint8_t m_uReservedB = 255;
  uint8_t m_uShortage = 0;
  uint8_t m_uReservedC = 0;
  std::unique_ptr<STradeSettings> m_pSettings;
  uint32_t m_uBuyMask = 0;
  uint32_t m_uSellMask = 0;
  uint8_t m_uSettingsFlags = 0;
  std::array<CFixed16, NGoods::CARDWAREN> m_aAverage{};
  std::array<CFixed16, NGoods::CARDWEAPAMMO> m_aWeaponAverage{};
  std::array<uint16_t, NGoods::kProducible> m_auProductionCost{};
  std::array<std::array<int32_t, 2>, kWeeklyFigures> m_aiWeekly{};
};

// The office table. CreateKontor opens an office of the trader in the town when it has none
// there (else gives that one): its enterprise list for the town, linked into both chains,
// recounted; null without trader or town, or when the table is full or missing. DeleteKontor
// unlinks an office and frees its slot.
CKontor* CreateKontor(CHaendlerHandle trader, CStadtHandle town);
void DeleteKontor(CKontorHandle office);
// The trader's office in the town, or null: the town's chain first, then the trader's.
CKontor* FindKontor(CHaendlerHandle trader, CStadtHandle town);
// The value of the goods, weapons and residential houses of the chain from `first`.
int32_t GetOfficesValue(CKontorHandle first);

template <class F>
void CKontor::ForEachInTown(const CStadtLager& town, F&& f) {
  WalkChain(
      town.GetFirstKontorHandle(), [](CKontorHandle h) { return h.Get(); },
      [](const CKontor& office) { return office.GetBuilding().GetNextInTown(); }, f);
}

template <class F>
void CKontor::ForEachOfTrader(CKontorHandle first, F&& f) {
  WalkChain(
      first, [](CKontorHandle h) { return h.Get(); },
      [](const CKontor& office) { return office.GetBuilding().GetNextOfTrader(); }, f);
}
