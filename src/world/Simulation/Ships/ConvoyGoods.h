#pragma once
// What a convoy carries: units of the 20 goods and the six kinds of weapons and ammunition,
// each with its average purchase price, and (for the human player's convoys) the automatic
// trade route. It buys from and sells to the market of the town it lies in, loads from and
// stores into its owner's trading office there, hands goods and arms to other convoys and
// gives each ship its share of the cargo when the ship leaves. It is the outermost layer of
// the composition side, from which the convoy object derives.

#include <cstdint>
#include <memory>

#include "Simulation/Fixed.h"
#include "Simulation/Ships/ConvoyEnlisted.h"
#include "Simulation/Towns/Goods.h"

class CAutoTradeLogic;

class CConvoyGoods : public CConvoyEnlisted {
 public:
  CConvoyGoods();
  ~CConvoyGoods() override;

  static constexpr const char* kSource = "Simulation/Ships/ConvoyGoods";
  enum : int32_t { kLineBadCount = 621, kLineRoute = 622 };
  static constexpr int32_t kPlayerConvoy = 1;
  static constexpr int32_t kMaxArms = 32767;
  // The 20 goods and the six arms kinds of a ship's share.
  static constexpr uint32_t kShareCounts = NGoods::CARDWAREN + NGoods::CARDWEAPAMMO;
  // Account categories of arms trades.
  enum : uint8_t { kCategoryPurchases = 6, kCategorySales = 7 };

  // Queries.
  int16_t GetLoad() const { return m_nLoad; }
  int16_t GetGoods(uint8_t goods) const { return goods < NGoods::CARDWAREN ? m_anGoods[goods] : 0; }
  int16_t GetFreeCapacity() const;
  int16_t GetArmsAmount(uint8_t kind) const { return kind < NGoods::CARDWEAPAMMO ? m_anArms[kind] : 0; }
  CFixed16 GetExactAveragePrice(uint8_t goods) const;
  int32_t GetAveragePrice(uint8_t goods) const;
  int32_t GetArmsAveragePrice(uint8_t kind) const;
  int32_t GetArmsRoom(uint8_t kind, int32_t n) const;
  // Of n pieces, those a free addition takes: the kind's room, and for cannons the free
  // capacity of the hold too (three a cannon), counting `addedHold` units more of it for a
  // ship about to join that brings them.
  int32_t GetArmsFit(uint8_t kind, int32_t n, int32_t addedHold = 0) const;
  int32_t GetLoadRatio() const;

  // Free additions and removals.
  void AddGoodsAtPrice(uint8_t goods, int32_t n, int32_t totalPrice);
  void AddGoods(uint8_t goods, int32_t n) { AddGoodsAtPrice(goods, n, 0); }
  int32_t RemoveGoods(uint8_t goods, int32_t n);
  // Gives the pieces added.
  int32_t AddArmsAtPrice(uint8_t kind, int32_t n, int32_t totalPrice);
  int32_t AddArms(uint8_t kind, int32_t n) { return AddArmsAtPrice(kind, n, 0); }
  int32_t RemoveArms(uint8_t kind, int32_t n);
  void RecountLoad();
  void RecountCannons();
  void TrimCargo();
  void ClearCargo();
  void InitAmmunition(bool random);
  void FullyEquip();
  void MergeCargo(CConvoyGoods& other);

  // Trade at the market of the town the convoy lies in.
  int32_t BuyGoods(uint8_t goods, int32_t n);
  int32_t SellGoods(uint8_t goods, int32_t n);
  void SellAll();
  int32_t BuyArms(uint8_t kind, int32_t n);
  int32_t SellArms(uint8_t kind, int32_t n);

  // The owner's trading office in that town.
  int32_t TakeFromKontor(uint8_t goods, int32_t n);
  int32_t StoreGoods(uint8_t goods, int32_t n);
  int32_t TakeArmsFromKontor(uint8_t kind, int32_t n);
  int32_t StoreArms(uint8_t kind, int32_t n);

  // Moves between the convoy and a town without money; each gives what moved.
  int32_t TakeGoodsFromTown(CStadtHandle town, uint8_t goods, int32_t n);
  int32_t GiveGoodsToTown(CStadtHandle town, uint8_t goods, int32_t n);
  int32_t TakeArmsFromTown(CStadtHandle town, uint8_t kind, int32_t n);
  int32_t GiveArmsToTown(CStadtHandle town, uint8_t kind, int32_t n);

  // Moves between two convoys.
  int32_t TransferGoods(CConvoyGoods& other, uint8_t goods, int32_t n);
  int32_t TransferArms(CConvoyGoods& other, uint8_t kind, int32_t n);

  // A ship's share of the cargo: the 20 goods, then the six arms kinds.
  bool GetShipShare(CSchiffHandle ship, int32_t (&out)[kShareCounts], bool clear) const;
  struct SLost {
    int32_t goods = 0;
    int32_t cannons = 0;
  };
  SLost RemoveShipShare(CSchiffHandle ship);

  // The layers below need the cargo: the choice of battle ships by convoy type with the
  // convoy's cannons, and the damage that sinks ships with their share of the cargo.
  void PickBattleShips();
  void ApplyHullDamage(uint32_t damage) {
    // Every tick at sea comes here; the sinking stays out of its way.
    if (const int32_t sunk = DamageShips(damage); sunk != 0) RemoveSunkShips(sunk);
  }

  // The automatic trade route: made on first use for a player's convoy (null for the others),
  // deleted with the convoy and by ClearCargo.
  CAutoTradeLogic* GetAutoTradeRoute();
  const CAutoTradeLogic* FindAutoTradeRoute() const { return m_pAutoTradeRoute.get(); }
  // Switches the route off (a direct order of the player).
  void DeactivateAutoTradeRoute();
  bool HasActiveAutoTradeRoute() const;
  // The route's step in harbour (the ticks to wait before its next step), whether its state
  // asks for a repair check, the cost of a repair noted in its expenses, and the route
  // switched off for a reason (4: a repair it needs cannot be had).
  uint32_t StepAutoTradeRoute();
  bool AutoTradeRouteWantsRepair() const;
  void NoteAutoTradeRepairCost(int32_t cost);
  void SwitchOffAutoTradeRoute(uint8_t reason);

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a negative count, a route byte other than 0 and 1, a route of a
  // convoy that is not the player's, and a damaged route block.
  void Load(MemStream& stream, uint32_t version);

 private:
  // The ships the damage sank taken out with their share, reported to the player when they
  // were the player's; the rest of ApplyHullDamage, which most ticks never reach.
  void RemoveSunkShips(int32_t sunk);
  // The hold's capacity with `addedHold` more, less the load (negative when overloaded).
  int64_t FreeHold(int32_t addedHold) const;
  // Adds goods with a total price in 16.16 gold.
  void AddGoodsAtRawPrice(uint8_t goods, int32_t n, int64_t totalRaw);
  // The owner trader when present and allowed to trade in the town's nation; `allowed` false
  // when an owner is present but may not trade there.
  CHaendlerHandle TradingOwner(const CStadt& town, bool& allowed) const;
  // Whether two convoys may hand goods to each other, and whether at their average price.
  bool MayTransferTo(const CConvoyGoods& other, bool& withPrice) const;

  int16_t m_nLoad = 0;
  int16_t m_anGoods[NGoods::CARDWAREN] = {};
  CFixed16 m_afGoodsPrice[NGoods::CARDWAREN] = {};
  int16_t m_anArms[NGoods::CARDWEAPAMMO] = {};
  CFixed16 m_afArmsPrice[NGoods::CARDWEAPAMMO] = {};
  std::unique_ptr<CAutoTradeLogic> m_pAutoTradeRoute;
};
