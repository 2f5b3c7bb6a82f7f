/*
 * Fills and reads one conversation page. SetType also sets the none-selected text, Clear resets
 * every field to its default, and reads of answers and spin flags beyond their range return fixed
 * fallbacks.
 */
#include "missions/NPCDialogData.h"

#include "plexa/StringManager.h"

namespace {
// The none-selected text of a page type's key, none for the pages without a list.
const char* NoneSelectedKey(int32_t type) {
  // The convoy and goods pages share a text. Every other type, including standard pages, leaves
  // the none-selected text empty.
  switch (type) {
    case CNPCDialogData::DIALOG_CONVOY:
    case CNPCDialogData::DIALOG_GOODS:
      return "ID_CONVOY_SELECT_NONE";
    case CNPCDialogData::DIALOG_SHIP:
      return "ID_CONVOY_SHIP_SELECT_NONE";
    case CNPCDialogData::DIALOG_STORE:
      return "ID_CONVOY_OFFICE_SELECT_NONE";
    default:
      return nullptr;
  }
}
}  // namespace

void CNPCDialogData::Clear() {
  m_iType = DIALOG_NONE;
  m_sTitle.clear();
  m_sText.clear();
  m_sSubText.clear();
  m_sNoneSelected.clear();
  m_sVoice.clear();
  m_Answers.clear();
  m_iValue = 0;
  m_uCanIncrease = 1;
  m_uCanDecrease = 1;
}

void CNPCDialogData::SetType(int32_t type) {
  m_iType = type;
  const char* key = NoneSelectedKey(type);
  // A type without a key clears any text left by an earlier type.
  m_sNoneSelected = key ? NPlexa::g_pStringMgr->GetText(key) : std::u16string();
}

// An index past the end writes "ERROR" into text, so callers get a visible placeholder along with
// false.
bool CNPCDialogData::GetAnswer(size_t index, std::u16string& text) const {
  if (index >= m_Answers.size()) {
    text = u"ERROR";
    return false;
  }
  text = m_Answers[index].text;
  return m_Answers[index].flag != 0;
}

// Only indexes 0 and 1 exist. Any other index reads 0, and SetSpinFlag ignores it.
uint8_t CNPCDialogData::GetSpinFlag(int32_t index) const {
  if (index == 0) return m_uCanIncrease;
  if (index == 1) return m_uCanDecrease;
  return 0;
}

void CNPCDialogData::SetSpinFlag(int32_t index, uint8_t value) {
  if (index == 0) m_uCanIncrease = value;
  if (index == 1) m_uCanDecrease = value;
}
