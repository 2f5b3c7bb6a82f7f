#pragma once
// Display texts of the world's objects: the names of persons by their name numbers, of traders,
// captains, towns and convoys by their handles, and the dates of the world's calendar. They
// build on the base layer's formats (Base/TextFormat.h, Base/DateText.h).

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Welt.h"

namespace NPlexa {
class CFont;
}

std::u16string PersonName(uint32_t first, uint32_t surname);
// FitName (Base/TextFormat.h) of the person's names.
std::u16string FitPersonName(uint32_t first, uint32_t surname, int32_t width, const NPlexa::CFont* font);
std::u16string TraderTitleName(CHaendlerHandle trader);
std::u16string FormatTraderName(CHaendlerHandle trader);
std::u16string CaptainName(CCaptainHandle captain, bool withLevel);
void GetTownName(std::u16string& out, CStadtHandle town);
std::u16string TownName(CStadtHandle town);
std::u16string ConvoyName(CConvoyHandle convoy);
std::u16string TownLinkText(CStadtHandle town);
std::u16string ConvoyLinkText(CConvoyHandle convoy);

std::u16string DateTextNumeric(const SDate& date);
std::u16string DateText(const SDate& date);
std::u16string DateTextShort(const SDate& date);
