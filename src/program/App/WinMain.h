#pragma once
// The process entry: single instance, crash reporting, engine and component start-up, the
// game window, the first game state, the message loop and the shutdown.

#include <string>

#include "win/Types.h"

// The GUID that names the single-instance lock.
extern const char* const kInstanceMutexName;
extern const char* const kAlreadyRunningText;

int WinMain(win::HINSTANCE instance, win::HINSTANCE previous, const char* commandLine, int showCommand);
struct DisplaySettings {
  bool defaultCursor;
  int windowMode;
};
// The cursor and window mode from the extension's options "COLOR_CURSOR", "SoftwareCursor"
// and "FULLSCREEN".
DisplaySettings ChooseDisplaySettings(bool colorCursor, int softwareCursor, bool fullscreen);
// "/novideo" anywhere in the command line starts in the start menu.
const char* FirstGameState(const std::string& commandLine);
// Dispatches every waiting message; false once WM_QUIT was among them.
bool PumpMessages();
