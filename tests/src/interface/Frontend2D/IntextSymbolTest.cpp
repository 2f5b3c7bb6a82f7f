// Every in-text symbol of the text tables names a screen file of the interface that loads,
// holds a picture of the archives, and is laid out inline by the extended text box.

#include <gtest/gtest.h>

#include <cstring>

#include "Base/TextCache.h"
#include "InterfaceFixture.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"
#include "plexa/Text.h"

TEST_F(InterfaceDrawTest, EveryInTextSymbolsScreenLoadsWithItsPicture) {
  for (const char* key : TextCache::kSymbolKeys) {
    const std::string tag = NPlexa::Utf16ToUtf8(NPlexa::g_pStringMgr->GetText(key));
    ASSERT_EQ(tag.compare(0, 3, "<g:"), 0) << key << " = " << tag;
    ASSERT_EQ(tag.back(), '>') << key;
    const std::string file = tag.substr(3, tag.size() - 4);
    NPlexa::CDrawable* symbol = NPlexa::g_pDrawableFab->CreateType(nullptr, file.c_str());
    ASSERT_NE(symbol, nullptr) << key << ": " << file;
    EXPECT_STREQ(symbol->ClassName(), "CScreen") << key;
    EXPECT_GE(symbol->Height(), 12) << key;
    EXPECT_LE(symbol->Height(), 18) << key;  // fits a line of text
    auto* picture = symbol->Children().empty() ? nullptr : dynamic_cast<NPlexa::CStatic*>(symbol->Children()[0]);
    ASSERT_NE(picture, nullptr) << key;
    delete symbol;
  }
  // Inline in text, a symbol becomes a piece of the laid-out text with its picture drawn.
  auto* box = static_cast<NPlexa::CTextBoxEx*>(Load("CTextBoxEx Line 100 100 400 40 font=FONT_WHITE_14"));
  ASSERT_NE(box, nullptr);
  box->SetText(u"Paid 500 " + NPlexa::g_pStringMgr->GetText("INTEXT_GOLD") + u" to the crew");
  NPlexa::CDrawable* piece = nullptr;
  for (NPlexa::CObject* c : box->Children())
    if (std::strcmp(c->ClassName(), "CScreen") == 0) piece = static_cast<NPlexa::CDrawable*>(c);
  ASSERT_NE(piece, nullptr);
  auto shot = Draw();
  ASSERT_TRUE(shot);
  int gold = 0;
  const NPlexa::CRect r = piece->AbsRect();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = shot->At(x, y);
      gold += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0x60 && (c & 0xFF) < 0x70;
    }
  EXPECT_GT(gold, 30);  // the gold coin
}
