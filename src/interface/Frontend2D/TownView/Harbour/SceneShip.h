#pragma once
// One ship shown at a berth of the harbour scene, with its eased sail-in and sail-out, and the
// motion state the ship renderer reads of it.

#include <cstdint>

#include "Base/Matrix4.h"
#include "Simulation/Ships/SceneShipManager.h"

// What the ship renderer reads of a scene ship's motion.
class CSceneShipMotion {
 public:
  void SetRendererByte(uint8_t value) { m_uRendererByte = value; }
  uint8_t GetRendererByte() const { return m_uRendererByte; }
  // The changed flag is set at creation and whenever the speed changes.
  bool TestChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }
  // Only a different value sets the changed flag.
  void SetSpeed(float speed) {
    if (speed != m_fSpeed) m_bChanged = true;
    m_fSpeed = speed;
  }
  float GetSpeed() const { return m_fSpeed; }
  float GetTurnValue() const { return m_fTurn; }
  void SetTurnValue(float turn) { m_fTurn = turn; }
  uint8_t GetShipClass() const { return m_uShipClass; }
  uint8_t GetSailVariant() const { return m_uSailVariant; }
  // Set once at adding: the sail variant 9 for classes 0 to 3, 8 above 3, 0 for the player's (5).
  void SetShipClass(uint8_t shipClass);

 private:
  bool m_bChanged = true;
  float m_fSpeed = 0.1f;
  uint8_t m_uShipClass = 0;
  uint8_t m_uSailVariant = 0;
  float m_fTurn = 0.0f;
  uint8_t m_uRendererByte = 0;
};

class CSceneShip : public ISceneShip {
 public:
  static constexpr float kSailDistance = 2000.0f;
  static constexpr double kTimeScale = 0.00005;  // a movement in 20 seconds
  static constexpr float kScale = 6.0104074f;

  enum EState : uint8_t { kIdle = 0, kHidden = 1, kShown = 2 };

  // Adds the id's minimap marker.
  explicit CSceneShip(uint32_t id);
  ~CSceneShip() override = default;

  // ISceneShip: the model value, the damage look and the flag the harbour sets.
  void SetShipType(uint8_t type) override { m_iModel = type; }
  void SetCondition(uint8_t conditionClass) override { m_uCondition = conditionClass > 4 ? 4 : conditionClass; }
  void SetFlag(uint8_t nation, uint8_t style) override {
    m_uNation = nation;
    m_uFlagStyle = style;
  }

  // What the panels over the harbour's ships read: 1 once it sails out (or has gone from
  // view), and the point on the water where it lies while it is shown.
  uint8_t GetSceneState() const override { return m_uState == kHidden || m_bSailOutPending || m_bSailingOut ? 1 : 0; }
  bool GetScenePos(float (&pos)[3]) const override {
    if (m_uState != kShown) return false;
    for (int i = 0; i < 3; ++i) pos[i] = m_aPosition[i];
    return true;
  }

  void StartSailIn();
  void StartSailOut();
  // World matrix identity, model value 0, the movement flags cleared, the marker removed.
  void Reset();
  // Called every frame: the eased place along the heading, the matrix on the waves, the marker.
  void Update();

  // The renderer's reads.
  CSceneShipMotion& Motion() { return m_motion; }
  int32_t GetModel() const { return m_iModel; }
  uint8_t GetCondition() const { return m_uCondition; }
  uint8_t GetNation() const { return m_uNation; }
  uint8_t GetFlagStyle() const { return m_uFlagStyle; }
  const CMatrix4& GetWorldMatrix() const { return m_world; }
  uint8_t GetGroup() const { return m_uGroup; }
  uint32_t GetId() const { return m_uId; }
  // heading + pi while sailing out
  float GetHeading() const;
  uint8_t GetState() const { return m_uState; }
  void SetState(uint8_t state) { m_uState = state; }
  void GetPosition(float (&out)[4]) const;
  float GetDistanceFactor() const { return m_fDistance; }
  bool IsSailingOut() const { return m_bSailingOut; }
  bool IsSailOutPending() const { return m_bSailOutPending; }
  int32_t GetBerth() const { return m_iBerth; }
  bool IsPriority() const { return m_bPriority; }
  bool IsLarge() const { return m_bLarge; }
  bool HasNoBerth() const { return m_bNoBerth; }
  // The selection the town page mirrors on it (0 none, 1 another's convoy, 2 the player's).
  int32_t GetSelection() const { return m_iSelection; }
  void SetSelection(int32_t selection) { m_iSelection = selection; }

 private:
  friend class CSceneShipManager;

  CSceneShipMotion m_motion;
  int32_t m_iModel = 0;
  uint8_t m_uCondition = 0, m_uNation = 0, m_uFlagStyle = 0;
  CMatrix4 m_world;
  uint8_t m_uGroup = 0;
  uint32_t m_uId = 0;
  int32_t m_iBerth = -1;
  uint32_t m_uStart = 0;
  bool m_bPriority = false;
  bool m_bSailInPending = false, m_bSailOutPending = false, m_bSailingOut = false;
  bool m_bNoBerth = false;
  bool m_bLarge = false;
  float m_fBerthColumn = 0, m_fBerthRow = 0;
  float m_fHeading = 0;
  float m_fDistance = 0;
  float m_aPosition[4] = {};
  uint8_t m_uState = kIdle;
  int32_t m_iSelection = 0;
};
