#pragma once
// Worlds for the nations and the captains: the trader world (and the convoy world) with the
// real nations and captains connected, and the game-time events, the news and the NPC handler
// played by fakes that record what they are asked to do. The fake NPCs keep the towns' NPC
// lists as the real handler does.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/CaptainServices.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Nation.h"
#include "Simulation/NationSeams.h"
#include "Simulation/NationServices.h"
#include "support/ConvoyWorld.h"
#include "support/TraderWorld.h"

// The nation events: the peace event's change dates and the annexation timers are kept here;
// an annexation timer is a real event of the scheduler, so that it can be found and removed.
class CFakeNationEvents : public INationEvents {
 public:
  class CTimer : public CEventBase {
   public:
    uint8_t GetType() const override { return 23; }
    void Save(MemStream&) const override {}
    void Load(MemStream&, uint32_t) override {}
    uint32_t Work() override {
      if (CNation* nation = GetWelt().GetNation(owner)) nation->OnAnnexationTimerExpired();
      return 0;
    }
    uint8_t owner = 0, target = 0;
  };

  void CreateNationTimers(uint8_t nation) override { timers.push_back(nation); }
  void RaiseRankingLevel(uint8_t nation) override { rankings.push_back(nation); }
  void CreateMilitaryBuild(uint8_t nation) override { builds.push_back(nation); }
  bool HasPeaceEvent() const override { return peace; }
  uint32_t GetChangeDate(uint8_t a, uint8_t b) const override {
    const auto it = changeDates.find(Pair(a, b));
    return it == changeDates.end() ? 0 : it->second;
  }
  void SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t date) override {
    GetWelt().SetNationRelation(a, b, relation);
    changeDates[Pair(a, b)] = date;
  }
  CEventHandle CreateAnnexationTimer(uint8_t nation, uint8_t target, uint32_t due) override {
    auto* timer = new CTimer;
    timer->owner = nation;
    timer->target = target;
    return timer->Schedule(due);
  }
  bool GetAnnexationTarget(CEventHandle handle, uint8_t& target) const override {
    const auto* timer = dynamic_cast<const CTimer*>(GetEventSystem().GetElement(handle));
    if (!timer) return false;
    target = timer->target;
    return true;
  }
  static int Pair(uint8_t a, uint8_t b) { return std::min(a, b) * 4 + std::max(a, b); }

  bool peace = true;
  std::map<int, uint32_t> changeDates;
  std::vector<uint8_t> timers, builds, rankings;
};

// The chronicle entries and the order letter the nations make, played by one test class put in
// for their type ids: each entry made is told as a line; an order is delivered to its
// recipient and tells whether it was achieved.
struct SOrderRecord : SCreateRecord {
  CHaendlerHandle recipient;
  uint8_t ordering = 0, target = 0;
};

class CNationLetter : public CLetterBase, public IAnnexationOrder {
 public:
  CNationLetter(CLetterHandle handle, uint32_t type) : CLetterBase(handle, type) {}
  void GetText(std::u16string& out) const override { out = u"text"; }
  void GetHeader(std::u16string& out) const override { out = u"header"; }
  int32_t GetCategory() const override {
    return GetType() == NLetterType::kAnnexationOrder ? kCategoryOrder : kCategoryChronicle;
  }
  uint8_t GetOrderingNation() const override { return ordering; }
  uint8_t GetTargetNation() const override { return target; }
  void MarkAchieved() override { achieved = IsRead(); }

  static CLetterBase* Create(CLetterHandle handle, const SCreateRecord& record) {
    auto letter = std::make_unique<CNationLetter>(handle, static_cast<uint32_t>(record.m_iType));
    const auto number = [](auto value) { return std::to_string(value); };
    switch (record.m_iType) {
      case NLetterType::kChronicleNationRelations: {
        const auto& r = static_cast<const SNationRelationsRecord&>(record);
        Told("relations " + number(r.first) + " " + number(r.second));
        break;
      }
      case NLetterType::kChronicleAnnexation: {
        const auto& r = static_cast<const SAnnexationRecord&>(record);
        Told("annexation " + number(r.town.GetIndex()) + " " + number(r.oldNation) + " " + number(r.newNation) + " seat " +
             number(r.newSeat.GetIndex()) + " governor " + number(r.governorFirst) + " " + number(r.governorLast));
        break;
      }
      case NLetterType::kChronicleNewGovernor:
        Told("governor " + number(static_cast<const STownLetterRecord&>(record).town.GetIndex()));
        break;
      case NLetterType::kAnnexationOrder: {
        const auto& r = static_cast<const SOrderRecord&>(record);
        letter->ordering = r.ordering;
        letter->target = r.target;
        letter->Deliver(r.recipient);
        return letter.release();
      }
    }
    letter->Publish();
    return letter.release();
  }
  static CLetterBase* Read(MemStream& stream, uint32_t version) {
    auto letter = std::make_unique<CNationLetter>(CLetterHandle(), 0);
    letter->Load(stream, version);
    return letter.release();
  }
  static void Told(std::string line) {
    if (s_pTold) s_pTold->push_back(std::move(line));
  }

  static inline std::vector<std::string>* s_pTold = nullptr;
  uint8_t ordering = 0, target = 0;
  bool achieved = false;
};

class CNationLetters {
 public:
  static constexpr int32_t kTypes[] = {NLetterType::kChronicleNationRelations, NLetterType::kChronicleAnnexation,
                                       NLetterType::kChronicleNewGovernor, NLetterType::kAnnexationOrder};
  CNationLetters() {
    CNationLetter::s_pTold = &told;
    for (int32_t type : kTypes) m_Replaced.push_back(ReplaceLetterClass(type, {CNationLetter::Create, CNationLetter::Read}));
  }
  ~CNationLetters() {
    GetLetterHandler().Reset();
    for (size_t i = 0; i < m_Replaced.size(); ++i) ReplaceLetterClass(kTypes[i], m_Replaced[i]);
    CNationLetter::s_pTold = nullptr;
  }
  // An annexation order of a nation against another, in the trader's mailbox.
  CNationLetter& Order(CHaendlerHandle recipient, uint8_t ordering, uint8_t target) {
    return *static_cast<CNationLetter*>(
        GetLetterHandler().CreateAndGet(SOrderRecord{{NLetterType::kAnnexationOrder}, recipient, ordering, target}));
  }
  std::vector<std::string> told;

 private:
  std::vector<SLetterClass> m_Replaced;
};

// The NPC handler: NPCs with a type, a town (whose list holds them) and, for a captain for
// hire, the captain it offers.
class CFakeNpcs : public IWorldNpcs, public INameCharacters {
 public:
  struct SNpc {
    int32_t type;
    CStadtHandle town;
    CCaptainHandle captain;
    uint8_t first = 255, last = 255;
  };
  CNPCHandle Create(int32_t type, CStadtHandle town) override {
    const CNPCHandle npc = CNPCHandle::Make(m_uNext++, 1);
    npcs[npc.GetValue()] = {type, CStadtHandle(), CCaptainHandle(), static_cast<uint8_t>(npc.GetIndex()), 7};
    SetTown(npc, town);
    return npc;
  }
  CNPCHandle CreateCaptain(CStadtHandle town, CCaptainHandle captain) override {
    if (!makesCaptains) return CNPCHandle();
    const CNPCHandle npc = Create(kCaptainForHire, town);
    npcs[npc.GetValue()].captain = captain;
    return npc;
  }
  bool Exists(CNPCHandle npc) override { return npcs.count(npc.GetValue()) != 0; }
  int32_t GetType(CNPCHandle npc) override { return npcs.at(npc.GetValue()).type; }
  CStadtHandle GetTown(CNPCHandle npc) override { return npcs.at(npc.GetValue()).town; }
  CCaptainHandle GetCaptain(CNPCHandle npc) override { return npcs.at(npc.GetValue()).captain; }
  CHaendlerHandle GetTrader(CNPCHandle) override { return CHaendlerHandle(); }
  bool IsEngaged(CNPCHandle) override { return false; }
  void SetTown(CNPCHandle npc, CStadtHandle town) override {
    SNpc& record = npcs.at(npc.GetValue());
    if (CStadt* old = record.town.Get()) old->GetNpcs().Remove(npc);
    record.town = town;
    if (CStadt* place = town.Get()) place->GetNpcs().Append(npc);
  }
  void Destroy(CNPCHandle npc) override {
    SetTown(npc, CStadtHandle());
    npcs.erase(npc.GetValue());
    destroyed.push_back(npc);
  }
  void Clear() override { npcs.clear(); }
  CNPCHandle GetWandering(uint8_t, CStadtHandle) override { return CNPCHandle(); }
  bool AcceptsMarriage(CNPCHandle) override { return false; }
  bool GetNameIndexes(CNPCHandle npc, uint8_t& first, uint8_t& last) const override {
    const auto it = npcs.find(npc.GetValue());
    if (it == npcs.end()) return false;
    first = it->second.first;
    last = it->second.last;
    return true;
  }
  // The NPCs of a type in a town's list.
  std::vector<CNPCHandle> InTown(const CStadt& town, int32_t type) {
    std::vector<CNPCHandle> found;
    for (CNPCHandle npc : town.GetNpcs())
      if (Exists(npc) && GetType(npc) == type) found.push_back(npc);
    return found;
  }

  std::map<uint32_t, SNpc> npcs;
  std::vector<CNPCHandle> destroyed;
  bool makesCaptains = true;

 private:
  uint16_t m_uNext = 0;
};

// Connects the real nations and the fakes around them in place of a world's own nations,
// and makes the world new with four real nations (its clock kept).
class CNationSeamsInstaller {
 public:
  CNationSeamsInstaller() {
    CWelt& world = GetWelt();
    const uint32_t time = world.GetGameTime();
    world.DeleteNations();
    GetNationServices().Connect();
    GetWorldServices().npcs = &npcs;
    GetNameSeams().characters = &npcs;
    GetNationSeams() = {&events};
    world.NewWorld();
    world.SetTime(time);
  }
  ~CNationSeamsInstaller() {
    GetNationSeams() = {};
    GetNameSeams().characters = nullptr;
    GetWorldServices().npcs = nullptr;
    GetNationServices().Disconnect();
  }
  CFakeNationEvents events;
  CNationLetters letters;
  CFakeNpcs npcs;
};

// The trader world with the real nations; towns, traders and offices as there.
class CNationWorld : public CTraderWorld {
 public:
  ~CNationWorld() override { GetWelt().Reset(); }
  CNation& Nation(uint8_t i) { return *GetWelt().GetNation(i); }

  // ITownBuildings: the buildings a nation's planning orders.
  struct SBuild {
    CStadtHandle town;
    CHaendlerHandle owner;
    uint8_t type;
  };
  void CreateBuilding(CStadt& town, CHaendlerHandle owner, uint8_t type, bool) override {
    builds.push_back({town.GetHandle(), owner, type});
  }
  std::vector<SBuild> builds;

  CNationSeamsInstaller seams;
};

// The convoy world with the real captains and the fake NPC handler.
class CCaptainWorld : public CConvoyWorld {
 public:
  CCaptainWorld() {
    GetCaptainServices().Connect();
    GetWorldServices().npcs = &npcs;
  }
  ~CCaptainWorld() override {
    GetWelt().Reset();
    GetWorldServices().npcs = nullptr;
    GetCaptainServices().Disconnect();
  }
  CFakeNpcs npcs;
};
