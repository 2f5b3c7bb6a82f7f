#include "Simulation/Towns/ProductionTables.h"

#include <cmath>
#include <cstdio>

#include "Simulation/Towns/Goods.h"
#include "plexa/ResManager.h"

using NGoods::kProducible;

namespace NProduction {
namespace {
struct SRow {
  uint8_t workers;
  uint16_t outputPerWorker;
  uint16_t rawPerOutput;
  uint8_t rawGoods;
};
constexpr uint8_t kDefaultWorkers = 30;

SRow DefaultRow() {
  const int32_t perWorker = NGoods::GetBarrelSize() / 30;
  return {kDefaultWorkers, static_cast<uint16_t>(perWorker), static_cast<uint16_t>(perWorker), NGoods::kNone};
}

// Until the file is read the tables hold their defaults.
struct STables {
  SRow rows[kProducible];
  int32_t demand[NGoods::kMarketGoods];
  STables() {
    for (SRow& row : rows) row = DefaultRow();
    for (int32_t& d : demand) d = CFixed16::kOne;
  }
};
STables s_Tables;
SRow (&s_aRows)[kProducible] = s_Tables.rows;
int32_t (&s_aiDemand)[NGoods::kMarketGoods] = s_Tables.demand;

// A rate of the file as a 16-bit value; false when it does not fit (which the file then
// gets the defaults for).
bool ToRate(double v, uint16_t& out) {
  if (!std::isfinite(v) || v < 0 || v > 65535) return false;
  out = static_cast<uint16_t>(v);
  return true;
}
}  // namespace

uint8_t GetWorkersPerEnterprise(uint8_t kind) { return kind < kProducible ? s_aRows[kind].workers : 0; }
uint16_t GetOutputPerWorker(uint8_t kind) { return kind < kProducible ? s_aRows[kind].outputPerWorker : 0; }
uint16_t GetRawPerOutput(uint8_t kind) { return kind < kProducible ? s_aRows[kind].rawPerOutput : 0; }
uint8_t GetRawGoods(uint8_t kind) { return kind < kProducible ? s_aRows[kind].rawGoods : NGoods::kNone; }

void SetRow(uint8_t kind, uint8_t workers, uint16_t outputPerWorker, uint16_t rawPerOutput, uint8_t rawGoods) {
  if (kind < kProducible) s_aRows[kind] = {workers, outputPerWorker, rawPerOutput, rawGoods};
}

CFixed16 GetDemandFactor(uint8_t goods) {
  return goods < NGoods::kMarketGoods ? CFixed16::FromRaw(s_aiDemand[goods]) : CFixed16();
}

void SetDemandFactor(uint8_t goods, CFixed16 factor) {
  if (goods < NGoods::kMarketGoods) s_aiDemand[goods] = factor.GetRaw();
}

}  // namespace NProduction

void LoadProductionTables() {
  NPlexa::CIniRef ini(NGoods::kDataFile);
  // A size that would divide by zero or overflow the amounts falls back to the default.
  if (!NGoods::SetBarrelSize(ini->GetPrivateProfileIntA("Umrechnen", "FASS", 1000))) NGoods::SetBarrelSize(1000);
  const double barrel = NGoods::GetBarrelSize();

  for (uint8_t k = 0; k < kProducible; ++k) {
    const char* key = NGoods::GetKey(k);
    NProduction::SRow row = NProduction::DefaultRow();
    char text[33];
    ini->GetPrivateProfileStringA("Gewerbe", key, "", text, sizeof text);
    unsigned n = 0;
    float x = 0, y = 0;
    uint16_t perWorker = 0, rawPerOutput = 0;
    // A row that would divide by zero or not fit its fields is as good as missing.
    if (std::sscanf(text, "%u, %f, %f", &n, &x, &y) == 3 && (n & 0xFF) != 0 && x > 0 &&
        NProduction::ToRate(barrel * x / n, perWorker) && NProduction::ToRate(barrel * y / x, rawPerOutput))
      row = {static_cast<uint8_t>(n & 0xFF), perWorker, rawPerOutput, NGoods::kNone};

    char raw[65];
    ini->GetPrivateProfileStringA("Rohstoff", key, "", raw, sizeof raw);
    row.rawGoods = NGoods::ParseGoodsName(raw);
    NProduction::s_aRows[k] = row;
  }
}

void LoadGoodsDemand() {
  NPlexa::CIniRef ini(NGoods::kDataFile);
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    char text[33];
    ini->GetPrivateProfileStringA("Warenbedarf", NGoods::GetKey(g), "", text, sizeof text);
    float v = 0;
    int32_t factor = CFixed16::kOne;
    // A negative or enormous value is damaged data; it keeps the neutral factor.
    if (std::sscanf(text, "%f", &v) == 1 && std::isfinite(v) && v >= 0 && v <= 10000)
      factor = static_cast<int32_t>(v * 1.1 * 65536);
    NProduction::s_aiDemand[g] = factor;
  }
}
