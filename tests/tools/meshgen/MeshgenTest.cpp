// The committed scenes and models are what meshgen writes, byte for byte, and every model reads
// back as the engine reads it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "skarnel/Mesh.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace {
const fs::path kScenes = SourceDir() / "data/scenes";
const fs::path kColliders = SourceDir() / "data/CV2ShipCollider";
const fs::path kClips = SourceDir() / "data/Fechtkampf/Animations";
}  // namespace

TEST(Meshgen, WritesTheCommittedScenesAgain) {
  TempTree tree("meshgen");
  const std::string command = "'" + BinaryPath("bin/meshgen") + "' '" + tree.Root().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> committed = FilesBelow(kScenes);
  ASSERT_EQ(FilesBelow(tree / "scenes"), committed);
  for (const std::string& name : committed) {
    EXPECT_TRUE(ReadWholeFile(tree / "scenes" / name) == ReadWholeFile(kScenes / name))
        << name << " differs from what the tool writes: run meshgen " << (kScenes.parent_path()).string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".mesh") == 0) {
      NSkarnel::CMesh mesh;
      std::string error;
      EXPECT_TRUE(mesh.Read(ReadWholeFile(kScenes / name), &error)) << name << ": " << error;
    }
  }
  // The sea battle's ship colliders: the list and one file per ship type.
  const std::vector<std::string> colliders = FilesBelow(kColliders);
  ASSERT_EQ(colliders.size(), 19u);
  ASSERT_EQ(FilesBelow(tree / "CV2ShipCollider"), colliders);
  for (const std::string& name : colliders)
    EXPECT_TRUE(ReadWholeFile(tree / "CV2ShipCollider" / name) == ReadWholeFile(kColliders / name))
        << name << " differs from what the tool writes: run meshgen " << (kColliders.parent_path()).string();
  // The sea battle's water and particle settings: every file the tool writes is committed as it
  // writes it (the main menu's own settings stand beside them).
  for (const char* folder : {"CV2Water", "CV2Particle"}) {
    const std::vector<std::string> written = FilesBelow(tree / folder);
    EXPECT_EQ(written.size(), std::string(folder) == "CV2Water" ? 2u : 19u) << folder;
    for (const std::string& name : written)
      EXPECT_TRUE(ReadWholeFile(tree / folder / name) == ReadWholeFile(SourceDir() / "data" / folder / name))
          << folder << "/" << name << " differs from what the tool writes: run meshgen " << (SourceDir() / "data").string();
  }
  // The duel's clips: the base clip and the 93 moves.
  const std::vector<std::string> clips = FilesBelow(kClips);
  ASSERT_EQ(clips.size(), 94u);
  ASSERT_EQ(FilesBelow(tree / "Fechtkampf/Animations"), clips);
  for (const std::string& name : clips)
    EXPECT_TRUE(ReadWholeFile(tree / "Fechtkampf/Animations" / name) == ReadWholeFile(kClips / name))
        << name << " differs from what the tool writes: run meshgen " << (kClips.parent_path().parent_path()).string();
}
