#pragma once
// An animation: the frames of an animation script (see AnimFile.h) played by time and drawn
// at a point in the renderer's current colour. Its picture is a texture shared by name.

#include <cstdint>
#include <memory>
#include <string>

#include <sigc++/sigc++.h>

#include "plexa/AnimFile.h"
#include "plexa/Object.h"
#include "skarnel/TextureManager.h"

namespace NPlexa {

class CRenderData;

class CAnimation : public CObject {
 public:
  explicit CAnimation(std::string name = "", CObject* parent = nullptr);
  ~CAnimation() override;
  const char* ClassName() const override { return "CAnimation"; }

  // Loads a script of the archives; false (nothing loaded) when it is missing or wrong.
  bool Load(const std::string& fileName);
  // Shows one whole picture as a single frame.
  bool LoadPicture(const std::string& imageName);
  bool IsLoaded() const { return m_data != nullptr; }
  const std::string& FileName() const { return m_file; }
  void Unload();

  // Runs from the first frame (restart) or on from where it stands.
  void Start(bool restart = true);
  void Stop();
  void Pause(bool paused);
  bool IsRunning() const { return m_running && !m_paused; }
  bool IsPaused() const { return m_paused; }
  // Plays forth and back (true) or as its script says (false).
  void Ping(bool on) { m_ping = on; }
  // Starts again at the end (true) or stops there and tells the finished handlers (false);
  // a script's mode "once" sets false, the other modes true.
  void Repeat(bool on) { m_repeat = on; }
  bool IsRepeating() const { return m_repeat; }
  // Called when the animation stops at its end (a run that does not repeat).
  sigc::connection AddAnimFinishedHandler(const sigc::slot<void()>& handler) { return m_finished.connect(handler); }
  void GoTo(int frame);
  int Frame() const { return m_frame; }
  int FrameCnt() const { return m_data ? int(m_data->frames.size()) : 0; }
  // Moves the frames on to the time now (DrawAt does it with timeGetTime).
  void Update(uint32_t now);

  // Draws the current frame with its top-left corner at the absolute point (plus the frame's
  // offset), in its size (see SetSize), in the renderer's colour.
  void DrawAt(CRenderData& render, int x, int y);
  // The same stretched over a rectangle (absolute); a script with a border is stretched in
  // nine parts.
  void DrawStretched(CRenderData& render, const CRect& dest);
  // The size the frames are drawn in: the one set, else the current frame's; and the
  // script's standard size; both as rectangles from 0,0.
  CRect GetSize() const;
  CRect GetStdSize() const;
  // Draws every frame in this size from now on; 0 x 0 gives each frame its own size again.
  void SetSize(int width, int height);
  // The smallest size the frames can be drawn in without their borders overlapping.
  CRect GetMinSize() const;
  // The current frame's part of the picture (empty without frames).
  CRect FrameSource() const;
  NSkarnel::TextureHandle Texture();

 private:
  void Step(uint32_t elapsed);
  const SAnimFrame* Current() const;

  std::shared_ptr<const SAnimData> m_data;
  std::string m_file;
  NSkarnel::TextureHandle m_texture = 0;
  NSkarnel::ITextureManager* m_textureOwner = nullptr;
  int m_frame = 0;
  int m_direction = 1;
  CPoint m_size;  // (0, 0): each frame in its own size
  bool m_running = false, m_paused = false, m_ping = false, m_repeat = true;
  sigc::signal<void()> m_finished;
  uint32_t m_last = 0;
  uint32_t m_carry = 0;
};

}  // namespace NPlexa
