// The program started without "/novideo", as a player starts it: the three logo clips play one
// after another over the whole window, picture by picture as their files hold them, and the
// start menu follows the last; a key or a click during the first logo goes straight to the
// start menu. With CORVALA_SCREENSHOT_DIR set, a logo's picture is written there as
// intro-logo.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "App/Intro.h"
#include "App/StartMenu.h"
#include "plexa/VideoSKS.h"
#include "support/BuildTree.h"
#include "support/PlayHarness.h"
#include "win/Keys.h"

namespace {
NPlexa::CVideoClip ShippedClip(const std::string& file) {
  std::ifstream in(SourcePath("data/" + file), std::ios::binary);
  NPlexa::CVideoClip clip;
  EXPECT_TRUE(clip.Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))) << file;
  return clip;
}

// Whether the window shows one of the clip's frames stretched over it: nearly every point of a
// grid over the picture has the colour of the frame's pixel there.
bool ShowsAFrameOf(const play::SPicture& picture, const NPlexa::CVideoClip& clip) {
  if (picture.width == 0 || clip.Empty()) return false;
  for (uint32_t f = 0; f < clip.FrameCount(); ++f) {
    int points = 0, alike = 0;
    for (int y = 12; y < picture.height; y += 24)
      for (int x = 12; x < picture.width; x += 24) {
        const uint32_t want = clip.Frame(f)[size_t(y * int(clip.Height()) / picture.height) * clip.Width() +
                                            size_t(x * int(clip.Width()) / picture.width)];
        const uint32_t got = picture.At(x, y);
        bool near = true;
        for (int shift : {0, 8, 16}) near = near && std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) <= 40;
        ++points;
        alike += near ? 1 : 0;
      }
    if (alike * 100 >= points * 95) return true;
  }
  return false;
}

bool InStartMenu(const play::CPlayedProgram& program) { return program.server->CurrentClient() == GetStartMenu(); }
}  // namespace

TEST(IntroProgram, PlaysTheThreeLogosOneAfterAnotherThenOpensTheStartMenu) {
  play::CPlayedProgram program("intro_program");
  ASSERT_TRUE(program.Start(""));
  program.Frames(1);
  ASSERT_EQ(program.server->CurrentClient(), GetIntro());
  // Each logo is seen in turn, and nothing else shows while the intro runs.
  for (const char* file : {"videos/kestrand.wmv", "videos/publisher.wmv", "videos/nvidia.wmv"}) {
    const NPlexa::CVideoClip clip = ShippedClip(file);
    ASSERT_TRUE(program.Until([&] { return ShowsAFrameOf(program.Grab(), clip); }, 30)) << file;
    const play::SPicture shown = program.Grab();
    EXPECT_GT(shown.Varied(), 300) << file << ": a picture, not a plain colour";
    if (std::string(file) == "videos/kestrand.wmv") {
      program.Frames(4);
      ASSERT_TRUE(ShowsAFrameOf(program.Grab(), clip));
      program.Screenshot("intro-logo.png");
    }
    EXPECT_EQ(program.server->CurrentClient(), GetIntro()) << file;
  }
  ASSERT_TRUE(program.Until([&] { return InStartMenu(program); }, 30));
}

TEST(IntroProgram, AKeyOrAClickDuringTheFirstLogoGoesStraightToTheStartMenu) {
  for (bool key : {true, false}) {
    SCOPED_TRACE(key ? "a key" : "a click");
    play::CPlayedProgram program("intro_skip");
    ASSERT_TRUE(program.Start(""));
    const NPlexa::CVideoClip first = ShippedClip("videos/kestrand.wmv");
    ASSERT_TRUE(program.Until([&] { return ShowsAFrameOf(program.Grab(), first); }, 10));
    if (key)
      program.player->Press(win::VK_SPACE);
    else
      program.player->ClickAt({512, 384});
    // The switch comes at the end of the next frame's update: no other logo shows before it.
    program.Frames(1);
    EXPECT_TRUE(InStartMenu(program));
    // The start menu is drawn again, its harbour behind it.
    program.Frames(1);
    EXPECT_FALSE(ShowsAFrameOf(program.Grab(), first));
    EXPECT_GT(program.Grab().Varied(), 300);
  }
}
