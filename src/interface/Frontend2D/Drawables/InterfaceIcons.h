#pragma once
// The interface icon table: the icons that icon buttons show, by number. Each row names an
// animation script "scripts\<name>.anim" and an offset added to a centred icon.

#include <string>

#include "plexa/Geometry.h"

struct InterfaceIcon {
  std::string name;
  NPlexa::CPoint offset;
};

constexpr int INTERFACE_ICON_COUNT = 96;
extern const InterfaceIcon g_InterfaceIcons[INTERFACE_ICON_COUNT];

// The script of an icon: "scripts\" + name + ".anim".
std::string InterfaceIconScript(int iconId);
