/*
 * Answers layout queries from template drawables in hidden screens, one set of screens per
 * resolution. A single function-local state holds the resolution index, the loaded screens and the
 * twelve named areas. LoadResolutionLayout must run before the areas mean anything. Template
 * appends the current resolution's suffix to every name it looks up.
 */
#include "Frontend2D/Drawables/ResolutionLayout.h"

#include <algorithm>
#include <cstring>

#include "Base/Refusals.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;
using NPlexa::CRect;

// The order of these names is the order of the area indices, and each is looked up with the
// resolution suffix.
const char* const g_LayoutAreaNames[LAYOUT_AREA_COUNT] = {
    "TMPL_ScrollArea_left", "TMPL_ScrollArea_top", "TMPL_ScrollArea_right", "TMPL_ScrollArea_bottom",
    "TMPL_TL_1",            "TMPL_TR_1",           "TMPL_BL_1",             "TMPL_BR_1",
    "TMPL_TL_2",            "TMPL_TR_2",           "TMPL_BL_2",             "TMPL_BR_2"};

namespace {
struct SResolution {
  int width, height;
  const char* suffix;
  const char* screens[2];
};
// The row is the resolution index. The 1280 row names no second screen, and the empty string marks
// that.
const SResolution kResolutions[2] = {
    {1024, 768, "_1024", {"RESOLUTION_1024_768_TMPL_800x600.screen", "MAINMENU_LAYOUT_1024_768_800x600.screen"}},
    {1280, 1024, "_1280", {"MenuLayout_1280.screen", ""}},
};

struct SLayoutState {
  int index = 0;
  CDrawable* screens[2][2] = {};
  CRect areas[LAYOUT_AREA_COUNT];
};
SLayoutState& State() {
  static SLayoutState state;
  return state;
}

const SResolution& Current() {
  const int i = State().index;
  // Any index other than 1 uses the 1024 row.
  return kResolutions[i == 1 ? 1 : 0];
}

}  // namespace

CDrawable* LoadHiddenScreen(const char* file, NPlexa::CObject* parent) {
  static CRefusal s_NotLoaded("LoadHiddenScreen", "a screen file did not load");
  CDrawable* screen = NPlexa::g_pDrawableFab->CreateType(parent, file, nullptr, nullptr);
  if (!screen) {
    s_NotLoaded.Note(file);
    throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", file));
  }
  if (std::strcmp(screen->ClassName(), "CScreen") != 0) {
    s_NotLoaded.Note(file);
    // A screen of the wrong class is deleted before the throw; a null one has nothing to delete.
    delete screen;
    throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'", file));
  }
  screen->Create();
  screen->Show(false);
  return screen;
}

// At index 1, the name "DisplaySize" is looked up as "DisplaySize_1280".
CDrawable* Template(const std::string& name) { return CBaseControl::FindDrawable(name + Current().suffix); }

void UnloadLayoutTemplates() {
  for (auto& row : State().screens)
    for (CDrawable*& screen : row) {
      if (screen) screen->Destroy();
      screen = nullptr;
    }
}

void LoadResolutionLayout(int index) {
  UnloadLayoutTemplates();
  SLayoutState& state = State();
  // The index changes before the screens load, so a throw from LoadHiddenScreen leaves the new
  // index in place with the old screens already gone.
  state.index = index;
  const int row = index == 1 ? 1 : 0;
  for (int k = 0; k < 2; ++k) {
    const char* file = kResolutions[row].screens[k];
    // A resolution without a second layout screen has an empty name: nothing to load.
    if (*file) state.screens[row][k] = LoadHiddenScreen(file, nullptr);
  }
  // The areas need the templates, so they are computed after the screens load. Each area is the
  // template's rectangle moved to the template's position.
  for (int i = 0; i < LAYOUT_AREA_COUNT; ++i) state.areas[i] = GetLayoutRect(g_LayoutAreaNames[i]).Offsetted(GetLayoutPos(g_LayoutAreaNames[i]));
}

int GetResolutionIndex() { return State().index; }

CPoint GetLayoutPos(const std::string& name) {
  CDrawable* d = Template(name);
  return d ? d->Pos() : CPoint{};
}

CRect GetLayoutRect(const std::string& name) {
  CDrawable* d = Template(name);
  // A missing template gives a 1 x 1 rectangle rather than an empty one.
  return d ? d->Rect() : CRect{0, 0, 1, 1};
}

bool HasLayoutTemplate(const std::string& name) { return Template(name) != nullptr; }

CRect OffsetRect(const CRect& rect, const CPoint& point) {
  // Example: left 10, right 2 and x 5 give a left of 7 and a right of 7 + 8 = 15.
  const int32_t left = std::min(rect.left, rect.right) + point.x, top = std::min(rect.top, rect.bottom) + point.y;
  return CRect{top, left, top + rect.AbsHeight(), left + rect.AbsWidth()};
}

CRect GetDisplayRect() { return OffsetRect(GetLayoutRect("DisplaySize"), GetLayoutPos("DisplaySize")); }

CRect GetLayoutArea(int index) {
  return index >= 0 && index < LAYOUT_AREA_COUNT ? State().areas[index] : CRect{0, 0, 1, 1};
}

void PlaceDialog(CBaseControl* controller, bool centred) {
  CDrawable* screen = controller ? controller->GetScreen() : nullptr;
  if (!screen) return;
  if (centred) {
    const SResolution& r = Current();
    // Example: at 1024 x 768, a screen 400 wide is placed at x = (1024 - 400) / 2 = 312.
    screen->SetAbsPos(CPoint{(r.width - screen->Width()) / 2, (r.height - screen->Height()) / 2});
    return;
  }
  const CPoint at = GetLayoutPos("TMPL_Dialoge");
  const CRect area = GetLayoutRect("TMPL_Dialoge");
  screen->SetAbsPos(CPoint{at.x, at.y + (area.AbsHeight() - screen->Height()) / 2});
}

void SetupExtendedTooltip(CExTooltip* tooltip) {
  IMainGameState* game = GetMainGameState();
  if (!tooltip || !game) return;
  // The template screen is loaded under the game's root so the window manager can find
  // "TMPL_TooltipEx". It is destroyed once the tooltip has taken the template's look.
  CDrawable* layout = LoadHiddenScreen("LAYOUT_800x600.screen", game->RootObject());
  CDrawable* found = game->GetWindowManager().FindDrawable("TMPL_TooltipEx", 0);
  if (auto* tmpl = dynamic_cast<NPlexa::CTextBoxEx*>(found)) {
    tmpl->Show(true);
    tooltip->SetFromTemplate(tmpl);
    // The screen the game runs on: bounds of the largest display would let a tooltip at the
    // lower or right edge of a smaller one run off it.
    const int size = game->GetDisplaySize();
    // Display sizes 0 and 1 take their nominal size from the resolution table; any other size
    // takes the game's own display size.
    const bool listed = size == 0 || size == 1;
    tooltip->SetBounds(CRect{0, 0, listed ? kResolutions[size].height : game->DisplayYSize(),
                             listed ? kResolutions[size].width : game->DisplayXSize()});
  }
  layout->Destroy();
}
