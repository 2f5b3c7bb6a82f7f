#pragma once
// The program's objects as the layers below it reach them: the game-state server and the
// application, which the program registers in the plug-in manager by name ("SkarnelManager",
// "Corvala2") when it starts, and the resource numbers of its pictures. Without the program
// neither is found.

#include <string>

#include "Base/Utilities.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "win/Window.h"

using CGameState = NPlexa::CW32SkarnelClient;

// The game-state server: owns the game states, switches between them on request, creates and
// resets the 3D device for them and drives the frame.
class ISkarnelServer {
 public:
  virtual ~ISkarnelServer() = default;
  virtual void SelectClient(const std::string& name) = 0;
  virtual void AddClient(const std::string& name, CGameState* state) = 0;
  virtual void RemoveClient(const std::string& name) = 0;
  virtual bool Start(win::HWND window) = 0;
  virtual void Shutdown() = 0;
  virtual void ActivateClient(CGameState* state) = 0;
  virtual void Update() = 0;
  virtual void Paint(CGameState* state) = 0;
  virtual CGameState* CurrentClient() const = 0;
  virtual win::HWND GetWindow() const = 0;
  virtual CGameState* FindClient(const std::string& name) const = 0;
  virtual void SetPaintEnabled(bool enabled) = 0;
  virtual const NSkarnel::PresentationParameters& GetPresentationParameters() const = 0;
};

// The application object: the game window, the cursor, the backdrop, the data archives and the
// version block of the program file.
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

// Resource numbers of the program's pictures.
constexpr int IDI_GAME = 147;
constexpr int IDC_NORMAL = 155;
constexpr int IDC_SPECIAL = 157;
constexpr int IDC_PLAIN_NORMAL = 161;
constexpr int IDC_PLAIN_SPECIAL = 162;
constexpr int IDB_BACKDROP = 158;
