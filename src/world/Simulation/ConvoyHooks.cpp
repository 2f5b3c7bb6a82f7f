/*
 * Holds the one hooks record every caller shares, made on its first use.
 */
#include "Simulation/ConvoyHooks.h"

SConvoyHooks& GetConvoyHooks() {
  static SConvoyHooks hooks;
  return hooks;
}
