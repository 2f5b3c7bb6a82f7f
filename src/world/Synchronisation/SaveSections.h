#pragma once
// The sections of a save game after its header (the version, the game information, the tick
// lengths and the play time), in file order, with the separator byte between their groups:
// the sea chart's object list, the world, the game-time events, the pirates' islands with the
// pirate names given, the storms and the letters, two sea-marker position sets, the missions,
// the name tables, and last the question store and the game switches. A subsystem that saves
// something of its own adds it in its place in SaveSections.cpp.

#include <cstdint>

#include "Simulation/Templates/MemStream.h"

void SaveImageSections(MemStream& stream);
// Throws CLoadExeption at the first inconsistency; a missing separator with
// (kSaveSectionsSource, the line of its place).
void LoadImageSections(MemStream& stream, uint32_t version);

inline constexpr const char* kSaveSectionsSource = "Synchronisation/synchronsub";
