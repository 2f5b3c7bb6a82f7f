#pragma once
// The interface's placeholder pictures: the icon sheet with one animation script per icon of
// the interface icon table, dialog and panel backgrounds, button faces and tab medallions.
// Everything is written below a data folder ("images/interface/", "scripts/").

#include <cstdio>
#include <filesystem>
#include <string>

#include "Canvas.h"

// A file or section name with one number in it ("palme%02d.yor").
inline std::string Name(const char* format, int n) {
  char text[128];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Size of one icon frame.
constexpr int kIconSize = 28;

// The icon sheet: one row per distinct icon name, frames side by side.
void WriteIconArt(const std::filesystem::path& data);
void WritePanelArt(const std::filesystem::path& data);
// The display controls' pictures: flags, the hourglass, the wind rose, the experience bar,
// and the in-text symbols with their screen files.
void WriteControlArt(const std::filesystem::path& data);
// The main menu's beam, planks and title, and the default logos.
void WriteMainMenuArt(const std::filesystem::path& data);
// The map helpers' pictures: ship icon sheets and symbols, town-battle soldiers, storm clouds,
// rain and lightning, the treasure map's pieces, the shipyard frame, the pop-up's texture page,
// the progress bar and the frame page, with their animation scripts and the part map.
void WriteMapHelperArt(const std::filesystem::path& data);
// The sea chart's decoration, sea-object templates, minimap markers and pick-list pictures.
void WriteSeaChartArt(const std::filesystem::path& data);
// The sea chart's markers: towns, their status icons, anchor and logo frame, route dots and buoy.
void WriteSeaChartMarkerArt(const std::filesystem::path& data);
// The questions' pictures: the loot dialog's large goods symbols and the 20 artifacts.
void WriteQuestionArt(const std::filesystem::path& data);
// The trade routes page's cargo warning.
void WriteRouteArt(const std::filesystem::path& data);
// The chronicle's sixteen event symbols and their animation scripts.
void WriteChronicleArt(const std::filesystem::path& data);
// The conversation window's pictures: the goods' in-text symbols with their screen files, the
// treasure map, the festival sizes, the loan check box, the nation buttons and the town map's
// markers.
void WriteNpcArt(const std::filesystem::path& data);
// The shipyard's symbols: the draught, the masts, the heart and the heart on a shield.
void WriteShipyardArt(const std::filesystem::path& data);
// The message book's quill and separator, and the goods' middle-sized symbols with their
// scripts.
void WriteBookArt(const std::filesystem::path& data);
// The town dialogs' licence pies, the standing's small flags and the prosperity's in-text symbols.
void WriteTownInfoArt(const std::filesystem::path& data);

// The build menu's 26 building buttons on one sheet, with a script each.
void WriteBuildMenuArt(const std::filesystem::path& data);

// The tavern card game's cards with their scripts, the stack of backs, the tabletop and the
// pictures of a game won and lost.
void WriteCardArt(const std::filesystem::path& data);
// The duel's backdrops, spark sheets and pause sign.
void WriteFencingArt(const std::filesystem::path& data);
// The map panel's water under the town minimap and the sea-battle map.
void WriteMapPanelArt(const std::filesystem::path& data);
// The town view's ten flame frames and its puff of smoke ("Stadtansicht3D/").
void WriteHarbourFireArt(const std::filesystem::path& data);
// The intro's three logo clips ("videos/").
void WriteIntroArt(const std::filesystem::path& data);
// A picture (PNG with alpha) or a text file below the data folder, its folders made.
void SaveArt(const std::filesystem::path& data, const std::string& name, const CCanvas& c);
void SaveArtText(const std::filesystem::path& data, const std::string& name, const std::string& text);
// The first frame of an icon of the table, by its script's name.
CCanvas DrawIconPicture(const std::string& name);
// The small bars of 120 x 10 (the ship cards' hull, cannons and sailors): light at the top,
// dark at the bottom.
CCanvas DrawSmallBar(const SColor& light, const SColor& middle, const SColor& dark);
// The trade window's and the transfers' pictures: the large goods and cargo pictures, the small
// goods and cargo symbols with their scripts, the cards' bars and ship symbols' scripts, and the
// town's production mark.
void WriteTradeArt(const std::filesystem::path& data);
// A goods' large symbol (48 x 48) and a nation's flag (128 x 64).
CCanvas DrawGoodsPicture(int goods);
CCanvas DrawNationFlag(int nation);

// Shared by both: a layer drawn with a dark outline and a soft shadow, so it stands on wood and
// on parchment alike.
CCanvas Outlined(const CCanvas& layer, const SColor& outline, double shadow);
