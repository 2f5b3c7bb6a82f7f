#pragma once
// One page of a conversation with a character: its page type, the caption, text and foot
// line, what a list page shows when nothing can be chosen, the answers, the page's value with
// the two button flags of the next and previous buttons, and the spoken line. A character's
// DialogData (or a mission's OnText) fills it; the conversation window shows it. Never saved:
// it is made again from the character's state whenever the window refreshes.

#include <cstdint>
#include <string>
#include <vector>

class CNPCDialogData {
 public:
  // Page types; the scripts know 0, 1, 2 and 13 as DIALOG_NONE, DIALOG_STANDARD, DIALOG_CONVOY
  // and DIALOG_TMAP.
  enum EType : int32_t {
    DIALOG_NONE = 0,
    DIALOG_STANDARD = 1,
    DIALOG_CONVOY = 2,
    DIALOG_SHIP = 3,
    DIALOG_STORE = 4,
    DIALOG_FESTIVAL = 5,
    DIALOG_GOODS = 6,
    DIALOG_GOODS_LIST = 7,
    DIALOG_LOANS = 8,
    DIALOG_AMOUNT = 9,
    DIALOG_TOWNS = 10,
    DIALOG_NATIONS = 11,
    DIALOG_CAPTAIN = 12,
    DIALOG_TMAP = 13,
  };
  struct SAnswer {
    std::u16string text;
    uint8_t flag = 1;  // enabled
  };

  // Type 0, every text empty, no answers, value 0, both buttons enabled.
  void Clear();
  // Stores the type and the none-selected text that goes with it (from the string manager).
  void SetType(int32_t type);
  void SetTitle(const std::u16string& title) { m_sTitle = title; }
  void SetText(const std::u16string& text) { m_sText = text; }
  void SetSubText(const std::u16string& text) { m_sSubText = text; }
  void SetVoice(const std::string& file) { m_sVoice = file; }
  void SetValue(int32_t value) { m_iValue = value; }
  void AddAnswer(const std::u16string& text, bool enabled) { m_Answers.push_back({text, uint8_t(enabled ? 1 : 0)}); }
  void ClearAnswers() { m_Answers.clear(); }
  // The enabled flag of an answer; an index beyond the answers gives "ERROR" and false.
  bool GetAnswer(size_t index, std::u16string& text) const;
  // 0: can increase, 1: can decrease; any other index reads 0 and is ignored when set.
  uint8_t GetSpinFlag(int32_t index) const;
  void SetSpinFlag(int32_t index, uint8_t value);

  int32_t GetType() const { return m_iType; }
  const std::u16string& GetTitle() const { return m_sTitle; }
  const std::u16string& GetText() const { return m_sText; }
  const std::u16string& GetSubText() const { return m_sSubText; }
  const std::u16string& GetNoneSelectedText() const { return m_sNoneSelected; }
  const std::vector<SAnswer>& GetAnswers() const { return m_Answers; }
  size_t GetAnswerCount() const { return m_Answers.size(); }
  int32_t GetValue() const { return m_iValue; }
  const std::string& GetVoice() const { return m_sVoice; }

  int32_t m_iType = DIALOG_NONE;
  std::u16string m_sTitle;
  std::u16string m_sText;
  std::u16string m_sSubText;
  std::u16string m_sNoneSelected;
  std::vector<SAnswer> m_Answers;
  int32_t m_iValue = 0;
  uint8_t m_uCanIncrease = 1;
  uint8_t m_uCanDecrease = 1;
  std::string m_sVoice;
};
