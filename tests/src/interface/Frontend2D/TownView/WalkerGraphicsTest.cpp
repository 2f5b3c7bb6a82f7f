// The ".lcr" reader: the header, the images a version names, the frame rectangles, the refusal
// of files that do not hold together, and mutated files that never crash it.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/TownView/Walkers/WalkerGraphics.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "win/Rand.h"

namespace {
// A layout for Build to write: the defaults give a version 6 file of walker type 8 with eight
// directions at 10 frames a second, two animations, a shadow and two frames a direction. Each test
// changes only the fields it needs.
struct SLcrLayout {
  uint8_t version = 6;
  int32_t type = 8;
  uint32_t directions = 8;
  uint32_t fps = 10;
  // Written as is after the flag byte; type 8 reads {1, 0} but refuses {2, 0, 0}, and type 14
  // refuses {1, 0}.
  std::vector<int32_t> classBlock = {1, 0};
  // Each animation is {first frame, last frame, code}, so FindAnimation(3) returns the one
  // starting at frame 4.
  std::vector<std::array<int32_t, 3>> animations = {{0, 3, 2}, {4, 5, 3}};
  std::string shadow = "lcr/s.yor";
  std::string overlay;
  bool subRects = false;
  uint32_t frames = 2;
  // Left, top, right and bottom, both ends included: 41 - 10 + 1 gives a width of 32, and 67 - 20
  // + 1 a height of 48.
  std::array<int32_t, 4> rect = {10, 20, 41, 67};
  // The frame's ground point; offsets are the rectangle's corner minus this point, so 10 - 25 =
  // -15 and 20 - 70 = -50.
  std::array<int32_t, 2> anchor = {25, 70};
  std::string figure = "lcr/f.yor";
  int32_t extraBlocks = 0;
};

// Little-endian byte writer: I32 puts the low byte first, so 7 becomes 07 00 00 00.
class CBytes {
 public:
  void U8(uint8_t v) { b.push_back(v); }
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  }
  // An empty name is a single length of 0. Otherwise the length counts the closing NUL:
  // "lcr/s.yor" is written as 10, its nine characters, then 0.
  void Name(const std::string& name) {
    if (name.empty()) return I32(0);
    I32(int32_t(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
  }
  std::vector<uint8_t> b;
};

// Fields follow the reader's order: header, subrect flag, class block, animations, image names,
// per-direction frames, figure name, extra blocks. Offsets quoted in the refusal test depend on
// this order and on the default lengths.
std::vector<uint8_t> Build(const SLcrLayout& s) {
  CBytes o;
  // The second byte is the version. The refusal test sets the first byte to 1 and expects it
  // refused.
  o.U8(0), o.U8(s.version), o.U8(0), o.U8(0);
  // The third and fourth values come back as set.spare (7) and set.speed (500).
  o.I32(s.type), o.I32(0), o.I32(7), o.I32(500), o.I32(int32_t(s.directions)), o.I32(int32_t(s.fps));
  o.U8(s.subRects ? 1 : 0);
  for (int32_t v : s.classBlock) o.I32(v);
  o.I32(int32_t(s.animations.size()));
  for (const auto& a : s.animations)
    for (int32_t v : a) o.I32(v);
  o.Name(s.shadow);
  // Version 7 always has this field, even when the overlay is empty and it holds only a length of
  // 0.
  if (s.version == 7) o.Name(s.overlay);
  for (uint32_t d = 0; d < s.directions; ++d) {
    o.I32(int32_t(s.frames));
    for (uint32_t j = 0; j < s.frames; ++j) {
      o.I32(s.anchor[0]), o.I32(s.anchor[1]);
      // Each frame's shadow rectangle is written only when a shadow is named; its point lies 7
      // left of the anchor, which gives an offsetX of -7.
      if (!s.shadow.empty())
        for (int32_t v : {0, 0, 14, 5, s.anchor[0] - 7, s.anchor[1] - 2}) o.I32(v);
      if (s.version == 7 && !s.overlay.empty())
        for (int32_t v : {s.rect[0], s.rect[1], 32, 48, s.rect[0], s.rect[1]}) o.I32(v);
      if (s.subRects) {
        o.I32(2);
        for (int32_t v : {10, 20, 10, 48, 20, 20, 22, 48}) o.I32(v);
      }
      for (int32_t v : s.rect) o.I32(v);
    }
  }
  // The figure is named after all the frames, so its image is asked for last.
  o.Name(s.figure);
  o.I32(s.extraBlocks);
  for (int32_t i = 0; i < s.extraBlocks; ++i) {
    // int, e1 ints, int, int, e2 x 16 bytes, e3 and e3 + 4 bytes.
    for (int32_t v : {0, 1, 9, 0, 0, 1, 1, 2, 3, 4, 2}) o.I32(v);
    for (int k = 0; k < 6; ++k) o.U8(0);
  }
  return o.b;
}

// Names the images it is asked for; the figure "lcr/missing.yor" does not load.
struct SImages {
  std::vector<std::string> asked;
  // Every name is recorded in the order asked, and the slot is always left at 0. That is why the
  // tests check HasImage and the names, never a texture handle.
  LcrTextureLoader Loader() {
    return [this](const std::string& name, NSkarnel::TextureHandle& slot) {
      asked.push_back(name);
      slot = 0;
      return name != "lcr/missing.yor";
    };
  }
};

// Walker type 8 unless a case gives another. The reader's result and refusal flag are returned
// unchanged.
bool Parse(const std::vector<uint8_t>& bytes, CWalkerGraphics& set, SImages& images, uint8_t type = 8,
           bool* refused = nullptr) {
  std::unique_ptr<CWalker> loader(CreateWalker(type));
  loader->setIndex = 250;  // no class record: the test's sets stay out of the class lists
  return ParseLcr(bytes.data(), bytes.size(), *loader, set, images.Loader(), refused);
}
}  // namespace

TEST(WalkerGraphics, ReadsTheHeaderFramesAndImagesOfBothVersions) {
  SLcrLayout layout;
  CWalkerGraphics set;
  SImages images;
  ASSERT_TRUE(Parse(Build(layout), set, images));
  EXPECT_EQ(set.type, 8);
  EXPECT_EQ(set.spare, 7);
  EXPECT_EQ(set.speed, 500u);
  EXPECT_EQ(set.sequences, 8u);
  // 1000 ms / 10 frames a second.
  EXPECT_EQ(set.frameTime, 100u);
  ASSERT_EQ(set.animations.size(), 2u);
  EXPECT_EQ(set.FindAnimation(3)->first, 4);
  EXPECT_EQ(images.asked, (std::vector<std::string>{"lcr/s.yor", "lcr/f.yor"}));
  EXPECT_TRUE(set.HasImage(CWalkerGraphics::kShadow));
  EXPECT_FALSE(set.HasImage(CWalkerGraphics::kOverlay)) << "version 6 has no overlay field";
  // The main rectangle (10, 20)-(41, 67) with its anchor at (25, 70).
  const SLcrFrame* f = set.Frame(CWalkerGraphics::kFigure, 7, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->sx, 10);
  EXPECT_EQ(f->sy, 20);
  EXPECT_EQ(f->w, 32);
  EXPECT_EQ(f->h, 48);
  EXPECT_EQ(f->offsetX, -15);
  EXPECT_EQ(f->offsetY, -50);
  EXPECT_EQ(set.Frame(CWalkerGraphics::kShadow, 0, 0)->offsetX, -7);

  // Version 7 always has the overlay's field: 0 names none, a name gives the third image.
  layout.version = 7;
  images.asked.clear();
  ASSERT_TRUE(Parse(Build(layout), set, images));
  EXPECT_FALSE(set.HasImage(CWalkerGraphics::kOverlay));
  layout.overlay = "lcr/o.yor";
  layout.subRects = true;
  images.asked.clear();
  ASSERT_TRUE(Parse(Build(layout), set, images));
  EXPECT_EQ(images.asked, (std::vector<std::string>{"lcr/s.yor", "lcr/o.yor", "lcr/f.yor"}));
  ASSERT_TRUE(set.HasImage(CWalkerGraphics::kOverlay));
  EXPECT_EQ(set.Frame(CWalkerGraphics::kOverlay, 3, 0)->offsetY, -50);
  EXPECT_EQ(set.largestSubRects, 2u);
  EXPECT_EQ(set.subRects[0][0].anchorIndex, 1u) << "the last rectangle over the anchor's x";
}

TEST(WalkerGraphics, FrameTimeOfTheFrameRate) {
  // The frame time is 1000 / fps, at least 1: 12 gives 83, while 0, 1000 and 1500 all give 1.
  for (const auto& [fps, ms] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1500, 1}, {12, 83}, {1000, 1}}) {
    SLcrLayout layout;
    layout.fps = fps;
    CWalkerGraphics set;
    SImages images;
    ASSERT_TRUE(Parse(Build(layout), set, images));
    EXPECT_EQ(set.frameTime, ms) << fps << " frames a second";
  }
}

TEST(WalkerGraphics, AMissingFigureFailsTheLoadButKeepsTheSet) {
  SLcrLayout layout;
  layout.figure = "lcr/missing.yor";
  CWalkerGraphics set;
  SImages images;
  bool refused = true;
  // A figure that will not load fails the load, but the file was read in full, so it is not
  // refused and the set keeps its eight sequences.
  EXPECT_FALSE(Parse(Build(layout), set, images, 8, &refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(set.sequences, 8u);
  // A missing shadow does not fail it.
  layout = SLcrLayout();
  layout.shadow = "lcr/missing.yor";
  // Only the figure is required; a shadow that does not load still loads the set.
  EXPECT_TRUE(Parse(Build(layout), set, images));
}

TEST(WalkerGraphics, RefusesFilesThatDoNotHoldTogether) {
  using SpecChange = std::function<void(SLcrLayout&)>;
  using ByteChange = std::function<void(std::vector<uint8_t>&)>;
  // A case changes either the layout before Build or the bytes after it.
  struct SCase {
    const char* what;
    SpecChange layout;
    ByteChange bytes;
    uint8_t type = 8;
  };
  // Offsets in the built file: the class block at 29, the animation count at 37, the shadow
  // name's NUL at 78.
  const std::vector<SCase> cases = {
      {"first byte", {}, [](std::vector<uint8_t>& b) { b[0] = 1; }},
      {"version 5", [](SLcrLayout& s) { s.version = 5; }, {}},
      {"no directions", [](SLcrLayout& s) { s.directions = 0; }, {}},
      {"three directions", [](SLcrLayout& s) { s.directions = 3; }, {}},
      {"128 directions", [](SLcrLayout& s) { s.directions = 128; }, {}},
      {"a class block of two", [](SLcrLayout& s) { s.classBlock = {2, 0, 0}; }, {}},
      {"a bird's block of one", [](SLcrLayout& s) { s.type = 14; }, {}, 14},
      {"an inverted rectangle", [](SLcrLayout& s) { s.rect = {41, 20, 10, 67}; }, {}},
      {"a rectangle beyond 16 bits", [](SLcrLayout& s) { s.rect = {10, 20, 70000, 67}; }, {}},
      {"no figure name", [](SLcrLayout& s) { s.figure.clear(); }, {}},
      {"more animations than bytes", {}, [](std::vector<uint8_t>& b) { b[38] = 0xFF, b[39] = 0xFF; }},
      {"a name without its end", {}, [](std::vector<uint8_t>& b) { b[78] = 'x'; }},
      {"cut short", {}, [](std::vector<uint8_t>& b) { b.erase(b.end() - 3, b.end()); }},
      {"more extra blocks than bytes", {}, [](std::vector<uint8_t>& b) { b[b.size() - 2] = 0xFF; }},
  };
  // A fresh layout, set and image log for each case, so no case sees another's changes.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SLcrLayout layout;
    if (c.layout) c.layout(layout);
    std::vector<uint8_t> bytes = Build(layout);
    if (c.bytes) c.bytes(bytes);
    CWalkerGraphics set;
    SImages images;
    bool refused = false;
    EXPECT_FALSE(Parse(bytes, set, images, c.type, &refused));
    EXPECT_TRUE(refused);
    // A refused file leaves the set empty, unlike the missing figure above.
    EXPECT_EQ(set.sequences, 0u) << "nothing kept";
    EXPECT_TRUE(set.frameCounts.empty());
  }
  // Extra blocks that fit are passed over.
  SLcrLayout layout;
  // Two blocks of 11 ints and 6 bytes each, their sizes consistent, must be skipped so the load
  // succeeds.
  layout.extraBlocks = 2;
  CWalkerGraphics set;
  SImages images;
  EXPECT_TRUE(Parse(Build(layout), set, images));
}

TEST(WalkerGraphics, MutatedFilesNeverCrashTheReader) {
  SLcrLayout layout;
  layout.version = 7;
  layout.overlay = "lcr/o.yor";
  layout.subRects = true;
  layout.extraBlocks = 1;
  const std::vector<uint8_t> good = Build(layout);
  // A fixed seed makes the 4000 mutations the same on every run, so any failure repeats.
  win::CRand rand(1234);
  int loaded = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int changes = 1 + rand.Next() % 4;
    for (int i = 0; i < changes; ++i) {
      // Each change overwrites a byte, flips one bit, or cuts the file at a random point.
      const size_t at = size_t(rand.Next()) % bytes.size();
      switch (rand.Next() % 3) {
        case 0: bytes[at] = uint8_t(rand.Next()); break;
        case 1: bytes[at] ^= uint8_t(1 << (rand.Next() % 8)); break;
        default: bytes.erase(bytes.begin() + long(at), bytes.end()); break;
      }
      // Cutting at 0 empties the file; stopping here keeps the next index from taking a remainder
      // of zero.
      if (bytes.empty()) break;
    }
    CWalkerGraphics set;
    SImages images;
    // A failed load may still leave a partly filled set, so the check below runs either way.
    if (Parse(bytes, set, images)) ++loaded;
    // What loads holds together: every frame list as long as its count.
    for (uint32_t d = 0; d < set.sequences; ++d)
      ASSERT_EQ(set.frames[CWalkerGraphics::kFigure][d].size(), set.FrameCount(d));
  }
  // Some mutations must still load (for instance a flipped bit inside a frame's anchor), and some
  // must be refused.
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, 4000);
}

TEST(WalkerGraphics, TheFactoryMakesTheClassOfEachType) {
  for (int type = 0; type < 256; ++type) {
    std::unique_ptr<CWalker> walker(CreateWalker(uint8_t(type)));
    // The factory knows types 2 to 9 and 11 to 39; 0, 1, 10 and 40 to 255 give no walker.
    const bool known = (type >= 2 && type <= 9) || (type >= 11 && type <= 39);
    EXPECT_EQ(walker != nullptr, known) << type;
    if (walker) {
      EXPECT_EQ(walker->GetType(), type);
    }
    // A class list exists for exactly the types the factory makes.
    EXPECT_EQ(WalkerClassList(uint32_t(type)) != nullptr, known) << type;
  }
}
