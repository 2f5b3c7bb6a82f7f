#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Synchronisation/Packer.h"
#include "kestrand/Exception.h"

namespace {
using Bytes = std::vector<uint8_t>;

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One token of the packed form, as the format describes it: independent of the unpacker, so
// that the encoder's choices can be checked one by one.
struct Token {
  bool match;
  uint32_t value;  // the literal byte, or the distance
  uint32_t length;
  bool operator==(const Token&) const = default;
};

std::vector<Token> Tokens(const Bytes& packed) {
  std::vector<Token> tokens;
  const int32_t n = int32_t(packed[0] | packed[1] << 8 | packed[2] << 16 | uint32_t(packed[3]) << 24);
  size_t bit = 32;
  auto get = [&](int k) {
    uint32_t v = 0;
    for (int i = 0; i < k; ++i, ++bit) v |= uint32_t((packed.at(bit / 8) >> (bit % 8)) & 1) << i;
    return v;
  };
  for (int32_t produced = 0; produced < n;) {
    if (get(1) == 0) {
      tokens.push_back({false, get(8), 1});
      ++produced;
      continue;
    }
    const uint32_t c = get(3);
    const uint32_t distance = (2u << c) - 1 + get(int(c) + 1);
    uint32_t length = 2;
    for (int k = 2;; ++k) {
      const uint32_t field = get(k);
      length += field;
      if (field != (1u << k) - 1) break;
    }
    tokens.push_back({true, distance, length});
    produced += int32_t(length);
  }
  return tokens;
}

Token Lit(char c) { return {false, uint8_t(c), 1}; }
Token Match(uint32_t distance, uint32_t length) { return {true, distance, length}; }

Bytes RandomBytes(size_t n, uint32_t seed, int maxValue = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(0, maxValue);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(dist(rng));
  return b;
}

// Save-like content: fixed-size records of small counters, handles and names, with runs of
// zeros and values that change a little from record to record.
Bytes Records(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n);
  const char* names[] = {"Havanna", "Tortuga", "Santo Domingo", "Cartagena", "Port Royal"};
  for (uint32_t i = 0; b.size() < n; ++i) {
    const uint32_t handle = (1u << 16) | i;
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(handle >> (8 * k)));
    for (int g = 0; g < 20; ++g) {
      const uint32_t amount = rng() % 4 == 0 ? 0 : 1000 + rng() % 300;
      for (int k = 0; k < 4; ++k) b.push_back(uint8_t(amount >> (8 * k)));
    }
    const char* name = names[i % 5];
    b.insert(b.end(), name, name + std::strlen(name) + 1);
    b.insert(b.end(), 16 + rng() % 24, 0);
    b.push_back(101);
  }
  b.resize(n);
  return b;
}

Bytes Text(size_t n) {
  const std::string words[] = {"the ", "convoy ", "sails ", "to ", "Nassau ", "with ", "sugar ", "and ", "rum. "};
  Bytes b;
  for (size_t i = 0; b.size() < n; i = (i * 7 + 3) % 9) b.insert(b.end(), words[i].begin(), words[i].end());
  b.resize(n);
  return b;
}

Bytes Pack(const Bytes& raw) { return PackBuffer(raw); }
Bytes Unpack(const Bytes& packed) { return UnpackBuffer(packed, size_t(INT32_MAX)); }
}  // namespace

TEST(Packer, GoldenVectors) {
  struct Case {
    Bytes raw;
    Bytes packed;
  } cases[] = {
      {Bytes(20, 0), {0x14, 0, 0, 0, 0, 0, 0x84, 0x6F, 0, 0, 0, 0}},
      {Bytes(16, 0), {0x10, 0, 0, 0, 0, 0, 0x84, 0x2F, 0, 0, 0, 0}},
      {{}, {0, 0, 0, 0}},
      {Bytes(15, 7), {0xF1, 0xFF, 0xFF, 0xFF, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pack(c.raw), c.packed) << c.raw.size();
    EXPECT_EQ(Unpack(c.packed), c.raw) << c.raw.size();
  }
}

TEST(Packer, EncoderChoosesMatchesByTheRules) {
  struct Case {
    const char* what;
    std::string raw;
    std::vector<Token> tokens;
  } cases[] = {
      // Two earlier "abcd" match equally far: the nearer one wins.
      {"tie goes to the nearest", "abcdQabcdRabcdS!",
       {Lit('a'), Lit('b'), Lit('c'), Lit('d'), Lit('Q'), Match(5, 4), Lit('R'), Match(5, 4), Lit('S'), Lit('!')}},
      // The older candidate is longer and beats the nearer, shorter one.
      {"longer beats nearer", "abcdeQabcXabcde!",
       {Lit('a'), Lit('b'), Lit('c'), Lit('d'), Lit('e'), Lit('Q'), Match(6, 3), Lit('X'), Match(10, 5), Lit('!')}},
      // A run: the literal, then distance 1 over the rest of the run; a pair alone is no run.
      {"runs", "xyyzzzzzzzzq0123",
       {Lit('x'), Lit('y'), Lit('y'), Lit('z'), Match(1, 7), Lit('q'), Lit('0'), Lit('1'), Lit('2'), Lit('3')}},
      // A match that reaches the end of the input is taken at once.
      {"to the end", "0123456789012345678",
       {Lit('0'), Lit('1'), Lit('2'), Lit('3'), Lit('4'), Lit('5'), Lit('6'), Lit('7'), Lit('8'), Lit('9'),
        Match(10, 9)}},
  };
  for (const auto& c : cases) {
    const Bytes packed = Pack(FromString(c.raw));
    ASSERT_GT(int32_t(packed[3] << 24 | packed[2] << 16 | packed[1] << 8 | packed[0]), 0) << c.what;
    EXPECT_EQ(Tokens(packed), c.tokens) << c.what;
    EXPECT_EQ(Unpack(packed), FromString(c.raw)) << c.what;
  }
}

TEST(Packer, WindowReachesBack510Positions) {
  // Four marker bytes that occur nowhere else, repeated at a given distance inside zeros:
  // at 510 the repeat is one match, one position further it is out of reach.
  for (int distance : {510, 511}) {
    Bytes raw(1200, 0);
    const uint8_t marker[] = {0xF0, 0xF1, 0xF2, 0xF3};
    std::memcpy(raw.data() + 100, marker, 4);
    std::memcpy(raw.data() + 100 + distance, marker, 4);
    const auto tokens = Tokens(Pack(raw));
    size_t pos = 0;
    const Token* at = nullptr;
    for (const auto& t : tokens) {
      if (pos == size_t(100 + distance)) at = &t;
      pos += t.length;
    }
    ASSERT_NE(at, nullptr) << distance;
    if (distance == 510)
      EXPECT_TRUE(at->match && at->value == 510 && at->length >= 4);
    else
      EXPECT_EQ(*at, Lit(char(0xF0)));
  }
}

TEST(Packer, RoundTripsDataOfManySizes) {
  const std::pair<const char*, std::function<Bytes(size_t)>> kinds[] = {
      {"zeros", [](size_t n) { return Bytes(n, 0); }},
      {"random", [](size_t n) { return RandomBytes(n, uint32_t(n)); }},
      {"few values", [](size_t n) { return RandomBytes(n, uint32_t(n) + 1, 3); }},
      {"records", [](size_t n) { return Records(n, 11); }},
      {"text", [](size_t n) { return Text(n); }},
  };
  const size_t sizes[] = {0, 1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 100, 509, 510, 511, 512, 1021, 4096, 65539,
                          (1 << 20) + 5, (3 << 20) + 1};
  for (const auto& [name, make] : kinds) {
    for (size_t n : sizes) {
      const Bytes raw = make(n);
      const Bytes packed = Pack(raw);
      ASSERT_LE(packed.size(), n + 4) << name << " " << n;
      ASSERT_EQ(Unpack(packed), raw) << name << " " << n;
    }
  }
}

TEST(Packer, IncompressibleDataIsStored) {
  for (size_t n : {16u, 100u, 5000u, 300000u}) {
    const Bytes raw = RandomBytes(n, 77);
    const Bytes packed = Pack(raw);
    ASSERT_EQ(packed.size(), n + 4) << n;
    EXPECT_EQ(int32_t(packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24), -int32_t(n));
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), packed.begin() + 4));
  }
}

TEST(Packer, UnpackerRefusesDamagedData) {
  const Bytes zeros20 = {0x14, 0, 0, 0, 0, 0, 0x84, 0x6F, 0, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes packed;
    size_t capacity;
  } cases[] = {
      {"no length word", {0x14, 0, 0}, 100},
      {"INT_MIN length", {0, 0, 0, 0x80, 1, 2, 3, 4}, 100},
      {"stored bytes missing", {0xF6, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 100},
      {"longer than the output", zeros20, 19},
      {"stored longer than the output", {0xFE, 0xFF, 0xFF, 0xFF, 1, 2}, 1},
      {"bits missing", Bytes(zeros20.begin(), zeros20.begin() + 6), 20},
      {"match runs past the end", {0x13, 0, 0, 0, 0, 0, 0x84, 0x6F, 0, 0, 0, 0}, 100},
      // A match as the first token: distance 1 with nothing produced yet.
      {"match before the start", {0x14, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}, 100},
      // A literal, then a match whose length fields are all ones: it grows past the raw length.
      {"endless length", {0x14, 0, 0, 0, 0x00, 0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 100},
  };
  for (const auto& c : cases) {
    Bytes out(c.capacity);
    EXPECT_THROW(UnpackData(c.packed.data(), c.packed.size(), out.data(), out.size()), CException) << c.what;
  }
  // The limit is checked before anything is allocated.
  EXPECT_THROW(UnpackBuffer(Bytes{0xFF, 0xFF, 0xFF, 0x7F}, 104857600), CException);
  EXPECT_THROW(UnpackBuffer(Bytes{0x01, 0x00, 0x40, 0xF9}, 104857600), CException);
  EXPECT_EQ(UnpackBuffer(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 9}, 1), Bytes{9});
}

TEST(Packer, MutatedDataNeverBreaksTheUnpacker) {
  const Bytes samples[] = {Pack(Records(40000, 3)), Pack(Text(20000)), Pack(RandomBytes(3000, 9, 7)),
                           Pack(Bytes(5000, 0))};
  std::mt19937 rng(20240601);
  int refused = 0, accepted = 0;
  for (int i = 0; i < 6000; ++i) {
    Bytes packed = samples[i % 4];
    switch (rng() % 3) {
      case 0:  // a few random bytes
        for (uint32_t k = 1 + rng() % 4; k > 0; --k) packed[rng() % packed.size()] = uint8_t(rng());
        break;
      case 1:  // one flipped bit
        packed[rng() % packed.size()] ^= uint8_t(1u << (rng() % 8));
        break;
      default:  // cut short, sometimes damaged too
        packed.resize(rng() % packed.size());
        if (!packed.empty() && rng() % 2) packed[rng() % packed.size()] ^= 0x55;
        break;
    }
    try {
      const Bytes raw = UnpackBuffer(packed, 1 << 20);
      EXPECT_EQ(int32_t(raw.size()), PackedRawLength(packed.data(), packed.size()));
      ++accepted;
    } catch (const CException&) {
      ++refused;
    }
  }
  // Both outcomes occur, so the cases reach deep into the stream.
  EXPECT_GT(refused, 1000);
  EXPECT_GT(accepted, 100);
}
