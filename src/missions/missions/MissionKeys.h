#pragma once
// The texts by which the mission code names the globals and fields it shares with the scripts.

namespace NMissionKeys {
inline constexpr const char* kGlobals = "GLOBALS";
inline constexpr const char* kScriptTable = "SCRIPT_TABLE";
inline constexpr const char* kMissionTable = "MISSION_TABLE";
inline constexpr const char* kCreateOnEnterTown = "CREATE_ON_ENTER_TOWN";
inline constexpr const char* kErrorMessage = "_ERRORMESSAGE";
// A script table's fields.
inline constexpr const char* kType = "TYPE";
inline constexpr const char* kGroup = "GROUP";
inline constexpr const char* kTCount = "T_COUNT";
inline constexpr const char* kMCount = "M_COUNT";
inline constexpr const char* kICount = "I_COUNT";
inline constexpr const char* kOnInit = "OnInit";
inline constexpr const char* kOnDestroy = "OnDestroy";
// An instance table's fields.
inline constexpr const char* kScript = "SCRIPT";
inline constexpr const char* kId = "ID";
inline constexpr const char* kState = "STATE";
inline constexpr const char* kTown = "TOWN";
inline constexpr const char* kOwner = "OWNER";
inline constexpr const char* kVersion = "VERSION";
}  // namespace NMissionKeys
