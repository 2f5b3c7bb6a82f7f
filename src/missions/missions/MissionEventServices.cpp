/*
 * Each occasion the game raises becomes a mission event built on the stack. It is triggered on the
 * world's event source, on a convoy's own source, on a source the caller gives, or handed straight
 * to one mission through the handler. One static instance serves all three interfaces. A delayed
 * initialization step connects it to the world services and the ship seams, and its counterpart
 * disconnects it again; an optional listener hears each change. The mission link to this instance
 * is held by a static seam link. Every event object exists only for the length of its trigger
 * call.
 */
#include "missions/MissionEventServices.h"

#include <ostream>

#include "Base/SeamLink.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/events/EventBattleShipStatus.h"
#include "missions/events/EventConvoyDestroy.h"
#include "missions/events/EventConvoyEnterTown.h"
#include "missions/events/EventConvoyLeaveTown.h"
#include "missions/events/EventConvoyMerge.h"
#include "missions/events/EventGameMenu.h"
#include "missions/events/EventIslandBattle.h"
#include "missions/events/EventPauseGame.h"
#include "missions/events/EventPlayerLevelUp.h"
#include "missions/events/EventPopupClose.h"
#include "missions/events/EventPopupText.h"
#include "missions/events/EventSeaBattleEnd.h"
#include "missions/events/EventSeaBattleStart.h"
#include "missions/events/EventSeaMarkerDelete.h"
#include "missions/events/EventSeaMarkerTrigger.h"
#include "missions/events/EventTimer.h"
#include "missions/events/EventTimerRT.h"
#include "missions/events/EventTownBattleEnd.h"
#include "missions/events/EventTraderEnterTown.h"

namespace {
// The one instance behind the world, ship and link interfaces; Connect and Disconnect run from the
// registration below.
CMissionEventServices g_Services;
// Set by SetConnectListener; while it is null, Connect and Disconnect tell nobody.
CMissionEventServices::ConnectListener g_pfnConnectListener = nullptr;

// Connect runs with the delayed initializations, after the parts the label names; the second
// function runs Disconnect at shutdown.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { g_Services.Connect(); }, [] { g_Services.Disconnect(); }, "MissionEvents: Application, QuestionStore");

// The world's link stands as long as the missions' code is there.
const TSeamLink<IMissionLink> g_WorldLink(GetMissionLink(), &g_Services);

// A convoy handle that no longer resolves drops the event without a call.
void RaiseOwn(CConvoyHandle convoy, CMissionEvent& event) {
  if (CKonvoi* object = convoy.Get()) object->GetEventSource().TriggerEvent(event);
}

// The arguments are taken by value and passed on to the event's constructor, and the event goes to
// the world's source.
template <class Event, class... Args>
void RaiseOnWorld(Args... args) {
  Event event(args...);
  CMissionEventServices::RaiseWorld(event);
}

// As RaiseOnWorld, but the convoy is the event's first argument and the event reaches only that
// convoy's own source.
template <class Event, class... Args>
void RaiseOnConvoy(CConvoyHandle convoy, Args... args) {
  Event event(convoy, args...);
  RaiseOwn(convoy, event);
}
}  // namespace

// The seams point at this instance before the listener hears true, so the hooks the listener
// connects can already reach the missions.
void CMissionEventServices::Connect() {
  GetWorldServices().missions = this;
  ConnectShipSeam<IShipMissions>(&SShipSeams::missions, this);
  if (g_pfnConnectListener) g_pfnConnectListener(true);
}

void CMissionEventServices::Disconnect() {
  // The world's pointer is cleared only while it still points here, so an instance connected later
  // is not cut off.
  if (GetWorldServices().missions == this) GetWorldServices().missions = nullptr;
  DisconnectShipSeam<IShipMissions>(&SShipSeams::missions, this);
  if (g_pfnConnectListener) g_pfnConnectListener(false);
}

void CMissionEventServices::SetConnectListener(ConnectListener listener) { g_pfnConnectListener = listener; }

void CMissionEventServices::TriggerSeaBattleStart(CBattleHandle battle) { RaiseOnWorld<CEventSeaBattleStart>(battle); }

void CMissionEventServices::TriggerSeaBattleEnd(CConvoyHandle winner, CConvoyHandle loser,
                                                const CConvoyBattleReport& winnerReport,
                                                const CConvoyBattleReport& loserReport,
                                                const CConvoyBattleReport& raided) {
  // Built directly, so the three reports go to the event by reference rather than as the by-value
  // arguments of RaiseOnWorld.
  CEventSeaBattleEnd event(winner, loser, winnerReport, loserReport, raided);
  RaiseWorld(event);
}

// Sea marker events go to the source the caller names, not to the world's.
void CMissionEventServices::TriggerSeaMarkerDelete(CEventSource& source, CSeaMarkerHandle marker) {
  CEventSeaMarkerDelete event(marker);
  source.TriggerEvent(event);
}

void CMissionEventServices::TriggerSeaMarkerTrigger(CEventSource& source, CSeaMarkerHandle marker,
                                                   CConvoyHandle convoy) {
  CEventSeaMarkerTrigger event(marker, convoy);
  source.TriggerEvent(event);
}

// False means no mission was reached. A play-time timer calls whatever element the handler finds
// for the handle; a game-time timer also needs that element's own handle to equal the given one.
// True is returned even when the handler failed, since CallReported logs that failure.
bool CMissionEventServices::FireMissionTimer(CMissionHandle mission, CEventHandle timer, bool playTime) {
  CMission* element = GetMissionHandler()->GetElement(mission);
  if (playTime) {
    if (!element) return false;
    CEventTimerRT event(timer);
    element->CallReported(event);
  } else {
    if (!element || element->GetHandle() != mission) return false;
    CEventTimer event(timer);
    element->CallReported(event);
  }
  return true;
}

void CMissionEventServices::EndScriptTimer(const std::string& script) { CMission::OnScriptTimer(script.c_str()); }

void CMissionEventServices::OfferMissions(CStadtHandle town, CHaendlerHandle trader) {
  GetMissionHandler()->OfferMissions(town, trader);
}

void CMissionEventServices::ResetMissions() { GetMissionHandler()->Reset(); }

// Every world-level raise in this file ends here, on the world's event source.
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

// The same event object reaches the convoy's own source first and then the world's.
void CMissionEventServices::RaiseConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) {
  CEventConvoyEnterTown event(convoy, town);
  RaiseOwn(convoy, event);
  RaiseWorld(event);
}

void CMissionEventServices::RaiseConvoyMerge(CConvoyHandle convoy, CConvoyHandle target) {
  RaiseOnConvoy<CEventConvoyMerge>(convoy, target);
}

// The handler fills texts through the event; true means the mission was called, even when its
// handler failed and CallReported only logged it.
bool CMissionEventServices::AskPopupTexts(CMissionHandle mission, int32_t number, SPopupText& texts) {
  CMission* object = GetMissionHandler()->GetElement(mission);
  if (!object) return false;
  CEventPopupText event(number, texts);
  object->CallReported(event);
  return true;
}

// An answer for a mission whose handle no longer resolves is dropped.
void CMissionEventServices::ReportPopupAnswer(CMissionHandle mission, int32_t question, int32_t answer) {
  CEventPopupClose event(question, answer);
  if (CMission* object = GetMissionHandler()->GetElement(mission)) object->CallReported(event);
}
