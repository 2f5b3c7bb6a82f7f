/*
 * Registers the game under the current user's registry as a DirectPlay8 lobby application. It
 * writes a key named after a fixed application GUID. The key holds the names, the GUID and the
 * current working folder, given as the current directory, the executable path and the launcher
 * path.
 */
#include "Simulation/LobbyRegistration.h"

#include <cstring>
#include <utility>

#include "win/Folders.h"
#include "win/Registry.h"

#define LOBBY_GUID "{7D14E9E3-7C45-4584-AEAD-65595228413C}"
const char LOBBY_APPLICATION_GUID[] = LOBBY_GUID;
const char LOBBY_APPLICATION_KEY[] = "Software\\Microsoft\\DirectPlay8\\Applications\\" LOBBY_GUID;
#undef LOBBY_GUID

void RegisterLobbyApplication() {
  char folder[260] = {};
  // A folder that does not fit is left out rather than cut.
  const win::DWORD length = win::GetCurrentDirectoryA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) folder[0] = '\0';

  win::HKEY key = nullptr;
  win::DWORD disposition = 0;
  // When the key can be neither opened nor created, the registration ends with no value written
  // and no error reported.
  if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, LOBBY_APPLICATION_KEY, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                           win::KEY_SET_VALUE, nullptr, &key, &disposition) != win::ERROR_SUCCESS)
    return;
  const std::pair<const char*, const char*> values[] = {
      {"ApplicationName", "Corvala"},     {"CommandLine", ""},
      {"CurrentDirectory", folder},       {"Description", "Corvala Lobby"},
      {"ExecutablePath", folder},         {"LauncherFilename", "Corvala2.exe"},
      {"LauncherPath", folder},           {"GUID", LOBBY_APPLICATION_GUID},
  };
  // Each value is stored as REG_SZ with its terminating zero counted in the size, so an empty
  // text, such as the command line or a folder left out, still writes one byte.
  for (const auto& [name, text] : values)
    win::RegSetValueExA(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(text),
                        win::DWORD(std::strlen(text) + 1));
  win::RegCloseKey(key);
}
