#pragma once
// One question to the player as the question store queues it: its type, the running id the
// store gave it, the subject (a raw handle, or for a few types a plain number) and two
// parameters whose meaning depends on the type.

#include <cstdint>

struct QuestionRecord {
  uint8_t m_nType = 255;
  int32_t m_nId = -1;
  uint32_t m_Subject = 0;
  int32_t m_nParam1 = 0;
  int32_t m_nParam2 = 0;
};
