#pragma once
// Letters that carry a piece of the chart, as the letter classes give them to the treasure
// map: made by handle, and found through the map-letter resolver while the set lives.

#include <map>

#include "Simulation/Events/MapLetter.h"

struct STestMapLetter : IMapLetter {
  uint8_t GetMapLetterType() const override { return type; }
  CMapPos GetMapPosition() const override { return at; }
  uint16_t GetPiecesHeld() const override { return held; }
  uint8_t GetTreasurePiece() const override { return piece; }
  uint8_t type = kScriptLetter;
  CMapPos at;
  uint16_t held = 0;
  uint8_t piece = 0;
};

class CTestMapLetters {
 public:
  CTestMapLetters() {
    SetMapLetterResolver([this](CLetterHandle h) -> const IMapLetter* {
      const auto it = m_letters.find(h.GetValue());
      return it == m_letters.end() ? nullptr : &it->second;
    });
  }
  ~CTestMapLetters() { SetMapLetterResolver({}); }
  CTestMapLetters(const CTestMapLetters&) = delete;
  CTestMapLetters& operator=(const CTestMapLetters&) = delete;
  // The letter of the handle, made when there is none.
  STestMapLetter& operator[](CLetterHandle letter) { return m_letters[letter.GetValue()]; }

 private:
  std::map<uint32_t, STestMapLetter> m_letters;
};
