// Screen files and animation scripts: what they may say, the errors they get (file and line),
// and the trees the factory builds and copies from them.

#include <gtest/gtest.h>

#include "plexa/AnimFile.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "plexa/SkarnelClient.h"
#include "plexa/TextBoxEx.h"
#include "support/TempTree.h"

using namespace NPlexa;

namespace {
// The client is set as context before any tree is built and cleared after the archive manager is
// reset. SetUp writes a bare screen and a small animation into the temporary tree, and clearing
// both parse caches makes each test parse its files afresh.
class ScreenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CContextObject::SetContext(&client);
    data.Write("scripts/BARE_800x600.screen", "CScreen BARE 0 0 10 10\n");
    data.Write("scripts/ok.anim", "image images/x.png\nframe 0 0 8 8\n");
    g_pArchiveMgr->SetDiscFolder(data.Root().string());
    g_pArchiveMgr->EnableDiscSearch(true);
    CPlexaFile::ClearCache();
    CAnimFile::ClearCache();
  }
  void TearDown() override {
    g_pArchiveMgr->Reset();
    CContextObject::SetContext(nullptr);
  }
  // The tree of a text, or nullptr with the error in `error`.
  CDrawable* Build(const std::string& text, std::string* error = nullptr) {
    CPlexaFile file;
    // Only text that parses is handed to the factory; a null parent makes the tree a root.
    CDrawable* d = file.Parse(text, "test.screen") ? g_pDrawableFab->CreateFromFile(nullptr, file) : nullptr;
    // The error text is copied whether or not the build succeeded.
    if (error) *error = file.LastError();
    // Create runs only on a tree that was built.
    if (d) d->Create();
    return d;
  }
  TempTree data{"screens"};
  CW32SkarnelClient client;
};
}  // namespace

TEST_F(ScreenFileTest, WrongFilesNameTheirFileAndLine) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "test.screen:0: the file holds no drawable"},
      {"CScreen A 0 0 10\n", "test.screen:1: expected: class name left top width height"},
      {"CScreen A 0 0 10 10\n\tCNoSuchClass B 0 0 5 5\n", "test.screen:2: unknown class 'CNoSuchClass'"},
      {"CScreen A 0 0 10 10\n   CDrawable B 0 0 5 5\n", "test.screen:2: an odd number of blanks"},
      {"CScreen A 0 0 10 10\n\t\tCDrawable B 0 0 5 5\n", "test.screen:2: indented deeper than one level"},
      {"CScreen A 0 0 10 10\nCScreen B 0 0 10 10\n", "test.screen:2: a screen file has one drawable"},
      {"CScreen A 0 0 10 10 text=\"open\n", "test.screen:1: a quote is not closed"},
      {"CScreen A 0 x 10 10\n", "test.screen:1: 'x' is not a whole number"},
      {"CScreen A 0 0 99999 10\n", "test.screen:1: the size must lie between 0 and 16384"},
      {"CScreen A 0 0 10 10 color=1 color=2\n", "test.screen:1: the property 'color' is given twice"},
      {"CScreen A 0 0 10 10\n\t# note\n\tCDrawable B 0 0 5 5 colour=0xFF000000\n",
       "test.screen:3: 'CDrawable' has no property 'colour'"},
      {"CScreen A 0 0 10 10\n\tCTextBox B 0 0 5 5 align=middle\n", "test.screen:2: align takes left, center or right"},
      {"CScreen A 0 0 10 10 color=red\n", "test.screen:1: the property color needs a colour"},
      {"CScreen A 0 0 10 10\n\tCStatic B 0 0 5 5 anim=scripts/none.anim\n",
       "test.screen:2: the animation 'scripts/none.anim' does not load"},
  };
  // Every case must be refused. Only the start of the error is compared, so the message may add
  // detail after the expected text.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Build(c.text, &error), nullptr) << c.text;
    EXPECT_EQ(error.compare(0, std::string(c.error).size(), c.error), 0) << error << " / " << c.error;
  }
  std::string error;
  // Adds kMaxDepth levels below the screen, each indented one tab deeper than the last; level 3,
  // for example, is "\t\t\tCDrawable D3 0 0 1 1".
  std::string deep = "CScreen A 0 0 10 10\n";
  for (int level = 1; level <= CPlexaFile::kMaxDepth; ++level)
    deep += std::string(size_t(level), '\t') + "CDrawable D" + std::to_string(level) + " 0 0 1 1\n";
  EXPECT_EQ(Build(deep, &error), nullptr);
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
  // After all these refusals the window manager knows no drawable, so a failed build removes
  // whatever it had already made.
  EXPECT_EQ(client.GetWindowManager().KnownCount(), 0u);  // nothing half-built stays
}

TEST_F(ScreenFileTest, TreesAreBuiltWithTheirPropertiesAndCopiedWithPrefixes) {
  // Indenting by two blanks per level is accepted as well as tabs, and a line starting with # is
  // skipped.
  CDrawable* screen = Build(
      "# a comment\n"
      "CScreen ROOT 10 20 300 200\n"
      "  CDrawable Panel 5 5 100 50 color=#102030 hidden\n"
      "    CTextBoxEx Text 0 0 100 50 text=\"Two words\" font=FONT_DEFAULT\n"
      "  CButton Button 0 60 80 20 caption=\"Sail on\" toggle\n");
  ASSERT_NE(screen, nullptr);
  auto& wm = client.GetWindowManager();
  CDrawable* panel = wm.FindDrawable("Panel");
  ASSERT_NE(panel, nullptr);
  // A colour written as #102030 is given full alpha: 0xFF102030.
  EXPECT_EQ(panel->FillColor(), 0xFF102030u);
  EXPECT_FALSE(panel->IsVisible());
  // The absolute position adds the parent's: left 10 + 5 and top 20 + 5.
  EXPECT_EQ(panel->AbsPos(), (CPoint{15, 25}));
  auto* text = static_cast<CTextBoxEx*>(wm.FindDrawable("Text"));
  EXPECT_EQ(text->Text(), u"Two words");
  EXPECT_GT(text->Children().size(), 0u);  // laid out into pieces
  // The copy's root is named by the prefix alone, and every drawable below it by the prefix plus
  // its own name.
  CDrawable* copy = g_pDrawableFab->CreateTypeCopy("CScreen", "Copy_", nullptr, screen);
  ASSERT_NE(copy, nullptr);
  copy->Create();
  EXPECT_EQ(copy->Name(), "Copy_");
  auto* copiedText = static_cast<CTextBoxEx*>(wm.FindDrawable("Copy_Text"));
  ASSERT_NE(copiedText, nullptr);
  EXPECT_EQ(copiedText->ParentDrawable(), wm.FindDrawable("Copy_Panel"));
  EXPECT_EQ(copiedText->Text(), u"Two words");
  // The copy has as many pieces as the original, since the copy's text is laid out again.
  EXPECT_EQ(copiedText->Children().size(), text->Children().size());  // pieces laid out anew, not copied
  EXPECT_FALSE(wm.FindDrawable("Copy_Panel")->IsVisible());
  // A bare name is looked up among the scripts.
  CDrawable* bare = g_pDrawableFab->CreateType(nullptr, "BARE_800x600.screen");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Name(), "BARE");
  // This tree was never given Create and is deleted directly.
  delete bare;
  screen->Destroy();
  copy->Destroy();
  // Destroying the copy also drops its drawables from the window manager.
  EXPECT_EQ(wm.FindDrawable("Copy_Text"), nullptr);
}

TEST_F(ScreenFileTest, AnimationScriptsAreCheckedLineByLine) {
  struct {
    const char* text;
    const char* error;  // empty: it loads
  } cases[] = {
      {"image a.png\nframe 0 0 8 8\n", ""},
      {"image a.png\ndelay 50\nmode pingpong\ngrid 0 0 8 8 4 2\nstart\n", ""},
      {"frame 0 0 8 8\n", "t.anim:1: no image named"},
      {"image a.png\n", "t.anim:1: no frames"},
      {"image a.png\nframe 0 0 0 8\n", "t.anim:2: the frame's part does not lie inside a picture"},
      {"image a.png\nframe 0 0 8 8 1\n", "t.anim:2: frame takes x y width height"},
      {"image a.png\ngrid 8000 0 100 8 4\n", "t.anim:2: the grid does not lie inside a picture"},
      {"image a.png\ngrid 0 0 8 8 2000\n", "t.anim:2: the grid does not lie inside a picture"},
      {"image a.png\nmode sideways\nframe 0 0 8 8\n", "t.anim:2: mode takes loop, once or pingpong"},
      {"image a.png\nwobble\n", "t.anim:2: unknown statement 'wobble'"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto data = CAnimFile::Parse(c.text, "t.anim", &error);
    // An empty expected error means the text must load.
    if (!*c.error) {
      EXPECT_NE(data, nullptr) << c.text;
      continue;
    }
    EXPECT_EQ(data, nullptr) << c.text;
    EXPECT_EQ(error.compare(0, std::string(c.error).size(), c.error), 0) << error;
  }
  // The grid makes 4 frames of 8 x 8, two to a row: frame 3 is in column 1, row 1, at (8, 8). It
  // takes the 50 ms delay, and the clip's size is one frame's size.
  auto grid = CAnimFile::Parse("image a.png\ndelay 50\ngrid 0 0 8 8 4 2\n", "t.anim");
  ASSERT_EQ(grid->frames.size(), 4u);
  EXPECT_EQ(grid->frames[3].source, CRect::At(8, 8, 8, 8));
  EXPECT_EQ(grid->frames[3].duration, 50u);
  EXPECT_EQ(grid->size, (CPoint{8, 8}));
}
