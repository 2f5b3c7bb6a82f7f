// The interface's pictures and icon scripts in data/ are what the art tool draws: running it
// again gives the same bytes, and every icon of the table has its script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Frontend2D/Drawables/InterfaceIcons.h"
#include "plexa/AnimFile.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(InterfaceArt, TheToolDrawsTheCommittedFilesByteForByte) {
  TempTree tree("interface_art");
  const std::string command =
      "'" + BinaryPath("bin/gen_placeholder_art") + "' --interface '" + tree.Root().string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const fs::path data = SourceDir() / "data";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tree.Root())) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), tree.Root());
    EXPECT_EQ(Read(entry.path()), Read(data / rel))
        << rel << " differs from what the tool draws: run gen_placeholder_art --interface data";
    ++files;
  }
  // Icons, panels, display controls, map helpers, the sea chart's pictures and its markers, the
  // main menu's pictures, the questions' goods sheet with its 20 scripts and 20 artifacts, the
  // trade routes' warning, and the conversation window's 19 goods symbols with their screen
  // files, treasure map with its script, festival sizes, check box, nation buttons and map
  // markers; the convoy list's 18 ship-type scripts (the transfer cards' too), the top bar's
  // plank and the shipyard's eight symbols; the trade window's 19 large goods and 8 large cargo
  // pictures, its small goods and cargo sheets with their 19 and 8 scripts, the cards' two bars
  // and the production mark; the message book's quill and separator and the middle-sized goods
  // sheet with its 20 scripts; the town dialogs' two licence pies and four small flags with
  // their scripts and six in-text pictures with their screen files; the tavern's card sheet with
  // its 32 scripts, the stack of backs, the tabletop and the pictures of a game won and lost; the
  // chronicle's sheet of symbols with its 16 scripts; the build menu's sheet of buttons with its
  // 26 scripts; the duel's five backdrops, two spark sheets and pause sign; the control
  // interface's two head bars; the land battle's grave; the map panel's water and its 105
  // video clips; the town view's ten flame frames and its smoke; the harbour panels' two in-text
  // pictures with their screen files; the intro's three logo clips.
  EXPECT_EQ(files, 95 + 10 + 100 + 68 + 80 + 56 + 40 + 41 + 1 + 50 + 18 + 1 + 8 + 59 + 23 + 24 + 37 + 17 + 27 + 8 + 2 + 1 +
                       1 + 105 + 11 + 4 + 3);
}

TEST(InterfaceArt, EveryIconOfTheTableHasAScriptThatParses) {
  const fs::path scripts = SourceDir() / "data/scripts";
  for (int id = 0; id < INTERFACE_ICON_COUNT; ++id) {
    const std::string name = g_InterfaceIcons[id].name;
    std::string error;
    EXPECT_TRUE(NPlexa::CAnimFile::Parse(Read(scripts / (name + ".anim")), name, &error)) << id << " " << error;
  }
  EXPECT_EQ(g_InterfaceIcons[66].name, g_InterfaceIcons[33].name);
  EXPECT_EQ(g_InterfaceIcons[31].offset, (NPlexa::CPoint{1, 1}));
}
