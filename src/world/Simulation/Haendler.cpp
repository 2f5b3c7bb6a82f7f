/*
 * Implements the trader record CHaendler: a rank taken from the highest wealth reached, a 16.16
 * fixed-point reputation with each of nations 0-3, letters of marque, bookings to the account, the
 * daily and weekly steps, player-only data and the save record. Other systems are reached through
 * GetTraderSeams and GetWorldServices; every call checks the service pointer first, and a missing
 * service turns its step into a no-op or a zero. The player's handle lives in s_Player, which
 * SetPlayerHandle and Load set and the destructor and Remove clear. DailyUpdate drives the daily
 * work, and WeeklyUpdate runs when the weekday is 0.
 */
#include "Simulation/Haendler.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Names.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "plexa/StringManager.h"

namespace {
// The player's handle. It is cleared when that trader is removed or destroyed, and Load sets it
// again for a present player record.
CHaendlerHandle s_Player;

// Indexed by GetRank(), so it needs one entry per row of kRankTable. GetRewardFactor doubles the
// entry for odd columns.
constexpr int32_t kRewardFactors[CHaendler::kRanks] = {0, 1, 3, 5, 7, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 50};
// 100.0 as a raw fixed-point value. SetReputationClamped keeps every stored reputation within 0 to
// this value.
constexpr int32_t kMaxReputation = 100 * CFixed16::kOne;
// Ascending success values. GetSuccessLevel returns the highest index whose threshold is reached,
// so a value of 120 gives level 4, because 100 <= 120 < 150.
constexpr uint32_t kSuccessThresholds[10] = {0, 10, 30, 60, 100, 150, 250, 500, 900, 1500};

// Saturates instead of wrapping. Company values and bookings are summed in 64 bits and pass
// through here before being stored as int32.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Every town in town-list order.
template <class F>
void ForEachTown(F&& f) {
  // A handle whose Get() returns null is skipped, so f only ever sees live towns.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    if (CStadt* town = handle.Get()) f(*town);
  });
}

// Difficulty level 0 is used when there is no game service. InitReputations caps the result at 2
// for its table.
uint8_t DifficultyLevel() {
  IWorldGame* game = GetWorldServices().game;
  return game ? game->GetLevel() : 0;
}

// Does nothing without the towns service.
void AlterTradeCounter(CStadtHandle town, CFixed16 delta) {
  if (IWorldTowns* towns = GetWorldServices().towns) towns->AlterTradeCounter(town, delta);
}

// The trade-counter limit for the current difficulty. It is a zero CFixed16 without the towns
// service, which makes every product with it zero too.
CFixed16 TradeCounterLimit(CStadtHandle town) {
  IWorldTowns* towns = GetWorldServices().towns;
  return towns ? towns->GetTradeCounterLimit(town, DifficultyLevel()) : CFixed16();
}

// A message about a value of the trader's own (a rank, a nation): the book reads it from
// argument 2, argument 1 being the subject handle that these kinds have none of.
void PostValueMessage(int32_t kind, int32_t value) {
  if (ITraderNews* news = GetTraderSeams().news) news->AddMessage(kind, -1, value, -1);
}
}  // namespace

// Each row gives the minimum wealth for its rank, then the convoy cap that CanAddConvoy reads.
// Wealth must rise from row to row, because RankOf stops at the first row it does not reach.
const CHaendler::SRankRow CHaendler::kRankTable[kRanks] = {
    {0, 1, 1},           {100000, 2, 1},     {150000, 3, 2},     {250000, 4, 2},     {400000, 6, 3},
    {800000, 8, 4},      {1500000, 10, 5},   {2500000, 10, 6},   {4000000, 10, 8},   {6000000, 100, 10},
    {9000000, 100, 255}, {13000000, 100, 255}, {20000000, 100, 255}, {30000000, 100, 255}, {40000000, 100, 255},
    {50000000, 100, 255}, {60000000, 100, 255},
};

CHaendlerHandle GetPlayerHandle() { return s_Player; }
void SetPlayerHandle(CHaendlerHandle player) { s_Player = player; }

// s_Player is cleared only if this record carries a real handle equal to it. Default-made
// temporaries, such as those assigned in Create and Remove, have no index and leave it alone.
CHaendler::~CHaendler() {
  if (m_Self.handle.GetIndex() != NHandle::kNoIndex && m_Self.handle == s_Player) s_Player = CHaendlerHandle();
}

// Returns null when the handle table does not exist or the new handle does not resolve. On success
// the record is reset, marked present and given its own handle.
CHaendler* CHaendler::Create() {
  auto* table = CHaendlerHandle::GetTable();
  if (!table) return nullptr;
  const CHaendlerHandle handle = table->Insert();
  CHaendler* trader = handle.Get();
  if (!trader) return nullptr;
  // A slot used before keeps its old record until it is made new here.
  *trader = CHaendler();
  // Present flag and handle must be set after the reset above, which would otherwise wipe them.
  trader->SetPresent(true);
  trader->SetHandle(handle);
  return trader;
}

// Does nothing for a handle that does not resolve. The slot is freed, the player handle is dropped
// if it matches, and the record is reset so a later Insert starts from defaults.
void CHaendler::Remove(CHaendlerHandle handle) {
  CHaendler* trader = handle.Get();
  if (!trader) return;
  CHaendlerHandle::GetTable()->Remove(handle);
  if (handle == s_Player) s_Player = CHaendlerHandle();
  *trader = CHaendler();
}

// ---------------------------------------------------------------------------------------
// Identity

void CHaendler::SetNation(uint8_t nation) {
  // The trader first leaves the old nation (only if it is 0-3 and exists) and becomes nationless.
  // An invalid new nation, or a missing nations service, leaves it without a nation.
  IWorldNations* nations = GetWorldServices().nations;
  CWelt& world = GetWelt();
  if (nations && m_uNation <= 3 && world.GetNation(m_uNation)) nations->RemoveTrader(m_uNation, m_Self.handle);
  m_uNation = kNoNation;
  if (!nations || nation > 3 || !world.GetNation(nation)) return;
  nations->AddTrader(nation, m_Self.handle);
  m_uNation = nation;
}

// Returns an empty string without the string manager. The player, and any trader with kind bit 4,
// gets first name plus surname. Every other trader is named after the home town.
std::u16string CHaendler::GetName() const {
  const NPlexa::CStringManager* strings = NPlexa::g_pStringMgr;
  if (!strings) return {};
  const CNames& names = GetNames();
  if (IsPlayer() || (m_uKind & 4))
    return strings->Format("ID_FORMAT_NAME_GLOBAL_TRADER", {names.GetText(CNames::kFirstName, m_uFirstName),
                                                            names.GetText(CNames::kSurname, m_uLastName)});
  return strings->Format("ID_FORMAT_NAME_LOCAL_TRADER", {names.GetTownName(m_HomeTown)});
}

// Only a town with the founded state is accepted; any other town leaves the current one in place.
void CHaendler::SetExtraTown(CStadtHandle town) {
  const CStadt* place = town.Get();
  if (place && place->HasState(NTownState::kFounded)) m_ExtraTown = town;
}

// ---------------------------------------------------------------------------------------
// Rank and wealth

uint8_t CHaendler::RankOf(int32_t wealth) {
  // A linear scan up the table. For a wealth of 200000 it passes 100000 (rank 1) and 150000 (rank
  // 2) and stops at 250000, giving rank 2. Negative wealth gives rank 0.
  uint8_t rank = 0;
  while (rank + 1 < kRanks && wealth >= kRankTable[rank + 1].wealth) ++rank;
  return rank;
}

// For example, rank 3 in column 1 gives 5 * 2 = 10, and in column 0 it gives 5.
int32_t CHaendler::GetRewardFactor(uint32_t column) const {
  const int32_t factor = kRewardFactors[GetRank()];
  return column & 1 ? factor * 2 : factor;
}

// Sums, in 64 bits: convoy cargo values and ship values times 1000 (both only with the ships
// service), the cash passed in, and the building values and stock of every office. It adds the
// listed public houses of founded towns, adds loans the trader gave and subtracts loans the trader
// owes. The result can be negative; UpdateWealth clamps it.
int64_t CHaendler::CalcCompanyValue(int32_t cash) const {
  const STraderSeams& seams = GetTraderSeams();
  int64_t value = 0;
  if (seams.ships) {
    STraderConvoy convoy;
    for (CConvoyHandle handle : m_Convoys)
      if (seams.ships->GetConvoy(handle, convoy)) value += convoy.cargoValue;
    STraderShip ship;
    for (CSchiffHandle handle : m_Ships)
      if (seams.ships->GetShip(handle, ship)) value += int64_t{ship.value} * 1000;
  }
  value += cash;
  ITraderBuildings* buildings = seams.buildings;
  const auto buildingValue = [buildings](uint8_t type) -> int64_t {
    return buildings ? buildings->GetBuildingBaseValue(type) : 0;
  };
  // Declared once and reused for every founded town visited below.
  std::vector<STownHouse> houses;
  ForEachTown([&](CStadt& town) {
    const CKontor* office = FindKontor(m_Self.handle, town.GetHandle());
    if (!office) return;
    const CKontorGewerbe& b = office->GetBuilding();
    value += buildingValue(CKontorGewerbe::kWarehouse) * (b.GetWarehouses() + b.GetWarehousesPending());
    value += buildingValue(CKontorGewerbe::kFirstResidential) * b.GetResidential();
    for (const CEnterprise* e = office->GetFirstEnterprise(); e; e = e->GetNext())
      value += buildingValue(e->GetKind()) * (e->GetBuiltBuildings() + e->GetPending());
    // The public buildings of a founded town are the founder's.
    if (buildings && town.HasState(NTownState::kFounded)) {
      buildings->GetHouses(town.GetHandle(), houses);
      for (const STownHouse& house : houses)
        if (house.type == 24 || (house.type >= 26 && house.type <= 29)) value += buildingValue(house.type);
    }
    // Each market goods in the office is valued at the office's own average price times its units.
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g)
      value += int64_t{office->GetAveragePrice(g)} * office->GetUnits(g);
  });
  if (seams.news) {
    std::vector<STraderLoan> loans;
    seams.news->GetLoans(loans);
    // A loan counts as an asset for its lender and as a debt for its borrower.
    for (const STraderLoan& loan : loans) {
      if (loan.lender == m_Self.handle)
        value += loan.amount;
      else if (loan.borrower == m_Self.handle)
        value -= loan.amount;
    }
  }
  return value;
}

// The rank is compared before and after the new wealth is stored. Only a higher rank fires
// OnRankRaised, so a lower value is stored without any message.
void CHaendler::RaiseWealth(int32_t wealth) {
  const uint8_t before = GetRank();
  m_iWealth = wealth;
  const uint8_t after = GetRank();
  if (after > before) OnRankRaised(before, after);
}

// The company value is refreshed every call, but wealth only follows it upward. Wealth is
// therefore the highest company value ever reached, and the rank never falls through trading.
void CHaendler::UpdateWealth(int32_t cash) {
  m_iCompanyValue = Clamp32(CalcCompanyValue(cash));
  if (m_iCompanyValue > m_iWealth) RaiseWealth(m_iCompanyValue);
}

// Ranks of kRanks or more are ignored. Otherwise wealth becomes exactly that rank's threshold,
// through RaiseWealth so that a higher rank fires its events.
void CHaendler::SetRank(uint32_t rank) {
  if (rank < kRanks) RaiseWealth(kRankTable[rank].wealth);
}

// Posts message kind 8 with the new rank and, below rank 11, kind 48, then sends letter 58.
// Crossing from below rank 2 to rank 2 or more updates the player's pirates and sends letter 55.
// The pirate-island count and the missions are then told the new rank.
void CHaendler::OnRankRaised(uint8_t oldRank, uint8_t newRank) {
  const STraderSeams& seams = GetTraderSeams();
  if (seams.news) {
    PostValueMessage(8, newRank);
    if (newRank < 11) PostValueMessage(48, newRank);
    seams.news->SendLetter(58, m_Self.handle, CStadtHandle(), newRank);
  }
  if (oldRank < 2 && newRank >= 2) {
    GetWelt().UpdatePlayerPirates(false);
    if (seams.news) seams.news->SendLetter(55, m_Self.handle, CStadtHandle(), -1);
  }
  if (seams.islands) seams.islands->EnsurePiratesIslandCount(newRank);
  if (IWorldMissions* missions = GetWorldServices().missions) missions->TriggerPlayerLevelUp(newRank);
}

// Compares the convoy count with the cap in the current rank's row; at rank 0 that is one convoy.
bool CHaendler::CanAddConvoy() const { return m_Convoys.GetCount() < kRankTable[GetRank()].maxConvoys; }

uint8_t CHaendler::GetNumLicences() const {
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  return buildings ? buildings->CountLicences() : 0;
}

// ---------------------------------------------------------------------------------------
// Letters of marque

void CHaendler::SetLoM(uint8_t n, uint8_t t, int32_t price) {
  // Ignored unless both nations are 0-3, the reputation with issuer n is at least 10.0 and this
  // letter is not already held. Bit t of m_auLoM[n] records a letter from n against t, and the
  // price is booked as an outgoing payment.
  if (n > 3 || t > 3 || m_aReputation[n].GetRaw() < 10 * CFixed16::kOne || HasLoM(n, t)) return;
  m_auLoM[n] = static_cast<uint8_t>(m_auLoM[n] | (1u << t));
  m_Account.Book(-price, CAccount::kOther);
}

// True if some nation other than t itself holds a letter against t. A bit set for n == t is not
// counted.
bool CHaendler::HasLoMAgainst(uint8_t t) const {
  if (t > 3) return false;
  for (uint8_t n = 0; n < 4; ++n)
    if (n != t && HasLoM(n, t)) return true;
  return false;
}

// Only the player is checked. If reputation with an issuer is below 25, all of its letters are
// dropped without a message. Otherwise every letter whose two nations are not at war is revoked
// and message 51 is posted. Without the nations service, or if the issuer does not exist, every
// such letter is revoked.
void CHaendler::CheckLettersOfMarque() {
  if (!IsPlayer()) return;
  IWorldNations* nations = GetWorldServices().nations;
  for (uint8_t i = 0; i < 4; ++i) {
    if (m_auLoM[i] == 0) continue;
    if (GetReputation(i) < 25) {
      m_auLoM[i] = 0;
      continue;
    }
    for (uint8_t j = 0; j < 4; ++j) {
      if (!HasLoM(i, j) || (nations && GetWelt().GetNation(i) && nations->IsAtWar(i, j))) continue;
      m_auLoM[i] = static_cast<uint8_t>(m_auLoM[i] & ~(1u << j));
      PostValueMessage(51, j);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Reputation

int32_t CHaendler::GetReputation(uint8_t n) const {
  // Nation 5 always reads 100, and any other nation above 3 reads 0. Otherwise the integer part is
  // taken from bits 16-23; a raw 75.5 reads 75. It fits a signed byte because stored values stay
  // within 0-100.
  if (n == 5) return 100;
  if (n > 3) return 0;
  return static_cast<int8_t>((m_aReputation[n].GetRaw() >> 16) & 0xFF);
}

CFixed16 CHaendler::GetReputationFixed(uint8_t n) const {
  if (n == 5) return CFixed16::FromInt(100);
  return n > 3 ? CFixed16() : m_aReputation[n];
}

uint8_t CHaendler::GetRepLevel(uint8_t n) const {
  // Reputations 0-24 give level 0, 25-49 level 1, 50-74 level 2, and 75-100 level 3 (100 / 25 = 4
  // is clamped to 3).
  return static_cast<uint8_t>(std::clamp(GetReputation(n) / 25, 0, 3));
}

bool CHaendler::MayTradeInNation(uint8_t n) const {
  // Other traders, and nations above 3, are never blocked. The player needs at least 25.0 with the
  // nation.
  return !IsPlayer() || n > 3 || m_aReputation[n].GetRaw() >= 25 * CFixed16::kOne;
}

void CHaendler::SetReputationClamped(uint8_t n, int64_t raw) {
  // Any 64-bit intermediate is clamped to 0-100.0 before being narrowed, so sums computed by the
  // callers cannot wrap.
  m_aReputation[n] = CFixed16::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, 0, kMaxReputation)));
}

void CHaendler::SetReputationRaw(uint8_t n, CFixed16 value) {
  if (n <= 3) SetReputationClamped(n, value.GetRaw());
}

void CHaendler::AddReputationRaw(uint8_t n, CFixed16 amount) {
  if (n <= 3) SetReputationClamped(n, int64_t{m_aReputation[n].GetRaw()} + amount.GetRaw());
}

// Sets a whole-number reputation clamped to 0-100. For the player only, crossing into or out of
// level 0 sets or clears the low-reputation flag on that nation's towns. Unlike OnLevelChanged, it
// posts no messages.
void CHaendler::SetReputation(uint8_t n, int32_t value) {
  if (n > 3) return;
  const uint8_t before = GetRepLevel(n);
  m_aReputation[n] = CFixed16::FromInt(std::clamp(value, 0, 100));
  const uint8_t after = GetRepLevel(n);
  if (m_Self.handle == s_Player && (before == 0) != (after == 0)) MarkTowns(n, after == 0);
}

// Stores both values directly, with the reputation clamped and the surcharge as given; nations
// above 3 are ignored.
void CHaendler::SetStartReputation(uint8_t n, CFixed16 reputation, CFixed16 surcharge) {
  if (n > 3) return;
  SetReputationClamped(n, reputation.GetRaw());
  m_aSurcharge[n] = surcharge;
}

CFixed16 CHaendler::SurchargeShare(uint8_t level) {
  // The share shrinks as the level rises and is zero at level 3, where the subtracted term equals
  // 1. PlayerDailyPart multiplies it by the difficulty level.
  return (CFixed16::FromInt(1) - CFixed16::FromRaw(level * CFixed16::kOne / 3)) * CFixed16::FromRaw(13107);
}

// The second argument is unused. For example, at level 1 the home nation starts at 100, a nation
// at war with it at 50 and any other at 74. The surcharge is taken from that level before the
// kind-bit-1 override of the home nation to 75. Only traders without that bit reveal the fixed
// list of town slots.
void CHaendler::InitReputations(uint8_t home, uint32_t) {
  // By difficulty level: with the home nation, with one at peace with it, at war with it.
  static constexpr int32_t kStart[3][3] = {{100, 100, 100}, {100, 74, 50}, {100, 50, 50}};
  const uint8_t level = std::min<uint8_t>(DifficultyLevel(), 2);
  IWorldNations* nations = GetWorldServices().nations;
  for (uint8_t n = 0; n < 4; ++n) {
    const bool war = n != home && nations && home < 4 && GetWelt().GetNation(home) && nations->IsAtWar(home, n);
    const int32_t value = kStart[level][n == home ? 0 : war ? 2 : 1];
    SetReputationClamped(n, int64_t{value} * CFixed16::kOne);
    m_aSurcharge[n] = SurchargeShare(GetRepLevel(n));
  }
  if (m_uKind & 1) {
    if (home < 4) SetReputationClamped(home, int64_t{75} * CFixed16::kOne);
    return;
  }
  // The towns the player has heard of before he sets out.
  CWelt& world = GetWelt();
  world.Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const uint32_t slot = handle.GetIndex();
    // Town slots 45 and 47-56 are made visible.
    if (slot == 45 || (slot >= 47 && slot <= 56))
      if (CStadt* town = handle.Get()) town->MarkVisible();
  });
}

CFixed16 CHaendler::ScaleByAttribute(CFixed16 amount) const {
  // The third attribute makes every change of reputation a twentieth larger.
  if (m_uAttribute != 2) return amount;
  // For example, 4.0 becomes about 4.2.
  return CFixed16::FromRaw(Clamp32((int64_t{amount.GetRaw()} * 68812) >> 16));
}

// Only towns whose current nation is n are changed.
void CHaendler::MarkTowns(uint8_t n, bool lowReputation) const {
  ForEachTown([&](CStadt& town) {
    if (town.GetNation() != n) return;
    if (lowReputation)
      town.SetStateFlags(NTownFlags::kLowReputation);
    else
      town.ClearStateFlags(NTownFlags::kLowReputation);
  });
}

// Only the boundary of level 0 matters. Rising out of it posts message 14 and clears the town
// flags. Falling into it posts message 13, marks the towns and sends letter 59, which goes out
// once per trader because of kHostileLetterSent.
void CHaendler::OnLevelChanged(uint8_t n, uint8_t oldLevel) {
  const uint8_t level = GetRepLevel(n);
  if (oldLevel == 0 && level != 0) {
    PostValueMessage(14, n);
    MarkTowns(n, false);
  } else if (oldLevel != 0 && level == 0) {
    PostValueMessage(13, n);
    if (!(m_uFlags & kHostileLetterSent)) {
      m_uFlags |= kHostileLetterSent;
      if (ITraderNews* news = GetTraderSeams().news) news->SendLetter(59, m_Self.handle, CStadtHandle(), n);
    }
    MarkTowns(n, true);
  }
}

void CHaendler::GainReputation(uint8_t n, CFixed16 amount) {
  if (!HasReputationRules() || n > 3) return;
  const uint8_t oldLevel = GetRepLevel(n);
  amount = ScaleByAttribute(amount);
  // At most 10.0 a week with each nation.
  const CFixed16 previous = m_pPlayerData->GetWeeklyGain(n);
  const int64_t weekly = std::clamp<int64_t>(int64_t{previous.GetRaw()} + amount.GetRaw(), 0, 10 * CFixed16::kOne);
  m_pPlayerData->SetWeeklyGain(n, CFixed16::FromRaw(static_cast<int32_t>(weekly)));
  SetReputationClamped(n, int64_t{m_aReputation[n].GetRaw()} + (weekly - previous.GetRaw()));
  OnLevelChanged(n, oldLevel);
}

// Losses are scaled by the attribute like gains but have no weekly cap.
void CHaendler::LoseReputation(uint8_t n, CFixed16 amount) {
  if (!HasReputationRules() || n > 3) return;
  const uint8_t oldLevel = GetRepLevel(n);
  amount = ScaleByAttribute(amount);
  SetReputationClamped(n, int64_t{m_aReputation[n].GetRaw()} - amount.GetRaw());
  OnLevelChanged(n, oldLevel);
}

// Ignored for a kind beyond kBeaten, a convoy the ships service does not know, or a target of type
// 8. For each nation: a pirate target (nation 4) pleases all unless it was captured. When the deed
// falls under a letter against the target's nation, each issuer of a letter against it gains 4
// unless the kind is kBeaten, and the nations without such a letter are unaffected. Otherwise,
// which includes the target's own nation, the nation loses kPoints[kind]. The deed counters are
// kept in 8 bits.
void CHaendler::OnHostileAct(CConvoyHandle convoy, uint8_t kind) {
  ITraderShips* ships = GetTraderSeams().ships;
  STraderConvoy target;
  if (!HasReputationRules() || kind > kBeaten || !ships || !ships->GetConvoy(convoy, target) || target.type == 8)
    return;
  static constexpr int32_t kPoints[3] = {10, 3, 7};
  const uint8_t c = target.nation;
  const bool licensed = HasLoMAgainst(c);
  for (uint8_t i = 0; i < 4; ++i) {
    SDeeds& deeds = m_aDeeds[i];
    if (c == 4) {
      // A pirate convoy: every nation is pleased, unless its ships were taken as prizes.
      if (kind != kCaptured) {
        GainReputation(i, CFixed16::FromInt(1));
        deeds.good = static_cast<uint8_t>(deeds.good + 1);
      }
    } else if (i != c && licensed) {
      if (HasLoM(i, c) && kind != kBeaten) {
        GainReputation(i, CFixed16::FromInt(4));
        deeds.good = static_cast<uint8_t>(deeds.good + 4);
      }
    } else {
      LoseReputation(i, CFixed16::FromInt(kPoints[kind]));
      deeds.bad = static_cast<uint8_t>(deeds.bad + kPoints[kind]);
    }
  }
}

void CHaendler::ReputationBonusAll() {
  for (uint8_t i = 0; i < 4; ++i) GainReputation(i, CFixed16::FromInt(1));
}

// The town's nation always loses 25. The other nations also lose 25 each unless some nation holds
// a letter against the attacked nation.
void CHaendler::OnTownAttacked(CStadtHandle town) {
  const CStadt* place = town.Get();
  if (!place) return;
  const uint8_t nation = place->GetNation();
  LoseReputation(nation, CFixed16::FromInt(25));
  if (HasLoMAgainst(nation)) return;
  for (uint8_t i = 0; i < 4; ++i)
    if (i != nation) LoseReputation(i, CFixed16::FromInt(25));
}

// Each nation holding a letter against the town's nation gains 10 and records 10 good deeds.
void CHaendler::CreditLoMVictory(CStadtHandle town) {
  const CStadt* place = town.Get();
  if (!place) return;
  for (uint8_t i = 0; i < 4; ++i) {
    if (!HasLoM(i, place->GetNation())) continue;
    GainReputation(i, CFixed16::FromInt(10));
    m_aDeeds[i].good = static_cast<uint8_t>(m_aDeeds[i].good + 10);
  }
}

// ---------------------------------------------------------------------------------------
// Trade, donations and celebrations

namespace {
// Three quarters of the town's second threshold of a goods: the stock up to which trade
// there counts for the player's standing.
int64_t TradeMark(const CStadt& town, uint8_t goods) { return int64_t{town.GetThreshold(goods, 1)} * 3 / 4; }
// Returns part / whole in 16.16, capped at INT32_MAX; whole must not be zero. For example,
// Share(1500, 30000) is 0.05.
CFixed16 Share(int64_t part, int64_t whole) {
  return CFixed16::FromRaw(static_cast<int32_t>(std::min<int64_t>((part << 16) / whole, INT32_MAX)));
}
}  // namespace

// Only the part of a sale that fills the town's stock up to the trade mark counts. With a mark of
// 1000, stock of 800 and 500 units of goods delivered, 200 count, a share of 0.2; the share is
// capped at 1.0. The gold is booked even when no reputation changes.
void CHaendler::BookSale(CStadtHandle town, uint8_t goods, int32_t gold, int32_t units) {
  const CStadt* place = town.Get();
  if (!place || !NGoods::IsGoods(goods) || units <= 0) return;
  const int64_t mark = TradeMark(*place, goods);
  if (HasReputationRules() && mark > 0) {
    const int64_t sold = std::min(int64_t{units} * NGoods::GetBarrelSize(), mark - place->GetGoods().GetAmount(goods));
    if (sold > 0) {
      const CFixed16 share = std::min(Share(sold, mark), CFixed16::FromInt(1));
      GainReputation(place->GetNation(), share);
      AlterTradeCounter(town, share);
    }
  }
  m_Account.Book(gold, CAccount::kSales);
}

// Bought goods taken from stock above the mark do not count. With a mark of 1000, stock of 1200
// and 500 bought, 300 count, a share of 0.3. Reputation only falls down to 25.0, but the trade
// counter is lowered by the (possibly reduced) share even when reputation is already at or below
// 25.
void CHaendler::BookPurchase(CStadtHandle town, uint8_t goods, int32_t gold, int32_t units) {
  const CStadt* place = town.Get();
  if (!place || !NGoods::IsGoods(goods) || units <= 0) return;
  const int64_t mark = TradeMark(*place, goods);
  if (HasReputationRules() && mark > 0) {
    const int64_t stock = place->GetGoods().GetAmount(goods);
    const int64_t bought = int64_t{units} * NGoods::GetBarrelSize() - std::max<int64_t>(stock - mark, 0);
    if (bought > 0) {
      CFixed16 share = Share(bought, mark);
      const uint8_t nation = place->GetNation();
      const CFixed16 quarter = CFixed16::FromInt(25);
      const CFixed16 reputation = GetReputationFixed(nation);
      if (reputation > quarter) {
        share = std::min(share, reputation - quarter);
        LoseReputation(nation, share);
      }
      AlterTradeCounter(town, CFixed16() - share);
    }
  }
  m_Account.Book(-gold, CAccount::kPurchases);
}

// Requires money at least equal to the amount and a purpose no greater than kDonation. Reputation
// rises by amount / 10000 for donations (5000 gives 0.5) and by amount / 30000 otherwise. The
// money goes to the tower fund, the growth fund or the donations, and it is always booked as an
// outgoing payment.
void CHaendler::SpendInTown(CStadtHandle town, int32_t amount, uint8_t purpose) {
  CStadt* place = town.Get();
  if (!HasReputationRules() || !place || amount <= 0 || GetMoney() < amount || purpose > kDonation) return;
  const CFixed16 gain = Share(amount, purpose == kDonation ? 10000 : 30000);
  GainReputation(place->GetNation(), gain);
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  if (purpose != kDonation) {
    AlterTradeCounter(town, gain);
  } else if (const int32_t rankLimit = buildings ? buildings->GetRankLimit(town) : 0; rankLimit > 0) {
    // A town without rank limit takes donations without trade standing.
    AlterTradeCounter(town, Share(amount, int64_t{rankLimit} * 2) * TradeCounterLimit(town));
  }
  switch (purpose) {
    case kTowerFund:
      if (buildings) buildings->AddTowerFund(town, amount);
      break;
    case kGrowthFund:
      // The growth fund is the town's counter record; without it there is none to fill.
      if (GetTownSeams().buildings) place->AddRecruits(static_cast<uint32_t>(amount));
      break;
    default:
      if (buildings) buildings->AddDonation(town, amount);
      break;
  }
  m_Account.Book(-amount, CAccount::kOther);
}

void CHaendler::OnCelebration(CStadtHandle town, int32_t days) {
  const CStadt* place = town.Get();
  if (!place) return;
  // Reputation rises by (days + 1) / 2, so a celebration of 3 days gives 2.0. The trade counter
  // rises by a tenth of the limit times that gain.
  const CFixed16 gain = CFixed16::FromRaw(Clamp32((int64_t{days} + 1) * (CFixed16::kOne / 2)));
  // A town whose nation is above 3 credits its home nation instead.
  const uint8_t nation = place->GetNation() > 3 ? place->GetHomeNation() : place->GetNation();
  GainReputation(nation, gain);
  const int64_t counter = int64_t{(TradeCounterLimit(town) * gain).GetRaw()} / 10;
  AlterTradeCounter(town, CFixed16::FromRaw(Clamp32(counter)));
}

// ---------------------------------------------------------------------------------------
// The daily step

void CHaendler::PlayerDailyPart() {
  // The weight of the player's business in each nation's towns, up to 250.
  int32_t weight[4] = {};
  // A nation's weight is checked before each town, so a town can push it past 250; the target
  // below caps it. The same walk books deferred office costs of 50 per building plus the office
  // overload.
  ForEachTown([&](CStadt& town) {
    const uint8_t nation = town.GetNation();
    if (nation > 3 || weight[nation] >= 250) return;
    const CKontor* office = FindKontor(m_Self.handle, town.GetHandle());
    if (!office) return;
    for (const CEnterprise* e = office->GetFirstEnterprise(); e; e = e->GetNext())
      weight[nation] += e->GetBuiltBuildings();
    const CKontorGewerbe& b = office->GetBuilding();
    weight[nation] += b.GetResidents() / 120;
    if (town.HasState(NTownState::kHospitalOpen)) weight[nation] += 2;
    const int64_t buildings = int64_t{b.GetResidential()} + b.GetWarehouses() + b.GetWarehousesPending() + b.GetEnterprises();
    m_Account.BookDeferred(Clamp32(-50 * buildings), CAccount::kOfficeCosts);
    m_Account.BookDeferred(-office->GetOverload(), CAccount::kOther);
  });
  const uint8_t rank = GetRank();
  const uint8_t level = DifficultyLevel();
  for (uint8_t n = 0; n < 4; ++n) {
    // Reputation drifts towards 50 and more with the business done there; only traders of
    // some standing lose what lies above it.
    const int32_t target = 50 * CFixed16::kOne + std::min(weight[n], 250) * CFixed16::kOne / 10;
    int64_t reputation = m_aReputation[n].GetRaw();
    // Above the target, traders of rank 2 or more lose 6553 raw plus rank / 100 each day, but not
    // below 50.0. At or below the target, reputation rises by 13107 raw each day.
    if (reputation > target) {
      if (rank >= 2) {
        reputation -= 6553 + rank * CFixed16::kOne / 100;
        reputation = std::max<int64_t>(reputation, 50 * CFixed16::kOne);
      }
    } else {
      reputation += 13107;
    }
    m_aReputation[n] = CFixed16::FromRaw(Clamp32(reputation));
    // The surcharge is the level's share times the difficulty level, so at difficulty 0 it is
    // zero.
    m_aSurcharge[n] = SurchargeShare(GetRepLevel(n)) * int32_t{level};
  }
}

// Charges 5 per sailor except for convoys in state 3, plus each convoy's upkeep and its captain's
// wages. These go to three separate account entries.
void CHaendler::BookConvoyCosts() {
  ITraderShips* ships = GetTraderSeams().ships;
  IWorldCaptains* captains = GetWorldServices().captains;
  if (!ships) return;
  int64_t sailors = 0, upkeep = 0, wages = 0;
  STraderConvoy convoy;
  for (CConvoyHandle handle : m_Convoys) {
    if (!ships->GetConvoy(handle, convoy)) continue;
    if (convoy.state != 3) sailors += int64_t{convoy.sailors} * 5;
    upkeep += convoy.upkeep;
    if (captains) wages += captains->GetWages(convoy.captain);
  }
  m_Account.Book(Clamp32(-upkeep), CAccount::kShipUpkeep);
  m_Account.Book(Clamp32(-sailors), CAccount::kSailors);
  m_Account.Book(Clamp32(-wages), CAccount::kCaptains);
}

// Only towns with a counter in the player data are touched. A counter above the town's sailors
// drops to that number; otherwise it grows by (wealth level + 10) * population / 500. With wealth
// level 2 and population 5000 that is 120, and a growth larger than the town's sailors is cut to
// half of them plus 5.
void CHaendler::UpdateSailorCounters() {
  ForEachTown([&](CStadt& town) {
    if (!m_pPlayerData->HasTownSailors(town.GetHandle())) return;
    const uint32_t sailors = town.GetSailorCount();
    uint32_t counter = m_pPlayerData->GetTownSailors(town.GetHandle());
    if (counter > sailors) {
      counter = sailors;
    } else {
      uint32_t more = (uint32_t{town.GetWealthLevel()} + 10) * town.GetPopulation() / 500;
      if (more > sailors) more = sailors / 2 + 5;
      // Capped at kNoCount, so the narrowing to 16 bits below cannot wrap.
      counter = std::min<uint32_t>(counter + more, CPlayerData::kNoCount);
    }
    m_pPlayerData->SetTownSailors(town.GetHandle(), static_cast<uint16_t>(counter));
  });
}

// The player part runs before ClosePeriod. Letters are checked only when some letter exists. The
// sailor counters are updated only if player data already existed; CreatePlayerData then makes
// sure it exists before the statistics are taken. The visited mask is reset and the mailbox pruned
// last.
void CHaendler::DailyUpdate(uint8_t weekday) {
  if (m_pPlayerData) PlayerDailyPart();
  m_Account.ClosePeriod();
  if (weekday == 0) WeeklyUpdate();
  if (m_auLoM[0] | m_auLoM[1] | m_auLoM[2] | m_auLoM[3]) CheckLettersOfMarque();
  BookConvoyCosts();
  if (m_pPlayerData && IsPlayer()) UpdateSailorCounters();
  if (IsPlayer()) {
    UpdateWealth(GetMoney());
    CreatePlayerData();
    m_pPlayerData->TakeStatistics(*this);
    m_pPlayerData->SetCompanyValueCopy(m_iCompanyValue);
  }
  m_uVisitedToday = 0;
  if (ITraderNews* news = GetTraderSeams().news) news->PruneMailbox(m_Self.handle);
}

// Each office gets its weekly update, then the player's weekly record, which holds the gains that
// GainReputation caps, is cleared.
void CHaendler::WeeklyUpdate() {
  ForEachKontor([](CKontor& office) { office.WeeklyUpdate(); });
  if (m_pPlayerData) m_pPlayerData->ClearWeekly();
}

// ---------------------------------------------------------------------------------------
// Sailors and settlers

uint16_t CHaendler::GetHireableSailors(CStadtHandle town, uint16_t sailors) const {
  // Non-players and unknown towns get the full number. Otherwise the number is scaled by
  // reputation level, from a quarter at level 0 to all at level 3; 40 sailors at level 1 give 20.
  // A tracked town also limits it to its counter.
  const CStadt* place = town.Get();
  if (!m_pPlayerData || !IsPlayer() || !place) return sailors;
  const uint32_t limit = uint32_t{sailors} * (GetRepLevel(place->GetNation()) + 1u) / 4;
  // A town beyond the counters has none to hold the player back.
  if (!m_pPlayerData->HasTownSailors(town)) return static_cast<uint16_t>(limit);
  return static_cast<uint16_t>(std::min<uint32_t>(m_pPlayerData->GetTownSailors(town), limit));
}

void CHaendler::TakeSailors(CStadtHandle town, uint16_t n, uint16_t sailors) {
  if (!m_pPlayerData || !m_pPlayerData->HasTownSailors(town)) return;
  const uint16_t counter = std::min(m_pPlayerData->GetTownSailors(town), GetHireableSailors(town, sailors));
  // The counter never goes below zero.
  m_pPlayerData->SetTownSailors(town, static_cast<uint16_t>(counter > n ? counter - n : 0));
}

void CHaendler::AddTownSailors(CStadtHandle town, uint16_t n) {
  if (!m_pPlayerData || !m_pPlayerData->HasTownSailors(town)) return;
  const uint32_t counter = uint32_t{m_pPlayerData->GetTownSailors(town)} + n;
  m_pPlayerData->SetTownSailors(town, static_cast<uint16_t>(std::min<uint32_t>(counter, CPlayerData::kNoCount)));
}

// Only the player can sell settlers, and only to a town of wealth level above 3. Each settler, up
// to the number the town needs, is worth 100; otherwise the price is 0.
int32_t CHaendler::GetSettlerPrice(CStadtHandle town, int32_t wanted) const {
  const CStadt* place = town.Get();
  if (!place || place->GetWealthLevel() <= 3 || !(m_Self.handle == s_Player)) return 0;
  return Clamp32(int64_t{std::min(wanted, place->GetSettlersNeeded())} * 100);
}

void CHaendler::SellSettlers(CStadtHandle town, int32_t wanted) {
  // Booked as income. A sale that is not allowed books 0.
  m_Account.Book(GetSettlerPrice(town, wanted), CAccount::kOther);
}

// ---------------------------------------------------------------------------------------
// Ships, loans, letters and convoys

void CHaendler::BuyShipFromTown(CStadtHandle town, CSchiffHandle ship, int32_t price) {
  // The ship must exist and be on sale in an existing town, and the trader must afford it. Only
  // then is it transferred and its price booked.
  ITraderShips* ships = GetTraderSeams().ships;
  STraderShip figures;
  if (!ships || !ships->GetShip(ship, figures) || !town.Get() || !ships->IsForSale(town, ship) || GetMoney() < price)
    return;
  ships->BuyFromTown(ship, m_Self.handle, town);
  m_Account.Book(-price, CAccount::kShipsAndBuildings);
}

void CHaendler::SellShipToTown(CStadtHandle town, CSchiffHandle ship, int32_t price) {
  ITraderShips* ships = GetTraderSeams().ships;
  STraderShip figures;
  // Only a ship of the trader's own, lying in the town, can be sold there.
  if (!ships || !ships->GetShip(ship, figures) || !town.Get() || !(figures.town == town) ||
      !(figures.owner == m_Self.handle))
    return;
  ships->SellToTown(ship, town);
  m_Account.Book(price, CAccount::kShipsAndBuildings);
}

// Returns the first loan in that town that the trader either gave or took, or an empty handle when
// there is none or no news service.
CEventHandle CHaendler::FindLoanInTown(CStadtHandle town) const {
  ITraderNews* news = GetTraderSeams().news;
  if (!news || !town.Get()) return CEventHandle();
  std::vector<STraderLoan> loans;
  news->GetLoans(loans);
  for (const STraderLoan& loan : loans)
    if ((loan.lender == m_Self.handle || loan.borrower == m_Self.handle) && loan.town == town) return loan.event;
  return CEventHandle();
}

void CHaendler::SendTownFullLetter(CStadtHandle town) {
  // Letter 60 is sent at most once per trader, because of this flag.
  if (m_uFlags & kTownFullLetterSent) return;
  m_uFlags |= kTownFullLetterSent;
  if (ITraderNews* news = GetTraderSeams().news) news->SendLetter(60, m_Self.handle, town, -1);
}

void CHaendler::DeleteAllLetters() {
  // Letters are deleted from a copy of the handle list. The list itself is cleared even without
  // the news service.
  if (ITraderNews* news = GetTraderSeams().news)
    for (CLetterHandle letter : std::vector<CLetterHandle>(m_Letters.begin(), m_Letters.end())) news->DeleteLetter(letter);
  m_Letters.Clear();
}

// A land battle in the town counts on its own. Otherwise a convoy of the trader must be at that
// town in state 4.
bool CHaendler::HasConvoyOutsideTown(CStadtHandle town) const {
  const CStadt* place = town.Get();
  if (place && place->HasState(NTownState::kLandBattle)) return true;
  ITraderShips* ships = GetTraderSeams().ships;
  if (!ships) return false;
  STraderConvoy convoy;
  for (CConvoyHandle handle : m_Convoys)
    if (ships->GetConvoy(handle, convoy) && convoy.town == town && convoy.state == 4) return true;
  return false;
}

bool CHaendler::HasVisitedToday(CStadtHandle town) const {
  // The mask covers town slots 0-63 only; higher slots always read as not visited.
  return town.GetIndex() < 64 && ((m_uVisitedToday >> town.GetIndex()) & 1);
}

void CHaendler::MarkVisitedToday(CStadtHandle town) {
  if (town.GetIndex() < 64) m_uVisitedToday |= uint64_t{1} << town.GetIndex();
}

// ---------------------------------------------------------------------------------------
// Player data

void CHaendler::CreatePlayerData() {
  // Only the player gets player data, and only once. ResetPlayerData instead creates it for any
  // trader and re-initialises existing data.
  if (!IsPlayer() || m_pPlayerData) return;
  m_pPlayerData = std::make_unique<CPlayerData>();
  m_pPlayerData->Init();
}

void CHaendler::ResetPlayerData() {
  if (!m_pPlayerData) m_pPlayerData = std::make_unique<CPlayerData>();
  m_pPlayerData->Init();
}

uint16_t CHaendler::GetPriceLimit(uint8_t goods, uint8_t kind) const {
  if (!NGoods::IsGoods(goods)) return 0;
  // Without player data, the limit is the goods' base price.
  return m_pPlayerData ? m_pPlayerData->GetPriceLimit(goods, kind) : GetGoodsBasePrice(goods);
}

void CHaendler::SetPriceLimit(uint8_t goods, uint8_t kind, uint16_t value) {
  if (m_pPlayerData) m_pPlayerData->SetPriceLimit(goods, kind, value);
}

CNPCHandle CHaendler::GetWife() const { return m_pPlayerData ? m_pPlayerData->GetWife() : CNPCHandle(); }

void CHaendler::SetWife(CNPCHandle npc) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!m_pPlayerData || !npcs) return;
  // A wife who still lives stays the wife.
  if (npcs->Exists(m_pPlayerData->GetWife())) return;
  if (npcs->Exists(npc) && npcs->GetType(npc) == 9 && npcs->AcceptsMarriage(npc)) m_pPlayerData->SetWife(npc);
}

void CHaendler::ClearWife() {
  if (m_pPlayerData) m_pPlayerData->SetWife(CNPCHandle());
}

void CHaendler::AddArtifact(uint32_t n) {
  if (m_pPlayerData) m_pPlayerData->AddArtifact(n);
}

uint32_t CHaendler::GetArtifacts() const { return m_pPlayerData ? m_pPlayerData->GetArtifacts() : 0; }

// Only the lowest 20 bits count as artifacts.
uint32_t CHaendler::GetNumArtifacts() const { return static_cast<uint32_t>(std::popcount(GetArtifacts() & 0xFFFFFu)); }

void CHaendler::IncAcceptedMissions() {
  if (m_pPlayerData) m_pPlayerData->IncAcceptedMissions();
}

void CHaendler::IncCompletedMissions() {
  if (m_pPlayerData) m_pPlayerData->IncCompletedMissions();
}

uint16_t CHaendler::GetMissionsAccepted() const { return m_pPlayerData ? m_pPlayerData->GetMissionsAccepted() : 0; }
uint16_t CHaendler::GetMissionsCompleted() const { return m_pPlayerData ? m_pPlayerData->GetMissionsCompleted() : 0; }
uint16_t CHaendler::GetAnnexCounter(uint8_t nation) const {
  return m_pPlayerData ? m_pPlayerData->GetAnnexCounter(nation) : 0;
}

// Towns conquered, islands taken and annexations weigh 5 each, and plundered, sunk and captured
// ships weigh 1 each. Three towns and two sunk ships give 17, which is level 1.
uint8_t CHaendler::GetSuccessLevel() const {
  if (!m_pPlayerData) return 0;
  uint32_t deeds = uint32_t{m_pPlayerData->GetTownsConquered()} + m_Account.GetIslandsTaken();
  for (uint8_t n = 0; n < 4; ++n) deeds += m_pPlayerData->GetAnnexCounter(n);
  const uint32_t value = deeds * 5 + m_Account.GetShipsPlundered() + m_Account.GetShipsSunk() + m_Account.GetShipsCaptured();
  uint8_t level = 0;
  while (level + 1 < 10 && value >= kSuccessThresholds[level + 1]) ++level;
  return level;
}

// ---------------------------------------------------------------------------------------
// Save record

void CHaendler::Save(MemStream& stream) const {
  m_Self.handle.MemoryWrite(stream);
  stream.WriteU16(m_uKind);
  m_Ships.Save(stream);
  m_Convoys.Save(stream);
  stream.WriteU8(m_uNation);
  m_HomeTown.MemoryWrite(stream);
  m_Letters.Save(stream);
  stream.WriteU32(m_uReserved1);
  stream.WriteU16(m_uReserved2);
  stream.WriteU8(m_uReserved3);
  stream.WriteU8(m_uReservedOne);
  for (uint8_t letters : m_auLoM) stream.WriteU8(letters);
  m_ExtraTown.MemoryWrite(stream);
  stream.WriteU32(m_uFlags);
  stream.WriteU8(m_uFirstName);
  stream.WriteU8(m_uLastName);
  stream.WriteU8(m_uReservedName);
  stream.WriteI32(m_iWealth);
  stream.WriteI32(m_iCompanyValue);
  stream.WriteU8(m_uPresent);
  m_Account.Save(stream);
  m_FirstKontor.MemoryWrite(stream);
  for (CFixed16 v : m_aReputation) stream.WriteI32(v.GetRaw());
  for (CFixed16 v : m_aSurcharge) stream.WriteI32(v.GetRaw());
  for (const SDeeds& deeds : m_aDeeds) {
    stream.WriteU8(deeds.good);
    stream.WriteU8(deeds.bad);
  }
  stream.WriteU64(m_uVisitedToday);
  stream.WriteU8(m_uAttribute);
  stream.WriteU8(m_uReservedPairSecond);
  stream.WriteU8(m_uReservedPairFirst);
  stream.WriteU8(m_pPlayerData ? 1 : 0);
  if (m_pPlayerData) m_pPlayerData->Save(stream);
}

// Reads the fields in Save's order. A player-data flag above 1 throws CLoadExeption. Old player
// data is dropped before new data is read, so a throw inside CPlayerData::Load leaves the trader
// without any.
void CHaendler::Load(MemStream& stream, uint32_t version) {
  m_Self.handle.MemoryRead(stream);
  m_uKind = stream.ReadU16();
  m_Ships.Load(stream);
  m_Convoys.Load(stream);
  m_uNation = stream.ReadU8();
  m_HomeTown.MemoryRead(stream);
  m_Letters.Load(stream);
  m_uReserved1 = stream.ReadU32();
  m_uReserved2 = stream.ReadU16();
  m_uReserved3 = stream.ReadU8();
  m_uReservedOne = stream.ReadU8();
  for (uint8_t& letters : m_auLoM) letters = stream.ReadU8();
  m_ExtraTown.MemoryRead(stream);
  m_uFlags = stream.ReadU32();
  m_uFirstName = stream.ReadU8();
  m_uLastName = stream.ReadU8();
  m_uReservedName = stream.ReadU8();
  m_iWealth = stream.ReadI32();
  m_iCompanyValue = stream.ReadI32();
  m_uPresent = stream.ReadU8();
  m_Account.Load(stream, version);
  m_FirstKontor.MemoryRead(stream);
  for (CFixed16& v : m_aReputation) v = CFixed16::FromRaw(stream.ReadI32());
  for (CFixed16& v : m_aSurcharge) v = CFixed16::FromRaw(stream.ReadI32());
  for (SDeeds& deeds : m_aDeeds) {
    deeds.good = stream.ReadU8();
    deeds.bad = stream.ReadU8();
  }
  m_uVisitedToday = stream.ReadU64();
  m_uAttribute = stream.ReadU8();
  m_uReservedPairSecond = stream.ReadU8();
  m_uReservedPairFirst = stream.ReadU8();
  const uint8_t hasPlayerData = stream.ReadU8();
  if (hasPlayerData > 1) throw CLoadExeption(kSource, kLinePlayerDataByte);
  m_pPlayerData.reset();
  if (hasPlayerData) {
    auto data = std::make_unique<CPlayerData>();
    data->Load(stream, version);
    m_pPlayerData = std::move(data);
  }
  // The work object of the player's orders starts empty.
  m_Waypoints.Clear();
  m_WaypointConvoy = CConvoyHandle();
  // A present player record with a real handle becomes the player again.
  if (IsPlayer() && IsPresent() && m_Self.handle.GetIndex() != NHandle::kNoIndex) s_Player = m_Self.handle;
}
