/*
 * Loads the scenario information screen, binds its caption and description boxes and writes both
 * texts through SetTexts. Close, ResetControls and ObjectGone drop the two pointers, after which
 * SetTexts writes nothing.
 */
#include "Frontend2D/MainMenu/ScenarioInfoPanel.h"

#include "plexa/TextBoxEx.h"

void CScenarioInfoPanel::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_description = FindControl<NPlexa::CTextBoxEx>("SZI_Desc", "CTextBoxEx");
  m_caption = FindControl<NPlexa::CTextBox>("SZI_Caption", "CTextBox");
  // The texts stay empty until a scenario is selected.
  SetTexts(u"", u"");
}

void CScenarioInfoPanel::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CScenarioInfoPanel::ResetControls() {
  m_caption = nullptr;
  m_description = nullptr;
  CBaseControl::ResetControls();
}

void CScenarioInfoPanel::ObjectGone(NPlexa::CObject* object) {
  Forget(m_caption, object);
  Forget(m_description, object);
  CBaseControl::ObjectGone(object);
}

void CScenarioInfoPanel::SetTexts(const std::u16string& caption, const std::u16string& description) {
  if (m_caption) m_caption->SetText(caption);
  if (m_description) m_description->SetText(description);
}
