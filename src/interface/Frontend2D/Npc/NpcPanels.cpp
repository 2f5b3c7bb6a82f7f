/*
 * Creates a panel's screen from its file under the parent, builds it and binds it to the panel.
 */
#include "Frontend2D/Npc/NpcPanels.h"

#include "plexa/DrawableFactory.h"

bool LoadPanelScreen(CBaseControl& panel, NPlexa::CObject* parent, const char* file) {
  NPlexa::CDrawable* screen = NPlexa::g_pDrawableFab->CreateType(parent, file, nullptr, nullptr);
  if (!screen) return false;
  screen->Create();
  panel.SetScreen(screen);
  return true;
}
