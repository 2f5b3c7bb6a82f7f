/*
 * Builds display strings for persons, traders, captains, towns, convoys and dates. Name numbers
 * come from the name table, and for traders and captains from the seam interfaces in
 * GetNameSeams(); the texts are then put together by the string manager's keyed formats or the
 * base layer's formatters. When a seam is unset or does not know the handle, the trader and
 * captain texts fall back to an empty or error text. Town and convoy link texts put the name
 * between the text cache's link-font and normal-font strings.
 */
#include "Simulation/WorldTexts.h"

#include <vector>

#include "Base/DateText.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "plexa/StringManager.h"

namespace {
// Formats the string-manager text under the key, with the arguments filled in by position.
std::u16string Keyed(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}
}  // namespace

std::u16string PersonName(uint32_t first, uint32_t surname) {
  const CNames& names = GetNames();
  return FormatFullName(names.GetText(CNames::kFirstName, first), names.GetText(CNames::kSurname, surname));
}

std::u16string FitPersonName(uint32_t first, uint32_t surname, int32_t width, const NPlexa::CFont* font) {
  const CNames& names = GetNames();
  return FitName(names.GetText(CNames::kFirstName, first), names.GetText(CNames::kSurname, surname), width, font);
}

std::u16string TraderTitleName(CHaendlerHandle trader) {
  uint8_t first = 0, surname = 0, rank = 0;
  const INameTraders* traders = GetNameSeams().traders;
  // No trader seam, or a handle it does not know, gives an empty string here, while
  // FormatTraderName gives an error text for the same case.
  if (!traders || !traders->GetTrader(trader, first, surname, rank)) return {};
  const CNames& names = GetNames();
  return Keyed("ID_NAMEFORMAT_TRADER_RFL",
               {names.GetText(CNames::kRank, rank), names.GetText(CNames::kFirstName, first),
                names.GetText(CNames::kSurname, surname)});
}

std::u16string FormatTraderName(CHaendlerHandle trader) {
  uint8_t first = 0, surname = 0, rank = 0;
  const INameTraders* traders = GetNameSeams().traders;
  if (!traders || !traders->GetTrader(trader, first, surname, rank)) return u"error: FormatTraderName";
  return PersonName(first, surname);
}

std::u16string CaptainName(CCaptainHandle captain, bool withLevel) {
  const SNameSeams& seams = GetNameSeams();
  SCaptainNames c;
  // No captain seam, or an unknown captain, gives the error text, even when withLevel is set.
  if (!seams.captains || !seams.captains->GetCaptain(captain, c)) return u"error";
  const CNames& names = GetNames();
  std::u16string name;
  // A surname number of 100 or more leaves the name empty. Below that, a first number under 100
  // gives first name plus surname, and otherwise only a type-4 convoy gives the officer name under
  // the surname number.
  if (c.surname < 100) {
    SConvoyNames convoy;
    if (c.first < 100)
      name = FormatFullName(names.GetText(CNames::kFirstName, c.first), names.GetText(CNames::kSurname, c.surname));
    else if (seams.convoys && seams.convoys->GetConvoy(c.convoy, convoy) && convoy.type == 4)
      name = names.GetText(CNames::kOfficerName, c.surname);
  }
  if (withLevel) {
    // The three skills are summed and kept as 8 bits; the level is 4 * sum / 15. For example, 5 +
    // 5 + 5 = 15 gives level 4, and a sum of 7 gives 28 / 15 = 1.
    const uint8_t skills = static_cast<uint8_t>(c.navigation + c.barter + c.combat);
    const uint32_t level = 4u * skills / 15u;
    name = Keyed("IDCV_FORMAT_CAPTAIN", {name, IntextSymbolText(INTEXT_CAPTAIN_RANG_0 + level)});
  }
  return name;
}

// Same text as TownName, written into the caller's string.
void GetTownName(std::u16string& out, CStadtHandle town) { out = GetNames().GetTownName(town); }
std::u16string TownName(CStadtHandle town) { return GetNames().GetTownName(town); }
std::u16string ConvoyName(CConvoyHandle convoy) { return GetNames().GetConvoyName(convoy); }

std::u16string TownLinkText(CStadtHandle town) {
  const TextCache& cache = GetTextCache();
  // Arguments in order: link font, town name, back to the normal font.
  return Keyed("IDCV_FORMAT_MSGBOX_LINK", {cache.linkFont, TownName(town), cache.normalFont});
}

std::u16string ConvoyLinkText(CConvoyHandle convoy) {
  const TextCache& cache = GetTextCache();
  return Keyed("IDCV_FORMAT_MSGBOX_LINK", {cache.linkFont, ConvoyName(convoy), cache.normalFont});
}

std::u16string DateTextNumeric(const SDate& date) { return DateTextNumeric(date.day, date.month, date.year); }
std::u16string DateText(const SDate& date) { return FormatDate(date.day, date.month, date.year); }
std::u16string DateTextShort(const SDate& date) { return FormatDateShort(date.day, date.month, date.year); }
