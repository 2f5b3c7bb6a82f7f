// Broken scripts: thousands of mutated and truncated mission chunks (fixed seed) each run or
// end in a CException; none crashes, hangs or leaves the environment unusable.

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "MissionFixture.h"

namespace {
class ScriptMutationTest : public CMissionFixture {};

// Each seed registers a script named 'Fuzz' with a different type and calls the natives, so
// mutants still reach Create and the countdown events.
const char* const kSeeds[] = {
    R"(local s = Script_Register('Fuzz', 'Tavern', MTYPE_TAVERN)
s.M_COUNT = 2
function s.OnInit(m)
  m.REWARD = math.floor(math.sqrt(m.TOWN % 1000) * 100)
  m.NAME = string.format('%s-%d', m.SCRIPT, m.ID)
  return 1
end
function s.OnCreate(m)
  GLOBALS.created = (GLOBALS.created or 0) + 1
  local t = {}
  for i = 1, 10 do t[#t + 1] = i * i end
  m.SUM = 0
  for _, v in ipairs(t) do m.SUM = m.SUM + v end
end
function s.OnCountdown(m, id)
  if id == 1 then Mission_Accept() elseif id == 2 then Mission_Complete(1, -1) else m.STATE = MSTATE_ENDED end
end
function s.OnDestroy(m) GLOBALS.created = GLOBALS.created - 1 end
)",
    R"(Fuzz = Script_Register('Fuzz', 'G', 1)
function Fuzz.OnInit(m) return TestCalledMission() == -1 and 1 or 0 end
function Fuzz.OnCreate(m)
  local words = {}
  for w in string.gmatch('one two three four', '%a+') do table.insert(words, w) end
  table.sort(words)
  m.TEXT = table.concat(words, ',')
  m.DEPTH = select('#', 1, 2, 3)
end
function Fuzz.OnCountdown(m, id)
  local ok, err = pcall(function() return m.nothing.deeper end)
  m.ERR = tostring(err)
  if id > 2 then m.STATE = 5 end
end
)",
    R"(local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
GLOBALS.fib = fib(15)
local s = Script_Register('Fuzz', 'G', MTYPE_GOVERNOR)
function s.OnInit(m) return m.VERSION == 2000 and 1 or 0 end
function s.OnCreate(m)
  local x = math.mod(GLOBALS.fib, 7) + math.abs(-3) + math.frexp(64)
  m.X = x
  SkarnelManager.SelectClient(nil)
end
function s.OnCountdown(m, id) m.STATE = id end
)",
};

std::string Mutate(std::string text, std::mt19937& rng) {
  // Syntax fragments meant to break parsing, such as unbalanced brackets, open strings and
  // comments, or an endless loop.
  static const char* const kTokens[] = {"end",  "(",   ")",     "{", "}",  "..",   "function", "nil", "while true do ",
                                        "local", "=", ",", "[[", "--", "return", "m.", "#", "\"", "\\", "0x", "1e308"};
  // Expressions that keep the chunk readable, so that most mutants run and reach the natives
  // with odd values.
  static const char* const kValues[] = {"nil", "0", "-1", "{}", "'x'", "1.5", "2^31", "0/0", "m", "m.ID", "true",
                                        "MSTATE_ENDED", "TestCountdown(m.ID, 3)", "TestCreateMission('Fuzz')",
                                        "Mission_Complete(0, m)", "Script_Register('Fuzz', 1, 1)", "GLOBALS",
                                        "math.huge", "-2147483648", "undefined"};
  // pick(n) is uniform over 0..n-1. For n = 0 it returns 0, because a distribution over (0, -1)
  // would be invalid.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n ? n - 1 : 0)(rng); };
  // Casting to unsigned char is needed because case 0 writes bytes above 127, which become
  // negative chars, and isalnum is undefined for those.
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  const int changes = 1 + static_cast<int>(pick(3));
  for (int i = 0; i < changes && !text.empty(); ++i) {
    size_t at = pick(text.size());
    // Cases 0–4 each have a 1/12 chance, so word replacement (7/12) is the most common change.
    switch (pick(12)) {
      case 0: text[at] = static_cast<char>(pick(256)); break;
      // erase clamps the count at the end of the text, so removing up to 8 characters near the end
      // is fine.
      case 1: text.erase(at, 1 + pick(8)); break;
      case 2: text.insert(at, kTokens[pick(std::size(kTokens))]); break;
      // Copies up to 23 characters from a random position to at; substr clamps at the end.
      case 3: text.insert(at, text.substr(pick(text.size()), pick(24))); break;
      case 4: text.resize(at); break;
      default: {
        // A word (name or number) becomes another expression.
        while (at < text.size() && !isWord(text[at])) ++at;
        // If no word follows, at reaches size and the empty replace appends the value. For
        // example, the "m" at the start of "m.ID" may become "nil", giving "nil.ID".
        size_t end = at;
        while (end < text.size() && isWord(text[end])) ++end;
        text.replace(at, end - at, kValues[pick(std::size(kValues))]);
        break;
      }
    }
  }
  return text;
}
}  // namespace

TEST_F(ScriptMutationTest, MutatedAndTruncatedChunksRunOrFailWithACException) {
  // A fixed seed makes every run produce the same 3000 mutants, so a failing chunk can be
  // reproduced.
  std::mt19937 rng(20260611);
  int failed = 0, ran = 0;
  for (int i = 0; i < 3000; ++i) {
    // Every 250 chunks (12 times in all) the missions are reset and the limits are set again after
    // the reset.
    if (i % 250 == 0) {
      ResetMissions();
      // Mutants that loop forever are common: a smaller budget keeps the run short.
      GetMissionsEnv().SetLimits(1'000'000, NKestrand::kScriptMemoryLimit);
    }
    const std::string chunk = Mutate(kSeeds[i % std::size(kSeeds)], rng);
    try {
      GetMissionsEnv().DoBuffer(chunk.data(), chunk.size(), "fuzz");
      ++ran;
      // Whatever it registered is created and driven through its events.
      const CMissionHandle mission = Create("Fuzz");
      // GetElement is checked before each countdown, so a mission that an earlier event ended gets
      // no further events.
      for (int id = 1; id <= 3 && GetMissionHandler()->GetElement(mission); ++id) Countdown(mission, id);
    } catch (const CException&) {
      ++failed;
    }
    // Whether the chunk ran or threw, neither the mission call stack nor the Lua stack may keep
    // entries. ASSERT stops at the first leak and prints the chunk.
    ASSERT_EQ(CMission::GetCallStackSize(), 0u) << chunk;
    ASSERT_EQ(GetMissionsEnv().GetTop(), 0) << chunk;
  }
  // Both paths were taken, and the environment still works.
  EXPECT_GT(failed, 300);
  // Over 300 out of 3000 on each side shows that the mutants both parse and fail often.
  EXPECT_GT(ran, 300);
  Script("After", 1);
  EXPECT_NE(Create("After"), CMissionHandle());
}
