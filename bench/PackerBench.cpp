// Packing and unpacking a save-sized raw image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Synchronisation/Packer.h"
#include "Synchronisation/SaveFile.h"

namespace {
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// A raw image shaped like a late-game save: 60 towns, each with its goods, counters and
// house map (ground codes in patches, streets and houses scattered over them), then
// convoys, ships and traders whose records differ in a few fields, and the name tables.
Bytes SaveImage() {
  std::mt19937 rng(2024);
  Bytes b;
  Put32(b, 2000);
  for (uint32_t town = 0; town < 60; ++town) {
    Put32(b, (1u << 16) | town);
    for (int g = 0; g < 20; ++g) Put32(b, 20000 + rng() % 5000);
    for (int c = 0; c < 64; ++c) Put32(b, rng() % 8 == 0 ? rng() : 0);
    for (int row = 0; row < 128; ++row) {
      uint8_t ground = uint8_t(rng() % 4);
      for (int col = 0; col < 226; ++col) {
        if (rng() % 40 == 0) ground = uint8_t(rng() % 4);
        uint8_t cell = ground;
        if (rng() % 12 == 0) cell |= 0x10;                  // obstacle: a house
        if (row % 9 == 4 || col % 15 == 7) cell |= 0x20;    // a street over it
        b.push_back(cell);
      }
    }
    b.push_back(101);
  }
  b.push_back(123);
  for (uint32_t convoy = 0; convoy < 900; ++convoy) {
    Put32(b, (2u << 16) | convoy);
    Put32(b, rng() % 2432);
    Put32(b, rng() % 1920);
    for (int g = 0; g < 20; ++g) Put32(b, rng() % 3 == 0 ? rng() % 40000 : 0);
    b.insert(b.end(), 48, 0);
    Put32(b, 0xFFFF | (1u << 16));
  }
  for (uint32_t ship = 0; ship < 2500; ++ship) {
    Put32(b, (3u << 16) | ship);
    b.push_back(uint8_t(rng() % 16));
    Put32(b, 100 - rng() % 20);
    b.insert(b.end(), 31, 0);
  }
  const char* names[] = {"Juan de la Cosa ", "Henry Morgan ", "Anne Bonny ", "Francis Drake ", "Calico Jack "};
  for (int i = 0; i < 4000; ++i) {
    const char* name = names[rng() % 5];
    b.insert(b.end(), name, name + std::strlen(name));
    b.push_back(0);
  }
  return b;
}

const Bytes& Image() {
  static const Bytes image = SaveImage();
  return image;
}

void BM_PackSave(benchmark::State& state) {
  const Bytes& raw = Image();
  Bytes out(raw.size() + 4);
  for (auto _ : state) {
    const int32_t n = PackData(raw.data(), out.data(), int32_t(raw.size()));
    benchmark::DoNotOptimize(n);
    state.counters["ratio"] = double(n) / double(raw.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_PackSave)->Unit(benchmark::kMillisecond);

void BM_UnpackSave(benchmark::State& state) {
  const Bytes packed = PackBuffer(Image());
  Bytes raw(Image().size());
  for (auto _ : state) benchmark::DoNotOptimize(UnpackData(packed.data(), packed.size(), raw.data(), raw.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_UnpackSave)->Unit(benchmark::kMillisecond);

// Data that does not pack: the packer works until its output reaches the input's length and
// then stores it.
void BM_PackIncompressible(benchmark::State& state) {
  std::mt19937 rng(7);
  Bytes raw(Image().size());
  for (auto& x : raw) x = uint8_t(rng());
  Bytes out(raw.size() + 4);
  for (auto _ : state) benchmark::DoNotOptimize(PackData(raw.data(), out.data(), int32_t(raw.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_PackIncompressible)->Unit(benchmark::kMillisecond);

void BM_UnpackBufferWithLimit(benchmark::State& state) {
  const Bytes packed = PackBuffer(Image());
  for (auto _ : state) benchmark::DoNotOptimize(UnpackBuffer(packed, SAVE_RAW_LIMIT).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Image().size()));
}
BENCHMARK(BM_UnpackBufferWithLimit)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
