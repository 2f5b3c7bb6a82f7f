#pragma once
// The string table of the text formatting's tests: the formats, in-text symbols and names they
// fill, each short enough to show what was put where.

#include <string_view>

inline constexpr std::string_view kTextFormatStrings =
    "IDCV_FORMAT_NUMBER=<%d>\n"
    "IDCV_FORMAT_NUMBER_ICON=%s+%s\n"
    "IDCV_FORMAT_LOCALE_SEP=.\n"
    "IDCV_FORMAT_KOMMA=.\n"
    "FONT_BLACK_14={link}\n"
    "FONT_BOLD_14={normal}\n"
    "INTEXT_FASS=B\n"
    "INTEXT_GOLD=G\n"
    "INTEXT_GOLD_3X=GGG\n"
    "INTEXT_EINWOHNER=P\n"
    "INTEXT_CAPTAIN_RANG_0=r0\n"
    "INTEXT_CAPTAIN_RANG_4=r4\n"
    "ID_FORMAT_INTEXT_GOLD=%1 gold\n"
    "IDCV_FORMAT_FASS_COL=%1 barrels\n"
    "ID_GELDFORMAT_GS=%1 pieces\n"
    "IDCV_FORMAT_PERCENT=%1%%\n"
    "IDCV_FORMAT_RELATION=%1/%2\n"
    "IDCV_FORMAT_FROMTO=%1-%2\n"
    "IDCV_FORMAT_TIME_HHMM=%1:%2\n"
    "IDCV_RANG_M_LEVEL=%1 (%2)\n"
    "IDCV_FORMAT_NAME=%1 %2\n"
    "IDCV_FORMAT_SHORTNAME=%1. %2\n"
    "ID_NAMEFORMAT_TRADER_RFL=%1 %2 %3\n"
    "IDCV_FORMAT_CAPTAIN=%1 %2\n"
    "IDCV_FORMAT_MSGBOX_LINK=%1%2%3\n"
    "IDT_SCTT=%1 (%2)\n"
    "ID_VNAME_001=John\n"
    "ID_NNAME_002=Harlow\n"
    "ID_DATUM_FORMAT=%1|%2|%3\n"
    "ID_DATUM_ABK_FORMAT=%1 %2 %3\n"
    "IDCV_DATUM_NUM_FORMAT=%1/%2/%3\n"
    "ID_MONAT_ABK_JANUAR=Jan\n";
