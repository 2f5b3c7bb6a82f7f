#pragma once
// One running instance of a mission script: an element of the mission handler (handle kind 5)
// holding references to two tables of the "Missions" environment, its instance table (the
// mission's data, also in the global MISSION_TABLE under its handle) and its script's table
// (the handlers). Every call of a handler goes through Call, which keeps the mission call
// stack: its top is the mission whose handler runs, so script functions know their caller.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Simulation/Templates/Handles.h"

namespace NKestrand {
class CLuaState;
}
class CMissionCreateInfo;
class CMissionEventBase;
class MemStream;

class CMission {
 public:
  enum EState : int32_t {
    MSTATE_NONE = 0,
    MSTATE_OFFERING = 1,
    MSTATE_RUNNING = 2,
    MSTATE_ACHIEVED = 3,
    MSTATE_FAILED = 4,
    MSTATE_ENDED = 5,
  };
  static constexpr int32_t kVersion = 2000;
  static constexpr int32_t kElementType = 0;

  // A handle of another kind gives the invalid mission handle. Opens the "Missions" environment.
  explicit CMission(CMissionHandle self);
  // Releases both references.
  virtual ~CMission();
  CMission(const CMission&) = delete;
  CMission& operator=(const CMission&) = delete;

  // Fields of the instance table, read as the scripts' own accessors read them: a missing field
  // or one of another kind is the script error of GetTableVar.
  virtual int32_t GetState();
  virtual CNPCHandle GetOwner();
  virtual CStadtHandle GetTown();
  virtual std::string GetScriptName();
  // Runs one event of this mission and gives the mission's state after it. A mission whose
  // state is MSTATE_ENDED when its outermost call returns is destroyed (and this is gone).
  // A failing handler throws its report.
  virtual int32_t Call(CMissionEventBase& event);
  // The same for every call from the game (the world's events, timers, countdowns, questions):
  // a failing handler is logged with its report and the mission's script name, the call is
  // skipped, and a mission whose handler set MSTATE_ENDED before it failed ends as after any
  // call; gives false then.
  bool CallReported(CMissionEventBase& event);
  // Runs f; a failure of a script (or of the mission code under it) is logged as the failure of
  // `what` ("mission 'Courier'") and gives false instead of going on.
  static bool RunReported(const std::string& what, const std::function<void()>& f);

  CMissionHandle GetHandle() const { return m_Self; }
  int32_t GetType() const { return kElementType; }
  bool IsInitialised() const { return m_bInitialised; }
  int GetCallDepth() const { return m_iCallDepth; }

  // Makes the instance table for the record (a script that is not registered, or a handle
  // that already has an instance, fails) and takes the references to both tables.
  void _CreateVTbl(const CMissionCreateInfo& info);
  // Asks the script's OnInit; on acceptance sends OnCreate and counts the mission in I_COUNT.
  // False when the script refuses or OnCreate ended the mission (then this is gone).
  bool OnInit(const CMissionCreateInfo& info);
  // The script's OnInit asked about this mission's instance table: its answer (a number).
  int32_t AskOnInit();
  // Ends the mission: OnDestroy (when the script has one), I_COUNT, the instance's entry, and
  // the element itself (this is gone).
  void Destroy();
  // Gives both references up.
  void ReleaseTables();

  // The text of a string-table key with its placeholders ("@", a letter, "$", a field of the
  // instance table, "$") filled from this mission; a key the table lacks gives the table's
  // own answer for it.
  void FormatText(const char* key, std::u16string& out);
  std::u16string FillPlaceholders(const std::u16string& text);

  // The mission record of a save: the handle and " vtb = " with the instance table's text,
  // then (when the mission has countdowns running) "\ncountdowns = " and the list of their ids
  // and seconds left as table text. Reading runs no script: the texts are taken as data only.
  // An instance whose text would pass CScriptTableText::kMaxSize keeps only its fixed fields
  // in the save (logged), so that one mission never fails the save.
  virtual void MemoryWrite(MemStream& stream);
  virtual void MemoryRead(MemStream& stream, uint32_t version);
  // The countdowns read with the mission go into the real-time queue (once the whole section
  // is read).
  void ScheduleSavedCountdowns();
  // The most countdowns of one mission a save keeps (the first to fire).
  static constexpr int32_t kMaxSavedCountdowns = 4096;

  // Push the instance table / the script table (nil when there is none) and give its position.
  int GetInstanceTable();
  int GetScriptTable();
  // The instance's SCRIPT without raising: false when it is no string.
  bool TryGetScriptName(std::string& out);

  // The mission whose handler runs; null when its handle no longer resolves. Throws when no
  // mission is being called.
  static CMission* CalledMission();
  static size_t GetCallStackSize();
  // Builds SCRIPT_TABLE from the mission data and keeps the scripts that the configuration's
  // include.ini selects (all of them when the folder has none: then false). The folder becomes
  // the script configuration path ("" is the default configuration).
  static bool LoadScriptPath(const std::string& folder);
  // The script configuration path: "lua/data/" until a configuration was loaded.
  static const std::string& GetScriptPath();
  // Runs the configuration's start script mstart.ini once, when a new game starts to play
  // (nothing when the folder has none).
  static void RunStartScripts();
  // A script timer of the script ran out: T_COUNT of its table falls by 1.
  static void OnScriptTimer(const char* scriptName);
  // Stores the value on top as the field `key` of the table at `table` and pops it, when both
  // are as expected; otherwise the script error "CMission::_SetTableVar - variable '%s' is of
  // wrong type!".
  static bool _SetTableVar(NKestrand::CLuaState& state, int table, const char* key, int type);
  static bool _SetTableVar(NKestrand::CLuaState& state, int table, int key, int type);
  // Pushes the global MISSION_TABLE, making it when it is no table; gives its position.
  static int PushMissionTable(NKestrand::CLuaState& state);
  // Sets the entry of a handle in MISSION_TABLE to nil (when the table exists).
  static void ClearMissionEntry(CMissionHandle mission);

 private:
  class CCallFrame;
  int32_t ReadNumberField(const char* key);
  // "mission '<SCRIPT>'" (or "'???'" when SCRIPT is no string), for log lines.
  std::string Described();
  // Destroys the mission when no call of it runs and its state is MSTATE_ENDED.
  void EndIfEnded();
  // The instance's fixed fields (SCRIPT, ID, STATE, TOWN, OWNER, VERSION) as a new table, pushed.
  void PushFixedFields();
  // "\ncountdowns = " and the list of the running countdowns; empty without any.
  std::string CountdownText();
  void ReadCountdowns(std::string_view text);
  // Adds delta to a counter of the script table.
  void AlterScriptCounter(const char* key, int32_t delta);
  bool HasHandler(const char* name);

  CMissionHandle m_Self;
  int m_iCallDepth = 0;
  int m_iInstanceRef;
  int m_iScriptRef;
  bool m_bInitialised = false;
  bool m_bDestroying = false;
  // Read from a save: id and seconds left of each countdown, in firing order.
  std::vector<std::pair<int32_t, int32_t>> m_SavedCountdowns;
};
