/*
 * Keeps the one duel page in a function-local static owned by a unique_ptr. ShowFencingPage makes
 * it on the first show and DestroyFencingPage ends it; every other function reaches it through
 * GetFencingPage and does nothing before it exists.
 */
#include "Frontend2D/Fencing/FencingPages.h"

#include "Frontend2D/Fencing/FencingScreen.h"
#include "Frontend2D/Fencing/FencingView.h"

namespace {
std::unique_ptr<CFencingScreen>& Page() {
  static std::unique_ptr<CFencingScreen> page;
  return page;
}
}  // namespace

CFencingScreen* GetFencingPage() { return Page().get(); }

void ShowFencingPage(bool show, CBattleHandle battle) {
  std::unique_ptr<CFencingScreen>& page = Page();
  if (!show) {
    if (page) page->Show(false);
    return;
  }
  if (!page) {
    page = std::make_unique<CFencingScreen>();
    page->Setup(nullptr);
  }
  page->StartDuel(battle);
}

void ShowFencingView(bool show) {
  if (CFencingScreen* page = GetFencingPage(); page && page->View()) page->View()->Show(show);
}

void BeginFencingDuel() {
  if (CFencingScreen* page = GetFencingPage()) page->BeginDuel();
}

bool IsFencingDuelFinished() {
  const CFencingScreen* page = GetFencingPage();
  return page && page->IsFinished();
}

void DestroyFencingPage() {
  std::unique_ptr<CFencingScreen>& page = Page();
  if (!page) return;
  page->Close();
  // Close runs before reset so the duel and event filter are released first; the destructor's own
  // Close then finds no view and returns.
  page.reset();
}
