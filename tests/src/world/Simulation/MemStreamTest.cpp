/*
 * Tests the load-error record and the byte stream used to save and load. A stream built without a
 * buffer only counts bytes. SaveTwoPass runs one callback twice: once to measure and once to fill
 * an exactly sized vector. A stream over a buffer reads the values back low byte first. Reads past
 * the end throw a load error naming the stream's source and line and leave the cursor in place.
 * Writes past a fixed buffer throw before any byte beyond it is touched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/MemStream.h"
#include "TestTypes.h"

// The source name is cut to its first 59 characters. Names of 59, 60 and 80 characters all keep
// the same 59 'a's, "x" is kept whole and a null name gives an empty string. The line number comes
// back unchanged in every case.
TEST(LoadExeption, KeepsAtMostTheFirst59CharactersOfTheSourceName) {
  const std::string name59(59, 'a');
  const std::string name60 = name59 + "b";
  const std::string name80 = name59 + std::string(21, 'c');
  struct Case {
    const char* name;
    std::string kept;
  } cases[] = {{name59.c_str(), name59}, {name60.c_str(), name59}, {name80.c_str(), name59}, {"x", "x"}, {nullptr, ""}};
  for (const Case& c : cases) {
    const CLoadExeption e(c.name, 42);
    EXPECT_EQ(e.GetFile(), c.kept);
    EXPECT_EQ(e.GetLine(), 42);
  }
}

TEST(MemStream, MeasuringPassGivesTheSizeTheWritingPassFillsExactly) {
  // The same calls must run on both passes, so the writes sit in one callback that is handed to
  // both streams.
  auto save = [](MemStream& s) {
    s.WriteU8(0xAB);
    s.WriteU16(0x1234);
    s.WriteI16(-2);
    s.WriteU32(0xDEADBEEF);
    s.WriteI32(-1);
    s.WriteU64(0x0102030405060708ull);
    s.WriteString("hi");
    s.WriteWString(u"abc");
    const uint8_t block[3] = {7, 8, 9};
    s.WriteBlock(block, 3);
  };
  MemStream measure;
  save(measure);
  EXPECT_TRUE(measure.IsMeasuring());
  // Each write adds its width: 1+2+2+4+4+8 for the integers, 3 for "hi" with its zero byte, 8 for
  // three 16-bit units and a 16-bit zero, and 3 for the block. That makes 35 bytes.
  ASSERT_EQ(measure.GetOffset(), 1u + 2 + 2 + 4 + 4 + 8 + 3 + 8 + 3);

  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass(save);
  // Values come out low byte first: 0x1234 as 0x34 0x12, and -2 as 0xFE 0xFF. Each string ends in
  // a zero of its unit width.
  const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0xFF, 0xFF, 0xFF,
                                         0xFF, 8,    7,    6,    5,    4,    3,    2,    1,    'h', 'i', 0,
                                         'a',  0,    'b',  0,    'c',  0,    0,    0,    7,    8,    9};
  EXPECT_EQ(bytes, expected);

  // The reading stream is given a mutable buffer, so the const result is copied first.
  std::vector<uint8_t> copy = bytes;
  MemStream in(copy.data(), copy.size());
  EXPECT_EQ(in.ReadU8(), 0xAB);
  EXPECT_EQ(in.ReadU16(), 0x1234);
  EXPECT_EQ(in.ReadI16(), -2);
  EXPECT_EQ(in.ReadU32(), 0xDEADBEEFu);
  EXPECT_EQ(in.ReadI32(), -1);
  EXPECT_EQ(in.ReadU64(), 0x0102030405060708ull);
  EXPECT_EQ(in.ReadString(), "hi");
  EXPECT_EQ(in.ReadWString(), u"abc");
  uint8_t block[3] = {};
  in.ReadBlock(block, 3);
  EXPECT_EQ(block[2], 9);
  // No bytes left over shows that the reads consumed exactly what the writes produced.
  EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(MemStream, ShortReadsThrowLine111AndLeaveTheCursor) {
  std::vector<uint8_t> data = {1, 2, 3};
  MemStream in(data.data(), data.size());
  // A four-byte read from three bytes fails before the cursor moves. The offset stays 0, and
  // CheckSize still reports all 3 bytes.
  EXPECT_EQ(LoadFailure([&] { in.ReadU32(); }), "Templates/MemStream:111");
  EXPECT_EQ(in.GetOffset(), 0u);
  EXPECT_EQ(in.CheckSize(3), 3u);
  in.ReadU16();
  EXPECT_EQ(in.ReadU8(), 3);  // exactly n bytes left reads
  EXPECT_EQ(LoadFailure([&] { in.ReadU8(); }), "Templates/MemStream:111");

  // A string must end inside the stream; a wide one in a whole unit.
  std::vector<uint8_t> text = {'a', 'b'};
  MemStream narrow(text.data(), text.size());
  // Two bytes with no zero byte give a string that never ends inside the stream.
  EXPECT_EQ(LoadFailure([&] { narrow.ReadString(); }), "Templates/MemStream:111");
  std::vector<uint8_t> wide = {'a', 0, 0};
  MemStream unit(wide.data(), wide.size());
  // The three bytes hold one 16-bit unit and a lone byte, so no whole zero unit ends the string
  // and the offset stays 0.
  EXPECT_EQ(LoadFailure([&] { unit.ReadWString(); }), "Templates/MemStream:111");
  EXPECT_EQ(unit.GetOffset(), 0u);

  MemStream measuring;
  // A measuring stream holds no bytes, so any read fails with the same source and line.
  EXPECT_EQ(LoadFailure([&] { measuring.ReadU8(); }), "Templates/MemStream:111");
}

TEST(MemStream, WritingPastTheBufferIsAFaultNotAnOverrun) {
  std::vector<uint8_t> buffer(3, 0xEE);
  // The stream sees only 2 of the 3 bytes. After one byte, a 16-bit write would need bytes 1 and
  // 2. It throws, and the guard value 0xEE at index 2 is left as it was.
  MemStream out(buffer.data(), 2);
  out.WriteU8(1);
  EXPECT_THROW(out.WriteU16(2), CException);
  EXPECT_EQ(buffer[2], 0xEE);

  int pass = 0;
  // The measuring pass writes two bytes and the writing pass one, so the measured and written
  // sizes disagree and SaveTwoPass throws.
  auto shrinking = [&](MemStream& s) {
    s.WriteU8(0);
    if (pass++ == 0) s.WriteU8(1);
  };
  EXPECT_THROW(MemStream::SaveTwoPass(shrinking), CException);
}
