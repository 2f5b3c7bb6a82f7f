/*
 * Maps a question record's type byte to a fixed row: the screen that shows it, its sound, its
 * dialog mode, optional header and body text keys, the answers of its three buttons, and an
 * optional builder. BuildQuestionView starts from the row's defaults, puts in the fixed texts, and
 * then lets the builder set texts and buttons from the record's subject and params. Builders that
 * need a battle, town or island look it up and throw a CException when it is gone, so a view can
 * only be built while those exist.
 */
#include "Frontend2D/Questions/QuestionCatalogue.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Exception.h"
#include "plexa/StringManager.h"

namespace {
using S = EQuestionScreen;
using Snd = EQuestionSound;
using A = EQuestionAnswer;

// All texts come from the global string manager. Format fills the key's placeholders from args in
// order.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
std::u16string Text(const std::string& key) { return Text(key.c_str()); }
std::u16string Format(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}
std::u16string Format(const std::string& key, const std::vector<std::u16string>& args) {
  return Format(key.c_str(), args);
}
std::u16string Gold(int32_t amount) { return FormatGoldInText(amount); }
// A plain unsigned decimal, unlike Gold, which formats through FormatGoldInText.
std::u16string Decimal(uint32_t n) { return FormatTextW(u"%u", n); }

// Raid or annex: the battle takes answer 0 for a raid, 1 for an annexation.
void RaidOrAnnex(SQuestionView& view) {
  // Replaces the yes/no default of mode 5 with raid and annex buttons. Cancel is set to -1 instead
  // of a button index, unlike the default of 1.
  view.mode = 5;
  view.buttons[0] = Text("ID_BTN_RAID");
  view.buttons[1] = Text("ID_BTN_ANNEX");
  view.cancel = -1;
}

CStadtHandle BattleTown(const QuestionRecord& q) {
  const CStadtHandle town = FindQuestionBattle(q).GetTown();
  // A missing town throws rather than giving a box with an empty town name.
  if (!town.Get()) throw CException(0, "CQuestionStore::Open - Battle town not found!");
  return town;
}

// The pirate leader's name of the battle's island.
std::u16string BattlePirate(const QuestionRecord& q) {
  // A missing name seam or an unknown island throws, so the texts never show an empty pirate name.
  const CIslandHandle island = FindQuestionBattle(q).GetIsland();
  SIslandNames names;
  INameIslands* islands = GetNameSeams().islands;
  if (!islands || !islands->GetIsland(island, names))
    throw CException(0, "CQuestionStore::Open - Battle island not found!");
  return GetNames().GetText(CNames::kPirateName, names.name);
}

// The buccaneer name of the captain a question names; false for no known captain.
bool CaptainBuccaneerName(uint32_t subject, std::u16string& name) {
  SCaptainNames names;
  INameCaptains* captains = GetNameSeams().captains;
  // The subject is read as a captain handle. A missing seam or unknown captain gives false, and
  // the callers then fall back to their plain texts.
  if (!captains || !captains->GetCaptain(CCaptainHandle(subject), names)) return false;
  name = GetNames().GetText(CNames::kOfficerName, names.surname);
  return true;
}

void BuildTownSurrenders(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_QST_TOWNBATTLE_TOWN_SURRENDERS_HDR");
  // A non-zero param1 lets the player choose raid or annex. Zero means the raid is settled, and
  // param2 is the gold taken.
  if (q.m_nParam1 != 0) {
    v.body = Text("ID_QST_TOWNBATTLE_TOWN_SURRENDERS_DECIDE");
    RaidOrAnnex(v);
  } else {
    v.body = Format("ID_QST_TOWNBATTLE_TOWN_SURRENDERS_RAID", {Gold(q.m_nParam2)});
  }
}

void BuildTownDefeated(const QuestionRecord& q, SQuestionView& v) {
  const std::u16string town = TownName(BattleTown(q));
  const std::u16string gold = Gold(q.m_nParam2);
  // param1 holds two flags: bit 0 picks the sea or land text, and bit 1 picks the decision with
  // raid/annex buttons. For example, 3 gives the sea decision and 0 the land raid.
  const bool sea = (q.m_nParam1 & 1) != 0;
  if (q.m_nParam1 & 2) {
    v.header = Format("ID_QST_TOWNBATTLE_TOWN_DEFEATED_DECIDE_HDR", {town});
    v.body = Format(sea ? "ID_QST_TOWNBATTLE_TOWN_DEFEATED_DECIDE_SEA" : "ID_QST_TOWNBATTLE_TOWN_DEFEATED_DECIDE_LAND", {gold});
    RaidOrAnnex(v);
  } else {
    v.header = Format("ID_QST_TOWNBATTLE_TOWN_DEFEATED_RAID_HDR", {town});
    v.body = Format(sea ? "ID_QST_TOWNBATTLE_TOWN_DEFEATED_RAID_SEA" : "ID_QST_TOWNBATTLE_TOWN_DEFEATED_RAID_LAND", {gold});
  }
}

void BuildTownRaided(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_QST_TOWNBATTLE_RAID_HDR");
  v.body = Format("ID_QST_TOWNBATTLE_RAID", {Gold(q.m_nParam1)});
}

void BuildTownAnnexed(const QuestionRecord& q, SQuestionView& v) {
  const CStadtHandle town = BattleTown(q);
  v.header = Format("ID_QST_TOWNBATTLE_ANNEX_HDR", {TownName(town)});
  const std::u16string nation = GetNames().GetText(CNames::kNation, town.Get()->GetNation());
  // param1 values 0 and 1 pick their own text, and any other value uses variant 2. For example,
  // param1 7 reads ID_QST_TOWNBATTLE_ANNEX_02.
  const int32_t variant = q.m_nParam1 == 0 || q.m_nParam1 == 1 ? q.m_nParam1 : 2;
  v.body = Format(FormatKey("ID_QST_TOWNBATTLE_ANNEX_%02d", variant, 0), {nation});
}

void BuildTownDuelStarts(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_QST_TOWNBATTLE_FENCING_START_HDR");
  // 0 picks the land surrender text, 1 the land victory, and any other value the sea victory.
  v.body = Text(q.m_nParam1 == 0   ? "ID_QST_TOWNBATTLE_FENCING_START_LAND_SUR"
                : q.m_nParam1 == 1 ? "ID_QST_TOWNBATTLE_FENCING_START_LAND_WON"
                                   : "ID_QST_TOWNBATTLE_FENCING_START_SEA_WON");
}

void BuildTownDuelWon(const QuestionRecord& q, SQuestionView& v) {
  v.header = Format("ID_QST_TOWNBATTLE_FENCING_WON_HDR", {TownName(BattleTown(q))});
  if (q.m_nParam1 != 0) {
    v.body = Text("ID_QST_TOWNBATTLE_FENCING_WON_DECIDE");
    RaidOrAnnex(v);
  } else {
    v.body = Format("ID_QST_TOWNBATTLE_FENCING_WON_RAID", {Gold(q.m_nParam2)});
  }
}

void BuildIslandDuelStarts(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_QST_ISLANDBATTLE_FENCING_START_HDR");
  v.body = Format("ID_QST_ISLANDBATTLE_FENCING_START", {BattlePirate(q)});
}

void BuildIslandDuelWon(const QuestionRecord& q, SQuestionView& v) {
  const std::u16string pirate = BattlePirate(q), gold = Gold(q.m_nParam1);
  v.header = Format("ID_QST_ISLANDBATTLE_FENCING_WON_HDR", {pirate});
  // A non-zero param2 picks text 01 with pirate and gold. Zero picks text 00, which takes the
  // pirate's name a second time after the gold.
  v.body = q.m_nParam2 != 0 ? Format("ID_QST_ISLANDBATTLE_FENCING_WON_01", {pirate, gold})
                            : Format("ID_QST_ISLANDBATTLE_FENCING_WON_00", {pirate, gold, pirate});
}

void BuildIslandDuelLost(const QuestionRecord& q, SQuestionView& v) {
  const std::u16string pirate = BattlePirate(q);
  v.header = Text("ID_QST_ISLANDBATTLE_FENCING_LOST_HDR");
  v.body = Format("ID_QST_ISLANDBATTLE_FENCING_LOST", {pirate});
}

void BuildIslandWon(const QuestionRecord& q, SQuestionView& v) {
  v.header = Format("ID_QST_ISLANDBATTLE_FENCING_WON_HDR", {BattlePirate(q)});
  v.body = Format("ID_QST_ISLANDBATTLE_WON", {Gold(q.m_nParam1)});
}

void BuildConvoyNotReady(const QuestionRecord& q, SQuestionView& v) {
  // The first problem in this order names the texts.
  static constexpr struct {
    uint32_t bits;
    const char* key;
  } kProblems[] = {{0x18, "ID_QST_CONVOY_LOW_HP"}, {0x01, "ID_QST_CONVOY_REPAIR"}, {0x02, "ID_QST_CONVOY_LOW_MORALE"},
                   {0x04, "ID_QST_CONVOY_CREW"},   {0x40, "ID_QST_CONVOY_CANNONS"}, {0x20, "ID_QST_CONVOY_LOAD"}};
  for (const auto& problem : kProblems)
    if (uint32_t(q.m_nParam1) & problem.bits) {
      // Each header key is its body key with _HDR appended.
      v.header = Text(std::string(problem.key) + "_HDR");
      v.body = Text(problem.key);
      return;
    }
}

void BuildTreasure(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_SEAMAP_POPUP_TREASURE_HDR");
  // For this type the subject carries the gold amount, not a handle.
  v.body = Format("ID_SEAMAP_POPUP_TREASURE", {Gold(int32_t(q.m_Subject))});
}

void BuildTreasureMap(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_SEAMAP_POPUP_TMAP_HDR");
  v.body = Text(q.m_Subject != 0 ? "ID_SEAMAP_POPUP_TMAP_01" : "ID_SEAMAP_POPUP_TMAP_00");
}

void BuildBuccaneerCaptured(const QuestionRecord& q, SQuestionView& v) {
  // Called only for its check: a vanished battle throws before anything is shown.
  FindQuestionBattle(q);
  // The low 16 bits of param1 index the officer name, and the low two bits of param2 pick one of
  // four nation keys.
  const std::u16string name = GetNames().GetText(CNames::kOfficerName, uint32_t(q.m_nParam1) & 0xFFFF);
  // The key keeps the blank of its two-wide number: "ID_QST_BUCC_CAP_NATION_ 0".
  const std::u16string nation = Text(FormatText("ID_QST_BUCC_CAP_NATION_%2u", uint32_t(q.m_nParam2) & 3));
  v.body = Format("ID_QST_BUCCANEER_CAPTURED", {nation, name});
  v.header = Format("ID_QST_BUCCANEER_CAPTURED_HDR", {name});
}

void BuildAllShipsTaken(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_QST_SEABATTLE_WON_HDR");
  // A count above 1 shows the counted text, and 1 or less the single-ship text.
  v.body = q.m_nParam1 > 1 ? Format("ID_QST_SEABATTLE_WON_CAPTURE_TRA_03", {Decimal(uint32_t(q.m_nParam1))})
                           : Text("ID_QST_SEABATTLE_WON_CAPTURE_TRA_02");
}

void BuildSeaBattleWon(const QuestionRecord& q, SQuestionView& v) {
  // param1 packs three one-byte counts: traders in bits 0–7, escorts in 8–15 and others in 16–23.
  // For example, 0x020100 gives 0 traders, 1 escort and 2 others. The single-escort text wins,
  // because traders, escorts and others are tested in that order.
  const uint32_t traders = uint32_t(q.m_nParam1) & 0xFF, escorts = uint32_t(q.m_nParam1) >> 8 & 0xFF,
                 others = uint32_t(q.m_nParam1) >> 16 & 0xFF;
  std::u16string capture;
  if (traders == 1)
    capture = Text("ID_QST_SEABATTLE_WON_CAPTURE_TRA_00");
  else if (traders > 1)
    capture = Format("ID_QST_SEABATTLE_WON_CAPTURE_TRA_01", {Decimal(traders)});
  else if (escorts == 1)
    capture = Text("ID_QST_SEABATTLE_WON_CAPTURE_MIL_00");
  else if (escorts > 1)
    capture = Text("ID_QST_SEABATTLE_WON_CAPTURE_MIL_01");
  else if (others == 1)
    capture = Text("ID_QST_SEABATTLE_WON_NO_CAPTURE_01");
  else if (others > 1)
    capture = Format("ID_QST_SEABATTLE_WON_NO_CAPTURE_02", {Decimal(others)});
  else
    capture = Text("ID_QST_SEABATTLE_WON_NO_CAPTURE");
  v.body = capture;
  // A param2 of -1 marks an ordinary battle and keeps the plain header with only the capture text.
  if (q.m_nParam2 == -1) {
    v.header = Text("ID_QST_SEABATTLE_WON_HDR");
    return;
  }
  // A treasure fleet was beaten; param2 is its bounty.
  v.header = Text("ID_QST_SEABATTLE_WONTREASURE_HDR");
  // A bounty of 0 keeps the treasure header but shows only the capture text. Otherwise the bounty
  // line comes first, with a blank line between it and the capture text.
  if (q.m_nParam2 != 0)
    v.body = FormatTextW(u"%s\n\n%s", Format("ID_QST_SEABATTLE_WONTREASURE_BOUNTY", {Gold(q.m_nParam2)}), capture);
}

void BuildBonusShip(const QuestionRecord& q, SQuestionView& v) {
  v.header = Text("ID_SEAMAP_POPUP_BONUSSHIP_HDR");
  // The bottle noted whether the ship joined: when the box opens the convoy counts it already.
  v.body = BonusShipText(uint32_t(q.m_nParam1) == CSeaMarker::kBonusShipJoined);
}

void BuildWelcome(const QuestionRecord&, SQuestionView& v) {
  v.header = Text("ID_QST_WELCOME_HDR");
  const CHaendler* player = GetPlayerHandle().Get();
  // Without a player, only the header is set and the body stays empty.
  if (!player) return;
  const CStadt* home = player->GetHomeTown().Get();
  const std::u16string town = TownName(player->GetHomeTown());
  // Without a home town the nation counts as 0, which picks the intro key ID_QST_WELCOME_INTRO_00.
  const int32_t nation = home ? home->GetNation() : 0;
  // Whole years from game ticks, truncated by the integer division.
  const uint32_t year = GetWelt().GetGameTime() / CWelt::kTicksPerYear;
  const std::u16string intro = Format(FormatKey("ID_QST_WELCOME_INTRO_%02d", nation, 0), {town, Decimal(year)});
  const std::u16string ship =
      Format(FormatKey("ID_QST_WELCOME_SHIP_%02d", player->GetAttribute(), 0), {Gold(player->GetMoney())});
  // The fourth amount is the company value the new game records; the last is the wealth of
  // the first rank.
  v.body = Format("ID_QST_WELCOME_MAIN_TEXT", {intro, ship, town, Gold(player->GetCompanyValue()),
                                               Gold(CHaendler::kRankTable[1].wealth)});
  static const char* const kNationCodes[4] = {"En", "Fr", "Ho", "Sp"};
  // Only nations 0 to 3 have a voice file, and any other nation leaves voice empty. For example,
  // nation 1 with attribute 2 gives music/voice/Willkommen_Fr_02.mp3.
  if (nation >= 0 && nation < 4)
    v.voice = FormatText("music/voice/Willkommen_%s_%02d.mp3", kNationCodes[nation], int32_t(player->GetAttribute()));
}

void BuildDuelStarts(const QuestionRecord& q, SQuestionView& v) {
  std::u16string name;
  if (CaptainBuccaneerName(q.m_Subject, name)) {
    v.header = Text("ID_QST_SWORDBATTLE_BUCCSTART_HDR");
    v.body = Format("ID_QST_SWORDBATTLE_BUCCSTART", {name});
  } else {
    v.header = Text("ID_QST_SWORDBATTLE_START_HDR");
    v.body = Text("ID_QST_SWORDBATTLE_START");
  }
}

void BuildDuelEnded(const QuestionRecord& q, SQuestionView& v) {
  const bool won = q.m_nParam1 != 0;
  std::u16string name;
  if (CaptainBuccaneerName(q.m_Subject, name)) {
    v.header = name;
    // The key ends in one digit from param2's low two bits. For example, a win with param2 6 reads
    // ID_QST_SWORDBATTLE_BUCCWON2.
    const std::string key = std::string(won ? "ID_QST_SWORDBATTLE_BUCCWON" : "ID_QST_SWORDBATTLE_BUCCLOST") +
                            char('0' + (uint32_t(q.m_nParam2) & 3));
    // The info text is appended straight after the body, with no separator.
    v.body = Format(key, {name}) + Text(won ? "ID_QST_SWORDBATTLE_BUCCWON_INFO" : "ID_QST_SWORDBATTLE_LOST_INFO");
  } else if (won) {
    v.header = Text("ID_QST_SWORDBATTLE_WON_HDR");
    v.body = Text("ID_QST_SWORDBATTLE_WON");
  } else {
    v.header = Text("ID_QST_SWORDBATTLE_LOST_HDR");
    v.body = Text("ID_QST_SWORDBATTLE_LOST") + Text("ID_QST_SWORDBATTLE_LOST_INFO");
  }
}

// Answers of the three buttons: kDecision gives battle answer 1 on the first button and 0 on the
// second, kOutcome the reverse, and kAcknowledge gives an answer only for the first button.
constexpr EQuestionAnswer kDecision[3] = {A::kBattle1, A::kBattle0, A::kNothing};
constexpr EQuestionAnswer kOutcome[3] = {A::kBattle0, A::kBattle1, A::kNothing};
constexpr EQuestionAnswer kAcknowledge[3] = {A::kBattle0, A::kNothing, A::kNothing};
constexpr EQuestionAnswer kPopup[3] = {A::kPopup0, A::kPopup1, A::kPopup2};
// The macros spell out a constexpr array element by element, because a row's answer array member
// cannot be initialised from another array directly.
#define ANSWERS(a) {a[0], a[1], a[2]}
#define NONE {A::kNothing, A::kNothing, A::kNothing}

// Rows are found by their type field, not their position. Mode 4 keeps the single OK button, and
// mode 5 gets yes and no, with no as cancel.
const SQuestionType kTypes[] = {
    {0, S::kSeaEncounter, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kDecision), nullptr},
    {1, S::kConvoyTransfer, Snd::kNone, 4, nullptr, nullptr, ANSWERS(kOutcome), nullptr},
    {2, S::kTownAttack, Snd::kPopupNegative, 4, nullptr, nullptr, {A::kBattle1, A::kBattle0, A::kBattle2}, nullptr},
    {3, S::kBox, Snd::kEventNegative, 4, "ID_QST_TOWNBATTLE_PLAYER_LOST_HDR", "ID_QST_TOWNBATTLE_PLAYER_LOST",
     ANSWERS(kAcknowledge), nullptr},
    {4, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownSurrenders},
    {5, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownDefeated},
    {6, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownRaided},
    {7, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownAnnexed},
    {8, S::kBox, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownDuelStarts},
    {9, S::kTroops, Snd::kPopupNeutral, 4, nullptr, nullptr, {A::kTroops, A::kBattle1, A::kNothing}, nullptr},
    {10, S::kSmuggler, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kDecision), nullptr},
    {11, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildTownDuelWon},
    {12, S::kBox, Snd::kPopupNegative, 4, "ID_QST_TOWNBATTLE_FENCING_LOST_HDR", "ID_QST_TOWNBATTLE_FENCING_LOST",
     ANSWERS(kOutcome), nullptr},
    {13, S::kIslandAttack, Snd::kNone, 4, nullptr, nullptr, ANSWERS(kDecision), nullptr},
    {14, S::kBox, Snd::kEventNegative, 4, "ID_QST_ISLANDBATTLE_LOST_HDR", "ID_QST_ISLANDBATTLE_LOST", ANSWERS(kOutcome),
     nullptr},
    {15, S::kBox, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildIslandDuelStarts},
    {16, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildIslandDuelWon},
    {17, S::kBox, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildIslandDuelLost},
    {18, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildIslandWon},
    {19, S::kBox, Snd::kPopupNeutral, 4, nullptr, nullptr, NONE, BuildConvoyNotReady},
    {20, S::kBox, Snd::kPopupNeutral, 4, "ID_QST_SHIP_SENDTO_HDR", "ID_QST_SHIP_SENDTO", NONE, nullptr},
    {21, S::kPopup, Snd::kPopupPositive, 4, nullptr, nullptr, ANSWERS(kPopup), nullptr},
    {22, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, NONE, BuildTreasure},
    {23, S::kGoodsPopup, Snd::kNone, 4, nullptr, nullptr, ANSWERS(kPopup), nullptr},
    {24, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, NONE, BuildTreasureMap},
    {25, S::kNothing, Snd::kNone, 4, nullptr, nullptr, ANSWERS(kAcknowledge), nullptr},
    {26, S::kArtifact, Snd::kPopupPositive, 4, nullptr, nullptr, NONE, nullptr},
    {27, S::kTownTransfer, Snd::kNone, 4, nullptr, nullptr, ANSWERS(kOutcome), nullptr},
    {28, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kAcknowledge), BuildBuccaneerCaptured},
    {29, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildAllShipsTaken},
    {30, S::kBox, Snd::kEventPositive, 4, nullptr, nullptr, ANSWERS(kOutcome), BuildSeaBattleWon},
    {31, S::kBattleEnd, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kOutcome), nullptr},
    {32, S::kBox, Snd::kPopupPositive, 4, nullptr, nullptr, NONE, BuildBonusShip},
    {33, S::kBox, Snd::kPopupNeutral, 4, nullptr, nullptr, {A::kStopVoice, A::kNothing, A::kNothing}, BuildWelcome},
    {34, S::kBattleEnd, Snd::kPopupNegative, 4, nullptr, nullptr, ANSWERS(kOutcome), nullptr},
    {35, S::kBox, Snd::kNone, 5, "ID_QST_CONVOY_REPAIR_HDR", "ID_QST_CONVOY_STOP_REPAIR",
     {A::kConvoyOrder, A::kClearWaypoints, A::kNothing}, nullptr},
    {36, S::kBox, Snd::kNone, 4, nullptr, nullptr, NONE, BuildDuelStarts},
    {37, S::kBox, Snd::kNone, 4, nullptr, nullptr, NONE, BuildDuelEnded},
    {38, S::kBox, Snd::kNone, 5, "ID_QST_SEABATTLE_FORK_HDR", "ID_QST_SEABATTLE_FORK_TXT", ANSWERS(kOutcome), nullptr},
};
#undef ANSWERS
#undef NONE

// A type the catalogue does not know: an empty box whose button only closes it.
const SQuestionType kUnknown = {255, S::kBox, Snd::kNone, 4, nullptr, nullptr, {A::kNothing, A::kNothing, A::kNothing},
                                nullptr};
}  // namespace

const SQuestionType& GetQuestionType(uint8_t type) {
  // A linear search over the 39 rows in which the first match wins. An unknown type gets kUnknown
  // instead of failing.
  for (const SQuestionType& row : kTypes)
    if (row.type == type) return row;
  return kUnknown;
}

SQuestionView BuildQuestionView(const QuestionRecord& question) {
  const SQuestionType& row = GetQuestionType(question.m_nType);
  SQuestionView view;
  view.mode = row.mode;
  view.sound = row.sound;
  // Every view starts with an OK button, and mode 5 replaces it with yes and no. A builder can
  // still change the buttons afterwards, as RaidOrAnnex does.
  view.buttons[0] = Text("IDCV_OK");
  if (row.mode == 5) {
    view.buttons[0] = Text("IDCV_JA");
    view.buttons[1] = Text("IDCV_NEIN");
    view.cancel = 1;
  }
  if (row.header) view.header = Text(row.header);
  if (row.body) view.body = Text(row.body);
  // The builder runs last so it can override the row's fixed texts. A builder whose battle, town
  // or island is gone throws out of this function.
  if (row.build) row.build(question, view);
  return view;
}

std::pair<int32_t, int32_t> QuestionSoundChannel(EQuestionSound sound) {
  // The first value is 8 for popup sounds and 4 for event sounds, and the second is the sound's
  // own number. kNone gives {-1, -1}.
  constexpr int32_t kPopups = 8, kEvents = 4;
  switch (sound) {
    case Snd::kPopupPositive: return {kPopups, 10};
    case Snd::kPopupNegative: return {kPopups, 11};
    case Snd::kPopupNeutral: return {kPopups, 12};
    case Snd::kEventPositive: return {kEvents, 5};
    case Snd::kEventNegative: return {kEvents, 6};
    case Snd::kNone: break;
  }
  return {-1, -1};
}

std::u16string BonusShipText(bool joined) {
  // The base text always comes first, followed directly by the joined or not-joined addition.
  return Text("ID_SEAMAP_POPUP_BONUSSHIP_TEXT") +
         Text(joined ? "ID_SEAMAP_POPUP_BONUSSHIP_ADD_01" : "ID_SEAMAP_POPUP_BONUSSHIP_ADD_00");
}

CBaseElement& FindQuestionBattle(const QuestionRecord& question) {
  // The subject is read as a battle handle. A battle that no longer resolves throws, which stops
  // the view from being built.
  CBaseElement* battle = CBattleHandle(question.m_Subject).Get();
  if (!battle) throw CException(0, "CQuestionStore::Open - Battle not found!");
  return *battle;
}
