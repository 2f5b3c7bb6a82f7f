#pragma once
// A convoy: up to ten ships that sail the sea chart under one owner, with one crew, one cargo,
// one morale and one order. Every kind of convoy of the world is one (the player's, computer
// traders', pirates', military convoys, transports, treasure fleets, mission and buccaneer
// convoys, and the temporary convoys battles make); its type decides how it behaves. It is the
// map side (the chart, the course, the target mask) joined with the composition side (ships,
// membership, cargo), and adds the orders it follows, the script packets on board, the
// computer trader's trade order, the buccaneer's bookkeeping and a script's mission task.
// Convoys live in the world's convoy table; they are made and deleted only by CConvoyCreate.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>

#include "Simulation/ConvoyTradeOrder.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Morale.h"

class CPosList;
class CSchiff;

// Packets a script put on board.
enum EPacketType : uint8_t { PACKET_TRAVELER = 0, PACKET_DOCUMENTS = 1, PACKET_CHEST = 2, PACKET_DOG = 3, PACKET_MEDICINE = 4 };

struct CMissionPacket {
  std::unique_ptr<CMissionPacket> next;
  uint32_t destination = 0;
  uint8_t type = PACKET_TRAVELER;
  uint8_t extra = 0;  // the script's own byte
};

// A convoy became visible to the player (it was not seen in the previous tick). Made on first
// use, kept until exit.
sigc::signal<void(CConvoyHandle)>& GetConvoyVisibleSignal();

class CKonvoi : public CKonvoiMapBase, public CConvoyGoods {
 public:
  static constexpr const char* kSource = "Simulation\\konvoi";
  // The saved own handle names another slot or serial; more than five packets; a packet that
  // cannot be allocated; a trade-order byte other than 0 and 1.
  enum : int32_t { kLineOwnHandle = 226, kLinePacketCount = 231, kLinePacketAlloc = 236, kLineTradeOrderByte = 241 };
  static constexpr uint8_t kMaxPackets = 5;
  static constexpr int16_t kNoName = -1;
  static constexpr uint8_t kNoPhase = 255;
  static constexpr uint8_t kNoTradeState = 255;
  static constexpr uint8_t kNoNation = 255;
  static constexpr int32_t kContactRangeSq = 100;
  // The speed value of a convoy is its slowest ship's speed in these steps.
  static constexpr uint32_t kSpeedScale = 256;
  // Squared distance answered for a convoy that is gone or not at sea.
  static constexpr int32_t kFarAway = 0x3FFFFFFF;
  // A computer convoy takes a target closer than 101 map units.
  static constexpr int32_t kAttackRangeSq = 10201;
  static constexpr int16_t kDefaultTaskRadius = 100;
  static constexpr int16_t kCircleTaskRadius = 75;
  // After a battle a convoy is left alone this long.
  static constexpr uint32_t kAfterBattlePause = 512;
  // A viceroy keeps a lent convoy 15 days.
  static constexpr uint32_t kViceroyLoanTicks = 3840;
  // A pursuit closer than this (squared) starts a battle.
  static constexpr int32_t kBattleRangeSq = 64;
  // Others closer than this (squared) are looked at as prey or danger.
  static constexpr int32_t kScanRangeSq = 10000;
  // Message kinds the convoys post.
  enum : int32_t { kMessageRepaired = 12, kMessageTreasureFleet = 26, kMessageBuccaneerStrike = 43, kMessageSneak = 49 };
  // The account category of repairs, and the reason an automatic route stops for a repair
  // it cannot have.
  static constexpr uint8_t kCategoryShipCosts = 4;
  static constexpr uint8_t kRouteRepairImpossible = 4;
  // The patrol search takes only convoys whose patrol value lies above this, and counts a
  // computer trader as of this rank.
  static constexpr uint32_t kPatrolValueMark = 3000;
  static constexpr int32_t kComputerTraderRank = 9;
  // Harbour waits: after arriving, after arriving with CONVOY_FLAG_DELAY_5, a pirate at its
  // island that is not ready to sail.
  static constexpr uint32_t kArrivalWait = 64;
  static constexpr uint32_t kDelayedArrivalWait = 1344;
  static constexpr uint32_t kIslandWait = 3584;
  // A pirates' island with more ships than this sends its pirates against towns.
  static constexpr uint32_t kIslandRaidShips = 35;
  // The exit transports and treasure fleets make for: the top right corner of the chart.
  static constexpr int16_t kExitX = 4862;
  static constexpr int16_t kExitY = 2;

  // The convoy code's own bits of the flag word (beside the script constants).
  enum : uint32_t {
    kFlagShipyardChosen = 0x1,
    kFlagCreatedAtSea = 0x2,
    kFlagBattleConvoy = 0x80,
    kFlagWantsRenewal = 0x400,
    kFlagRegistered = 0x1000,
    kPatrolShift = 13,
    kPatrolMask = 0x7u << kPatrolShift,
    kFlagReturnedToService = 0x10000,
    kFlagBuccaneerFresh = 0x20000,
    kFlagEntered = 0x40000,
    kFlagMayAttackMilitary = 0x80000,
    kFlagReform = 0x2000000,
    kFlagHunted = 0x4000000,
    kFlagFleeing = 0x8000000,
  };
  // Mission task kinds.
  enum ETask : uint32_t { kTaskNone = 0, kTaskAttack = 1, kTaskCircle = 2, kTaskStay = 3 };
  // Problem bits of the departure check (question 19).
  enum : uint32_t {
    kProblemMorale = 0x2,
    kProblemCrew = 0x4,
    kProblemDamaged = 0x8,
    kProblemMoreDamaged = 0x10,
    kProblemCargo = 0x20,
    kProblemCannons = 0x40,
  };
  static constexpr int32_t kNotReadyQuestion = 19;

  explicit CKonvoi(CConvoyHandle self);
  ~CKonvoi() override;

  CConvoyHandle GetHandle() const { return m_Self; }
  // Back to the values of a new convoy (not the handle, the morale or the position).
  void Reset();
  void InitHarbourPhase();

  // The map object.
  void OnStorm(CUnwetterHandle storm, int32_t damage) override;
  void MarkVisible() override;
  bool IsKonvoi() const override { return true; }
  int32_t GetSpeed() const override;
  int32_t GetContactRangeSq() const override { return kContactRangeSq; }

  // The whole convoy as its composition asks for it.
  CConvoyHandle GetConvoyHandle() const override { return m_Self; }
  uint8_t GetNation() const override;
  uint32_t GetRepairTicksLeft() const override;
  void RedistributeArms() override;
  void UpdateComposition() override;
  void ClampToCapacity() override;
  void DeleteConvoy() override;

  // The type as the rest of the game sees it: a pirate (3) while the pirate flag is set.
  int32_t GetType() const;
  // The flag over its ships: the owner's, 8 for pirates, 255 none.
  uint8_t GetFlagNation() const;
  // The speed shown, 0 while it does not sail.
  int32_t GetDisplaySpeed() const;
  CMorale& GetMorale() { return m_Morale; }
  const CMorale& GetMorale() const { return m_Morale; }

  // Packets.
  bool AddPacket(const CMissionPacket& packet);
  bool RemovePacket(uint32_t destination, uint8_t extra);
  bool HasPacket(uint32_t destination, uint8_t type, uint8_t extra) const;
  uint8_t GetPacketCount() const { return m_nPackets; }
  const CMissionPacket* GetFirstPacket() const { return m_pPackets.get(); }

  // Fields.
  CConvoyHandle GetAttackTarget() const { return m_hAttackTarget; }
  void SetAttackTargetHandle(CConvoyHandle target) { m_hAttackTarget = target; }
  uint32_t GetSpecialValue() const { return m_nSpecialValue; }
  void SetSpecialValue(uint32_t value) { m_nSpecialValue = value; }
  uint32_t GetArrivalTick() const { return m_nArrivalTick; }
  uint32_t GetLastStormTick() const { return m_nLastStormTick; }
  uint32_t GetNotBefore() const { return m_nNotBefore; }
  void SetNotBefore(uint32_t tick) { m_nNotBefore = tick; }
  void ClearPlayerNotBefore();
  int16_t GetNameIndex() const { return m_nNameIndex; }
  void SetNameIndex(int16_t index) { m_nNameIndex = index; }
  uint32_t GetHarbourWait() const { return m_nHarbourWait; }
  void SetHarbourWait(uint32_t ticks) { m_nHarbourWait = ticks; }
  uint8_t GetHarbourPhase() const { return m_nHarbourPhase; }
  void SetHarbourPhase(uint8_t phase) { m_nHarbourPhase = phase; }
  uint32_t GetPatrolValue() const { return m_nPatrolValue; }
  CMapPos GetSparePos() const { return m_SparePos; }
  uint8_t GetTraderStartByte() const { return m_nTraderStart; }
  // Computer traders only.
  void SetTraderStartByte(uint8_t value);
  CConvoyTradeOrder* GetTradeOrder() const { return m_pTradeOrder.get(); }
  // The trade order, made empty on first use.
  CConvoyTradeOrder& AccessTradeOrder();
  CStadtHandle GetTradeDestTown() const { return m_hTradeDestTown; }
  void SetTradeDestTown(CStadtHandle town) { m_hTradeDestTown = town; }
  // Throws CException "CKonvoi::ClearTradeDestTown" while the trade order names a live town.
  void ClearTradeDestTown();
  uint8_t GetTradeState() const { return m_nTradeState; }
  void SetTradeState(uint8_t state) { m_nTradeState = state; }
  uint8_t GetTradeBits() const { return m_nTradeBits; }
  void SetTradeBits(uint8_t bits) { m_nTradeBits = bits; }
  uint64_t GetBuccaneerTownMask() const { return m_nBuccaneerTowns; }
  void SetBuccaneerTownMask(uint64_t mask) { m_nBuccaneerTowns = mask; }
  CStadtHandle GetBuccaneerTown() const { return m_hBuccaneerTown; }
  void SetBuccaneerTown(CStadtHandle town) { m_hBuccaneerTown = town; }
  // Caps each ordered amount at what the convoy carries.
  void ClampTradeOrder();
  // The harbour phase of transports and treasure fleets, 255 for the others.
  uint8_t GetTransportPhase() const;
  // In a town in state 2 or 5: the harbour wait and the repair start.
  void SetHarbourDelay(uint32_t ticks);

  // The mission task.
  uint32_t GetTaskKind() const { return m_nTaskKind; }
  CConvoyHandle GetTaskConvoy() const { return m_hTaskConvoy; }
  uint8_t GetTaskNation() const { return m_nTaskNation; }
  CMapPos GetTaskCentre() const { return m_TaskCentre; }
  int16_t GetTaskRadius() const { return m_nTaskRadius; }
  uint32_t GetTaskEnd() const { return m_nTaskEnd; }

  // Target masks and towns of the map side that need the convoy.
  void SetTargetMaskFromIsland(CIslandHandle island);
  void SetTargetMaskForNation(uint8_t nation);
  CStadtHandle FindNearestBaseTown(uint8_t nation) const;
  // Squared distance of the two integer positions; kFarAway when the other is gone or either
  // is not at sea.
  int32_t DistanceSqTo(CConvoyHandle other) const;
  // The town at the end of the course: the far end of a town route, else a town lying at the
  // course's last point; the unset handle without a course or such a town.
  CStadtHandle GetDestTown() const;

  // Orders. Leaving a harbour raises OnConvoyLeaveTown, whose mission handlers may delete
  // the convoy: a caller that goes on with it resolves its handle again.
  bool SailTo(CMapPos pos);
  bool StarteFahrtZu(CStadtHandle town);
  bool SailToIsland(CIslandHandle island);
  void SailRoute(const CPosList& waypoints);
  void ComputeArrivalTime();
  bool CheckReadyToSail();
  void SetAttackTarget(CConvoyHandle target);
  void AI_SetAttackTarget(CConvoyHandle target);
  // The encounter decision: true when this convoy took the other as its target or fled.
  bool AI_ConsiderTarget(CConvoyHandle other);
  void AI_MilitaryNextOrder();
  void ChooseEscortShips();

  // The per-tick step (the world tick calls it for every convoy; it may delete the convoy)
  // and its parts by state. Storms reach the convoy through OnStorm.
  void TimeStep();
  void TimeStepAtSea();
  void OnCourseEnd();
  void TimeStepAnchored();
  void TimeStepAtIsland();

  // Harbour work, one step each time the harbour wait has run out.
  void TimeStepHarbourTasks();
  // The computer trader's decisions (hooks of computer trading; idle until it comes).
  void AI_SellAll();
  bool AI_PlanTrade();
  bool AI_NeedsFleetRenewal();
  // Throws CException when the transport does not lie in its destination trade town.
  void Transport_SellAll();
  void Transport_LoadCargo();
  // Hires the crew its type wants and starts a repair when a hull is below its type's mark;
  // true when a repair started.
  bool AI_RepairIfNeeded();
  bool NeedsRepair() const;
  void AI_ArmFightingShips();

  // Encounters at sea.
  bool PursueTarget();
  void PursuePlayerTarget();
  // True when a convoy near by was taken as target or fled from.
  bool ScanForTargets();
  // The patrol-course event's search; true when a target was taken.
  bool PatrolSearch(uint8_t minRank);
  void AI_PirateNextOrder();

  // Buccaneers: military convoys turned against a nation.
  bool HireAsBuccaneer(uint8_t nation, uint8_t hired);
  bool IsBuccaneerActive() const;
  void EndBuccaneer();
  void AI_BuccaneerNextOrder();
  bool ChooseBuccaneerAction();
  void ExecuteBuccaneerAction();
  uint8_t GetBuccaneerHired() const { return static_cast<uint8_t>(m_nSpecialValue); }
  uint8_t GetBuccaneerAction() const { return static_cast<uint8_t>(m_nSpecialValue >> 8); }
  uint8_t GetHuntedNation() const { return static_cast<uint8_t>(m_nSpecialValue >> 16); }

  // Mission tasks of the scripts.
  void SetMTaskAttack(CConvoyHandle convoy);
  void SetMTaskCircle(CMapPos centre, int16_t radius, CConvoyHandle convoy, uint8_t nation, uint32_t end);
  void SetMTaskStay(CMapPos pos, CConvoyHandle convoy, uint8_t nation, uint32_t end);
  void SetMTaskNone();
  bool IsInsideMTaskArea() const;
  bool CheckMTaskExpired();
  bool TimeStepMTask();

  // Battles take convoys in and give them back.
  void EnterBattle(CBattleHandle battle);
  void ReturnToSea();
  void ReturnToTown(CStadtHandle town);

  // Set-up by CConvoyCreate.
  void InitInTown(CSchiffHandle ship, CHaendlerHandle trader, CStadtHandle town);
  void InitFromShip(CSchiffHandle ship, int32_t kind);
  void InitAtSea(CMapPos pos, CSchiffHandle ship, int32_t type, uint8_t nation);
  void InitForBattle(int16_t x, int16_t y, CSchiffHandle ship, uint8_t nation);
  void InitAtIsland(CIslandHandle island, CSchiffHandle ship);
  void TakeOverConvoy(CKonvoi& other);
  // A town handle becomes the destination, a convoy handle the attack target.
  void SetMilitaryTarget(uint32_t target);
  void SetTreasureValue();
  // A new captain takes command.
  void CreateCaptain();
  // Leaves every list, deletes its ships and lets its captain go (before the table frees it).
  void ReleaseParts();

  // Crew, composition and ship transfers.
  void HireSailors(int32_t n);
  void DischargeSailors(int32_t n);
  // A ship lying in the town brings its own men and guns along (LeaveShipInTown left them aboard);
  // one whose cannons or cutlasses would not all fit is refused, and keeps them.
  bool TakeShip(CSchiffHandle ship);
  // Whether the hold, with the ship's own added, takes every cannon and cutlass the ship has
  // aboard (always, for a ship that does not lie in a town with arms of its own).
  bool HasRoomForArmsOf(CSchiffHandle ship) const;
  bool TransferShip(CKonvoi& target, CSchiffHandle ship);
  void TransferSailors(CKonvoi& target, int32_t n);
  void TransferCaptain(CKonvoi& target);
  // Swaps the captains of two convoys of one owner (the goods transfer's captain panel):
  // neither landing, and this convoy has a captain.
  void ExchangeCaptains(CKonvoi& other);
  // The ship lies in the town with its men and guns aboard; may delete this convoy (its last
  // ship stays behind with every cutlass, and men that ship cannot hold go ashore into the
  // town). A convoy that carries cargo keeps its last ship.
  void LeaveShipInTown(CSchiffHandle ship);
  // Goods, cannons, muskets, shot or a mission's packet aboard, or more cutlasses than one ship
  // keeps: what would be lost if the convoy ended in a harbour.
  bool CarriesCargo() const;
  // Deletes this convoy. Joining a target (its ships moved there), it is no lost convoy: the
  // missions' packets and filters go over to the target (OnConvoyMerge in between) and no
  // mission hears of its end.
  void Dissolve(CKonvoi* target);
  void MoveShipWithCargo(CKonvoi& target, CSchiffHandle ship);
  CConvoyHandle SplitForBattle();
  // Deletes the temporary convoy.
  void MergeAfterBattle(CConvoyHandle temporary);
  void LendToViceroy();

  void Save(MemStream& stream);
  // Throws CLoadExeption for a record that names another slot, holds more than five packets,
  // or cannot be read; handle fields of another type read as unset.
  void Load(MemStream& stream, uint32_t version);

 private:
  // The stored type (GetType shows pirates for the pirate flag).
  int32_t Type() const { return CConvoyEnlisted::GetType(); }
  void FreePackets();
  // The packets, then OnConvoyMerge, then the event filters handed to the target; false when a
  // mission's handler did away with this convoy meanwhile.
  bool HandMissionsTo(CKonvoi& target);
  // The men and guns a ship lying in a town has aboard (none for a ship anywhere else), and
  // this convoy taking them into its totals.
  struct SCrewAndArms {
    int32_t cannons = 0, cutlasses = 0, sailors = 0;
  };
  static SCrewAndArms LyingShipsCrewAndArms(const CSchiff& ship);
  void TakeCrewAndArms(const SCrewAndArms& aboard);
  // This convoy's captain takes command of the target; the target's goes over to this one.
  void SwapCaptainWith(CKonvoi& target);
  // Common start of every set-up: Reset and the time stamps cleared.
  void BeginSetUp();
  // Enlists the convoy with the town's trade convoys (once) and recounts the goods under way.
  void EnlistWith(CStadtHandle town);
  void DelistFrom(CStadtHandle town);
  // Hands the share of a ship (cannons apart) from this convoy to another convoy.
  void MoveShare(CKonvoi& target, const int32_t (&share)[kShareCounts], bool withCannons);
  // A computer trader without a course sails for its trade-order town, its destination, or
  // home.
  void AI_TraderSailOn();
  // The arrival in a town at the end of a course; the course's end away from towns.
  void ArriveInTown(CStadtHandle town);
  void EndCourseAtSea();
  // Harbour work by type. Computer traders and transports begin with a short wait, then
  // their sale and a repair or a longer wait (false once past those two phases).
  template <class F>
  bool SaleOnArrivalStep(F&& sell);
  void ComputerTraderHarbourStep();
  void MilitaryHarbourStep();
  void TransportHarbourStep();
  void TreasureHarbourStep();
  void BuccaneerHarbourStep();
  // Computer traders and transports: all crew and arms taken off, then the battle ships
  // fully crewed and armed with `shotPerGun` of each shot kind per gun.
  void ArmBattleShips(int32_t shotPerGun);
  void SetBuccaneerAction(uint8_t action);
  // Clears the town's bit of the buccaneer town mask (a town beyond its 64 bits has none).
  void ForgetBuccaneerTown(CStadtHandle town);
  // Plans the course toward the moving target and starts on it at once when standing.
  void InterceptTarget(const CKonvoi& target);
  // The pursuit closed in: the target is dropped and the choice battle starts.
  void StartChooseBattle();
  // One tick of a repair in a town or at an island; true when it ended in this tick.
  bool StepHarbourRepair();
  // Whether a ship's hull is below `mark` 256ths of its maximum.
  bool HullBelow(int32_t mark) const;
  // The periodic checks, spread over the ticks by the convoy's handle.
  bool EveryEighthTick() const;
  bool OnceADay() const;
  void TrainCaptainAtSea();
  // The buccaneer name of the captain (the surname byte of its record), 255 without one.
  int32_t CaptainNameByte() const;

  // Calls f for each convoy of the map list within 100 map units in x whose squared distance
  // is below belowSq, first toward smaller x, then toward larger x; f returning true ends the
  // walk.
  template <class F>
  bool ForEachConvoyNear(int32_t belowSq, F&& f);

  CMorale m_Morale;
  CConvoyHandle m_Self;
  CConvoyHandle m_hAttackTarget;
  std::unique_ptr<CMissionPacket> m_pPackets;
  uint32_t m_nSpecialValue = 0;
  uint64_t m_nBuccaneerTowns = ~uint64_t{0};
  CStadtHandle m_hBuccaneerTown;
  uint32_t m_nArrivalTick = 0;
  uint32_t m_nLastStormTick = 0;
  uint32_t m_nNotBefore = 0;
  int16_t m_nNameIndex = kNoName;
  uint32_t m_nHarbourWait = 0;
  uint8_t m_nHarbourPhase = kNoPhase;
  uint32_t m_nPatrolValue = 0;
  uint8_t m_nPackets = 0;
  CMapPos m_SparePos;
  uint8_t m_nTraderStart = 0;
  std::unique_ptr<CConvoyTradeOrder> m_pTradeOrder;
  CStadtHandle m_hTradeDestTown;
  uint8_t m_nTradeState = kNoTradeState;
  uint8_t m_nTradeBits = 0;
  uint32_t m_nTaskKind = kTaskNone;
  CConvoyHandle m_hTaskConvoy;
  uint8_t m_nTaskNation = kNoNation;
  CMapPos m_TaskCentre;
  int16_t m_nTaskRadius = kDefaultTaskRadius;
  uint32_t m_nTaskEnd = 0;
};
