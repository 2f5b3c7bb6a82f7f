/*
 * Holds the program's one nation seams object, made on first use.
 */
#include "Simulation/NationSeams.h"

SNationSeams& GetNationSeams() {
  static SNationSeams seams;
  return seams;
}
