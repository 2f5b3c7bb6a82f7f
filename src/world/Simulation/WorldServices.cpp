/*
 * Holds the single registry of service pointers, built on first use, all null.
 */
#include "Simulation/WorldServices.h"

SWorldServices& GetWorldServices() {
  static SWorldServices services;
  return services;
}
