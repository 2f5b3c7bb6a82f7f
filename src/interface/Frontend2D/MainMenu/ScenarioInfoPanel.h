#pragma once
// The chosen scenario's title and description, shown beside the menu's scenario list and kept
// on screen while the scenario's set-up page replaces the list.

#include <string>

#include "Frontend2D/Drawables/BaseControl.h"

namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CScenarioInfoPanel : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "SZENARIO_INFO_800x600.screen";

  // Loads the screen and binds "SZI_Caption" and "SZI_Desc" (the CreateControl exception for a
  // missing or mistyped one); both start empty.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetTexts(const std::u16string& caption, const std::u16string& description);

  NPlexa::CTextBox* Caption() const { return m_caption; }
  NPlexa::CTextBoxEx* Description() const { return m_description; }

 private:
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBoxEx* m_description = nullptr;
};
