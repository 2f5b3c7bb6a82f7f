/*
 * Lists the game's drawable classes in one table. Each row pairs a registered name and type id
 * with the factory's create and copy functions for that class. RegisterRange walks the whole table
 * and registers each row whose id lies in a closed range. This lets the start menu and the main
 * game each register only their own part. Matching rows are registered in table order.
 */
#include "Frontend2D/Drawables/DrawableTypes.h"

#include <iterator>

#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/DrawText.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceCreature.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteKreuz.h"
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"
#include "Frontend2D/Drawables/SeekarteRoute.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/ShipLoadProgress.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/StadtSchlachtAnim.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/StretchBg.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/SprechBlase.h"
#include "plexa/DrawableFactory.h"

namespace {
// One class as the factory learns it: the name screen files use, its type id and the two factory
// functions.
struct SRow {
  const char* className;
  int typeId;
  NPlexa::FnCreateDrawable create;
  NPlexa::FnCopyDrawable copy;
};

// The functions come from T alone, so the name string and T have to be kept matching by hand. With
// the wrong T, another class would be created under that name.
template <class T>
constexpr SRow Row(const char* className, int typeId) {
  return SRow{className, typeId, NPlexa::FactoryCreate<T>, NPlexa::FactoryCopy<T>};
}

// In id order. The experience bar is registered as "CXPBar" while its class name is "CXpBar"; the
// load bar keeps the library's class name.
const SRow kRows[] = {
    Row<CExTooltip>("CExTooltip", 99),
    Row<CStretchBg>("CStretchBg", 100),
    Row<CDrawText>("CDrawText", 101),
    Row<CSeekarte>("CSeekarte", 102),
    Row<CSeekarteStadt>("CSeekarteStadt", 103),
    Row<CSeekarteSchiff>("CSeekarteSchiff", 104),
    Row<CSeekarteRoute>("CSeekarteRoute", 105),
    Row<CSeekarteKreuz>("CSeekarteKreuz", 106),
    Row<CSeaBattleView>("CSeaBattleView", CSeaBattleView::kTypeId),
    Row<CMinimap>("CMinimap", 108),
    Row<CXpBar>("CXPBar", 109),
    Row<CDynamicImg>("CDynamicImg", 110),
    Row<CVorluneDiagramm>("CVorluneDiagramm", 111),
    Row<CTreasureMap>("CTreasureMap", 112),
    Row<CColorStatic>("CColorStatic", 113),
    Row<CStadtSchlachtAnim>("CStadtSchlachtAnim", 114),
    Row<CWerftSchiff>("CWerftSchiff", 115),
    Row<CShipLoadProgress>("CShipLoadProgress", 116),
    Row<CSeekarteMiniSelection>("CSeekarteMiniSelection", 117),
    Row<CTownMap>("CTownMap", CTownMap::kTypeId),
    Row<CIconButton>("CIconButton", 119),
    Row<CSpecialTextBox>("CSpecialTextBox", 120),
    Row<CScrollObject>("CScrollObject", 121),
    Row<CProgressBarEx>("CProgressBarEx", 122),
    Row<CStaticEx>("CStaticEx", 123),
    Row<CTransferSlider>("CTransferSlider", 124),
    Row<CDrawClient>("CDrawClient", 125),
    Row<CInterfaceCreature>("CInterfaceCreature", 126),
    Row<CFlag>("CFlag", 127),
    Row<C3DHarbourScene>("C3DHarbourScene", 128),
    Row<CFencingView>("CFencingView", CFencingView::kTypeId),
    Row<CHourglas>("CHourglas", 130),
    Row<CWindrose>("CWindrose", 131),
    Row<CSeamapStorm>("CSeamapStorm", 132),
    Row<CSprechBlase>("CSprechBlase", 133),
    Row<CMultipleChoice>("CMultipleChoice", 134),
};

// first and last are both included, and a first above last registers nothing. Rows whose id comes
// from a class's kTypeId take part only if that constant falls in the range. The drawable factory
// has to exist before this is called.
void RegisterRange(int first, int last) {
  for (const SRow& row : kRows)
    if (row.typeId >= first && row.typeId <= last)
      NPlexa::g_pDrawableFab->RegisterType(row.className, row.typeId, row.create, row.copy);
}
}  // namespace

// This covers the numbered rows 100 to 134 and leaves out the tooltip at 99.
void RegisterStartMenuDrawables() { RegisterRange(100, 134); }
// Registers the tooltip row alone.
void RegisterMainGameDrawables() { RegisterRange(99, 99); }
