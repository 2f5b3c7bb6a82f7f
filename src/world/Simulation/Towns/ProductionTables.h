#pragma once
// The production tables of the 16 producible goods and the goods' demand factors, read from
// the goods data file at every new game and every load, before the towns are made or loaded.

#include <cstdint>

#include "Simulation/Fixed.h"

namespace NProduction {

// Workers one enterprise building of the goods employs.
uint8_t GetWorkersPerEnterprise(uint8_t kind);
// Internal units one worker produces per day.
uint16_t GetOutputPerWorker(uint8_t kind);
// Internal units of raw material per barrel of product.
uint16_t GetRawPerOutput(uint8_t kind);
// The raw material's goods id, 255 for none.
uint8_t GetRawGoods(uint8_t kind);

// Sets one goods' row (for the loader and for tests).
void SetRow(uint8_t kind, uint8_t workers, uint16_t outputPerWorker, uint16_t rawPerOutput, uint8_t rawGoods);

// The daily demand per inhabitant of goods 0..18 (16.16); 0 for other ids.
CFixed16 GetDemandFactor(uint8_t goods);
void SetDemandFactor(uint8_t goods, CFixed16 factor);

}  // namespace NProduction

// Reads the barrel size ("Umrechnen"/"FASS"), the enterprise rows ("Gewerbe") and the raw
// materials ("Rohstoff").
void LoadProductionTables();
// Reads the demand factors ("Warenbedarf"): the value read times 1.1, 1.0 when unreadable.
void LoadGoodsDemand();
