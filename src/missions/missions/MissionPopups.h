#pragma once
// What a mission's popups carry to the question store: the texts its OnPopupText handler gives
// for a question of the mission, and the goods lines of a goods popup, packed into the
// question's two numbers by the script function and unpacked by the store.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The texts a mission's OnPopupText handler gives (each key already made text).
struct SPopupText {
  std::u16string header;
  std::u16string body;
  std::vector<std::u16string> buttons;
};

// The goods lines of a mission's goods popup: up to three (goods id, amount), each with a
// goods id below 20 and an amount other than 0.
std::vector<std::pair<uint8_t, int32_t>> DecodePopupGoods(int32_t param1, int32_t param2);
// How the script function packs up to three goods ids and amounts into the two parameters.
std::pair<int32_t, int32_t> EncodePopupGoods(const int32_t goods[3], const int32_t amounts[3]);
