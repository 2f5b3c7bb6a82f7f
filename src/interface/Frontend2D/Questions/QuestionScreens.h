#pragma once
// The two screens of the questions: the battle-end loot dialog and the artifact display. The
// makers set one up as every owner needs it; the running game's menu keeps them in its own
// window slots (CGameMenuQuestions). A CQuestionScreens keeps them for an owner without
// window slots: each opened modal and placed, and closed on its own request. A closed
// controller is kept until the next opening, since it closes from inside its own button's
// signal.

#include <memory>

#include "plexa/SigC.h"

class CArtifactDisplay;
class CBattleEndDialog;

class CQuestionScreens {
 public:
  // Set up without a parent, not yet modal or placed.
  static std::unique_ptr<CBattleEndDialog> MakeBattleEndDialog();
  // Set up without a parent, with its close button calling close.
  static std::unique_ptr<CArtifactDisplay> MakeArtifactDisplay(const sigc::slot<void()>& close);

  CQuestionScreens();
  ~CQuestionScreens();
  CQuestionScreens(const CQuestionScreens&) = delete;
  CQuestionScreens& operator=(const CQuestionScreens&) = delete;

  // Null while one is open.
  CBattleEndDialog* OpenBattleEndDialog();
  void CloseBattleEndDialog();
  // The open display, or a new one with its close button.
  CArtifactDisplay* ShowArtifacts();
  void CloseArtifacts();
  // Both closed (the game menu's CloseAll).
  void CloseAll();

  CBattleEndDialog* GetBattleEndDialog() const { return m_battleEnd.get(); }
  CArtifactDisplay* GetArtifacts() const { return m_artifacts.get(); }

 private:
  std::unique_ptr<CBattleEndDialog> m_battleEnd, m_retiredBattleEnd;
  std::unique_ptr<CArtifactDisplay> m_artifacts, m_retiredArtifacts;
};
