/*
 * Registers a listener with the missions' event services during static initialisation. Each time
 * the services connect or disconnect, the listener sets or clears the game-menu event hook and the
 * popup hooks of the question store that exists at that moment.
 */
#include "Frontend2D/Questions/MissionHooks.h"

#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Questions/QuestionHooks.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "missions/MissionEventServices.h"

namespace {
void OnMissionEvents(bool connected) {
  if (connected) {
    SetGameMenuEventHook([](int32_t menu, int32_t value, bool open, int32_t first, int32_t second) {
      CMissionEventServices::RaiseGameMenu(menu, value, open, first, second);
    });
  } else {
    SetGameMenuEventHook(nullptr);
  }
  // Without a store, only the game-menu hook changes here.
  if (CQuestionStore* store = GetQuestionStore()) ConnectMissionPopups(store->Hooks(), connected);
}

// The comma expression runs the registration while this otherwise unused constant is initialised.
const bool g_listening = (CMissionEventServices::SetConnectListener(&OnMissionEvents), true);
}  // namespace

void ConnectMissionPopups(SQuestionHooks& hooks, bool connect) {
  // Both hooks are cleared first, so a disconnect leaves them null and a reconnect replaces them.
  hooks.popupText = nullptr;
  hooks.popupClose = nullptr;
  if (!connect) return;
  // The store checks that the mission lives before it asks.
  hooks.popupText = [](CMissionHandle mission, int32_t number, SPopupText& out) {
    CMissionEventServices::AskPopupTexts(mission, number, out);
  };
  hooks.popupClose = [](CMissionHandle mission, uint32_t question, int32_t button) {
    CMissionEventServices::ReportPopupAnswer(mission, static_cast<int32_t>(question), button);
  };
}
