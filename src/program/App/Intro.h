#pragma once
// The intro state: plays the logo videos one after another in the game window, lets the player
// skip them with a click or a key, then selects the start menu. A video that is missing or
// damaged is skipped (the video drawable logs which and why).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "plexa/SkarnelClient.h"
#include "plexa/VideoSKS.h"
#include "win/Window.h"

class CIntro : public NPlexa::CW32SkarnelClient {
 public:
  CIntro();
  ~CIntro() override;

  void Enter() override;
  void Leave() override;
  void Logic() override;
  void Setup(NSkarnel::PresentationParameters& params) override;
  void MsgLButtonUp(int x, int y, unsigned flags) override;
  void MsgKeyUp(int virtualKey) override;
  // Swallows the mouse-button-up events of the 2D library while the videos play.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

  const std::deque<std::string>& Playlist() const { return m_playlist; }
  // The file of the video that plays, empty for none.
  const std::string& PlayingFile() const { return m_playingFile; }

 private:
  bool VideoFinished();
  // Builds the player for a file; false when the file cannot be played.
  bool BuildGraph(const std::string& file);
  void StartGraph();
  void ReleaseGraph();
  // The server does not paint while the intro runs: the video draws itself into the game
  // window, each time it reaches another frame.
  void DrawVideo();
  void OnVideoEnded(int32_t);

  std::unique_ptr<NPlexa::CVideoSKS> m_video;
  std::string m_playingFile;
  bool m_videoEnded = false;
  uint32_t m_drawnFrame = UINT32_MAX;
  win::HCURSOR m_savedCursor = nullptr;
  std::deque<std::string> m_playlist;
};

CIntro* GetIntro();
