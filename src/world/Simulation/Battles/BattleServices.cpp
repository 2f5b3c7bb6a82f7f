/*
 * Wires the battle classes into the world. A static initializer registers every type's factory.
 * Delayed initialization later calls Connect, which installs the battle array, publishes these
 * services and fills the convoy and battle hooks that start new battles; Disconnect undoes this.
 * The service methods look up an element by handle, and a missing element neither holds the world
 * nor blocks saving.
 */
#include "Simulation/Battles/BattleServices.h"

#include <ostream>

#include "Base/ExtLoader.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/CoastBattle.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/Battles/IslandMainBattle.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Battles/SmugglerBattle.h"
#include "Simulation/Battles/BattleHooks.h"
#include "Simulation/ConvoyHooks.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "vlkext/Features.h"

void CBattleServices::Connect() {
  // The array is installed before the hooks are set, so any hook call finds an array to hold its
  // battle.
  GetWelt().Battles().Install<CBattleArray>();
  GetWorldServices().battles = this;
  GetConvoyHooks().newChooseBattle = [](CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
    NewChooseBattle(attacker, defender, parent);
  };
  GetBattleHooks().newShipBattle = &NewShipBattle;
  GetConvoyHooks().newSmugglerBattle = &NewSmugglerBattle;
  GetConvoyHooks().newCoastBattle = &NewCoastBattle;
  GetBattleHooks().newHarbourBattle = &NewHarbourBattle;
  GetConvoyHooks().testIslandMainBattle = &TestIslandMainBattle;
}

void CBattleServices::Disconnect() {
  // The hooks are cleared before the array is uninstalled, so nothing can start a battle into a
  // removed array.
  GetConvoyHooks().newChooseBattle = nullptr;
  GetBattleHooks().newShipBattle = nullptr;
  GetConvoyHooks().newSmugglerBattle = nullptr;
  GetConvoyHooks().newCoastBattle = nullptr;
  GetBattleHooks().newHarbourBattle = nullptr;
  GetConvoyHooks().testIslandMainBattle = nullptr;
  // Clears the world's pointer only when it still names this object.
  if (GetWorldServices().battles == this) GetWorldServices().battles = nullptr;
  GetWelt().Battles().Uninstall();
}

bool CBattleServices::Step(CBattleHandle battle) {
  CBaseElement* element = battle.Get();
  // A handle with no element steps nothing and does not hold the world.
  return element && element->Step();
}

void CBattleServices::OnWorldHeld(CBattleHandle battle) {
  CBaseElement* element = battle.Get();
  if (!element || !element->GetSeaBattle()) return;
  CCV2ExtLoader* loader = GetExtLoader();
  // The ship scene is stepped only for held sea battles, and only when the loader and its
  // ship-scene feature are present.
  if (auto* ships = loader ? static_cast<NVlkExt::IShipScene*>(loader->GetFeature(NVlkExt::kFeatureShipScene)) : nullptr)
    ships->StepBattle();
}

bool CBattleServices::AllowsSave(CBattleHandle battle) {
  const CBaseElement* element = battle.Get();
  // A handle with no element never blocks saving.
  return !element || element->AllowsSave();
}

CBattleServices& GetBattleServices() {
  static CBattleServices services;
  return services;
}

namespace {
// The battle classes, registered once at program start.
const bool g_types = (CBaseElement::Register(BATTLE_AUTO, &CAutoBattle::Create),
                      CBaseElement::Register(BATTLE_CHOOSE, &CChooseBattle::Create),
                      CBaseElement::Register(BATTLE_LAND, &CLandBattle::Create),
                      CBaseElement::Register(BATTLE_DUEL, &CDuelBattle::Create),
                      CBaseElement::Register(BATTLE_OCEAN, &COceanBattle::Create),
                      CBaseElement::Register(BATTLE_SMUGGLER, &CSmugglerBattle::Create),
                      CBaseElement::Register(BATTLE_COAST, &CCoastBattle::Create),
                      CBaseElement::Register(BATTLE_HARBOUR, &CHarbourBattle::Create),
                      CBaseElement::Register(BATTLE_ISLAND, &CIslandBattle::Create),
                      CBaseElement::Register(BATTLE_ISLAND_MAIN, &CIslandMainBattle::Create), true);

// Connect is deferred to the delayed initializations, unlike the factory registration above, which
// runs during static initialization. Disconnect is registered as its undo.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { GetBattleServices().Connect(); },
                                                                   [] { GetBattleServices().Disconnect(); },
                                                                   "Battles: Application");
}  // namespace
