#pragma once
// One 32-bit value per goods kind, indexed by the goods id 0-19.

#include <array>
#include <cstdint>

class CGoods {
 public:
  static constexpr uint8_t kCount = 20;

  // The id is taken as 8 bits; 20 or more throws CException.
  int32_t& operator[](uint32_t id);
  const int32_t& operator[](uint32_t id) const;

 private:
  std::array<int32_t, kCount> m_aiValues{};
};
