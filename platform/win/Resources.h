#pragma once
// The program's resources (icons, cursors, bitmaps, binary blobs), which a Windows program
// carries inside its file. Here the build embeds them and registers them at start.

#include <cstddef>
#include <string>

#include "win/Types.h"

namespace win {
using HRSRC = const struct ResourceEntry*;
using HGLOBAL = const struct ResourceEntry*;

// Resource types by name, as the game names them ("BITMAP", "CURSOR", "ICON", "BINARY").
void RegisterResource(const char* type, int id, const unsigned char* data, size_t size);
HRSRC FindResourceA(HINSTANCE instance, int id, const char* type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
const void* LockResource(HGLOBAL resource);
}  // namespace win
