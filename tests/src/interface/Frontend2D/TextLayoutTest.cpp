// The text drawable's layout: word wrap, hyphenation points, line feeds, alignment, fonts and
// pictures by backslash codes, and the texture pages and part map they read.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/DrawText.h"
#include "Frontend2D/Drawables/TextLayout.h"
#include "InterfaceFixture.h"
#include "plexa/PartMapper.h"
#include "plexa/TexturePage.h"

namespace {
class TextLayoutTest : public InterfaceTest {
 protected:
  int W(const std::u16string& text, const char* font = CTextLayout::kDefaultFont) {
    return NPlexa::g_pFontMgr->GetFont(font)->LineWidth(text);
  }
  int Height() { return NPlexa::g_pFontMgr->GetFont(CTextLayout::kDefaultFont)->Height(); }
  // The texts of a line's runs, joined.
  std::u16string LineText(int i) {
    std::u16string out;
    for (const auto& run : layout.Line(i).texts) out += run.text;
    return out;
  }
  CTextLayout layout;
};
}  // namespace

TEST_F(TextLayoutTest, WordsWrapAtBlanksAndLongWordsAreCut) {
  layout.Layout(u"Havana Tortuga", W(u"Havana Tortuga") + 20);
  ASSERT_EQ(layout.LineCount(), 1);
  EXPECT_EQ(layout.Line(0).texts.size(), 1u);
  EXPECT_EQ(LineText(0), u"Havana Tortuga");
  EXPECT_EQ(layout.TotalHeight(), Height());

  layout.Layout(u"Havana Tortuga", W(u"Havana Tort"));
  ASSERT_EQ(layout.LineCount(), 2);
  EXPECT_EQ(LineText(0), u"Havana");
  EXPECT_EQ(LineText(1), u"Tortuga");
  EXPECT_EQ(layout.TotalHeight(), 2 * Height());

  // A word wider than the line is cut at the character that no longer fits.
  layout.Layout(u"Maracaibo", W(u"Mara") + 2);
  ASSERT_GE(layout.LineCount(), 2);
  EXPECT_EQ(LineText(0), u"Mara");
  EXPECT_EQ(LineText(1).substr(0, 2), u"ca");
  layout.Layout(u"Maracaibo", 0);
  EXPECT_EQ(layout.LineCount(), 0);
}

TEST_F(TextLayoutTest, SoftHyphensShowOnlyWhereTheLineBreaks) {
  layout.Layout(u"Ship_wright", W(u"Shipwright") + 10);
  ASSERT_EQ(layout.LineCount(), 1);
  EXPECT_EQ(LineText(0), u"Shipwright");
  layout.Layout(u"Ship_wright", W(u"Ship-wri"));
  ASSERT_EQ(layout.LineCount(), 2);
  EXPECT_EQ(LineText(0), u"Ship-");
  EXPECT_EQ(LineText(1), u"wright");
  // A hard hyphen stays and the line may break after it.
  layout.Layout(u"Port-au-Prince", W(u"Port-au-Pr"));
  ASSERT_EQ(layout.LineCount(), 2);
  EXPECT_EQ(LineText(0), u"Port-au-");
  EXPECT_EQ(LineText(1), u"Prince");
}

TEST_F(TextLayoutTest, LineFeedsAlignmentAndUnknownCodes) {
  layout.Layout(u"Nassau\n Kingston\n\nEnd", 400);
  ASSERT_EQ(layout.LineCount(), 4);
  EXPECT_EQ(LineText(1), u"Kingston");  // the blank after the line feed is skipped
  EXPECT_TRUE(layout.Line(2).texts.empty());
  EXPECT_EQ(layout.Line(2).height, Height());  // an empty line has the font's height

  layout.Layout(u"\\cNassau\n\\lKingston", 400);
  ASSERT_EQ(layout.LineCount(), 2);
  EXPECT_EQ(layout.Line(0).align, 2);
  EXPECT_EQ(layout.Line(1).align, 0);
  layout.Layout(u"\\rRight", 400);
  EXPECT_EQ(layout.Line(0).align, 1);

  layout.Layout(u"a\\xb", 400);
  EXPECT_EQ(LineText(0), u"a\\xb");
}

TEST_F(TextLayoutTest, FontsChangeAndPicturesSitInTheLine) {
  const char* bold = "FONT_BOLD_14";
  layout.Layout(u"Gold \\fFONT_BOLD_14?500", 400);
  ASSERT_EQ(layout.LineCount(), 1);
  ASSERT_EQ(layout.Line(0).texts.size(), 2u);
  EXPECT_EQ(layout.Line(0).texts[1].font, bold);
  EXPECT_EQ(layout.Line(0).texts[1].x, W(u"Gold "));

  // An inline picture: part 0 of a page named by a plain picture, like a glyph.
  layout.Layout(u"Pay 5 \\t0images/interface/intext/gold.yor? now", 400);
  ASSERT_EQ(layout.LineCount(), 1);
  ASSERT_EQ(layout.Line(0).images.size(), 1u);
  const auto& image = layout.Line(0).images[0];
  EXPECT_EQ(image.x, W(u"Pay 5 "));
  EXPECT_EQ(image.floating, 0);
  const int pictureWidth = image.page->GetPartRect(0).AbsWidth();
  EXPECT_EQ(layout.Line(0).texts.back().x, W(u"Pay 5 ") + pictureWidth);

  // A floating picture indents the lines beside it until the text passes its bottom.
  layout.SetImagePage("images/pages/frame.page");
  layout.Layout(u"\\dAOne\nTwo\nThree", 400);
  ASSERT_EQ(layout.LineCount(), 3);
  ASSERT_EQ(layout.Line(0).images.size(), 1u);
  EXPECT_EQ(layout.Line(0).images[0].floating, 1);
  EXPECT_EQ(layout.Line(0).texts[0].x, 12 + 4);
  const int lastX = layout.Line(2).texts[0].x;
  EXPECT_EQ(lastX, Height() > 12 ? 0 : 16);
}

TEST_F(TextLayoutTest, AMissingPictureThrowsOutOfTheLayoutButNotOutOfTheDrawable) {
  EXPECT_THROW(layout.Layout(u"x \\t0images/none.yor? y", 400), NPlexa::CTPExceptionTexNotLoaded);
  layout.SetImagePage("images/pages/frame.page");
  EXPECT_THROW(layout.Layout(u"\\dZ", 400), NPlexa::CTPExceptionTexIdxOOB);
  // The drawable is made only by copy (it reads no screen line) and shows nothing instead.
  EXPECT_EQ(Load("CDrawText Text 0 0 100 20"), nullptr);
  auto* text = static_cast<CDrawText*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawText", "Text", nullptr));
  ASSERT_NE(text, nullptr);
  text->Create();
  text->SetSize(300, 40);
  text->SetText(u"Treasure \\t0images/none.yor? here");
  Frame(text);
  EXPECT_EQ(text->Layout().LineCount(), 0);
  text->SetText(u"Treasure here");
  Frame(text);
  EXPECT_EQ(text->Layout().LineCount(), 1);
}

TEST_F(TextLayoutTest, PagesAndThePartMapAreCheckedWithTheirLines) {
  std::string picture, error;
  std::vector<NPlexa::CRect> parts;
  struct SCase {
    const char* text;
    const char* error;
  };
  const SCase bad[] = {
      {"part 0 0 4 4\n", "page.page:1: the page names no picture"},
      {"image a.yor\n", "page.page:1: the page has no parts"},
      {"image a.yor\nimage b.yor\n", "page.page:2: a second 'image'"},
      {"image a.yor\npart 0 0 0 4\n", "page.page:2: '0' is no number from 1 to 8192"},
      {"image a.yor\npart -1 0 4 4\n", "page.page:2: '-1' is no number from 0 to 8192"},
      {"image a.yor\npart 0 0 4\n", "page.page:2: 'part' takes left, top, width and height"},
      {"image b.page\n", "page.page:1: the picture of a page cannot be a page"},
      {"# fine\nframe 1 2\n", "page.page:2: unknown statement 'frame'"},
  };
  for (const SCase& c : bad) {
    EXPECT_FALSE(NPlexa::CTexturePage::ParsePage(c.text, "page.page", picture, parts, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_TRUE(NPlexa::CTexturePage::ParsePage("image a.yor # the picture\npart 1 2 3 4\n", "p", picture, parts, error));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (NPlexa::CRect{2, 1, 6, 4}));

  std::map<std::string, std::pair<std::string, int>> entries;
  EXPECT_FALSE(NPlexa::CPartMapper::ParseMap("a p.page 1\nA p.page 2\n", "m", entries, error));
  EXPECT_EQ(error, "m:2: the part 'A' is listed twice");
  EXPECT_FALSE(NPlexa::CPartMapper::ParseMap("a p.page 4096\n", "m", entries, error));
  EXPECT_FALSE(NPlexa::CPartMapper::ParseMap("\"a b p.page 1\n", "m", entries, error));
  EXPECT_TRUE(NPlexa::CPartMapper::ParseMap("\"a b\" p.page 1\n", "m", entries, error));

  // The game's map: the pop-up's badges lie on one page; a picture it does not list is a page
  // of one part; a page that is missing has no parts.
  EXPECT_EQ(NPlexa::g_pPartMapper->Lookup("imagesSD/cv2_seekarte_schiffinfo_boese.yor"),
            (std::pair<std::string, int>{"images/pages/seekarte.page", 1}));
  NPlexa::CTexturePage* page = nullptr;
  int index = -1;
  EXPECT_TRUE(NPlexa::g_pPartMapper->MapPartToTex("imagesSD\\Cv2_Progress_Small_Rot.yor", page, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(page->PartCount(), 1);
  EXPECT_EQ(page->GetPartRect(0), (NPlexa::CRect{0, 0, 10, 120}));
  NPlexa::g_pResMgr->DecRefCnt(page);
  EXPECT_FALSE(NPlexa::g_pPartMapper->MapPartToTex("images/none.page", page, index));
  EXPECT_THROW(page->GetPartRect(0), NPlexa::CTPExceptionTexNotLoaded);
  NPlexa::g_pResMgr->DecRefCnt(page);
}
