/*
 * Maps icon ids to animation scripts. An id is simply an index into this table, so the order of
 * the rows is the numbering that callers use: moving a row renumbers every row after it. The array
 * has exactly INTERFACE_ICON_COUNT rows. An extra row would not compile, and a missing one would
 * leave the last row with an empty name and a zero offset. Only one row has a nonzero offset,
 * which shifts its centred icon one pixel right and one pixel down.
 */
#include "Frontend2D/Drawables/InterfaceIcons.h"

const InterfaceIcon g_InterfaceIcons[INTERFACE_ICON_COUNT] = {
    {"Cv2_Icon_Warenliste", {}},       {"Cv2_Icon_Schiffsliste", {}},     {"Cv2_Icon_Mannschaft", {}},
    {"Cv2_Icon_Steuerrad", {}},        {"Cv2_Icon_Angriffsmodus", {}},    {"Cv2_Icon_Doppelpfeil", {}},
    {"Cv2_Icon_Logbuch", {}},          {"Cv2_Icon_Muenze", {}},           {"Cv2_Icon_Back", {}},
    {"Cv2_Icon_Baumenu", {}},          {"Cv2_Icon_Optionen", {}},         {"Cv2_Icon_Anker", {}},
    {"Cv2_MiniIcon_Hammer", {}},       {"Cv2_MiniIcon_Kopf", {}},         {"Cv2_Uhr__31", {}},
    {"Cv2_Icon_Quit", {}},             {"Cv2_Icon_Lagerhaus", {}},        {"Cv2_Icon_Kran", {}},
    {"Cv2_Icon_Tausch", {}},           {"Cv2_Symbol_Lagerhaus_AH", {}},   {"Cv2_Symbol_Produktion", {}},
    {"Cv2_Symbol_Gesperrt", {}},       {"Cv2_Symbol_Stadt_AH", {}},       {"Cv2_Symbol_Hammer", {}},
    {"Cv2_AH_Btn_IconSep", {}},        {"Cv2_Icon_Quit_Small", {}},       {"Cv2_Icon_Hoch", {}},
    {"Cv2_Icon_Runter", {}},           {"Cv2_Icon_RechtsLinks", {}},      {"Cv2_Icon_Pfeil_Rechts", {}},
    {"Cv2_Icon_Pfeil_Links", {}},      {"Cv2_Icon_Auge", {1, 1}},         {"Cv2_Icon_Ausrufezeichen", {}},
    {"Cv2_Icon_Autohandel", {}},       {"Cv2_Icon_Bier", {}},             {"Cv2_Icon_Bilanz", {}},
    {"Cv2_Icon_Knochi", {}},           {"Cv2_Icon_Gold", {}},             {"Cv2_Icon_Getreide", {}},
    {"Cv2_Icon_Hand", {}},             {"Cv2_Icon_Hand2", {}},            {"Cv2_Icon_Einkauf", {}},
    {"Cv2_Icon_Verkauf", {}},          {"Cv2_Icon_InfoFass", {}},         {"Cv2_Icon_Nation", {}},
    {"Cv2_Icon_Missionen", {}},        {"Cv2_Icon_Muelltonne", {}},       {"Cv2_Icon_InfoHaus", {}},
    {"Cv2_Icon_InfoKopf", {}},         {"Cv2_Icon_Order", {}},            {"Cv2_Icon_Person_1", {}},
    {"Cv2_Icon_Person_2", {}},         {"Cv2_Icon_Person_3", {}},         {"Cv2_Icon_Schatzkarte", {}},
    {"Cv2_Symbol_Uhr", {}},            {"Cv2_Icon_Abc", {}},              {"Cv2_Icon_Schiffe", {}},
    {"Cv2_Icon_Gebaeude", {}},         {"Cv2_Icon_Betriebe", {}},         {"Cv2_Icon_Sondergebaeude", {}},
    {"Cv2_Icon_Captain", {}},          {"Cv2_Icon_Baumeister", {}},       {"Cv2_Icon_Feder", {}},
    {"Cv2_Icon_Streukugeln", {}},      {"Cv2_Icon_Kettenkugeln", {}},     {"Cv2_Icon_Kanonenkugel", {}},
    {"Cv2_Icon_Autohandel", {}},       {"Cv2_Icon_Rueckzug", {}},         {"Cv2_Icon_Schwertkaempfer", {}},
    {"Cv2_Icon_Musketen", {}},         {"Cv2_Icon_Enterhaken", {}},       {"Cv2_Icon_Wuerfel", {}},
    {"Cv2_Icon_Kapitaen", {}},         {"Cv2_Icon_Piraten", {}},          {"Cv2_Icon_Haende", {}},
    {"Cv2_Icon_Cruz", {}},             {"Cv2_Icon_Beten", {}},            {"Cv2_Icon_Goldsack", {}},
    {"Cv2_Icon_Frau", {}},             {"Cv2_Icon_Schatztruhe", {}},      {"Cv2_Icon_Schild", {}},
    {"Cv2_Icon_Krone", {}},            {"Cv2_Icon_Pfeil_geschwungen", {}}, {"Cv2_Icon_NavRad", {}},
    {"Cv2_Icon_Konvoiliste", {}},      {"Cv2_Icon_Globus", {}},           {"Cv2_Icon_MM_Pfeil_right", {}},
    {"Cv2_Icon_MM_Pfeil_left", {}},    {"Cv2_Icon_Laden", {}},            {"Cv2_Icon_Speichern", {}},
    {"Cv2_Icon_Staedte_Liste", {}},    {"Cv2_AnimPiratenflagge_0014", {}}, {"Cv2_Icon_Entermesser", {}},
    {"Cv2_Icon_Glocke_active", {}},    {"Cv2_Icon_Glocke_inactive", {}},  {"Cv2_Icon_verlassen", {}},
};

std::string InterfaceIconScript(int iconId) {
  // Ids outside the table give an empty string instead of reading past the array.
  if (iconId < 0 || iconId >= INTERFACE_ICON_COUNT) return "";
  return "scripts\\" + g_InterfaceIcons[iconId].name + ".anim";
}
