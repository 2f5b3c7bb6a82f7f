/*
 * Runs the program from start to end. A named mutex keeps a second process from starting, then
 * crash reporting and the log are set up, the engine and the registered components initialise, and
 * the application object builds the window. The string table resource and the script folder are
 * added, and the game-state server selects its first state. The server then gets one Update per
 * pass of the message loop until WM_QUIT. CommonEnd finalises, closes the log and releases the
 * mutex on both the normal path and the exception path.
 */
#include "App/WinMain.h"

#include <sstream>

#include "App/Application.h"
#include "App/CrashSave.h"
#include "App/RuntimeCheck.h"
#include "App/SkarnelManager.h"
#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/UserFiles.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "plexa/IniFile.h"
#include "plexa/ScriptDirs.h"
#include "plexa/StringManager.h"
#include "win/Folders.h"
#include "win/Instance.h"
#include "win/Resources.h"
#include "win/Window.h"

// Creating a mutex under this name while another process holds it still returns a handle but sets
// ERROR_ALREADY_EXISTS, which WinMain checks to refuse a second start.
const char* const kInstanceMutexName = "{6B1D3C52-9A0E-4F7B-B8D2-3E5C7A91F04D}";
// The game speaks English: the box a second start shows says so too.
const char* const kAlreadyRunningText =
    "Corvala2 is already running! Quit the other instance of Corvala2. The game can only be started once at a "
    "time.";
const char* const kAlreadyRunningCaption = "Error";

namespace {
const char kNpcGoodsTable[] = "MISSION_NPC_GOODS_INFO";
constexpr int kNpcGoodsResource = 167;

// The crash-report address is a setting of the user's, kept and shown in reports but never
// contacted: reports stay on this machine.
std::string CrashReportServer() {
  NPlexa::CIniFile ini;
  ini.LoadFile(win::SettingsFolder() + "/Kestrand Entertainment/Corvala 2 Sarn/settings.ini");
  return ini.GetString("CrashReport", "Server", "");
}

// The text table resource is stored scrambled so that it does not read as plain text in
// the program file.
std::string Unscramble(const unsigned char* data, size_t size) {
  std::string out(size, '\0');
  // Each byte is XORed with a one-byte key that advances by key * 13 + 7, wrapping at 256, so
  // running the same pass twice gives the input back.
  uint8_t key = 0x5A;
  for (size_t i = 0; i < size; ++i) {
    out[i] = static_cast<char>(data[i] ^ key);
    key = static_cast<uint8_t>(key * 13 + 7);
  }
  return out;
}

// Finds the resource by number and type, unscrambles it and adds it to the string manager under
// kNpcGoodsTable, which WinMain removes again after the loop; false when the resource is absent.
bool AddNpcGoodsTable(win::HINSTANCE instance) {
  win::HRSRC res = win::FindResourceA(instance, kNpcGoodsResource, "BINARY");
  if (!res) return false;
  const auto* data = static_cast<const unsigned char*>(win::LockResource(win::LoadResource(instance, res)));
  std::string text = Unscramble(data, win::SizeofResource(instance, res));
  NPlexa::g_pStringMgr->Add(kNpcGoodsTable, text.data(), text.size());
  return true;
}

// Shared by both ends of WinMain. The finalisation progress reaches the log before it closes, and
// a CException thrown by finalisation is reported without stopping the close. The mutex is
// released last, so a new start stays refused until the log is closed.
void CommonEnd(win::HANDLE mutex) {
  std::ostringstream progress;
  try {
    NKestrand::ExecuteFinalization(progress);
  } catch (const CException& e) {
    e.Report();
  }
  NKestrand::Log().Write(4, progress.str().c_str());
  NKestrand::Log().Close();
  win::CloseHandle(mutex);
}
}  // namespace

// Example: a colour cursor with SoftwareCursor 2 in a window gives defaultCursor true (from the
// second rule) and windowMode 2. A colour cursor with any other SoftwareCursor value in fullscreen
// gives false and 0.
DisplaySettings ChooseDisplaySettings(bool colorCursor, int softwareCursor, bool fullscreen) {
  DisplaySettings s{!colorCursor, fullscreen ? 0 : 2};
  if (!s.defaultCursor && softwareCursor == 2) s.defaultCursor = true;
  return s;
}

// The match is case-sensitive and may sit anywhere in the line.
const char* FirstGameState(const std::string& commandLine) {
  return commandLine.find("/novideo") != std::string::npos ? "StartMenu" : "Intro";
}

// Drains the queue without waiting. WM_QUIT is still translated and dispatched, and any messages
// after it are handled in the same pass.
bool PumpMessages() {
  bool quit = false;
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) quit = true;
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
  return !quit;
}

int WinMain(win::HINSTANCE instance, win::HINSTANCE, const char* commandLine, int) {
  // The handle is kept until CommonEnd so the lock lasts the whole run. On refusal it is closed at
  // once, and the process returns 0 before the log is opened.
  win::HANDLE mutex = win::CreateMutexA(nullptr, win::FALSE, kInstanceMutexName);
  if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
    win::MessageBoxA(nullptr, kAlreadyRunningText, kAlreadyRunningCaption, win::MB_OK);
    win::CloseHandle(mutex);
    return 0;
  }
  NKestrand::ConfigureExceptionDialog("catch_all", nullptr);
  NKestrand::ConfigureExceptionDialog("server", CrashReportServer().c_str());
  InstallRuntimeCheckHandler();

  try {
    // The log and the crash reports go to the run folder of the user's files.
    std::string run = GetUserFiles().FilePath(USERFILE_RUN);
    NKestrand::ConfigureExceptionDialog("folder", run.c_str());
    NKestrand::Log().Open(run + "Corvala2.log");

    // A failed engine start throws, which skips everything below to the catch and then CommonEnd.
    // The initialisation progress is gathered in a stream and written to the log in one piece.
    if (!StartEngine()) throw CException(0, "could not initialize 3D engine");
    std::ostringstream progress;
    NKestrand::ExecuteInitialization(progress);
    NKestrand::Log().Write(4, progress.str().c_str());

    CCV2ExtLoader* ext = GetExtLoader();
    DisplaySettings display = ChooseDisplaySettings(ext->GetBoolOption("COLOR_CURSOR"),
                                                    ext->GetIntOption("SoftwareCursor"), ext->GetBoolOption("FULLSCREEN"));
    g_bDefaultCursor = display.defaultCursor;
    g_iWindowMode = display.windowMode;

    // The application and the game-state server are both looked up by name among the registered
    // plug-ins; if either is missing, the run ends through the catch.
    auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
    if (!app) throw CException(0, "WinMain - no application object");
    // Without a window there is nothing to run the game in: report it instead of going on.
    if (!app->Create(instance))
      throw CException(0, "WinMain - could not create the game window: " + win::VideoError());
    StopEngine();
    auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
    if (!server) throw CException(0, "WinMain - no game-state server");

    // When the resource is missing, the script folder is added with its second argument true, and
    // the table is simply not registered.
    bool tableAdded = AddNpcGoodsTable(instance);
    NPlexa::AddScriptDir("scripts", !tableAdded);
    // A null command line counts as empty, so the intro state runs first.
    server->SelectClient(FirstGameState(commandLine ? commandLine : ""));
    app->Show();
    NKestrand::Log().Write(-1, "Game started...\n");

    while (PumpMessages()) server->Update();

    // Reached only when the loop ends on WM_QUIT, and the pass that saw it runs no Update. A throw
    // inside the loop skips this cleanup and goes straight to the catch and CommonEnd.
    NPlexa::g_pStringMgr->Remove(kNpcGoodsTable);
    NPlexa::RemoveScriptDir("scripts");
    app->Shutdown();
  } catch (CException& e) {
    // Crash-save information is attached before the report. An engine exception arrives as a
    // pointer and is released once reported.
    AddCrashSaveInfo(e);
    e.Report();
  } catch (NSkarnel::IBaseException* e) {
    e->Report("Corvala2", 825);
    e->Release();
  }
  CommonEnd(mutex);
  return 0;
}
