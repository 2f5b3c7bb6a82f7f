/*
 * Keeps the one name seams record; each lookup is null until its subsystem sets it through the
 * returned reference.
 */
#include "Simulation/NameSeams.h"

SNameSeams& GetNameSeams() {
  static SNameSeams seams;
  return seams;
}
