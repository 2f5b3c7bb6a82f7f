/*
 * Holds the single process-wide services record, created on first use.
 */
#include "Frontend2D/Ingame/MainGameServices.h"

SMainGameServices& GetMainGameServices() {
  static SMainGameServices services;
  return services;
}
