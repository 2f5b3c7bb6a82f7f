/*
 * Copies the source name into the fixed buffer, stopping at its end or at kMaxFileChars
 * characters, and always ends it with a terminator.
 */
#include "Simulation/Events/LoadExeption.h"

CLoadExeption::CLoadExeption(const char* file, int32_t line) : m_iLine(line), m_szFile{} {
  int n = 0;
  if (file) {
    for (; n < kMaxFileChars && file[n] != '\0'; ++n) m_szFile[n] = file[n];
  }
  m_szFile[n] = '\0';
}
