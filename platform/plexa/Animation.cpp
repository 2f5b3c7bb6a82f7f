/*
 * Plays the frames of a parsed animation script by time and draws the current one through the
 * renderer. Load and LoadPicture fill m_data, the shared script data. DrawAt calls Update with the
 * render time, and Update turns the time since the last call into frame steps through Step. Step
 * emits the finished signal when a run that does not repeat reaches its end. Texture fetches the
 * picture lazily from the image name and ties it to the texture manager that loaded it, so a new
 * manager means a reload.
 */
#include "plexa/Animation.h"

#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

namespace NPlexa {

CAnimation::CAnimation(std::string name, CObject* parent) : CObject(std::move(name), parent) {}

CAnimation::~CAnimation() { Unload(); }

void CAnimation::Unload() {
  // A texture is released only to the manager that loaded it and is still current; one left from
  // an earlier engine is just forgotten.
  if (m_texture && m_textureOwner && m_textureOwner == TextureMgr()) m_textureOwner->ReleaseTexture(m_texture);
  m_texture = 0;
  m_textureOwner = nullptr;
  m_data.reset();
  m_file.clear();
  m_frame = 0;
  m_running = false;
  m_size = CPoint{};
}

bool CAnimation::Load(const std::string& fileName) {
  // The script is fetched before Unload, so a missing or wrong script leaves the animation as it
  // was.
  auto data = CAnimFile::Load(fileName);
  if (!data) return false;
  Unload();
  m_data = data;
  m_file = fileName;
  m_direction = 1;
  m_ping = m_data->mode == SAnimData::MODE_PINGPONG;
  // Pingpong sets m_ping and keeps repeating; once clears m_repeat; loop repeats without m_ping.
  m_repeat = m_data->mode != SAnimData::MODE_ONCE;
  if (m_data->start) Start(true);
  return true;
}

bool CAnimation::LoadPicture(const std::string& imageName) {
  NSkarnel::ITextureManager* textures = TextureMgr();
  NSkarnel::TextureHandle texture = textures ? textures->LoadTexture(imageName.c_str()) : 0;
  if (!texture) return false;
  Unload();
  auto data = std::make_shared<SAnimData>();
  data->image = imageName;
  // The single frame covers the whole texture, so the standard size is the texture's size.
  data->size = CPoint{int(textures->GetWidth(texture)), int(textures->GetHeight(texture))};
  SAnimFrame frame;
  frame.source = CRect::At(0, 0, data->size.x, data->size.y);
  data->frames.push_back(frame);
  m_data = data;
  m_file = imageName;
  m_texture = texture;
  m_textureOwner = textures;
  return true;
}

NSkarnel::TextureHandle CAnimation::Texture() {
  NSkarnel::ITextureManager* textures = TextureMgr();
  if (m_textureOwner != textures) {
    // The engine changed since the picture was loaded: its texture went with it.
    m_texture = 0;
    m_textureOwner = nullptr;
  }
  if (!m_texture && m_data && textures) {
    m_texture = textures->LoadTexture(m_data->image.c_str());
    if (m_texture) m_textureOwner = textures;
  }
  return m_texture;
}

void CAnimation::Start(bool restart) {
  if (!m_data) return;
  if (restart) {
    m_frame = 0;
    m_direction = 1;
    m_carry = 0;
  }
  m_running = true;
  m_paused = false;
  // Timing restarts from now, so the time spent stopped is not played through on the next Update.
  m_last = win::timeGetTime();
}

void CAnimation::Stop() { m_running = false; }

void CAnimation::Pause(bool paused) {
  // On resume m_last becomes now, so the paused time is skipped instead of being played in one go.
  if (m_paused && !paused) m_last = win::timeGetTime();
  m_paused = paused;
}

void CAnimation::GoTo(int frame) {
  if (!m_data) return;
  // Clamps into the frame list: with 5 frames, 9 gives 4 and -2 gives 0.
  m_frame = frame < 0 ? 0 : frame >= FrameCnt() ? FrameCnt() - 1 : frame;
  m_carry = 0;
}

const SAnimFrame* CAnimation::Current() const {
  if (!m_data || m_data->frames.empty()) return nullptr;
  return &m_data->frames[size_t(m_frame)];
}

void CAnimation::Step(uint32_t elapsed) {
  const int count = FrameCnt();
  // A picture of one frame that repeats never changes; one that does not ends after its time.
  if (count == 0 || (count == 1 && m_repeat)) return;
  m_carry += elapsed;
  // A long stall moves a repeating animation on by whole turns at once instead of frame by
  // frame; one that runs once walks on to its end, which at most a few turns bring.
  uint64_t turn = 0;
  for (const auto& f : m_data->frames) turn += f.duration;
  // With four frames of 100 ms a turn is 400. A carry of 1000 exceeds 800 and becomes 200, which
  // then moves two frames on.
  if (m_repeat && turn > 0 && m_carry > turn * 2) m_carry = uint32_t(m_carry % turn);
  while (m_running && m_carry >= m_data->frames[size_t(m_frame)].duration) {
    m_carry -= m_data->frames[size_t(m_frame)].duration;
    int next = m_frame + m_direction;
    // With 3 frames played forth and back once, the frames run 0, 1, 2, 1, 0. The lower edge,
    // reached moving back, then stops the run at frame 0 and emits finished.
    if (next >= count || next < 0) {
      // Forth and back ends back at the first frame when it does not repeat.
      if (m_ping && count > 1 && (m_repeat || m_direction > 0)) {
        m_direction = -m_direction;
        next = m_frame + m_direction;
      } else if (!m_repeat) {
        m_running = false;
        m_carry = 0;
        m_finished.emit();
        return;
      } else {
        next = 0;
      }
    }
    m_frame = next;
  }
}

void CAnimation::Update(uint32_t now) {
  if (!m_running || m_paused || !m_data) {
    m_last = now;
    return;
  }
  // Unsigned subtraction gives the right difference even when the millisecond clock wraps past its
  // maximum between calls.
  const uint32_t elapsed = now - m_last;
  m_last = now;
  Step(elapsed);
}

CRect CAnimation::GetSize() const {
  if (m_size.x > 0 && m_size.y > 0) return CRect{0, 0, m_size.y, m_size.x};
  const SAnimFrame* f = Current();
  return f ? CRect{0, 0, f->source.Height(), f->source.Width()} : CRect{};
}

void CAnimation::SetSize(int width, int height) {
  m_size = width > 0 && height > 0 ? CPoint{width, height} : CPoint{};
}

CRect CAnimation::GetMinSize() const {
  const int b = m_data ? 2 * m_data->border : 0;
  return CRect{0, 0, b, b};
}

CRect CAnimation::FrameSource() const {
  const SAnimFrame* f = Current();
  return f ? f->source : CRect{};
}

CRect CAnimation::GetStdSize() const { return m_data ? CRect{0, 0, m_data->size.y, m_data->size.x} : CRect{}; }

void CAnimation::DrawAt(CRenderData& render, int x, int y) {
  // A render time of 0 falls back to the system clock.
  Update(render.Now() ? render.Now() : win::timeGetTime());
  const SAnimFrame* f = Current();
  if (!f) return;
  const CRect size = GetSize();
  DrawStretched(render, CRect::At(x + f->offset.x, y + f->offset.y, size.Width(), size.Height()));
}

void CAnimation::DrawStretched(CRenderData& render, const CRect& dest) {
  const SAnimFrame* f = Current();
  NSkarnel::IRenderer2D* r = render.Renderer();
  const NSkarnel::TextureHandle texture = Texture();
  if (!f || !r || !texture) return;
  if (m_data->border > 0) {
    render.DrawNinePart(texture, f->source, dest, m_data->border);
    return;
  }
  // The renderer's texture is put back after the draw, so the caller's texture setting survives.
  const NSkarnel::TextureHandle previous = r->GetTexture();
  r->SetTexture(texture);
  const NSkarnel::FRect source{float(f->source.left), float(f->source.top), float(f->source.right),
                               float(f->source.bottom)};
  r->DrawRect(NSkarnel::FRect{float(dest.left), float(dest.top), float(dest.right), float(dest.bottom)}, &source);
  r->SetTexture(previous);
}

}  // namespace NPlexa
