#pragma once
// The interface's own runtime-style generator. Where the interface's controls draw chance
// (the start menu's gulls), they draw it here, never from the generator the world and its
// scripts share: sitting in the menu must not change a game's sequence.

#include "win/Rand.h"

win::CRand& InterfaceRandom();
