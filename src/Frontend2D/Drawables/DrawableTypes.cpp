/*
 * Registers the game's own drawable classes with the drawable factory by type id. Each state
 * registers only the rows whose ids fall inside its range.
 */
#include "Frontend2D/Drawables/DrawableTypes.h"

#include <iterator>

#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "plexa/DrawableFactory.h"

namespace {
struct SRow {
  const char* className;
  int typeId;
  NPlexa::FnCreateDrawable create;
  NPlexa::FnCopyDrawable copy;
};

template <class T>
constexpr SRow Row(const char* className, int typeId) {
  return SRow{className, typeId, NPlexa::FactoryCreate<T>, NPlexa::FactoryCopy<T>};
}

// In id order.
const SRow kRows[] = {
    Row<CExTooltip>("CExTooltip", 99),
    Row<CDynamicImg>("CDynamicImg", 110),
    Row<CIconButton>("CIconButton", 119),
    Row<CScrollObject>("CScrollObject", 121),
    Row<C3DHarbourScene>("C3DHarbourScene", 128),
};

void RegisterRange(int first, int last) {
  for (const SRow& row : kRows)
    if (row.typeId >= first && row.typeId <= last)
      NPlexa::g_pDrawableFab->RegisterType(row.className, row.typeId, row.create, row.copy);
}
}  // namespace

// Ids 100 to 134 cover CDynamicImg, CIconButton, CScrollObject and C3DHarbourScene; CExTooltip
// (99) is left to the main game.
void RegisterStartMenuDrawables() { RegisterRange(100, 134); }
void RegisterMainGameDrawables() { RegisterRange(99, 99); }
