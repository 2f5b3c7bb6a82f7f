/*
 * Supplies the text and world lookups that the letter classes build their texts and checks from,
 * and registers every letter and chronicle class with the handler. Text looks keys up through the
 * global string manager, and the NLetterWorld functions turn handles into records only when those
 * are live or present. A delayed-initialization component points the mission seams' log at a local
 * object that closes mission log entries, and withdraws it at teardown only if it is still the one
 * set.
 */
#include "Simulation/Events/LetterClass.h"

#include <ostream>
#include <string>
#include <vector>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Core.h"
#include "Simulation/MissionSeams.h"
#include "plexa/StringManager.h"
#include "Simulation/Events/Chronicle.h"
#include "Simulation/Events/Letters.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Events/PirateChronicle.h"

namespace NLetterText {
namespace {
// Widens each byte to one UTF-16 unit, so the key "ID_X" becomes u"[ID_X]"; bytes above 127 become
// units 128 to 255 and are not decoded.
std::u16string Missing(std::string_view key) {
  std::u16string out = u"[";
  for (char c : key) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out + u"]";
}
}  // namespace

std::u16string Text(std::string_view key) { return Text(key, {}); }

std::u16string Text(std::string_view key, std::initializer_list<std::u16string> args) {
  const NPlexa::CStringManager* strings = NPlexa::g_pStringMgr;
  // The copy gives Format a null-terminated name, which a string_view does not promise.
  const std::string name(key);
  // The bracketed fallback is taken only when there is no string manager; a key the loaded manager
  // lacks is left to Format.
  if (!strings) return Missing(key);
  return strings->Format(name.c_str(), std::vector<std::u16string>(args));
}

std::string Key(std::string_view pattern, int32_t value) { return FormatText(pattern, value); }
std::string Key(std::string_view pattern, int32_t first, int32_t second) { return FormatText(pattern, first, second); }

std::u16string PlayerName() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetName() : std::u16string();
}

uint8_t PlayerRank() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetRank() : 0;
}

std::u16string TownOf(CStadtHandle town) { return GetNames().GetTownName(town); }

std::u16string Name(uint32_t kind, uint32_t index) { return GetNames().GetText(kind, index); }

// Nation 2, for example, looks up the text of the key ID_NATION_2.
std::u16string NationKey(uint32_t nation) { return Text(Key("ID_NATION_%d", static_cast<int32_t>(nation))); }

std::u16string Date(uint32_t ticks) { return DateText(CWelt::CalcDate(ticks)); }
std::u16string DateShort(uint32_t ticks) { return DateTextShort(CWelt::CalcDate(ticks)); }
}  // namespace NLetterText

namespace NLetterWorld {
// A handle the town table no longer holds as live gives null instead of calling Get.
CStadt* Town(CStadtHandle town) { return GetWelt().Towns().IsLive(town) ? town.Get() : nullptr; }

CKonvoi* Convoy(CConvoyHandle convoy) { return GetWelt().Convoys().IsLive(convoy) ? convoy.Get() : nullptr; }

CHaendler* Trader(CHaendlerHandle trader) {
  CHaendler* record = trader.Get();
  return record && record->IsPresent() ? record : nullptr;
}

CHaendlerHandle Player() { return GetPlayerHandle(); }

CCaptain* Captain(CCaptainHandle captain) {
  CCaptain* record = captain.Get();
  return record && record->IsPresent() ? record : nullptr;
}

bool CaptainNames(CCaptainHandle captain, uint8_t& first, uint8_t& surname) {
  // Both indexes are set to 255 before any check, so every false return leaves 255 in them.
  first = surname = 255;
  const CCaptain* record = Captain(captain);
  if (!record) return false;
  first = record->GetFirstName();
  surname = record->GetLastName();
  return true;
}

bool CharacterNames(CNPCHandle npc, uint8_t& first, uint8_t& surname) {
  first = surname = 255;
  IWorldNpcs* npcs = GetWorldServices().npcs;
  const INameCharacters* characters = GetNameSeams().characters;
  // A character that exists counts as found even without the name seam or a successful
  // GetNameIndexes, whose result is ignored; the indexes then stay 255 and the function still
  // returns true.
  if (!npcs || !npcs->Exists(npc)) return false;
  if (characters) characters->GetNameIndexes(npc, first, surname);
  return true;
}
}  // namespace NLetterWorld

// ---------------------------------------------------------------------------------------
// Registration: every class once, and the missions' logbook seam while the game runs.

namespace {
template <class... T>
bool Register() {
  // The && fold stops at the first registration that returns false; a duplicate type throws inside
  // RegisterLetterClass instead.
  return (RegisterLetterClass(T::kType, &T::Create, &T::Read) && ...);
}

class CMissionLog : public IMissionLog {
 public:
  bool CloseLogEntry(CLetterHandle letter, const std::u16string& text) override {
    return NMissionLetters::Complete(letter, text);
  }
};
CMissionLog g_MissionLog;

// The first function runs at delayed initialization and installs the log; the second runs at
// teardown and clears the seam only if nothing has replaced it since.
const bool g_component = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetMissionSeams().log = &g_MissionLog; },
    [] {
      if (GetMissionSeams().log == &g_MissionLog) GetMissionSeams().log = nullptr;
    },
    "MissionLetters: LetterHandler");
}  // namespace

// Each listed class needs kType, Create and Read, which TLetterClass supplies. A class appears
// here once, because a second registration of its type throws.
bool RegisterLetterClasses() {
  return Register<CLetterUpgradeCaptain, CLetterFreeLoan, CLetterLoanPayoff, CLetterAutoLoanPayoff,
                  CLetterConvoyShipLost, CLetterTreasureMap, CLetterScript, CLetterDeleteLoM, CLetterTreasureFound,
                  CLetterBuccCapture, CLetterBuccFlee, CLetterCelebDone, CLetterWelcome, CLetterTreasureRaid,
                  CLetterMission, CChronicleEpidemic, CChronicleGoldrush, CChronicleTreasureFleetTown,
                  CChronicleNewPlayer, CChronicleNationRelations, CChroniclePirateKilled, CChroniclePirateWins,
                  CChronicleStarvation, CChronicleAnnexation, CLetterPirateInfo, CLetterAutoTradeReport,
                  CChroniclePirateIslandGrowth, CChroniclePirateIslandKnown, CChroniclePirateIslandNew,
                  CChroniclePirateIslandDestroyed, CChroniclePirateAttackTrader, CChronicleMilitaryAttackTrader,
                  CChronicleMilitaryDestroyed, CChronicleRats, CChronicleMilitaryAttackTown,
                  CChroniclePirateAttackTown, CChronicleIndiansAttackTown, CChronicleNewStorm,
                  CLetterAutoTradeAttacked, CLetterBuildingLost, CLetterRats, CChronicleLowPrice,
                  CChronicleNewGovernor, CLetterAnnexationOrder, CChronicleBuccaneerAttackTown,
                  CChronicleBuccaneerDestroyed, CLetterPirateHunt, CChronicleNewLicence, CChronicleNewTown,
                  CLetterWifeLeave, CChroniclePlayerAttackTown, CLetterRep, CChronicleTreasureFleetDefeated,
                  CLetterWedding, CChroniclePlayerLevelup, CLetterHostile, CLetterTownFull>();
}

namespace {
// RegisterLetterClass also adds each type to a handler that already exists, so the order against
// handler creation does not matter.
const bool g_registered = RegisterLetterClasses();
}  // namespace
