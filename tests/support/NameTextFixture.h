#pragma once
// A test of the display texts of the world's objects: the text fixture's string tables over the
// name world of NameFakes.h.

#include <string_view>

#include "Simulation/WorldTexts.h"
#include "support/NameFakes.h"
#include "support/TextFixture.h"

class CNameTextFixture : public CTextFixture {
 protected:
  explicit CNameTextFixture(std::string_view strings) : CTextFixture(strings), fake(strings) {}
  CNameWorld fake;
};
