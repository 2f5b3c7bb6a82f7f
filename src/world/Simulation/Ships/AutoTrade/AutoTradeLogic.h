#pragma once
// A player convoy's automatic trade route: a cycle of stations (towns with per-goods orders),
// a route-wide goods mask for automatic trade, the running state, the figures of the current
// and the last completed circuit, and the route's two save forms (the ".ahr" route file and
// the block inside the convoy's save record). Owned by the convoy's goods side, which makes it
// on first use; it runs inside the convoy's harbour step (Step), which keeps its result as
// the convoy's wait in ticks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Ships/AutoTrade/AutoTradeStation.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CKonvoi;

enum EAutoTradeState : uint32_t {
  AUTOTRADE_STATE_OFF = 0,
  AUTOTRADE_STATE_SAILING = 1,
  AUTOTRADE_STATE_LOADING = 2,
  AUTOTRADE_STATE_UNLOADING = 3,
  AUTOTRADE_STATE_REPAIR = 4,
  AUTOTRADE_STATE_DONE = 5,
  AUTOTRADE_STATE_WAIT_REPAIR = 6,
};

class CAutoTradeLogic {
 public:
  static constexpr const char* kSource = "Simulation/Ships/AutoTrade/AutoTradeLogic";
  // Save block checks: more stations than the array holds, a current station not below the
  // count, another convoy's handle, a state above 6, a flag byte other than 0 and 1.
  enum : int32_t { kLineCount = 201, kLineCurrent = 202, kLineConvoy = 203, kLineState = 204, kLineFlag = 205 };
  static constexpr uint8_t kNone = 255;
  static constexpr uint8_t kInvalidTown = 20;
  static constexpr uint8_t kGrowBy = 4;
  static constexpr uint8_t kMaxStations = 255;
  static constexpr uint32_t kAllGoods = 0xFFFFFFFF;
  static constexpr uint32_t kFileVersion = 2000;
  static constexpr const char* kFileEnding = ".ahr";
  // A switched-on route needs a captain whose three skills add up to this.
  static constexpr int32_t kRequiredSkills = 4;
  // The message a stopped route posts, with the convoy and its stop reasons.
  static constexpr int32_t kStopMessage = 1;
  // Stop reasons.
  enum : uint8_t {
    kStopHoldFull = 1,
    kStopNoCargo = 2,
    kStopRepair = 4,
    kStopEdited = 8,
    kStopOverloaded = 16,
    kStopMorale = 32,
  };
  // Waits Step gives.
  static constexpr int32_t kWaitShort = 1;
  static constexpr int32_t kWaitTrade = 64;
  // Results of reading a route file.
  enum EReadResult : int32_t { kReadUnchanged = 0, kReadChanged = 1, kReadFailed = 2 };
  // The trip figures, each a pair (current trip, previous trip).
  enum EFigure : uint8_t {
    kTicks = 0,
    kPurchases,
    kSales,
    kTakenValue,
    kStoredValue,
    kLoaded,
    kUnloaded,
    kCargo,  // the previous trip's half: the average per arrival
    kFigures
  };
  static constexpr uint8_t kCurrent = 0;
  static constexpr uint8_t kPrevious = 1;

  explicit CAutoTradeLogic(CConvoyHandle convoy);
  ~CAutoTradeLogic();
  CAutoTradeLogic(const CAutoTradeLogic&) = delete;
  CAutoTradeLogic& operator=(const CAutoTradeLogic&) = delete;

  // Route model.
  uint8_t GetStationCount() const { return m_nCount; }
  uint8_t GetCapacity() const { return static_cast<uint8_t>(m_Stations.size()); }
  uint8_t GetCurrentStation() const { return m_nCurrent; }
  CAutoTradeStation* GetStation(uint8_t index) const { return index < m_nCount ? m_Stations[index].get() : nullptr; }
  uint8_t NextStationIndex(uint8_t index) const { return index + 1 < m_nCount ? static_cast<uint8_t>(index + 1) : 0; }
  // Gives the new station's index; 20 for a handle that names no town and for a full route.
  uint8_t AddStation(CStadtHandle town);
  void RemoveStation(uint8_t index);
  void ClearRoute();
  uint32_t GetGoodsMask() const { return m_nGoodsMask; }
  void SetGoodEnabled(uint8_t goods, bool enabled);
  CConvoyHandle GetConvoy() const { return m_hConvoy; }
  bool IsActive() const { return m_bActive; }
  uint32_t GetState() const { return m_nState; }
  bool GetReequip() const { return m_bReequip; }
  void SetReequip(bool on) { m_bReequip = on; }
  uint8_t GetStopReasons() const { return m_nStopReasons; }
  // Switches the route on (when its captain is able and a station is worth sailing to) or
  // off; a running route that stops posts its stop message with the reasons.
  void SetActive(bool on, uint8_t reasons);

  // Running the route.
  int32_t Step();
  uint8_t ChooseNextStation();
  bool IsStationUsable(uint8_t index) const;
  bool SailToStation(CStadtHandle town);
  // Whether the harbour step should try a repair after this step.
  bool WantsRepair() const { return m_nState == AUTOTRADE_STATE_REPAIR || m_nState == AUTOTRADE_STATE_WAIT_REPAIR; }
  void SellAutomaticGoods();
  void UnloadByOrders();
  void Reequip();
  void LoadByOrders();
  void BuyAutomaticGoods();
  void NoteBattle();
  void AddRepairCost(int32_t gold);
  // The stock of a goods at which a town's sell factor (1.6 at its threshold t0 falling to 1.1
  // at t1) has come down to 1.2 times the trader's price factor m: how far automatic buying
  // fills the next towns.
  static int64_t TargetStock(int64_t t0, int64_t t1, CFixed16 m);

  // Trip statistics.
  void StartTrip();
  void CloseTrip();
  void ResetStatistics(bool full);
  int32_t GetFigure(EFigure figure, uint8_t trip) const { return m_aiTrip[figure][trip & 1]; }
  int16_t GetBestFill(uint8_t trip) const { return m_anBestFill[trip & 1]; }
  CStadtHandle GetBestFillTown(uint8_t trip) const { return m_ahBestFillTown[trip & 1]; }
  uint8_t GetVisits(uint8_t trip) const { return m_anVisits[trip & 1]; }
  int32_t GetRepairCost(uint8_t trip) const { return m_aiRepairCost[trip & 1]; }
  int32_t GetReequipCost(uint8_t trip) const { return m_aiReequipCost[trip & 1]; }
  uint32_t GetTripClock() const { return m_nTripClock; }
  int32_t GetLastBattleTime() const { return m_iLastBattle; }
  int32_t GetLastRepairTime() const { return m_iLastRepairTime; }
  int32_t GetLastRepairAmount() const { return m_iLastRepairAmount; }
  int32_t GetLastReequipTime() const { return m_iLastReequipTime; }
  int32_t GetLastReequipAmount() const { return m_iLastReequipAmount; }
  int32_t GetRunningCosts() const { return m_iRunningCosts; }
  int32_t GetProfitPerDay() const { return m_iProfitPerDay; }
  int32_t GetClosedTicks() const { return m_iClosedTicks; }
  uint8_t GetLastTradedStation() const { return m_nLastTraded; }
  bool IsStatisticsValid() const { return m_bStatisticsValid; }
  int32_t GetLastTradeBalance() const;
  int32_t GetLastOfficeBalance() const;
  int32_t GetLastCosts() const;
  int32_t GetLastProfit() const;
  bool IsCargoShareHigh() const;

  // Route files and save data.
  void SerializeRoute(MemStream& stream) const;
  // Throws CLoadExeption for a short or damaged route (the route is then left empty).
  void DeserializeRoute(MemStream& stream, uint32_t version);
  bool WriteRouteFile(const std::string& path) const;
  bool SaveRouteFile(const std::string& path) const { return WriteRouteFile(path); }
  // 0 read unchanged, 1 read with stations or office orders dropped, 2 not read (the route
  // untouched).
  int32_t ReadRouteFile(const std::string& path);
  // As ReadRouteFile; a route that was not read unchanged is switched off.
  int32_t LoadRouteFile(const std::string& path);
  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a short or damaged block.
  void Load(MemStream& stream, uint32_t version);

 private:
  CKonvoi& Convoy() const;
  CHaendlerHandle Owner() const;
  void DeleteStations();
  // Whether an order half is worth sailing for at a station.
  bool QualifiesStation(const CAutoTradeStation& station, const CKonvoi& convoy, int32_t freeSpace);
  // The repair station of the route in the convoy's town (the current one first), 255 none.
  uint8_t FindRepairStationIn(CStadtHandle town) const;
  void BuyForCandidate(const CAutoTradeStation& candidate, CStadtHandle previous, int32_t& freeSpace,
                       int32_t (&onboard)[NGoods::CARDWAREN]);
  // Adds to a current-trip figure, held within 32 bits.
  void AddFigure(EFigure figure, int64_t amount);
  // Adds the owner's money change since `moneyBefore` (a gain, or a loss counted positive).
  void AddMoneyFigure(EFigure figure, int32_t moneyBefore, bool gain);
  void Stop();

  std::vector<std::unique_ptr<CAutoTradeStation>> m_Stations;
  uint8_t m_nCount = 0;
  uint8_t m_nCurrent = kNone;
  uint32_t m_nGoodsMask = kAllGoods;
  CConvoyHandle m_hConvoy;
  bool m_bActive = false;
  uint32_t m_nState = AUTOTRADE_STATE_OFF;
  int32_t m_aiTrip[kFigures][2] = {};
  int16_t m_anBestFill[2] = {};
  CStadtHandle m_ahBestFillTown[2];
  uint8_t m_anVisits[2] = {};
  int32_t m_aiRepairCost[2] = {-1, -1};
  int32_t m_aiReequipCost[2] = {};
  uint32_t m_nTripClock = 0;
  int32_t m_iLastBattle = -1;
  int32_t m_iLastRepairTime = -1;
  int32_t m_iLastRepairAmount = 0;
  int32_t m_iLastReequipTime = -1;
  int32_t m_iLastReequipAmount = 0;
  int32_t m_iRunningCosts = 0;
  int32_t m_iProfitPerDay = 0;
  int32_t m_iClosedTicks = 0;
  uint8_t m_nLastTraded = kNone;
  bool m_bStatisticsValid = false;
  bool m_bReequip = false;
  uint8_t m_nStopReasons = 0;
};
