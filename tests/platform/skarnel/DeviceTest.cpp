// The OpenGL device under SDL's offscreen driver: real drawing, read back through the picture
// writer.

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "skarnel/FrameDrawing.h"
#include "skarnel/Skarnel.h"
#include "support/TempTree.h"
#include "win/Window.h"

using namespace NSkarnel;

namespace {
constexpr float kFar = 1.0f;

win::HWND MakeWindow(int width, int height) {
  static bool registered = false;
  if (!registered) {
    win::WNDCLASSEXA cls;
    cls.lpfnWndProc = win::DefWindowProcA;
    cls.lpszClassName = "SkarnelTest";
    registered = win::RegisterClassExA(&cls) != 0;
  }
  return win::CreateWindowExA(0, "SkarnelTest", "test", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                              nullptr);
}

struct Picture {
  int width = 0, height = 0;
  SDL_Surface* surface = nullptr;
  ~Picture() { SDL_FreeSurface(surface); }
  // The colour at (x, y) as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    uint8_t r, g, b;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
};

// JPEG keeps a flat colour within a few steps per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
  for (int shift : {16, 8, 0}) {
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > 12)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

// What the window shows (its front buffer) at (x, y) from the top left, as 0xRRGGBB. The
// engine's context is current after it presented.
uint32_t WindowPixel(win::HWND window, int x, int y) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win::GetSDLWindow(window), &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_FRONT);
  uint32_t argb = 0;
  glReadPixels(x, h - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &argb);
  return argb & 0xFFFFFF;
}

class GLDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL unloads the GL driver with the last GL window, and LSan cannot name (nor suppress)
    // the driver's own leaks once it is gone: keep it loaded until the process ends.
    if (win::InitVideo()) SDL_GL_LoadLibrary(nullptr);
  }
  void SetUp() override {
    UseNullDevice(false);
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, &factory, &renderer, nullptr, nullptr, nullptr, &scene, nullptr, 1), 1);
    window = MakeWindow(160, 120);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    SetFramesDrawn(true);
    if (renderer) renderer->ReleaseDevice();
    ExitSkarnel();
    if (window) win::DestroyWindow(window);
  }

  bool Create(uint32_t width, uint32_t height) {
    params.width = width;
    params.height = height;
    params.window = window;
    return renderer->CreateDevice(1, window, &params, 128, 0, 0);
  }
  void ClearAll(uint32_t argb) { renderer->Clear(kClearTarget | kClearZBuffer, 0, nullptr, argb, &kFar, 0); }
  // A presented frame of 64 x 48: its top half red, its bottom half blue.
  void DrawTwoHalves() {
    renderer->BeginScene();
    ClearAll(0xFF2060C0);
    win::RECT top{0, 0, 64, 24};
    renderer->Clear(kClearTarget, 1, &top, 0xFFE04010, &kFar, 0);
    renderer->EndScene();
    renderer->Present(nullptr, nullptr, window);
  }
  Picture Saved() {
    Picture p;
    EXPECT_TRUE(renderer->GetPictureWriter()->Save(kPictureJpeg, 100, path.c_str()));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return p;
    p.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    p.width = p.surface->w;
    p.height = p.surface->h;
    return p;
  }

  IExceptionFactory* factory = nullptr;
  IRenderer* renderer = nullptr;
  IScene* scene = nullptr;
  win::HWND window = nullptr;
  PresentationParameters params;
  TempTree files{"skarnel"};
  std::string path = files / "frame.jpg";
};
}  // namespace

TEST_F(GLDevice, ClearedFrameSurvivesPresentAndSavesUpright) {
  ASSERT_TRUE(Create(64, 48));
  DrawTwoHalves();

  Picture p = Saved();
  ASSERT_EQ(p.width, 64);
  ASSERT_EQ(p.height, 48);
  EXPECT_TRUE(Near(p.At(32, 6), 0xE04010)) << "the first rows of the picture are the top of the frame";
  EXPECT_TRUE(Near(p.At(32, 40), 0x2060C0));
}

// The menu's still background: a picture of the last frame, opaque, top row first, copied
// into rows a pitch apart.
TEST_F(GLDevice, AGrabbedPictureIsTheLastFrame) {
  ASSERT_TRUE(Create(64, 48));
  DrawTwoHalves();
  EXPECT_EQ(renderer->GetPictureWriter()->Grab(1, ""), nullptr);
  IGrabbedPicture* picture = renderer->GetPictureWriter()->Grab(0, "");
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), 64);
  ASSERT_EQ(picture->Height(), 48);
  std::vector<uint32_t> pixels(66 * 48, 0);
  EXPECT_FALSE(picture->CopyPixels(pixels.data(), 4 * 63));
  ASSERT_TRUE(picture->CopyPixels(pixels.data(), 4 * 66));
  EXPECT_EQ(pixels[6 * 66 + 32], 0xFFE04010u);
  EXPECT_EQ(pixels[40 * 66 + 32], 0xFF2060C0u);
  EXPECT_EQ(pixels[40 * 66 + 65], 0u);  // the rest of a row is left alone
  picture->Release();
}

// A frame begun while frames are not drawn leaves the last drawn one in the back buffer; the
// next frame begun with drawing on is drawn whole again.
TEST_F(GLDevice, UndrawnFramesLeaveTheLastDrawnOne) {
  ASSERT_TRUE(Create(64, 48));
  DrawTwoHalves();
  const auto pixel = [&](int x, int y) {
    IGrabbedPicture* picture = renderer->GetPictureWriter()->Grab(0, "");
    std::vector<uint32_t> pixels(64 * 48, 0);
    EXPECT_TRUE(picture && picture->CopyPixels(pixels.data(), 4 * 64));
    if (picture) picture->Release();
    return pixels[size_t(y) * 64 + size_t(x)] & 0xFFFFFF;
  };
  const auto frame = [&](uint32_t argb) {
    renderer->BeginScene();
    ClearAll(argb);
    renderer->EndScene();
    renderer->Present(nullptr, nullptr, window);
  };
  SetFramesDrawn(false);
  EXPECT_FALSE(FramesDrawn());
  frame(0xFF20C040);
  EXPECT_EQ(pixel(32, 6), 0xE04010u);
  EXPECT_EQ(pixel(32, 40), 0x2060C0u);
  // Outside a frame the device works as ever: a new back buffer starts black.
  params.width = 32;
  params.height = 24;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  EXPECT_EQ(pixel(16, 3), 0u);
  SetFramesDrawn(true);
  frame(0xFF20C040);
  EXPECT_EQ(pixel(16, 3), 0x20C040u);
  EXPECT_EQ(pixel(16, 20), 0x20C040u);
}

TEST_F(GLDevice, ClearStaysInsideTheViewport) {
  ASSERT_TRUE(Create(64, 48));
  ClearAll(0xFF000000);
  Viewport v{32, 0, 32, 24, 0.0f, 1.0f};  // the top-right quarter
  renderer->SetViewport(v);
  Viewport read;
  renderer->GetViewport(&read);
  EXPECT_EQ(read.x, 32u);
  EXPECT_EQ(read.width, 32u);
  ClearAll(0xFF00FF00);
  // A rectangle reaching beyond the viewport clears only its part inside.
  win::RECT wide{0, 12, 64, 24};
  renderer->Clear(kClearTarget, 1, &wide, 0xFFFF0000, &kFar, 0);

  Picture p = Saved();
  struct Probe {
    int x, y;
    uint32_t rgb;
  } probes[] = {{48, 4, 0x00FF00}, {48, 20, 0xFF0000}, {16, 4, 0x000000}, {16, 20, 0x000000}, {48, 40, 0x000000}};
  for (const Probe& probe : probes) EXPECT_TRUE(Near(p.At(probe.x, probe.y), probe.rgb)) << probe.x << "," << probe.y;
}

TEST_F(GLDevice, ResetAppliesSizeModeAndFullViewport) {
  ASSERT_TRUE(Create(64, 48));
  renderer->SetViewport(Viewport{8, 8, 16, 16, 0.0f, 1.0f});

  params.width = 32;
  params.height = 24;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  Viewport v;
  renderer->GetViewport(&v);
  EXPECT_EQ(v.x, 0u);
  EXPECT_EQ(v.width, 32u);
  EXPECT_EQ(v.height, 24u);
  ClearAll(0xFFFFFFFF);
  Picture p = Saved();
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.height, 24);
  EXPECT_TRUE(Near(p.At(31, 23), 0xFFFFFF));

  // A size of 0 takes the window's client area and is written back.
  params.width = 0;
  params.height = 0;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  EXPECT_EQ(params.width, 160u);
  EXPECT_EQ(params.height, 120u);

  SDL_Window* sdl = win::GetSDLWindow(window);
  params.windowed = 0;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
  params.windowed = 1;
  ASSERT_TRUE(renderer->ResetDevice(&params));
  EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);

  // A back buffer that cannot be made fails and keeps the old one.
  params.width = 1u << 20;
  EXPECT_FALSE(renderer->ResetDevice(&params));
  EXPECT_EQ(Saved().width, 160);
}

TEST_F(GLDevice, PresentLetterboxesTheFrameIntoTheWindow) {
  // A square back buffer in a 160 x 120 window: bars of 20 pixels left and right.
  ASSERT_TRUE(Create(120, 120));
  ClearAll(0xFF0000FF);
  win::RECT top{0, 0, 120, 60};
  renderer->Clear(kClearTarget, 1, &top, 0xFFFF0000, &kFar, 0);
  renderer->Present(nullptr, nullptr, nullptr);
  struct Probe {
    int x, y;
    uint32_t rgb;
  } probes[] = {{5, 30, 0x000000}, {80, 30, 0xFF0000}, {80, 90, 0x0000FF}, {155, 90, 0x000000}};
  for (const Probe& p : probes) EXPECT_EQ(WindowPixel(window, p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(GLDevice, WindowPainterLivesWithTheDevice) {
  ASSERT_TRUE(Create(120, 120));
  SDL_Window* sdl = win::GetSDLWindow(window);
  auto mouseAt = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sdl);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    win::MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE))
      if (msg.message == win::WM_MOUSEMOVE)
        return win::POINT{win::GET_X_LPARAM(msg.lParam), win::GET_Y_LPARAM(msg.lParam)};
    return win::POINT{-1000, -1000};
  };
  // Mouse positions arrive in back-buffer pixels: the bar is 20 pixels wide.
  win::POINT p = mouseAt(80, 60);
  EXPECT_EQ(p.x, 60);
  EXPECT_EQ(p.y, 60);

  // The backdrop path: a bitmap stretched onto the window is drawn by the device. This one
  // has a red top row and a blue bottom row.
  SDL_Surface* rows = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect bottom{0, 1, 4, 1};
  SDL_FillRect(rows, nullptr, 0xFFFF0000);
  SDL_FillRect(rows, &bottom, 0xFF0000FF);
  std::string bmp = files / "rows.bmp";
  SDL_SaveBMP(rows, bmp.c_str());
  SDL_FreeSurface(rows);
  win::HBITMAP bitmap = win::LoadImageA(nullptr, bmp.c_str(), win::IMAGE_BITMAP, 0, 0, win::LR_LOADFROMFILE);
  ASSERT_NE(bitmap, nullptr);
  win::HDC windowDc = win::GetDC(window);
  win::HDC memDc = win::CreateCompatibleDC(windowDc);
  win::SelectObject(memDc, bitmap);
  EXPECT_TRUE(win::StretchBlt(windowDc, 0, 0, 160, 120, memDc, 0, 0, 4, 2, win::SRCCOPY));
  EXPECT_EQ(WindowPixel(window, 80, 20), 0xFF0000u);
  EXPECT_EQ(WindowPixel(window, 80, 100), 0x0000FFu);
  // A source part reaching beyond the bitmap is clipped to it: here the bottom row only.
  EXPECT_TRUE(win::StretchBlt(windowDc, 0, 0, 160, 120, memDc, 0, 1, 64, 64, win::SRCCOPY));
  EXPECT_EQ(WindowPixel(window, 80, 20), 0x0000FFu);

  renderer->ReleaseDevice();
  EXPECT_FALSE(win::StretchBlt(windowDc, 0, 0, 160, 120, memDc, 0, 0, 4, 2, win::SRCCOPY));
  p = mouseAt(80, 60);
  EXPECT_EQ(p.x, 80);
  win::DeleteObject(bitmap);
  win::DeleteDC(memDc);
  win::ReleaseDC(window, windowDc);
}

TEST_F(GLDevice, WindowDestroyedBeforeTheDeviceIsReleased) {
  ASSERT_TRUE(Create(64, 48));
  ASSERT_TRUE(win::DestroyWindow(window));
  // The device still draws into the hidden window until it lets go of it.
  ClearAll(0xFF0000FF);
  renderer->Present(nullptr, nullptr, nullptr);
  EXPECT_TRUE(Near(Saved().At(10, 10), 0x0000FF));
  renderer->ReleaseDevice();
  window = nullptr;
}

TEST_F(GLDevice, OperationsWithoutADeviceDoNothing) {
  Viewport v{1, 2, 3, 4, 0.0f, 1.0f};
  renderer->BeginScene();
  ClearAll(0xFFFFFFFF);
  renderer->EndScene();
  renderer->Present(nullptr, nullptr, nullptr);
  renderer->SetViewport(v);
  renderer->GetViewport(&v);
  EXPECT_EQ(v.width, 0u);
  EXPECT_FALSE(renderer->ResetDevice(&params));
  EXPECT_FALSE(renderer->GetPictureWriter()->Save(kPictureJpeg, 90, path.c_str()));
  params.window = nullptr;
  EXPECT_FALSE(renderer->CreateDevice(1, nullptr, &params, 128, 0, 0)) << "the drawing device needs a window";
}

TEST(GLDeviceAtExit, ProcessMayEndWithTheDeviceStillHeld) {
  // A host that ends after a crash report never calls ExitSkarnel.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (win::InitVideo()) SDL_GL_LoadLibrary(nullptr);
        IRenderer* renderer = nullptr;
        EnterSkarnel(0, 0, 1, 0, nullptr, &renderer, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        PresentationParameters params;
        params.window = MakeWindow(64, 48);
        std::exit(renderer->CreateDevice(1, params.window, &params, 128, 0, 0) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
