#pragma once
// Daily checks of the subsystems that joined the running world late: the world's events, the
// letters and the chronicle, the pirates' islands and the automatic trade routes. Each check
// looks at the world as it stands after a day (`Check(day)` gives what failed, each failure
// naming the day, the object and the values) and keeps a few figures for a run's summary line
// (`Summary()`). `CSubsystemChecks` holds them all, so a year run needs one object and one
// call a day:
//
//   CSubsystemChecks subsystems;                 // once the game runs
//   for (const std::string& f : subsystems.Check(day)) ADD_FAILURE() << f;
//
// A route is watched only when asked for (`WatchRoute`). Its trades are seen through the
// world's trade observer: the checks put a tap in front of whatever observer stands there
// and put it back when one replaced it, so they run beside the world check in any order.
// Nothing here changes the world.

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/EventLocalTraders.h"
#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/EventPiratesIsland.h"
#include "Simulation/Events/EventPiratesIslandCheck.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/EventExpropriation.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownCalamities.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Captain.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/npc/NPCHandler.h"
#include "support/CheckFailures.h"

// ---------------------------------------------------------------------------------------
// The world's events: one of each single-instance class at most, one per town, nation,
// region and island of the classes kept per key, and a nation statistics whose yearly town
// shares add up to 60.

class CEventsCheck {
 public:
  std::vector<std::string> Check(uint32_t day) {
    CCheckFailures fail(day);
    std::array<uint32_t, CEventBase::kClassCount> counts{};
    std::map<std::pair<uint8_t, uint32_t>, uint32_t> perKey;
    std::map<uint8_t, const CEventBase*> single;
    uint32_t events = 0;
    for (CEventIterator it; CEventBase* event = it.Next();) {
      ++events;
      const uint8_t type = event->GetType();
      if (type >= counts.size()) {
        fail.Add() << "event " << it.GetHandle().GetValue() << " of class " << int(type);
        continue;
      }
      ++counts[type];
      if (IsSingle(type)) single[type] = event;
      if (const auto key = KeyOf(*event)) ++perKey[{type, *key}];
    }
    for (uint8_t type : kSingleClasses)
      if (counts[type] > 1) fail.Add() << "event class " << int(type) << " exists " << counts[type] << " times";
    CheckInstance<CEventTownCalamities>(single, fail);
    CheckInstance<CEventNationStatistic>(single, fail);
    CheckInstance<CEventPlayerStatistic>(single, fail);
    CheckInstance<CEventExpropriation>(single, fail);
    CheckInstance<CEventPiratesIslandCheck>(single, fail);
    for (const auto& [key, n] : perKey)
      if (n > 1) fail.Add() << "event class " << int(key.first) << " exists " << n << " times for " << key.second;
    CheckShares(fail);
    m_uEvents = events;
    m_uMaxEvents = std::max(m_uMaxEvents, events);
    m_Counts = counts;
    Count();
    return fail.Take();
  }

  std::string Summary() const {
    return "events " + std::to_string(m_uEvents) + " (at most " + std::to_string(m_uMaxEvents) + "), storms " +
           std::to_string(m_Storms.size()) + ", calamities " + std::to_string(m_uCalamities) + ", treasure fleets " +
           std::to_string(m_Fleets.size());
  }

  uint32_t Events(uint8_t type) const { return type < m_Counts.size() ? m_Counts[type] : 0; }
  size_t Storms() const { return m_Storms.size(); }

 private:
  static constexpr uint8_t kSingleClasses[] = {9, 20, 21, 27, 34};
  static bool IsSingle(uint8_t type) {
    return std::find(std::begin(kSingleClasses), std::end(kSingleClasses), type) != std::end(kSingleClasses);
  }

  // The key of the classes of which one event stands per town, nation, region or island.
  static std::optional<uint32_t> KeyOf(CEventBase& event) {
    switch (event.GetType()) {
      case CEventTownDay::kClassId:
        return static_cast<CEventTownDay&>(event).GetTown().GetValue();
      case CEventNationTimers::kClassId:
        return static_cast<CEventNationTimers&>(event).GetNation();
      case CEventLocalTraders::kClassId:
        return static_cast<CEventLocalTraders&>(event).GetRegion();
      case CEventPiratesIsland::kClassId:
        // An event whose island is gone ends at its next run; only live islands count.
        if (const CIslandHandle island = static_cast<CEventPiratesIsland&>(event).GetIsland(); island.Get())
          return island.GetValue();
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  // The class's instance pointer names the one scheduled event of the class.
  template <class T>
  static void CheckInstance(const std::map<uint8_t, const CEventBase*>& single, CCheckFailures& fail) {
    const auto it = single.find(T::kClassId);
    const CEventBase* scheduled = it == single.end() ? nullptr : it->second;
    const CEventBase* instance = T::GetInstance();
    if (scheduled && instance != scheduled)
      fail.Add() << "event class " << int(T::kClassId) << ": the instance is not the scheduled event";
  }

  // Each statistics year's four town shares add up to 60, unless the nations' whole towns
  // alone make more (then the shares are those).
  static void CheckShares(CCheckFailures& fail) {
    const CEventNationStatistic* stats = CEventNationStatistic::GetInstance();
    if (!stats) {
      fail.Add() << "no nation statistics";
      return;
    }
    const uint32_t total = stats->GetSampleCount();
    for (uint32_t year = 0; year * 12 < total; ++year) {
      const uint32_t begin = year * 12, end = std::min(total, begin + 12);
      uint32_t whole = 0, sum = 0;
      std::ostringstream shares;
      for (uint8_t nation = 0; nation < CEventNationStatistic::kNations; ++nation) {
        uint32_t towns = 0;
        for (uint32_t s = begin; s < end; ++s) towns += stats->GetShare(s, nation);
        whole += towns / (end - begin);
        const uint32_t share = stats->GetYearShare(year, nation);
        sum += share;
        shares << (nation ? ", " : "") << share;
      }
      const uint32_t expected = std::max(whole, CEventNationStatistic::kShareTotal);
      if (sum != expected)
        fail.Add() << "nation statistics year " << year << " (" << end - begin << " samples): shares " << shares.str()
                   << " add up to " << sum << ", not " << expected;
    }
  }

  // The summary's figures: storms and treasure fleets by their handles, calamities by the
  // towns they struck last.
  void Count() {
    GetWelt().Storms().WalkTakingNextAfter([&](CUnwetterHandle h) { m_Storms.insert(h.GetValue()); });
    GetWelt().Convoys().WalkTakingNextAfter([&](CConvoyHandle h) {
      if (h.Get()->GetType() == CONVOY_TREASURE) m_Fleets.insert(h.GetValue());
    });
    if (const CEventTownCalamities* calamities = CEventTownCalamities::GetInstance())
      for (uint8_t i = 0; i < CEventTownCalamities::kCount; ++i) {
        const CStadtHandle town = calamities->GetLastTown(i);
        if (town.Get() && !(town == m_LastTowns[i])) ++m_uCalamities;
        m_LastTowns[i] = town;
      }
  }

  std::array<uint32_t, CEventBase::kClassCount> m_Counts{};
  uint32_t m_uEvents = 0, m_uMaxEvents = 0, m_uCalamities = 0;
  std::set<uint32_t> m_Storms, m_Fleets;
  std::array<CStadtHandle, CEventTownCalamities::kCount> m_LastTowns{};
};

// ---------------------------------------------------------------------------------------
// Letters and the chronicle: every element in exactly one list (a present trader's mailbox,
// or the chronicle while it is public), nothing in the chronicle over a year old, no ordinary
// letter in a mailbox over 90 days old, and every text built, the queued messages' too.

class CLettersCheck {
 public:
  std::vector<std::string> Check(uint32_t day) {
    CCheckFailures fail(day);
    LetterHandler& handler = GetLetterHandler();
    const uint32_t now = GetWelt().GetGameTime();
    // Where each handle lies: the chronicle is place 0, a mailbox its trader's handle.
    std::map<uint32_t, std::vector<uint32_t>> places;
    for (CLetterHandle h : handler.GetChronicle()) {
      places[h.GetValue()].push_back(0);
      const CLetterBase* entry = handler.GetElement(h);
      if (!entry) {
        fail.Add() << "the chronicle holds " << h.GetValue() << ", which names no element";
      } else if (now - entry->GetDeliveryTime() > LetterHandler::kChronicleTicks) {
        fail.Add() << "chronicle entry " << h.GetValue() << " of type " << entry->GetType() << " published at "
                   << entry->GetDeliveryTime() << " is " << now - entry->GetDeliveryTime() << " ticks old";
      }
    }
    GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle t) {
      CHaendler& trader = *t.Get();
      for (CLetterHandle h : trader.GetLetters()) {
        places[h.GetValue()].push_back(t.GetValue());
        const CLetterBase* letter = handler.GetElement(h);
        if (!letter) {
          fail.Add() << "the mailbox of trader " << t.GetValue() << " holds " << h.GetValue()
                     << ", which names no element";
        } else if (trader.IsPresent() && letter->GetCategory() == CLetterBase::kCategoryLetter &&
                   now - letter->GetDeliveryTime() > LetterHandler::kMailboxTicks) {
          fail.Add() << "letter " << h.GetValue() << " of type " << letter->GetType() << " in the mailbox of trader "
                     << t.GetValue() << " delivered at " << letter->GetDeliveryTime() << " is "
                     << now - letter->GetDeliveryTime() << " ticks old";
        }
      }
    });
    uint32_t elements = 0;
    for (const CLetterBase* e = handler.GetFirst(); e; e = handler.GetNext(e->GetHandle())) {
      ++elements;
      const uint32_t h = e->GetHandle().GetValue();
      m_Seen[e->GetType()].insert(h);
      const auto it = places.find(h);
      const size_t lists = it == places.end() ? 0 : it->second.size();
      if (lists != 1) {
        auto line = fail.Add();
        line << (e->IsPublic() ? "entry " : "letter ") << h << " of type " << e->GetType() << " for trader "
             << e->GetRecipient().GetValue() << " lies in " << lists << " lists";
        if (it != places.end())
          for (uint32_t place : it->second) {
            if (place == 0)
              line << " (chronicle)";
            else
              line << " (mailbox " << place << ")";
          }
      } else if ((it->second[0] == 0) != e->IsPublic()) {
        fail.Add() << (e->IsPublic() ? "public entry " : "letter ") << h << " of type " << e->GetType()
                   << (e->IsPublic() ? " lies in mailbox " : " lies in the chronicle") << it->second[0];
      }
      CheckTexts(*e, fail);
    }
    m_uElements = elements;
    // The queued messages' texts, built as the ticker builds them: their names come from the
    // towns, convoys, islands and nations through the name seams.
    const MessageSystem& book = GetMessageSystem();
    for (size_t i = 0; i < book.GetCount(); ++i) {
      const CMessage& message = book.GetAt(i);
      std::u16string text;
      book.GetMessageText(message, text);
      if (const char* fault = TextFault(text); fault || text.empty() || text == u"ERROR")
        fail.Add() << "message " << i << " of kind " << message.kind << " (" << message.arg1 << ", " << message.arg2
                   << ", " << message.arg3 << "): text " << (fault ? fault : "empty or ERROR");
    }
    return fail.Take();
  }

  // Letters and entries seen during the run, by type.
  std::string Summary() const {
    size_t letters = 0, entries = 0;
    std::string types;
    for (const auto& [type, handles] : m_Seen) {
      (m_Public.count(type) ? entries : letters) += handles.size();
      types += (types.empty() ? "" : " ") + std::to_string(type) + ":" + std::to_string(handles.size());
    }
    return "letters " + std::to_string(letters) + ", chronicle entries " + std::to_string(entries) + " (by type " +
           types + ")";
  }

  size_t Seen(int32_t type) const {
    const auto it = m_Seen.find(type);
    return it == m_Seen.end() ? 0 : it->second.size();
  }

 private:
  void CheckTexts(const CLetterBase& e, CCheckFailures& fail) {
    if (e.IsPublic()) m_Public.insert(e.GetType());
    std::u16string text, header;
    try {
      e.GetText(text);
      e.GetHeader(header);
    } catch (const std::exception& x) {
      fail.Add() << "element " << e.GetHandle().GetValue() << " of type " << e.GetType() << ": its text fails with \""
                 << x.what() << "\"";
      return;
    }
    for (const std::u16string* t : {&text, &header})
      if (const char* fault = TextFault(*t))
        fail.Add() << "element " << e.GetHandle().GetValue() << " of type " << e.GetType() << ": "
                   << (t == &text ? "text" : "header") << " " << fault;
  }

  // "with a missing key" or "with a placeholder left" ("%1".."%9" of a key not filled); null
  // for a sound text.
  static const char* TextFault(const std::u16string& t) {
    if (t.find(u"[ID") != std::u16string::npos) return "with a missing key";
    size_t open = t.find(u'%');
    while (open != std::u16string::npos && !(open + 1 < t.size() && t[open + 1] >= u'1' && t[open + 1] <= u'9'))
      open = t.find(u'%', open + 1);
    return open != std::u16string::npos ? "with a placeholder left" : nullptr;
  }

  std::map<int32_t, std::set<uint32_t>> m_Seen;
  std::set<int32_t> m_Public;
  uint32_t m_uElements = 0;
};

// ---------------------------------------------------------------------------------------
// Pirates' islands: towers and dwellings within bounds and as many as the houses say, at most
// five ordinary islands, every island convoy in its island's list (and the list's convoys
// the island's), every island alone on its nest, which it holds once in both hideout tables.

class CIslandsCheck {
 public:
  std::vector<std::string> Check(uint32_t day) {
    CCheckFailures fail(day);
    uint32_t ordinary = 0, islands = 0;
    std::map<uint16_t, uint32_t> nests;
    GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle h) {
      const CPiratesIsland& island = *h.Get();
      ++islands;
      if (island.IsOrdinary()) ++ordinary;
      m_Islands.insert(h.GetValue());
      uint32_t& loot = m_Loot[h.GetValue()];
      loot = std::max(loot, island.GetLootTotal());
      CheckHouses(island, fail);
      CheckNest(island, nests, fail);
      for (CConvoyHandle c : island.GetIslandConvoys()) {
        const CKonvoi* convoy = c.Get();
        if (!convoy) continue;  // stale handles are the world check's
        m_Raids.insert(c.GetValue());
        if (convoy->GetOwnerValue() != h.GetValue())
          fail.Add() << "island " << h.GetValue() << " lists convoy " << c.GetValue() << " of type " << convoy->GetType()
                     << " owned by " << convoy->GetOwnerValue();
      }
    });
    if (ordinary > CPiratesIsland::kMaxOrdinary) fail.Add() << ordinary << " ordinary islands";
    GetWelt().Convoys().WalkTakingNextAfter([&](CConvoyHandle c) {
      const CKonvoi& convoy = *c.Get();
      if (NHandle::TypeOf(convoy.GetOwnerValue()) != CIslandHandle::kType) return;
      const CPiratesIsland* island = convoy.GetOwnerIsland().Get();
      if (!island)
        fail.Add() << "convoy " << c.GetValue() << " of type " << convoy.GetType() << " belongs to island "
                   << convoy.GetOwnerValue() << ", which is gone";
      else if (!island->GetIslandConvoys().Contains(c))
        fail.Add() << "convoy " << c.GetValue() << " of type " << convoy.GetType() << " is not in the list of its island "
                   << convoy.GetOwnerValue();
    });
    m_uIslands = islands;
    m_uMaxIslands = std::max(m_uMaxIslands, islands);
    return fail.Take();
  }

  std::string Summary() const {
    uint64_t loot = 0;
    for (const auto& [island, total] : m_Loot) loot += total;
    return "islands " + std::to_string(m_uIslands) + " (at most " + std::to_string(m_uMaxIslands) + ", " +
           std::to_string(m_Islands.size()) + " in all), raids " + std::to_string(m_Raids.size()) + ", loot " +
           std::to_string(loot);
  }

  size_t IslandsSeen() const { return m_Islands.size(); }
  size_t Raids() const { return m_Raids.size(); }

 private:
  static void CheckHouses(const CPiratesIsland& island, CCheckFailures& fail) {
    uint32_t dwellings = 0;
    island.GetHouses().ForEach([&](const CHouse& house) { dwellings += NBuildings::IsResidential(house.GetType()) ? 1 : 0; });
    const uint32_t towers = island.CountTowers();
    if (island.GetTowers() > CPiratesIsland::kMaxTowers || island.GetTowers() != towers)
      fail.Add() << "island " << island.GetHandle().GetValue() << " holds " << int(island.GetTowers())
                 << " towers, its houses " << towers;
    if (island.GetDwellings() > CPiratesIsland::kMaxDwellings || island.GetDwellings() != dwellings)
      fail.Add() << "island " << island.GetHandle().GetValue() << " holds " << int(island.GetDwellings())
                 << " dwellings, its houses " << dwellings;
  }

  static void CheckNest(const CPiratesIsland& island, std::map<uint16_t, uint32_t>& nests, CCheckFailures& fail) {
    const uint16_t nest = island.GetNestIndex();
    const uint32_t h = island.GetHandle().GetValue();
    if (nest >= NestTableA().GetCount() || nest >= NestTableB().GetCount()) {
      fail.Add() << "island " << h << " at nest " << nest << " of " << NestTableA().GetCount() << " and "
                 << NestTableB().GetCount();
      return;
    }
    if (const auto [it, fresh] = nests.emplace(nest, h); !fresh)
      fail.Add() << "islands " << it->second << " and " << h << " share nest " << nest;
    if (NestTableA().GetUse(nest) != 1 || NestTableB().GetUse(nest) != 1)
      fail.Add() << "island " << h << ": nest " << nest << " is used " << int(NestTableA().GetUse(nest)) << " and "
                 << int(NestTableB().GetUse(nest)) << " times";
  }

  std::set<uint32_t> m_Islands, m_Raids;
  std::map<uint32_t, uint32_t> m_Loot;
  uint32_t m_uIslands = 0, m_uMaxIslands = 0;
};

// ---------------------------------------------------------------------------------------
// A routed player convoy: a sound route that stays on, the convoy at one of its towns or on
// its way to one, and every barrel its route trades seen by the trade observer and counted in
// the route's own figures.

class CRouteCheck {
 public:
  explicit CRouteCheck(CConvoyHandle convoy) : m_Convoy(convoy) {}

  std::vector<std::string> Check(uint32_t day, bool tapped) {
    CCheckFailures fail(day);
    const CKonvoi* convoy = m_Convoy.Get();
    const CAutoTradeLogic* route = convoy ? convoy->FindAutoTradeRoute() : nullptr;
    if (!route) {
      fail.Add() << "routed convoy " << m_Convoy.GetValue() << (convoy ? " has no route" : " is gone");
      return Take(fail);
    }
    const uint32_t v = m_Convoy.GetValue();
    if (!route->IsActive())
      fail.Add() << "the route of convoy " << v << " is off (state " << route->GetState() << ", stop reasons "
                 << int(route->GetStopReasons()) << ")";
    if (route->GetConvoy() != m_Convoy) fail.Add() << "the route of convoy " << v << " names convoy " << route->GetConvoy().GetValue();
    const uint8_t count = route->GetStationCount(), current = route->GetCurrentStation();
    if (count > route->GetCapacity() || route->GetState() > AUTOTRADE_STATE_WAIT_REPAIR ||
        (current >= count && current != CAutoTradeLogic::kNone) || (route->IsActive() && current >= count))
      fail.Add() << "the route of convoy " << v << ": " << int(count) << " stations of " << int(route->GetCapacity())
                 << ", current " << int(current) << ", state " << route->GetState();
    std::set<uint32_t> towns;
    for (uint8_t i = 0; i < count; ++i) {
      const CAutoTradeStation& station = *route->GetStation(i);
      if (!station.GetTown().Get())
        fail.Add() << "the route of convoy " << v << ": station " << int(i) << " names no town ("
                   << station.GetTown().GetValue() << ")";
      towns.insert(station.GetTown().GetValue());
      CheckOrders(station, route->GetGoodsMask(), i, fail);
    }
    CheckPlace(*convoy, *route, towns, fail);
    if (const auto mismatch = CompareFigures(*route, tapped)) fail.Add() << *mismatch;
    if (route->IsStatisticsValid()) m_iProfitPerDay = route->GetProfitPerDay();
    m_iClosedTicks = route->GetClosedTicks();
    return Take(fail);
  }

  // From the trade observer: before a trade of the convoy the figures must hold the barrels
  // of the trades before it.
  void OnTrade(const SMarketTrade& trade, bool done) {
    if (!(trade.convoy == m_Convoy)) return;
    const CKonvoi* convoy = m_Convoy.Get();
    const CAutoTradeLogic* route = convoy ? convoy->FindAutoTradeRoute() : nullptr;
    if (!route) return;
    if (!done) {
      if (const auto mismatch = CompareFigures(*route, true)) m_PendingFailures.push_back(*mismatch);
      const CAutoTradeStation* station = route->GetStation(route->GetCurrentStation());
      if (!station || !(station->GetTown() == trade.town))
        m_PendingFailures.push_back("convoy " + std::to_string(m_Convoy.GetValue()) + " trades in town " +
                                    std::to_string(trade.town.GetValue()) + ", not at its current station");
      return;
    }
    ++m_uTrades;
    m_iBarrels += trade.units;
    m_iUnits += trade.units;
  }

  std::string Summary() const {
    return "route trades " + std::to_string(m_uTrades) + " (" + std::to_string(m_iBarrels) + " barrels), closed trips " +
           std::to_string(m_iClosedTicks / CWelt::kTicksPerDay) + " days, profit per day " +
           std::to_string(m_iProfitPerDay);
  }
  uint32_t Trades() const { return m_uTrades; }
  CConvoyHandle GetConvoy() const { return m_Convoy; }

 private:
  std::vector<std::string> Take(CCheckFailures& fail) {
    for (const std::string& f : m_PendingFailures) fail.Add() << f;
    m_PendingFailures.clear();
    return fail.Take();
  }

  // The processing order a permutation with the ordered goods in front; goods the route's
  // mask turned off are not traded automatically.
  void CheckOrders(const CAutoTradeStation& station, uint32_t mask, uint8_t index, CCheckFailures& fail) const {
    std::array<bool, CAutoTradeStation::kGoods> seen{};
    const uint8_t ordered = station.CountOrdered();
    for (uint8_t p = 0; p < CAutoTradeStation::kGoods; ++p) {
      const uint8_t g = station.GetGoodAt(p);
      if (g >= CAutoTradeStation::kGoods || seen[g]) {
        fail.Add() << "the route of convoy " << m_Convoy.GetValue() << ": station " << int(index) << " position " << int(p)
                   << " holds goods " << int(g) << " again or out of range";
        return;
      }
      seen[g] = true;
      const uint32_t state = station.GetGoodState(g);
      if (state > AUTOTRADE_GOOD_ORDERED || (p < ordered) != (state == AUTOTRADE_GOOD_ORDERED) ||
          (state == AUTOTRADE_GOOD_AUTOMATIC && !(mask & (1u << g))))
        fail.Add() << "the route of convoy " << m_Convoy.GetValue() << ": station " << int(index) << " goods " << int(g)
                   << " at position " << int(p) << " in state " << state << " (" << int(ordered) << " ordered, mask "
                   << mask << ")";
    }
  }

  // In a town of the route (in its harbour or waiting outside), or at sea bound for one.
  void CheckPlace(const CKonvoi& convoy, const CAutoTradeLogic& route, const std::set<uint32_t>& towns,
                  CCheckFailures& fail) const {
    const int32_t state = convoy.GetState();
    if (state == SHIPSTATE_TOWN || state == SHIPSTATE_LANDUNG) {
      if (!towns.count(convoy.GetTownHandle().GetValue()))
        fail.Add() << "routed convoy " << m_Convoy.GetValue() << " lies in town " << convoy.GetTownHandle().GetValue()
                   << ", no station of its route";
    } else if (state == SHIPSTATE_ONSEA) {
      const CStadtHandle bound = convoy.GetRouteTownB();
      const CAutoTradeStation* current = route.GetStation(route.GetCurrentStation());
      if (!current || !(current->GetTown() == bound))
        fail.Add() << "routed convoy " << m_Convoy.GetValue() << " sails for town " << bound.GetValue()
                   << ", not its current station's " << (current ? current->GetTown().GetValue() : 0);
    }
  }

  int64_t Units(const CAutoTradeLogic& route) const {
    return int64_t{route.GetFigure(CAutoTradeLogic::kLoaded, CAutoTradeLogic::kCurrent)} +
           route.GetFigure(CAutoTradeLogic::kUnloaded, CAutoTradeLogic::kCurrent);
  }

  // Compares the route's loaded and unloaded barrels with the trades seen since the last look,
  // unless a new trip began (its figures start from 0) or the tap was away; then takes the
  // figures as the base of the next look.
  std::optional<std::string> CompareFigures(const CAutoTradeLogic& route, bool tapped) {
    const int64_t units = Units(route);
    std::optional<std::string> mismatch;
    if (m_bBase && tapped && route.GetTripClock() == m_uTripClock && units - m_iBase != m_iUnits)
      mismatch = "the route of convoy " + std::to_string(m_Convoy.GetValue()) + " counted " +
                 std::to_string(units - m_iBase) + " barrels, its trades " + std::to_string(m_iUnits);
    m_bBase = true;
    m_iBase = units;
    m_iUnits = 0;
    m_uTripClock = route.GetTripClock();
    return mismatch;
  }

  CConvoyHandle m_Convoy;
  std::vector<std::string> m_PendingFailures;
  bool m_bBase = false;
  int64_t m_iBase = 0, m_iUnits = 0, m_iBarrels = 0;
  uint32_t m_uTripClock = 0, m_uTrades = 0;
  int32_t m_iProfitPerDay = 0, m_iClosedTicks = 0;
};

// ---------------------------------------------------------------------------------------
// The missions a run saw, by script: how many ran and how many of those ended. Nothing fails:
// the figures tell whether the scenarios' missions start and finish.

class CMissionsSeen {
 public:
  void Look() {
    std::set<uint32_t> running;
    if (CMissionHandler* handler = GetMissionHandler())
      for (const CMission* m = handler->GetFirst(); m; m = handler->GetNext(m->GetHandle())) {
        running.insert(m->GetHandle().GetValue());
        m_Scripts.emplace(m->GetHandle().GetValue(), handler->GetScriptName(m->GetHandle()));
      }
    m_Running = std::move(running);
  }
  std::string Summary() const {
    std::map<std::string, std::pair<uint32_t, uint32_t>> byScript;  // seen, ended
    for (const auto& [handle, script] : m_Scripts) {
      ++byScript[script].first;
      byScript[script].second += m_Running.count(handle) ? 0 : 1;
    }
    std::string scripts;
    for (const auto& [script, n] : byScript)
      scripts += (scripts.empty() ? " (" : ", ") + script + " " + std::to_string(n.first) + " ended " +
                 std::to_string(n.second);
    return "missions " + std::to_string(m_Scripts.size()) + ", " + std::to_string(m_Running.size()) + " running" +
           (scripts.empty() ? "" : scripts + ")");
  }
  size_t Seen() const { return m_Scripts.size(); }
  size_t Ended() const {
    size_t n = 0;
    for (const auto& [handle, script] : m_Scripts) n += m_Running.count(handle) ? 0 : 1;
    return n;
  }

 private:
  std::map<uint32_t, std::string> m_Scripts;
  std::set<uint32_t> m_Running;
};

// ---------------------------------------------------------------------------------------
// The characters: one festival organiser in every town's list, a live captain bound to every
// captain for hire (nobody talks to them in a run, so none waits for a conversation's end), and
// at most one governor and one daughter per town, only in governor's seats (counts the seats
// that have both), and one viceroy per nation in a viceroy's seat of his nation.

class CCharactersCheck {
 public:
  std::vector<std::string> Check(uint32_t day) {
    CCheckFailures fail(day);
    const CNPCHandler* handler = GetNPCHandler();
    uint32_t families = 0;
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      const CStadt* town = h.Get();
      if (!town) return;
      uint32_t organisers = 0, governors = 0, daughters = 0;
      for (CNPCHandle npc : town->GetNpcs()) {
        const CNPC* character = handler->GetElement(npc);
        if (!character) continue;
        organisers += character->GetType() == CNPC::TYPE_CELEB ? 1 : 0;
        governors += character->GetType() == CNPC::TYPE_GOVERNOR ? 1 : 0;
        daughters += character->GetType() == CNPC::TYPE_WIFE ? 1 : 0;
      }
      if (organisers != 1) fail.Add() << "town " << h.GetValue() << " has " << organisers << " festival organisers";
      const bool seat = town->HasFlags(NTownFlags::kGovernorSeat);
      if (governors > (seat ? 1u : 0u) || daughters > (seat ? 1u : 0u))
        fail.Add() << "town " << h.GetValue() << (seat ? " (seat)" : "") << ": " << governors << " governors, "
                   << daughters << " daughters";
      families += governors == 1 && daughters == 1 ? 1 : 0;
    });
    m_uFamilies = std::max(m_uFamilies, families);
    uint32_t captains = 0;
    for (const CNPC* npc = handler->GetFirst(); npc; npc = handler->GetNext(npc->GetHandle())) {
      if (npc->GetType() != CNPC::TYPE_CAPTAIN) continue;
      ++captains;
      const CCaptain* captain = npc->GetCaptain().Get();
      if (!captain || captain->GetTavernNpc() != npc->GetHandle())
        fail.Add() << "captain character " << npc->GetHandle().GetValue() << " stands for no captain";
    }
    m_uCaptains = std::max(m_uCaptains, captains);
    // One viceroy per nation that keeps a viceroy's seat, standing in such a seat of his nation.
    std::array<uint32_t, 4> viceroys{}, seats{};
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      const CStadt* town = h.Get();
      if (town && town->HasFlags(NTownFlags::kViceroySeat) && town->GetNation() < 4) ++seats[town->GetNation()];
    });
    for (const CNPC* npc = handler->GetFirst(); npc; npc = handler->GetNext(npc->GetHandle())) {
      if (npc->GetType() != CNPC::TYPE_VICEROY) continue;
      const CStadt* town = npc->GetTown().Get();
      if (!town || !town->HasFlags(NTownFlags::kViceroySeat) || town->GetNation() != npc->GetNation() ||
          !town->GetNpcs().Contains(npc->GetHandle()) || npc->GetNation() >= 4) {
        fail.Add() << "viceroy " << npc->GetHandle().GetValue() << " stands in no seat of his nation";
        continue;
      }
      ++viceroys[npc->GetNation()];
    }
    for (uint8_t n = 0; n < 4; ++n)
      if (viceroys[n] != (seats[n] ? 1u : 0u))
        fail.Add() << "nation " << int(n) << " has " << viceroys[n] << " viceroys in " << seats[n] << " seats";
    return fail.Take();
  }
  std::string Summary() const {
    return "captains for hire at most " + std::to_string(m_uCaptains) + "; governor families " +
           std::to_string(m_uFamilies);
  }
  uint32_t Families() const { return m_uFamilies; }

 private:
  uint32_t m_uCaptains = 0;
  uint32_t m_uFamilies = 0;
};

// ---------------------------------------------------------------------------------------
// All of them, for one call a day.

class CSubsystemChecks {
 public:
  // Made once the game runs: the missions of its start are seen at once.
  CSubsystemChecks() { m_Missions.Look(); }
  ~CSubsystemChecks() {
    std::function<void(const SMarketTrade&, bool)>& slot = GetWorldObservers().trade;
    if (const STap* tap = slot.target<STap>(); tap && tap->owner == this) slot = tap->next;
  }
  CSubsystemChecks(const CSubsystemChecks&) = delete;
  CSubsystemChecks& operator=(const CSubsystemChecks&) = delete;

  // Watches a routed convoy from now on.
  void WatchRoute(CConvoyHandle convoy) {
    m_Routes.push_back(std::make_unique<CRouteCheck>(convoy));
    Tap();
  }

  std::vector<std::string> Check(uint32_t day) {
    std::vector<std::string> failures;
    const auto add = [&](std::vector<std::string> more) { failures.insert(failures.end(), more.begin(), more.end()); };
    add(m_Events.Check(day));
    add(m_Letters.Check(day));
    add(m_Islands.Check(day));
    add(m_Characters.Check(day));
    m_Missions.Look();
    // A tap that another observer replaced since the last look missed trades.
    const bool tapped = Tap();
    for (auto& route : m_Routes) add(route->Check(day, tapped));
    return failures;
  }

  // The same, appended to a run's list of the day's failures.
  void CheckInto(uint32_t day, std::vector<std::string>& failures) {
    const std::vector<std::string> more = Check(day);
    failures.insert(failures.end(), more.begin(), more.end());
  }

  std::string Summary() const {
    std::string text = m_Events.Summary() + "; " + m_Letters.Summary() + "; " + m_Islands.Summary() + "; " +
                       m_Characters.Summary() + "; " + m_Missions.Summary();
    for (const auto& route : m_Routes) text += "; " + route->Summary();
    return text;
  }

  const CEventsCheck& Events() const { return m_Events; }
  const CLettersCheck& Letters() const { return m_Letters; }
  const CIslandsCheck& Islands() const { return m_Islands; }
  const CMissionsSeen& Missions() const { return m_Missions; }
  const CCharactersCheck& Characters() const { return m_Characters; }
  const CRouteCheck& Route(size_t i) const { return *m_Routes.at(i); }

 private:
  // The trade observer's front: this object's route checks, then the observer it stood before.
  struct STap {
    CSubsystemChecks* owner;
    std::function<void(const SMarketTrade&, bool)> next;
    void operator()(const SMarketTrade& trade, bool done) const {
      for (auto& route : owner->m_Routes) route->OnTrade(trade, done);
      if (next) next(trade, done);
    }
  };
  // Puts the tap in front when it is not there; true when it was there.
  bool Tap() {
    std::function<void(const SMarketTrade&, bool)>& slot = GetWorldObservers().trade;
    if (const STap* tap = slot.target<STap>(); tap && tap->owner == this) return true;
    slot = STap{this, std::move(slot)};
    return false;
  }

  CEventsCheck m_Events;
  CLettersCheck m_Letters;
  CIslandsCheck m_Islands;
  CCharactersCheck m_Characters;
  CMissionsSeen m_Missions;
  std::vector<std::unique_ptr<CRouteCheck>> m_Routes;
};
