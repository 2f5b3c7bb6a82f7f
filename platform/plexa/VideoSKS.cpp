/*
 * Decodes clips and plays them. CVideoClip::Parse reads a 16-byte header, a table of frame sizes,
 * and then the frames one after another, decoding each to texels. CVideoSKS loads a clip with
 * SetVideo and times playback from the multimedia clock in Advance. It uploads the current frame
 * to a single texture, which it creates on first draw.
 */
#include "plexa/VideoSKS.h"

#include <cstring>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "win/Time.h"
#include "yor/Yor.h"

namespace NPlexa {

namespace {
// These are little-endian reads with no bounds check; callers have already checked the size.
uint32_t Read16(const std::string& data, size_t at) { return uint8_t(data[at]) | uint32_t(uint8_t(data[at + 1])) << 8; }
uint32_t Read32(const std::string& data, size_t at) { return Read16(data, at) | Read16(data, at + 2) << 16; }
}  // namespace

void CVideoClip::Clear() {
  m_width = m_height = m_frameTime = 0;
  m_frames.clear();
}

bool CVideoClip::Parse(const std::string& data) {
  Clear();
  // The header holds the magic at 0, then the version at 4, frame count at 6, width at 8 and
  // height at 10, all 16-bit, and the 32-bit frame time at 12.
  if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, 4) != 0 || Read16(data, 4) != kVersion) return false;
  const uint32_t count = Read16(data, 6), width = Read16(data, 8), height = Read16(data, 10);
  const uint32_t frameTime = Read32(data, 12);
  if (count == 0 || count > kMaxFrames || width == 0 || width > kMaxSide || height == 0 || height > kMaxSide ||
      frameTime == 0 || frameTime > kMaxFrameTime)
    return false;
  // A 32-bit size per frame follows the header, so 3 frames put the first frame at 16 + 12 = 28.
  const size_t table = kHeaderSize + size_t(count) * 4;
  if (data.size() < table) return false;
  size_t at = table;
  std::vector<std::vector<uint32_t>> frames;
  frames.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t size = Read32(data, kHeaderSize + size_t(i) * 4);
    // Written as a subtraction, which cannot overflow because at never passes data.size().
    if (size == 0 || size > data.size() - at) return false;
    std::unique_ptr<NYor::CImage> image;
    try {
      image = NYor::DecodeImage(data.data() + at, size);
    } catch (NYor::IYorException* e) {
      e->Release();
      return false;
    }
    if (!image || uint32_t(image->Width()) != width || uint32_t(image->Height()) != height) return false;
    frames.emplace_back(image->Pixels(), image->Pixels() + size_t(width) * height);
    at += size;
  }
  // The frames fill the file: anything after them is damage.
  if (at != data.size()) return false;
  // The clip takes the new values only here, so a failure anywhere leaves it as Clear left it.
  m_width = width;
  m_height = height;
  m_frameTime = frameTime;
  m_frames = std::move(frames);
  return true;
}

CVideoSKS::CVideoSKS(std::string name, CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

CVideoSKS::~CVideoSKS() { ReleaseTexture(); }

void CVideoSKS::ReleaseTexture() {
  if (m_texture && TextureMgr()) TextureMgr()->ReleaseTexture(m_texture);
  m_texture = 0;
  // Forgets the shown frame so the next ShowFrame writes its pixels again.
  m_shown = UINT32_MAX;
}

bool CVideoSKS::SetVideo(const std::string& file) {
  Stop();
  std::string data;
  if (!ReadArchiveFile(file.c_str(), data)) {
    NKestrand::Log().Printf(0, "Plexa: the video '%s' is missing\n", file.c_str());
    return false;
  }
  if (!m_clip.Parse(data)) {
    NKestrand::Log().Printf(0, "Plexa: the video '%s' is damaged\n", file.c_str());
    return false;
  }
  return true;
}

void CVideoSKS::Play(bool loop) {
  if (m_clip.Empty()) return;
  m_loop = loop;
  m_playing = true;
  m_paused = false;
  m_start = win::timeGetTime();
  m_frame = 0;
}

void CVideoSKS::Stop() {
  m_playing = m_paused = false;
  m_frame = 0;
  m_clip.Clear();
  ReleaseTexture();
}

void CVideoSKS::Pause(bool pause) {
  if (!m_playing || pause == m_paused) return;
  const uint32_t now = win::timeGetTime();
  if (pause)
    m_pausedAt = now;
  else
    m_start += now - m_pausedAt;
  m_paused = pause;
}

void CVideoSKS::OnBeginDraw(CRenderData& render) {
  CDrawable::OnBeginDraw(render);
  Advance();
}

void CVideoSKS::Advance() {
  if (!m_playing || m_paused) return;
  const uint32_t count = m_clip.FrameCount(), length = m_clip.FrameTime() * count;
  const uint32_t elapsed = win::timeGetTime() - m_start;
  if (elapsed < length) {
    m_frame = elapsed / m_clip.FrameTime();
    return;
  }
  if (m_loop) {
    // Round again from where the clock stands in the next run.
    m_start += elapsed - elapsed % length;
    m_frame = (elapsed % length) / m_clip.FrameTime();
  } else {
    m_frame = count - 1;
    m_playing = false;
  }
  SignalEnded.emit(0);
}

void CVideoSKS::ShowFrame(uint32_t index) {
  NSkarnel::ITextureManager* textures = TextureMgr();
  // The texel upload is skipped while the same frame is still shown.
  if (!textures || index == m_shown) return;
  if (!m_texture) {
    NSkarnel::TextureDesc desc;
    desc.width = m_clip.Width();
    desc.height = m_clip.Height();
    m_texture = textures->CreateTexture("CVideoSKS::frame", NSkarnel::kTextureKindPicture, desc);
  }
  textures->WritePixels(m_texture, m_clip.Frame(index).data(), m_clip.Width() * 4u);
  m_shown = index;
}

void CVideoSKS::OnDraw(CRenderData& render) {
  if (m_clip.Empty() || m_frame >= m_clip.FrameCount()) return;
  ShowFrame(m_frame);
  const CRect source{0, 0, int32_t(m_clip.Height()), int32_t(m_clip.Width())};
  render.DrawTexture(m_texture, AbsRect(), &source, 0xFFFFFFFFu);
}

}  // namespace NPlexa
