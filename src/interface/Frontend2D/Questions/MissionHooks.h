#pragma once
// The question store's mission popups answered by the missions: a mission's question takes its
// texts from the mission's OnPopupText, and the player's answer goes to its OnPopupClose. They
// and the in-game interface's OnGameMenu hook are connected while the missions' event services
// are (their connect listener, set when the interface is part of the program).

struct SQuestionHooks;

// Points the popup hooks at the missions (null hooks with `connect` false).
void ConnectMissionPopups(SQuestionHooks& hooks, bool connect);
