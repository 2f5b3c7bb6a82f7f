#pragma once
// The exception of every reader of save data and binary data files: where the first
// inconsistency was found, as a source name and a line. A plain value, thrown by value;
// loaders catch it by this exact type.

#include <cstdint>

class CLoadExeption {
 public:
  static constexpr int kMaxFileChars = 59;

  // Keeps at most the first 59 characters of the name; a null name leaves it empty.
  CLoadExeption(const char* file, int32_t line);

  int32_t GetLine() const { return m_iLine; }
  const char* GetFile() const { return m_szFile; }

 private:
  int32_t m_iLine;
  char m_szFile[kMaxFileChars + 1];
};
