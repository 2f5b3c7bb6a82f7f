#pragma once
// The registry calls the game makes. There is no system registry here: the keys of
// HKEY_CURRENT_USER live in one text file in the user's settings folder, in the layout of
// exported registry files ("[key path]" lines, then "name"=value lines). Every call reads
// the file and every change writes it again (through a temporary file), so the file always
// holds the last complete state.

#include <string>

#include "win/Instance.h"
#include "win/Types.h"

namespace win {
struct RegistryKey;
using HKEY = RegistryKey*;
using LSTATUS = LONG;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));

constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6,
                  ERROR_WRITE_FAULT = 29, ERROR_INVALID_PARAMETER = 87, ERROR_MORE_DATA = 234,
                  ERROR_KEY_DELETED = 1018;

// Creates the key (and the keys above it) or opens it when it exists. Names separate keys
// with '\' and match without regard to the case of ASCII letters; the access and security
// arguments are accepted and not used.
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                        DWORD access, void* security, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
// Stores a value under a name ("" or null: the key's default value), replacing one of the
// same name. Any bytes may be stored; names with control characters are refused.
LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value. With data null only the type and size are given; with a buffer too small
// the size needed is given and ERROR_MORE_DATA returned.
LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Deletes a key with its values; a key that still has keys below it is refused.
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey);

// "<settings folder>/Kestrand Entertainment/Corvala 2 Sarn/registry.ini".
std::string RegistryFile();
}  // namespace win
