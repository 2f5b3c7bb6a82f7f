// The video drawable and its clip files: a clip's header, frame table and frames are checked
// whole (any damage refuses the file), the frames follow the multimedia clock, the end signal
// comes after the last frame (each round while looping), pause holds the clock and stop drops
// the clip.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "plexa/ArchiveManager.h"
#include "plexa/RenderData.h"
#include "plexa/VideoSKS.h"
#include "support/TempTree.h"
#include "win/Time.h"
#include "yor/Yor.h"

using namespace NPlexa;

namespace {
// Little-endian: the low byte is written first.
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
// The low half is written first: 0x00010002 gives the bytes 02 00 01 00.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A PNG picture file of the size in one colour.
std::string Png(const std::filesystem::path& folder, int width, int height, uint32_t argb) {
  NYor::CImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.At(x, y) = argb;
  // Every call writes the same frame.png, then reads back its bytes.
  const std::filesystem::path path = folder / "frame.png";
  EXPECT_TRUE(NYor::SavePng(image, path.string()));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A clip is "CVID", then version, count, width and height as 16-bit numbers and the frame time as
// a 32-bit number, 16 bytes in all. Then comes one 4-byte size per frame, then the frames. The
// count is written as set, separately from the frames, so a case can give a count that does not
// match. With three frames, the sizes lie at bytes 16-19, 20-23 and 24-27.
struct SClip {
  uint32_t version = 1, count = 3, width = 8, height = 6, frameTime = 100;
  std::vector<std::string> frames;
  std::string Bytes() const {
    std::string out = "CVID";
    Put16(out, version);
    Put16(out, count);
    Put16(out, width);
    Put16(out, height);
    Put32(out, frameTime);
    for (const std::string& f : frames) Put32(out, uint32_t(f.size()));
    for (const std::string& f : frames) out += f;
    return out;
  }
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads the fixture's now, so each test sets the time itself.
    win::SetTimeSource([this] { return now; });
    for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) clip.frames.push_back(Png(data.Root(), 8, 6, colour));
    g_pArchiveMgr->SetDiscFolder(data.Root().string());
    g_pArchiveMgr->EnableDiscSearch(true);
  }
  void TearDown() override {
    g_pArchiveMgr->Reset();
    win::SetTimeSource({});
  }
  void Write(const char* name, const std::string& bytes) {
    std::filesystem::create_directories((data.Root() / name).parent_path());
    std::ofstream(data.Root() / name, std::ios::binary) << bytes;
  }
  // Moves the clock on by step and runs the video's per-frame step at the new time, with no device
  // to draw on.
  void Frame(CVideoSKS& video, uint32_t step) {
    now += step;
    CRenderData render(nullptr, nullptr, now, 0);
    video.OnBeginDraw(render);
  }

  TempTree data{"video"};
  SClip clip;
  uint32_t now = 50000;
};
}  // namespace

TEST_F(VideoTest, AClipIsReadWholeAndAnyDamageRefusesIt) {
  CVideoClip parsed;
  ASSERT_TRUE(parsed.Parse(clip.Bytes()));
  EXPECT_EQ(parsed.FrameCount(), 3u);
  EXPECT_EQ(parsed.Width(), 8u);
  EXPECT_EQ(parsed.Height(), 6u);
  EXPECT_EQ(parsed.FrameTime(), 100u);
  // Frame 1 is green, down to its last pixel, index 47.
  EXPECT_EQ(parsed.Frame(1)[8 * 6 - 1], 0xFF00FF00u);

  const std::string valid = clip.Bytes();
  const std::string otherSize = Png(data.Root(), 9, 6, 0xFFFFFFFFu);
  struct SCase {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty", [] { return std::string(); }},
      {"a short header", [&] { return valid.substr(0, 15); }},
      {"another magic", [&] { return "CVIX" + valid.substr(4); }},
      {"version 2", [&] { SClip c = clip; c.version = 2; return c.Bytes(); }},
      {"no frames", [&] { SClip c = clip; c.count = 0; c.frames.clear(); return c.Bytes(); }},
      {"1001 frames", [&] { SClip c = clip; c.count = 1001; return c.Bytes(); }},
      {"width 0", [&] { SClip c = clip; c.width = 0; return c.Bytes(); }},
      {"width 1025", [&] { SClip c = clip; c.width = 1025; return c.Bytes(); }},
      {"frame time 0", [&] { SClip c = clip; c.frameTime = 0; return c.Bytes(); }},
      {"frame time 10001", [&] { SClip c = clip; c.frameTime = 10001; return c.Bytes(); }},
      {"a frame table past the end", [&] { return valid.substr(0, 20); }},
      {"a frame past the end", [&] { return valid.substr(0, valid.size() - 1); }},
      {"a byte after the frames", [&] { return valid + '\0'; }},
      {"a frame of size 0", [&] { std::string b = valid; b[16] = b[17] = b[18] = b[19] = 0; return b; }},
      {"a frame of another size", [&] { SClip c = clip; c.frames[2] = otherSize; return c.Bytes(); }},
      {"a frame that is no picture", [&] { SClip c = clip; c.frames[1] = std::string(40, 'x'); return c.Bytes(); }},
      {"a frame size of 4 GB", [&] { std::string b = valid; b[24] = b[25] = b[26] = b[27] = '\xFF'; return b; }},
  };
  // Each damaged copy must be refused and leave the clip empty.
  for (const SCase& c : cases) {
    CVideoClip damaged;
    EXPECT_FALSE(damaged.Parse(c.bytes())) << c.what;
    EXPECT_TRUE(damaged.Empty()) << c.what;
  }
}

// At 100 ms a frame, 150 ms into the clip shows frame 1. The 1000 ms while paused do not count, so
// 100 ms more gives 250 ms and frame 2. At 300 ms the end comes once, with code 0; the video stops
// on its last frame and sends no second end.
TEST_F(VideoTest, FramesFollowTheClockAndTheEndComesAfterTheLastFrame) {
  Write("videos/clip.wmv", clip.Bytes());
  CVideoSKS video("MAP_Video");
  std::vector<int32_t> ends;
  video.SignalEnded.connect([&](int32_t code) { ends.push_back(code); });
  // A path written with a backslash is accepted.
  ASSERT_TRUE(video.SetVideo("videos\\clip.wmv"));
  video.Play(false);
  Frame(video, 0);
  EXPECT_EQ(video.CurrentFrame(), 0u);
  Frame(video, 150);
  EXPECT_EQ(video.CurrentFrame(), 1u);
  // Paused, the clock stands still for the video.
  video.Pause(true);
  Frame(video, 1000);
  EXPECT_EQ(video.CurrentFrame(), 1u);
  video.Pause(false);
  Frame(video, 100);
  EXPECT_EQ(video.CurrentFrame(), 2u);
  EXPECT_TRUE(ends.empty());
  // At 300 ms the last frame's time is over: one end, the last frame kept, no second end.
  Frame(video, 50);
  EXPECT_EQ(ends, std::vector<int32_t>{0});
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(video.CurrentFrame(), 2u);
  Frame(video, 500);
  EXPECT_EQ(ends.size(), 1u);

  // Looping: an end each round, playing on from where the clock stands.
  video.Play(true);
  Frame(video, 650);
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_TRUE(video.IsPlaying());
  EXPECT_EQ(video.CurrentFrame(), 0u);
  Frame(video, 100);
  EXPECT_EQ(video.CurrentFrame(), 1u);
  // Stop drops the clip, so later frames send no end and Play cannot start again.
  video.Stop();
  EXPECT_TRUE(video.Clip().Empty());
  Frame(video, 1000);
  EXPECT_EQ(ends.size(), 2u);
  video.Play(false);
  EXPECT_FALSE(video.IsPlaying());
}

TEST_F(VideoTest, AMissingOrDamagedFileGivesNoVideo) {
  // The first 30 bytes of a valid clip are refused like a missing file, and Play with no clip does
  // not start.
  Write("videos/damaged.wmv", clip.Bytes().substr(0, 30));
  CVideoSKS video("MAP_Video");
  EXPECT_FALSE(video.SetVideo("videos/missing.wmv"));
  EXPECT_FALSE(video.SetVideo("videos/damaged.wmv"));
  video.Play(true);
  EXPECT_FALSE(video.IsPlaying());
}
