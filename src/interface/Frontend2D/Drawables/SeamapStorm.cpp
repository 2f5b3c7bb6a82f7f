/*
 * Makes and draws one storm on the sea chart. OnCreate loads the cloud, rain and lightning
 * animations and records their sizes, which MakeCloud and the drawing read. GenerateClouds reseeds
 * the shared interface random source and places clouds in the disc. OnDraw starts the storm sound
 * and keeps its place current, schedules lightning and fires it over a random cloud. It then draws
 * the lightning, the rain, the clouds and the glow in that order. The renderer's colour and modes
 * are put back after drawing. The lightning's finished handler clears the flash, which lets the
 * next one be scheduled.
 */
#include "Frontend2D/Drawables/SeamapStorm.h"

#include <cmath>
#include <ctime>

#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "plexa/Event.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

namespace {
std::function<uint32_t()>& SeedSource() {
  static std::function<uint32_t()> source;
  return source;
}

uint32_t Seed() {
  // An empty function converts to false, so this falls back to the calendar time.
  if (SeedSource()) return SeedSource()();
  return static_cast<uint32_t>(std::time(nullptr));
}

// Two footprints clash only if their intersection is not empty.
bool Overlaps(const NPlexa::CRect& a, const NPlexa::CRect& b) { return !a.Intersect(b).IsEmpty(); }

// How far the clouds reach beyond the storm's square.
constexpr int kClipMargin = 200;
}  // namespace

const std::string& CSeamapStorm::StaticClassName() {
  static const std::string name = "CSeamapStorm";
  return name;
}

void CSeamapStorm::SetSeedSource(std::function<uint32_t()> source) { SeedSource() = std::move(source); }

CSeamapStorm::CSeamapStorm(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

void CSeamapStorm::SetRadius(int32_t radius) {
  m_radius = radius;
  // The disc's centre is at (radius, radius) in the storm's own coordinates.
  SetSize(2 * radius, 2 * radius);
}

void CSeamapStorm::OnCreate() {
  CDrawable::OnCreate();
  for (int k = 0; k < 3; ++k) {
    m_cloudAnims[k].Load(kCloudFiles[k]);
    m_cloudAnims[k].Start(true);
    m_cloudSizes[k] = m_cloudAnims[k].GetStdSize();
  }
  m_rain.Load(kRainFile);
  m_rain.Start(true);
  m_lightning.Load(kLightningFile);
  m_rainSize = m_rain.GetStdSize();
  m_lightningSize = m_lightning.GetStdSize();
  m_lightning.AddAnimFinishedHandler(sigc::mem_fun(*this, &CSeamapStorm::OnFlashFinished));
  // The lightning plays once, and its finished handler ends the flash.
  m_lightning.Repeat(false);
  m_glow.Load(kGlowFile);
}

void CSeamapStorm::OnDestroy() {
  StopStormSound();
  // Cleared so that a storm drawn again after this starts its sound anew.
  m_soundStarted = false;
  CDrawable::OnDestroy();
}

void CSeamapStorm::OnHide() {
  // The flag stays set: a storm shown again stays silent until it is destroyed.
  if (m_soundStarted) StopStormSound();
}

void CSeamapStorm::OnHit(NPlexa::CHitEvent* event) { event->SetHit(false); }

void CSeamapStorm::OnClip(NPlexa::CRect& clip) {
  // Lets clouds drawn up to 200 pixels beyond the square stay visible.
  clip.top -= kClipMargin;
  clip.left -= kClipMargin;
  clip.bottom += kClipMargin;
  clip.right += kClipMargin;
}

bool CSeamapStorm::InDisc(int x, int y) const {
  // The squares are taken in 64 bits so that large radii cannot overflow. Example: radius 100 and
  // point (200, 100) give a distance of exactly 100, which lies outside.
  const int64_t dx = int64_t(x) - m_radius, dy = int64_t(y) - m_radius;
  return int64_t(std::sqrt(double(dx * dx + dy * dy))) < m_radius;
}

CSeamapStorm::SCloud CSeamapStorm::MakeCloud(int kind, int cx, int cy) const {
  const NPlexa::CRect& size = m_cloudSizes[kind];
  const int w = size.AbsWidth(), h = size.AbsHeight();
  // The footprint is half the picture's size, centred on (cx, cy). Example: a 200 by 120 picture
  // at (300, 300) gives left 250, top 270, right 350 and bottom 330.
  const int hw = int(w * 0.5), hh = int(h * 0.5);
  SCloud cloud;
  cloud.kind = kind;
  cloud.footprint.left = cx - std::abs(hw) / 2;
  cloud.footprint.top = cy - std::abs(hh) / 2;
  cloud.footprint.right = cloud.footprint.left + hw;
  cloud.footprint.bottom = cloud.footprint.top + hh;
  return cloud;
}

NPlexa::CPoint CSeamapStorm::CloudImagePos(const SCloud& cloud) const {
  const NPlexa::CRect& size = m_cloudSizes[cloud.kind];
  // The picture starts a quarter of its size above and to the left of the footprint. Example:
  // footprint left 250 and top 270 on a 200 by 120 picture put the picture at (200, 240).
  return NPlexa::CPoint{cloud.footprint.left - int(size.AbsWidth() * 0.25), cloud.footprint.top - int(size.AbsHeight() * 0.25)};
}

void CSeamapStorm::GenerateClouds() {
  m_clouds.clear();
  win::CRand& random = InterfaceRandom();
  // Reseeding each time means the same seed always yields the same clouds.
  random.Seed(Seed());
  // A disc without room has no clouds (and the picks below would divide by zero).
  if (m_radius < 1) return;
  for (int a = 0; a < 360; a += 10) {
    // The angle is turned from degrees to radians. The ring has 36 places, 50 pixels in from the
    // rim. Example: radius 300 at 0 degrees gives centre (550, 300). A ring cloud is kept only if
    // it overlaps no earlier one.
    const double angle = a * 3.14159 * 0.00555556;
    const int cx = int((m_radius - 50) * std::cos(angle) + m_radius);
    const int cy = int((m_radius - 50) * std::sin(angle) + m_radius);
    const SCloud cloud = MakeCloud(random.Next() % 3, cx, cy);
    bool free = true;
    for (const SCloud& other : m_clouds) free = free && !Overlaps(cloud.footprint, other.footprint);
    if (free) m_clouds.push_back(cloud);
  }
  const int side = 2 * m_radius;
  // Nothing is added when the ring alone meets the count. Each pass adds exactly one cloud, so the
  // loop ends.
  while (m_clouds.size() < m_uCloudCount) {
    const int kind = random.Next() % 3;
    SCloud cloud;
    // A try fits if all four footprint corners lie in the disc and its centre lies inside no other
    // footprint. After 51 tries that fail, the last one is kept anyway.
    for (int attempt = 0; attempt < 51; ++attempt) {
      int x = 0, y = 0;
      do {
        // Points are drawn from the square until one falls inside the disc.
        x = random.Next() % side;
        y = random.Next() % side;
      } while (!InDisc(x, y));
      cloud = MakeCloud(kind, x, y);
      const NPlexa::CRect& f = cloud.footprint;
      bool fits = InDisc(f.left, f.top) && InDisc(f.right, f.top) && InDisc(f.left, f.bottom) && InDisc(f.right, f.bottom);
      for (const SCloud& other : m_clouds) fits = fits && !other.footprint.Contains(NPlexa::CPoint{x, y});
      if (fits) break;
    }
    m_clouds.push_back(cloud);
  }
}

void CSeamapStorm::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  const NPlexa::CPoint centre{Pos().x + Width() / 2, Pos().y + Height() / 2};
  const NPlexa::CRect display = GetDisplayRect();
  // The sound's place is the centre less half the display's size. A storm centred on a display
  // that starts at the origin gets (0, 0).
  const NPlexa::CPoint sound{centre.x - display.AbsWidth() / 2, centre.y - display.AbsHeight() / 2};
  // The sound starts only once. A storm hidden and shown again stays silent, because hiding leaves
  // this flag set.
  if (!m_soundStarted) {
    StartStormSound(sound.x, sound.y);
    m_soundStarted = true;
  }
  if (sound != m_lastSoundPos) {
    SetStormSoundPosition(sound.x, sound.y);
    m_lastSoundPos = sound;
  }

  NSkarnel::IRenderer2D* r = render.Renderer();
  const uint32_t now = win::timeGetTime();
  win::CRand& random = InterfaceRandom();
  // When no flash is showing or pending, the next one is set 500 to 10499 ms ahead.
  if (!m_flashActive && m_nextFlash == 0) m_nextFlash = now + 500 + uint32_t(random.Next() % 10000);
  // A storm without clouds has nowhere to flash.
  if (m_nextFlash != 0 && int32_t(now - m_nextFlash) >= 0 && !m_clouds.empty()) {
    m_lightning.Start(true);
    m_flashActive = true;
    if (display.Contains(centre)) PlaySfx(SFX_TYP_SEEKARTE_DONNER);
    const SCloud& cloud = m_clouds[size_t(random.Next()) % m_clouds.size()];
    const NPlexa::CPoint at = CloudImagePos(cloud);
    // The lightning is centred across the cloud's picture, 40 below its top. Example: a 200-wide
    // picture at x 200 with 100-wide lightning puts the lightning at x 250.
    m_flashPos = NPlexa::CPoint{at.x + (m_cloudSizes[cloud.kind].AbsWidth() - m_lightningSize.AbsWidth()) / 2, at.y + 40};
    // No new time is set until the flash has finished.
    m_nextFlash = 0;
  }
  if (!r) {
    // Without an engine the lightning still runs its course by the clock.
    if (m_flashActive) m_lightning.Update(render.Now() ? render.Now() : now);
    return;
  }
  const NPlexa::CPoint origin = render.Origin();
  // The colour, draw mode and blend mode saved here (for the blend, whatever SetBlendMode returns)
  // are set back at the end.
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const uint32_t blend = r->SetBlendMode(NSkarnel::kBlendOverlay);
  r->SetDrawMode(NSkarnel::kDrawPicture);
  r->SetColor(0xFFFFFFFFu);
  if (m_flashActive) {
    r->SetBlendMode(NSkarnel::kBlendAdd);
    m_lightning.DrawAt(render, origin.x + m_flashPos.x, origin.y + m_flashPos.y);
  }
  r->SetBlendMode(NSkarnel::kBlendOverlay);
  for (const SCloud& cloud : m_clouds) {
    const NPlexa::CPoint at = CloudImagePos(cloud);
    m_rain.DrawAt(render, origin.x + at.x + (m_cloudSizes[cloud.kind].AbsWidth() - m_rainSize.AbsWidth()) / 2,
                  origin.y + at.y + 40);
  }
  r->SetColor(0xAAFFFFFFu);
  for (const SCloud& cloud : m_clouds) {
    const NPlexa::CPoint at = CloudImagePos(cloud);
    m_cloudAnims[cloud.kind].DrawAt(render, origin.x + at.x, origin.y + at.y);
  }
  // The glow is drawn only when its texture is loaded and belongs to this frame's texture set. The
  // renderer's current texture is put back afterwards.
  if (m_flashActive && m_glow && m_glow.Owner() == render.Textures()) {
    r->SetColor(0xFFFFFFFFu);
    r->SetBlendMode(NSkarnel::kBlendAdd);
    const NSkarnel::TextureHandle previous = r->GetTexture();
    r->SetTexture(m_glow.Get());
    r->Blit(origin.x + m_flashPos.x - 50, origin.y + m_flashPos.y - 130);
    r->SetTexture(previous);
  }
  r->SetColor(colour);
  r->SetDrawMode(mode);
  r->SetBlendMode(blend);
}
