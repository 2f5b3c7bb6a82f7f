// The flag's cells from a picture, its columns from the archives and from the player's own
// folder, and the waving columns and their shadow drawn under the offscreen driver.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/Flag.h"
#include "InterfaceFixture.h"
#include "Simulation/GameInfo.h"
#include "skarnel/EngineTextureManager.h"
#include "support/BmpFile.h"
#include "support/TempTree.h"

namespace {
// A player's flag of one colour, a 24-bit BMP as the game writes it.
void WriteBmp(const std::string& path, int width, int height, uint32_t rgb) {
  std::ofstream(path, std::ios::binary) << Bmp24(width, height, [rgb](int, int) { return rgb; });
}
}  // namespace

TEST(FlagCells, RowsLoseCellsAtTheFlyEndAndCellsWithoutPixelsAreTransparent) {
  // Columns coloured by their x: each cell averages the columns it covers.
  std::vector<uint32_t> picture(128 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) picture[size_t(y) * 128 + size_t(x)] = uint32_t(x * 2) << 16 | 0x0000FFu;
  const std::vector<uint32_t> cells = CFlag::MakeCells(picture.data(), 128, 64);
  auto cell = [&](int row, int column) { return cells[size_t(row) * CFlag::kColumns + size_t(column)]; };
  // Rows 31 to 22 have 64 cells, 21 to 11 have 63, 10 to 0 have 62.
  for (int row : {31, 22}) EXPECT_NE(cell(row, 63), 0u) << row;
  for (int row : {21, 11}) {
    EXPECT_NE(cell(row, 62), 0u) << row;
    EXPECT_EQ(cell(row, 63), 0u) << row;
  }
  for (int row : {10, 0}) {
    EXPECT_NE(cell(row, 61), 0u) << row;
    EXPECT_EQ(cell(row, 62), 0u) << row;
  }
  // Row 31 over 63 steps: cell 1 covers columns 2 and 3 (red 4 and 6, average 5).
  EXPECT_EQ(cell(31, 1), 0xFF0500FFu);
  // The last cell of a row takes the last column alone.
  EXPECT_EQ(cell(31, 63), 0xFFFE00FFu);
  // A picture smaller than the grid: cells without pixels stay transparent.
  const uint32_t tiny[6] = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
  const std::vector<uint32_t> small = CFlag::MakeCells(tiny, 3, 2);
  int opaque = 0;
  for (uint32_t c : small) opaque += c != 0;
  EXPECT_GT(opaque, 0);
  EXPECT_LT(opaque, CFlag::kColumns * CFlag::kRows / 4);
  for (uint32_t c : small) EXPECT_TRUE(c == 0 || c == 0xFF102030u);
}

namespace {
// The player's own files below a folder of the test's.
class CUserFolderScope {
 public:
  explicit CUserFolderScope(const TempTree& tree) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
    ::setenv("XDG_DATA_HOME", (tree / "data").c_str(), 1);
    DestroyUserFiles();
  }
  ~CUserFolderScope() {
    DestroyUserFiles();
    if (m_old)
      ::setenv("XDG_DATA_HOME", m_old->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

 private:
  std::optional<std::string> m_old;
};

class FlagTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    flag = static_cast<CFlag*>(Load("CFlag Flag 100 100 64 40"));
    ASSERT_NE(flag, nullptr);
  }
  std::string TextureName(NSkarnel::TextureHandle t) {
    auto* textures = dynamic_cast<NSkarnel::CEngineTextureManager*>(engine->Textures());
    return textures && textures->Find(t) ? textures->Find(t)->name : "";
  }
  CFlag* flag = nullptr;
};
}  // namespace

TEST_F(FlagTest, FlagsComeFromTheArchivesAndThePlayersFromHisRunFolder) {
  const size_t before = engine->Textures()->TextureCount();
  ASSERT_TRUE(flag->LoadFlag("images\\interface\\piraten\\pirat07.yor"));
  EXPECT_EQ(engine->Textures()->TextureCount(), before + 128);
  EXPECT_EQ(TextureName(flag->ColumnTexture(5)), "flag_images\\interface\\piraten\\pirat07.yor__5");
  EXPECT_EQ(TextureName(flag->ShadowTexture(63)), "shadow_flag_images\\interface\\piraten\\pirat07.yor__63");
  EXPECT_FALSE(flag->LoadFlag("images/interface/no_such_flag.yor"));
  EXPECT_FALSE(flag->IsLoaded());
  EXPECT_EQ(engine->Textures()->TextureCount(), before);
  // The player's flag lives in the run folder of his own files, not in the archives.
  TempTree tree("user_flag");
  CUserFolderScope folders(tree);
  const std::string path = GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
  WriteBmp(path, 64, 32, 0x20C040);
  EXPECT_TRUE(flag->LoadFlag(CFlag::kUserFlag));
  EXPECT_EQ(flag->FlagName(), path);
  EXPECT_EQ(TextureName(flag->ColumnTexture(0)), "flag_" + path + "__0");
  flag->Unload();
  EXPECT_EQ(engine->Textures()->TextureCount(), before);
}

TEST_F(FlagTest, ColumnsWaveOnASineWithTheirShadow) {
  {
    TempTree tree("wave_flag");
    CUserFolderScope folders(tree);
    WriteBmp(GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile, 128, 64, 0x20C040);
    ASSERT_TRUE(flag->LoadFlag(CFlag::kUserFlag));
  }
  now = 700;
  auto shot = Draw();
  ASSERT_TRUE(shot);
  const int ox = 100, oy = 100 + (40 - 32) / 2;
  for (int i = 0; i < CFlag::kColumns; i += (i < 58 ? 7 : 1)) {
    const float along = float(i * i * 30) * 5.2910054e-05f;
    const double angle = double(along) - double(now) * double(0.0033333334f);
    const int dy = int(std::sin(angle) * i * 0.09375), k = i / 30, top = oy + k + dy, height = (16 - k) * 2;
    const double shade = double(int((std::cos(angle) + 1.0) * 50.0)) / 255.0;
    const uint32_t lit = uint32_t(0x20 * (1 - shade)) << 16 | uint32_t(0xC0 * (1 - shade)) << 8 | uint32_t(0x40 * (1 - shade));
    // Columns 62 and 63 lose their top cells: the fly end frays.
    const bool frayed = i >= 62;
    EXPECT_TRUE(ColourNear(shot->At(ox + i, top + 1), frayed ? 0xFF1B2A36 : lit, 8)) << i;
    EXPECT_TRUE(ColourNear(shot->At(ox + i, top + height - 2), lit, 8)) << i;
    EXPECT_TRUE(ColourNear(shot->At(ox + i, top - 1), 0xFF1B2A36, 8)) << i;
    EXPECT_TRUE(ColourNear(shot->At(ox + i, top + height), 0xFF1B2A36, 8)) << i;
  }
}
