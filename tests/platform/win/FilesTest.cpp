#include <gtest/gtest.h>

#include "win/Files.h"

TEST(PathMatchSpec, MatchesWindowsWildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"scripts\\a.lua", "scripts\\*.lua", true},  {"SCRIPTS\\A.LUA", "scripts\\*.lua", true},
      {"scripts\\sub\\c.lua", "scripts\\*.lua", true}, {"scripts\\a.luac", "scripts\\*.lua", false},
      {"a.lua", "?.lua", true},                    {"ab.lua", "?.lua", false},
      {"x.ini", "*.txt;*.ini", true},               {"x", "*", true},
      {"", "*", true},                              {"abc", "a*b*c", true},
      {"abxc", "a*c", true},                        {"ab", "a*c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(win::PathMatchSpecA(c.name, c.pattern) != 0, c.match) << c.name << " " << c.pattern;
}
