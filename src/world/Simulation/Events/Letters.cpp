/*
 * Builds the game's letters from their create records and words them when read. Most classes' Make
 * first looks up the world objects the record names, then copies into the new letter only the
 * indices, counts and handles its text will need, delivers it from a captain, convoy or town to a
 * recipient, and releases ownership to the caller. GetText and GetHeader turn those stored fields
 * into localized text by key, reading the world again only for town names, the player, or the
 * letter's own source. The anonymous helpers fix a shared format: route reports print zero counts
 * as "-", and gold goes through the gold format text.
 */
#include "Simulation/Events/Letters.h"

#include "Base/TextFormat.h"
#include "Simulation/Battles/AutoBattleTable.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Simulation/WorldTexts.h"

using namespace NLetterText;
using NLetterWorld::Convoy;

namespace {
CHaendlerHandle OwnerOf(const CKonvoi& convoy) { return convoy.GetOwner(); }

// A count in the route reports: grouped digits, "-" for none.
std::u16string Count(int32_t value) { return value == 0 ? u"-" : GroupDigits(value); }

// Used by the route reports; unlike Count, a zero amount still prints as formatted gold.
std::u16string Gold(int32_t amount) { return Text("ID_GELDFORMAT_GS", {GroupDigits(amount)}); }
}  // namespace

// ---------------------------------------------------------------------------------------

CLetterUpgradeCaptain* CLetterUpgradeCaptain::Make(CLetterHandle handle, const Record& record) {
  // The captain is checked before the letter is allocated, so a bad handle leaves nothing
  // half-made behind.
  const CCaptain* captain = NLetterWorld::Captain(record.captain);
  if (!captain) Fail("::Create : received invalid captain handle");
  // The letter stays in the owning pointer until delivery is done, so anything thrown before the
  // release frees it.
  auto letter = New(handle);
  letter->m_uFirst = captain->GetFirstName();
  letter->m_uSurname = captain->GetLastName();
  const CKonvoi* convoy = captain->GetConvoy();
  // A captain with no convoy still sends the letter, to an empty trader handle.
  letter->DeliverFromCaptain(record.captain, convoy ? OwnerOf(*convoy) : CHaendlerHandle());
  // From here the caller, the handler's create path, owns the letter.
  return letter.release();
}
void CLetterUpgradeCaptain::GetText(std::u16string& out) const {
  // Only the stored name indices are read, so the text does not need the captain to still exist.
  out = Text("ID_LETTER_CAPTAIN_UPGRADE_TEXT",
             {Name(CNames::kFirstName, m_uFirst), Name(CNames::kSurname, m_uSurname)});
}
void CLetterUpgradeCaptain::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_CAPTAIN_UPGRADE_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterFreeLoan* CLetterFreeLoan::Make(CLetterHandle handle, const Record& record) {
  auto letter = New(handle);
  letter->m_Town = record.town;
  letter->m_uVariant = record.variant;
  letter->DeliverFromTown(record.town, record.recipient);
  return letter.release();
}
void CLetterFreeLoan::GetText(std::u16string& out) const {
  const std::u16string town = TownOf(m_Town);
  // A set variant gives the plain text with no town; variant 0 names the town.
  out = m_uVariant ? Text("ID_LETTER_FREE_LOAN_TEXT0") : Text("ID_LETTER_FREE_LOAN_TEXT1", {town});
  const CStadt* place = NLetterWorld::Town(m_Town);
  // A town that is gone counts as no governor seat and signs with the second form.
  const bool seat = place && place->HasFlags(NTownFlags::kGovernorSeat);
  out += u' ';
  out += Text(seat ? "ID_LETTER_FREE_LOAN_SIGN0" : "ID_LETTER_FREE_LOAN_SIGN1", {town});
}
void CLetterFreeLoan::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_FREE_LOAN_SUBJECT"); }

// ---------------------------------------------------------------------------------------

template <class TDerived, int32_t TYPE>
TDerived* TLoanLetter<TDerived, TYPE>::Make(CLetterHandle handle, const SLoanRecord& record) {
  // Shared by both loan letters; the template's TYPE picks the recipient, so 3 goes to the loan's
  // creditor and 4 to its debtor.
  auto letter = std::make_unique<TDerived>(handle);
  letter->m_Loan = record.loan;
  // The creditor hears of a loan paid back to him, the debtor of one he paid.
  letter->DeliverFromTown(record.loan.town, TYPE == 3 ? record.loan.creditor : record.loan.debtor);
  return letter.release();
}
// The template's Make is defined only in this file, so both letter types are instantiated here for
// the rest of the program to link against.
template class TLoanLetter<CLetterLoanPayoff, 3>;
template class TLoanLetter<CLetterAutoLoanPayoff, 4>;

// The payoff text names the creditor, the repayment and the town.
void CLetterLoanPayoff::GetText(std::u16string& out) const {
  out = Text("ID_LETTER_TOWN_LOAN_PAYOFF_TEXT",
             {TraderTitleName(m_Loan.creditor), FormatGoldInText(m_Loan.repayment), TownOf(m_Loan.town)});
}
void CLetterLoanPayoff::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_TOWN_LOAN_PAYOFF_SUBJECT"); }

void CLetterAutoLoanPayoff::GetText(std::u16string& out) const {
  // The automatic payoff also prints the loan's due time as a date and names the debtor instead.
  out = Text("ID_LETTER_AUTO_LOAN_PAYOFF_TEXT", {TraderTitleName(m_Loan.debtor), FormatGoldInText(m_Loan.repayment),
                                                 Date(m_Loan.dueTime), TownOf(m_Loan.town)});
}
void CLetterAutoLoanPayoff::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_AUTO_LOAN_PAYOFF_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterConvoyShipLost* CLetterConvoyShipLost::Make(CLetterHandle handle, const Record& record) {
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail(" : received invalid convoy handle on creation");
  auto letter = New(handle);
  letter->m_uShipType = record.shipType;
  letter->m_nBarrels = record.barrels;
  letter->m_nCannons = record.cannons;
  letter->m_nSailors = record.sailors;
  // Read after the ship has gone, so a count of zero means the whole convoy is lost and the text
  // gets the extra sentence.
  letter->m_uEmpty = convoy->GetShipCount() == 0 ? 1 : 0;
  // Chooses between the automatic-route and manual text and header keys, both at creation and when
  // read.
  letter->m_uAutoRoute = convoy->HasActiveAutoTradeRoute() ? 1 : 0;
  letter->DeliverFromConvoy(record.convoy, OwnerOf(*convoy));
  return letter.release();
}
void CLetterConvoyShipLost::GetText(std::u16string& out) const {
  out = Text(m_uAutoRoute ? "ID_LETTER_CONVOY_SHIP_LOST_A" : "ID_LETTER_CONVOY_SHIP_LOST_M",
             {Name(CNames::kShipType, m_uShipType), FormatBarrels(m_nBarrels, true), GroupDigits(m_nCannons),
              GroupDigits(m_nSailors)});
  if (m_uEmpty) out += Text("ID_LETTER_CONVOY_SHIP_LOST_ADD");
}
void CLetterConvoyShipLost::GetHeader(std::u16string& out) const {
  out = Text(m_uAutoRoute ? "ID_LETTER_CONVOY_SHIP_LOST_AHDR" : "ID_LETTER_CONVOY_SHIP_LOST_MHDR");
}

// ---------------------------------------------------------------------------------------

CLetterDeleteLoM* CLetterDeleteLoM::Make(CLetterHandle handle, const Record& record) {
  const CHaendler* trader = NLetterWorld::Trader(record.trader);
  if (!trader) Fail(" : received invalid trader handle on creation");
  auto letter = New(handle);
  letter->m_uVariant = record.variant;
  letter->m_uNation = record.nation;
  letter->m_Town = record.town;
  // Name indices and rank are copied now, so the letter still reads correctly after the trader
  // changes rank or leaves.
  letter->m_uFirst = trader->GetFirstNameIndex();
  letter->m_uSecond = trader->GetLastNameIndex();
  letter->m_uRank = trader->GetRank();
  letter->DeliverFromTown(record.town, record.trader);
  return letter.release();
}
void CLetterDeleteLoM::GetText(std::u16string& out) const {
  // The first nation is the one of the town that sends the letter.
  const CStadt* town = NLetterWorld::Town(m_Town);
  // When the sending town is gone, the withdrawn nation is used for both nations in the text.
  const std::u16string first = NationKey(town ? town->GetNation() : m_uNation);
  const std::u16string nation = NationKey(m_uNation);
  const std::u16string title = RankName(m_uRank, false);
  const std::u16string firstName = Name(CNames::kFirstName, m_uFirst), surname = Name(CNames::kSurname, m_uSecond);
  // Variant 1 uses a text that takes the withdrawn nation twice, so it passes one more argument
  // than variant 0.
  if (m_uVariant == 0)
    out = Text("ID_LETTER_DELETE_LOM_TEXT_00", {title, firstName, surname, first, nation, TownOf(m_Town)});
  else
    out = Text("ID_LETTER_DELETE_LOM_TEXT_01", {title, firstName, surname, first, nation, nation, TownOf(m_Town)});
}
void CLetterDeleteLoM::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_DELETE_LOM_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterTreasureFound* CLetterTreasureFound::Make(CLetterHandle handle, const Record& record) {
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : received invalid convoy handle");
  auto letter = New(handle);
  letter->m_iAmount = record.amount;
  letter->DeliverFromConvoy(record.convoy, OwnerOf(*convoy));
  return letter.release();
}
void CLetterTreasureFound::GetText(std::u16string& out) const {
  std::u16string sender;
  // The sender text comes from the base class, here the convoy the letter was delivered from.
  GetSenderText(sender);
  out = Text("ID_LETTER_TREASURE_FOUND_TEXT", {sender, FormatGoldInText(m_iAmount)});
}
void CLetterTreasureFound::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_TREASURE_FOUND_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterBuccCapture* CLetterBuccCapture::Make(CLetterHandle handle, const Record& record) {
  const CCaptain* captain = NLetterWorld::Captain(record.captain);
  if (!captain) Fail("::Create : Received invalid captain handle");
  auto letter = New(handle);
  // The buccaneer's name is in the surname byte, the nation he sailed for in the next one.
  letter->m_uName = captain->GetLastName();
  letter->m_uVariant = captain->GetNation();
  const CKonvoi* convoy = captain->GetConvoy();
  // Delivered from the captain's convoy handle even when the convoy itself no longer resolves; the
  // recipient is then empty.
  letter->DeliverFromConvoy(captain->GetConvoyHandle(), convoy ? OwnerOf(*convoy) : CHaendlerHandle());
  return letter.release();
}
void CLetterBuccCapture::GetText(std::u16string& out) const {
  // The key carries the nation as two digits, so nation 2 reads "ID_LETTER_BUCC_CAPTURE_01_02",
  // appended after the fixed opening sentence.
  out = Text("ID_LETTER_BUCC_CAPTURE_00") +
        Text(Key("ID_LETTER_BUCC_CAPTURE_01_%02d", m_uVariant), {Name(CNames::kOfficerName, m_uName)});
}
void CLetterBuccCapture::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_BUCC_CAPTURE_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterBuccFlee* CLetterBuccFlee::Make(CLetterHandle handle, const Record& record) {
  const CCaptain* captain = NLetterWorld::Captain(record.captain);
  if (!captain) Fail("::Create : Received invalid captain handle");
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : Received invalid convoy handle");
  auto letter = New(handle);
  letter->m_uName = captain->GetLastName();
  // A convoy that lies in no town gives an empty town handle, and the letter is delivered from
  // that.
  const CStadt* town = convoy->GetTown();
  letter->m_Town = town ? town->GetHandle() : CStadtHandle();
  letter->DeliverFromTown(letter->m_Town, OwnerOf(*convoy));
  return letter.release();
}
void CLetterBuccFlee::GetText(std::u16string& out) const {
  out = Text("ID_LETTER_BUCC_FLEE", {Name(CNames::kOfficerName, m_uName), TownOf(m_Town)});
}
void CLetterBuccFlee::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_BUCC_FLEE_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterCelebDone* CLetterCelebDone::Make(CLetterHandle handle, const Record& record) {
  auto letter = New(handle);
  letter->m_uLevel = record.level;
  letter->DeliverFromTown(record.town, record.recipient);
  return letter.release();
}
void CLetterCelebDone::GetText(std::u16string& out) const {
  // Level 2 becomes "ID_LETTER_CELEB_DONE_TEXT_02"; levels 0 and 1 take a text with no argument.
  const std::string key = Key("ID_LETTER_CELEB_DONE_TEXT_%02d", m_uLevel);
  if (m_uLevel <= 1) {
    out = Text(key);
    return;
  }
  // The town comes from the letter's source, not a stored field; a letter not sent by a town
  // passes an empty name.
  out = Text(key, {GetSourceKind() == kFromTown ? TownOf(CStadtHandle(GetSourceValue())) : std::u16string()});
}
void CLetterCelebDone::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_CELEB_DONE_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterWelcome* CLetterWelcome::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto letter = New(handle);
  // The names are filled straight into the new letter; a handle that yields no names fails after
  // allocation, and the owning pointer frees the letter.
  if (!NLetterWorld::CharacterNames(record.npc, letter->m_uFirst, letter->m_uLast))
    Fail("::Create : received invalid npc handle");
  // The sending town is the character's own town, asked of the world's character service.
  letter->m_Town = GetWorldServices().npcs->GetTown(record.npc);
  letter->DeliverFromTown(letter->m_Town, record.recipient);
  return letter.release();
}
void CLetterWelcome::GetText(std::u16string& out) const {
  const std::u16string town = TownOf(m_Town);
  // The template takes the town name three times, around the character's first name and surname.
  out = Text("ID_LETTER_WELCOME_TEXT",
             {town, town, Name(CNames::kFirstName, m_uFirst), Name(CNames::kSurname, m_uLast), town});
}
void CLetterWelcome::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_WELCOME_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterTreasureRaid* CLetterTreasureRaid::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : received invalid convoy handle");
  auto letter = New(handle);
  letter->m_iAmount = record.amount;
  letter->DeliverFromConvoy(record.convoy, OwnerOf(*convoy));
  return letter.release();
}
void CLetterTreasureRaid::GetText(std::u16string& out) const {
  out = Text("ID_Z_Z_02_LETTER_TREASURE_RAID_TEXT", {FormatGoldInText(m_iAmount)});
}
void CLetterTreasureRaid::GetHeader(std::u16string& out) const { out = Text("ID_Z_Z_02_LETTER_TREASURE_RAID_SUBJECT"); }

// ---------------------------------------------------------------------------------------

CLetterPirateInfo* CLetterPirateInfo::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : received invalid convoy handle");
  auto letter = New(handle);
  letter->m_iAmount = record.amount;
  letter->m_uCount = record.count;
  letter->m_uActive = record.active;
  NLetterWorld::CaptainNames(convoy->GetCaptainHandle(), letter->m_uFirst, letter->m_uSurname);
  letter->DeliverFromConvoy(record.convoy, OwnerOf(*convoy));
  return letter.release();
}
void CLetterPirateInfo::GetText(std::u16string& out) const {
  // When the record carried no amount the date stays empty; otherwise it is the day the letter was
  // delivered.
  const std::u16string date = m_iAmount == kNoAmount ? std::u16string() : DateShort(GetDeliveryTime());
  out = Text("ID_HANDELSROUTE_PIRATEN_TEXT",
             {GroupDigits(m_uCount), Gold(m_iAmount), date,
              Text(m_uActive ? "ID_HANDELSROUTE_PIRATEN_AKTIV" : "ID_HANDELSROUTE_PIRATEN_VERSENKT")});
}
void CLetterPirateInfo::GetHeader(std::u16string& out) const {
  // The header is the convoy captain's name, looked up when the letter was made.
  out = Name(CNames::kFirstName, m_uFirst) + u" " + Name(CNames::kSurname, m_uSurname);
}

// ---------------------------------------------------------------------------------------

void CLetterAutoTradeReport::GetText(std::u16string& out) const {
  // The profit is end minus start computed on unsigned values, so it wraps instead of overflowing;
  // end 1000 and start 1500 give -500.
  out = Text("ID_HANDELSROUTE_HANDEL_TEXT",
             {GroupDigits(m_uCount), Gold(m_iEnd), Gold(m_iStart),
              Gold(static_cast<int32_t>(static_cast<uint32_t>(m_iEnd) - static_cast<uint32_t>(m_iStart)))});
}

// ---------------------------------------------------------------------------------------

CLetterAutoTradeAttacked* CLetterAutoTradeAttacked::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  CKonvoi* convoy = Convoy(record.convoy);
  if (!convoy) Fail("::Create : bad convoy handle");
  auto letter = New(handle);
  // The 17 report bytes and three loss counts are copied whole, so the text can be rebuilt without
  // the battle.
  std::copy(std::begin(record.report), std::end(record.report), letter->m_auReport);
  std::copy(std::begin(record.losses), std::end(record.losses), letter->m_anLosses);
  letter->m_uLost = record.lost;
  letter->m_iMoneyLost = record.moneyLost;
  // A convoy with no ships left at creation gets the disband sentence at the end of the text.
  letter->m_uDisband = convoy->GetShipCount() == 0 ? 1 : 0;
  // Always delivered to the player, whoever owns the convoy.
  letter->DeliverFromConvoy(record.convoy, NLetterWorld::Player());
  return letter.release();
}
void CLetterAutoTradeAttacked::GetText(std::u16string& out) const {
  // Byte 1 the pirate flag, byte 2 the pirates' name or the nation, then the battle's counters.
  const bool pirates = m_auReport[0] != 0;
  // For the military case the nation byte becomes a two-digit key suffix; nation 3 reads
  // "ID_LETTER_AUTOTRADE_ATTACKED_MIL_03".
  out = pirates ? Text("ID_LETTER_AUTOTRADE_ATTACKED_PIRATE", {Name(CNames::kPirateName, m_auReport[1])})
                : Text(Key("ID_LETTER_AUTOTRADE_ATTACKED_MIL_%02d", m_auReport[1]));
  using T = SAutoBattleTable;
  // The fifteen counters start after the two header bytes; the lost flag is passed along so the
  // table reads them from the losing side.
  const T table = T::FromCounters(m_auReport + 2, m_uLost != 0);
  // A win or loss sentence appears only when our side had ships in the battle.
  if (table.Ours(T::kShips) != 0)
    out += Text(m_uLost ? "ID_LETTER_AUTOTRADE_ATTACKED_LOSE" : "ID_LETTER_AUTOTRADE_ATTACKED_WIN");
  out += Text("ID_LETTER_AUTOTRADE_ATTACKED_INTRO");
  out += Text(pirates ? "ID_LETTER_AUTOTRADE_ATTACKED_ROW_PIR" : "ID_LETTER_AUTOTRADE_ATTACKED_ROW_MIL");
  static constexpr struct {
    T::ERow row;
    const char* key;
  } kRows[] = {{T::kShips, "ID_LETTER_AUTOTRADE_ATTACKED_ROW_SHIPS"},
               {T::kSunk, "ID_LETTER_AUTOTRADE_ATTACKED_ROW_SUNK"},
               {T::kFlown, "ID_LETTER_AUTOTRADE_ATTACKED_ROW_FLEW"},
               {T::kRaided, "ID_LETTER_AUTOTRADE_ATTACKED_ROW_RAIDED"},
               {T::kBoarded, "ID_LETTER_AUTOTRADE_ATTACKED_ROW_BOARDED"}};
  for (const auto& [row, key] : kRows) {
    const int32_t* cells = table.cells[row];
    // The ships are always counted; the other rows only when they hold any.
    if (row == T::kShips || table.RowSum(row) != 0)
      out += Text(key, {Count(cells[T::kAttacker]), Count(cells[T::kOurShips]), Count(cells[T::kEscort])});
  }
  // The losses row appears when the three loss counts sum to anything but zero, and carries the
  // money lost as gold.
  if (m_anLosses[0] + m_anLosses[1] + m_anLosses[2] != 0)
    out += Text("ID_LETTER_AUTOTRADE_ATTACKED_ROW_LOSSES", {GroupDigits(m_anLosses[0]), GroupDigits(m_anLosses[1]),
                                                             GroupDigits(m_anLosses[2]), FormatGoldInText(m_iMoneyLost)});
  if (m_uDisband) out += Text("ID_LETTER_AUTOTRADE_ATTACKED_DISBAND");
}
void CLetterAutoTradeAttacked::GetHeader(std::u16string& out) const {
  // The header depends only on the pirate flag in the first report byte.
  out = Text(m_auReport[0] ? "ID_LETTER_AUTOTRADE_ATTACKED_PHDR" : "ID_LETTER_AUTOTRADE_ATTACKED_MHDR");
}

// ---------------------------------------------------------------------------------------

CLetterBuildingLost* CLetterBuildingLost::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  const CStadt* town = NLetterWorld::Town(record.town);
  if (!town) Fail("::Create : received invalid town handle");
  auto letter = New(handle);
  letter->m_nCount = record.count;
  const uint8_t nation = town->GetNation();
  const CNation* owner = GetWelt().GetNation(nation);
  // Set when the town's nation exists and has no marked towns; an unknown nation leaves it 0.
  letter->m_uNoSupport = owner && owner->CountMarkedTowns() == 0 ? 1 : 0;
  // The first viceroy of the town's nation.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle each) {
    const CStadt* place = each.Get();
    // Once a viceroy's names have set the nation, every later town returns at once, so only the
    // first named viceroy of the nation is kept.
    if (!place || place->GetNation() != nation || letter->m_uNation != 255) return;
    const CNPCHandle viceroy = place->GetViceroy();
    // A town whose viceroy yields no names is skipped and the walk goes on to the next town of the
    // nation.
    if (NLetterWorld::CharacterNames(viceroy, letter->m_uFirst, letter->m_uLast)) letter->m_uNation = nation;
  });
  // Delivered to the player from the town where the buildings were lost.
  letter->DeliverFromTown(record.town, NLetterWorld::Player());
  return letter.release();
}
void CLetterBuildingLost::GetText(std::u16string& out) const {
  const std::u16string nation = Name(CNames::kNation, m_uNation);
  // The town name comes from the letter's source; a letter not sent by a town gets an empty name.
  const std::u16string town = GetSourceKind() == kFromTown ? TownOf(CStadtHandle(GetSourceValue())) : std::u16string();
  out = Text("ID_LETTER_BUILDING_LOST_00", {nation, town, GroupDigits(m_nCount)});
  // Sentence 02 is for a nation with no marked towns, sentence 01 otherwise; the viceroy's
  // sentence always closes the text.
  out += Text(m_uNoSupport ? "ID_LETTER_BUILDING_LOST_02" : "ID_LETTER_BUILDING_LOST_01");
  out += Text("ID_LETTER_BUILDING_LOST_03",
              {Name(CNames::kFirstName, m_uFirst), Name(CNames::kSurname, m_uLast), nation});
}
void CLetterBuildingLost::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_BUILDING_LOST_HDR"); }

// ---------------------------------------------------------------------------------------

CLetterRats* CLetterRats::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto letter = New(handle);
  // All four counts are kept, zeros included; the text skips any that is not above zero.
  std::copy(std::begin(record.lost), std::end(record.lost), letter->m_anLost);
  letter->DeliverFromTown(record.town, NLetterWorld::Player());
  return letter.release();
}
void CLetterRats::GetText(std::u16string& out) const {
  // Wheat and fruit make one line, corn and meat the next; a line ends only when both of its
  // goods are listed.
  static constexpr uint8_t kGoods[4] = {0, 1, 4, 8};
  out = Text("ID_LETTER_RATS");
  // With losses {5, 0, 3, 2} wheat is listed and fruit skipped; corn and meat are listed, and the
  // break after meat closes the second line only.
  for (int i = 0; i < 4; ++i) {
    if (m_anLost[i] <= 0) continue;
    out += u"<t>" + GoodsName(kGoods[i]) + u"<t>" + FormatBarrels(m_anLost[i], true);
    // Only odd slots can end a line, and only when the slot before them was also listed.
    if (i % 2 == 1 && m_anLost[i - 1] > 0) out += u"<n>";
  }
}
void CLetterRats::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_RATS_HDR"); }

// ---------------------------------------------------------------------------------------

CLetterWifeLeave* CLetterWifeLeave::Make(CLetterHandle handle, const Record& record) {
  // The wife is taken from the player's record; without the character service or the character,
  // creation fails before any letter is made.
  const CHaendler* player = NLetterWorld::Player().Fetch();
  const CNPCHandle wife = player->GetWife();
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!npcs || !npcs->Exists(wife)) NLetterWorld::FailFetch(wife);
  auto letter = New(handle);
  uint8_t surname = 255;
  // Only the first name is kept; the surname is read into a local and dropped.
  NLetterWorld::CharacterNames(wife, letter->m_uFirst, surname);
  const CStadtHandle town = npcs ? npcs->GetTown(wife) : CStadtHandle();
  const CStadt* place = NLetterWorld::Town(town);
  // A wife whose town cannot be resolved leaves the nation at 255.
  letter->m_uNation = place ? place->GetNation() : 255;
  letter->m_uVariant = record.variant;
  letter->DeliverFromTown(town, player->GetHandle());
  return letter.release();
}
void CLetterWifeLeave::GetText(std::u16string& out) const {
  // The player's first name is read when the letter is shown, not stored; with no player it is
  // empty.
  const CHaendler* player = NLetterWorld::Player().Get();
  out = Text(m_uVariant ? "ID_LETTER_WIFE_LEAVE_TEXT_01" : "ID_LETTER_WIFE_LEAVE_TEXT_00",
             {player ? Name(CNames::kFirstName, player->GetFirstNameIndex()) : std::u16string(),
              Name(CNames::kNation, m_uNation), Name(CNames::kFirstName, m_uFirst)});
}
void CLetterWifeLeave::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_WIFE_LEAVE_HDR"); }

// ---------------------------------------------------------------------------------------

namespace {
// The letters the player's home town writes him.
bool FromHomeTown(CLetterBase& letter) {
  const CHaendler* player = NLetterWorld::Player().Get();
  // Without a player the letter is delivered from an empty town handle; the delivery result is
  // passed back but the callers here ignore it.
  return letter.DeliverFromTown(player ? player->GetHomeTown() : CStadtHandle(), NLetterWorld::Player());
}
}  // namespace

CLetterRep* CLetterRep::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto letter = New(handle);
  // The reputation letter carries no data of its own; only its delivery from the home town is set.
  FromHomeTown(*letter);
  return letter.release();
}
void CLetterRep::GetText(std::u16string& out) const { out = Text("ID_LETTER_REP_TEXT"); }
void CLetterRep::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_REP_HDR"); }

CLetterHostile* CLetterHostile::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto letter = New(handle);
  // Only the nation is stored; it appears in the header, while the text is fixed.
  letter->m_uNation = record.nation;
  FromHomeTown(*letter);
  return letter.release();
}
void CLetterHostile::GetText(std::u16string& out) const { out = Text("ID_LETTER_HOSTILE_TEXT"); }
void CLetterHostile::GetHeader(std::u16string& out) const {
  out = Text("ID_LETTER_HOSTILE_HDR", {Name(CNames::kNation, m_uNation)});
}

CLetterTownFull* CLetterTownFull::Make(CLetterHandle handle, const Record& record) {
  CheckRecord(record);
  auto letter = New(handle);
  // The town is stored for the text and header as well as used as the sender.
  letter->m_Town = record.town;
  letter->DeliverFromTown(record.town, NLetterWorld::Player());
  return letter.release();
}
// Both text and header name the town, so a town that no longer resolves shows in each.
void CLetterTownFull::GetText(std::u16string& out) const { out = Text("ID_LETTER_TOWNFULL_TEXT", {TownOf(m_Town)}); }
void CLetterTownFull::GetHeader(std::u16string& out) const { out = Text("ID_LETTER_TOWNFULL_HDR", {TownOf(m_Town)}); }
