#pragma once
// The play harness of the program tests: a player at the game's window. It finds a control by
// name, moves the mouse to a point inside the control's visible rectangle that the window's
// hit testing gives to that control, and presses and lets go there; it types keys the same
// way. Everything it does goes as window messages through the window's message path, posted
// to the game's window and pumped as the entry point's loop pumps them: it never emits a
// control's signal or calls a handler. `Reaches` tells which drawable a click at a point
// reaches, and `ClickPoint` where a control can be clicked at all, so that a test can assert
// that a button is reachable.
//
// CPlayedProgram brings the program up as the entry point does, with "/novideo" unless the test
// gives another command line (the intro's logo videos then play first), on the offscreen
// driver, with user folders of its own and the clocks under the test's control; `Frames` moves
// the clock on and runs the game-state server's update, as the message loop does, drawing every
// frame on the software renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "App/Allocator.h"
#include "App/WinMain.h"
#include "Base/EngineHost.h"
#include "Base/ProgramObjects.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/SkarnelClient.h"
#include "plexa/WindowManager.h"
#include "skarnel/Renderer.h"
#include "skarnel/FrameDrawing.h"
#include "skarnel/Skarnel.h"
#include "support/ClickPoints.h"
#include "support/RefusalCheck.h"
#include "support/TempTree.h"
#include "win/Keys.h"
#include "win/Time.h"
#include "win/Window.h"
#include "yor/Yor.h"

namespace play {

// A picture of the back buffer, pixel by pixel.
struct SPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
  // Pixels of the rectangle unlike `colour` by more than `tolerance` in a channel, every
  // `step`-th pixel of every `step`-th row; Matching counts the others, Samples all.
  int Differing(const NPlexa::CRect& area, uint32_t colour, int tolerance = 24, int step = 1) const {
    return Samples(area, step) - Matching(area, colour, tolerance, step);
  }
  int Matching(const NPlexa::CRect& area, uint32_t colour, int tolerance = 24, int step = 1) const {
    int n = 0;
    ForSamples(area, step, [&](uint32_t c) {
      bool near = true;
      for (int shift : {0, 8, 16}) near = near && std::abs(int(c >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= tolerance;
      n += near ? 1 : 0;
    });
    return n;
  }
  int Samples(const NPlexa::CRect& area, int step = 1) const {
    int n = 0;
    ForSamples(area, step, [&](uint32_t) { ++n; });
    return n;
  }
  template <class F>
  void ForSamples(const NPlexa::CRect& area, int step, F f) const {
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); y += step)
      for (int x = std::max(area.left, 0); x < std::min(area.right, width); x += step) f(At(x, y));
  }
  // Samples every 16 pixels unlike the one in the middle of the left edge: a picture of one
  // colour has none.
  int Varied() const { return Differing({0, 0, height, width}, At(0, height / 2), 0, 16); }
};

// While one lives, the game's frames do all their work but write no pixel (on the software
// renderer the pixels are most of a frame's cost): for stepping the game where the test looks at
// no picture. A picture grabbed later shows the first frame drawn after it.
class CUndrawnFrames {
 public:
  CUndrawnFrames() : m_before(NSkarnel::FramesDrawn()) { NSkarnel::SetFramesDrawn(false); }
  ~CUndrawnFrames() { NSkarnel::SetFramesDrawn(m_before); }
  CUndrawnFrames(const CUndrawnFrames&) = delete;
  CUndrawnFrames& operator=(const CUndrawnFrames&) = delete;

 private:
  bool m_before;
};

class CPlayHarness {
 public:
  enum EButton { LEFT, RIGHT };

  // The game window's messages go to the server's current game state.
  explicit CPlayHarness(ISkarnelServer* server) : m_server(server) {}

  NPlexa::CSkarnelClient* State() const { return m_server ? m_server->CurrentClient() : nullptr; }
  NPlexa::CWindowManager& Window() const { return State()->GetWindowManager(); }
  NPlexa::CRect Display() const {
    return NPlexa::CRect{0, 0, State()->DisplayYSize(), State()->DisplayXSize()};
  }

  // A shown control of that name in the current state's window, null for none.
  NPlexa::CDrawable* Find(const std::string& name) const { return Window().FindDrawable(name, 1); }
  // The drawable a click at the point reaches, null for none.
  NPlexa::CDrawable* Reaches(NPlexa::CPoint point) const { return Window().HitTest(point); }
  std::optional<NPlexa::CPoint> ClickPoint(const NPlexa::CDrawable& control) const {
    return play::ClickPoint(Window(), control, Display());
  }

  // The mouse moved to a point of the control that reaches it, pressed and let go there.
  ::testing::AssertionResult Click(const std::string& name, EButton button = LEFT) {
    const NPlexa::CDrawable* control = Find(name);
    if (!control) return ::testing::AssertionFailure() << "no shown control \"" << name << "\"";
    return Click(*control, button);
  }
  ::testing::AssertionResult Click(const NPlexa::CDrawable& control, EButton button = LEFT) {
    const std::optional<NPlexa::CPoint> point = ClickPoint(control);
    if (!point) {
      const NPlexa::CRect r = control.AbsRect();
      const NPlexa::CDrawable* over = Reaches(NPlexa::CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      return ::testing::AssertionFailure()
             << "no point of \"" << control.Name() << "\" (" << (control.IsVisible() ? "shown" : "hidden") << ", "
             << (control.IsEnabled() ? "enabled" : "disabled") << ") reaches it; its middle reaches \""
             << (over ? over->Name() : std::string("nothing")) << "\"";
    }
    ClickAt(*point, button);
    return ::testing::AssertionSuccess();
  }
  // A click at the point, whatever lies there.
  void ClickAt(NPlexa::CPoint point, EButton button = LEFT) {
    MoveTo(point);
    const bool left = button == LEFT;
    Post(left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, left ? win::MK_LBUTTON : win::MK_RBUTTON, point);
    Post(left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, point);
    PumpMessages();
  }
  // Two clicks of the left button at a point of the control, the second one as the window
  // reports a double click.
  ::testing::AssertionResult DoubleClick(const NPlexa::CDrawable& control) {
    const std::optional<NPlexa::CPoint> point = ClickPoint(control);
    if (!point) return ::testing::AssertionFailure() << "no point of \"" << control.Name() << "\" reaches it";
    MoveTo(*point);
    Post(win::WM_LBUTTONDOWN, win::MK_LBUTTON, *point);
    Post(win::WM_LBUTTONUP, 0, *point);
    Post(win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, *point);
    Post(win::WM_LBUTTONUP, 0, *point);
    PumpMessages();
    return ::testing::AssertionSuccess();
  }
  // Text typed: one character message each, as the window hears text input.
  void Type(const std::u16string& text) {
    for (char16_t c : text) win::PostMessageA(Hwnd(), win::WM_CHAR, win::WPARAM(c), 1);
    PumpMessages();
  }
  // The button pressed at `from`, the mouse moved to `to` in steps with it held, and let go.
  void Drag(NPlexa::CPoint from, NPlexa::CPoint to, EButton button = RIGHT, int steps = 8) {
    const bool left = button == LEFT;
    const win::WPARAM held = left ? win::MK_LBUTTON : win::MK_RBUTTON;
    MoveTo(from);
    Post(left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, held, from);
    for (int i = 1; i <= steps; ++i)
      Post(win::WM_MOUSEMOVE, held,
           NPlexa::CPoint{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    Post(left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, to);
    PumpMessages();
  }
  void MoveTo(NPlexa::CPoint point) {
    Post(win::WM_MOUSEMOVE, 0, point);
    PumpMessages();
  }
  // The pointer moved to the point as the system moves it: a drag that reads the pointer's
  // place follows it (the offscreen driver has no pointer to read, so its place is set).
  void MovePointer(NPlexa::CPoint point) {
    win::SetCursorPos(point.x, point.y);
    MoveTo(point);
  }
  // The left button pressed at the point and held there (ReleaseAt lets it go): an arrow that
  // repeats while held.
  void PressAt(NPlexa::CPoint point) {
    MoveTo(point);
    Post(win::WM_LBUTTONDOWN, win::MK_LBUTTON, point);
    PumpMessages();
  }
  // The button let go at the point: the end of a drag that a click began (a slider that
  // follows the mouse from its button's click).
  void ReleaseAt(NPlexa::CPoint point, EButton button = LEFT) {
    Post(button == LEFT ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, point);
    PumpMessages();
  }
  // The wheel turned over the point: a positive delta away from the player, 120 a notch.
  void Wheel(NPlexa::CPoint point, int delta) {
    MoveTo(point);
    Post(win::WM_MOUSEWHEEL, win::WPARAM(uint16_t(int16_t(delta))) << 16, point);
    PumpMessages();
  }
  // A key pressed and let go, as the window hears it.
  void Press(int virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
  }
  void KeyDown(int virtualKey) {
    win::PostMessageA(Hwnd(), win::WM_KEYDOWN, win::WPARAM(virtualKey), KeyData(virtualKey));
    PumpMessages();
  }
  void KeyUp(int virtualKey) {
    win::PostMessageA(Hwnd(), win::WM_KEYUP, win::WPARAM(virtualKey), KeyData(virtualKey) | win::LPARAM(0xC0000000u));
    PumpMessages();
  }

 private:
  win::HWND Hwnd() const { return m_server ? m_server->GetWindow() : nullptr; }
  static win::LPARAM KeyData(int virtualKey) {
    return 1 | win::LPARAM(win::ScancodeFromVirtualKey(virtualKey) & 0xFF) << 16;
  }
  void Post(win::UINT message, win::WPARAM keys, NPlexa::CPoint point) {
    win::PostMessageA(Hwnd(), message, keys, win::MAKELPARAM(point.x, point.y));
  }
  // The messages dispatched as the entry point's loop does; a quit message is left in the
  // queue for the test (TakeQuitMessage).
  static void PumpMessages() {
    win::MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
      if (msg.message == win::WM_QUIT) {
        win::PostQuitMessage(int(msg.wParam));
        return;
      }
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
    }
  }

  ISkarnelServer* m_server;
};

class CPlayedProgram {
 public:
  explicit CPlayedProgram(const std::string& folder) : home(folder) {
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    DestroyUserFiles();
    GiveEngineTheClock();
    win::SetTimeSource([this] { return now; });
    GetSynchronisation().SetClockSource([this] { return now; });
    // The interface's chance runs on from game to game (the town's walkers draw from it); a
    // played program starts it where a process of its own does.
    InterfaceRandom() = win::CRand();
  }
  ~CPlayedProgram() {
    // Nothing the game handed its receivers on the way was refused but by their own rules.
    for (const std::string& failure : refusals.Check()) ADD_FAILURE() << failure;
    Shutdown();
    GetSynchronisation().SetClockSource(nullptr);
    win::SetTimeSource({});
    NSkarnel::SetClockSource({});
    GetGameInfo().Reset();
    // The settings live in the process, as a player's do from one game to the next; the
    // program after this one starts from those this one found, as in a process of its own.
    GetOptions() = m_options;
    // So is the game's speed, which a new game keeps: the next program starts at the one found.
    GetSynchronisation().SetSpeed(m_speed);
    GetSynchronisation().SetFastTickLength(m_fastTickLength);
    DestroyUserFiles();
    for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
    // The program's allocator keeps a block whose guard words were overwritten, silently; after
    // a whole run none may be. (Under the sanitizers the list stays empty: they watch instead.)
    size_t damaged = 0;
    ForEachLiveBlock([&damaged](const MemBlockHeader& h) { damaged += !CheckGuards(&h); });
    if (damaged) ADD_FAILURE() << damaged << " live blocks with damaged guard words";
  }
  CPlayedProgram(const CPlayedProgram&) = delete;
  CPlayedProgram& operator=(const CPlayedProgram&) = delete;

  // The engine, the plug-ins, the window and the first state, as the entry point starts them
  // with the command line.
  ::testing::AssertionResult Start(const std::string& commandLine = "/novideo") {
    if (!StartEngine()) return ::testing::AssertionFailure() << "the engine does not start";
    m_bInitialised = true;
    NKestrand::ExecuteInitialization(m_Progress);
    app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
    server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
    if (!app || !server) return ::testing::AssertionFailure() << "no application or game-state server";
    if (!app->Create(nullptr)) return ::testing::AssertionFailure() << "no window: " << win::VideoError();
    StopEngine();
    app->Show();
    server->SelectClient(FirstGameState(commandLine));
    player = std::make_unique<CPlayHarness>(server);
    return ::testing::AssertionSuccess();
  }
  // The application shut down and the plug-ins ended, as the entry point ends them.
  void Shutdown() {
    if (!m_bInitialised) return;
    m_bInitialised = false;
    player.reset();
    if (app) app->Shutdown();
    NKestrand::ExecuteFinalization(m_Progress);
    app = nullptr;
    server = nullptr;
  }

  // The end a fault that reaches the entry point gives the program: the application is not
  // shut down in order, the plug-ins are ended all the same.
  void EndByFault() {
    app = nullptr;
    Shutdown();
  }

  // The clock set to a reading, earlier or later, as a machine's clock may be set: the engine's
  // frame pacing counts on from it afresh, as from the program's start.
  void SetClock(uint32_t at) {
    now = at;
    GiveEngineTheClock();
  }
  // Frames of `ms` on the test's clock (the engine's waits may add to them).
  void Frames(int n, uint32_t ms = kFrame) {
    for (int i = 0; i < n; ++i) {
      now += ms;
      server->Update();
    }
  }
  // Frames until the condition holds, at most `max`; whether it holds.
  bool Until(const std::function<bool()>& done, int max = 300, uint32_t ms = kFrame) {
    for (int i = 0; i < max && !done(); ++i) Frames(1, ms);
    return done();
  }
  // The same without drawing them: for waiting on the game (a battle run to its next box, a
  // game loading) where the test looks at no picture before frames of its own.
  bool UntilUndrawn(const std::function<bool()>& done, int max = 300, uint32_t ms = kFrame) {
    const CUndrawnFrames undrawn;
    return Until(done, max, ms);
  }

  SPicture Grab() const {
    SPicture p;
    NSkarnel::IGrabbedPicture* picture = g_pRenderer->GetPictureWriter()->Grab(0, "");
    if (!picture) return p;
    p.width = picture->Width();
    p.height = picture->Height();
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    picture->CopyPixels(p.pixels.data(), 4 * p.width);
    picture->Release();
    return p;
  }
  // The last frame as a PNG under CORVALA_SCREENSHOT_DIR, or in the test's folder.
  std::string Screenshot(const std::string& name) const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    const std::string path = dir && *dir ? std::string(dir) + "/" + name : (home / name).string();
    g_pRenderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, path.c_str());
    return path;
  }

  // Frames of 200 ms: the menu's movements and the game's ticks go by the clock, and every
  // frame draws the whole screen on the software renderer, so fewer, longer frames keep the
  // runs cheap under the sanitizers.
  static constexpr uint32_t kFrame = 200;
  CRefusalCheck refusals;  // every counter from 0 when the program starts
  TempTree home;
  uint32_t now = 1000;
  IApplication* app = nullptr;
  ISkarnelServer* server = nullptr;
  std::unique_ptr<CPlayHarness> player;

 private:
  void GiveEngineTheClock() {
    NSkarnel::SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
  }

  std::ostringstream m_Progress;
  bool m_bInitialised = false;
  const COptions m_options = GetOptions();
  const uint32_t m_speed = SpeedIndex(GetSynchronisation().GetTickLength());
  const uint32_t m_fastTickLength = GetSynchronisation().GetFastTickLength();
  static uint32_t SpeedIndex(uint32_t tickLength) {
    for (uint32_t i = 0; i < CSynchronisation::kSpeedCount; ++i)
      if (CSynchronisation::kSpeedTickLength[i] == tickLength) return i;
    return 0;
  }
};

}  // namespace play
