#include <gtest/gtest.h>

#include <vector>

#include "Base/KeyName.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "plexa/Event.h"

namespace {
class HotkeyTableTest : public ::testing::Test {
 protected:
  bool Send(int type, int key) {
    NPlexa::CKeyEvent event(type, key);
    return table.EventFilter(nullptr, &event);
  }
  bool Down(int key) { return Send(NPlexa::EVENT_KEY_DOWN, key); }
  bool Up(int key) { return Send(NPlexa::EVENT_KEY_UP, key); }
  // Slots that write down what fired and consume the key.
  sigc::slot<int()> Note(const char* what) {
    return [this, what] {
      fired.push_back(what);
      return 1;
    };
  }
  CHotkeyTable table;
  std::vector<std::string> fired;
};
}  // namespace

TEST_F(HotkeyTableTest, AHeldKeyPressesOnceAndReleasesOnce) {
  const auto pressed = Note("down"), released = Note("up");
  table.AddHotkey(0, 0x20, &pressed, &released);
  EXPECT_TRUE(Down(0x20));
  EXPECT_TRUE(Down(0x20));  // the key repeats: consumed, nothing fires
  EXPECT_TRUE(Up(0x20));
  EXPECT_TRUE(Up(0x20));  // a release of a key not held
  EXPECT_EQ(fired, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(Down(0x41));  // no action on the key
}

TEST_F(HotkeyTableTest, AGuardWithoutSlotBlocksAndTheFirstOfTwoKeysAnswers) {
  const auto first = Note("first"), second = Note("second");
  table.AddHotkey(1, 0x52, &first, nullptr);
  table.AddHotkey(2, 0x52, &second, nullptr);
  table.AddHotkey(1, 0x53, &second, nullptr);  // the action exists: the first registration stays
  EXPECT_EQ(table.GetKey(1), 0x52);
  EXPECT_TRUE(Down(0x52));
  EXPECT_EQ(fired, std::vector<std::string>{"first"});
  Up(0x52);
  // A guard without a slot answers false: every action is refused.
  table.AddGuard(sigc::slot<bool(int32_t)>());
  EXPECT_FALSE(Down(0x52));
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(HotkeyTableTest, SwitchingOffClearsTheHeldKeysAndMissingSignalsPassTheKeyOn) {
  const auto pressed = Note("down");
  table.AddHotkey(0, 0x20, &pressed, nullptr);
  table.AddHotkey(3, 0x57, nullptr, nullptr);
  EXPECT_TRUE(Down(0x20));
  table.Enable(false);
  EXPECT_FALSE(Down(0x20));
  table.Enable(true);
  EXPECT_TRUE(Down(0x20));  // pressed again: the held flag was cleared
  EXPECT_EQ(fired, (std::vector<std::string>{"down", "down"}));
  EXPECT_FALSE(Down(0x57));  // no pressed signal: the screen gets the key
  EXPECT_FALSE(Up(0x20));    // no released signal either
  table.SetActive(0, false);
  Up(0x20);
  EXPECT_FALSE(Down(0x20));
  EXPECT_TRUE(table.HasKey(0x57));
  EXPECT_EQ(table.GetKey(99), 0);
}

TEST_F(HotkeyTableTest, InstallFiltersTheMainGameAndResetUndoesIt) {
  table.Install();
  ASSERT_NE(GetMainGameState(), nullptr);
  EXPECT_TRUE(GetMainGameState()->HasEventFilter(&table));
  for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action)
    table.AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
  EXPECT_EQ(table.GetKey(26), 0x74);
  EXPECT_EQ(table.GetKeyName(15), KeyName(27));  // the keyboard page's name of Escape
  table.Reset();
  EXPECT_FALSE(GetMainGameState()->HasEventFilter(&table));
  EXPECT_TRUE(table.Entries().empty());
}
