/*
 * Returns the one process-wide seam record, which is created on first call; function-local
 * construction means other static initialisers can fill it without depending on initialisation
 * order.
 */
#include "missions/ScriptSeams.h"

SScriptSeams& GetScriptSeams() {
  static SScriptSeams seams;
  return seams;
}
