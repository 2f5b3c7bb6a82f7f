#pragma once
// A test of display texts: the given string tables, the cached formats taken from them, and
// the interface hooks of the formatting left unset. The tables, the cache and the hooks are
// emptied again at the end.

#include <gtest/gtest.h>

#include <string_view>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "support/TestStrings.h"

class CTextFixture : public ::testing::Test {
 protected:
  explicit CTextFixture(std::string_view strings) { UseOnlyStrings(strings); }
  void SetUp() override { InitTextFormats(); }
  void TearDown() override {
    TextFormatHooks() = {};
    UseOnlyStrings("");
    InitTextFormats();
  }
};
