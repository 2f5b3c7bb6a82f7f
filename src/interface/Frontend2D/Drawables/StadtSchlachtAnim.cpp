/*
 * Draws one soldier of the town battle: its side's background and one 37 by 37 cell of its
 * nation's sheet, both at the alpha the fade sets. SetNation, SetSide and SetAnimation pick the
 * sheet, the background and the frame range from the tables below. SetRunning starts a repeating
 * timer, and each tick in OnTimer moves the frame on until the range's last frame, then stops the
 * timer and emits the animation-finished signal. FadeIn and FadeOut arm a fade that OnBeginDraw
 * advances by each frame's render time, emitting fade-finished when the fade ends.
 */
#include "Frontend2D/Drawables/StadtSchlachtAnim.h"

#include "plexa/ContextObject.h"
#include "plexa/Event.h"
#include "plexa/RenderData.h"
#include "plexa/SkarnelClient.h"

const char* const CStadtSchlachtAnim::kSheets[4] = {
    "images\\Texpage_Soldat_England.yor", "images\\Texpage_Soldat_Frankreich.yor", "images\\Texpage_Soldat_Holland.yor",
    "images\\Texpage_Soldat_Spanien.yor"};
const char* const CStadtSchlachtAnim::kBackgrounds[2] = {"images\\Hintergrund_Soldat_Links.yor",
                                                          "images\\Hintergrund_Soldat_Rechts.yor"};
// Indexed as [animation][side][first, last], and SetSide(true) selects side 0. For example,
// animation 1 runs frames 0 to 9 on the left and frames 40 to 49 on the right.
const int CStadtSchlachtAnim::kAnimations[8][2][2] = {
    {{80, 89}, {110, 119}}, {{0, 9}, {40, 49}},   {{90, 99}, {120, 129}}, {{90, 99}, {120, 129}},
    {{10, 19}, {50, 59}},   {{20, 29}, {60, 69}}, {{30, 39}, {130, 139}}, {{100, 109}, {70, 79}},
};

namespace {
// Null when there is no client context. SetRunning then starts no timer, and when stopping it only
// clears the stored id.
NPlexa::CTimerManager* Timers() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTimerManager() : nullptr;
}
}  // namespace

const std::string& CStadtSchlachtAnim::StaticClassName() {
  static const std::string name = "CStadtSchlachtAnim";
  return name;
}

CStadtSchlachtAnim::CStadtSchlachtAnim(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {
  // m_nation still starts at 4, so FirstFrame gives -1 and no figure is drawn until SetNation
  // receives 0 to 3 and an animation is chosen.
  m_sheet.Load(kSheets[0]);
  m_background.Load(kBackgrounds[0]);
}

int CStadtSchlachtAnim::FirstFrame() const {
  // Gives -1 for an unloaded nation or an animation outside 0..7, including the initial -1. m_side
  // only ever holds 0 or 1, so the table index stays in range.
  if (m_nation > 3 || m_animation < 0 || m_animation > 7) return -1;
  return kAnimations[m_animation][m_side][0];
}

int CStadtSchlachtAnim::LastFrame() const {
  if (m_nation > 3 || m_animation < 0 || m_animation > 7) return -1;
  return kAnimations[m_animation][m_side][1];
}

// The current frame is not recomputed here: a frame that came out as -1 while the nation was
// invalid stays -1 until SetSide or SetAnimation runs again.
void CStadtSchlachtAnim::SetNation(uint8_t nation) {
  m_nation = nation;
  if (nation <= 3) m_sheet.Load(kSheets[nation]);
}

void CStadtSchlachtAnim::SetSide(bool left) {
  m_side = left ? 0 : 1;
  m_background.Load(kBackgrounds[m_side]);
  m_frame = FirstFrame();
}

void CStadtSchlachtAnim::SetAnimation(int animation) {
  m_animation = animation;
  m_frame = FirstFrame();
}

void CStadtSchlachtAnim::SetRunning(bool running) {
  NPlexa::CTimerManager* timers = Timers();
  if (running && m_timer == 0 && timers) {
    // The timer repeats every kFrameTime milliseconds, and its id is what IsRunning and OnTimer
    // test. A second start while running does nothing.
    m_timer = timers->SetTimer(this, kFrameTime, true);
  } else if (!running && m_timer != 0) {
    if (timers) timers->RemoveTimer(m_timer);
    m_timer = 0;
  }
}

void CStadtSchlachtAnim::OnTimer(NPlexa::CTimerEvent* event) {
  // Ignores ticks from other timers and any tick that arrives after the timer was stopped.
  if (event->Id() != m_timer || m_timer == 0) return;
  const int last = LastFrame();
  if (m_frame < 0 || last < 0) return;
  // The test below is not an else, so the tick that reaches the last frame also stops the
  // animation. Range 0..9 started at 0 ends after nine ticks, about 1.8 s. A frame already at or
  // past the last one stops on the next tick without moving. The timer is cleared before the
  // signal, so a handler can start it again.
  if (m_frame < last) ++m_frame;
  if (m_frame >= last) {
    SetRunning(false);
    m_animationFinished.emit();
  }
}

void CStadtSchlachtAnim::OnDestroy() {
  // Removes the timer before the base class tears down, so the timer manager holds no timer for
  // this object afterwards.
  SetRunning(false);
  CDrawable::OnDestroy();
}

void CStadtSchlachtAnim::FadeOut() {
  m_fadeState = 1;
  m_alpha = 255;
}

void CStadtSchlachtAnim::FadeIn() {
  m_fadeState = 2;
  m_alpha = 0;
}

void CStadtSchlachtAnim::OnBeginDraw(NPlexa::CRenderData& render) {
  if (m_fadeState == 0) return;
  const bool out = m_fadeState == 1;
  // A zero duration jumps straight to the target alpha and does not emit fade-finished.
  if (m_fadeDuration == 0) {
    m_alpha = out ? 0 : 255;
    m_fadeState = 0;
    return;
  }
  // Step for this frame is the frame time scaled to 255 per duration. For example, 16 ms of a 1000
  // ms fade gives 16*255/1000 = 4. The product is taken in 64 bits. Once the step covers the
  // distance left to the target, alpha snaps to it and the fade ends.
  const uint64_t step = uint64_t(render.FrameTime()) * 255 / m_fadeDuration;
  const uint32_t room = out ? m_alpha : 255u - m_alpha;
  if (step >= room) {
    m_alpha = out ? 0 : 255;
    m_fadeState = 0;
    m_fadeFinished.emit();
    return;
  }
  m_alpha = uint8_t(out ? m_alpha - step : m_alpha + step);
}

void CStadtSchlachtAnim::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  // Nothing is drawn without a renderer or when fully transparent.
  if (!r || m_alpha == 0) return;
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  // Alpha goes in the top byte with white RGB, so the textures keep their colours and only their
  // opacity changes.
  r->SetColor(uint32_t(m_alpha) << 24 | 0x00FFFFFFu);
  const NPlexa::CPoint o = render.Origin();
  if (m_background) {
    r->SetTexture(m_background.Get());
    r->Blit(o.x, o.y);
  }
  if (m_frame >= 0 && m_sheet) {
    // Cell position in the sheet: frame 43 is column 3, row 4, which gives left 111, top 148 and a
    // 37 by 37 source rectangle.
    const int left = m_frame % kFramesPerRow * kFrameSize, top = m_frame / kFramesPerRow * kFrameSize;
    const win::RECT source{left, top, left + kFrameSize, top + kFrameSize};
    r->SetTexture(m_sheet.Get());
    r->Blit(o.x + 2, o.y + 2, &source);
  }
  // Restores the texture, colour and draw mode saved above, in reverse order.
  r->SetTexture(texture);
  r->SetColor(colour);
  r->SetDrawMode(mode);
}
