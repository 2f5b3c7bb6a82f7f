/*
 * One generator for the whole program, made on its first use.
 */
#include "Frontend2D/Drawables/InterfaceRandom.h"

win::CRand& InterfaceRandom() {
  static win::CRand random;
  return random;
}
