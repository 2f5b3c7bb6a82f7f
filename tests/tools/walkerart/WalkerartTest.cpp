/*
 * Checks walkerart. It checks that every file built from tools/walkerart/Walkers.txt matches the
 * committed file byte for byte, and that exactly 34 of them are .lcr files whose header fields are
 * right. It also checks that table lines which do not parse throw runtime_error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WalkerArt.h"
#include "support/BuildTree.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a signed 32-bit little-endian value byte by byte, so odd offsets such as 29 need no
// alignment.
int32_t Int(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
}  // namespace

// The committed files are what the table draws, and the table's files are the 34 the town view
// loads: the soldiers' two with a silhouette (version 7), the birds with five class values.
TEST(Walkerart, WritesTheCommittedWalkersAgain) {
  const std::vector<uint8_t> table = ReadFile(SourcePath("tools/walkerart/Walkers.txt"));
  const auto files = walkerart::GenerateAll(std::string(table.begin(), table.end()));
  int lcr = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(SourcePath("data/") + name) == bytes) << "run walkerart again";
    // The length check comes first because compare throws out_of_range when the start position is
    // past the end of a name shorter than four characters.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lcr") != 0) continue;
    ++lcr;
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(bytes[0], 0);
    const bool soldier = name.find("spanien") != std::string::npos;
    // Version byte 7 for files whose name contains "spanien", 6 for all others.
    EXPECT_EQ(bytes[1], soldier ? 7 : 6);
    EXPECT_EQ(Int(bytes, 20), 8) << "eight directions";
    // The field at 29 must be 5 when the field at 4 is 14, and 1 otherwise.
    EXPECT_EQ(Int(bytes, 29), Int(bytes, 4) == 14 ? 5 : 1) << "the class block its class reads";
  }
  EXPECT_EQ(lcr, 34);
}

TEST(Walkerart, RefusesATableLineThatDoesNotRead) {
  // A line cut short, an unknown word in the place of "person", and an unknown letter in the place
  // of "M" are each refused.
  EXPECT_THROW(walkerart::GenerateAll("mann1 8 person 3060a0\n"), std::runtime_error);
  EXPECT_THROW(walkerart::GenerateAll("mann1 8 robot 3060a0 M 300 8\n"), std::runtime_error);
  EXPECT_THROW(walkerart::GenerateAll("mann1 8 person 3060a0 Q 300 8\n"), std::runtime_error);
}
