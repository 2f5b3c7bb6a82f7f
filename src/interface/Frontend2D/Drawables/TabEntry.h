#pragma once
// One tab of a tab window: its key, its page controller (not owned), its button (owned by
// the window) and where they go.

#include "plexa/Geometry.h"
#include "plexa/SigC.h"

class CBaseControl;
class CIconButton;

struct CTabEntry {
  int key = 0;
  CBaseControl* page = nullptr;
  CIconButton* button = nullptr;
  NPlexa::CPoint pagePosition;
  NPlexa::CPoint buttonOffset;
  bool enabled = true;
  bool radio = true;
  void* userData = nullptr;
  sigc::signal<void()> activated;
};
