/*
 * Implements the application object the header declares, as one lazily made instance that the
 * delayed initialisation registers as the "Corvala2" plugin and tears down again at shutdown.
 * Create registers the window class, opens the window, makes it the input window and starts the
 * "SkarnelManager" server on it. From then on every window message passes through HandleMessage,
 * which deals with the backdrop, the quit message and the screenshot key before it hands the
 * message to the server's current client.
 */
#include "App/Application.h"

#include <ctime>
#include <memory>
#include <ostream>

#include "App/SkarnelManager.h"
#include "Base/EngineHost.h"
#include "Base/UserFiles.h"
#include "kestrand/Core.h"
#include "plexa/ArchiveManager.h"
#include "win/Folders.h"
#include "win/Keys.h"
#include "win/Version.h"

bool g_bDefaultCursor = false;
int g_iWindowMode = 2;

namespace {
const char kClassName[] = "Corvala2";
const char kTitle[] = "Corvala 2";

// A function-local static, so the instance is only made on first use by GetApplication and is
// freed by DestroyApplication.
std::unique_ptr<CApplication>& Instance() {
  static std::unique_ptr<CApplication> instance;
  return instance;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) {
      out << "Corvala2 init...\n";
      CApplication* app = GetApplication();
      NKestrand::PluginManager().Register<IApplication>("Corvala2", app);
      char self[4096];
      win::GetModuleFileNameA(nullptr, self, sizeof self);
      // The version block is read from the running program file, whose path the null module handle
      // gives.
      app->GetVersionReader().Open(self);
    },
    [] {
      // The instance may already be gone, so the version reader is closed only when one exists;
      // the plugin entry is removed before the object it points to is destroyed.
      if (CApplication* app = Instance().get()) app->GetVersionReader().Close();
      NKestrand::PluginManager().Remove("Corvala2");
      DestroyApplication();
    },
    "Application");
}  // namespace

CApplication* GetApplication() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CApplication>();
  return instance.get();
}

void DestroyApplication() { Instance().reset(); }

CApplication::CApplication() {
  // Floating-point traps stay masked: the GL driver and SDL run inside this process, and a
  // trap raised in their code would end the game without a report.
}

CApplication::~CApplication() {
  if (m_backdrop) win::DeleteObject(m_backdrop);
  // The window is destroyed before its class is unregistered, since a class still used by a window
  // cannot be unregistered.
  if (m_window && win::IsWindow(m_window)) win::DestroyWindow(m_window);
  if (m_classRegistered) win::UnregisterClassA(kClassName, m_instance);
  // Clears the input window only when it is still this window.
  if (InputWindow() == m_window) SetInputWindow(nullptr);
}

bool CApplication::Create(win::HINSTANCE instance) {
  m_instance = instance;
  win::WNDCLASSEXA cls;
  cls.style = win::CS_DBLCLKS | win::CS_HREDRAW | win::CS_VREDRAW;
  cls.lpfnWndProc = &CApplication::WindowProc;
  cls.hInstance = instance;
  cls.hIcon = win::LoadIconA(instance, IDI_GAME);
  cls.hIconSm = cls.hIcon;
  cls.hCursor = win::LoadCursorA(instance, IDC_NORMAL);
  cls.hbrBackground = 1;
  cls.lpszClassName = kClassName;
  if (!win::RegisterClassExA(&cls)) return false;
  m_classRegistered = true;

  // Mode 1 gets a captioned window of zero size; any other value gets a pop-up covering the whole
  // primary screen.
  if (g_iWindowMode == 1) {
    m_window = win::CreateWindowExA(0, kClassName, kTitle, win::WS_CAPTION | win::WS_SYSMENU, 0, 0, 0, 0, nullptr,
                                    nullptr, instance, nullptr);
  } else {
    m_window = win::CreateWindowExA(0, kClassName, kTitle, win::WS_POPUP, 0, 0,
                                    win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN),
                                    nullptr, nullptr, instance, nullptr);
  }
  if (!m_window) return false;
  SetInputWindow(m_window);
  m_server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  // Create fails when the server plugin is missing or will not start on the window.
  return m_server && m_server->Start(m_window);
}

void CApplication::Shutdown() {
  if (m_server) m_server->Shutdown();
  // With the pointer cleared, HandleMessage stops forwarding messages to a client.
  m_server = nullptr;
}

bool CApplication::LoadArchives() {
  NPlexa::CArchiveManager* archives = NPlexa::g_pArchiveMgr;
  // Without an archive manager there is nothing to add, and this counts as success.
  if (!archives) return true;
  archives->EnableDiscSearch(true);
  archives->SetDiscFirst(true);
  for (const char* name : {"cv2_arcd.quz", "cv2_arct.quz", "cv2_arcs.quz", "cv2_loca.quz"})
    if (!archives->AddArchive(name)) return false;
  // The patch archive is optional: its result is ignored, unlike the four above, any of which
  // failing makes LoadArchives fail.
  archives->AddArchive("cv2_patch.quz");
  return true;
}

int CApplication::CursorResourceFor(int cursorResource) {
  if (!g_bDefaultCursor) return cursorResource;
  return cursorResource == IDC_SPECIAL ? IDC_PLAIN_SPECIAL : IDC_PLAIN_NORMAL;
}

void CApplication::SetCursor(int cursorResource) {
  win::HCURSOR cursor = win::LoadCursorA(m_instance, CursorResourceFor(cursorResource));
  // Also stored as the class cursor, so the window keeps showing it whenever the cursor is reset
  // from the class.
  if (m_window) win::SetClassLongPtrA(m_window, win::GCLP_HCURSOR, reinterpret_cast<uintptr_t>(cursor));
  win::SetCursor(cursor);
}

void CApplication::SetBackdrop(const char* fileName) {
  if (m_backdrop) win::DeleteObject(m_backdrop);
  m_backdrop = nullptr;
  if (!fileName) return;
  m_backdrop = win::LoadImageA(nullptr, fileName, win::IMAGE_BITMAP, 0, 0,
                               win::LR_LOADFROMFILE | win::LR_SHARED | win::LR_DEFAULTSIZE);
  // When the file cannot be loaded, the backdrop built into the program is used instead.
  if (!m_backdrop) m_backdrop = win::LoadBitmapA(m_instance, IDB_BACKDROP);
}

void CApplication::Show() {
  win::ShowWindow(m_window, g_iWindowMode == 1 ? win::SW_SHOWNORMAL : win::SW_SHOWMAXIMIZED);
  win::UpdateWindow(m_window);
}

void CApplication::Hide() {
  win::ShowWindow(m_window, win::SW_HIDE);
  win::UpdateWindow(m_window);
}

std::string CApplication::ScreenshotPath(const std::string& folder, const struct tm& localTime) {
  char name[256];
  std::strftime(name, sizeof name, "screen_dump_%d-%m_%H-%M-%S", &localTime);
  // Two pictures within one second get their own names instead of overwriting each other.
  std::string path = folder + name + ".jpg";
  // For example, when "screen_dump_05-03_14-07-09.jpg" exists, the next name tried is
  // "screen_dump_05-03_14-07-09_2.jpg", then "_3", and so on.
  for (int n = 2; win::FileExists(path); ++n) path = folder + name + "_" + std::to_string(n) + ".jpg";
  return path;
}

std::string CApplication::TakeScreenshot() {
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::string path = ScreenshotPath(GetUserFiles().FilePath(USERFILE_SCREENSHOTS), local);
  try {
    if (g_pRenderer && g_pRenderer->GetPictureWriter()->Save(0, 100, path.c_str())) return path;
  } catch (NSkarnel::IBaseException* e) {
    e->Handle();
  }
  // An empty string means no picture was written: no renderer, a failed save or a handled
  // exception.
  return "";
}

win::LRESULT CApplication::WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  CApplication* app = Instance().get();
  // Messages that arrive while no instance exists, such as after DestroyApplication, get the
  // default handling.
  if (!app) return win::DefWindowProcA(hwnd, message, wParam, lParam);
  return app->HandleMessage(hwnd, message, wParam, lParam);
}

win::LRESULT CApplication::HandleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_CREATE:
      // A backdrop present at creation is replaced by a blank 1024 by 768 bitmap compatible with
      // the window; the message is not passed on.
      if (m_backdrop) {
        win::DeleteObject(m_backdrop);
        win::HDC dc = win::GetDC(hwnd);
        m_backdrop = win::CreateCompatibleBitmap(dc, 1024, 768);
        win::ReleaseDC(hwnd, dc);
      }
      return 0;
    case win::WM_DESTROY:
      if (m_backdrop) win::DeleteObject(m_backdrop);
      m_backdrop = nullptr;
      win::PostQuitMessage(0);
      // Falls through, so the client still sees the destroy message.
      break;
    case win::WM_ERASEBKGND: {
      // Without a backdrop the background is left unerased, and the message is not passed to the
      // client.
      if (!m_backdrop) return 0;
      win::PAINTSTRUCT ps;
      win::BeginPaint(hwnd, &ps);
      win::RECT client;
      win::GetClientRect(hwnd, &client);
      int bw = 0, bh = 0;
      win::GetBitmapSize(m_backdrop, &bw, &bh);
      win::HDC memory = win::CreateCompatibleDC(reinterpret_cast<win::HDC>(wParam));
      win::SelectObject(memory, m_backdrop);
      win::StretchBlt(reinterpret_cast<win::HDC>(wParam), 0, 0, client.right, client.bottom, memory, 0, 0, bw, bh,
                      win::SRCCOPY);
      win::DeleteDC(memory);
      win::EndPaint(hwnd, &ps);
      // Returning 1 reports the background as erased; the backdrop is stretched over the whole
      // client area.
      return 1;
    }
    case win::WM_KEYUP:
      // The screenshot is taken on key release, and the key is still passed on to the client.
      if (wParam == win::VK_PRINT || wParam == win::VK_SNAPSHOT) TakeScreenshot();
      break;
    default: break;
  }
  if (m_server && m_server->CurrentClient()) return m_server->CurrentClient()->WndProc(hwnd, message, wParam, lParam);
  return win::DefWindowProcA(hwnd, message, wParam, lParam);
}
