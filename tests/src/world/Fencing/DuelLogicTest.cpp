// The duel's rules with a fixed frame time and scripted random numbers: costs, stamina and
// exhaustion, parries, the opponent's chances, idle clips, refusals, combos and the end.

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Fencing/DuelLogic.h"

namespace {

class CStage : public IDuelStage, public IDuelElement {
 public:
  void PlayFigureClip(int fighter, int clip, float stretch) override {
    clips.push_back({fighter, clip});
    lastStretch = stretch;
  }
  void PlayEffect(int effect) override { effects.push_back(effect); }
  int Random() override {
    if (randoms.empty()) return fallback;
    const int r = randoms.front();
    randoms.pop_front();
    return r;
  }
  IDuelElement* DuelElement() override { return live ? this : nullptr; }
  void SetHealth(int f, int h) override { health[f] = h; }
  void SetStamina(int f, int s) override { stamina[f] = s; }
  void SetExhausted(int f, bool e) override { exhausted[f] = e; }
  void ReportResult(int r) override { results.push_back(r); }

  std::vector<std::pair<int, int>> clips;
  std::vector<int> effects;
  std::deque<int> randoms;
  int fallback = 0;
  float lastStretch = 0.0f;
  bool live = true;
  int health[2] = {-1, -1}, stamina[2] = {-1, -1};
  bool exhausted[2] = {false, false};
  std::vector<int> results;
};

class DuelLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int c = 0; c < CLIP_COUNT; ++c) logic.clipLengths[static_cast<size_t>(c)] = 1.0f;
    logic.ResetDuel(6, false);
    logic.StartFighters();
  }
  // Both fighters idle, the countdown over.
  void Ready() {
    for (CDuelFighter& f : logic.fighters) {
      f.state = FIGHTER_IDLE;
      f.clip = CLIP_IDLE;
      f.clipTimer = f.clipLength = 1.0f;
      f.locked = 0;
      f.stamina = 1000;
      f.exhausted = 0;
    }
    logic.startPause = 0.0f;
    stage.effects.clear();
  }
  void Run(float seconds, float dt = 0.025f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) logic.UpdateFighters(dt);
  }
  // The share of r = 0 .. 99 for which the step answers true.
  template <class F>
  int Percent(F&& tryOnce) {
    int yes = 0;
    for (int r = 0; r < 100; ++r) yes += tryOnce(r) ? 1 : 0;
    return yes;
  }

  CStage stage;
  CDuelLogic logic{stage};
};

}  // namespace

TEST_F(DuelLogic, LevelSetsCostAndWindows) {
  EXPECT_EQ(CDuelLogic::AttackCostOf(6), 170);
  EXPECT_EQ(CDuelLogic::AttackCostOf(23), 150);
  EXPECT_EQ(CDuelLogic::AttackCostOf(45), 140);
  EXPECT_FLOAT_EQ(CDuelLogic::ParryWindowOf(2), 0.8f);
  EXPECT_FLOAT_EQ(CDuelLogic::ComboWindowOf(2), 0.6f);
  EXPECT_FLOAT_EQ(CDuelLogic::ParryWindowOf(30), 0.7f - 30.0f / 133.0f);
  EXPECT_FLOAT_EQ(CDuelLogic::ParryWindowOf(100), 0.4f);
  EXPECT_FLOAT_EQ(CDuelLogic::ComboWindowOf(100), 0.3f);
  EXPECT_EQ(FencingClipName(0), "ATTACK_1");
  EXPECT_EQ(FencingClipName(71), "SPECIAL_ATTACK_PARRY_END_9");
  EXPECT_EQ(FencingClipName(110), "WINNING3");
  EXPECT_EQ(FencingClipName(111), "");
}

TEST_F(DuelLogic, StaminaPaysAttacksAndExhaustionHoldsTill300) {
  Ready();
  logic.fighters[1].locked = 1;  // no parry in the way
  logic.fighters[0].stamina = 170;
  logic.DoMove(0, 4, 1);
  EXPECT_EQ(logic.fighters[0].stamina, 0);
  EXPECT_EQ(logic.fighters[0].exhausted, 0);
  EXPECT_EQ(stage.stamina[0], 0);

  Ready();
  logic.fighters[1].locked = 1;
  logic.fighters[0].stamina = 169;
  logic.DoMove(0, 4, 1);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_ATTACK);  // it still starts
  EXPECT_EQ(logic.fighters[0].stamina, 0);
  EXPECT_EQ(logic.fighters[0].exhausted, 1);
  EXPECT_TRUE(stage.exhausted[0]);

  // 274 plus one second is 299: still exhausted; 275 recovers.
  for (int start : {274, 275}) {
    Ready();
    logic.regenClock = 0.0f;
    logic.fighters[0].stamina = start;
    logic.fighters[0].exhausted = 1;
    Run(1.01f);
    EXPECT_EQ(logic.fighters[0].stamina, start + 25);
    EXPECT_EQ(logic.fighters[0].exhausted, start == 274 ? 1 : 0) << start;
  }
  // An exhausted fighter's attack is refused.
  Ready();
  logic.fighters[0].exhausted = 1;
  logic.DoMove(0, 1, 1);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_IDLE);
  EXPECT_EQ(stage.effects, std::vector<int>{SFX_FENCING_REFUSED});
}

TEST_F(DuelLogic, OpponentParryChancesAtLevel6) {
  // Same cell, changed cell, and both against a special attack: 75, 55, 72 and 35 percent.
  struct SCase {
    int previous;
    bool special;
    int percent;
  };
  for (const SCase& c : {SCase{-1, false, 75}, SCase{2, false, 55}, SCase{4, true, 72}, SCase{2, true, 35}}) {
    const int percent = Percent([&](int r) {
      Ready();
      logic.lastPlayerMove = c.previous;
      logic.fighters[0].stamina = 1000;
      if (c.special) {
        logic.fighters[0].state = FIGHTER_ATTACK_END;
        logic.fighters[0].clipTimer = 0.1f;
      }
      stage.randoms = {r};
      logic.DoMove(0, 4, 1);
      return logic.fighters[1].state == FIGHTER_PARRY || logic.fighters[1].state == FIGHTER_SPECIAL_PARRY;
    });
    EXPECT_EQ(percent, c.percent) << c.previous << " " << c.special;
  }
  // The parry ends with the attack, and the attack does not hit.
  Ready();
  stage.randoms = {0};
  logic.DoMove(0, 5, 1);
  EXPECT_EQ(logic.fighters[1].clip, CLIP_PARRY + 5);
  EXPECT_FLOAT_EQ(logic.fighters[1].clipTimer, logic.fighters[0].clipTimer);
  EXPECT_EQ(logic.fighters[0].willHit, 0);
  EXPECT_EQ(logic.lastPlayerMove, 5);
  // Five seconds without an attack forget the cell.
  logic.fighters[0].clipTimer = logic.fighters[1].clipTimer = 100.0f;
  Run(5.1f);
  EXPECT_EQ(logic.lastPlayerMove, -1);
}

TEST_F(DuelLogic, OpponentAttackChances) {
  // After the player's attack 41 %, after its own attacks 81, 61, 41 %, while idle 1 %.
  struct SCase {
    int mode, chain, percent;
  };
  for (const SCase& c : {SCase{2, 0, 41}, SCase{3, 1, 81}, SCase{3, 2, 61}, SCase{3, 3, 41}, SCase{1, 0, 1}}) {
    const int percent = Percent([&](int r) {
      Ready();
      logic.aiMode = c.mode;
      logic.aiChain = c.chain;
      logic.aiThinkTimer = 0.0f;
      stage.randoms = {r, 4};
      logic.UpdateFighters(0.025f);
      return logic.fighters[1].state == FIGHTER_ATTACK;
    });
    EXPECT_EQ(percent, c.percent) << c.mode << " " << c.chain;
  }
  // Never before the countdown ends, nor while the player attacks.
  Ready();
  logic.startPause = 1.0f;
  logic.aiMode = 2;
  logic.aiThinkTimer = 0.0f;
  stage.fallback = 0;
  logic.UpdateFighters(0.025f);
  EXPECT_EQ(logic.fighters[1].state, FIGHTER_IDLE);
  Ready();
  logic.fighters[0].state = FIGHTER_ATTACK;
  logic.aiMode = 2;
  logic.aiThinkTimer = 0.0f;
  logic.UpdateFighters(0.025f);
  EXPECT_EQ(logic.fighters[1].state, FIGHTER_IDLE);
}

TEST_F(DuelLogic, IdleClipsAreDrawnAndNeverTheSameSecondOrThird) {
  int counts[3] = {0, 0, 0};
  for (int r = 0; r < 10; ++r) {
    Ready();
    logic.fighters[1].clip = CLIP_IDLE;
    logic.fighters[0].clipTimer = 0.01f;
    stage.randoms = {r};
    logic.UpdateFighters(0.025f);
    ++counts[logic.fighters[0].clip - CLIP_IDLE];
  }
  EXPECT_EQ(counts[0], 7);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 1);
  // The opponent plays IDLE3: the player's draw of IDLE3 becomes IDLE1.
  Ready();
  logic.fighters[1].clip = CLIP_IDLE + 2;
  logic.fighters[1].clipTimer = 100.0f;
  logic.fighters[0].clipTimer = 0.01f;
  logic.clipLengths[CLIP_IDLE] = 2.0f;
  stage.randoms = {9};
  logic.UpdateFighters(0.025f);
  EXPECT_EQ(logic.fighters[0].clip, CLIP_IDLE);
  EXPECT_FLOAT_EQ(logic.fighters[0].clipTimer, 2.0f);
}

TEST_F(DuelLogic, RefusalShowsThePauseForHalfASecondNotExtended) {
  Ready();
  logic.fighters[1].state = FIGHTER_ATTACK;
  logic.fighters[1].clipLength = 2.0f;
  logic.fighters[1].clipTimer = 1.0f;  // a second into it: past the parry window
  logic.OnMouseInput(10, 10, 2);
  EXPECT_FLOAT_EQ(logic.refusalCooldown, 0.5f);
  EXPECT_EQ(stage.effects, std::vector<int>{SFX_FENCING_REFUSED});
  logic.UpdateFighters(0.2f);
  // Another refusal inside the time plays the sound only.
  logic.DoMove(0, 0, 0);
  EXPECT_FLOAT_EQ(logic.refusalCooldown, 0.3f);
  EXPECT_EQ(stage.effects.size(), 2u);
  // Clicks while it runs only sound.
  logic.OnMouseInput(10, 10, 0);
  EXPECT_EQ(stage.effects.size(), 3u);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_IDLE);
  logic.UpdateFighters(0.3f);
  EXPECT_LE(logic.refusalCooldown, 0.0f);
  // Inside the parry window a right click parries.
  logic.fighters[1].clipTimer = 1.8f;
  logic.OnMouseInput(10, 10, 2);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_PARRY);
}

TEST_F(DuelLogic, ComboClickLocksEarlyAndStartsTheSpecialInTheWindow) {
  Ready();
  logic.fighters[1].locked = 1;
  logic.fighters[0].state = FIGHTER_ATTACK_END;
  logic.fighters[0].clipTimer = logic.comboWindow + 0.1f;
  logic.OnMouseInput(700, 380, 0);  // the middle cell
  EXPECT_EQ(logic.fighters[0].locked, 1);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_ATTACK_END);
  EXPECT_TRUE(stage.effects.empty());
  EXPECT_FLOAT_EQ(logic.refusalCooldown, 0.0f);

  Ready();
  logic.fighters[1].locked = 1;
  logic.fighters[0].state = FIGHTER_ATTACK_END;
  logic.fighters[0].clipTimer = logic.comboWindow;
  logic.OnMouseInput(1000, 700, 0);  // bottom right
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_SPECIAL_ATTACK);
  EXPECT_EQ(logic.fighters[0].clip, CLIP_SPECIAL_ATTACK + 8);
  EXPECT_EQ(logic.playerSpecial, 1);
  EXPECT_EQ(stage.effects, std::vector<int>{SFX_FENCING_SPECIAL});
  // Outside the view nothing happens.
  Ready();
  logic.OnMouseInput(1024, 10, 0);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_IDLE);
}

TEST_F(DuelLogic, TheLastHitEndsTheDuelOnce) {
  Ready();
  logic.fighters[1].health = 10;
  logic.fighters[1].locked = 1;
  stage.fallback = 99;  // no parry, no counter
  logic.DoMove(0, 3, 1);
  Run(1.05f);
  // Hit: the victim plays HIT, the attacker its attack end; the spark waits 0.2 s.
  EXPECT_EQ(logic.fighters[1].health, 0);
  EXPECT_EQ(stage.health[1], 0);
  EXPECT_EQ(logic.duelOver, 1);
  EXPECT_EQ(logic.fighters[1].clip, CLIP_HIT + 3);
  EXPECT_EQ(logic.fighters[0].clip, CLIP_ATTACK_END + 3);
  EXPECT_EQ(logic.sparkKind, 1);
  EXPECT_FLOAT_EQ(logic.sparkTime, -0.2f);
  EXPECT_EQ(logic.sparkX, 698 - 3);
  EXPECT_EQ(logic.sparkY, 384 - 22);
  // Input is ignored from now on.
  logic.OnMouseInput(10, 10, 0);
  Run(1.1f);
  EXPECT_EQ(logic.fighters[1].state, FIGHTER_LOSING);
  EXPECT_EQ(logic.fighters[0].state, FIGHTER_WINNING);
  EXPECT_TRUE(stage.results.empty());
  Run(3.0f);
  EXPECT_EQ(stage.results, std::vector<int>{0});
  EXPECT_EQ(logic.finished, 1);
  EXPECT_EQ(logic.detached, 0);
  // Without an element the outcome marks the duel detached.
  stage.live = false;
  logic.finished = 0;
  logic.FinishDuel(false);
  EXPECT_EQ(logic.detached, 1);
}

TEST_F(DuelLogic, AClipWithoutLengthEndsAtOnceAndTheDuelStillEnds) {
  // A missing or empty clip file leaves its clips without length: each such clip ends on the
  // next frame, so the player's one decisive hit still brings the report.
  struct SCase {
    const char* clips;
    int first, count;
  };
  const SCase cases[] = {{"START", CLIP_START, 3},
                         {"ATTACK_", CLIP_ATTACK, 9},
                         {"ATTACK_END_", CLIP_ATTACK_END, 9},
                         {"WINNING", CLIP_WINNING, 3},
                         {"every clip", 0, CLIP_COUNT}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.clips);
    stage = CStage();
    stage.fallback = 99;  // no parry, no attack of the opponent
    for (int clip = 0; clip < CLIP_COUNT; ++clip)
      logic.clipLengths[static_cast<size_t>(clip)] = clip >= c.first && clip < c.first + c.count ? 0.0f : 1.0f;
    logic.ResetDuel(6, false);
    logic.StartFighters();
    logic.fighters[1].health = 10;
    logic.SetStartCountdown();
    for (int frame = 0; frame < 400 && !logic.finished; ++frame) {
      if (logic.fighters[0].state == FIGHTER_IDLE && !logic.duelOver) logic.DoMove(0, 4, 1);
      logic.UpdateFighters(0.05f);
    }
    EXPECT_EQ(stage.results, std::vector<int>{0});
    EXPECT_EQ(logic.fighters[1].state, FIGHTER_LOSING);
    Run(2.0f);
    EXPECT_EQ(stage.results.size(), 1u);
  }
}
