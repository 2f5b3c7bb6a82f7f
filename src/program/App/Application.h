#pragma once
// The application object: owns the game window, starts the game-state server on it, sets
// the mouse cursor, draws the backdrop while no state paints, adds the data archives and
// keeps the version block of the program file.

#include <string>

#include "Base/Utilities.h"
#include "win/Window.h"

class ISkarnelServer;

class IApplication {
 public:
  virtual ~IApplication() = default;
  virtual bool Create(win::HINSTANCE instance) = 0;
  virtual void Shutdown() = 0;
  virtual VersionReader& GetVersionReader() = 0;
  virtual win::HINSTANCE GetInstance() const = 0;
  virtual bool LoadArchives() = 0;
  virtual win::HWND GetWindow() const = 0;
  virtual void SetCursor(int cursorResource) = 0;
  virtual ISkarnelServer* GetServer() const = 0;
  virtual void SetBackdrop(const char* fileName) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// Sets the cursor through the registered application ("Corvala2"); nothing without one.
void SetApplicationCursor(int cursorResource);

// Process-wide display settings chosen by the entry point from the extension's options.
extern bool g_bDefaultCursor;  // use the plain cursors instead of the colour ones
extern int g_iWindowMode;      // 0 full screen, 2 borderless pop-up over the whole screen

// Resource numbers of the program's pictures.
constexpr int IDI_GAME = 147;
constexpr int IDC_NORMAL = 155;
constexpr int IDC_SPECIAL = 157;
constexpr int IDC_PLAIN_NORMAL = 161;
constexpr int IDC_PLAIN_SPECIAL = 162;
constexpr int IDB_BACKDROP = 158;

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
