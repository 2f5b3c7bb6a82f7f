#pragma once
// What a route's station does with one goods: the load half (buy in the market up to a price,
// or take from the player's trading office) and the unload half (sell down to a price, or
// store into the office). A price of -1 names the office; an amount below 0 means as many as
// possible. A new order is all zero: nothing to load or unload.

#include <cstdint>

struct CAutoTradeOrder {
  // The 16 bytes of a serialised order: two halves of i32 price, i16 amount, 2 spare bytes.
  static constexpr uint32_t kBytes = 16;
  static constexpr int32_t kOffice = -1;
  // An amount below 0 stands for this many.
  static constexpr int32_t kAsManyAsPossible = 32767;

  int32_t loadPrice = 0;
  int16_t loadAmount = 0;
  int32_t unloadPrice = 0;
  int16_t unloadAmount = 0;

  static int32_t Amount(int16_t amount) { return amount < 0 ? kAsManyAsPossible : amount; }
};
