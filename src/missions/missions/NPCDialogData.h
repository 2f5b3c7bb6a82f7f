#pragma once
// The page of a character's dialog that a mission writes in OnText: its dialog type, its text
// and its answers. The characters show it.

#include <cstdint>
#include <string>
#include <vector>

class CNPCDialogData {
 public:
  struct SAnswer {
    std::u16string text;
    int32_t flag = 0;
  };
  void Clear() {
    m_iType = 0;
    m_sText.clear();
    m_Answers.clear();
  }

  int32_t m_iType = 0;  // DIALOG_NONE 0, DIALOG_STANDARD 1, DIALOG_CONVOY 2, DIALOG_TMAP 13
  std::u16string m_sText;
  std::vector<SAnswer> m_Answers;
};
