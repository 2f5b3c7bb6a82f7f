/*
 * Queues the news ticker's short messages and builds each one's text when it is read. AddMessage
 * runs a message through the script hold-back, the game switches, a town header and the check
 * kKindTable names for its kind, which Admit carries out; repeat limits are kept by game time in
 * m_LastPosting, town marks in m_TownMarks until a real-time event clears them. Convoy messages
 * freeze the convoy's name when posted. The reader takes the front of m_Queue, asks GetMessageText
 * and GetIcon for it and removes it with PopFront. One instance is made on first use and destroyed
 * by the shutdown hook registered here.
 */
#include "Simulation/Events/MessageSystem.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "Base/Refusals.h"
#include "Base/TextFormat.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/MissionSeams.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/RTEventSystem.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Core.h"
#include "plexa/StringManager.h"

namespace {
// Holds the one system; empty until GetMessageSystem first runs, and again after
// DestroyMessageSystem.
std::unique_ptr<MessageSystem>& Instance() {
  static std::unique_ptr<MessageSystem> instance;
  return instance;
}

// The missions post their achieved and failed messages here.
class CMissionMessages : public IMissionMessages {
 public:
  // Goes through GetMessageSystem on every call, so a mission posting after DestroyMessageSystem
  // creates a fresh, empty system.
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override {
    GetMessageSystem().AddMessage(kind, a, b, c);
  }
};
// Its address is what the start hook below stores in the missions' seam and what the stop hook
// compares against.
CMissionMessages g_MissionMessages;

// The first lambda, run at start-up, plugs the missions into this system; the second, run at
// shutdown, unplugs them and destroys the system. The stream argument is not used.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetMissionSeams().messages = &g_MissionMessages; },
    [] {
      // Clears the seam only while it still points here, leaving any other handler that replaced
      // it in place.
      if (GetMissionSeams().messages == &g_MissionMessages) GetMissionSeams().messages = nullptr;
      DestroyMessageSystem();
    },
    "MessageSystem:Application");

// What a kind checks before it is queued.
enum ECheck : uint8_t {
  // Accepted with no check of its arguments.
  kCheckNone,
  kCheckConvoy,
  kCheckTown,
  kCheckTownRepeat,    // a town, at most once in 20 days per town
  kCheckNationRepeat,  // a nation in argument 2, at most once in 10 days per nation
  // Argument 1 must name a live island.
  kCheckIsland,
  // Arguments 2 and 3 must each be below kNations.
  kCheckTwoNations,
  kCheckTownNation,
  kCheckTownBuccaneer,
  // Argument 2 must be below kBuccaneers; no town is checked.
  kCheckBuccaneer,
  kCheckNation,
  kCheckCharacter,  // a town and a live character, then as a town kind
  kCheckTownMark,   // once per town in 30 seconds of play
  // Also accepted unchecked; only ID_MSG_TOWN_SEP uses it.
  kCheckPass,
};

// How a kind's text is made from its key.
enum EText : uint8_t {
  // The key's text alone, with no arguments.
  kTextKey,
  kTextConvoy,
  // The convoy's name, then the reason of the lowest set bit of arg3.
  kTextConvoyReason,
  kTextTown,
  kTextTownBusiness,
  kTextRank,
  kTextTownGold,
  kTextNation,
  kTextNationReputation,
  kTextPirateName,
  kTextTwoNations,
  kTextTownNation,
  // Picks its key by arg2.
  kTextCelebration,
  kTextBuccaneerTown,
  kTextBuccaneer,
  kTextLevelUpDescription,
  kTextCharacter,
  kTextScript,
};

// One row per kind: its text key, its icon number, and which check and which text builder it uses.
struct SKind {
  const char* key;
  int16_t icon;
  ECheck check;
  EText text;
};

// Row n belongs to kind n: kind 8, ID_MSG_PLAYER_LEVELUP, is row 8. An icon of -1 is the same
// value GetIcon gives a kind outside the table. More rows than kKinds fail to compile; fewer leave
// the last rows with a null key.
constexpr SKind kKindTable[MessageSystem::kKinds] = {
    {"ID_MSG_NONE", -1, kCheckNone, kTextKey},
    {"ID_MSG_AUTOTRADE_INTERRUPT", -1, kCheckConvoy, kTextConvoyReason},
    {"ID_MSG_MISSION_ACHIEVED", 91, kCheckNone, kTextKey},
    {"ID_MSG_MISSION_FAILED", 92, kCheckNone, kTextKey},
    {"ID_MSG_RAW_MAT_MISSING", -1, kCheckTownRepeat, kTextTown},
    {"ID_MSG_WORKER_MISSING", -1, kCheckTownRepeat, kTextTown},
    {"ID_MSG_BUILDING_COMPLETE", -1, kCheckTown, kTextTownBusiness},
    {"ID_MSG_AUTOTRADE_SHIP_LOST", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_PLAYER_LEVELUP", 80, kCheckNone, kTextRank},
    {"ID_MSG_LOAN_FROM_PLAYER", -1, kCheckTown, kTextTownGold},
    {"ID_MSG_LOAN_TO_PLAYER", -1, kCheckTown, kTextTownGold},
    {"ID_MSG_NONE", -1, kCheckNone, kTextKey},
    {"ID_MSG_CONVOY_REPAIRED", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_NATION_HOSTILE_START", 93, kCheckNationRepeat, kTextNation},
    {"ID_MSG_NATION_HOSTILE_END", 94, kCheckNationRepeat, kTextNationReputation},
    {"ID_MSG_PIRATE_ISLAND_DISCOVERED", -1, kCheckIsland, kTextKey},
    {"ID_MSG_BUILDING_LOST", 96, kCheckTown, kTextTown},
    {"ID_MSG_WAR_BEGIN", -1, kCheckTwoNations, kTextTwoNations},
    {"ID_MSG_WAR_END", -1, kCheckTwoNations, kTextTwoNations},
    {"ID_MSG_PIRATE_ISLAND_KNOWN", 95, kCheckIsland, kTextPirateName},
    {"ID_MSG_PIRATE_ISLAND_GROWTH", -1, kCheckIsland, kTextPirateName},
    {"ID_MSG_PIRATE_ISLAND_NEW", -1, kCheckIsland, kTextPirateName},
    {"ID_MSG_PIRATE_ISLAND_DESTROYED", 97, kCheckIsland, kTextPirateName},
    {"ID_MSG_PIRATE_ATTACKS_AUTOTRADE", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_MILITARY_ATTACKS_AUTOTRADE", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_TOWN_ANNEX", -1, kCheckTown, kTextTown},
    {"ID_MSG_TREASUREFLEET_SIGHTED", -1, kCheckTown, kTextTown},
    {"ID_MSG_PLAGUE", -1, kCheckTown, kTextTown},
    {"ID_MSG_GOLD", -1, kCheckTown, kTextTown},
    {"ID_MSG_STARVATION", -1, kCheckTown, kTextTown},
    {"ID_MSG_RATS", -1, kCheckTown, kTextTown},
    {"ID_MSG_RATS_LOST_GOODS", -1, kCheckTown, kTextTown},
    {"ID_MSG_PIRATE_ATTACK_TOWN_OK", -1, kCheckTown, kTextTown},
    {"ID_MSG_PIRATE_ATTACK_TOWN_KO", -1, kCheckTown, kTextTown},
    {"ID_MSG_NATION_ATTACK_TOWN_OK", -1, kCheckTownNation, kTextTownNation},
    {"ID_MSG_NATION_ATTACK_TOWN_KO", -1, kCheckTownNation, kTextTownNation},
    {"ID_MSG_INDIANS_ATTACK_TOWN", -1, kCheckTown, kTextTown},
    {"ID_MSG_AUTOTRADE_DISBAND", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_PLAYER_PIRATE_DESTROYED", -1, kCheckConvoy, kTextConvoy},
    {"ID_MSG_FIRE", -1, kCheckTown, kTextTown},
    {"ID_MSG_SHIP_REPAIRED", -1, kCheckTown, kTextTown},
    {"ID_MSG_WEDDING", 104, kCheckTown, kTextTown},
    {"ID_MSG_CELEBRATION_%02d", 105, kCheckTown, kTextCelebration},
    {"ID_MSG_BUCC_ATTACK_TOWN_OK", -1, kCheckTownBuccaneer, kTextBuccaneerTown},
    {"ID_MSG_BUCC_ATTACK_TOWN_KO", -1, kCheckTownBuccaneer, kTextBuccaneerTown},
    {"ID_MSG_BUCC_DESTROYED", -1, kCheckBuccaneer, kTextBuccaneer},
    {"ID_MSG_NEW_LICENCE", 102, kCheckTown, kTextTown},
    {"ID_MSG_NEW_TOWN", 103, kCheckTown, kTextTown},
    {"ID_MSG_PLAYER_LEVELUP_DESCR_00", -1, kCheckNone, kTextLevelUpDescription},
    {"ID_MSG_SNEAK", -1, kCheckTown, kTextTown},
    {"ID_MSG_AI_FACTORY_RAZED", -1, kCheckTown, kTextTown},
    {"ID_MSG_LOM_EXPIRED", -1, kCheckNation, kTextNation},
    {"ID_MSG_TOWN_GOV_MISSION", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_MARKET_NPC", -1, kCheckCharacter, kTextCharacter},
    {"ID_MSG_TOWN_TAVERN_NPC", -1, kCheckCharacter, kTextCharacter},
    {"ID_MSG_TOWN_WORKER_MISSING", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_RAW_MAT_MISSING", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_STARVATION", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_PLAGUE", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_STORM", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_GOLD", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_RATS", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_RECOVERY", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_PLAGUE_RECOVERY", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_LOW_LQ", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_LOW_LIVING_ROOM", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_SETTLERS_MISSING", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_SNEAK", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_FREE_SHIP", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_CAPTAIN", -1, kCheckTownMark, kTextKey},
    {"ID_MSG_TOWN_SEP", -1, kCheckPass, kTextTown},
    {"ID_MSG_NONE", -1, kCheckNone, kTextScript},
    {"ID_MSG_NONE", -1, kCheckNone, kTextScript},
};

// Nation arguments must be 0 to 3 and buccaneer arguments 0 to 49; kMaxRankIcon caps what a rank
// adds to the level-up icon.
constexpr uint32_t kNations = 4;
constexpr uint32_t kBuccaneers = 50;
constexpr uint32_t kMaxRankIcon = 10;

// Builds a handle from a raw argument; whether it names anything is for IsLiveTown and
// IsLiveConvoy to say.
CStadtHandle TownOf(int32_t value) { return CStadtHandle(static_cast<uint32_t>(value)); }
CConvoyHandle ConvoyOf(int32_t value) { return CConvoyHandle(static_cast<uint32_t>(value)); }
bool IsLiveTown(int32_t value) { return GetWelt().Towns().IsLive(TownOf(value)); }
bool IsLiveConvoy(int32_t value) { return GetWelt().Convoys().IsLive(ConvoyOf(value)); }
// Compares as unsigned, so one test rules out negatives too: Below(-1, 4) sees 4294967295 and is
// false, Below(3, 4) is true.
bool Below(int32_t value, uint32_t limit) { return static_cast<uint32_t>(value) < limit; }
// Packs the kind into the high 16 bits and the index into the low 16: kind 4 and town 7 give
// 0x00040007. Indexes above 65535 lose their high bits.
uint32_t Key(int32_t kind, uint32_t index) { return static_cast<uint32_t>(kind) << 16 | (index & 0xFFFF); }

// Fills the key's text from the string manager with the arguments in order.
std::u16string Format(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

// What the book drops, by reason. The switches, the special script message and the repeats are
// the book's own rules; the others mean a caller handed it what it cannot show.
CRefusal s_HeldBack("MessageSystem", "held back by a special script message");
// One named reason per way a message is dropped; refuse hands each its case as a lambda rather
// than as a built string.
CRefusal s_SwitchedOff("MessageSystem", "switched off by the game switches");
CRefusal s_BadKind("MessageSystem", "no such kind");
CRefusal s_NoConvoy("MessageSystem", "argument 1 is no live convoy");
CRefusal s_NoTown("MessageSystem", "argument 1 is no live town");
CRefusal s_NoIsland("MessageSystem", "argument 1 is no live island");
CRefusal s_NoNation("MessageSystem", "argument 2 or 3 is no nation");
CRefusal s_NoBuccaneer("MessageSystem", "argument 2 is no buccaneer");
CRefusal s_NoCharacter("MessageSystem", "argument 2 is no live character");
CRefusal s_Repeated("MessageSystem", "repeated within its interval");
CRefusal s_TownMarked("MessageSystem", "town news repeated within 30 seconds");

// Kind 4 with arguments 12, 0 and 0 gives "kind 4 (12, 0, 0)".
std::string MessageCase(int32_t kind, int32_t a1, int32_t a2, int32_t a3) {
  return "kind " + std::to_string(kind) + " (" + std::to_string(a1) + ", " + std::to_string(a2) + ", " +
         std::to_string(a3) + ")";
}

// Clears a town kind's mark of one town when its 30 seconds of play have passed.
class CTownMarkExpiry : public CRTEventElement {
 public:
  // Keeps the kind and the town index, the two halves of the mark's key.
  CTownMarkExpiry(int32_t kind, uint16_t town) : m_iKind(kind), m_uTown(town) {}
  // Looks the system up when it fires, not when it was queued.
  void Fire() override { GetMessageSystem().ClearTownMark(m_iKind, m_uTown); }

 private:
  int32_t m_iKind;
  uint16_t m_uTown;
};
}  // namespace

// Creates the system on first use.
MessageSystem& GetMessageSystem() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<MessageSystem>();
  return *instance;
}

// The next GetMessageSystem builds a fresh, empty one.
void DestroyMessageSystem() { Instance().reset(); }

// Any kind outside 0 to kKinds-1, negatives included, gets the same key as row 0.
const char* MessageSystem::GetKey(int32_t kind) { return Below(kind, kKinds) ? kKindTable[kind].key : "ID_MSG_NONE"; }

// The steps run in a fixed order: hold-back, switch, town header, kind range, Admit, then
// queueing. A message refused by the first two changes nothing, not even the header town.
void MessageSystem::AddMessage(int32_t kind, int32_t arg1, int32_t arg2, int32_t arg3) {
  const auto refuse = [&](CRefusal& reason) {
    reason.Note([&] { return MessageCase(kind, arg1, arg2, arg3); });
  };
  // A special script message holds back every new message until the ticker has taken it.
  if (!m_Queue.empty() && m_Queue.front()->kind == kSpecialScript) return refuse(s_HeldBack);
  const CGlobals& globals = GetGlobals();
  // The level-up and its description answer to their own switch; every other kind answers to the
  // general message switch.
  const bool rankKind = kind == kPlayerLevelUp || kind == kLevelUpDescription;
  if (!globals.IsOn(rankKind ? CGlobals::kLevelUpMessages : CGlobals::kMessages)) return refuse(s_SwitchedOff);

  // The news of a town comes under one header; it stays queued even when the message itself
  // is dropped below.
  if (kind >= kFirstTownKind && kind <= kLastTownKind && IsLiveTown(arg1)) {
    // A header is queued when the town differs from the last header town or the queue is empty.
    // News of town 5, then town 5 again, shares one header; town 5, a convoy message, then town 5
    // gives two, since any kind outside the town range, or with a dead town, resets m_HeaderTown.
    if (!(TownOf(arg1) == m_HeaderTown) || m_Queue.empty()) {
      m_HeaderTown = TownOf(arg1);
      // The header carries the same three arguments as the message that opened it.
      m_Queue.push_back(std::make_unique<CMessage>(CMessage{kTownHeader, arg1, arg2, arg3, {}}));
    }
  } else {
    m_HeaderTown = CStadtHandle();
  }

  // Refuses kind 0 and anything above kTownHeader before the table is read, so Admit sees only
  // rows 1 to kTownHeader.
  if (kind < 1 || kind > kTownHeader) return refuse(s_BadKind);
  // Admit returns null to let the message through.
  if (CRefusal* reason = Admit(kind, arg1, arg2, arg3)) return refuse(*reason);

  auto message = std::make_unique<CMessage>(CMessage{kind, arg1, arg2, arg3, {}});
  // Convoy kinds take the convoy's name now, while the convoy can still be asked for it.
  if (kKindTable[kind].check == kCheckConvoy) KeepConvoyName(*message);
  m_Queue.push_back(std::move(message));
}

// Each branch that records a posting (FirstWithin, MarkTown) comes after every other check of its
// kind, so a message refused for a bad argument never starts a repeat interval or a mark.
CRefusal* MessageSystem::Admit(int32_t kind, int32_t arg1, int32_t arg2, int32_t arg3) {
  // Computed for every kind but used only by town kinds; for the others it is just whatever arg1
  // converts to.
  const uint16_t townIndex = TownOf(arg1).GetIndex();
  // Turns a condition into null when it is met, or into the given reason when it is not.
  const auto need = [](bool met, CRefusal& reason) { return met ? nullptr : &reason; };
  const auto town = [&] { return need(IsLiveTown(arg1), s_NoTown); };
  switch (kKindTable[kind].check) {
    case kCheckNone:
    case kCheckPass: return nullptr;
    case kCheckConvoy: return need(IsLiveConvoy(arg1), s_NoConvoy);
    case kCheckTown: return town();
    case kCheckTownRepeat:
      if (CRefusal* refused = town()) return refused;
      return need(FirstWithin(kind, townIndex, kTownRepeatTicks), s_Repeated);
    case kCheckNationRepeat:
      if (!Below(arg2, kNations)) return &s_NoNation;
      return need(FirstWithin(kind, static_cast<uint32_t>(arg2), kNationRepeatTicks), s_Repeated);
    case kCheckIsland: return need(GetWelt().Islands().IsLive(CIslandHandle(static_cast<uint32_t>(arg1))), s_NoIsland);
    case kCheckTwoNations: return need(Below(arg2, kNations) && Below(arg3, kNations), s_NoNation);
    case kCheckTownNation:
      if (CRefusal* refused = town()) return refused;
      return need(Below(arg2, kNations), s_NoNation);
    case kCheckTownBuccaneer:
      if (CRefusal* refused = town()) return refused;
      return need(Below(arg2, kBuccaneers), s_NoBuccaneer);
    case kCheckBuccaneer: return need(Below(arg2, kBuccaneers), s_NoBuccaneer);
    case kCheckNation: return need(Below(arg2, kNations), s_NoNation);
    case kCheckCharacter: {
      if (CRefusal* refused = town()) return refused;
      IWorldNpcs* npcs = GetWorldServices().npcs;
      if (!npcs || !npcs->Exists(CNPCHandle(static_cast<uint32_t>(arg2)))) return &s_NoCharacter;
      return need(MarkTown(kind, townIndex), s_TownMarked);
    }
    case kCheckTownMark: return need(MarkTown(kind, townIndex), s_TownMarked);
  }
  // Reached only by a check value the switch does not list.
  return &s_BadKind;
}

// True the first time a key is seen, storing the time. Then, with an interval of 20: stored 100, a
// try at 115 gives 15 and is refused, and the time stays 100; a try at 121 gives 21 and is
// accepted, and 121 is stored. Refusals never move the window on. If the clock is below the stored
// time, the unsigned difference wraps high and the try passes.
bool MessageSystem::FirstWithin(int32_t kind, uint32_t index, uint32_t interval) {
  const uint32_t now = GetWelt().GetGameTime();
  const auto [it, first] = m_LastPosting.try_emplace(Key(kind, index), now);
  if (first) return true;
  if (now - it->second <= interval) return false;
  it->second = now;
  return true;
}

// The insert fails for a key already marked, which refuses the message; a new mark schedules its
// own clearing after kTownMarkSeconds through the real-time event system.
bool MessageSystem::MarkTown(int32_t kind, uint16_t townIndex) {
  if (!m_TownMarks.insert(Key(kind, townIndex)).second) return false;
  GetRTEventSystem().Add(new CTownMarkExpiry(kind, townIndex), kTownMarkSeconds);
  return true;
}

// Erasing a key that is not there, for example after Clear, does nothing.
void MessageSystem::ClearTownMark(int32_t kind, uint16_t townIndex) { m_TownMarks.erase(Key(kind, townIndex)); }

bool MessageSystem::HasTownMark(int32_t kind, uint16_t townIndex) const {
  return m_TownMarks.count(Key(kind, townIndex)) != 0;
}

// The caller's arg2 moves to arg3 first; kTextConvoyReason later reads its reason bits from arg3.
// arg2 then holds a custom name index, or a captain's packed name, or kNoName with the name kept
// in message.text.
void MessageSystem::KeepConvoyName(CMessage& message) const {
  message.arg3 = message.arg2;
  const SNameSeams& seams = GetNameSeams();
  SConvoyNames convoy;
  SCaptainNames captain;
  if (seams.convoys && seams.convoys->GetConvoy(ConvoyOf(message.arg1), convoy)) {
    // Only an index below the number of custom names counts as one.
    if (convoy.customName < GetNames().GetCount(CNames::kCustomName)) {
      message.arg2 = convoy.customName;
      return;
    }
    if (seams.captains && seams.captains->GetCaptain(convoy.captain, captain)) {
      // The first name goes in bits 8 to 15 and the surname in bits 0 to 7: first 3 and surname 12
      // pack to kCaptainName | 0x030C, which ConvoyText splits again.
      message.arg2 = static_cast<int32_t>(kCaptainName | uint32_t{captain.first} << 8 | captain.surname);
      return;
    }
  }
  // Neither a custom name nor a captain: the name the convoy goes by now.
  message.arg2 = CNames::kNoName;
  message.text = ConvoyName(ConvoyOf(message.arg1));
}

// Checks the same hold-back and message switch as AddMessage but uses no kind table; a script
// message also ends the current town header.
void MessageSystem::AddScriptMessage(const std::u16string& text, bool special) {
  const auto refuse = [&](CRefusal& reason) {
    reason.Note([&] { return std::string(special ? "special " : "") + "script message"; });
  };
  // Only a special message at the front holds others back; one still waiting behind other messages
  // does not.
  if (!m_Queue.empty() && m_Queue.front()->kind == kSpecialScript) return refuse(s_HeldBack);
  if (!GetGlobals().IsOn(CGlobals::kMessages)) return refuse(s_SwitchedOff);
  m_HeaderTown = CStadtHandle();
  // Once a special message reaches the front, it blocks every AddMessage and AddScriptMessage
  // until PopFront removes it.
  m_Queue.push_back(std::make_unique<CMessage>(CMessage{special ? kSpecialScript : kScript, 0, 0, 0, text}));
}

// Also forgets every repeat time and town mark, so the next posting of any kind is accepted as a
// first.
void MessageSystem::Clear() {
  m_Queue.clear();
  m_HeaderTown = CStadtHandle();
  m_TownMarks.clear();
  m_LastPosting.clear();
}

// Removing from an empty queue does nothing.
void MessageSystem::PopFront() {
  if (!m_Queue.empty()) m_Queue.pop_front();
}

// The level-up icon adds the rank in arg2, clamped to 0 to 10, to row 8's icon of 80: rank 3 gives
// 83, rank 15 gives 90, rank -2 gives 80. Other kinds take their row's icon, and kinds outside the
// table get -1.
int32_t MessageSystem::GetIcon(const CMessage& message) const {
  if (message.kind == kPlayerLevelUp)
    return kKindTable[kPlayerLevelUp].icon + static_cast<int32_t>(std::min(static_cast<uint32_t>(std::max(message.arg2, 0)), kMaxRankIcon));
  return Below(message.kind, kKinds) ? kKindTable[message.kind].icon : -1;
}

// An empty handle when arg1 no longer names a live town, so a reader must check it.
CStadtHandle MessageSystem::GetMessageTown(const CMessage& message) const {
  return IsLiveTown(message.arg1) ? TownOf(message.arg1) : CStadtHandle();
}

// An empty handle when arg1 no longer names a live convoy.
CConvoyHandle MessageSystem::GetMessageConvoy(const CMessage& message) const {
  return IsLiveConvoy(message.arg1) ? ConvoyOf(message.arg1) : CConvoyHandle();
}

// Prefers the live convoy's link text; once the convoy is gone it uses the name frozen by
// KeepConvoyName: first the kept text, then a packed captain name, then a custom name index.
std::u16string MessageSystem::ConvoyText(const CMessage& message) const {
  if (IsLiveConvoy(message.arg1)) return ConvoyLinkText(ConvoyOf(message.arg1));
  if (!message.text.empty()) return message.text;
  const auto stored = static_cast<uint32_t>(message.arg2);
  if (stored & kCaptainName) return PersonName(stored >> 8 & 0xFF, stored & 0xFF);
  return GetNames().GetText(CNames::kCustomName, stored);
}

// Rank 1 uses row 48's key unchanged; 2 to 8 show the convoy and licence limits of the rank the
// player holds now, with the index clamped to the rank table's last row; 9 takes one key with no
// arguments, and every other value, 0 and negatives included, takes another.
std::u16string MessageSystem::LevelUpDescription(int32_t rank) const {
  if (rank == 1) return Format(GetKey(kLevelUpDescription), {});
  if (rank >= 2 && rank <= 8) {
    // The limits of the rank the player holds now.
    const CHaendler* player = GetPlayerHandle().Get();
    // With no player, the described rank itself selects the row.
    const uint8_t held = player ? player->GetRank() : static_cast<uint8_t>(rank);
    const CHaendler::SRankRow& row = CHaendler::kRankTable[std::min<uint8_t>(held, CHaendler::kRanks - 1)];
    // Rank 2 has its own key; ranks 3 to 8 share one.
    return Format(rank == 2 ? "ID_MSG_PLAYER_LEVELUP_DESCR_04" : "ID_MSG_PLAYER_LEVELUP_DESCR_01",
                  {GroupDigits(row.maxConvoys), GroupDigits(row.maxLicences)});
  }
  return Format(rank == 9 ? "ID_MSG_PLAYER_LEVELUP_DESCR_02" : "ID_MSG_PLAYER_LEVELUP_DESCR_03", {});
}

// Script kinds return their stored text unchanged; any kind outside 1 to kTownHeader gives ERROR;
// the rest follow their row's text builder.
void MessageSystem::GetMessageText(const CMessage& message, std::u16string& out) const {
  const int32_t kind = message.kind;
  if (kind == kScript || kind == kSpecialScript) {
    out = message.text;
    return;
  }
  if (kind < 1 || kind > kTownHeader) {
    out = u"ERROR";
    return;
  }
  const SKind& entry = kKindTable[kind];
  const CNames& names = GetNames();
  const auto town = [&] { return TownLinkText(TownOf(message.arg1)); };
  const auto nation = [&](int32_t n) { return names.GetText(CNames::kNation, static_cast<uint32_t>(n)); };
  switch (entry.text) {
    case kTextKey:
    case kTextScript: out = Format(entry.key, {}); return;
    case kTextConvoy: out = Format(entry.key, {ConvoyText(message)}); return;
    case kTextConvoyReason: {
      out = Format(entry.key, {ConvoyText(message)});
      // Appends at most one reason: the lowest set bit of arg3 that has a key. For arg3 0b110 only
      // bit 1's key is added; bits past the end of kInterruptReasonKeys are ignored.
      for (uint32_t bit = 0; bit < std::size(kInterruptReasonKeys); ++bit) {
        if (static_cast<uint32_t>(message.arg3) & (1u << bit)) {
          out += u' ';
          out += Format(kInterruptReasonKeys[bit], {});
          break;
        }
      }
      return;
    }
    case kTextTown: out = Format(entry.key, {town()}); return;
    case kTextTownBusiness:
      out = Format(entry.key, {town(), names.GetText(CNames::kBusiness, static_cast<uint32_t>(message.arg2))});
      return;
    case kTextRank: out = Format(entry.key, {RankName(message.arg2, false)}); return;
    case kTextTownGold: out = Format(entry.key, {town(), FormatGoldInText(message.arg2)}); return;
    case kTextNation: out = Format(entry.key, {nation(message.arg2)}); return;
    case kTextNationReputation: {
      const CHaendler* player = GetPlayerHandle().Get();
      // Without a player the reputation level is 0.
      const uint8_t level = player ? player->GetRepLevel(static_cast<uint8_t>(message.arg2)) : 0;
      out = Format(entry.key, {nation(message.arg2), ReputationText(level)});
      return;
    }
    case kTextPirateName:
      out = Format(entry.key, {names.GetIslandName(CIslandHandle(static_cast<uint32_t>(message.arg1)))});
      return;
    case kTextTwoNations: out = Format(entry.key, {nation(message.arg2), nation(message.arg3)}); return;
    case kTextTownNation: out = Format(entry.key, {town(), nation(message.arg2)}); return;
    case kTextCelebration:
      // The row's key holds a %02d; FormatKey gets it together with arg2, so each celebration
      // level reads its own key.
      out = Format(FormatKey(entry.key, message.arg2, 0).c_str(), {town()});
      return;
    case kTextBuccaneerTown:
      // arg2 indexes the officer names, the same range that Admit limits to kBuccaneers.
      out = Format(entry.key, {names.GetText(CNames::kOfficerName, static_cast<uint32_t>(message.arg2)), town()});
      return;
    case kTextBuccaneer:
      out = Format(entry.key, {names.GetText(CNames::kOfficerName, static_cast<uint32_t>(message.arg2))});
      return;
    // Uses arg2 as the rank.
    case kTextLevelUpDescription: out = LevelUpDescription(message.arg2); return;
    case kTextCharacter: {
      // The name stays empty when no character seam is set or the lookup fails, and the key is
      // still formatted with it.
      uint8_t first = 0, surname = 0;
      const INameCharacters* characters = GetNameSeams().characters;
      std::u16string name;
      if (characters && characters->GetNameIndexes(CNPCHandle(static_cast<uint32_t>(message.arg2)), first, surname))
        name = PersonName(first, surname);
      out = Format(entry.key, {name});
      return;
    }
  }
}
