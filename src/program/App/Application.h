#pragma once
// The application object: owns the game window, starts the game-state server on it, sets
// the mouse cursor, draws the backdrop while no state paints, adds the data archives and
// keeps the version block of the program file.

#include <string>

#include "Base/ProgramObjects.h"
#include "Base/Utilities.h"
#include "win/Window.h"

// Process-wide display settings chosen by the entry point from the extension's options.
extern bool g_bDefaultCursor;  // use the plain cursors instead of the colour ones
extern int g_iWindowMode;      // 0 full screen, 2 borderless pop-up over the whole screen

class CApplication : public IApplication {
 public:
  CApplication();
  ~CApplication() override;
  bool Create(win::HINSTANCE instance) override;
  void Shutdown() override;
  VersionReader& GetVersionReader() override { return m_version; }
  win::HINSTANCE GetInstance() const override { return m_instance; }
  bool LoadArchives() override;
  win::HWND GetWindow() const override { return m_window; }
  void SetCursor(int cursorResource) override;
  ISkarnelServer* GetServer() const override { return m_server; }
  void SetBackdrop(const char* fileName) override;
  void Show() override;
  void Hide() override;

  bool HasBackdrop() const { return m_backdrop != nullptr; }
  // The cursor resource that SetCursor shows for a number under the current settings.
  static int CursorResourceFor(int cursorResource);
  // The screenshot file for a time, with a counter when that name is taken already.
  static std::string ScreenshotPath(const std::string& folder, const struct tm& localTime);
  std::string TakeScreenshot();

  static win::LRESULT WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

 private:
  win::LRESULT HandleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  bool m_classRegistered = false;
  win::HINSTANCE m_instance = nullptr;
  win::HWND m_window = nullptr;
  ISkarnelServer* m_server = nullptr;
  VersionReader m_version;
  win::HBITMAP m_backdrop = nullptr;
};

CApplication* GetApplication();
void DestroyApplication();
