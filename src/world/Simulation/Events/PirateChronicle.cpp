/*
 * Builds and renders the chronicle entries about fighting at sea and on the coasts. Most Make
 * functions follow one path. They check the record, resolve the convoys, traders, towns or islands
 * it names and call Fail when any is missing or out of range. They then create the entry with New,
 * copy the few bytes the text needs, Publish it and return the released pointer. GetText and
 * GetHeader later turn those bytes into localized text, some keys assembled by Key from a stored
 * number. Islands are reached only through LiveIsland.
 */
#include "Simulation/Events/PirateChronicle.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Welt.h"

using namespace NLetterText;
using NLetterWorld::Convoy;

namespace {
// Nation ids run 0 to 3. In CChronicleBuccaneerDestroyed a winner at or above this count means the
// player.
constexpr uint8_t kNations = 4;
// Pirate name indices run 0 to 29, and Make refuses anything higher.
constexpr uint8_t kPirates = 30;

std::u16string Pirate(uint8_t index) { return Name(CNames::kPirateName, index); }
std::u16string RankTitle(uint8_t rank) { return Name(CNames::kRank, rank); }

// A live pirates' island as the island seam shows it: its harbour is there.
IShipIslands* LiveIsland(CIslandHandle island) {
  // Null both when no island seam is connected and when the island has no harbour, so every caller
  // treats either case as an invalid island.
  IShipIslands* islands = GetShipSeams().islands;
  return islands && islands->GetHarbour(island) ? islands : nullptr;
}

bool IsBuccaneer(const CKonvoi& convoy) { return convoy.GetType() == CONVOY_BUCCANEER; }
}  // namespace

// ---------------------------------------------------------------------------------------

CChroniclePirateKilled* CChroniclePirateKilled::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (record.pirate >= kPirates || record.nation >= kNations) Fail("::Create : received invalid pirate id");
  auto entry = New(handle);
  entry->m_uPirate = record.pirate;
  const CHaendler* trader = NLetterWorld::Trader(record.trader);
  // A known trader gives its rank. Otherwise the navy code is 128 plus the nation, so nation 2
  // gives 130.
  entry->m_uWinner = trader ? trader->GetRank() : static_cast<uint8_t>(kNavy + record.nation);
  entry->Publish();
  return entry.release();
}
void CChroniclePirateKilled::GetText(std::u16string& out) const {
  // Below kNavy the trader text is used, with the player name read now. A navy winner picks a key
  // from its low seven bits, so 130 uses suffix 02.
  if (m_uWinner < kNavy)
    out = Text("ID_CHRONICLES_PIRATE_DESTROYED_00", {RankName(m_uWinner, false), PlayerName(), Pirate(m_uPirate)});
  else
    out = Text(Key("ID_CHRONICLES_PIRATE_DESTROYED_%02d", m_uWinner & 0x7F), {Pirate(m_uPirate)});
}
void CChroniclePirateKilled::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_PIRATE_DESTROYED_HDR"); }

CChroniclePirateWins* CChroniclePirateWins::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  // The two ids are checked separately, each with its own failure text.
  if (record.pirate >= kPirates) Fail("::Create : received invalid pirate id");
  if (record.nation >= kNations) Fail("::Create : received invalid nation id");
  auto entry = New(handle);
  entry->m_uPirate = record.pirate;
  entry->m_uNation = record.nation;
  entry->Publish();
  return entry.release();
}
void CChroniclePirateWins::GetText(std::u16string& out) const {
  // Masking with 3 keeps the key among the four nation texts, and Make has already refused higher
  // nations.
  out = Text(Key("ID_CHRONIK_PIRAT_VERSENKT%d", m_uNation & 3), {Pirate(m_uPirate)});
}

// ---------------------------------------------------------------------------------------
// The pirates' islands

CChroniclePirateIslandGrowth* CChroniclePirateIslandGrowth::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  IShipIslands* islands = LiveIsland(record.island);
  if (!islands) Fail("::Create : received invalid island handle");
  auto entry = New(handle);
  // The name index and ship count are read once here, so the entry keeps reporting them after the
  // island changes. The count keeps only its low byte.
  entry->m_uPirate = islands->GetPirateNameIndex(record.island);
  entry->m_uShips = static_cast<uint8_t>(islands->CountShips(record.island));
  entry->Publish();
  return entry.release();
}
void CChroniclePirateIslandGrowth::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_GROWTH", {Pirate(m_uPirate), GroupDigits(m_uShips)});
}
void CChroniclePirateIslandGrowth::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_GROWTH_HDR");
}

CChroniclePirateIslandKnown* CChroniclePirateIslandKnown::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  IShipIslands* islands = LiveIsland(record.island);
  if (!islands) Fail("::Create : received invalid island handle");
  auto entry = New(handle);
  entry->m_uPirate = islands->GetPirateNameIndex(record.island);
  const CMapPos pos = islands->GetPosition(record.island);
  // Only the region of the island's map position description is stored. GetText turns it back into
  // a place phrase.
  entry->m_uRegion = static_cast<uint8_t>(GetMapPosDescrIdx(pos.x, pos.y).region);
  entry->Publish();
  return entry.release();
}
void CChroniclePirateIslandKnown::GetText(std::u16string& out) const {
  // The place phrase is appended after a space, outside the localized sentence.
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_KNOWN", {Pirate(m_uPirate)}) + u" " +
        GetNames().GetMapPositionText(m_uRegion, false);
}
void CChroniclePirateIslandKnown::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_KNOWN_HDR");
}

CChroniclePirateIslandNew* CChroniclePirateIslandNew::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  IShipIslands* islands = LiveIsland(record.island);
  if (!islands) Fail("::Create : received invalid island handle");
  auto entry = New(handle);
  entry->m_uPirate = islands->GetPirateNameIndex(record.island);
  entry->Publish();
  return entry.release();
}
void CChroniclePirateIslandNew::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_NEW", {Pirate(m_uPirate)});
}
void CChroniclePirateIslandNew::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_PIRATE_ISLAND_NEW_HDR"); }

CChroniclePirateIslandDestroyed* CChroniclePirateIslandDestroyed::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  IShipIslands* islands = LiveIsland(record.island);
  if (!islands) Fail("::Create : received invalid island handle");
  auto entry = New(handle);
  entry->m_uPirate = islands->GetPirateNameIndex(record.island);
  entry->m_uAtSea = record.atSea;
  // The player's rank is frozen at creation, while PlayerName is read each time the text is built.
  entry->m_uRank = PlayerRank();
  entry->Publish();
  return entry.release();
}
void CChroniclePirateIslandDestroyed::GetText(std::u16string& out) const {
  // A destruction at sea selects variant 00, any other selects 01.
  out = Text(m_uAtSea ? "ID_CHRONICLES_PIRATE_ISLAND_DESTROYED_00" : "ID_CHRONICLES_PIRATE_ISLAND_DESTROYED_01",
             {RankTitle(m_uRank), PlayerName(), Pirate(m_uPirate)});
}
void CChroniclePirateIslandDestroyed::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ISLAND_DESTROYED_HDR");
}

// ---------------------------------------------------------------------------------------
// Attacks on traders

CChroniclePirateAttackTrader* CChroniclePirateAttackTrader::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CKonvoi* pirate = Convoy(record.attacker);
  const CKonvoi* attacked = Convoy(record.attacked);
  // The trader is reached through the attacked convoy's owner. A missing attacked convoy leaves
  // owner null and fails the same way.
  const CHaendler* owner = attacked ? NLetterWorld::Trader(attacked->GetOwner()) : nullptr;
  if (!pirate || !owner) Fail("::Create : Bad handles");
  auto entry = New(handle);
  const IShipIslands* islands = LiveIsland(pirate->GetOwnerIsland());
  // A pirate without a live home island gets name index 255 instead of failing.
  entry->m_uPirate = islands ? islands->GetPirateNameIndex(pirate->GetOwnerIsland()) : 255;
  entry->m_HomeTown = owner->GetHomeTown();
  entry->Publish();
  return entry.release();
}
void CChroniclePirateAttackTrader::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ATTACK_TRADER", {Pirate(m_uPirate), TownOf(m_HomeTown)});
}
void CChroniclePirateAttackTrader::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PIRATE_ATTACK_TRADER_HDR");
}

CChronicleMilitaryAttackTrader* CChronicleMilitaryAttackTrader::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CKonvoi* attacker = Convoy(record.attacker);
  const CKonvoi* attacked = Convoy(record.attacked);
  if (!attacker || !attacked) Fail("::Create : Bad convoy handle");
  auto entry = New(handle);
  // Both nations are read at creation. The convoys themselves are not kept.
  entry->m_uAttacker = attacker->GetNation();
  entry->m_uAttacked = attacked->GetNation();
  entry->Publish();
  return entry.release();
}
void CChronicleMilitaryAttackTrader::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_MILITARY_ATTACK_TRADER",
             {Name(CNames::kNation, m_uAttacker), Name(CNames::kNation, m_uAttacked)});
}
void CChronicleMilitaryAttackTrader::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_MILTARY_ATTACK_TRADER_HDR");
}

CChronicleMilitaryDestroyed* CChronicleMilitaryDestroyed::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CKonvoi* first = Convoy(record.attacker);
  const CKonvoi* second = Convoy(record.attacked);
  if (!first || !second) Fail("::Create : Bad convoy handle");
  auto entry = New(handle);
  entry->m_uFirst = first->GetNation();
  entry->m_uSecond = second->GetNation();
  entry->m_uAdd = record.add;
  entry->Publish();
  return entry.release();
}
void CChronicleMilitaryDestroyed::GetText(std::u16string& out) const {
  const std::u16string second = Name(CNames::kNation, m_uSecond);
  out = Text("ID_CHRONICLES_MILITARY_DESTROYED", {Name(CNames::kNation, m_uFirst), second});
  // The added sentence names the second nation again.
  if (m_uAdd) out += Text("ID_CHRONICLES_MILITARY_DESTROYED_ADD", {second});
}
void CChronicleMilitaryDestroyed::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_MILITARY_DESTROYED_HDR");
}

// ---------------------------------------------------------------------------------------
// Attacks on towns

CChronicleMilitaryAttackTown* CChronicleMilitaryAttackTown::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CKonvoi* convoy = Convoy(record.convoy);
  // The town must resolve, but only its handle is stored.
  if (!convoy || !NLetterWorld::Town(record.town)) Fail("::Create : Bad handles");
  auto entry = New(handle);
  entry->m_uNation = convoy->GetNation();
  entry->m_uRaid = record.raid;
  entry->m_uLand = record.land;
  entry->m_Town = record.town;
  entry->Publish();
  return entry.release();
}
void CChronicleMilitaryAttackTown::GetText(std::u16string& out) const {
  // Land and raid choose among four keys, none of which takes arguments. Nation and town appear
  // only in the header.
  if (m_uLand)
    out = Text(m_uRaid ? "ID_CHRONICLES_MILITARY_RAID_TOWN_LAND" : "ID_CHRONICLES_MILITARY_ATTACK_TOWN_LAND");
  else
    out = Text(m_uRaid ? "ID_CHRONICLES_MILITARY_RAID_TOWN_SEA" : "ID_CHRONICLES_MILITARY_ATTACK_TOWN_SEA");
}
void CChronicleMilitaryAttackTown::GetHeader(std::u16string& out) const {
  out = Text(m_uRaid ? "ID_CHRONICLES_MILITARY_RAID_TOWN_HDR" : "ID_CHRONICLES_MILITARY_ATTACK_TOWN_HDR",
             {Name(CNames::kNation, m_uNation), TownOf(m_Town)});
}

CChroniclePirateAttackTown* CChroniclePirateAttackTown::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy || !NLetterWorld::Town(record.town)) Fail("::Create : Bad handles");
  auto entry = New(handle);
  // The convoy's name index is kept as a byte.
  entry->m_uName = static_cast<uint8_t>(convoy->GetNameIndex());
  entry->m_uRaid = record.raid;
  entry->m_Town = record.town;
  entry->Publish();
  return entry.release();
}
void CChroniclePirateAttackTown::GetText(std::u16string& out) const {
  out = Text(m_uRaid ? "ID_CHRONICLES_PIRATE_RAID_TOWN" : "ID_CHRONICLES_PIRATE_ATTACK_TOWN");
}
void CChroniclePirateAttackTown::GetHeader(std::u16string& out) const {
  out = Text(m_uRaid ? "ID_CHRONICLES_PIRATE_RAID_TOWN_HDR" : "ID_CHRONICLES_PIRATE_ATTACK_TOWN_HDR",
             {TownOf(m_Town)});
}

CChronicleBuccaneerAttackTown* CChronicleBuccaneerAttackTown::Make(CLetterHandle handle, const Record& record) {
  // No CheckRecord here. A missing convoy fails, but a convoy of another type returns nullptr with
  // no entry, so callers must accept a null result.
  const CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : received invalid convoy handle");
  if (!IsBuccaneer(*convoy)) return nullptr;
  auto entry = New(handle);
  // The town handle is stored without being resolved.
  entry->m_Town = record.town;
  // The buccaneer's name is his captain's surname byte, his origin the byte after it.
  if (const CCaptain* captain = NLetterWorld::Captain(convoy->GetCaptainHandle())) {
    entry->m_uName = captain->GetLastName();
    entry->m_uOrigin = captain->GetNation();
  }
  // Name and origin stay 255 when the captain lookup fails. The remaining values are copied from
  // the record unchanged.
  entry->m_uKind = record.kind;
  entry->m_uSuccess = record.success;
  entry->m_uLand = record.land;
  entry->m_uNumber = record.number;
  entry->Publish();
  return entry.release();
}
void CChronicleBuccaneerAttackTown::GetText(std::u16string& out) const {
  static constexpr const char* kDeeds[] = {
      "ID_CHRONICLES_BUCC_DESTROY_PLAYER_STOCK", "ID_CHRONICLES_BUCC_DESTROY_TOWN_STOCK",
      "ID_CHRONICLES_BUCC_STEAL_WORKERS",        "ID_CHRONICLES_BUCC_STEAL_GOODS",
      "ID_CHRONICLES_BUCC_PLAGUE",               "ID_CHRONICLES_BUCC_INT_TRADERS",
      "ID_CHRONICLES_BUCC_STRIKE",               "ID_CHRONICLES_BUCC_RATS",
      "ID_CHRONICLES_BUCC_FOOD_POISONING",       "ID_CHRONICLES_BUCC_DESTROY_HARVEST"};
  // Origin picks a per-nation key, so nation 3 uses suffix 03. The name comes from the officer
  // name table.
  const std::u16string origin = Text(Key("ID_CHRONICLES_BUCC_NATION_%02d", m_uOrigin));
  const std::u16string name = Name(CNames::kOfficerName, m_uName);
  // Kind 1 is the attack itself. Failure is tested first, so a failed attack reads the same on
  // land and at sea.
  if (m_uKind == 1) {
    const char* key = !m_uSuccess ? "ID_CHRONICLES_BUCC_ATTACK_FAILED"
                      : m_uLand   ? "ID_CHRONICLES_BUCC_ATTACK_LAND"
                                  : "ID_CHRONICLES_BUCC_ATTACK_SEA";
    out = Text(key, {origin, name});
  } else if (m_uKind == 4) {
    // Kind 4 uses the same deed key the general branch would choose, but also passes the stored
    // number with digit grouping.
    out = Text(kDeeds[2], {origin, name, GroupDigits(static_cast<int32_t>(m_uNumber))});
  } else if (m_uKind >= 2 && m_uKind <= 11) {
    // Kinds 2 to 11 map in order onto the ten deed keys. For example, kind 5 uses kDeeds[3], the
    // stolen goods text.
    out = Text(kDeeds[m_uKind - 2], {origin, name});
  } else {
    // Kind 0 and kinds above 11 produce the literal text ERROR.
    out = u"ERROR";
  }
}
void CChronicleBuccaneerAttackTown::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_BUCC_ATTACK_SUBJECT", {TownOf(m_Town)});
}

CChronicleBuccaneerDestroyed* CChronicleBuccaneerDestroyed::Make(CLetterHandle handle, const Record& record) {
  const CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : received invalid convoy handle");
  if (!IsBuccaneer(*convoy)) return nullptr;
  auto entry = New(handle);
  if (const CCaptain* captain = NLetterWorld::Captain(convoy->GetCaptainHandle()))
    entry->m_uName = captain->GetLastName();
  entry->m_uNation = convoy->GetNation();
  // Any winner at or above kNations counts as the player, and the stored winner then becomes the
  // player's current rank. Otherwise it stays the nation id.
  entry->m_uByPlayer = record.winner >= kNations ? 1 : 0;
  entry->m_uWinner = entry->m_uByPlayer ? PlayerRank() : record.winner;
  entry->Publish();
  return entry.release();
}
void CChronicleBuccaneerDestroyed::GetText(std::u16string& out) const {
  const std::u16string name = Name(CNames::kOfficerName, m_uName);
  // A player kill uses a key per buccaneer nation, with rank title and player name joined by a
  // space. A nation kill combines both ids, so nation 1 beaten by nation 2 reads _NAT_01_02.
  if (m_uByPlayer)
    out = Text(Key("ID_CHRONICLES_BUCCANEER_DESTROYED_PLAYER_%02u", m_uNation),
               {name, RankTitle(m_uWinner) + u" " + PlayerName()});
  else
    out = Text(Key("ID_CHRONICLES_BUCCANEER_DESTROYED_NAT_%02u_%02u", m_uNation, m_uWinner), {name});
}
void CChronicleBuccaneerDestroyed::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_BUCCANEER_DESTROYED_HDR");
}

CChroniclePlayerAttackTown* CChroniclePlayerAttackTown::Make(CLetterHandle handle, const Record& record) {
  // Nothing is checked here. Town and flags are stored as given and the player's rank is frozen.
  auto entry = New(handle);
  entry->m_uRank = PlayerRank();
  entry->m_uRaid = record.raid;
  entry->m_uLand = record.land;
  entry->m_Town = record.town;
  entry->Publish();
  return entry.release();
}
void CChroniclePlayerAttackTown::GetText(std::u16string& out) const {
  // Raid is tested before land, so a plain attack ignores the land flag.
  const char* key = !m_uRaid ? "ID_CHRONICLES_PLAYER_ATTACK_TOWN"
                    : m_uLand ? "ID_CHRONICLES_PLAYER_RAID_TOWN_LAND"
                              : "ID_CHRONICLES_PLAYER_RAID_TOWN_SEA";
  out = Text(key, {RankTitle(m_uRank), PlayerName()});
}
void CChroniclePlayerAttackTown::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PLAYER_ATTACK_TOWN_HDR", {TownOf(m_Town)});
}

CChronicleTreasureFleetDefeated* CChronicleTreasureFleetDefeated::Make(CLetterHandle handle, const Record& record) {
  // The entry keeps no data. Its text reads the player name when built.
  CheckRecord(record);
  auto entry = New(handle);
  entry->Publish();
  return entry.release();
}
void CChronicleTreasureFleetDefeated::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_TREASUREFLEET_DEFEATED_TEXT", {PlayerName()});
}
void CChronicleTreasureFleetDefeated::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_TREASUREFLEET_DEFEATED_HDR");
}
