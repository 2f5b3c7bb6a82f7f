#pragma once
// Positions and rectangles that depend on the display resolution are taken from hidden
// template drawables in layout screens, one set per resolution, whose names carry the
// resolution's suffix ("_1024", "_1280"). This loads the layout screens of a resolution,
// answers position and rectangle queries by template name, places dialogs and sets up the
// extended tooltip from its template.

#include <string>

#include "plexa/Geometry.h"

class CBaseControl;
namespace NPlexa {
class CDrawable;
class CObject;
}  // namespace NPlexa
class CExTooltip;

// The twelve rectangles computed at each load, by index: the scroll zones left, top, right,
// bottom (0 to 3), then the corners TL_1, TR_1, BL_1, BR_1, TL_2, TR_2, BL_2, BR_2.
constexpr int LAYOUT_AREA_COUNT = 12;
extern const char* const g_LayoutAreaNames[LAYOUT_AREA_COUNT];

// A screen file made under the parent (none for a screen of its own), created and hidden. Throws
// CException "Could not screenfile: '%s'" when it does not load, "Invalid type! 'CScreen'
// expected! Could not load screen '%s'" when it is of another class.
NPlexa::CDrawable* LoadHiddenScreen(const char* file, NPlexa::CObject* parent);
// Loads the layout screens of the resolution (0: 1024 x 768, 1: 1280 x 1024), dropping those
// loaded before. Throws CException "Could not screenfile: '%s'" for a screen that does not
// load, "Invalid type! 'CScreen' expected! Could not load screen '%s'" for one of another class.
void LoadResolutionLayout(int index);
// Drops the layout screens (at the end of the program, or before the window they live in goes).
void UnloadLayoutTemplates();
int GetResolutionIndex();
// The template's position, (0, 0) when there is none.
NPlexa::CPoint GetLayoutPos(const std::string& name);
// The template's rectangle (from 0,0), the 1 x 1 rectangle at (0, 0) when there is none.
NPlexa::CRect GetLayoutRect(const std::string& name);
// Whether the current layout has the template.
bool HasLayoutTemplate(const std::string& name);
// The main view's rectangle on the display: the template "DisplaySize" at its position (the
// 1 x 1 rectangle at (0, 0) when there is none).
NPlexa::CRect GetDisplayRect();
// The rectangle moved by the point, normalised (right not left of left, bottom not above top).
NPlexa::CRect OffsetRect(const NPlexa::CRect& rect, const NPlexa::CPoint& point);
// One of the twelve rectangles, placed.
NPlexa::CRect GetLayoutArea(int index);
// Puts the controller's screen centred on the resolution's nominal size, or into the dialog
// area of the template "TMPL_Dialoge" (at its x, centred in its height).
void PlaceDialog(CBaseControl* controller, bool centred);
// Gives the tooltip the look of "TMPL_TooltipEx" of "LAYOUT_800x600.screen" and the bounds of
// the display the game runs on.
void SetupExtendedTooltip(CExTooltip* tooltip);
