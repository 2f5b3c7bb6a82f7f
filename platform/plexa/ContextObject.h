#pragma once
// The current game-state client: the state the game-state server runs now. Drawables without
// a parent join its window, and screen controllers install their filters on it.

namespace NPlexa {

class CSkarnelClient;
class CWindowManager;

class CContextObject {
 public:
  static CSkarnelClient* Context();
  // Set by the game-state server when it switches states (and by tests).
  static void SetContext(CSkarnelClient* client);
  // The current state's window manager, nullptr without a state.
  static CWindowManager* WindowManager();
};

}  // namespace NPlexa
