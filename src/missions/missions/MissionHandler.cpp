/*
 * The mission handler is the element table that owns every CMission, making missions from a create
 * record or reading them from a save, and it drives offers, saving and loading. A delayed
 * initialization step wires it into the world: the mission calls, the save part, the script-timer
 * event, the new-game hooks and the sea marker expiry. Its counterpart unwires these and destroys
 * the handler. GetMissionHandler makes the handler on first use, and the handler registers itself
 * as the table through which mission handles resolve. An offer runs each candidate script's OnInit
 * on one scratch mission and creates a real mission only for the first that accepts.
 */
#include "missions/MissionHandler.h"

#include <memory>
#include <ostream>
#include <vector>

#include "Simulation/Events/EventPlayerQuestion.h"
#include "Simulation/Events/EventScriptTimer.h"
#include "Simulation/Events/EventSeaMarker.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/Logging.h"
#include "Synchronisation/NewGameHooks.h"
#include "missions/ScriptTableText.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionKeys.h"
#include "Simulation/MissionSeams.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventLoad.h"

using NKestrand::CLuaStackTop;
using NKestrand::CLuaState;
using NKestrand::GetTableVar;
using NKestrand::lua_cast;
namespace Keys = NMissionKeys;

namespace {
// Passed through CreateElement to CreateMissionElement; info points at the caller's data and is
// read only during that call.
struct SMissionCreateRecord : SCreateRecord {
  const CMissionCreateInfo* info;
};

// Called by CreateElement with the new handle; when _CreateVTbl fails, the unique_ptr frees the
// mission before the failure leaves.
CMission* CreateMissionElement(CMissionHandle handle, const SCreateRecord& record) {
  auto mission = std::make_unique<CMission>(handle);
  mission->_CreateVTbl(*static_cast<const SMissionCreateRecord&>(record).info);
  return mission.release();
}

// A mission from a save starts with the invalid handle, and MemoryRead reads its own handle and
// data; a failing read frees it.
CMission* ReadMissionElement(MemStream& stream, uint32_t version) {
  auto mission = std::make_unique<CMission>(CMissionHandle());
  mission->MemoryRead(stream, version);
  return mission.release();
}

constexpr const char* kSaveSource = "missions/MissionHandler";
enum : int32_t { kLineSection = 180 };

// Lets the save code reach the handler without knowing its type; each call goes to the current
// handler and makes one when none exists.
class CMissionSavePart : public ISavePart {
 public:
  void Save(MemStream& stream) override { GetMissionHandler()->MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t version) override { GetMissionHandler()->MemoryRead(stream, version); }
};
CMissionSavePart g_SavePart;

void ConnectMissions() {
  SetMissionCalls(GetMissionHandler());
  GetSaveParts().missions = &g_SavePart;
  // One script-timer event object for the whole run, reached through the mission seams.
  static CEventScriptTimer scriptTimers;
  GetMissionSeams().scriptTimers = &scriptTimers;
  SNewGameHooks& hooks = GetNewGameHooks();
  hooks.loadScriptPath = [](const std::string& folder) { CMission::LoadScriptPath(folder); };
  hooks.runStartScripts = [] { GetMissionHandler()->RunStartScripts(); };
  hooks.scheduleWelcomeQuestion = [] { CEventPlayerQuestion::Create(); };
  GetSeaMarkerHooks().createExpiryEvent = [](CSeaMarkerHandle marker, uint32_t due) {
    CEventHandle handle;
    CEventSeaMarker::Create(handle, marker, due);
    return handle;
  };
}

// Undoes ConnectMissions, clearing the save part only while it is still this one, then destroys
// the handler and its missions with it.
void DisconnectMissions() {
  if (GetSaveParts().missions == &g_SavePart) GetSaveParts().missions = nullptr;
  GetMissionSeams().scriptTimers = nullptr;
  SNewGameHooks& hooks = GetNewGameHooks();
  hooks.loadScriptPath = nullptr;
  hooks.runStartScripts = nullptr;
  hooks.scheduleWelcomeQuestion = nullptr;
  GetSeaMarkerHooks().createExpiryEvent = nullptr;
  DestroyMissionHandler();
}

// Holds the one handler; empty until first use and again after DestroyMissionHandler.
std::unique_ptr<CMissionHandler>& Instance() {
  static std::unique_ptr<CMissionHandler> instance;
  return instance;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { ConnectMissions(); },
                                                                   [] { DisconnectMissions(); }, "MissionHandler:Application");

enum EScriptType : int32_t { kTavern = 2, kGovernor = 3 };
}  // namespace

ISavePart& GetMissionSavePart() { return g_SavePart; }

CMissionHandler* GetMissionHandler() {
  auto& instance = Instance();
  // Made on first use, also after DestroyMissionHandler, so a later call gets a fresh, empty
  // handler.
  if (!instance) instance = std::make_unique<CMissionHandler>();
  return instance.get();
}

void DestroyMissionHandler() {
  // Mission calls are cut first, so nothing reaches the handler while it is being destroyed.
  SetMissionCalls(nullptr);
  Instance().reset();
}

CMissionHandler::CMissionHandler() {
  // The mission element type is registered with its create and read functions.
  RegisterType(CMission::kElementType, CreateMissionElement, ReadMissionElement);
  CMissionHandle::SetTable(this);
}

CMissionHandler::~CMissionHandler() {
  Clear();
  // Clear destroys the missions while handles still resolve through this table; the table is unset
  // only while it is still this one.
  if (CMissionHandle::GetTable() == this) CMissionHandle::SetTable(nullptr);
}

std::string CMissionHandler::GetScriptName(CMissionHandle mission) const {
  CMission* element = GetElement(mission);
  // An unknown mission gives the empty name.
  return element ? element->GetScriptName() : std::string();
}

void CMissionHandler::Call(CMissionHandle mission, CMissionEventBase& event) {
  if (CMission* element = GetElement(mission)) element->CallReported(event);
}

CMissionHandle CMissionHandler::CreateMission(const CMissionCreateInfo& info) {
  SMissionCreateRecord record;
  record.m_iType = CMission::kElementType;
  record.info = &info;
  const CMissionHandle handle = CreateElement(record);
  bool accepted;
  try {
    // OnInit may already have destroyed the mission when OnCreate ended it; GetElement then gives
    // null below.
    accepted = GetElement(handle)->OnInit(info);
  } catch (...) {
    // A half-made mission would stay offering forever: it goes before the failure goes on.
    CMission* mission = GetElement(handle);
    // A mission that finished initialisation is left as its handlers left it; only a half-made one
    // is removed, together with its MISSION_TABLE entry.
    if (mission && !mission->IsInitialised()) {
      CMission::ClearMissionEntry(handle);
      RemoveElement(handle);
    }
    // The failure goes on to the caller, such as RunReported in LUAGlobal_CreateMission or
    // OfferFrom.
    throw;
  }
  // On a refusal the element and its entry go and the invalid handle is returned; false also comes
  // when OnCreate ended the mission.
  if (accepted) return handle;
  RemoveElement(handle);
  CMission::ClearMissionEntry(handle);
  return CMissionHandle();
}

void CMissionHandler::Reset() {
  // The script environment is registered anew before the missions are cleared.
  RegisterScriptEnvironment();
  Clear();
}

bool CMissionHandler::OwnsOpenMission(CNPCHandle npc) {
  // Each step finds the next element from the current one's handle.
  for (CMission* mission = GetFirst(); mission; mission = GetNext(mission->GetHandle())) {
    const int32_t state = mission->GetState();
    // Only offering or running missions count; achieved, failed or ended ones do not keep a
    // governor from offering.
    if ((state == CMission::MSTATE_OFFERING || state == CMission::MSTATE_RUNNING) && mission->GetOwner() == npc) return true;
  }
  return false;
}

void CMissionHandler::ShuffleScriptNames(std::vector<std::string>& names, CRandom& random) {
  // Draws without replacement: each round takes one of the names left and fills its slot with the
  // last. With A, B, C and draws 4, 6, 0, the result is B (4 % 3 = 1), then A (6 % 2 = 0, with C
  // moved into slot 0), then C.
  std::vector<std::string> left = std::move(names);
  names.clear();
  while (!left.empty()) {
    const size_t drawn = random.Next() % left.size();
    names.push_back(std::move(left[drawn]));
    left[drawn] = std::move(left.back());
    left.pop_back();
  }
}

void CMissionHandler::CollectOffers(bool tavern, bool governor, std::vector<std::string>& tavernList,
                                    std::vector<std::string>& governorList) {
  // The stack top is restored when the collection returns or raises.
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  // Sorted first: the hash order of a table differs between runs.
  for (const NKestrand::SScriptKey& key : env.SortedKeys(scripts)) {
    // Every key of SCRIPT_TABLE must be a string; any other key is a script error that ends the
    // whole collection.
    if (key.type != NKestrand::kLuaString) env.Error("Bad lua cast (const char*)\n");
    CLuaStackTop entry(env);
    // Each entry must be a table with the numbers kType, kTCount, kICount and kMCount; a missing
    // field raises the GetTableVar script error.
    GetTableVar(env, scripts, key.text.c_str(), NKestrand::kLuaTable);
    const int script = env.GetTop();
    auto number = [&](const char* field) {
      GetTableVar(env, script, field, NKestrand::kLuaNumber);
      const int32_t value = lua_cast<int>(env, -1);
      env.Pop(1);
      return value;
    };
    const int32_t type = number(Keys::kType);
    const bool wanted = (type == kTavern && tavern) || (type == kGovernor && governor);
    if (!wanted) continue;
    // Summed in 64 bits so two large counts cannot overflow. With 1 timer and 2 instances, a
    // kMCount of 3 keeps the script out (3 < 3 fails), while a kMCount of 4 lets it in.
    const int64_t running = int64_t{number(Keys::kTCount)} + number(Keys::kICount);
    if (running < number(Keys::kMCount)) (type == kTavern ? tavernList : governorList).push_back(key.text);
  }
}

void CMissionHandler::OfferFrom(const std::vector<std::string>& names, CStadtHandle town, CHaendlerHandle trader,
                                CMission& scratch) {
  // The names are tried in their shuffled order until the first one whose OnInit gives a non-zero
  // answer.
  for (const std::string& name : names) {
    const CMissionCreateInfo info(town, trader, name);
    const std::string what = "mission '" + name + "'";
    int32_t answer = 0;
    const bool asked = CMission::RunReported(what, [&] {
      // The scratch mission gets a fresh instance table for each name; the answer only decides
      // whether a real mission is created.
      scratch._CreateVTbl(info);
      answer = scratch.AskOnInit();
    });
    // The scratch handle's MISSION_TABLE entry is cleared after every try, failed or not, so no
    // scratch data stays behind.
    CMission::ClearMissionEntry(scratch.GetHandle());
    // A failed OnInit or a zero answer moves on to the next name.
    if (!asked || answer == 0) continue;
    // A creation that fails has removed its mission again.
    CMission::RunReported(what, [&] { CreateMission(info); });
    // At most one mission comes from each list per visit, whether or not its creation succeeded.
    return;
  }
}

void CMissionHandler::OfferMissions(CStadtHandle town, CHaendlerHandle trader) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kScriptTable);
  // Without a SCRIPT_TABLE there is nothing to offer.
  if (!env.IsTable(-1)) return;
  // MISSION_TABLE is made here when missing, before any OnInit runs.
  CMission::PushMissionTable(env);

  CStadt* pTown = town.Get();
  // No offers for a town that no longer resolves or a trader not present.
  if (!pTown || !TownWorld().IsTraderPresent(trader)) return;
  const CNPCHandle governorNpc = pTown->GetGovernor();
  const IMissionLicences* licences = GetMissionSeams().licences;
  std::vector<std::string> tavernList, governorList;
  // The visit goes on whatever a script's table holds: a table that cannot be read offers
  // nothing.
  const bool collected = CMission::RunReported("the mission offers of a town", [&] {
    // Governor missions need a governor, none of the governor's missions offering or running, a
    // licence seam under which the player holds the town's licence, and a reputation level of at
    // least 2 with the town's nation.
    const bool governor = governorNpc.GetIndex() != NHandle::kNoIndex && !OwnsOpenMission(governorNpc) && licences &&
                          licences->PlayerHoldsLicence(town) &&
                          TownWorld().GetRepLevel(trader, pTown->GetNation()) >= 2;
    // Tavern missions need at least one free tavern place.
    const bool tavern = pTown->GetFreeTavernPlaces() > 0;
    CollectOffers(tavern, governor, tavernList, governorList);
  });
  if (!collected) return;

  // One scratch mission with the invalid handle serves every OnInit question of this visit and is
  // destroyed when the function returns.
  CMission scratch{CMissionHandle()};
  // Tavern offers come first and governor offers second, each list shuffled with the world's
  // random generator.
  for (std::vector<std::string>* list : {&tavernList, &governorList}) {
    if (list->empty()) continue;
    ShuffleScriptNames(*list, GetWelt().GetRandom());
    OfferFrom(*list, town, trader, scratch);
  }
}

void CMissionHandler::MemoryWrite(MemStream& stream) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  // The section holds the script path, the GLOBALS text and then the elements, and MemoryRead
  // reads them in that same order.
  stream.WriteString(CMission::GetScriptPath());
  env.GetGlobal(Keys::kGlobals);
  std::string globals;
  // A GLOBALS text over CScriptTableText::kMaxSize is replaced by an empty table, so the save
  // still completes.
  if (!CScriptTableText::Write(env, -1, globals)) {
    NKestrand::Log().Printf(1, "GLOBALS would take more than %zu bytes of the save: it is saved empty\n",
                            CScriptTableText::kMaxSize);
    globals = "{\n\n}";
  }
  // The prefix matches the one Read is given in MemoryRead.
  stream.WriteString("GLOBALS = " + globals);
  THandler::MemoryWrite(stream);
}

void CMissionHandler::MemoryRead(MemStream& stream, uint32_t version) {
  try {
    // The load starts from an empty handler with the script environment registered anew.
    Reset();
    const std::string path = stream.ReadString();
    // The saved path selects the scripts before GLOBALS and the instances are read.
    CMission::LoadScriptPath(path);
    const std::string globals = stream.ReadString();
    CLuaState& env = GetMissionsEnv();
    {
      CLuaStackTop top(env);
      CScriptTableText::Read(env, globals, "GLOBALS = ");
      // SetGlobal stores the value Read left on top as GLOBALS before the top is restored.
      env.SetGlobal(Keys::kGlobals);
    }
    THandler::MemoryRead(stream, version);
    // The scripts' cool-down timers still pending count in their T_COUNT again.
    CEventIterator timers(CEventScriptTimer::kClass);
    while (CEventBase* event = timers.Next()) {
      CLuaStackTop top(env);
      env.GetGlobal(Keys::kScriptTable);
      const int scripts = env.GetTop();
      const std::string& name = static_cast<CEventScriptTimer*>(event)->GetScriptName();
      GetTableVar(env, scripts, name.c_str(), NKestrand::kLuaTable);
      const int script = env.GetTop();
      GetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
      const int32_t count = lua_cast<int>(env, -1);
      env.Pop(1);
      // Added in unsigned arithmetic, so a count at the largest int32 wraps instead of overflowing
      // a signed value.
      env.PushNumber(static_cast<int32_t>(static_cast<uint32_t>(count) + 1u));
      CMission::_SetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
    }
    // The countdowns come back only with a section that is read whole.
    std::vector<CMissionHandle> loaded;
    // Countdowns are queued only now that the whole section is read; the handles are gathered
    // first, since the load events below may remove missions.
    for (CMission* mission = GetFirst(); mission; mission = GetNext(mission->GetHandle())) {
      mission->ScheduleSavedCountdowns();
      loaded.push_back(mission->GetHandle());
    }
    // Each script brings its instances up to date; a failing handler is logged and the load
    // goes on, and one that ends its mission removes it.
    for (const CMissionHandle handle : loaded)
      if (CMission* mission = GetElement(handle)) {
        CEventLoad event;
        mission->CallReported(event);
      }
  } catch (const CLoadExeption&) {
    // A load failure that is already of this kind clears the half-loaded state and goes on
    // unchanged.
    Reset();
    throw;
  } catch (const CException& e) {
    // A section this program cannot take is a damaged save, not a failure of the game.
    NKestrand::Log().Printf(1, "CMissionHandler::MemoryRead - %s\n", e.Text().c_str());
    Reset();
    throw CLoadExeption(kSaveSource, kLineSection);
  }
}
