#pragma once
// The game menu's interior and event videos: the file under "videos/" that the map panel plays
// and the music number that goes with it (-1 none). Entries 61 and 62 share one file. The art
// tool makes a placeholder clip for every file: a picture of the place, the person or the event,
// captioned with the text of its name key below where one is given.

#include <cstdint>

struct SMenuVideo {
  const char* file;
  int32_t sound;
};

inline constexpr int32_t kMenuVideoCount = 106;

#define INTERIOR(name) {"videos/innenraeume/" name ".wmv", -1}
inline constexpr SMenuVideo kMenuVideos[kMenuVideoCount] = {
    INTERIOR("Markt"), INTERIOR("kleine_werft"), INTERIOR("kirche"), INTERIOR("grosse_werft"), INTERIOR("baumeister"),
    INTERIOR("lagerhaus"), INTERIOR("Chronist"), INTERIOR("Gluecksspieler"), INTERIOR("Pastor"),
    INTERIOR("Festausrichter"), INTERIOR("Gouverneur_En"), INTERIOR("Gouverneur_Fr"), INTERIOR("Gouverneur_Ho"),
    INTERIOR("Gouverneur_Sp"), INTERIOR("Gouv_General_En"), INTERIOR("Gouv_General_Fr"), INTERIOR("Gouv_General_Ho"),
    INTERIOR("Gouv_General_Sp"), INTERIOR("Gouv_Schatz_En"), INTERIOR("Gouv_Schatz_Fr"), INTERIOR("Gouv_Schatz_Ho"),
    INTERIOR("Gouv_Schatz_Sp"), INTERIOR("Haendler00"), INTERIOR("Haendler01"), INTERIOR("Haendler02"),
    INTERIOR("Haendler03"), INTERIOR("Haendler04"), INTERIOR("Haendler00_M"), INTERIOR("Haendler01_M"),
    INTERIOR("Haendler02_M"), INTERIOR("Haendler03_M"), INTERIOR("Haendler04_M"), INTERIOR("Kapitaen00"),
    INTERIOR("Kapitaen01"), INTERIOR("Kapitaen02"), INTERIOR("Pirat00"), INTERIOR("Pirat01"), INTERIOR("Pirat02"),
    INTERIOR("Pirat03"), INTERIOR("Pirat04"), INTERIOR("Vize_En"), INTERIOR("Vize_Fr"), INTERIOR("Vize_Ho"),
    INTERIOR("Vize_Sp"), INTERIOR("Vizekoenig_General_En"), INTERIOR("Vizekoenig_General_Fr"),
    INTERIOR("Vizekoenig_General_Ho"), INTERIOR("Vizekoenig_General_Sp"), INTERIOR("Vizekoenig_Schatz_En"),
    INTERIOR("Vizekoenig_Schatz_Fr"), INTERIOR("Vizekoenig_Schatz_Ho"), INTERIOR("Vizekoenig_Schatz_Sp"),
    INTERIOR("Stadtverw_General_En"), INTERIOR("Stadtverw_General_Fr"), INTERIOR("Stadtverw_General_Ho"),
    INTERIOR("Stadtverw_General_Sp"), INTERIOR("Stadtverw_Schatz_En"), INTERIOR("Stadtverw_Schatz_Fr"),
    INTERIOR("Stadtverw_Schatz_Ho"), INTERIOR("Stadtverw_Schatz_Sp"), INTERIOR("Stadtverwaltung_leer"),
    INTERIOR("Gouverneur_leer"), INTERIOR("Gouverneur_leer"), INTERIOR("Baumeister_leer"), INTERIOR("Tochter_En01"),
    INTERIOR("Tochter_En02"), INTERIOR("Tochter_Fr01"), INTERIOR("Tochter_Fr02"), INTERIOR("Tochter_Ho01"),
    INTERIOR("Tochter_Ho02"), INTERIOR("Tochter_Sp01"), INTERIOR("Tochter_Sp02"), INTERIOR("Kneipe_leer"),
    INTERIOR("Gemahlin_En01"), INTERIOR("Gemahlin_En02"), INTERIOR("Gemahlin_Fr01"), INTERIOR("Gemahlin_Fr02"),
    INTERIOR("Gemahlin_Ho01"), INTERIOR("Gemahlin_Ho02"), INTERIOR("Gemahlin_Sp01"), INTERIOR("Gemahlin_Sp02"),
    {"videos/aufstieg/Aufstieg_00.wmv", 1}, {"videos/aufstieg/Aufstieg_01.wmv", 1},
    {"videos/aufstieg/Aufstieg_02.wmv", 1}, {"videos/aufstieg/Aufstieg_03.wmv", 1},
    {"videos/aufstieg/Aufstieg_04.wmv", 1}, {"videos/aufstieg/Aufstieg_05.wmv", 1},
    {"videos/aufstieg/Aufstieg_06.wmv", 1}, {"videos/aufstieg/Aufstieg_07.wmv", 1},
    {"videos/aufstieg/Aufstieg_08.wmv", 1}, {"videos/aufstieg/Aufstieg_09.wmv", 1},
    {"videos/00_Mission_erfuellt.wmv", 1}, {"videos/01_Mission_fehlgeschlagen.wmv", 3},
    {"videos/03_Spieler_feindlich.wmv", 3}, {"videos/04_Spieler_nicht_feindlich.wmv", 1},
    {"videos/05_Piratenversteck_entdeckt.wmv", 1}, {"videos/06_Beschlagnahme.wmv", 3},
    {"videos/07_Piratenversteck_vernichtet.wmv", 2}, {"videos/08_Stadt_annektiert_SP.wmv", 2},
    {"videos/09_Stadt_annektiert_EN.wmv", 2}, {"videos/10_Stadt_annektiert_FR.wmv", 2},
    {"videos/11_Stadt_annektiert_HO.wmv", 2}, {"videos/12_Neue_Konzession.wmv", 1},
    {"videos/13_Spielerstadt.wmv", 1}, {"videos/14_Heirat.wmv", 4}, {"videos/15_Fest.wmv", 1},
};
#undef INTERIOR

// The key of the name of what each video shows, in the game's string tables (nullptr: the clip
// carries no caption).
inline constexpr const char* kMenuVideoNames[kMenuVideoCount] = {
    "IDCV_GEBAEUDE_MARKT", "IDCV_GEBAEUDE_WERFT", "IDCV_GEBAEUDE_KIRCHE", "IDCV_GEBAEUDE_WERFT_2",
    "ID_NPC_BMASTER_HDR", "IDCV_GEBAEUDE_LAGERHAUS", "IDT_CHRONIK", "IDT_PUB_GLUECKSSPIEL", "ID_NPC_CBLESS_HDR",
    "ID_NPC_CELEB_HDR",
    // 10 to 21: the governor, his general and his treasurer, by nation.
    "IDT_GOV_GOUVERNEUR", "IDT_GOV_GOUVERNEUR", "IDT_GOV_GOUVERNEUR", "IDT_GOV_GOUVERNEUR", "IDT_GOV_GENERAL",
    "IDT_GOV_GENERAL", "IDT_GOV_GENERAL", "IDT_GOV_GENERAL", "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER",
    "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER",
    // 22 to 39: merchants, captains and pirates.
    "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04",
    "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_RANG_04", "IDCV_FKI_KAPITAEN", "IDCV_FKI_KAPITAEN", "IDCV_FKI_KAPITAEN",
    "IDT_PUB_PIRAT", "IDT_PUB_PIRAT", "IDT_PUB_PIRAT", "IDT_PUB_PIRAT", "IDT_PUB_PIRAT",
    // 40 to 59: the viceroy, his general and his treasurer, and those of the town hall.
    "IDT_GOV_VIZEKOENIG", "IDT_GOV_VIZEKOENIG", "IDT_GOV_VIZEKOENIG", "IDT_GOV_VIZEKOENIG", "IDT_GOV_GENERAL",
    "IDT_GOV_GENERAL", "IDT_GOV_GENERAL", "IDT_GOV_GENERAL", "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER",
    "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER", "IDT_GOV_GENERAL", "IDT_GOV_GENERAL", "IDT_GOV_GENERAL",
    "IDT_GOV_GENERAL", "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER", "IDT_GOV_SCHATZMEISTER",
    "IDT_GOV_SCHATZMEISTER",
    // 60 to 80: the empty rooms, the governors' daughters and the player's wife.
    "IDCV_GEBAEUDE_STADTVERWALTUNG", "IDCV_GEBAEUDE_GOUVERNEUR", "IDCV_GEBAEUDE_GOUVERNEUR", "IDCV_GEBAEUDE_BAUMEISTER",
    "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER",
    "IDT_GOV_TOCHTER", "IDT_GOV_TOCHTER", "IDCV_GEBAEUDE_KNEIPE", "IDT_GOV_HAUSDRACHE", "IDT_GOV_HAUSDRACHE",
    "IDT_GOV_HAUSDRACHE", "IDT_GOV_HAUSDRACHE", "IDT_GOV_HAUSDRACHE", "IDT_GOV_HAUSDRACHE", "IDT_GOV_HAUSDRACHE",
    "IDT_GOV_HAUSDRACHE",
    // 81 to 90: the ranks, shown by their stars.
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 91 to 105: the events.
    "ID_MSG_MISSION_ACHIEVED", "ID_MSG_MISSION_FAILED", nullptr, nullptr, "IDCV_PIV_CAPTION", nullptr,
    "ID_CHRONICLES_PIRATE_DESTROYED_HDR", nullptr, nullptr, nullptr, nullptr, "ID_CHRONICLES_NEW_LICENCE_HDR",
    "ID_CHRONICLES_NEW_TOWN_HDR", "ID_LETTER_WEDDING_HDR", "IDT_MRK_FEST",
};
