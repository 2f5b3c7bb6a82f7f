/*
 * Holds one process-wide seams table, both pointers null until connected.
 */
#include "SeaBattle/SeaBattleSeams.h"

SSeaBattleSeams& GetSeaBattleSeams() {
  static SSeaBattleSeams seams;
  return seams;
}
