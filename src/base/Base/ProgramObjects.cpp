/*
 * Passes the cursor resource to the plug-in registered as "Corvala2".
 */
#include "Base/ProgramObjects.h"

#include "kestrand/Core.h"

void SetApplicationCursor(int cursorResource) {
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(cursorResource);
}
