// The goods amounts panel on the game's own screen file: a row of goods centred in the panel,
// at most five, each with its amount in barrels.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Screens/Trade/WarenMengen.h"
#include "InterfaceFixture.h"
#include "plexa/TextBoxEx.h"

TEST_F(InterfaceTest, TheGoodsAmountsPanelCentresItsRowAndKeepsToFiveGoods) {
  NPlexa::g_pStringMgr->LoadArchiveTables();
  InitTextFormats();
  NPlexa::CDrawable* host = Load("CScreen AMOUNTS_HOST 0 0 400 120\n");
  const struct {
    int added;
    size_t shown;
  } rows[] = {{1, 1}, {3, 3}, {6, 5}};
  for (const auto& row : rows) {
    CWarenMengen panel;
    panel.Setup(host);
    ASSERT_NE(panel.GetScreen(), nullptr);
    for (int i = 0; i < row.added; ++i) panel.AddGood(uint8_t(i), 10 * (i + 1));
    ASSERT_EQ(panel.Goods().size(), row.shown);
    // The row's middle is the panel's middle: one marker width a goods, the symbols and amounts
    // centred in theirs.
    const int width = std::abs(panel.GetScreen()->Width());
    const CWarenMengen::SGood& first = panel.Goods().front();
    const CWarenMengen::SGood& last = panel.Goods().back();
    const int left = first.symbol->Pos().x, right = last.symbol->Pos().x + last.symbol->Width();
    EXPECT_LE(std::abs((left + right) - width), 1) << row.added;
    EXPECT_EQ(first.amount->Pos().x + first.amount->Width() / 2, first.symbol->Pos().x + first.symbol->Width() / 2);
    EXPECT_EQ(first.amount->Text(), FormatBarrels(10, false));
    EXPECT_EQ(first.symbol->Name(), "Good_00_Symbol");
    panel.Close();
  }
  host->Destroy();
}
