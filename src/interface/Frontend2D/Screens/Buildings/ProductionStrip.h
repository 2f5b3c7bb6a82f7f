#pragma once
// The row of production lines that the palace page and the warehouse overview show: one line
// per good the town can make (at most five, lowest goods first), each a copy of the line
// template "LAGERHAUS_PRODUKTION" named "Good_%02d_" under the page's screen, laid out in
// cells of the posider's width centred on the page. A line shows the office's daily output and
// its cost a barrel while the office runs an enterprise of that good, a warning while its jobs
// are not all filled, and a highlight over the symbol whose click asks for the business window.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "plexa/Drawable.h"

class CKontor;
class CStaticEx;
namespace NPlexa {
class CStatic;
class CTextBoxEx;
}  // namespace NPlexa

class CProductionStrip {
 public:
  static constexpr size_t kMaxLines = 5;
  static constexpr uint32_t kMade = 0xFFFFFFFFu, kNotMade = 0x64FFFFFFu;

  // One line: the controls of its copy of the template.
  struct SLine {
    NPlexa::CDrawable* screen = nullptr;
    CStaticEx* icon = nullptr;
    NPlexa::CTextBoxEx* output = nullptr;
    NPlexa::CTextBoxEx* cost = nullptr;
    NPlexa::CStatic* warning = nullptr;
    CStaticEx* highlight = nullptr;
    uint8_t goods = 0;
  };

  // The page's screen, the posider (its width the cell, its y the row's) and the hidden
  // template; the lines are made under the page.
  void Bind(NPlexa::CDrawable* page, NPlexa::CDrawable* posider, NPlexa::CDrawable* lineTemplate);
  // The lines destroyed and the controls forgotten.
  void Reset();
  void ObjectGone(NPlexa::CObject* object);
  // The lines made again for a town's production mask when their number no longer matches
  // the goods it makes (counted up to five: a town of more goods keeps its lines).
  void Rebuild(uint16_t productionMask);
  // Every line refreshed from the office; a click on a line's highlight calls `open`.
  void Refresh(const CKontor& office, const std::function<void(uint8_t)>& open);
  const std::vector<SLine>& Lines() const { return m_lines; }

 private:
  void Add(uint8_t goods);
  void Layout();
  void DeleteLines();

  NPlexa::CDrawable* m_page = nullptr;
  NPlexa::CDrawable* m_posider = nullptr;
  NPlexa::CDrawable* m_template = nullptr;
  std::vector<SLine> m_lines;
};

// The goods of a town's production mask among goods 0 to 18 (the mask has 16 bits), lowest
// first, at most `limit`.
std::vector<uint8_t> ProducedGoods(uint16_t productionMask, size_t limit);
