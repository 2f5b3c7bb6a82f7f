#pragma once
// The amount behind an amount page's next and previous buttons: a value kept between a minimum
// and a maximum, moved by a step. Not saved; the characters set it up when a conversation
// starts.

#include <cstdint>

class CNPCDialogData;

class CNPCValueRange {
 public:
  CNPCValueRange() { Reset(); }

  // Value 0, maximum 2147483647, minimum 0, step 1.
  void Reset();
  void SetValue(int32_t value);
  void Increase();
  void Decrease();
  // At least 0 and at least the minimum; the value follows it down.
  void SetMaximum(int32_t maximum);
  // At least 0 and at most the maximum; the value follows it up.
  void SetMinimum(int32_t minimum);
  // 1 for a step of 0 or less.
  void SetStep(int32_t step) { m_iStep = step > 0 ? step : 1; }
  // The page's value and its two button flags.
  void WritePage(CNPCDialogData& page) const;

  int32_t GetValue() const { return m_iValue; }
  int32_t GetMaximum() const { return m_iMaximum; }
  int32_t GetMinimum() const { return m_iMinimum; }
  int32_t GetStep() const { return m_iStep; }

 private:
  // The value brought between minimum and maximum (64 bits: a step may carry it past either).
  void Clamp(int64_t value);

  int32_t m_iValue = 0;
  int32_t m_iMaximum = 0;
  int32_t m_iMinimum = 0;
  int32_t m_iStep = 1;
};
