/*
 * Holds the trader seams; each SetTraderSeams call replaces the whole set at once.
 */
#include "Simulation/TraderSeams.h"

namespace {
STraderSeams s_Seams;
}  // namespace

void SetTraderSeams(const STraderSeams& seams) { s_Seams = seams; }
const STraderSeams& GetTraderSeams() { return s_Seams; }
