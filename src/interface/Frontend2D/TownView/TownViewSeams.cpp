/*
 * Holds the single shared set of town view interface pointers, made on first use.
 */
#include "Frontend2D/TownView/TownViewSeams.h"

STownViewSeams& GetTownViewSeams() {
  static STownViewSeams seams;
  return seams;
}
