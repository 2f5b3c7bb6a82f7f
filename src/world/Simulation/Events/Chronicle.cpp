/*
 * Builds the chronicle entries. Each Make checks the record, then checks the handles or numbers it
 * relies on and fails if they are wrong. It then copies into a new entry the figures its text
 * needs at that moment, publishes the entry and hands it to the caller as a raw pointer. GetText
 * and GetHeader later build the text from text keys and those stored figures, so ranks, names,
 * counts and relations stay as they were when the entry was made.
 */
#include "Simulation/Events/Chronicle.h"

#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

using namespace NLetterText;

namespace {
// Nations are numbered 0 to 3; each Make that takes nation numbers rejects 4 and above.
constexpr uint8_t kNations = 4;
// Looks the rank up in the names table's rank list.
std::u16string RankTitle(uint8_t rank) { return Name(CNames::kRank, rank); }
}  // namespace

// ---------------------------------------------------------------------------------------

CChronicleNewPlayer* CChronicleNewPlayer::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CStadt* town = NLetterWorld::Town(record.town);
  if (!town) Fail("::Create : received invalid town handle");
  const CHaendler* trader = NLetterWorld::Trader(record.trader);
  if (!trader) Fail("::Create : received invalid trader handle");
  // New returns an owning pointer; the release at the end passes ownership to the caller.
  auto entry = New(handle);
  entry->m_Town = record.town;
  // The name indices and rank are copied now, so later changes to the trader leave the entry as it
  // was.
  entry->m_uFirst = trader->GetFirstNameIndex();
  entry->m_uLast = trader->GetLastNameIndex();
  entry->m_uRank = trader->GetRank();
  entry->m_uNation = town->GetNation();
  entry->Publish();
  return entry.release();
}
void CChronicleNewPlayer::GetText(std::u16string& out) const {
  // Key puts the nation into the key with two digits: nation 2 gives ID_CHRONICLES_GAMESTART_02.
  out = Text(Key("ID_CHRONICLES_GAMESTART_%02d", m_uNation),
             {RankName(m_uRank, false), Name(CNames::kFirstName, m_uFirst), Name(CNames::kSurname, m_uLast),
              TownOf(m_Town)});
}
void CChronicleNewPlayer::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_GAMESTART_HDR"); }

// ---------------------------------------------------------------------------------------

CChronicleNationRelations* CChronicleNationRelations::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (record.first >= kNations || record.second >= kNations) Fail("::Create : received invalid nation number(s)");
  auto entry = New(handle);
  entry->m_uFirst = record.first;
  entry->m_uSecond = record.second;
  const CNation* first = GetWelt().GetNation(record.first);
  // The relation is read when the entry is made, and is 0 when the first nation cannot be found.
  entry->m_uRelation = first ? first->GetRelation(record.second) : 0;
  entry->Publish();
  return entry.release();
}
void CChronicleNationRelations::GetText(std::u16string& out) const {
  // Only kWar picks the war-begin text; any other relation, the 0 fallback included, reads as the
  // end of a war.
  out = Text(m_uRelation == CNation::kWar ? "ID_CHRONICLES_WAR_BEGIN" : "ID_CHRONICLES_WAR_END",
             {Name(CNames::kNation, m_uFirst), Name(CNames::kNation, m_uSecond)});
}
void CChronicleNationRelations::GetHeader(std::u16string& out) const {
  out = Text(m_uRelation == CNation::kWar ? "ID_CHRONICLES_WAR_BEGIN_HDR" : "ID_CHRONICLES_WAR_END_HDR");
}

// ---------------------------------------------------------------------------------------

CChronicleAnnexation* CChronicleAnnexation::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (record.oldNation >= kNations || record.newNation >= kNations) Fail("::Create : received invalid nation id(s)");
  if (!NLetterWorld::Town(record.town)) Fail("::Create : received invalid town handle");
  auto entry = New(handle);
  entry->m_Town = record.town;
  entry->m_uOld = record.oldNation;
  entry->m_uNew = record.newNation;
  entry->m_uRank = PlayerRank();
  entry->m_Seat = record.newSeat;
  entry->m_uFirst = record.governorFirst;
  entry->m_uLast = record.governorLast;
  // Counts, at creation, every town that resolves and belongs to the old or the new nation.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle each) {
    const CStadt* town = each.Get();
    if (!town) return;
    if (town->GetNation() == record.oldNation)
      ++entry->m_uOldTowns;
    else if (town->GetNation() == record.newNation)
      ++entry->m_uNewTowns;
  });
  entry->Publish();
  return entry.release();
}
void CChronicleAnnexation::GetText(std::u16string& out) const {
  const std::u16string town = TownOf(m_Town), oldNation = Name(CNames::kNation, m_uOld),
                       newNation = Name(CNames::kNation, m_uNew);
  // With at least two old-nation towns, the longer text that also gives their number is used; with
  // 1 or 0 the shorter text leaves it out.
  if (m_uOldTowns >= 2)
    out = Text("ID_CHRONICLES_TOWN_ANNEX_00", {RankTitle(m_uRank), PlayerName(), newNation, town, newNation,
                                               GroupDigits(m_uNewTowns), oldNation, GroupDigits(m_uOldTowns)});
  else
    out = Text("ID_CHRONICLES_TOWN_ANNEX_01",
               {RankTitle(m_uRank), PlayerName(), newNation, town, newNation, GroupDigits(m_uNewTowns), oldNation});
  const std::u16string first = Name(CNames::kFirstName, m_uFirst), last = Name(CNames::kSurname, m_uLast);
  // Adds one more sentence: the seat text when the new seat resolves, else the governor text when
  // neither name index is 255, else nothing.
  if (NLetterWorld::Town(m_Seat))
    out += Text("ID_CHRONICLES_TOWN_ANNEX_ADD_01", {oldNation, TownOf(m_Seat), first, last});
  else if (m_uFirst != 255 && m_uLast != 255)
    out += Text("ID_CHRONICLES_TOWN_ANNEX_ADD_00", {first, last, town});
}
void CChronicleAnnexation::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_TOWN_ANNEX_HDR", {TownOf(m_Town)});
}

// ---------------------------------------------------------------------------------------

CChronicleIndiansAttackTown* CChronicleIndiansAttackTown::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (!NLetterWorld::Town(record.town)) Fail("::Create : Bad handles");
  auto entry = New(handle);
  entry->m_Town = record.town;
  entry->m_uKilled = record.inhabitants;
  entry->Publish();
  return entry.release();
}
void CChronicleIndiansAttackTown::GetText(std::u16string& out) const {
  // The count is widened to int32_t for GroupDigits.
  out = Text("ID_CHRONICLES_INDIANS_RAID_TOWN", {GroupDigits(static_cast<int32_t>(m_uKilled))});
}
void CChronicleIndiansAttackTown::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_INDIANS_RAID_TOWN_HDR", {TownOf(m_Town)});
}

// ---------------------------------------------------------------------------------------

CChronicleNewStorm* CChronicleNewStorm::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto entry = New(handle);
  // The direction is narrowed to a byte; nonzero reads as the SW text and zero as the NE text.
  entry->m_uDirection = static_cast<uint8_t>(record.direction);
  entry->Publish();
  return entry.release();
}
void CChronicleNewStorm::GetText(std::u16string& out) const {
  out = Text(m_uDirection ? "ID_CHRONICLES_NEW_STORM_SW" : "ID_CHRONICLES_NEW_STORM_NE");
}
void CChronicleNewStorm::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_NEW_STORM_HDR"); }

// ---------------------------------------------------------------------------------------

CChronicleLowPrice* CChronicleLowPrice::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (!NLetterWorld::Town(record.town)) Fail("::Create : received invalid town handle");
  // Only goods numbers below 16 are accepted.
  if (record.goods >= 16) Fail("::Create : received invalid goods id");
  auto entry = New(handle);
  entry->m_Town = record.town;
  entry->m_uGoods = record.goods;
  entry->m_uAdd = record.add;
  entry->Publish();
  return entry.release();
}
void CChronicleLowPrice::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_LOWPRICE", {TownOf(m_Town), Name(CNames::kGoods, m_uGoods)});
  // A nonzero add flag appends the extra text.
  if (m_uAdd) out += Text("ID_CHRONICLES_LOWPRICE_ADD");
}
void CChronicleLowPrice::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_LOWPRICE_HDR"); }

// ---------------------------------------------------------------------------------------

CChronicleNewGovernor* CChronicleNewGovernor::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CStadt* town = NLetterWorld::Town(record.town);
  auto entry = New(handle);
  // The governor's names go straight into the new entry; the || stops before the town is used when
  // it does not resolve.
  if (!town || !NLetterWorld::CharacterNames(town->GetGovernor(), entry->m_uFirst, entry->m_uLast))
    Fail("::Create - Bad town handle or no gov present");
  entry->m_uNation = town->GetNation();
  entry->m_Town = record.town;
  entry->Publish();
  return entry.release();
}
void CChronicleNewGovernor::GetText(std::u16string& out) const {
  // First name and surname are joined with a space into one text argument.
  out = Text("ID_CHRONICLES_NEW_GOVERNOR", {Name(CNames::kNation, m_uNation),
                                            Name(CNames::kFirstName, m_uFirst) + u" " + Name(CNames::kSurname, m_uLast)});
}
void CChronicleNewGovernor::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_NEW_GOVERNOR_HDR", {TownOf(m_Town)});
}

// ---------------------------------------------------------------------------------------

CChronicleNewLicence* CChronicleNewLicence::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (!NLetterWorld::Town(record.town)) Fail("::Create : received invalid town handle");
  auto entry = New(handle);
  entry->m_Town = record.town;
  // The player's rank is taken at creation.
  entry->m_uRank = PlayerRank();
  entry->Publish();
  return entry.release();
}
void CChronicleNewLicence::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_NEW_LICENCE", {RankTitle(m_uRank), PlayerName(), TownOf(m_Town)});
}
void CChronicleNewLicence::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_NEW_LICENCE_HDR"); }

// ---------------------------------------------------------------------------------------

CChronicleNewTown* CChronicleNewTown::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  if (!NLetterWorld::Town(record.town)) Fail("::Create : received invalid town handle");
  auto entry = New(handle);
  entry->m_Town = record.town;
  entry->m_uRank = PlayerRank();
  // The nation comes from the record, not from the town, and picks the two-digit text key.
  entry->m_uNation = record.nation;
  entry->Publish();
  return entry.release();
}
void CChronicleNewTown::GetText(std::u16string& out) const {
  out = Text(Key("ID_CHRONICLES_NEW_TOWN_%02d", m_uNation), {RankTitle(m_uRank), PlayerName(), TownOf(m_Town)});
}
void CChronicleNewTown::GetHeader(std::u16string& out) const { out = Text("ID_CHRONICLES_NEW_TOWN_HDR"); }

// ---------------------------------------------------------------------------------------

CChroniclePlayerLevelup* CChroniclePlayerLevelup::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CHaendler* player = NLetterWorld::Player().Fetch();
  auto entry = New(handle);
  // The player's rank at creation chooses the extra text later.
  entry->m_uRank = player->GetRank();
  entry->Publish();
  return entry.release();
}
void CChroniclePlayerLevelup::GetText(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_00", {PlayerName(), RankName(m_uRank, false)});
  const uint8_t r = m_uRank;
  // Rank 1 gives text _00. Ranks 0 and 2 to 8 give _01_01 with that rank's row from the rank
  // table: rank 5 uses kRankTable[5]. Rank 9 gives _02, rank 10 gives _03, and any rank above 10
  // gives _04.
  if (r == 1) {
    out += Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_00");
  } else if (r <= 8) {
    const CHaendler::SRankRow& row = CHaendler::kRankTable[r];
    out += Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_01", {GroupDigits(row.maxConvoys), GroupDigits(row.maxLicences)});
  } else if (r == 9) {
    out += Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_02");
  } else if (r == 10) {
    out += Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_03");
  } else {
    out += Text("ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_04");
  }
}
void CChroniclePlayerLevelup::GetHeader(std::u16string& out) const {
  out = Text("ID_CHRONICLES_PLAYER_LEVELUP_HDR", {PlayerName()});
}
