/*
 * Routes game occasions to mission events. A single static instance, connected by a
 * delayed-initialization plug-in, registers itself as the world's and the ships' mission interface
 * and hooks the game menu and the question store's popups. World events are built on the stack and
 * triggered on the world's event source. Convoy events go to the convoy's own source, and popup
 * events go straight to one mission through CallReported.
 */
#include "missions/MissionEventServices.h"

#include <ostream>

#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/events/EventBattleShipStatus.h"
#include "missions/events/EventConvoyDestroy.h"
#include "missions/events/EventConvoyEnterTown.h"
#include "missions/events/EventConvoyLeaveTown.h"
#include "missions/events/EventGameMenu.h"
#include "missions/events/EventIslandBattle.h"
#include "missions/events/EventPauseGame.h"
#include "missions/events/EventPlayerLevelUp.h"
#include "missions/events/EventPopupClose.h"
#include "missions/events/EventTownBattleEnd.h"
#include "missions/events/EventTraderEnterTown.h"

namespace {
// The one instance whose address Connect installs and Disconnect removes.
CMissionEventServices g_Services;

// Registered during static initialization. The first lambda connects when delayed initialization
// runs, and the second undoes it.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { g_Services.Connect(); }, [] { g_Services.Disconnect(); }, "MissionEvents: Application, QuestionStore");

// A convoy the handle no longer reaches gets no event and no error.
void RaiseOwn(CConvoyHandle convoy, CMissionEvent& event) {
  if (CKonvoi* object = convoy.Get()) object->GetEventSource().TriggerEvent(event);
}

// The event lives only while the trigger runs, and handlers receive it by reference.
template <class Event, class... Args>
void RaiseOnWorld(Args... args) {
  Event event(args...);
  CMissionEventServices::RaiseWorld(event);
}

template <class Event, class... Args>
void RaiseOnConvoy(CConvoyHandle convoy, Args... args) {
  Event event(convoy, args...);
  RaiseOwn(convoy, event);
}
}  // namespace

void CMissionEventServices::Connect() {
  GetWorldServices().missions = this;
  ConnectShipSeam<IShipMissions>(&SShipSeams::missions, this);
  // A captureless lambda forwards all five hook values to the static raiser. The -1 defaults apply
  // only to direct RaiseGameMenu calls.
  SetGameMenuEventHook([](int32_t menu, int32_t value, bool open, int32_t first, int32_t second) {
    RaiseGameMenu(menu, value, open, first, second);
  });
  // Without a question store at connect time, the popup hooks are left unconnected.
  if (CQuestionStore* store = GetQuestionStore()) ConnectPopups(store->Hooks(), true);
}

void CMissionEventServices::Disconnect() {
  // Cleared only if it still points here, so a different interface installed since then stays in
  // place.
  if (GetWorldServices().missions == this) GetWorldServices().missions = nullptr;
  DisconnectShipSeam<IShipMissions>(&SShipSeams::missions, this);
  SetGameMenuEventHook(nullptr);
  if (CQuestionStore* store = GetQuestionStore()) ConnectPopups(store->Hooks(), false);
}

void CMissionEventServices::RaiseWorld(CMissionEvent& event) { GetWelt().GetEventSource().TriggerEvent(event); }

void CMissionEventServices::RaisePauseGame(bool paused) { RaiseOnWorld<CEventPauseGame>(paused); }

void CMissionEventServices::RaisePlayerLevelUp(uint8_t rank) { RaiseOnWorld<CEventPlayerLevelUp>(rank); }

void CMissionEventServices::RaiseTraderEnterTown(CHaendlerHandle trader, CStadtHandle town) {
  RaiseOnWorld<CEventTraderEnterTown>(trader, town);
}

void CMissionEventServices::RaiseGameMenu(int32_t menu, int32_t submenu, bool open, int32_t first, int32_t second) {
  RaiseOnWorld<CEventGameMenu>(menu, submenu, open, first, second);
}

void CMissionEventServices::RaiseBattleShipStatus(CSchiffHandle ship, int32_t status) {
  RaiseOnWorld<CEventBattleShipStatus>(ship, status);
}

void CMissionEventServices::RaiseTownBattleEnd(CConvoyHandle attacker, CStadtHandle town, bool landAttack,
                                               bool attackerWins, bool annexation) {
  RaiseOnWorld<CEventTownBattleEnd>(attacker, town, landAttack, attackerWins, annexation);
}

void CMissionEventServices::RaiseIslandBattleStart(CBattleHandle battle) {
  RaiseOnWorld<CEventIslandBattleStart>(battle);
}

void CMissionEventServices::RaiseIslandBattleEnd(CBattleHandle battle, bool flag) {
  RaiseOnWorld<CEventIslandBattleEnd>(battle, flag);
}

void CMissionEventServices::RaiseConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) {
  RaiseOnConvoy<CEventConvoyLeaveTown>(convoy, town);
}

void CMissionEventServices::RaiseConvoyDestroy(CConvoyHandle convoy) { RaiseOnConvoy<CEventConvoyDestroy>(convoy); }

void CMissionEventServices::RaiseConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) {
  // The same event object goes first to the convoy's own source and then to the world's.
  CEventConvoyEnterTown event(convoy, town);
  RaiseOwn(convoy, event);
  RaiseWorld(event);
}

bool CMissionEventServices::AskPopupTexts(CMissionHandle mission, int32_t number, SPopupText& texts) {
  // Returns false only when the handler has no mission for the handle; otherwise it returns true
  // whatever CallReported does.
  CMission* object = GetMissionHandler()->GetElement(mission);
  if (!object) return false;
  CEventPopupText event(number, texts);
  object->CallReported(event);
  return true;
}

void CMissionEventServices::ReportPopupAnswer(CMissionHandle mission, int32_t question, int32_t answer) {
  CEventPopupClose event(question, answer);
  if (CMission* object = GetMissionHandler()->GetElement(mission)) object->CallReported(event);
}

// Both hooks are nulled first, so a disconnect leaves no stale hook and a connect replaces both.
void CMissionEventServices::ConnectPopups(SQuestionHooks& hooks, bool connect) {
  hooks.popupText = nullptr;
  hooks.popupClose = nullptr;
  if (!connect) return;
  // The store checks that the mission lives before it asks.
  hooks.popupText = [](CMissionHandle mission, int32_t number, SPopupText& out) { AskPopupTexts(mission, number, out); };
  // The store's uint32 question number is passed on as int32.
  hooks.popupClose = [](CMissionHandle mission, uint32_t question, int32_t button) {
    ReportPopupAnswer(mission, static_cast<int32_t>(question), button);
  };
}
