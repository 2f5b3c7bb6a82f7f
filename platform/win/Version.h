#pragma once
// The version block of the program file: a translation table and named version strings.
// The program's own block is compiled in; other files have none.

#include <string>

#include "win/Types.h"

namespace win {
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);
DWORD GetFileVersionInfoSizeA(const char* file, DWORD* handle);
BOOL GetFileVersionInfoA(const char* file, DWORD handle, DWORD size, void* data);
// Sub-blocks: "\VarFileInfo\Translation" (language and code page, two WORDs each) and
// "\StringFileInfo\<8 hex digits>\<name>" (a zero-terminated string).
BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length);
}  // namespace win
