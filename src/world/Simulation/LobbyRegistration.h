#pragma once
// Announces the program to lobby software: its entry under the current user's lobby
// application key, written each time the main game is entered. Nothing here reads it back.

// The program's fixed application GUID in registry form; the key name ends with it too.
extern const char LOBBY_APPLICATION_GUID[];
// The key below HKEY_CURRENT_USER.
extern const char LOBBY_APPLICATION_KEY[];

// Writes the entry; failures are silent and change nothing else.
void RegisterLobbyApplication();
