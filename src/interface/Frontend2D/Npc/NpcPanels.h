#pragma once
// What the conversation window's panels share.

#include "Frontend2D/Drawables/BaseControl.h"

// Loads the screen file under the parent and makes it the panel's screen; false (and no
// screen) when the file does not load, so that the panel stays unbound.
bool LoadPanelScreen(CBaseControl& panel, NPlexa::CObject* parent, const char* file);
