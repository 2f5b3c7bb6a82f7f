/*
 * Runs the duel rules frame by frame. UpdateFighters counts down the pause, regenerates stamina,
 * eases the shown stamina and runs each fighter's clip timer, handing expired clips to ClipEnded;
 * then the opponent decides. The player's moves come through OnMouseInput and the opponent's
 * through OpponentDecision or OpponentReact, and all of them go to DoMove, which starts clips
 * through StartClip and PlayClip. Each fighter's state, locked flag and willHit flag decide what
 * its clip end leads to: a hit, a parried end, a combo, or a win that leads to FinishDuel.
 * ResetDuel and StartFighters must run before the first update, and every sound, figure clip,
 * random number and element write goes through the stage.
 */
#include "Fencing/DuelLogic.h"

#include <algorithm>
#include <cmath>

namespace {
struct SPoint {
  int x, y;
};
// Spark points per grid cell: the opponent's parry, a hit on the opponent, the player's parry,
// a hit on the player. The special attacks and parries use the same points.
constexpr SPoint kSparkPoints[4][9] = {
    {{659, 295}, {695, 326}, {749, 302}, {635, 372}, {712, 413}, {770, 382}, {643, 428}, {713, 439}, {800, 508}},
    {{695, 347}, {750, 340}, {753, 354}, {698, 384}, {736, 403}, {752, 386}, {722, 442}, {727, 431}, {759, 444}},
    {{528, 297}, {506, 278}, {424, 276}, {552, 376}, {451, 417}, {424, 395}, {562, 445}, {451, 446}, {400, 487}},
    {{445, 342}, {405, 341}, {409, 332}, {461, 407}, {402, 402}, {409, 390}, {421, 476}, {419, 441}, {397, 448}},
};
// Indices into the first dimension of kSparkPoints; ClipEnded picks the block from which fighter
// hit or parried.
constexpr int kSparkOpponentParry = 0, kSparkHitOpponent = 1, kSparkPlayerParry = 2, kSparkHitPlayer = 3;
constexpr int kSparkParry = 0, kSparkHit = 1;

// The move grid in view coordinates: column and row edges.
constexpr int kGridX[4] = {0, 681, 724, 1024};
constexpr int kGridY[4] = {0, 346, 406, 768};

// Returns the index of the half-open band [edges[i], edges[i + 1]) that holds the value, or -1
// below 0 or at or past the last edge (1024 or 768); OnMouseInput treats -1 as no move.
int CellOf(int value, const int (&edges)[4]) {
  for (int i = 0; i < 3; ++i)
    if (value >= edges[i] && value < edges[i + 1]) return i;
  return -1;
}

bool InGroup(int clip, int group) { return clip >= group && clip < group + 9; }
// Moves outside 0..8 are clamped, so clip and spark lookups stay inside their group of nine.
int Cell(int move) { return std::clamp(move, 0, 8); }
}  // namespace

// Example: clip 40 is group 40 / 9 = 4, "ATTACK_END_", and cell 40 % 9 + 1 = 5, giving
// "ATTACK_END_5"; clip 104 gives (104 - 99) / 3 = 1, "IDLE", and 5 % 3 + 1 = 3, giving "IDLE3".
std::string FencingClipName(int clip) {
  static const char* const kGroups[] = {"ATTACK_",          "SPECIAL_ATTACK_",      "PARRY_",
                                        "SPECIAL_PARRY_",   "ATTACK_END_",          "ATTACK_PARRY_END_",
                                        "SPECIAL_ATTACK_END_", "SPECIAL_ATTACK_PARRY_END_", "PARRY_END_",
                                        "SPECIAL_PARRY_END_", "HIT_"};
  static const char* const kSingles[] = {"START", "IDLE", "LOOSING", "WINNING"};
  if (clip < 0 || clip >= CLIP_COUNT) return "";
  if (clip < CLIP_START) return kGroups[clip / 9] + std::to_string(clip % 9 + 1);
  return kSingles[(clip - CLIP_START) / 3] + std::to_string((clip - CLIP_START) % 3 + 1);
}

// At level 2 or below the window is 0.8 s; above that it is 0.7 - level / 133, floored at 0.4. For
// example, level 6 gives about 0.655, and level 40 reaches the floor.
float CDuelLogic::ParryWindowOf(int level) {
  return level <= 2 ? 0.8f : std::max(0.7f - static_cast<float>(level) / 133.0f, 0.4f);
}

float CDuelLogic::ComboWindowOf(int level) {
  return level <= 2 ? 0.6f : std::max(0.5f - static_cast<float>(level) / 200.0f, 0.3f);
}

// Integer division lowers the cost by 10 every ten levels: 170 below level 10, 160 for 10..19, 150
// for 20..29 and 140 from 30 on.
int CDuelLogic::AttackCostOf(int level) { return 10 * std::max(17 - level / 10, 14); }

void CDuelLogic::ResetDuel(int duelLevel, bool bonus) {
  level = duelLevel;
  playerBonus = bonus;
  timeScale = 1.0f;
  lastPlayerMove = -1;
  lastMoveTimer = 0.0f;
  aiChain = 0;
  aiMode = 1;
  duelOver = finished = detached = 0;
  regenClock = 0.0f;
  // Above the 5 that UpdateFighters and OnMouseInput wait on: nothing counts down and the player
  // cannot move until SetStartCountdown sets 4.9.
  startPause = 6.0f;
  refusalCooldown = 0.0f;
  aiThinkTimer = 0.25f;
  playerSpecial = 0;
  sparkX = sparkY = 0;
  sparkKind = -1;
  sparkTime = 0.0f;
  damage = 10;
  attackCost = AttackCostOf(level);
  regenRate = 25;
  parryWindow = ParryWindowOf(level);
  comboWindow = ComboWindowOf(level);
  parryPenalty = {0, 20, 3, 40};
  counterChance = 40;
  chainChance = {80, 60, 40};
  idleAttackChance = 0;
}

void CDuelLogic::StartFighters() {
  for (int i = 0; i < 2; ++i) {
    CDuelFighter& f = fighters[static_cast<size_t>(i)];
    f.health = 100;
    f.stamina = 1000;
    f.shownStamina = 1000.0f;
    f.exhausted = 0;
    f.willHit = 0;
    f.state = FIGHTER_START;
    f.move = 0;
    StartClip(i, CLIP_START + m_stage.Random() % 3);
    f.locked = 0;
  }
}

void CDuelLogic::StartClip(int fighter, int clip) {
  CDuelFighter& f = fighters[static_cast<size_t>(fighter)];
  // Higher timeScale shortens the clip; for example, a 1.2 s clip at timeScale 2 runs 0.6 s before
  // ClipEnded.
  f.clipTimer = f.clipLength = clipLengths[static_cast<size_t>(clip)] / timeScale;
  PlayClip(fighter, clip, f.clipLength);
}

// Length is the time the clip must fill, and the stretch is taken against the clip's natural
// length. The parry from DoMove, given the attacker's remaining time, therefore ends together with
// the attack.
void CDuelLogic::PlayClip(int fighter, int clip, float length) {
  CDuelFighter& f = fighters[static_cast<size_t>(fighter)];
  const CDuelFighter& other = fighters[static_cast<size_t>(1 - fighter)];
  // The two never play the same IDLE2 or IDLE3 at once.
  if ((clip == CLIP_IDLE + 1 || clip == CLIP_IDLE + 2) && other.clip == clip) {
    clip = CLIP_IDLE;
    f.state = FIGHTER_IDLE;
    f.move = 0;
    f.clipTimer = f.clipLength = length = clipLengths[CLIP_IDLE] / timeScale;
  }
  f.clip = clip;
  // Set while the player plays a special attack clip and cleared by any other clip of the
  // player's.
  if (fighter == 0) playerSpecial = InGroup(clip, CLIP_SPECIAL_ATTACK) ? 1 : 0;
  // Parry clips 18..35, attack ends 36..71 and clips from 99 on play no sound; the parry sound
  // covers both parry-end groups 72..89.
  if (InGroup(clip, CLIP_ATTACK))
    m_stage.PlayEffect(SFX_FENCING_ATTACK);
  else if (InGroup(clip, CLIP_SPECIAL_ATTACK))
    m_stage.PlayEffect(SFX_FENCING_SPECIAL);
  else if (clip >= CLIP_PARRY_END && clip < CLIP_HIT)
    m_stage.PlayEffect(SFX_FENCING_PARRY);
  else if (InGroup(clip, CLIP_HIT))
    m_stage.PlayEffect(SFX_FENCING_HIT);
  // A clip without length plays at its own pace.
  const float natural = clipLengths[static_cast<size_t>(clip)];
  // Through StartClip the stretch is 1 / timeScale; a parry filling 0.5 s of a 1.0 s clip gets
  // 0.5.
  m_stage.PlayFigureClip(fighter, clip, natural > 0.0f ? length / natural : 1.0f);
}

void CDuelLogic::Idle(int fighter) {
  CDuelFighter& f = fighters[static_cast<size_t>(fighter)];
  f.state = FIGHTER_IDLE;
  const int r = m_stage.Random() % 10;
  // Outcomes 0..6 give IDLE1 (70%), 7 and 8 give IDLE2 (20%), and 9 gives IDLE3 (10%).
  const int clip = r < 7 ? CLIP_IDLE : (r == 9 ? CLIP_IDLE + 2 : CLIP_IDLE + 1);
  f.move = 0;
  // Reaching idle lifts any lock set by a hit, a parry end or a busy move.
  f.locked = 0;
  StartClip(fighter, clip);
}

void CDuelLogic::Winning(int fighter) {
  CDuelFighter& f = fighters[static_cast<size_t>(fighter)];
  f.state = FIGHTER_WINNING;
  StartClip(fighter, CLIP_WINNING + m_stage.Random() % 3);
  f.locked = 1;
}

void CDuelLogic::ShowSpark(int block, int cell, int kind) {
  const SPoint p = kSparkPoints[std::clamp(block, 0, 3)][Cell(cell)];
  sparkX = p.x - 3;
  sparkY = p.y - 22;
  sparkKind = kind;
  // A negative time delays the spark by 0.2 s, scaled by timeScale.
  sparkTime = -0.2f / timeScale;
}

void CDuelLogic::UpdateFighters(float dt) {
  if (finished) return;
  // Counts down only once below 5: the 6 from ResetDuel holds until SetStartCountdown, or the
  // player's first attack zeroes it in OpponentReact.
  if (startPause < 5.0f) {
    startPause -= dt;
    if (startPause < 0.0f) startPause = 0.0f;
  }
  refusalCooldown -= dt;
  regenClock += dt;
  // Regeneration comes in whole seconds, each adding regenRate up to 1000; at 25 per second a
  // fighter emptied to 0 stays exhausted for 12 s.
  while (regenClock >= 1.0f) {
    regenClock -= 1.0f;
    for (CDuelFighter& f : fighters) {
      f.stamina = std::min(f.stamina + regenRate, 1000);
      if (f.stamina >= 300) f.exhausted = 0;
    }
  }
  for (CDuelFighter& f : fighters) {
    const int shown = static_cast<int>(f.shownStamina);
    // The shown bar chases the true value at 70 per second and snaps to it on overshoot, so a drop
    // from 1000 to 830 takes about 2.4 s to show.
    if (shown < f.stamina) {
      f.shownStamina += 70.0f * dt;
      if (static_cast<int>(f.shownStamina) > f.stamina) f.shownStamina = static_cast<float>(f.stamina);
    } else if (shown > f.stamina) {
      f.shownStamina -= 70.0f * dt;
      if (static_cast<int>(f.shownStamina) < f.stamina) f.shownStamina = static_cast<float>(f.stamina);
    }
  }
  if (IDuelElement* element = m_stage.DuelElement()) {
    for (int i = 0; i < 2; ++i) {
      element->SetStamina(i, static_cast<int>(fighters[static_cast<size_t>(i)].shownStamina));
      element->SetExhausted(i, fighters[static_cast<size_t>(i)].exhausted != 0);
    }
  }
  // OpponentReact remembers the player's move for 5 s; after that, the next move counts as
  // unchanged again.
  lastMoveTimer -= dt;
  if (lastMoveTimer < 0.0f) {
    lastMoveTimer = 0.0f;
    lastPlayerMove = -1;
  }
  // Fighter 0 goes first, so a clip its end starts on fighter 1 is already counted down in the
  // same frame.
  for (int i = 0; i < 2; ++i) {
    CDuelFighter& f = fighters[static_cast<size_t>(i)];
    if (f.clipTimer > 0.0f) {
      f.clipTimer -= dt;
      if (f.clipTimer <= 0.0f) ClipEnded(i);
    } else if (!(f.clipLength > 0.0f)) {
      // A clip without length (its file missing or empty) ends at once, one step per frame,
      // or its state would never end and the duel never report.
      ClipEnded(i);
    }
    // The report of the outcome ends everything at once.
    if (finished) return;
  }
  OpponentDecision(dt);
}

void CDuelLogic::ClipEnded(int i) {
  CDuelFighter& f = fighters[static_cast<size_t>(i)];
  const bool player = i == 0;
  // The LOSING state and any state without a case keep their last clip and lead nowhere.
  switch (f.state) {
    case FIGHTER_START:
    case FIGHTER_IDLE:
    case FIGHTER_PARRY_END:
    case FIGHTER_SPECIAL_PARRY_END:
      Idle(i);
      break;
    case FIGHTER_ATTACK:
    case FIGHTER_SPECIAL_ATTACK: {
      const bool special = f.state == FIGHTER_SPECIAL_ATTACK;
      int clip;
      // willHit survives only if no parry cleared it; the hit lands at the end of the attack clip,
      // on the attacker's cell.
      if (f.willHit) {
        ApplyHit(1 - i);
        ShowSpark(player ? kSparkHitOpponent : kSparkHitPlayer, f.move, kSparkHit);
        clip = special ? CLIP_SPECIAL_ATTACK_END : CLIP_ATTACK_END;
      } else {
        clip = special ? CLIP_SPECIAL_ATTACK_PARRY_END : CLIP_ATTACK_PARRY_END;
      }
      f.state = special ? FIGHTER_SPECIAL_ATTACK_END : FIGHTER_ATTACK_END;
      StartClip(i, clip + Cell(f.move));
      // Unlocked during the end clip, so DoMove can chain a special attack within comboWindow.
      f.locked = 0;
      break;
    }
    case FIGHTER_PARRY:
    case FIGHTER_SPECIAL_PARRY: {
      const bool special = f.state == FIGHTER_SPECIAL_PARRY;
      f.state = special ? FIGHTER_SPECIAL_PARRY_END : FIGHTER_PARRY_END;
      StartClip(i, (special ? CLIP_SPECIAL_PARRY_END : CLIP_PARRY_END) + Cell(f.move));
      f.locked = 1;
      ShowSpark(player ? kSparkPlayerParry : kSparkOpponentParry, f.move, kSparkParry);
      break;
    }
    case FIGHTER_ATTACK_END:
      if (duelOver) {
        Winning(i);
        break;
      }
      Idle(i);
      // After the player's attack the opponent tries a counter (mode 2) in 0.1 s. After its own
      // attack it tries to chain at once (mode 3), and aiChain counts the attacks in a row.
      if (player) {
        aiThinkTimer = 0.1f;
        aiMode = 2;
      } else {
        aiThinkTimer = 0.0f;
        aiMode = 3;
        ++aiChain;
      }
      break;
    case FIGHTER_SPECIAL_ATTACK_END:
      if (duelOver) {
        Winning(i);
        break;
      }
      Idle(i);
      aiThinkTimer = 0.1f;
      aiMode = 2;
      break;
    case FIGHTER_HIT:
      if (duelOver) {
        // The loser stays in its LOSING clip while the winner's WINNING clip runs on to
        // FinishDuel.
        f.state = FIGHTER_LOSING;
        StartClip(i, CLIP_LOOSING + m_stage.Random() % 3);
        f.locked = 1;
      } else {
        Idle(i);
      }
      break;
    case FIGHTER_WINNING:
      FinishDuel(player);
      break;
    default:
      break;
  }
}

void CDuelLogic::Refuse() {
  // A running cooldown is not extended. For 0.5 s OnMouseInput turns away the player's clicks, and
  // the opponent's refused moves start the cooldown too.
  if (refusalCooldown <= 0.0f) refusalCooldown = 0.5f;
  m_stage.PlayEffect(SFX_FENCING_REFUSED);
}

void CDuelLogic::DoMove(int fighter, int cell, int attack) {
  CDuelFighter& f = fighters[static_cast<size_t>(fighter)];
  CDuelFighter& other = fighters[static_cast<size_t>(1 - fighter)];
  // Exhaustion blocks only attacks; a lock refuses parries as well.
  if ((attack == 1 && f.exhausted) || f.locked) {
    Refuse();
    return;
  }
  if (attack == 0) {
    const bool attacked = other.state == FIGHTER_ATTACK || other.state == FIGHTER_SPECIAL_ATTACK;
    // For example, with a 0.655 s window a 1.2 s attack can be parried while its timer still shows
    // 0.545 s or more.
    if (f.state != FIGHTER_IDLE || !attacked || other.clipLength - other.clipTimer > parryWindow) {
      Refuse();
      return;
    }
    const bool special = other.state == FIGHTER_SPECIAL_ATTACK;
    f.state = special ? FIGHTER_SPECIAL_PARRY : FIGHTER_PARRY;
    // Taking the attacker's cell and remaining time, and clearing its willHit, makes both clips
    // end together with the attack counted as parried.
    f.clipTimer = f.clipLength = other.clipTimer;
    f.move = other.move;
    f.locked = 1;
    other.willHit = 0;
    PlayClip(fighter, (special ? CLIP_SPECIAL_PARRY : CLIP_PARRY) + Cell(f.move), f.clipLength);
    return;
  }
  int clip;
  if (f.state == FIGHTER_IDLE) {
    // Only a normal attack blocks a new one; attacking into a special attack is allowed.
    if (other.state == FIGHTER_ATTACK) {
      Refuse();
      return;
    }
    f.state = FIGHTER_ATTACK;
    clip = CLIP_ATTACK;
  } else if ((f.state == FIGHTER_ATTACK_END || f.state == FIGHTER_SPECIAL_ATTACK_END) && f.clipTimer <= comboWindow) {
    f.state = FIGHTER_SPECIAL_ATTACK;
    clip = CLIP_SPECIAL_ATTACK;
  } else {
    // Busy: the fighter waits for its clip's end, silently.
    f.locked = 1;
    return;
  }
  f.move = Cell(cell);
  f.willHit = 1;
  StartClip(fighter, clip + f.move);
  // An attack with less stamina than the cost still runs; it leaves 0 and exhausted, which lasts
  // until regeneration reaches 300.
  f.stamina -= attackCost;
  if (f.stamina < 0) {
    f.stamina = 0;
    f.exhausted = 1;
  }
  if (IDuelElement* element = m_stage.DuelElement()) {
    element->SetStamina(fighter, f.stamina);
    element->SetExhausted(fighter, f.exhausted != 0);
  }
  if (fighter == 0) OpponentReact();
}

void CDuelLogic::OpponentReact() {
  startPause = 0.0f;
  const CDuelFighter& player = fighters[0];
  const CDuelFighter& opponent = fighters[1];
  if (opponent.locked || opponent.state == FIGHTER_ATTACK || opponent.state == FIGHTER_SPECIAL_ATTACK) return;
  const int previous = lastPlayerMove;
  lastPlayerMove = player.move;
  lastMoveTimer = 5.0f;
  const int r = m_stage.Random() % 100;
  // The index is 0 for a first or repeated move and 1 for a changed move, plus 2 for a special
  // attack; it selects from parryPenalty.
  int index = (previous != -1 && previous != player.move) ? 1 : 0;
  if (player.state == FIGHTER_SPECIAL_ATTACK) index += 2;
  // At level 6 with the default penalties, 600 / 140 = 4, so the threshold is 74 (75% parry). It
  // is 54 for a changed move, 71 for a special attack and 34 for a changed special attack.
  const int threshold = (level * 100) / 140 - parryPenalty[static_cast<size_t>(index)] + 70;
  // The parry copies the player's move, so the cell passed is not used; DoMove may still refuse,
  // for example when the opponent is not idle.
  if (r <= threshold) DoMove(1, player.move, 0);
}

void CDuelLogic::ApplyHit(int victim) {
  CDuelFighter& v = fighters[static_cast<size_t>(victim)];
  const CDuelFighter& attacker = fighters[static_cast<size_t>(1 - victim)];
  // Integer division turns 10 into 14, so with the bonus the opponent falls in 8 hits instead of
  // 10.
  v.health -= (victim == 1 && playerBonus) ? (damage * 14) / 10 : damage;
  if (v.health <= 0) {
    v.health = 0;
    // The next attack end then goes to WINNING and this hit's end to LOSING; input and opponent
    // decisions stop.
    duelOver = 1;
  }
  if (IDuelElement* element = m_stage.DuelElement()) element->SetHealth(victim, v.health);
  v.state = FIGHTER_HIT;
  v.move = attacker.move;
  StartClip(victim, CLIP_HIT + Cell(attacker.move));
  v.locked = 1;
}

void CDuelLogic::FinishDuel(bool playerWon) {
  if (IDuelElement* element = m_stage.DuelElement())
    element->ReportResult(playerWon ? 0 : 1);
  else
    detached = 1;
  // Every later UpdateFighters call returns at once.
  finished = 1;
}

void CDuelLogic::OpponentDecision(float dt) {
  // The opponent attacks only when both fighters are idle, the pause is over and its stamina
  // exceeds attackCost + 1.
  if (startPause > 0.0f || duelOver || fighters[0].state != FIGHTER_IDLE || fighters[1].state != FIGHTER_IDLE ||
      fighters[1].stamina <= attackCost + 1)
    return;
  aiThinkTimer -= dt;
  // A timer of 0, as set after the opponent's own attack end, expires on the next frame.
  if (aiThinkTimer >= 0.0f) return;
  bool known = true;
  int chance = 0;
  if (aiMode == 1)
    chance = idleAttackChance;
  else if (aiMode == 2)
    chance = counterChance;
  else if (aiMode == 3)
    chance = chainChance[static_cast<size_t>(std::clamp(aiChain - 1, 0, 2))];
  else
    known = false;
  if (known) {
    const int r = m_stage.Random() % 100;
    // r runs over 0..99 and r <= chance passes, so a chance of 0 still attacks when r is 0 (1 in
    // 100), and 80 means 81 in 100.
    if (r <= chance) {
      DoMove(1, m_stage.Random() % 9, 1);
      return;
    }
  }
  // A failed roll or an unknown mode falls back to the idle mode, rechecked every 0.25 s; after a
  // successful attack, mode and chain are kept for the end clip to update.
  aiThinkTimer = 0.25f;
  aiMode = 1;
  aiChain = 0;
}

void CDuelLogic::OnMouseInput(int x, int y, int code) {
  // Only button-down codes 0 and 2 act.
  if ((code != 0 && code != 2) || duelOver || startPause > 5.0f) return;
  if (refusalCooldown > 0.0f) {
    m_stage.PlayEffect(SFX_FENCING_REFUSED);
    return;
  }
  if (code == 2) {
    DoMove(0, 0, 0);
    return;
  }
  const int column = CellOf(x, kGridX), row = CellOf(y, kGridY);
  if (column < 0 || row < 0) return;
  // Example: (700, 500) is column 1, row 2, so cell 7.
  DoMove(0, column + 3 * row, 1);
}
