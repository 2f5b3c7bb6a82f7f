/*
 * Lists the script functions and numeric constants that RegisterScriptEnvironment puts into the
 * Missions environment. kVocabulary pairs each global name with its native function and an
 * optional availability check, and ScriptVocabulary hands it out as a span. ScriptConstants builds
 * the constant list on each call: plain groups are written out value by value, and Numbered gives
 * a run of names consecutive values. The environment skips rows without a function or whose check
 * fails, and sets each constant as a number global in list order.
 */
#include "missions/ScriptVocabulary.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "Simulation/Towns/Goods.h"
#include "missions/ConvoyFunctions.h"
#include "missions/GlobalArguments.h"
#include "missions/GlobalConvoyFunctions.h"
#include "missions/GlobalGameFunctions.h"
#include "missions/GlobalLetterFunctions.h"
#include "missions/GlobalSeaFunctions.h"
#include "missions/GlobalTownFunctions.h"
#include "missions/GlobalWorldFunctions.h"
#include "missions/MarkerFunctions.h"
#include "missions/MissionGlobalFunctions.h"
#include "missions/MissionKeys.h"
#include "missions/MissionScriptFunctions.h"
#include "Simulation/MissionSeams.h"
#include "missions/NPCFunctions.h"
#include "missions/OfficeFunctions.h"
#include "missions/PlayerFunctions.h"
#include "missions/TownFunctions.h"
#include "missions/ShipFunctions.h"

namespace {
// Script_SetTimer is offered only while the mission seams carry a script-timer object. The check
// runs during each RegisterScriptEnvironment, so a seam connected after a rebuild shows up only at
// the next rebuild.
bool HasScriptTimers() { return GetMissionSeams().scriptTimers != nullptr; }

// Each row is a global name, the native function behind it and, optionally, a check that decides
// at registration time whether the row is installed; a row without a check is always installed.
// Rows are grouped by name prefix, with each group's size in its heading comment. The Script_ and
// Mission_ rows are registered bare and all other rows through Guarded, so a new row should follow
// the form of its group.
const SScriptRow kVocabulary[] = {
    // Script_ (2)
    {"Script_Register", LUAScript_Register},
    {"Script_SetTimer", LUAScript_SetTimer, HasScriptTimers},
    // Mission_ (2)
    {"Mission_Accept", LUAMission_Accept},
    {"Mission_Complete", LUAMission_Complete},
    // Player_ (24)
    {"Player_AlterGold", Guarded<LUAPlayer_AlterGold>},
    {"Player_AlterReputation", Guarded<LUAPlayer_AlterReputation>},
    {"Player_GetRank", Guarded<LUAPlayer_GetRank>},
    {"Player_GetGold", Guarded<LUAPlayer_GetGold>},
    {"Player_GetReputation", Guarded<LUAPlayer_GetReputation>},
    {"Player_GetRepLevel", Guarded<LUAPlayer_GetRepLevel>},
    {"Player_HasLicence", Guarded<LUAPlayer_HasLicence>},
    {"Player_GetNumBuildings", Guarded<LUAPlayer_GetNumBuildings>},
    {"Player_GetConvoyList", Guarded<LUAPlayer_GetConvoyList>},
    {"Player_GetWealth", Guarded<LUAPlayer_GetWealth>},
    {"Player_SetTradeCounter", Guarded<LUAPlayer_SetTradeCounter>},
    {"Player_SetRank", Guarded<LUAPlayer_SetRank>},
    {"Player_GetOffice", Guarded<LUAPlayer_GetOffice>},
    {"Player_GetTradeCounter", Guarded<LUAPlayer_GetTradeCounter>},
    {"Player_HasLoM", Guarded<LUAPlayer_HasLoM>},
    {"Player_SetLoM", Guarded<LUAPlayer_SetLoM>},
    {"Player_SetFlag", Guarded<LUAPlayer_SetFlag>},
    {"Player_ClearFlag", Guarded<LUAPlayer_ClearFlag>},
    {"Player_HasAnnexMission", Guarded<LUAPlayer_HasAnnexMission>},
    {"Player_SetAnnexCounter", Guarded<LUAPlayer_SetAnnexCounter>},
    {"Player_GetWife", Guarded<LUAPlayer_GetWife>},
    {"Player_SetLicence", Guarded<LUAPlayer_SetLicence>},
    {"Player_GetName", Guarded<LUAPlayer_GetName>},
    {"Player_UpdateWealth", Guarded<LUAPlayer_UpdateWealth>},
    // Nation_ (3)
    {"Nation_GetStrength", Guarded<LUANation_GetStrength>},
    {"Nation_GetNumTowns", Guarded<LUANation_GetNumTowns>},
    {"Nation_SetLuxuryShortage", Guarded<LUANation_SetLuxuryShortage>},
    // Trader_ (1)
    {"Trader_GetConvoyList", Guarded<LUATrader_GetConvoyList>},
    // Town_ (54)
    {"Town_GetNation", Guarded<LUATown_GetNation>},
    {"Town_GetPopulation", Guarded<LUATown_GetPopulation>},
    {"Town_InstallEventFilter", Guarded<LUATown_InstallEventFilter>},
    {"Town_UnInstallEventFilter", Guarded<LUATown_UnInstallEventFilter>},
    {"Town_GetGoodsAmount", Guarded<LUATown_GetGoodsAmount>},
    {"Town_GetGoodsAmountKg", Guarded<LUATown_GetGoodsAmountKg>},
    {"Town_GetXAmount", Guarded<LUATown_GetXAmount>},
    {"Town_GetGovernor", Guarded<LUATown_GetGovernor>},
    {"Town_SetLuxuryShortage", Guarded<LUATown_SetLuxuryShortage>},
    {"Town_EndLuxuryShortage", Guarded<LUATown_EndLuxuryShortage>},
    {"Town_GetFirstOffice", Guarded<LUATown_GetFirstOffice>},
    {"Town_IsGovernorTown", Guarded<LUATown_IsGovernorTown>},
    {"Town_GetProductionCount", Guarded<LUATown_GetProductionCount>},
    {"Town_AlterGoodsAmount", Guarded<LUATown_AlterGoodsAmount>},
    {"Town_AlterGoodsAmountKg", Guarded<LUATown_AlterGoodsAmountKg>},
    {"Town_GetHarbourShips", Guarded<LUATown_GetHarbourShips>},
    {"Town_GetHarbourCannons", Guarded<LUATown_GetHarbourCannons>},
    {"Town_GetALQ", Guarded<LUATown_GetALQ>},
    {"Town_GetWorkers", Guarded<LUATown_GetWorkers>},
    {"Town_IsPlayerTown", Guarded<LUATown_IsPlayerTown>},
    {"Town_HasBuilding", Guarded<LUATown_HasBuilding>},
    {"Town_GetELQ", Guarded<LUATown_GetELQ>},
    {"Town_IsPlague", Guarded<LUATown_IsPlague>},
    {"Town_GetSettlersNeeded", Guarded<LUATown_GetSettlersNeeded>},
    {"Town_GetPos", Guarded<LUATown_GetPos>},
    {"Town_GetShipList", Guarded<LUATown_GetShipList>},
    {"Town_GetPosIdx", Guarded<LUATown_GetPosIdx>},
    {"Town_SetStayAway", Guarded<LUATown_SetStayAway>},
    {"Town_AlterALQ", Guarded<LUATown_AlterALQ>},
    {"Town_SetNation", Guarded<LUATown_SetNation>},
    {"Town_GetWealth", Guarded<LUATown_GetWealth>},
    {"Town_CanProduce", Guarded<LUATown_CanProduce>},
    {"Town_IsPlagueRecovery", Guarded<LUATown_IsPlagueRecovery>},
    {"Town_IsRecovery", Guarded<LUATown_IsRecovery>},
    {"Town_SetPlagueProtection", Guarded<LUATown_SetPlagueProtection>},
    {"Town_SetPlague", Guarded<LUATown_SetPlague>},
    {"Town_GetAIEfficiency", Guarded<LUATown_GetAIEfficiency>},
    {"Town_GetWorkersNeeded", Guarded<LUATown_GetWorkersNeeded>},
    {"Town_IsKown", Guarded<LUATown_IsKown>},
    {"Town_GetMiniRegion", Guarded<LUATown_GetMiniRegion>},
    {"Town_GetLocalTrader", Guarded<LUATown_GetLocalTrader>},
    {"Town_IsTavernFree", Guarded<LUATown_IsTavernFree>},
    {"Town_GetGoodsPrice", Guarded<LUATown_GetGoodsPrice>},
    {"Town_RemoveCitizens", Guarded<LUATown_RemoveCitizens>},
    {"Town_DestroyStock", Guarded<LUATown_DestroyStock>},
    {"Town_FoodPoisoning", Guarded<LUATown_FoodPoisoning>},
    {"Town_IsStarvation", Guarded<LUATown_IsStarvation>},
    {"Town_SetStrike", Guarded<LUATown_SetStrike>},
    {"Town_EndStrike", Guarded<LUATown_EndStrike>},
    {"Town_IsStrike", Guarded<LUATown_IsStrike>},
    {"Town_AlterSailors", Guarded<LUATown_AlterSailors>},
    {"Town_GetSailors", Guarded<LUATown_GetSailors>},
    {"Town_DeleteTavernCaptains", Guarded<LUATown_DeleteTavernCaptains>},
    {"Town_AlterWeapAmmoAmount", Guarded<LUATown_AlterWeapAmmoAmount>},
    // Office_ (12)
    {"Office_GetOwner", Guarded<LUAOffice_GetOwner>},
    {"Office_GetGoodsAmount", Guarded<LUAOffice_GetGoodsAmount>},
    {"Office_GetGoodsAmountKg", Guarded<LUAOffice_GetGoodsAmountKg>},
    {"Office_GetDailyProduction", Guarded<LUAOffice_GetDailyProduction>},
    {"Office_GetDailyRawMaterials", Guarded<LUAOffice_GetDailyRawMaterials>},
    {"Office_GetNextTownOffice", Guarded<LUAOffice_GetNextTownOffice>},
    {"Office_AlterGoodsAmount", Guarded<LUAOffice_AlterGoodsAmount>},
    {"Office_AlterGoodsAmountKg", Guarded<LUAOffice_AlterGoodsAmountKg>},
    {"Office_GetNumFactories", Guarded<LUAOffice_GetNumFactories>},
    {"Office_GetNumHouses", Guarded<LUAOffice_GetNumHouses>},
    {"Office_GetNumWorkers", Guarded<LUAOffice_GetNumWorkers>},
    {"Office_GetNumWarehouses", Guarded<LUAOffice_GetNumWarehouses>},
    // House_ (2)
    {"House_GetType", Guarded<LUAHouse_GetType>},
    {"House_GetOwner", Guarded<LUAHouse_GetOwner>},
    // Convoy_ (46)
    {"Convoy_AddPacket", Guarded<LUAConvoy_AddPacket>},
    {"Convoy_AddSailors", Guarded<LUAConvoy_AddSailors>},
    {"Convoy_GetMaxSailors", Guarded<LUAConvoy_GetMaxSailors>},
    {"Convoy_GetOwner", Guarded<LUAConvoy_GetOwner>},
    {"Convoy_GetSailors", Guarded<LUAConvoy_GetSailors>},
    {"Convoy_InstallEventFilter", Guarded<LUAConvoy_InstallEventFilter>},
    {"Convoy_MoveToTown", Guarded<LUAConvoy_MoveToTown>},
    {"Convoy_MoveToXY", Guarded<LUAConvoy_MoveToXY>},
    {"Convoy_RemovePacket", Guarded<LUAConvoy_RemovePacket>},
    {"Convoy_SetMorale", Guarded<LUAConvoy_SetMorale>},
    {"Convoy_UnInstallEventFilter", Guarded<LUAConvoy_UnInstallEventFilter>},
    {"Convoy_SetName", Guarded<LUAConvoy_SetName>},
    {"Convoy_AlterGoodsAmount", Guarded<LUAConvoy_AlterGoodsAmount>},
    {"Convoy_GetGoodsAmount", Guarded<LUAConvoy_GetGoodsAmount>},
    {"Convoy_GetNumShips", Guarded<LUAConvoy_GetNumShips>},
    {"Convoy_GetTown", Guarded<LUAConvoy_GetTown>},
    {"Convoy_GetDestTown", Guarded<LUAConvoy_GetDestTown>},
    {"Convoy_SetMTaskAttack", Guarded<LUAConvoy_SetMTaskAttack>},
    {"Convoy_SetMTaskCircle", Guarded<LUAConvoy_SetMTaskCircle>},
    {"Convoy_SetMTaskStay", Guarded<LUAConvoy_SetMTaskStay>},
    {"Convoy_GetWeapAmmoAmount", Guarded<LUAConvoy_GetWeapAmmoAmount>},
    {"Convoy_IsVisible", Guarded<LUAConvoy_IsVisible>},
    {"Convoy_GetShipList", Guarded<LUAConvoy_GetShipList>},
    {"Convoy_SetFlag", Guarded<LUAConvoy_SetFlag>},
    {"Convoy_GetMaxCannons", Guarded<LUAConvoy_GetMaxCannons>},
    {"Convoy_GetCondition", Guarded<LUAConvoy_GetCondition>},
    {"Convoy_AddShips", Guarded<LUAConvoy_AddShips>},
    {"Convoy_AlterWeapAmmoAmount", Guarded<LUAConvoy_AlterWeapAmmoAmount>},
    {"Convoy_GetType", Guarded<LUAConvoy_GetType>},
    {"Convoy_GetNation", Guarded<LUAConvoy_GetNation>},
    {"Convoy_GetOwnerIsland", Guarded<LUAConvoy_GetOwnerIsland>},
    {"Convoy_GetDestIsland", Guarded<LUAConvoy_GetDestIsland>},
    {"Convoy_GetState", Guarded<LUAConvoy_GetState>},
    {"Convoy_GetDest", Guarded<LUAConvoy_GetDest>},
    {"Convoy_GetNextTFTown", Guarded<LUAConvoy_GetNextTFTown>},
    {"Convoy_GetStartTown", Guarded<LUAConvoy_GetStartTown>},
    {"Convoy_GetRemainingCapacity", Guarded<LUAConvoy_GetRemainingCapacity>},
    {"Convoy_AddSingleShip", Guarded<LUAConvoy_AddSingleShip>},
    {"Convoy_GetPos", Guarded<LUAConvoy_GetPos>},
    {"Convoy_GetMaxSpeed", Guarded<LUAConvoy_GetMaxSpeed>},
    {"Convoy_SetMTaskNone", Guarded<LUAConvoy_SetMTaskNone>},
    {"Convoy_GetCaptain", Guarded<LUAConvoy_GetCaptain>},
    {"Convoy_SetArms", Guarded<LUAConvoy_SetArms>},
    {"Convoy_TestPacket", Guarded<LUAConvoy_TestPacket>},
    {"Convoy_GetCapacity", Guarded<LUAConvoy_GetCapacity>},
    {"Convoy_ClearFlag", Guarded<LUAConvoy_ClearFlag>},
    // Ship_ (7)
    {"Ship_IsBattleShip", Guarded<LUAShip_IsBattleShip>},
    {"Ship_GetOwner", Guarded<LUAShip_GetOwner>},
    {"Ship_GetConvoy", Guarded<LUAShip_GetConvoy>},
    {"Ship_GetType", Guarded<LUAShip_GetType>},
    {"Ship_GetMaxCrew", Guarded<LUAShip_GetMaxCrew>},
    {"Ship_SetBattleShip", Guarded<LUAShip_SetBattleShip>},
    {"Ship_GetMaxCannons", Guarded<LUAShip_GetMaxCannons>},
    // Captain_ (3)
    {"Captain_GetSkill", Guarded<LUACaptain_GetSkill>},
    {"Captain_AlterSkill", Guarded<LUACaptain_AlterSkill>},
    {"Captain_GetName", Guarded<LUACaptain_GetName>},
    // NPC_ (15)
    {"NPC_AddGoods", Guarded<LUANPC_AddGoods>},
    {"NPC_ForceToLeave", Guarded<LUANPC_ForceToLeave>},
    {"NPC_GetName", Guarded<LUANPC_GetName>},
    {"NPC_GetNation", Guarded<LUANPC_GetNation>},
    {"NPC_GetTown", Guarded<LUANPC_GetTown>},
    {"NPC_SetGoldStep", Guarded<LUANPC_SetGoldStep>},
    {"NPC_SetName", Guarded<LUANPC_SetName>},
    {"NPC_SetNation", Guarded<LUANPC_SetNation>},
    {"NPC_SetTown", Guarded<LUANPC_SetTown>},
    {"NPC_SetTransferDir", Guarded<LUANPC_SetTransferDir>},
    {"NPC_SetFlag", Guarded<LUANPC_SetFlag>},
    {"NPC_ClearFlag", Guarded<LUANPC_ClearFlag>},
    {"NPC_SetTimer", Guarded<LUANPC_SetTimer>},
    {"NPC_SetUnlimitedTransfer", Guarded<LUANPC_SetUnlimitedTransfer>},
    {"NPC_SetPortrait", Guarded<LUANPC_SetPortrait>},
    // SeaMarker_ (6)
    {"SeaMarker_GetPos", Guarded<LUASeaMarker_GetPos>},
    {"SeaMarker_SetPirateData", Guarded<LUASeaMarker_SetPirateData>},
    {"SeaMarker_AutoExtendLifeSpan", Guarded<LUASeaMarker_AutoExtendLifeSpan>},
    {"SeaMarker_SetFX", Guarded<LUASeaMarker_SetFX>},
    {"SeaMarker_SetVisibilityRadius", Guarded<LUASeaMarker_SetVisibilityRadius>},
    {"SeaMarker_InstallEventFilter", Guarded<LUASeaMarker_InstallEventFilter>},
    // MapLetter_ (1)
    {"MapLetter_AddRandomPiece", Guarded<LUAMapLetter_AddRandomPiece>},
    // Island_ (17)
    {"Island_GetNameIndex", Guarded<LUAIsland_GetNameIndex>},
    {"Island_Discover", Guarded<LUAIsland_Discover>},
    {"Island_SetCannons", Guarded<LUAIsland_SetCannons>},
    {"Island_DestroyAllConvoys", Guarded<LUAIsland_DestroyAllConvoys>},
    {"Island_IsKnown", Guarded<LUAIsland_IsKnown>},
    {"Island_GetConvoyList", Guarded<LUAIsland_GetConvoyList>},
    {"Island_GetPos", Guarded<LUAIsland_GetPos>},
    {"Island_IsActive", Guarded<LUAIsland_IsActive>},
    {"Island_SetNameIndex", Guarded<LUAIsland_SetNameIndex>},
    {"Island_SetDelayStrength", Guarded<LUAIsland_SetDelayStrength>},
    {"Island_SetDiscoveryProbability", Guarded<LUAIsland_SetDiscoveryProbability>},
    {"Island_AddStrength", Guarded<LUAIsland_AddStrength>},
    {"Island_EnableAutoDiscovery", Guarded<LUAIsland_EnableAutoDiscovery>},
    {"Island_GetShipList", Guarded<LUAIsland_GetShipList>},
    {"Island_DisableFencing", Guarded<LUAIsland_DisableFencing>},
    {"Island_GetNumConvoys", Guarded<LUAIsland_GetNumConvoys>},
    {"Island_SetStrength", Guarded<LUAIsland_SetStrength>},
    // Global_ (114)
    {"Global_AddLogText", Guarded<LUAGlobal_AddLogText>},
    {"Global_AddMessage", Guarded<LUAGlobal_AddMessage>},
    {"Global_AddSpecialMessage", Guarded<LUAGlobal_AddSpecialMessage>},
    {"Global_ClearMessageSystem", Guarded<LUAGlobal_ClearMessageSystem>},
    {"Global_CreateCaptainNPC", Guarded<LUAGlobal_CreateCaptainNPC>},
    {"Global_CreateTimer", Guarded<LUAGlobal_CreateTimer>},
    {"Global_CreateLog", Guarded<LUAGlobal_CreateLog>},
    {"Global_CreateHiddenLog", Guarded<LUAGlobal_CreateHiddenLog>},
    {"Global_CreateMarketNPC", Guarded<LUAGlobal_CreateMarketNPC>},
    {"Global_CreateMission", Guarded<LUAGlobal_CreateMission>},
    {"Global_CreateName", Guarded<LUAGlobal_CreateName>},
    {"Global_CreatePirateConvoy", Guarded<LUAGlobal_CreatePirateConvoy>},
    {"Global_CreatePopup", Guarded<LUAGlobal_CreatePopup>},
    {"Global_CreateSeaMarker", Guarded<LUAGlobal_CreateSeaMarker>},
    {"Global_CreateTavernNPC", Guarded<LUAGlobal_CreateTavernNPC>},
    {"Global_CreateTraderConvoy", Guarded<LUAGlobal_CreateTraderConvoy>},
    {"Global_DeleteTimer", Guarded<LUAGlobal_DeleteTimer>},
    {"Global_DeleteSeaMarker", Guarded<LUAGlobal_DeleteSeaMarker>},
    {"Global_FindSMPosOnSea", Guarded<LUAGlobal_FindSMPosOnSea>},
    {"Global_GetPlayer", Guarded<LUAGlobal_GetPlayer>},
    {"Global_GetSelectedConvoy", Guarded<LUAGlobal_GetSelectedConvoy>},
    {"Global_InstallEventFilter", Guarded<LUAGlobal_InstallEventFilter>},
    {"Global_RewardBase", Guarded<LUAGlobal_RewardBase>},
    {"Global_GetTownHandleFromPos", Guarded<LUAGlobal_GetTownHandleFromPos>},
    {"Global_GetWorldTime", Guarded<LUAGlobal_GetWorldTime>},
    {"Global_RandomNumber", Guarded<LUAGlobal_RandomNumber>},
    {"Global_RandomTown", Guarded<LUAGlobal_RandomTown>},
    {"Global_ThrowException", Guarded<LUAGlobal_ThrowException>},
    {"Global_UnInstallEventFilter", Guarded<LUAGlobal_UnInstallEventFilter>},
    {"Global_GetFirstTown", Guarded<LUAGlobal_GetFirstTown>},
    {"Global_GetNextTown", Guarded<LUAGlobal_GetNextTown>},
    {"Global_IsWar", Guarded<LUAGlobal_IsWar>},
    {"Global_AddLogGold", Guarded<LUAGlobal_AddLogGold>},
    {"Global_CalcEndDate", Guarded<LUAGlobal_CalcEndDate>},
    {"Global_DeleteLog", Guarded<LUAGlobal_DeleteLog>},
    {"Global_LockMessageSystem", Guarded<LUAGlobal_LockMessageSystem>},
    {"Global_ChangeLog", Guarded<LUAGlobal_ChangeLog>},
    {"Global_DiscoverTown", Guarded<LUAGlobal_DiscoverTown>},
    {"Global_EndGame", Guarded<LUAGlobal_EndGame>},
    {"Global_ClearConvoyShipSelection", Guarded<LUAGlobal_ClearConvoyShipSelection>},
    {"Global_CreateLetter", Guarded<LUAGlobal_CreateLetter>},
    {"Global_GetView", Guarded<LUAGlobal_GetView>},
    {"Global_GetViewTown", Guarded<LUAGlobal_GetViewTown>},
    {"Global_IsMenuOpen", Guarded<LUAGlobal_IsMenuOpen>},
    {"Global_CreateRTTimer", Guarded<LUAGlobal_CreateRTTimer>},
    {"Global_SetGameSpeed", Guarded<LUAGlobal_SetGameSpeed>},
    {"Global_GetGameSpeed", Guarded<LUAGlobal_GetGameSpeed>},
    {"Global_RoundValue", Guarded<LUAGlobal_RoundValue>},
    {"Global_SaveGame", Guarded<LUAGlobal_SaveGame>},
    {"Global_GetRandomIsland", Guarded<LUAGlobal_GetRandomIsland>},
    {"Global_CreateMissionConvoy", Guarded<LUAGlobal_CreateMissionConvoy>},
    {"Global_GetSelectedShip", Guarded<LUAGlobal_GetSelectedShip>},
    {"Global_SetRelations", Guarded<LUAGlobal_SetRelations>},
    {"Global_DeleteShip", Guarded<LUAGlobal_DeleteShip>},
    {"Global_ClearChronicles", Guarded<LUAGlobal_ClearChronicles>},
    {"Global_CreateShip", Guarded<LUAGlobal_CreateShip>},
    {"Global_DeleteConvoy", Guarded<LUAGlobal_DeleteConvoy>},
    {"Global_CreateMilitaryConvoy", Guarded<LUAGlobal_CreateMilitaryConvoy>},
    {"Global_GetConvoyList", Guarded<LUAGlobal_GetConvoyList>},
    {"Global_EnablePirates", Guarded<LUAGlobal_EnablePirates>},
    {"Global_IslandExists", Guarded<LUAGlobal_IslandExists>},
    {"Global_GetLastBuccActionDate", Guarded<LUAGlobal_GetLastBuccActionDate>},
    {"Global_GetRelationChangeDate", Guarded<LUAGlobal_GetRelationChangeDate>},
    {"Global_GetIslandList", Guarded<LUAGlobal_GetIslandList>},
    {"Global_FindPosOnCircle", Guarded<LUAGlobal_FindPosOnCircle>},
    {"Global_CalcRoutePoint", Guarded<LUAGlobal_CalcRoutePoint>},
    {"Global_KidnapWife", Guarded<LUAGlobal_KidnapWife>},
    {"Global_ReleaseWife", Guarded<LUAGlobal_ReleaseWife>},
    {"Global_CalcEuropePoint", Guarded<LUAGlobal_CalcEuropePoint>},
    {"Global_CreatePosMapLetter", Guarded<LUAGlobal_CreatePosMapLetter>},
    {"Global_DeleteMapLetter", Guarded<LUAGlobal_DeleteMapLetter>},
    {"Global_GetTravelTime", Guarded<LUAGlobal_GetTravelTime>},
    {"Global_GetSupplyDegree", Guarded<LUAGlobal_GetSupplyDegree>},
    {"Global_CreateBuilding", Guarded<LUAGlobal_CreateBuilding>},
    {"Global_IsAPointUsed", Guarded<LUAGlobal_IsAPointUsed>},
    {"Global_GetAPointPos", Guarded<LUAGlobal_GetAPointPos>},
    {"Global_LockAPoint", Guarded<LUAGlobal_LockAPoint>},
    {"Global_GetSWP", Guarded<LUAGlobal_GetSWP>},
    {"Global_CreateTrigger", Guarded<LUAGlobal_CreateTrigger>},
    {"Global_GetRandomPirateName", Guarded<LUAGlobal_GetRandomPirateName>},
    {"Global_CalcStandardReward", Guarded<LUAGlobal_CalcStandardReward>},
    {"Global_CreateTownGoodsEvent", Guarded<LUAGlobal_CreateTownGoodsEvent>},
    {"Global_GetStockInDays", Guarded<LUAGlobal_GetStockInDays>},
    {"Global_RandomEscortShipType", Guarded<LUAGlobal_RandomEscortShipType>},
    {"Global_RandomTransportShipType", Guarded<LUAGlobal_RandomTransportShipType>},
    {"Global_FindTreasure", Guarded<LUAGlobal_FindTreasure>},
    {"Global_CreateMapLetter", Guarded<LUAGlobal_CreateMapLetter>},
    {"Global_GetRandomAPoint", Guarded<LUAGlobal_GetRandomAPoint>},
    {"Global_Modulo", Guarded<LUAGlobal_Modulo>},
    {"Global_GetPosDescrIdx", Guarded<LUAGlobal_GetPosDescrIdx>},
    {"Global_GetDirDescrIdx", Guarded<LUAGlobal_GetDirDescrIdx>},
    {"Global_CreateGoodsPopup", Guarded<LUAGlobal_CreateGoodsPopup>},
    {"Global_IsIslandActive", Guarded<LUAGlobal_IsIslandActive>},
    {"Global_CreatePiratesIsland", Guarded<LUAGlobal_CreatePiratesIsland>},
    {"Global_EnablePiratesCreation", Guarded<LUAGlobal_EnablePiratesCreation>},
    {"Global_EnablePlagues", Guarded<LUAGlobal_EnablePlagues>},
    {"Global_CreatePiratePosMarker", Guarded<LUAGlobal_CreatePiratePosMarker>},
    {"Global_GetDailyConsumption", Guarded<LUAGlobal_GetDailyConsumption>},
    {"Global_SaveData", Guarded<LUAGlobal_SaveData>},
    {"Global_EnableLevelUpMessage", Guarded<LUAGlobal_EnableLevelUpMessage>},
    {"Global_GetShipTypeCount", Guarded<LUAGlobal_GetShipTypeCount>},
    {"Global_FinishScenario", Guarded<LUAGlobal_FinishScenario>},
    {"Global_PlaySample", Guarded<LUAGlobal_PlaySample>},
    {"Global_StopSamples", Guarded<LUAGlobal_StopSamples>},
    {"Global_FindNearestTownWithWarehouse", Guarded<LUAGlobal_FindNearestTownWithWarehouse>},
    {"Global_CalcStandardGoodsReward", Guarded<LUAGlobal_CalcStandardGoodsReward>},
    {"Global_CreateCountdown", Guarded<LUAGlobal_CreateCountdown>},
    {"Global_SetNextMilitaryControl", Guarded<LUAGlobal_SetNextMilitaryControl>},
    {"Global_Sqrt", Guarded<LUAGlobal_Sqrt>},
    {"Global_PlayVoice", Guarded<LUAGlobal_PlayVoice>},
    {"Global_ConvoyExists", Guarded<LUAGlobal_ConvoyExists>},
    {"Global_Rand", Guarded<LUAGlobal_Rand>},
    {"Global_CreateShipyardShip", Guarded<LUAGlobal_CreateShipyardShip>},
    {"Global_SetMilConvoys", Guarded<LUAGlobal_SetMilConvoys>},
};
// 309 is the sum of the heading counts (2+2+24+3+1+54+12+2+46+7+3+15+6+1+17+114). Adding or
// removing a row without updating this number stops the build, although the counts in the headings
// themselves are not checked.
static_assert(std::size(kVocabulary) == 309);

// Names of a group numbered from a first value in the order given.
void Numbered(std::vector<SScriptConstant>& out, int32_t first, std::initializer_list<const char*> names) {
  // Each name gets the next value: Numbered(c, 16, {"A", "B"}) appends A = 16 and B = 17. The list
  // order fixes the values, so inserting a name in the middle shifts every name after it.
  for (const char* name : names) out.push_back({name, first++});
}
}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const SScriptRow> ScriptVocabulary() { return kVocabulary; }

// The list is built anew on each call, so BARREL_KG takes whatever barrel size NGoods reports when
// RegisterScriptEnvironment runs.
std::vector<SScriptConstant> ScriptConstants() {
  std::vector<SScriptConstant> c;
  // 243 is exactly the number of entries appended below, so filling the vector takes one
  // allocation. A group added later without raising this number causes one reallocation.
  c.reserve(243);
  // General.
  c.insert(c.end(), {{NMissionKeys::kCreateOnEnterTown, 1},
                     {"VOICE_DELAY", 3500},
                     {"SPECIAL_NPC_NAME_BASE", 200},
                     {"ZEIT_TAG", 256},
                     {"CARDNATIONEN", 4},
                     {"MORALE_MAX", 5},
                     {"BARREL_KG", NGoods::GetBarrelSize()}});
  // CSKILL_BARTER is 0, CSKILL_COMBAT is 1 and CSKILL_NAVIGATION is 2.
  Numbered(c, 0, {"CSKILL_BARTER", "CSKILL_COMBAT", "CSKILL_NAVIGATION"});
  // The values run from SHIPSTATE_ONSEA = 0 to SHIPSTATE_FLIEHEN = 11. Inserting a state in the
  // middle would renumber every state after it.
  Numbered(c, 0, {"SHIPSTATE_ONSEA", "SHIPSTATE_SUNKEN", "SHIPSTATE_TOWN", "SHIPSTATE_TOWNREP", "SHIPSTATE_LANDUNG",
                  "SHIPSTATE_GUARD", "SHIPSTATE_SALE", "SHIPSTATE_ISLAND", "SHIPSTATE_ISLANDREP", "SHIPSTATE_BATTLE",
                  "SHIPSTATE_BESIEGT", "SHIPSTATE_FLIEHEN"});
  // This group starts at 1, so SMFX_PIRATEPOS is 1 and SMFX_UNKNOWN is 6; no name here has the
  // value 0.
  Numbered(c, 1, {"SMFX_PIRATEPOS", "SMFX_DEBRIS", "SMFX_SHIPWRECKED", "SMFX_BOTTLE", "SMFX_CHEST", "SMFX_UNKNOWN"});
  // Each flag is a distinct power of two, from 4 = 2^2 to 16777216 = 2^24, so different flags can
  // be added together to combine them. Bits 0, 1 and 7 to 19 have no name here.
  c.insert(c.end(), {{"CONVOY_FLAG_DELAY_5", 4},
                     {"CONVOY_FLAG_FENCING", 8},
                     {"CONVOY_FLAG_LEAVE_MAP", 16},
                     {"CONVOY_FLAG_PIRATE", 32},
                     {"CONVOY_FLAG_INACTIVE", 64},
                     {"CONVOY_FLAG_FORCE_ATTACK", 1048576},
                     {"CONVOY_FLAG_NO_FENCING", 2097152},
                     {"CONVOY_FLAG_DELAYED_DESTRUCTION", 4194304},
                     {"CONVOY_FLAG_SMUGGLE", 8388608},
                     {"CONVOY_FLAG_PROTECTED", 16777216}});
  // The convoy kinds run from 1 to 9, with no name for 7.
  c.insert(c.end(), {{"CONVOY_PLAYER", 1},
                     {"CONVOY_AI_TRADER", 2},
                     {"CONVOY_PIRATE", 3},
                     {"CONVOY_MILITARY", 4},
                     {"CONVOY_TRANSPORT", 5},
                     {"CONVOY_TREASURE", 6},
                     {"CONVOY_MISSION", 8},
                     {"CONVOY_BUCCANEER", 9}});
  // Only these two values are named.
  c.insert(c.end(), {{"BRIEFSINN_CH_RELATIONS", 20}, {"BRIEFSINN_CH_PIRATE_ISLAND_NEW", 31}});
  // MSTATE_NONE is 0 and MSTATE_ENDED is 5, in the order listed.
  Numbered(c, 0, {"MSTATE_NONE", "MSTATE_OFFERING", "MSTATE_RUNNING", "MSTATE_ACHIEVED", "MSTATE_FAILED", "MSTATE_ENDED"});
  c.insert(c.end(), {{"MTEXT_STATE", 1}, {"MTEXT_ACCEPTED", 2}});
  // The mission types start at 1, so none of them is 0.
  c.insert(c.end(), {{"MTYPE_GLOBAL", 1}, {"MTYPE_TAVERN", 2}, {"MTYPE_GOVERNOR", 3}});
  // Each event is its own bit, from 4 = 2^2 to 1073741824 = 2^30, so a sum of different events
  // keeps them apart. MEVENT_PAUSEGAME is INT32_MIN, which is bit 31 in a signed 32-bit value and
  // so the only negative event.
  c.insert(c.end(), {{"MEVENT_TRADER_ENTER_TOWN", 4},
                     {"MEVENT_SEAMARKER_DELETE", 16},
                     {"MEVENT_SEAMARKER_TRIGGER", 32},
                     {"MEVENT_POPUP_TEXT", 64},
                     {"MEVENT_POPUP_CLOSE", 128},
                     {"MEVENT_NPC_DLG_BUTTON", 256},
                     {"MEVENT_DESTROY", 2048},
                     {"MEVENT_CONVOY_DESTROY", 4096},
                     {"MEVENT_CONVOY_ENTER_TOWN", 8192},
                     {"MEVENT_GAME_MENU", 262144},
                     {"MEVENT_SEABATTLE_END", 524288},
                     {"MEVENT_BATTLE_SHIP_STATUS", 2097152},
                     {"MEVENT_NPC_FEEDBACK", 4194304},
                     {"MEVENT_SEABATTLE_START", 8388608},
                     {"MEVENT_ISLANDBATTLE_START", 16777216},
                     {"MEVENT_CONVOY_LEAVE_TOWN", 67108864},
                     {"MEVENT_TOWNBATTLE_END", 134217728},
                     {"MEVENT_PLAYER_LEVELUP", 268435456},
                     {"MEVENT_ISLANDBATTLE_END", 536870912},
                     {"MEVENT_COUNTDOWN", 1073741824},
                     {"MEVENT_PAUSEGAME", INT32_MIN}});
  // These three flags take bits 1 to 3 (2, 4 and 8), and bit 0 is left unnamed.
  c.insert(c.end(), {{"NPC_FLAG_GOV_STD_FEEDBACK_ACHIEVED", 2},
                     {"NPC_FLAG_GOV_STD_FEEDBACK_FAILED", 4},
                     {"NPC_FLAG_GOV_IMPORTANT", 8}});
  // RELATIONS_NEUTRAL is 0, RELATIONS_WAR is 1 and RELATIONS_ALLIANCE is 2.
  Numbered(c, 0, {"RELATIONS_NEUTRAL", "RELATIONS_WAR", "RELATIONS_ALLIANCE"});
  c.push_back({"TRADER_FLAG_NO_LAND_OFFER", 16});
  // The ship types run from TYP_PINASSE = 0 to TYP_LINIENSCHIFF = 15.
  Numbered(c, 0, {"TYP_PINASSE", "TYP_SCHALUPPE", "TYP_BRIGG", "TYP_BARKE", "TYP_PIRATENBARKE", "TYP_FLEUTE",
                  "TYP_HANDELSFLEUTE", "TYP_KORVETTE", "TYP_FREGATTE", "TYP_MILITAERKORVETTE", "TYP_MILITAERFREGATTE",
                  "TYP_GALEONE", "TYP_KARACKE", "TYP_KARAVELLE", "TYP_KRIEGSGALEONE", "TYP_LINIENSCHIFF"});
  // Nothing here is 16; TYP_KANONENSCHIFF is 17, and CARDKLASSEN is one past it at 18.
  c.insert(c.end(), {{"TYP_KANONENSCHIFF", 17}, {"CARDKLASSEN", 18}});
  c.insert(c.end(), {{"TRANSFER_TO_MARKET", 1}, {"TRANSFER_FROM_MARKET", 2}});
  // DIALOG_TMAP jumps to 13, and nothing here uses the values 3 to 12.
  c.insert(c.end(), {{"DIALOG_NONE", 0}, {"DIALOG_STANDARD", 1}, {"DIALOG_CONVOY", 2}, {"DIALOG_TMAP", 13}});
  // MENU_LOG is 1 and MENU_FACTORY is 11, so no menu here has the value 0.
  Numbered(c, 1, {"MENU_LOG", "MENU_CHRONICLE", "MENU_TOWN_INFO", "MENU_TOWN_CONS_INFO", "MENU_TAVERN", "MENU_GOVERNOR",
                  "MENU_MARKET", "MENU_CHURCH", "MENU_TRADE", "MENU_OFFICE", "MENU_FACTORY"});
  c.push_back({"MENU_FACTORY", 11});
  // MENU_RESIDENTIAL is 12, MENU_SHIPYARD is 13 and MENU_CONVOY is 14. No menu here has the value
  // 15.
  Numbered(c, 12, {"MENU_RESIDENTIAL", "MENU_SHIPYARD", "MENU_CONVOY"});
  // MENU_SHIP is 16, and the run ends with MENU_ACTION_BUILD at 27.
  Numbered(c, 16, {"MENU_SHIP", "MENU_TRANSFER", "MENU_BMASTER", "MENU_ACTION_TOWN_RCLICK", "MENU_ACTION_SHIP_BOUGHT",
                   "MENU_ACTION_CONVOY_CREATED", "MENU_ACTION_OPEN_SEAMAP", "MENU_ACTION_BUY_GOODS",
                   "MENU_ACTION_SELL_GOODS", "MENU_ACTION_STORE_GOODS", "MENU_ACTION_LOAD_GOODS", "MENU_ACTION_BUILD"});
  // SUBMENU_ANY is 0 and SUBMENU_TRANSFER_GOODS is 6.
  Numbered(c, 0, {"SUBMENU_ANY", "SUBMENU_CONVOY_SHIPS", "SUBMENU_TAVERN_CAPTAIN", "SUBMENU_TAVERN_NPC",
                  "SUBMENU_LOG_MISSIONS", "SUBMENU_TRANSFER_SHIPS", "SUBMENU_TRANSFER_GOODS"});
  c.push_back({"SUBMENU_TRANSFER_GOODS", 6});
  // The trade and building-master submenus continue the numbering, from SUBMENU_TRADE_GOODS_C_T =
  // 7 to SUBMENU_BMASTER_SPECIAL = 16.
  Numbered(c, 7, {"SUBMENU_TRADE_GOODS_C_T", "SUBMENU_TRADE_GOODS_C_O", "SUBMENU_TRADE_CARGO_C_T",
                  "SUBMENU_TRADE_CARGO_C_O", "SUBMENU_TRADE_GOODS_O_T", "SUBMENU_TRADE_CARGO_O_T", "SUBMENU_BMASTER_NPC",
                  "SUBMENU_BMASTER_NORMAL", "SUBMENU_BMASTER_FACTORY", "SUBMENU_BMASTER_SPECIAL"});
  // VIEW_NONE is 0, the same value IScriptInterface::GetViewMode gives when there is no game
  // screen. VIEW_TOWNBATTLE is 5.
  Numbered(c, 0, {"VIEW_NONE", "VIEW_SEAMAP", "VIEW_TOWN", "VIEW_SEABATTLE", "VIEW_HARBOURBATTLE", "VIEW_TOWNBATTLE"});
  // PACKET_TRAVELER is 0 and PACKET_MEDICINE is 4.
  Numbered(c, 0, {"PACKET_TRAVELER", "PACKET_DOCUMENTS", "PACKET_CHEST", "PACKET_DOG", "PACKET_MEDICINE"});
  // The goods run from WEIZEN = 0 to SIEDLER = 19.
  Numbered(c, 0, {"WEIZEN", "FRUCHT", "HOLZ", "LEHMZIEGEL", "MAIS", "ZUCKER", "BAUMWOLLE", "HANF", "FLEISCH", "KLEIDUNG",
                  "SEILE", "RUM", "KAFFEE", "KAKAO", "FARBEN", "TABAK", "GEWUERZE", "WEIN", "WERKZEUG", "SIEDLER"});
  // CARDWAREN is 20, which is the number of goods above and one past SIEDLER.
  c.push_back({"CARDWAREN", 20});
  // ENTERMESSER is 0 and KANONEN is 5.
  Numbered(c, 0, {"ENTERMESSER", "MUSKETEN", "MASSIVKUGELN", "STREUKUGELN", "KETTENKUGELN", "KANONEN"});
  // CARDWEAPAMMO is 6, which equals the six names above.
  c.push_back({"CARDWEAPAMMO", 6});
  // The buildings start at 16, so WOHNHAUS_STUFE0 is 16 and BAUM is 31.
  Numbered(c, 16, {"WOHNHAUS_STUFE0", "WOHNHAUS_STUFE1", "WOHNHAUS_STUFE2", "WOHNHAUS_STUFE3", "WOHNHAUS_STUFE4",
                   "WOHNHAUS_STUFE5", "LAGERHAUS", "SCHULE", "SPITAL", "MARKTSTAND", "KANONENTURM", "KNEIPE", "WERFT",
                   "KIRCHE", "PLATZ", "BAUM"});
  // CARDGEBAEUDE is 32, one past BAUM. It is not the number of buildings listed, which is 16.
  c.push_back({"CARDGEBAEUDE", 32});
  // ENGLAND is 0 and SPANIEN is 3. The general CARDNATIONEN, which is 4, is one past SPANIEN, and
  // PIRATEN_NATION (4) and SPIELER_NATION (5) follow it.
  Numbered(c, 0, {"ENGLAND", "FRANKREICH", "HOLLAND", "SPANIEN", "PIRATEN_NATION", "SPIELER_NATION"});
  // MARKE_X1 is 0 and MARKE_X4 is 3.
  Numbered(c, 0, {"MARKE_X1", "MARKE_X2", "MARKE_X3", "MARKE_X4"});
  // SCHIFFSJUNGE is 0 and HERRSCHER_DER_MEERE is 16.
  Numbered(c, 0, {"SCHIFFSJUNGE", "LEICHTMATROSE", "MATROSE", "SEEMANN", "BOOTSMANN", "STEUERMANN", "LEUTNANT",
                  "NAVIGATOR", "KOMMANDANT", "KAPITAEN", "KOMMODORE", "KONTERADMIRAL", "VIZEADMIRAL", "ADMIRAL",
                  "GROSSADMIRAL", "FLOTTENADMIRAL", "HERRSCHER_DER_MEERE"});
  // CARDRANK is 17, which is the number of ranks and one past the highest.
  c.push_back({"CARDRANK", 17});
  // Only the values 0, 3 and 6 are named here.
  c.insert(c.end(), {{"CSHIPLOCAL_SUNK", 0}, {"CSHIPLOCAL_FLEW", 3}, {"CSHIPLOCAL_KAPER", 6}});
  return c;
}
