// The engine's mesh files: what is written reads back the same; damaged files are refused with
// the offset of the fault, and a mesh that refuses a file keeps what it had.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "skarnel/Mesh.h"

using NSkarnel::CMesh;

namespace {
// Builds the good file every case below starts from: four corners at z = 2, their first colour
// byte 0, 60, 120, 180 and normal z -127, joined by two triangles.
CMesh Square() {
  CMesh mesh;
  mesh.Vertices().resize(4);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    mesh.Vertices()[i].position = {corners[i][0], corners[i][1], 2.0f};
    mesh.Vertices()[i].colour[0] = static_cast<uint8_t>(60 * i);
    mesh.Vertices()[i].normal[2] = -127;
  }
  mesh.Indices() = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// Writes v low byte first at offset at, the byte order of the file's counts; bytes must already
// hold at + 4 bytes.
void Put32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

TEST(Mesh, ReadsWhatItWritesLittleEndian) {
  const std::string bytes = Square().Write();
  // A 16-byte header, 20 bytes per vertex and 2 per index: 16 + 80 + 12 = 108.
  ASSERT_EQ(bytes.size(), 16u + 4 * 20 + 6 * 2);
  EXPECT_EQ(bytes.substr(0, 4), "CVMS");
  EXPECT_EQ(static_cast<uint8_t>(bytes[8]), 4);   // vertex count, low byte first
  EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 6);  // index count
  CMesh read;
  std::string error;
  ASSERT_TRUE(read.Read(bytes, &error)) << error;
  EXPECT_EQ(read.Write(), bytes);
  EXPECT_EQ(read.Vertices()[3].colour[0], 180);
  EXPECT_EQ(read.Vertices()[0].normal[2], -127);
  EXPECT_FLOAT_EQ(read.Centre().z, 2.0f);
  // The corners lie at sqrt(1 + 1) from the centre (0, 0, 2), so the radius is sqrt(2).
  EXPECT_NEAR(read.Radius(), std::sqrt(2.0f), 1e-5f);
}

TEST(Mesh, DamagedFilesAreRefusedAndTheOldMeshStays) {
  const std::string good = Square().Write();
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Copies the good file and overwrites one 32-bit header field, e.g. with(8, 5) claims five
  // vertices so the body runs past the end.
  auto with = [&](size_t at, uint32_t value) {
    std::string b = good;
    Put32(b, at, value);
    return b;
  };
  std::string badIndex = good;
  // Indices start at 16 + 80, two bytes each; +4 is the low byte of the third index, made 9 with
  // only four vertices.
  badIndex[16 + 80 + 4] = 9;
  std::string nanPosition = good;
  const uint32_t nan = 0x7FC00000u;
  // 0x7FC00000 is the IEEE-754 quiet NaN, placed 4 bytes into the second vertex record.
  std::memcpy(&nanPosition[16 + 20 + 4], &nan, 4);
  const Case cases[] = {
      {"empty", ""},
      {"cut header", good.substr(0, 10)},
      {"magic", "XVMS" + good.substr(4)},
      {"version", with(4, 7)},
      {"no vertices", with(8, 0)},
      {"too many vertices", with(8, 70000)},
      {"count beyond the file", with(8, 5)},
      {"half a triangle", with(12, 5)},
      {"huge index count", with(12, 0xFFFFFFFFu)},
      {"cut body", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"index beyond vertices", badIndex},
      {"not a number", nanPosition},
  };
  // Starts from the square so each refused read can be checked against the good bytes.
  CMesh mesh = Square();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(mesh.Read(c.bytes, &error));
    // Every refusal names the offset of its fault as "byte ".
    EXPECT_NE(error.find("byte "), std::string::npos) << error;
    EXPECT_EQ(mesh.Write(), good);
  }
}
