#pragma once
// The intro state: plays the logo videos one after another, lets the player skip them with
// a click or a key, then selects the start menu. This build has no video decoder: every
// video counts as one that cannot be rendered and is skipped.

#include <deque>
#include <string>

#include "plexa/SkarnelClient.h"
#include "win/Window.h"

class CIntro : public NPlexa::CW32SkarnelClient {
 public:
  void Enter() override;
  void Leave() override;
  void Logic() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void MsgLButtonUp(int x, int y, unsigned flags) override;
  void MsgKeyUp(int virtualKey) override;
  // Swallows the mouse-button-up events of the 2D library while the videos play.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

  const std::deque<std::string>& Playlist() const { return m_playlist; }
  bool IsPlaying() const { return m_playing; }

 private:
  bool VideoFinished();
  // Builds the player for a file; false when the file cannot be played.
  bool BuildGraph(const std::string& file);
  void ReleaseGraph();

  bool m_playing = false;
  win::HCURSOR m_savedCursor = nullptr;
  std::deque<std::string> m_playlist;
};

CIntro* GetIntro();
