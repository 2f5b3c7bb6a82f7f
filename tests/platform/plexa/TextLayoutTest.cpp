/*
 * Checks how marked-up text becomes positioned pieces under the default font: line breaks,
 * wrapping, alignment, colour runs, unknown tags and inline pictures. Picture sizes come from a
 * callback. The fixture resets the font manager before each test, so every layout is measured with
 * a fresh default font.
 */
#include <gtest/gtest.h>

#include "plexa/ArchiveManager.h"
#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/TextLayout.h"
#include "support/TempTree.h"

using namespace NPlexa;

namespace {
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pFontMgr->Reset();
    font = g_pFontMgr->GetFont("FONT_DEFAULT");
    ASSERT_NE(font, nullptr);
    style.font = "FONT_DEFAULT";
    style.color = 0xFF000000;
  }
  // Runs the layout with the fixture's style, which is the default font in opaque black. Wrapping
  // is on unless the caller turns it off, and with no callback given there are no picture sizes.
  STextLayout Lay(const std::u16string& text, int width, bool wrap = true,
                  const CTextLayout::SymbolSize& symbols = {}) {
    return CTextLayout::Layout(text, style, width, wrap, symbols);
  }
  CFont* font = nullptr;
  STextStyle style;
};
}  // namespace

TEST_F(TextLayoutTest, BreaksWrapsAndAligns) {
  const int line = font->Height();
  STextLayout one = Lay(u"Havana", 500);
  ASSERT_EQ(one.pieces.size(), 1u);
  EXPECT_EQ(one.height, line);
  EXPECT_EQ(one.width, font->LineWidth(u"Havana"));
  EXPECT_EQ(Lay(u"Havana<n>Tortuga", 500).height, 2 * line);
  // The number after n adds that many pixels below the break: two lines plus 10.
  EXPECT_EQ(Lay(u"Havana<n:10>Tortuga", 500).height, 2 * line + 10);
  // Wrapped at the blank; a word wider than the box is broken between its letters.
  const int word = font->LineWidth(u"Havana");
  // A box five pixels wider than one word cannot hold both words, so the line breaks at the blank;
  // with wrapping off the same text stays on one line.
  STextLayout wrapped = Lay(u"Havana Havana", word + 5);
  EXPECT_EQ(wrapped.height, 2 * line);
  EXPECT_EQ(Lay(u"Havana Havana", word + 5, false).height, line);
  EXPECT_GE(Lay(u"Maracaibo", word / 2).height, 2 * line);
  // Centred and right-aligned lines.
  EXPECT_EQ(Lay(u"<c>Havana", 400).pieces[0].rect.left, (400 - word) / 2);
  EXPECT_EQ(Lay(u"<r>Havana", 400).pieces[0].rect.left, 400 - word);
}

TEST_F(TextLayoutTest, ColoursFontsAndPicturesMakePiecesAndUnknownTagsAreText) {
  STextLayout runs = Lay(u"plain <col:FFFF0000>red<col> plain", 500);
  ASSERT_EQ(runs.pieces.size(), 3u);
  EXPECT_EQ(runs.pieces[1].text, u"red");
  EXPECT_EQ(runs.pieces[1].color, 0xFFFF0000u);
  EXPECT_EQ(runs.pieces[2].color, 0xFF000000u);
  EXPECT_EQ(Lay(u"a <what> b", 500).pieces[0].text, u"a <what> b");
  EXPECT_FALSE(CTextLayout::HasMarkup(u"a <what> b"));
  EXPECT_TRUE(CTextLayout::HasMarkup(u"a <n> b"));
  // A picture 40 high: it makes its line taller, unless the flow says it takes no height.
  auto symbols = [](const std::string&) { return CPoint{20, 40}; };
  STextLayout tall = Lay(u"Gold <g:INTEXT_GOLD_800x600.screen> coins", 500, true, symbols);
  EXPECT_EQ(tall.height, 40);
  ASSERT_EQ(tall.pieces.size(), 3u);
  EXPECT_TRUE(tall.pieces[1].symbol);
  EXPECT_EQ(tall.pieces[1].file, "INTEXT_GOLD_800x600.screen");
  EXPECT_EQ(tall.pieces[1].rect.Width(), 20);
  // The gs tag placed before the picture keeps the line at the font's height despite the picture's
  // 40.
  STextLayout flat = Lay(u"Gold <gs:TEXTFLUSS_KEINEHOEHE><g:X_800x600.screen> coins", 500, true, symbols);
  EXPECT_EQ(flat.height, font->Height());
}
