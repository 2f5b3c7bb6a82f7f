/*
 * Keeps the market side of a town: its goods stock with four stock thresholds per goods, daily
 * consumption and demand, the most wanted goods, its nation, its offices, soldiers and population,
 * and the conditions plague, gold rush, rats and famine together with the quality of life.
 * ConsumeDaily records each goods' consumption. UpdateStockLevels adds that to the offices'
 * raw-material needs and rebuilds the thresholds that GetSupplyIndex measures stock against, and
 * AlterGoods and UpdateSatisfaction also use it as daily need. Save and Load write every field in
 * one fixed order, and older record versions are read through their own branches.
 */
#include "Simulation/Towns/StadtLager.h"

#include <algorithm>
#include <climits>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/TownSeams.h"
#include "kestrand/Exception.h"

using namespace NGoods;
using namespace NTownState;

namespace {
constexpr int32_t kWhole = 256;  // 1.0 in the 8.8 quality of life
constexpr uint8_t kFoodGoods[4] = {WEIZEN, FRUCHT, MAIS, FLEISCH};
constexpr bool IsFood(uint8_t g) { return g == WEIZEN || g == FRUCHT || g == MAIS || g == FLEISCH; }
// Caps a figure that enters a threshold, so that the sum of five of them stays below 2^32
// and the thresholds keep rising strictly.
constexpr uint64_t kThresholdPart = 0x0FFFFFFF;
constexpr uint32_t Part(uint64_t v) { return static_cast<uint32_t>(std::min(v, kThresholdPart)); }
// Turns a town handle into the int32 the news messages take.
int32_t Handle(CStadtHandle h) { return static_cast<int32_t>(h.GetValue()); }
}  // namespace

// Each goods starts with thresholds of one to four barrels, e.g. 100, 200, 300, 400 for a barrel
// of 100, which is the strictly rising order that Load also demands.
CStadtLager::CStadtLager() {
  const uint32_t barrel = static_cast<uint32_t>(GetBarrelSize());
  for (auto& t : m_auThresholds)
    for (uint32_t i = 0; i < 4; ++i) t[i] = barrel * (i + 1);
}

// Gives 0 for an invalid goods or an index above 3.
uint32_t CStadtLager::GetThreshold(uint8_t goods, uint8_t i) const {
  return IsGoods(goods) && i < 4 ? m_auThresholds[goods][i] : 0;
}

void CStadtLager::InitRegion(uint32_t region, uint32_t miniRegion, uint16_t goodsMask) {
  // A region other than 4 counts as already set, so a second call throws instead of overwriting
  // the region.
  if (m_uRegion != 4) throw CException(0, "CStadtLager: InitRegion called twice");
  m_uRegion = region;
  m_uMiniRegion = miniRegion;
  m_uGoodsMask = goodsMask;
}

void CStadtLager::AddToNation(uint8_t nation, bool pending) {
  // A pending join only takes effect for a town in no nation: it stores the home nation (taken mod
  // 4 when above 3) and marks the nation pending.
  if (pending) {
    if (m_uNation > 3) {
      m_uHomeNation = nation > 3 ? nation % 4 : nation;
      m_uNation = kPendingNation;
    }
    return;
  }
  if (nation == m_uNation) return;
  ITownWorld& world = TownWorld();
  // The town is taken out of its old nation, with m_uNation unset meanwhile, before it joins the
  // new one, which also becomes its home. An unknown nation is ignored for a town already in a
  // nation and throws otherwise.
  if (nation <= 3 && world.HasNation(nation)) {
    const uint8_t old = m_uNation;
    m_uNation = kNoNation;
    if (old <= 3) world.RemoveTownFromNation(old, GetTownHandle());
    world.AddTownToNation(nation, GetTownHandle());
    m_uNation = m_uHomeNation = nation;
    return;
  }
  if (m_uNation <= 3) return;
  throw CException(0, "CStadtLager::AddToNation - invalid nation id");
}

uint32_t CStadtLager::GetStockLevel(uint8_t goods, uint8_t i) const {
  // The threshold in whole barrels; invalid goods give 0.
  return GetThreshold(goods, i) / static_cast<uint32_t>(GetBarrelSize());
}

// Maps stock onto 256 per threshold band. With thresholds 100, 200, 300, 400, a stock of 250 gives
// (250−200)·256/100 + 512 = 640, and a stock of 800 gives 400·256/400 + 1024 = 1280. The divisions
// need thresholds that are positive and strictly rising.
int32_t CStadtLager::GetSupplyIndex(uint8_t goods) const {
  if (!IsGoods(goods)) return 1000000;
  const int64_t s = m_Goods.GetAmount(goods);
  const uint32_t* t = m_auThresholds[goods];
  int64_t index;
  if (s < t[0])
    index = s * 256 / t[0];
  else if (s < t[1])
    index = (s - t[0]) * 256 / (t[1] - t[0]) + 256;
  else if (s < t[2])
    index = (s - t[1]) * 256 / (t[2] - t[1]) + 512;
  else if (s < t[3])
    index = (s - t[2]) * 256 / (t[3] - t[2]) + 768;
  else
    index = (s - t[3]) * 256 / t[3] + 1024;
  return static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX));
}

int32_t CStadtLager::GetDailyConsumption(uint8_t goods) const {
  if (!IsGoods(goods)) return 0;
  const int32_t factor = NProduction::GetDemandFactor(goods).GetRaw();
  if (factor == 0) return 0;
  // Population times the 16.16 demand factor, rounded up once the fraction passes 9/65536. For
  // 1000 people and a factor of 0x8001: 32769000 + 65527 shifted right by 16 gives 501.
  int64_t c = (int64_t{m_uPopulation} * factor + 0xFFF7) >> 16;
  bool twice = false;
  if (IsFood(goods))
    twice = HasState(kRats);
  else if (goods == HOLZ) {
    // Wood is doubled under plague and doubled again under condition 3, so it can reach four times
    // the base.
    if (HasState(kPlague)) c *= 2;
    twice = HasState(kCondition3);
  } else if (goods == LEHMZIEGEL)
    twice = HasState(kCondition3);
  else if (goods == KLEIDUNG)
    twice = HasState(kPlague);
  else if (goods >= GEWUERZE && goods <= WERKZEUG)
    twice = HasState(kGoldRush);
  if (twice) c *= 2;
  return static_cast<int32_t>(c);
}

void CStadtLager::ConsumeDaily() {
  for (uint8_t g = 0; g < CARDWAREN; ++g) {
    // The stored consumption is the daily need that UpdateStockLevels, AlterGoods and
    // UpdateSatisfaction read later.
    m_auConsumption[g] = static_cast<uint32_t>(GetDailyConsumption(g));
    m_Goods.AlterAmount(g, -static_cast<int32_t>(m_auConsumption[g]));
  }
  // The large-town bit is only ever set here, never cleared.
  if (m_uPopulation > 6000) m_uState |= kLargeTown;
}

// Market goods keep a base stock of five barrels in their thresholds; other goods keep none.
int32_t CStadtLager::GetBaseStock(uint8_t goods) { return goods < kMarketGoods ? 5 * GetBarrelSize() : 0; }

int16_t CStadtLager::AlterGoods(uint8_t goods, int32_t barrels) {
  // The most wanted goods can be 20 or 255 (none): an invalid id must not meet it below.
  if (!IsGoods(goods)) return 0;
  const int16_t moved = m_Goods.AlterUnits(goods, barrels);
  // m_auDemand holds ten days of demand, so the most wanted goods only changes once its stock
  // exceeds four days of demand.
  if (goods != m_uMostWanted || m_Goods.GetAmount(goods) / 4 <= static_cast<int64_t>(m_auDemand[goods] / 10))
    return moved;
  // The most wanted goods is no longer short: look for the goods that is shortest now.
  const CFixed64 limit = CFixed64::FromRaw(0x59999999);
  uint8_t best = kNone;
  CFixed64 bestRatio;
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    if (m_auDemand[g] == 0) continue;
    const int32_t stock = m_Goods.GetAmount(g);
    // An empty stock gives a negative ratio equal to its daily raw-material need plus consumption,
    // so among empty goods the one needed most ranks first. If no goods falls under the limit, the
    // most wanted becomes kNone.
    const CFixed64 r = stock < 1 ? CFixed64::FromInt(-static_cast<int32_t>(m_Goods.GetDailyRawMaterials(g) + m_auConsumption[g]))
                                 : CFixed64::FromRaw((int64_t{stock} << 32) / m_auDemand[g]);
    if (r < limit && (best == kNone || r < bestRatio)) {
      best = g;
      bestRatio = r;
    }
  }
  SetMostWanted(best);
  return moved;
}

void CStadtLager::UpdateStockLevels() {
  uint64_t demand[CARDWAREN] = {};
  uint64_t produced[CARDWAREN] = {};
  // The player handle is only fetched when the town has an office; each enterprise of a non-player
  // office is computed as a computer trader's.
  const CHaendlerHandle player = m_FirstKontor.GetIndex() != NHandle::kNoIndex ? TownWorld().GetPlayerHandle()
                                                                               : CHaendlerHandle();
  ForEachKontor([&](const ITownOffice& office) {
    const bool computer = !(office.GetOwner() == player);
    for (const CEnterprise* e = office.GetFirstEnterprise(); e; e = e->GetNext()) {
      const CEnterprise::SOutput out = e->CalcDailyOutput(computer, true, true, false);
      if (IsGoods(e->GetKind())) produced[e->GetKind()] += static_cast<uint64_t>(out.output);
      if (IsGoods(out.rawGoods)) demand[out.rawGoods] += static_cast<uint64_t>(out.rawAmount);
    }
  });

  const uint32_t barrel = static_cast<uint32_t>(GetBarrelSize());
  uint64_t luxuryQuota = 0;
  uint8_t wanted = kNone;
  CFixed64 wantedRatio;
  const CFixed64 wantLimit = CFixed64::FromInt(4);
  for (uint8_t g = 0; g < kMarketGoods; ++g) {
    // a is ten days of demand from enterprise raw needs plus town consumption, capped by Part. It
    // is stored as it is, and only the thresholds use one barrel instead when it is zero.
    uint32_t a = Part((demand[g] + m_auConsumption[g]) * 10);
    m_auDemand[g] = a;
    if (a == 0) a = barrel;
    uint32_t base = static_cast<uint32_t>(GetBaseStock(g));
    uint32_t e = 0, f = 0;
    // Luxuries from KAFFEE to TABAK raise the thresholds by their nation quota e and also sum it
    // for the export interval; goods from GEWUERZE onward add their quota f to the top threshold
    // only.
    if (g >= KAFFEE && g <= TABAK) {
      e = Part(static_cast<uint64_t>(GetNationTradeQuota(g)));
      luxuryQuota += e;
    } else if (g >= GEWUERZE) {
      f = Part(static_cast<uint64_t>(GetNationTradeQuota(g)));
    }
    const uint32_t p = Part(produced[g] * 10);
    // m is the part of demand that local production covers; it lowers the second threshold.
    const uint32_t m = produced[g] > 0 ? std::min(a, p) : 0;
    if (HasState(kFamine) && IsFood(g)) a = Part(uint64_t{a} * 2);
    // A town awaiting tower materials adds the wood and bricks of building type 26 to the base in
    // barrels; the bricks pass clears the flag.
    if (HasState(kAwaitsTowerMaterials) && (g == HOLZ || g == LEHMZIEGEL)) {
      uint32_t wood = 0, bricks = 0;
      TownBuildings().GetBuildingMaterials(26, wood, bricks);
      base = Part(base + uint64_t{g == HOLZ ? wood : bricks} * barrel);
      if (g == LEHMZIEGEL) m_uState &= ~kAwaitsTowerMaterials;
    }

    // The goods with the fewest days of supply left, if under four days.
    const int32_t stock = m_Goods.GetAmount(g);
    const uint32_t daily = a / 10;
    bool candidate = true;
    CFixed64 r;
    if (stock < 1)
      r = CFixed64::FromInt(-static_cast<int32_t>(m_Goods.GetDailyRawMaterials(g) + m_auConsumption[g]));
    else if (daily > 0)
      r = CFixed64::FromRaw((int64_t{stock} << 32) / daily);
    else
      candidate = false;  // a barrel size below 10 leaves no daily need to measure against
    if (candidate && r < wantLimit && (wanted == kNone || r < wantedRatio)) {
      wanted = g;
      wantedRatio = r;
    }

    uint32_t* t = m_auThresholds[g];
    // With a barrel of 100 and no demand, production or quota, a = 100 and base = 500, which gives
    // thresholds 600, 800, 900 and 1000.
    t[0] = a + base;
    t[1] = 3 * a + e + base - m;
    t[2] = p + 4 * a + e + base;
    t[3] = p + 5 * a + f + e + base;
  }
  SetMostWanted(wanted == kNone ? CARDWAREN : wanted);

  // The quotas come from GetNationTradeQuota, which reads m_uExportInterval, so this pass uses the
  // interval set by the previous pass.
  if (luxuryQuota != 0) {
    // A quota below one barrel would divide by zero: it is the longest interval, as the
    // interval grows the smaller the quota is.
    const uint64_t barrels = luxuryQuota / barrel;
    // The interval falls as the luxury quota grows: 5000 barrels give 2816000/5000 = 563, clamped
    // up to 768.
    const uint64_t interval = barrels == 0 ? kDefaultExportInterval : 2816000 / barrels;
    m_uExportInterval = static_cast<uint32_t>(std::clamp<uint64_t>(interval, 768, kDefaultExportInterval));
  }
}

int32_t CStadtLager::GetNationTradeQuota(uint8_t goods) const {
  // Only a governor's seat in a known nation with people gets a quota, and only for goods from
  // KAFFEE to WERKZEUG.
  if (!HasFlags(NTownFlags::kGovernorSeat) || goods < KAFFEE || goods > WERKZEUG || m_uNation > 3) return 0;
  ITownWorld& world = TownWorld();
  if (!world.HasNation(m_uNation)) return 0;
  const uint32_t total = world.GetNationPopulation(m_uNation);
  if (total == 0) return 0;
  // The town's population share of its nation's demand, scaled by the export interval over 256;
  // goods from GEWUERZE onward are then reduced by a fixed fraction.
  uint64_t v = uint64_t{world.GetNationDemand(m_uNation, goods)} * m_uPopulation / total;
  v = v * m_uExportInterval / 256;
  if (goods >= GEWUERZE) v = (v * 0xE6666666u) >> 32;
  return static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX));
}

CFixed16 CStadtLager::GetTraderPriceFactor(CHaendlerHandle trader, CConvoyHandle convoy) const {
  const CFixed16 one = CFixed16::FromInt(1);
  ITownWorld& world = TownWorld();
  // Absent traders and traders of any kind other than 0 pay the plain factor 1, as does a convoy
  // owned by another trader.
  if (!world.IsTraderPresent(trader) || world.GetTraderKind(trader) != 0) return one;
  const CFixed16 surcharge = m_uNation <= 3 ? world.GetPriceSurcharge(trader, m_uNation) : CFixed16();
  const CFixed16 attributeDiscount = CFixed16::FromRaw(world.GetPlayerAttribute(trader) == 0 ? 65536 * 5 / 100 : 0);
  // Attribute 0 earns a 5 % discount, which a convoy on an auto-trade route replaces with its
  // captain's barter level in percent (0 to 5). A surcharge of 0.1 with level 3 gives 1 + 0.1 −
  // 0.03 = 1.07.
  CFixed16 discount = attributeDiscount;
  if (convoy.GetIndex() != NHandle::kNoIndex) {
    ITownConvoys& convoys = TownConvoys();
    if (convoys.IsConvoyValid(convoy)) {
      if (!(convoys.GetOwner(convoy) == trader)) return one;
      if (convoys.HasActiveAutoTradeRoute(convoy)) {
        // A convoy on a route without a captain bargains no discount.
        const int32_t level = std::clamp(convoys.GetCaptainBarterLevel(convoy), 0, 5);
        discount = CFixed16::FromRaw(65536 * level / 100);
      }
    }
  }
  return one + surcharge - discount;
}

void CStadtLager::UpdateTransAmounts() {
  int32_t underWay[CARDWAREN] = {};
  const CStadtHandle self = GetTownHandle();
  // The convoy service is only fetched when there are incoming convoys; otherwise the loop never
  // runs and the null pointer is never used.
  ITownConvoys* convoys = m_IncomingConvoys.GetCount() ? &TownConvoys() : nullptr;
  for (CConvoyHandle handle : m_IncomingConvoys) {
    SIncomingConvoy c;
    if (!convoys->ReadIncomingConvoy(handle, c)) continue;  // a convoy gone is passed over
    if (c.kind != 2 && c.kind != 5)
      throw CException(0, "CStadtLager::UpdateTransAmounts - Invalid convoy type in list!");
    // A convoy bound here adds its cargo less any order it carries; a convoy whose order is for
    // this town adds that order. Any other convoy in the list, or one whose kind is not 2 or 5,
    // throws.
    if (c.destination == self) {
      for (uint8_t g = 0; g < CARDWAREN; ++g) underWay[g] += c.cargo[g] - (c.hasOrder ? c.order[g] : 0);
    } else if (c.hasOrder && c.orderTown == self) {
      for (uint8_t g = 0; g < CARDWAREN; ++g) underWay[g] += c.order[g];
    } else {
      throw CException(0, NKestrand::FormatString("CStadtLager::UpdateTransAmounts - Town %u is not destination of "
                                                  "this convoy ( ID: %u, Type: %u, CState: %u, TState: %u )!",
                                                  unsigned{self.GetIndex()}, unsigned{c.index}, unsigned{c.kind},
                                                  unsigned{c.state}, unsigned{c.townState}));
    }
  }
  // Sums beyond the int16 range are clamped before they are stored.
  for (uint8_t g = 0; g < CARDWAREN; ++g) m_aiUnderWay[g] = static_cast<int16_t>(std::clamp(underWay[g], -32768, 32767));
}

ITownOffice* CStadtLager::GetFirstKontor() const {
  return m_FirstKontor.GetIndex() == NHandle::kNoIndex ? nullptr : TownOffices().Resolve(m_FirstKontor);
}

// With a valid first office, the head only moves to the next office in town when the given office
// is the head and no longer belongs to this town. Without one, the given office becomes the head
// if it belongs here.
void CStadtLager::UpdateFirstKontor(CKontorHandle office) {
  ITownOffices& offices = TownOffices();
  if (ITownOffice* first = GetFirstKontor()) {
    if (office == m_FirstKontor && !(first->GetTown() == GetTownHandle())) m_FirstKontor = first->GetNextInTown();
    return;
  }
  ITownOffice* given = office.GetIndex() == NHandle::kNoIndex ? nullptr : offices.Resolve(office);
  if (given && given->GetTown() == GetTownHandle()) m_FirstKontor = office;
}

// Gives the first office in town owned by the trader; an unset trader gets null.
ITownOffice* CStadtLager::FindKontor(CHaendlerHandle trader) const {
  if (trader.GetIndex() == NHandle::kNoIndex) return nullptr;
  ITownOffice* found = nullptr;
  ForEachKontor([&](ITownOffice& office) {
    if (!found && office.GetOwner() == trader) found = &office;
  });
  return found;
}

// A present owner with kind bit 0x2 wins; failing that, the first present owner is given, and with
// none the unset handle.
CHaendlerHandle CStadtLager::GetLocalTrader() const {
  CHaendlerHandle local;
  CHaendlerHandle firstPresent;
  bool found = false;
  ForEachKontor([&](const ITownOffice& office) {
    if (found) return;
    ITownWorld& world = TownWorld();
    const CHaendlerHandle owner = office.GetOwner();
    if (!world.IsTraderPresent(owner)) return;
    if (world.GetTraderKind(owner) & 0x2) {
      local = owner;
      found = true;
    } else if (firstPresent.GetIndex() == NHandle::kNoIndex) {
      firstPresent = owner;
    }
  });
  return found ? local : firstPresent;
}

// The mix spreads the first kind's share over 40 to 60 %: 100 soldiers at mix 128 give
// 100·638/1275 = 50.
uint32_t CStadtLager::GetSoldiersFirstKind() const { return uint32_t{m_uSoldiers} * (m_uSoldierMix + 510u) / 1275u; }

uint32_t CStadtLager::GetSoldiersSecondKind() const { return m_uSoldiers - GetSoldiersFirstKind(); }

void CStadtLager::SetSoldierMix(uint32_t a, uint32_t b) {
  uint32_t mix;
  // 60 against 40 gives (23040 − 10240)/100 = 128 and 40 against 60 gives 0, so the formula meets
  // both outer cases. The random 0..127 added afterwards keeps the mix within 0..255.
  if (2 * a > 3 * b)
    mix = 128;
  else if (3 * a < 2 * b)
    mix = 0;
  else if (a + b < 5)
    mix = 64;
  else  // the first side's share of 40..60 % spread over 0..128
    mix = (384 * a - 256 * b) / (a + b);
  m_uSoldierMix = static_cast<uint8_t>(mix + (TownWorld().GetWorldRandom().Next() & 0x7F));
}

void CStadtLager::LoseSoldiers(uint32_t n) {
  // Soldiers and population both fall by the soldiers actually lost, neither going below zero.
  const uint16_t lost = static_cast<uint16_t>(std::min<uint32_t>(n, m_uSoldiers));
  m_uSoldiers = static_cast<uint16_t>(m_uSoldiers - lost);
  m_uPopulation = static_cast<uint16_t>(m_uPopulation > lost ? m_uPopulation - lost : 0);
}

void CStadtLager::SetPopulationFromHousing() {
  m_uPopulation = static_cast<uint16_t>(m_uHousingCapacity > m_uFreeHousing ? m_uHousingCapacity - m_uFreeHousing : 0);
}

void CStadtLager::SettlerGrowth(uint32_t population) {
  // Settlers grow only while the town holds fewer than one per hundred people. Growth builds up in
  // 16.16: 2500 people add 32768 per call, so one settler arrives every second call.
  if (m_Goods.GetUnits(SIEDLER) >= static_cast<int32_t>(population / 100)) return;
  m_uSettlerGrowth += population * 65536 / 5000;
  const uint32_t born = m_uSettlerGrowth >> 16;
  AlterGoods(SIEDLER, static_cast<int32_t>(born));
  m_uSettlerGrowth -= born << 16;
}

void CStadtLager::UpdateGarrisonWeapons() {
  struct SRule {
    uint8_t kind;
    uint32_t seatShare, share, d, e, k;
  };
  static constexpr SRule kRules[] = {
      {MASSIVKUGELN, 10, 20, 50, 20, 10}, {STREUKUGELN, 15, 25, 75, 20, 10}, {KETTENKUGELN, 16, 26, 75, 20, 10},
      {MUSKETEN, 80, 110, 800, 20, 9},    {ENTERMESSER, 30, 60, 300, 20, 10}, {KANONEN, 110, 0, 400, 6, 3},
  };
  const bool seat = HasFlags(NTownFlags::kGovernorSeat);
  const uint32_t extra = GetTownHandle().GetValue() % 9;
  CRandom& random = TownWorld().GetSyncRandom();
  for (const SRule& rule : kRules) {
    // Cannons are stocked only at a governor's seat; their non-seat share of 0 makes skipping them
    // before the division necessary.
    if (rule.kind == KANONEN && !seat) continue;
    const uint32_t target = m_uPopulation / (seat ? rule.seatShare : rule.share) + extra;
    // The weapons change by r − k: they rise only while short of the target, and fall whenever r
    // is below k. For muskets with 1600 people outside a seat, r ranges over 0..21 against k = 9.
    const uint32_t r = random.Next() % (m_uPopulation / rule.d + rule.e);
    const bool short_ = static_cast<uint32_t>(m_Goods.GetWeaponCount(rule.kind)) < target;
    if ((short_ && r > rule.k) || r < rule.k)
      m_Goods.AlterWeapons(rule.kind, static_cast<int32_t>(r) - static_cast<int32_t>(rule.k));
  }
}

bool CStadtLager::PlayerHasKontor() const {
  return m_FirstKontor.GetIndex() != NHandle::kNoIndex && FindKontor(TownWorld().GetPlayerHandle()) != nullptr;
}

void CStadtLager::PostIfPlayerHasKontor(int32_t kind) const {
  if (PlayerHasKontor()) TownNews().AddMessage(kind, Handle(GetTownHandle()), -1, -1);
}

void CStadtLager::SetPlague(bool withChronicle) {
  // Only the call that raises the state acts. Quality above 39 is set to 41 and held there, and
  // quality from 21 to 39 drops by 20, e.g. 30 becomes 10.
  if (!RaiseState(kPlague)) return;
  EmitTownChanged();
  ScheduleEnd(kConditionTicks, kEndPlague);
  const int32_t q = m_iAlq >> 8;
  if (q > 39) {
    SetAlq(41 * kWhole);
    m_uState |= kPlagueHold;
  } else if (q > 20) {
    SetAlq(m_iAlq - 20 * kWhole);
  }
  UpdateWealthLevel(m_uPopulation);
  if (withChronicle) TownNews().AddChronicle(16, GetTownHandle(), 0);
  PostIfPlayerHasKontor(27);
}

void CStadtLager::SetGoldRush() {
  // Only the call that raises the state acts; it adds ten whole points of quality of life.
  if (!RaiseState(kGoldRush)) return;
  EmitTownChanged();
  SetAlq(m_iAlq + 10 * kWhole);
  ScheduleEnd(kConditionTicks, kEndGoldRush);
  TownNews().AddChronicle(17, GetTownHandle(), 0);
  PostIfPlayerHasKontor(28);
  UpdateWealthLevel(m_uPopulation);
}

void CStadtLager::SetRats(bool withChronicle) {
  if (!RaiseState(kRats)) return;
  ScheduleEnd(kConditionTicks, kEndRats);
  if (withChronicle) TownNews().AddChronicle(36, GetTownHandle(), 0);
  ITownWorld& world = TownWorld();
  const CHaendlerHandle player = world.GetPlayerHandle();
  ITownOffice* office = m_FirstKontor.GetIndex() != NHandle::kNoIndex ? FindKontor(player) : nullptr;
  // Only a player with an office here hears of the rats. They lose food only when present and
  // holding at least 51 barrels per rank, and then each food loses 30 to 49 % of its stock.
  if (!office) return;
  TownNews().AddMessage(30, Handle(GetTownHandle()), -1, -1);
  if (!world.IsTraderPresent(player)) return;
  int32_t food = 0;
  for (uint8_t g : kFoodGoods) food += office->GetUnits(g);
  // The food is measured in 51 barrels per rank; a player of the lowest rank counts as rank 1.
  const int32_t rank = std::max<int32_t>(world.GetRank(player), 1);
  if (food / rank < 51) return;
  int32_t lost[4] = {};
  for (int i = 0; i < 4; ++i) {
    const int32_t share = static_cast<int32_t>(world.GetWorldRandom().Next() % 20) + 30;
    lost[i] = office->GetUnits(kFoodGoods[i]) * share / 100;
    office->RemoveGoodsUnits(kFoodGoods[i], lost[i]);
  }
  TownNews().SendRatsLetter(GetTownHandle(), lost);
}

void CStadtLager::EndTownBattle(bool harbour, bool lossOfLife, bool guard) {
  // A battle with loss of life pulls quality above 40 down to 41 and holds it; a guard lasts for
  // one condition period from now.
  if (lossOfLife && m_iAlq > 40 * kWhole) {
    SetAlq(41 * kWhole);
    m_uState |= kDisasterHold;
    UpdateWealthLevel(m_uPopulation);
  }
  if (guard) m_uGuardUntil = TownWorld().GetGameTime() + kConditionTicks;
  DropState(harbour ? kHarbourBattle : kLandBattle, true);
}

void CStadtLager::AlterAlq(int32_t delta) {
  SetAlq(m_iAlq + delta);
  UpdateWealthLevel(m_uPopulation);
}

void CStadtLager::UpdateSatisfaction() {
  static constexpr uint8_t kGroupEnd[5] = {4, 8, 12, 16, kMarketGoods};
  const CFixed64 six = CFixed64::FromInt(6);
  const CFixed64 groupCap = CFixed64::FromInt(18);
  CFixed64 score;
  uint8_t g = 0;
  // Goods fall into five groups (0–3, 4–7, 8–11, 12–15, 16 up to kMarketGoods−1). Each goods gives
  // its days of supply up to six, and each group is capped at 18.
  for (uint8_t end : kGroupEnd) {
    CFixed64 group;
    for (; g < end; ++g) {
      const int64_t need = (int64_t{m_Goods.GetDailyRawMaterials(g)} + GetDailyConsumption(g)) * 6;
      const int64_t stock = m_Goods.GetAmount(g);
      if (need > 0) {
        // Days of supply, up to six.
        const CFixed64 r = CFixed64::FromRaw((stock << 32) / need * 6);
        if (r > six)
          group += six;
        else if (r > CFixed64())
          group += r;
        else if (IsFood(g))
          ++m_uFamineCounter;
      } else if (stock >= GetBarrelSize()) {
        group += six;
      }
    }
    score += std::min(group, groupCap);
  }
  const int32_t civilians = int32_t{m_uPopulation} - m_uSoldiers;
  if (civilians < 800)
    score += std::min(CFixed64::FromRaw((int64_t{800 - civilians} << 32) / 20), CFixed64::FromInt(20));
  if (HasState(kHospitalOpen)) score += CFixed64::FromInt(5);
  if (HasState(kSchoolOpen)) score += CFixed64::FromInt(5);
  if (HasState(kBlockade)) score = std::max(score - CFixed64::FromInt(40), CFixed64());
  if (HasState(kPlague)) score = std::min(score, CFixed64::FromInt(60));

  // The score's raw value shifted right by 24 gives the target in the same 8.8 form as the
  // quality. The quality moves one whole point per call towards it, and is then capped at 70, 80
  // or 90 below 2000, 4000 or 6000 people.
  m_iTargetAlq = static_cast<int16_t>(score.GetRaw() >> 24);
  if (m_iAlq < m_iTargetAlq)
    SetAlq(m_iAlq + kWhole);
  else if (m_iAlq > m_iTargetAlq)
    SetAlq(m_iAlq <= kWhole ? 0 : m_iAlq - kWhole);
  const int32_t cap = m_uPopulation < 2000 ? 70 : m_uPopulation < 4000 ? 80 : m_uPopulation < 6000 ? 90 : 128;
  if (cap < 128) SetAlq(std::min<int32_t>(m_iAlq, cap * kWhole));
  UpdateWealthLevel(m_uPopulation);

  // Each call takes 2 off the counter, so a famine needs more than two empty food goods per day
  // for days on end. At 2 or less the counter resets and any famine ends; above 25 it is held at
  // 25 and the call ends there; from 20 up a famine begins.
  if (m_uFamineCounter <= 2) {
    m_uFamineCounter = 0;
    SetFamine(false);
    return;
  }
  m_uFamineCounter = static_cast<uint8_t>(m_uFamineCounter - 2);
  if (m_uFamineCounter > 25) {
    m_uFamineCounter = 25;
    return;
  }
  if (m_uFamineCounter >= 20 && !HasState(kFamine)) {
    SetFamine(true);
    TownNews().AddChronicle(24, GetTownHandle(), 0);
    PostIfPlayerHasKontor(29);
  }
}

// The field order here must match Load exactly.
void CStadtLager::Save(MemStream& stream) const {
  m_Goods.Save(stream);
  CStadtZustand::Save(stream);
  m_FirstKontor.MemoryWrite(stream);
  stream.WriteU16(m_uGoodsMask);
  stream.WriteU8(m_uNation);
  stream.WriteU8(m_uHomeNation);
  stream.WriteU32(m_uRegion);
  stream.WriteU32(m_uMiniRegion);
  stream.WriteU16(m_uSoldiers);
  stream.WriteU8(m_uSoldierMix);
  stream.WriteU16(m_uPopulation);
  stream.WriteU16(m_uSettlersNeeded);
  stream.WriteU16(m_uHousingCapacity);
  stream.WriteU16(m_uFreeHousing);
  for (const auto& t : m_auThresholds)
    for (uint32_t v : t) stream.WriteU32(v);
  for (int16_t v : m_aiUnderWay) stream.WriteI16(v);
  for (uint32_t v : m_auConsumption) stream.WriteU32(v);
  stream.WriteU8(m_uSpare);
  stream.WriteU32(m_uExportInterval);
  m_IncomingConvoys.Save(stream);
  for (uint32_t v : m_auDemand) stream.WriteU32(v);
  stream.WriteU32(m_uSettlerGrowth);
}

void CStadtLager::Load(MemStream& stream, uint32_t version) {
  m_Goods.Load(stream, version);
  CStadtZustand::Load(stream, version);
  m_FirstKontor.MemoryRead(stream);
  m_uGoodsMask = stream.ReadU16();
  m_uNation = stream.ReadU8();
  // Records before version 1012 take the home nation from the nation's low two bits.
  m_uHomeNation = version >= 1012 ? stream.ReadU8() : static_cast<uint8_t>(m_uNation & 3);
  m_uRegion = stream.ReadU32();
  m_uMiniRegion = stream.ReadU32();
  m_uSoldiers = stream.ReadU16();
  // Records up to 1028 hold two soldier counts, which are summed and capped at 0xFFFF with an even
  // mix of 127, plus two more u16 fields that are read and discarded.
  if (version <= 1028) {
    m_uSoldiers = static_cast<uint16_t>(std::min<uint32_t>(m_uSoldiers + uint32_t{stream.ReadU16()}, 0xFFFF));
    m_uSoldierMix = 127;
  } else {
    m_uSoldierMix = stream.ReadU8();
  }
  m_uPopulation = stream.ReadU16();
  if (version <= 1028) stream.ReadU16();
  m_uSettlersNeeded = stream.ReadU16();
  if (version <= 1028) stream.ReadU16();
  m_uHousingCapacity = stream.ReadU16();
  m_uFreeHousing = stream.ReadU16();
  for (auto& t : m_auThresholds) {
    for (uint32_t& v : t) v = stream.ReadU32();
    // The price bands and the supply index divide by the thresholds and their distances.
    if (!(0 < t[0] && t[0] < t[1] && t[1] < t[2] && t[2] < t[3])) throw CLoadExeption(kSource, kLineBadThresholds);
  }
  for (int16_t& v : m_aiUnderWay) v = stream.ReadI16();
  for (uint32_t& v : m_auConsumption) v = stream.ReadU32();
  m_uSpare = stream.ReadU8();
  m_uExportInterval = stream.ReadU32();
  m_IncomingConvoys.Load(stream);
  for (uint32_t& v : m_auDemand) v = stream.ReadU32();
  // Records up to 1050 lack the settler growth, which then starts at zero.
  m_uSettlerGrowth = version > 1050 ? stream.ReadU32() : 0;
}
