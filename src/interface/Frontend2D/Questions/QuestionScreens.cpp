/*
 * Makes and keeps the battle-end dialog and the artifact display for an owner without window
 * slots. Each opening makes a new controller that is modal and placed. Each close first moves the
 * controller into a retired slot and then closes it, so the object still exists while its own
 * button's signal runs. The retired one is freed at the next opening or with this object.
 */
#include "Frontend2D/Questions/QuestionScreens.h"

#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "plexa/StringManager.h"

namespace {
constexpr int kMediumButton = 1;
}  // namespace

std::unique_ptr<CBattleEndDialog> CQuestionScreens::MakeBattleEndDialog() {
  auto dialog = std::make_unique<CBattleEndDialog>();
  dialog->Setup(nullptr);
  return dialog;
}

std::unique_ptr<CArtifactDisplay> CQuestionScreens::MakeArtifactDisplay(const sigc::slot<void()>& close) {
  auto display = std::make_unique<CArtifactDisplay>();
  display->Setup(nullptr);
  display->AddButton(kMediumButton, NPlexa::g_pStringMgr->GetText("IDCV_CLOSE"), true, close);
  return display;
}

CQuestionScreens::CQuestionScreens() = default;

CQuestionScreens::~CQuestionScreens() { CloseAll(); }

CBattleEndDialog* CQuestionScreens::OpenBattleEndDialog() {
  // A second opening while one is shown gets null; the open dialog is not replaced.
  if (m_battleEnd) return nullptr;
  // The last closed dialog is freed only here, long after its close request has returned.
  m_retiredBattleEnd.reset();
  auto dialog = MakeBattleEndDialog();
  dialog->SetModal(true);
  dialog->ConnectCloseRequest(sigc::mem_fun(*this, &CQuestionScreens::CloseBattleEndDialog));
  PlaceDialog(dialog.get(), true);
  m_battleEnd = std::move(dialog);
  return m_battleEnd.get();
}

void CQuestionScreens::CloseBattleEndDialog() {
  if (!m_battleEnd) return;
  // Moved before Close, so the dialog that asked to close still lives until the next opening.
  m_retiredBattleEnd = std::move(m_battleEnd);
  m_retiredBattleEnd->Close();
}

CArtifactDisplay* CQuestionScreens::ShowArtifacts() {
  // Unlike the battle-end dialog, asking again hands back the open display rather than null.
  if (m_artifacts) return m_artifacts.get();
  m_retiredArtifacts.reset();
  auto display = MakeArtifactDisplay(sigc::mem_fun(*this, &CQuestionScreens::CloseArtifacts));
  display->SetModal(true);
  PlaceDialog(display.get(), true);
  m_artifacts = std::move(display);
  return m_artifacts.get();
}

void CQuestionScreens::CloseArtifacts() {
  if (!m_artifacts) return;
  m_retiredArtifacts = std::move(m_artifacts);
  m_retiredArtifacts->Close();
}

void CQuestionScreens::CloseAll() {
  CloseBattleEndDialog();
  CloseArtifacts();
}
