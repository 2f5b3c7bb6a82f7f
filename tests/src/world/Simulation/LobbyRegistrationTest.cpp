/*
 * Checks that registering the lobby application writes one registry entry, in a fixed key order,
 * into the settings file under XDG_CONFIG_HOME, taking the current working directory as its
 * folder. It also checks that a settings location which cannot be created is skipped without
 * throwing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Simulation/LobbyRegistration.h"
#include "support/TempTree.h"
#include "win/Registry.h"

namespace {
// Reads the whole registry file as one string. A file that cannot be opened gives an empty string,
// so the search below fails and prints nothing.
std::string FileText() {
  std::ifstream f(win::RegistryFile());
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

TEST(LobbyRegistration, WritesTheEntryInOrder) {
  TempTree tree("lobby");
  ::setenv("XDG_CONFIG_HOME", (tree / "config").c_str(), 1);
  const auto home = std::filesystem::current_path();
  // A folder that does not fit into 260 characters is written as an empty text.
  const std::string deep = (tree / std::string(120, 'd') / std::string(120, 'e') / std::string(40, 'f')).string();
  std::filesystem::create_directories(deep);
  for (const std::string& folder : {(tree / "game").string(), deep}) {
    std::filesystem::create_directories(folder);
    // The registration reads the working directory, so the test changes into the folder for the
    // call and returns home afterwards.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    RegisterLobbyApplication();
    ASSERT_EQ(::chdir(home.c_str()), 0);

    // A folder path of 260 characters or more is expected as an empty value. The deep folder adds
    // 280 characters and three separators to the tree path, so it is always too long.
    const std::string shown = folder.size() < 260 ? folder : "";
    const std::string expected = std::string("[HKEY_CURRENT_USER\\") + LOBBY_APPLICATION_KEY +
                                 "]\n"
                                 "\"ApplicationName\"=\"Corvala\"\n"
                                 "\"CommandLine\"=\"\"\n"
                                 "\"CurrentDirectory\"=\"" + shown + "\"\n"
                                 "\"Description\"=\"Corvala Lobby\"\n"
                                 "\"ExecutablePath\"=\"" + shown + "\"\n"
                                 "\"LauncherFilename\"=\"Corvala2.exe\"\n"
                                 "\"LauncherPath\"=\"" + shown + "\"\n"
                                 "\"GUID\"=\"" + LOBBY_APPLICATION_GUID + "\"\n";
    // find is used instead of equality, so other content in the file around the entry does not
    // fail the test.
    EXPECT_NE(FileText().find(expected), std::string::npos) << FileText();
  }
  EXPECT_TRUE(std::string(LOBBY_APPLICATION_KEY).ends_with(std::string("\\Applications\\") + LOBBY_APPLICATION_GUID));

  // No place for the file: nothing happens, and nothing is thrown.
  tree.Write("blocked", "a file where the settings folder should be");
  ::setenv("XDG_CONFIG_HOME", (tree / "blocked").c_str(), 1);
  // A plain file stands where the settings folder would be created, so the folder cannot exist and
  // no registry file is written.
  EXPECT_NO_THROW(RegisterLobbyApplication());
  EXPECT_FALSE(std::filesystem::exists(win::RegistryFile()));
  ::unsetenv("XDG_CONFIG_HOME");
}
