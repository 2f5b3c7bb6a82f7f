// The archives that `make run` packs hold every file the game names: a tile for every place of
// the sea chart, and for every font that the code, the screen files and the text tables name a
// definition whose face loads. (The town objects' variants: TownContentTest.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "Frontend2D/SeaChart/SeemapConfig.h"
#include "InterfaceFixture.h"
#include "archive/Archive.h"

namespace {
namespace fs = std::filesystem;

class ShippedContent : public InterfaceTest {
 protected:
  ARC_HANDLE Archive() const { return NPlexa::g_pArchiveMgr->ArchiveHandle(); }
  // The files of the archives whose names end in `ending`, with their bytes.
  template <class F>
  void ForEachFile(const std::string& ending, F f) const {
    std::set<std::string> names;
    void* cursor = arc_GetFirstFileStart(Archive());
    while (const char* name = arc_GetNextFileName(Archive(), cursor)) {
      const std::string n = name;
      if (n.size() > ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0) names.insert(n);
    }
    arc_GetFileNameEnd(Archive(), cursor);
    for (const std::string& name : names) {
      ARC_FILE file = arc_CreateFile(Archive(), name.c_str());
      ASSERT_NE(file, nullptr) << name;
      std::string bytes(size_t(arc_FileLength(file)), '\0');
      arc_Read(file, bytes.data(), int(bytes.size()));
      arc_ReleaseFile(file);
      f(name, bytes);
    }
  }
};

// Every match of the pattern's first group in the text, into `out` with where it was found.
void Collect(const std::string& text, const std::regex& pattern, const std::string& where,
             std::map<std::string, std::string>& out) {
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    out.emplace((*it)[1].str(), where);
}
}  // namespace

TEST_F(ShippedContent, EveryTileOfTheSeaChartIsPacked) {
  const SSeemapConfig chart = ReadSeemapConfig();
  const int columns = (chart.sizeX + 255) / 256, rows = (chart.sizeY + 255) / 256;
  EXPECT_EQ(columns, 19);
  EXPECT_EQ(rows, 15);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::string tile = chart.mapFolder + "map" + std::to_string(column) + "_" + std::to_string(row) + ".yor";
      EXPECT_TRUE(arc_Exists(Archive(), tile.c_str())) << tile;
    }
}

TEST_F(ShippedContent, EveryFontTheGameNamesIsDefinedAndItsFaceLoads) {
  std::map<std::string, std::string> fonts;  // name, where it is named
  // The code's fonts: the resource names and the interface's own names in its strings (the
  // "_TAG" names are keys of the text tables).
  const std::regex inCode(R"re("((?:fonts/[A-Za-z0-9_]+\.res)|(?:FONT_[A-Z0-9_]+))")re");
  for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / "src")) {
    if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Collect(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), inCode,
            fs::relative(entry.path(), SourceDir()).string(), fonts);
  }
  for (auto it = fonts.begin(); it != fonts.end();)
    it = it->first.size() > 4 && it->first.compare(it->first.size() - 4, 4, "_TAG") == 0 ? fonts.erase(it) : std::next(it);
  const size_t fromCode = fonts.size();
  EXPECT_GE(fromCode, 8u);
  // The screens' fonts and the text tables' font tags.
  ForEachFile(".screen", [&](const std::string& name, const std::string& text) {
    Collect(text, std::regex(R"re(font="?([A-Za-z0-9_/.]+))re"), name, fonts);
  });
  ForEachFile(".txt", [&](const std::string& name, const std::string& text) {
    Collect(text, std::regex(R"re(<f:([A-Za-z0-9_/.]+)>)re"), name, fonts);
  });
  EXPECT_GT(fonts.size(), fromCode);
  for (const auto& [font, where] : fonts) {
    EXPECT_TRUE(NPlexa::g_pFontMgr->IsDefined(font)) << font << ", named in " << where;
    EXPECT_NE(NPlexa::g_pFontMgr->GetFont(font), nullptr) << font << ", named in " << where;
  }
}
