#pragma once
// The rules of the sword duel: two fighters (0 the player, 1 the opponent) chain named clips on
// a three-by-three move grid, pay stamina for attacks, parry, hit and combo until one falls. The
// logic runs once per drawn frame with the real time elapsed; what it shows and plays goes
// through its stage (the fencing view), and what it reports through the duel element.

#include <array>
#include <cstdint>
#include <string>

// The 111 named clips, in groups; a group of nine holds one clip per grid cell.
enum EFencingClip : int {
  CLIP_ATTACK = 0,
  CLIP_SPECIAL_ATTACK = 9,
  CLIP_PARRY = 18,
  CLIP_SPECIAL_PARRY = 27,
  CLIP_ATTACK_END = 36,
  CLIP_ATTACK_PARRY_END = 45,
  CLIP_SPECIAL_ATTACK_END = 54,
  CLIP_SPECIAL_ATTACK_PARRY_END = 63,
  CLIP_PARRY_END = 72,
  CLIP_SPECIAL_PARRY_END = 81,
  CLIP_HIT = 90,
  CLIP_START = 99,
  CLIP_IDLE = 102,
  CLIP_LOOSING = 105,
  CLIP_WINNING = 108,
  CLIP_COUNT = 111
};
// "ATTACK_1" .. "WINNING3"; "" outside 0 .. 110.
std::string FencingClipName(int clip);

enum EFighterState : int {
  FIGHTER_START = 0,
  FIGHTER_IDLE,
  FIGHTER_ATTACK,
  FIGHTER_SPECIAL_ATTACK,
  FIGHTER_PARRY,
  FIGHTER_SPECIAL_PARRY,
  FIGHTER_ATTACK_END,
  FIGHTER_SPECIAL_ATTACK_END,
  FIGHTER_PARRY_END,
  FIGHTER_SPECIAL_PARRY_END,
  FIGHTER_HIT,
  FIGHTER_LOSING,
  FIGHTER_WINNING
};

struct CDuelFighter {
  int health = 100;
  int stamina = 1000;
  float shownStamina = 1000.0f;
  uint8_t exhausted = 0;
  float clipTimer = 0.0f;
  float clipLength = 0.0f;
  int move = 0;
  int state = FIGHTER_START;
  int clip = CLIP_START;
  uint8_t locked = 0;
  uint8_t willHit = 0;
};

// What the duel writes into its battle element while it lives.
class IDuelElement {
 public:
  virtual ~IDuelElement() = default;
  virtual void SetHealth(int fighter, int health) = 0;
  virtual void SetStamina(int fighter, int stamina) = 0;
  virtual void SetExhausted(int fighter, bool exhausted) = 0;
  // 0 the player won, 1 the player lost.
  virtual void ReportResult(int result) = 0;
};

// What the duel needs of the view it runs in.
class IDuelStage {
 public:
  virtual ~IDuelStage() = default;
  // Stops the fighter's figure and plays the clip with the stretch.
  virtual void PlayFigureClip(int fighter, int clip, float stretch) = 0;
  virtual void PlayEffect(int effect) = 0;
  // A rand()-like number of 0 to 32767.
  virtual int Random() = 0;
  // The live duel element, or none.
  virtual IDuelElement* DuelElement() = 0;
};

// The sound effects of the duel.
constexpr int SFX_FENCING_ATTACK = 55, SFX_FENCING_SPECIAL = 56, SFX_FENCING_HIT = 57, SFX_FENCING_PARRY = 58,
              SFX_FENCING_REFUSED = 59;

class CDuelLogic {
 public:
  explicit CDuelLogic(IDuelStage& stage) : m_stage(stage) {}

  // The duel values of a new duel at the level (steps of the set-up); fighters are started by
  // StartFighters.
  void ResetDuel(int level, bool playerBonus);
  // Both fighters fresh in a START clip.
  void StartFighters();

  void UpdateFighters(float dt);
  void DoMove(int fighter, int cell, int attack);
  // Codes: 0 left down, 1 left up, 2 right down, 3 right up, 255 move (view coordinates).
  void OnMouseInput(int x, int y, int code);
  void OpponentReact();
  void ApplyHit(int victim);
  void FinishDuel(bool playerWon);
  void PlayClip(int fighter, int clip, float length);
  void SetStartCountdown() { startPause = 4.9f; }
  // The spark for a cell from a block of the table: 0 the opponent's parry, 1 a hit on the
  // opponent, 2 the player's parry, 3 a hit on the player; kind 1 hit, 0 parry.
  void ShowSpark(int block, int cell, int kind);

  // The windows of the level.
  static float ParryWindowOf(int level);
  static float ComboWindowOf(int level);
  static int AttackCostOf(int level);

  std::array<CDuelFighter, 2> fighters{};
  std::array<float, CLIP_COUNT> clipLengths{};
  float timeScale = 1.0f;
  int level = 6;
  bool playerBonus = false;
  int damage = 10;
  int attackCost = 170;
  int regenRate = 25;
  float parryWindow = 0.7f, comboWindow = 0.5f;
  float startPause = 6.0f;
  float refusalCooldown = 0.0f;
  float regenClock = 0.0f;
  int lastPlayerMove = -1;
  float lastMoveTimer = 0.0f;
  int aiMode = 1;
  int aiChain = 0;
  float aiThinkTimer = 0.25f;
  std::array<int, 4> parryPenalty{0, 20, 3, 40};
  int idleAttackChance = 0;
  int counterChance = 40;
  std::array<int, 3> chainChance{80, 60, 40};
  uint8_t duelOver = 0;
  uint8_t finished = 0;
  uint8_t detached = 1;
  uint8_t playerSpecial = 0;
  // The one spark shown: position, kind (-1 none), time (negative while delayed).
  int sparkX = 0, sparkY = 0, sparkKind = -1;
  float sparkTime = 0.0f;

 private:
  void Refuse();
  void Idle(int fighter);
  void Winning(int fighter);
  // Starts a clip on a fighter with its own length.
  void StartClip(int fighter, int clip);
  void ClipEnded(int fighter);
  void OpponentDecision(float dt);

  IDuelStage& m_stage;
};
