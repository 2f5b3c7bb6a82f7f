#pragma once
// The library's video drawable and its clips. A clip is a file of our own format under the
// game's ".wmv" names (docs/video-files.md): a header (frame count, frame time, size) and the
// frames as picture files the image library decodes. The drawable shows the current frame
// stretched over itself; the frames follow the multimedia clock (timeGetTime), and the end
// signal comes when the last frame's time is over (every time round while looping).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/TextureManager.h"

namespace NPlexa {

// A decoded clip. Files come from outside: every count, size and frame is checked.
class CVideoClip {
 public:
  static constexpr char kMagic[4] = {'C', 'V', 'I', 'D'};
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kHeaderSize = 16;
  static constexpr uint32_t kMaxFrames = 1000, kMaxSide = 1024, kMaxFrameTime = 10000;

  // The clip of a file's bytes; false (and the clip empty) for anything that is not one.
  bool Parse(const std::string& data);
  void Clear();
  bool Empty() const { return m_frames.empty(); }
  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  uint32_t FrameTime() const { return m_frameTime; }
  uint32_t FrameCount() const { return uint32_t(m_frames.size()); }
  // ARGB texels of a frame, rows top to bottom.
  const std::vector<uint32_t>& Frame(uint32_t index) const { return m_frames[index]; }

 private:
  uint32_t m_width = 0, m_height = 0, m_frameTime = 0;
  std::vector<std::vector<uint32_t>> m_frames;
};

class CVideoSKS : public CDrawable, public virtual SigC::Object {
 public:
  CVideoSKS(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  ~CVideoSKS() override;
  const char* ClassName() const override { return "CVideoSKS"; }

  // Loads the clip of an archive file; false (nothing to play) when it is missing or damaged.
  bool SetVideo(const std::string& file);
  // Starts from the first frame; `loop` plays it round until Stop.
  void Play(bool loop);
  // Ends playing and drops the clip: nothing is drawn until the next SetVideo.
  void Stop();
  void Pause(bool pause);
  // Moves to the frame the clock has reached, and ends the round when the last frame's time is
  // over (the end signal). Drawing does it; a player that must notice the end without drawing
  // calls it itself.
  void Advance();
  bool IsPlaying() const { return m_playing; }
  bool IsPaused() const { return m_paused; }
  uint32_t CurrentFrame() const { return m_frame; }
  const CVideoClip& Clip() const { return m_clip; }

  // The clip's end: with 0 after its last frame (each time round while looping).
  sigc::signal<void(int32_t)> SignalEnded;

  void OnBeginDraw(CRenderData& render) override;
  void OnDraw(CRenderData& render) override;

 private:
  void ShowFrame(uint32_t index);
  void ReleaseTexture();

  CVideoClip m_clip;
  NSkarnel::TextureHandle m_texture = 0;
  uint32_t m_frame = 0, m_shown = UINT32_MAX;
  uint32_t m_start = 0, m_pausedAt = 0;
  bool m_playing = false, m_loop = false, m_paused = false;
};

}  // namespace NPlexa
