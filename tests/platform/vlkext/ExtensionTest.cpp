// The extension's named options from "engine.ini" in a settings folder of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/EngineSettings.h"
#include "vlkext/Extension.h"

using namespace NVlkExt;

namespace {
// Options are written to engine.ini, and the extension is then started with every engine pointer
// null.
class ExtensionOptions : public ::testing::Test {
 protected:
  void TearDown() override {
    if (extension) ReleaseExtension(extension);
  }
  void Write(const std::string& text) { settings.WriteOptions(text); }
  IExtension* Start() {
    extension = CV2Extension(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return extension;
  }
  // The five options as ints, in a fixed order.
  std::vector<int> All() {
    std::vector<int> v;
    for (const char* name : {"COLOR_CURSOR", "SoftwareCursor", "FULLSCREEN", "REFLECTION", "REFLECTION_COMPATIBILITY"})
      v.push_back(extension->GetIntOption(name));
    return v;
  }

  CEngineSettings settings;
  IExtension* extension = nullptr;
};

// In All's order: COLOR_CURSOR 1, SoftwareCursor 0, FULLSCREEN 0, REFLECTION 1,
// REFLECTION_COMPATIBILITY 0.
const std::vector<int> kDefaults = {1, 0, 0, 1, 0};
}  // namespace

TEST_F(ExtensionOptions, MissingFileGivesAWindowOnADesktop) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(All(), kDefaults);
  EXPECT_TRUE(extension->GetBoolOption("COLOR_CURSOR"));
  EXPECT_FALSE(extension->GetBoolOption("FULLSCREEN"));
  EXPECT_EQ(extension->GetIntOption("NO_SUCH_OPTION"), 0);
  EXPECT_FALSE(extension->GetBoolOption("NO_SUCH_OPTION"));
  // A null name gives false rather than failing.
  EXPECT_FALSE(extension->GetBoolOption(nullptr));
  // Without the engine and a device that draws every slot is empty.
  for (int i = -1; i <= kFeatureCount; ++i) EXPECT_EQ(extension->GetFeature(i), nullptr) << i;
  // Without a device, leaving and entering resources must still work.
  extension->ExitResources();
  extension->InitResources();
}

TEST_F(ExtensionOptions, ReadsTheOptionsSection) {
  // A BOM, CRLF ends, section and key names in any case, words like yes, false and Off, quotes and
  // trailing ";" comments; only the options section counts, so [Display] and [Other] change
  // nothing.
  Write(
      "\xEF\xBB\xBF; engine settings\r\n"
      "[Display]\r\n"
      "FULLSCREEN=0\r\n"
      "[options]\r\n"
      "  fullscreen = yes   ; set by the launcher\r\n"
      "COLOR_CURSOR=false\r\n"
      "SoftwareCursor = \"2\"\r\n"
      "REFLECTION=Off\r\n"
      "REFLECTION=1\r\n"  // the first of repeated keys counts
      "REFLECTION_COMPATIBILITY=1\r\n"
      "[Other]\r\n"
      "COLOR_CURSOR=1\r\n");
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(All(), (std::vector<int>{0, 2, 1, 0, 1}));
  EXPECT_TRUE(extension->GetBoolOption("SoftwareCursor"));
}

TEST_F(ExtensionOptions, ValuesNotUnderstoodKeepTheirDefaults) {
  // sizeof minus one keeps the embedded NULs and drops only the terminator.
  const char garbage[] = "\x00\xFF\x13[Options]\x00\n\xFE=\x01";
  struct Case {
    std::string text;
    std::vector<int> expected;
  } cases[] = {
      {"[Options]\nFULLSCREEN=maybe\nSoftwareCursor=2x\nCOLOR_CURSOR=\nREFLECTION=0\n", {1, 0, 0, 0, 0}},
      {"[Options]\nSoftwareCursor=99999999999999999999\n", kDefaults},
      {"[Options\nFULLSCREEN=1\nno equals sign here\n=1\n", kDefaults},
      {std::string(garbage, sizeof garbage - 1), kDefaults},
  };
  for (const Case& c : cases) {
    Write(c.text);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(All(), c.expected) << c.text;
    // Released each round, so the next Start reads the new file.
    ReleaseExtension(extension);
    extension = nullptr;
  }
}
