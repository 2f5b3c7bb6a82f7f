#include "missions/MissionSeams.h"

SMissionSeams& GetMissionSeams() {
  static SMissionSeams seams;
  return seams;
}
