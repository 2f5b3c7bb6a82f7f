#pragma once
// A trader (handle type 9): the human player or one of the computer merchants that the towns
// keep, a record of the world's trader table. It holds its identity, its money account, the
// lists of its ships, convoys and letters, the head of the chain of its trading offices, its
// reputation with the four nations, its letters of marque and its wealth, from which its rank
// follows; the human player's trader also owns the player data. Its daily step moves money
// and reputation; the trade, donation and battle rules change its reputation.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Simulation/Account.h"
#include "Simulation/Fixed.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"

class CKontor;
class CStadt;

class CHaendler {
 public:
  static constexpr const char* kSource = "Simulation/haendlerumsatz";
  // The byte that says whether player data follows.
  enum : int32_t { kLinePlayerDataByte = 132 };
  static constexpr uint8_t kRanks = 17;
  static constexpr uint8_t kNoNation = 255;
  static constexpr uint8_t kNoName = 255;
  // Flag bits of the letters sent once.
  static constexpr uint32_t kHostileLetterSent = 0x40;
  static constexpr uint32_t kTownFullLetterSent = 0x80;
  // Kinds of a hostile act against a convoy.
  enum EHostileAct : uint8_t { kSunk = 0, kCaptured = 1, kBeaten = 2 };
  // Purposes of money spent in a town.
  enum ESpending : uint8_t { kTowerFund = 0, kGrowthFund = 1, kDonation = 2 };

  struct SRankRow {
    int32_t wealth;
    uint16_t maxConvoys;
    uint8_t maxLicences;  // 255: unlimited
  };
  static const SRankRow kRankTable[kRanks];

  CHaendler() = default;
  CHaendler(CHaendler&&) noexcept = default;
  CHaendler& operator=(CHaendler&&) noexcept = default;
  // The player's record going away (with its table) leaves the world without player.
  ~CHaendler();

  // A new record of the trader table, from the construction values whatever its slot held
  // before; null when the table is full or does not exist.
  static CHaendler* Create();
  // Takes the trader out of the table; its slot keeps the construction values.
  static void Remove(CHaendlerHandle trader);

  // As a record of the trader table.
  bool IsPresent() const { return m_uPresent != 0; }
  void SetPresent(bool present) { m_uPresent = present ? 1 : 0; }
  void SetHandle(CHaendlerHandle self) { m_Self.handle = self; }
  CHaendlerHandle GetHandle() const { return m_Self.handle; }

  // Identity.
  uint16_t GetKind() const { return m_uKind; }
  void SetKind(uint16_t kind) { m_uKind = kind; }
  bool IsPlayer() const { return m_uKind == 0; }
  CStadtHandle GetHomeTown() const { return m_HomeTown; }
  void SetHomeTown(CStadtHandle town) { m_HomeTown = town; }
  uint8_t GetNation() const { return m_uNation; }
  // Moves the trader to the new nation's trader list; an index above 3, or a nation that
  // does not exist, leaves it without nation.
  void SetNation(uint8_t nation);
  uint8_t GetFirstNameIndex() const { return m_uFirstName; }
  uint8_t GetLastNameIndex() const { return m_uLastName; }
  void SetNames(uint8_t first, uint8_t last) {
    m_uFirstName = first;
    m_uLastName = last;
  }
  std::u16string GetName() const;
  uint8_t GetAttribute() const { return m_uAttribute; }
  void SetAttribute(uint8_t attribute) { m_uAttribute = static_cast<uint8_t>(attribute % 3); }
  uint32_t GetFlags() const { return m_uFlags; }
  void SetFlag(uint32_t bits) { m_uFlags |= bits; }
  void ClearFlag(uint32_t bits) { m_uFlags &= ~bits; }
  CStadtHandle GetExtraTown() const { return m_ExtraTown; }
  // Only a founded town is taken.
  void SetExtraTown(CStadtHandle town);

  CAccount& GetAccount() { return m_Account; }
  const CAccount& GetAccount() const { return m_Account; }
  int32_t GetMoney() const { return m_Account.GetMoney(); }

  // The lists; the ships and convoys keep them (they add and remove their handles).
  THandleList<CSchiffHandle>& GetShips() { return m_Ships; }
  const THandleList<CSchiffHandle>& GetShips() const { return m_Ships; }
  THandleList<CConvoyHandle>& GetConvoys() { return m_Convoys; }
  const THandleList<CConvoyHandle>& GetConvoys() const { return m_Convoys; }
  THandleList<CLetterHandle>& GetLetters() { return m_Letters; }
  CKontorHandle GetFirstKontor() const { return m_FirstKontor; }
  // Set by the office chain's own links only.
  CKontorHandle& FirstKontorLink() { return m_FirstKontor; }
  // Calls f(office) for each office of the trader's chain (WalkChain's rules).
  template <class F>
  void ForEachKontor(F&& f) const;

  // Rank and wealth.
  int32_t GetWealth() const { return m_iWealth; }
  int32_t GetCompanyValue() const { return m_iCompanyValue; }
  uint8_t GetRank() const { return RankOf(m_iWealth); }
  static uint8_t RankOf(int32_t wealth);
  int32_t GetRewardFactor(uint32_t column) const;
  // Recomputes the company value with the cash, raises the wealth to it, reports a rise.
  void UpdateWealth(int32_t cash);
  // For rank 0..16: the wealth becomes that rank's threshold; a rise is reported.
  void SetRank(uint32_t rank);
  bool CanAddConvoy() const;
  uint8_t GetNumLicences() const;

  // Letters of marque: issuing nation n, target t.
  bool HasLoM(uint8_t n, uint8_t t) const { return n < 4 && t < 4 && (m_auLoM[n] & (1u << t)); }
  void SetLoM(uint8_t n, uint8_t t, int32_t price);
  bool HasLoMAgainst(uint8_t t) const;
  uint8_t GetLoMs(uint8_t n) const { return n < 4 ? m_auLoM[n] : 0; }

  // Reputation: whole number, 16.16 value, level 0..3. Nation 5 answers 100.
  int32_t GetReputation(uint8_t n) const;
  CFixed16 GetReputationFixed(uint8_t n) const;
  uint8_t GetRepLevel(uint8_t n) const;
  bool MayTradeInNation(uint8_t n) const;
  // The script forms: set or add, then clamp to 0.0..100.0; no messages.
  void SetReputationRaw(uint8_t n, CFixed16 value);
  void AddReputationRaw(uint8_t n, CFixed16 amount);
  // The dialogs' form: a whole number 0..100, with the towns' low-reputation mark.
  void SetReputation(uint8_t n, int32_t value);
  CFixed16 GetPriceSurcharge(uint8_t n) const { return n < 4 ? m_aSurcharge[n] : CFixed16(); }
  uint8_t GetGoodDeeds(uint8_t n) const { return n < 4 ? m_aDeeds[n].good : 0; }
  uint8_t GetBadDeeds(uint8_t n) const { return n < 4 ? m_aDeeds[n].bad : 0; }
  // Start reputations and surcharges are set by the creation of traders.
  void SetStartReputation(uint8_t n, CFixed16 reputation, CFixed16 surcharge);
  // The start reputations by the difficulty level and the nations' wars with the home nation,
  // and their surcharges; a local trader holds 75 with its home nation, the player comes to
  // know the towns he hears of first. The random number is the creation's draw.
  void InitReputations(uint8_t home, uint32_t random);
  // The surcharge of a reputation level (0-3), before the difficulty scales it.
  static CFixed16 SurchargeShare(uint8_t level);

  // Reputation rules (the human player with player data only).
  void GainReputation(uint8_t n, CFixed16 amount);
  void LoseReputation(uint8_t n, CFixed16 amount);
  void OnHostileAct(CConvoyHandle convoy, uint8_t kind);
  void OnShipSunk(CConvoyHandle convoy) { OnHostileAct(convoy, kSunk); }
  void OnShipCaptured(CConvoyHandle convoy) { OnHostileAct(convoy, kCaptured); }
  void OnConvoyBeaten(CConvoyHandle convoy) { OnHostileAct(convoy, kBeaten); }
  void ReputationBonusAll();
  void OnTownAttacked(CStadtHandle town);
  void CreditLoMVictory(CStadtHandle town);
  void CheckLettersOfMarque();

  // Trade, donations and celebrations.
  void BookSale(CStadtHandle town, uint8_t goods, int32_t gold, int32_t units);
  void BookPurchase(CStadtHandle town, uint8_t goods, int32_t gold, int32_t units);
  void SpendInTown(CStadtHandle town, int32_t amount, uint8_t purpose);
  void OnCelebration(CStadtHandle town, int32_t days);

  // The daily step (weekday = day number mod 7) and its weekly part.
  void DailyUpdate(uint8_t weekday);
  void WeeklyUpdate();

  // Sailors the trader may hire in a town of `sailors`, and the counter's changes.
  uint16_t GetHireableSailors(CStadtHandle town, uint16_t sailors) const;
  void TakeSailors(CStadtHandle town, uint16_t n, uint16_t sailors);
  void AddTownSailors(CStadtHandle town, uint16_t n);
  // Settlers a convoy of the player sells to a town.
  int32_t GetSettlerPrice(CStadtHandle town, int32_t wanted) const;
  void SellSettlers(CStadtHandle town, int32_t wanted);

  // Ships, loans, letters and convoys.
  void BuyShipFromTown(CStadtHandle town, CSchiffHandle ship, int32_t price);
  void SellShipToTown(CStadtHandle town, CSchiffHandle ship, int32_t price);
  // The first scheduled loan of this trader in the town; the unset handle when none.
  CEventHandle FindLoanInTown(CStadtHandle town) const;
  void SendTownFullLetter(CStadtHandle town);
  void DeleteAllLetters();
  bool HasConvoyOutsideTown(CStadtHandle town) const;

  // Towns where missions were offered today (by slot; towns beyond 64 have no mark).
  bool HasVisitedToday(CStadtHandle town) const;
  void MarkVisitedToday(CStadtHandle town);

  // The player data; a trader without it answers the neutral values.
  CPlayerData* GetPlayerData() { return m_pPlayerData.get(); }
  const CPlayerData* GetPlayerData() const { return m_pPlayerData.get(); }
  void CreatePlayerData();
  void ResetPlayerData();
  uint16_t GetPriceLimit(uint8_t goods, uint8_t kind) const;
  void SetPriceLimit(uint8_t goods, uint8_t kind, uint16_t value);
  CNPCHandle GetWife() const;
  void SetWife(CNPCHandle npc);
  void ClearWife();
  void AddArtifact(uint32_t n);
  uint32_t GetArtifacts() const;
  uint32_t GetNumArtifacts() const;
  void IncAcceptedMissions();
  void IncCompletedMissions();
  uint16_t GetMissionsAccepted() const;
  uint16_t GetMissionsCompleted() const;
  uint16_t GetAnnexCounter(uint8_t nation) const;
  uint8_t GetSuccessLevel() const;

  // The way-point list that the player's orders lay for a convoy (a work object: never saved).
  CPosList& GetWaypoints() { return m_Waypoints; }
  CConvoyHandle GetWaypointConvoy() const { return m_WaypointConvoy; }
  void SetWaypointConvoy(CConvoyHandle convoy) { m_WaypointConvoy = convoy; }

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  struct SDeeds {
    uint8_t good = 0;
    uint8_t bad = 0;
  };
  // The record's own handle. A record moved into a grown table takes it along and the old one
  // is left without, so that the old one's destruction is not the trader's.
  struct SOwnHandle {
    CHaendlerHandle handle;
    SOwnHandle() = default;
    SOwnHandle(SOwnHandle&& other) noexcept : handle(std::exchange(other.handle, CHaendlerHandle())) {}
    SOwnHandle& operator=(SOwnHandle&& other) noexcept {
      handle = std::exchange(other.handle, CHaendlerHandle());
      return *this;
    }
  };

  bool HasReputationRules() const { return IsPlayer() && m_pPlayerData; }
  void OnRankRaised(uint8_t oldRank, uint8_t newRank);
  // Messages, letter and town marks of a change of the level with a nation.
  void OnLevelChanged(uint8_t n, uint8_t oldLevel);
  void MarkTowns(uint8_t n, bool lowReputation) const;
  void SetReputationClamped(uint8_t n, int64_t raw);
  CFixed16 ScaleByAttribute(CFixed16 amount) const;
  int64_t CalcCompanyValue(int32_t cash) const;
  void RaiseWealth(int32_t wealth);
  void PlayerDailyPart();
  void BookConvoyCosts();
  void UpdateSailorCounters();

  uint16_t m_uKind = 0;
  uint32_t m_uReserved1 = 0;
  uint16_t m_uReserved2 = 0;
  uint8_t m_uReserved3 = 0;
  uint8_t m_uReservedOne = 1;
  int32_t m_iCompanyValue = 0;
  CStadtHandle m_ExtraTown;
  std::array<uint8_t, 4> m_auLoM{};
  uint8_t m_uFirstName = kNoName;
  uint8_t m_uLastName = kNoName;
  uint8_t m_uReservedName = 255;
  CStadtHandle m_HomeTown;
  SOwnHandle m_Self;
  uint8_t m_uNation = kNoNation;
  uint8_t m_uPresent = 0;
  THandleList<CLetterHandle> m_Letters;
  THandleList<CConvoyHandle> m_Convoys;
  THandleList<CSchiffHandle> m_Ships;
  int32_t m_iWealth = 0;
  uint32_t m_uFlags = 0;
  CAccount m_Account;
  CKontorHandle m_FirstKontor;
  CPosList m_Waypoints;
  CConvoyHandle m_WaypointConvoy;
  std::array<CFixed16, 4> m_aReputation{};
  std::array<CFixed16, 4> m_aSurcharge{CFixed16::FromInt(1), CFixed16::FromInt(1), CFixed16::FromInt(1),
                                       CFixed16::FromInt(1)};
  std::array<SDeeds, 4> m_aDeeds{};
  uint64_t m_uVisitedToday = 0;
  std::unique_ptr<CPlayerData> m_pPlayerData;
  uint8_t m_uAttribute = 0;
  uint8_t m_uReservedPairFirst = 0;
  uint8_t m_uReservedPairSecond = 0;
};

// The human player's trader; the unset handle when there is none.
CHaendlerHandle GetPlayerHandle();
void SetPlayerHandle(CHaendlerHandle player);

#include "Simulation/Kontor/Kontor.h"

template <class F>
void CHaendler::ForEachKontor(F&& f) const {
  CKontor::ForEachOfTrader(m_FirstKontor, f);
}
