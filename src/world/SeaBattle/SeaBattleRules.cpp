#include "SeaBattle/SeaBattleRules.h"

SSeaBattleRules& GetSeaBattleRules() {
  static SSeaBattleRules rules;
  return rules;
}
