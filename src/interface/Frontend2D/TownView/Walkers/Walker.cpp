/*
 * Animates, moves and draws the town view's walkers. CWalkerAnimation turns animation codes into
 * frame indices on the walker clock. Select starts a code, and Step advances it and chains to the
 * next code when a sequence ends. CWalker adds its graphics sets to its class's shared list and
 * aims straight legs with HeadTowards. It draws the frame of its heading, rounded to the set's
 * directions, through DrawSprite, which scales the frame into the view and either gives it depth
 * from its foot line or draws it flat.
 */
#include "Frontend2D/TownView/Walkers/Walker.h"

#include <cmath>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "Frontend2D/TownView/Walkers/WalkerList.h"
#include "skarnel/Renderer2D.h"

namespace {
constexpr uint32_t kBlendMasked = NSkarnel::kBlendMasked;
constexpr uint32_t kModeInterface = 15;
constexpr uint32_t kInterfaceSequence = 6;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Animation

uint8_t CWalkerAnimation::Select(const CWalkerGraphics& set, uint8_t code) {
  // Only the low five bits name the animation. When the set lacks it, nothing changes and kNone
  // comes back, so the caller can fall back to another code.
  const SLcrAnimation* entry = set.FindAnimation(code & 0x1F);
  if (!entry) return kNone;
  current = code;
  const uint32_t now = WalkerClock();
  // Pulls the next frame time in to at most one frame time ahead, so a new code does not wait out
  // a long pause; the signed difference copes with the clock wrapping.
  if (int32_t(nextFrameTime - now) > int32_t(set.frameTime)) nextFrameTime = now + set.frameTime;
  const uint8_t first = uint8_t(entry->first), last = uint8_t(entry->last);
  // The high three bits choose the start frame and the code that follows. 0x40 and 0x60 alternate:
  // 0x42 plays animation 2 forwards, then 0x62 plays it backwards and hands back 0x42. 0x80 runs
  // forwards once and then holds the last frame (0xA0). 0xE0 runs backwards once and then holds
  // the first frame (0xC0).
  switch (code & 0xE0) {
    case 0x00: next = code; return first;
    case 0x20: next = code; return last;
    case 0x40: next = uint8_t(code + 0x20); return first;
    case 0x60: next = uint8_t(code - 0x20); return last;
    case 0x80: next = uint8_t(code + 0x20); return first;
    case 0xA0: next = code; return last;
    case 0xC0: next = code; return first;
    default: next = uint8_t(code - 0x20); return last;
  }
}

uint8_t CWalkerAnimation::Step(const CWalkerGraphics& set, CWalker& walker, uint8_t* countdown) {
  const uint32_t d = CWalker::DirectionIndex(set, walker.heading);
  const uint32_t now = WalkerClock();
  if (int32_t(now - nextFrameTime) < 0) return walker.frame;
  // Unsigned, so it wraps from 0 to 255; it drops once per frame time reached.
  if (countdown) --*countdown;
  const uint32_t count = set.FrameCount(d);
  uint8_t frame = walker.frame;
  bool end = false;
  // Forward modes end past the animation's last frame or the direction's frame count. Backward
  // modes end below the first frame; with a first of 0 the uint8_t wrap ends them too. 0xA0 and
  // 0xC0 end at every step, so they reselect their one frame and call OnSequenceEnd each time. An
  // animation the set lacks never ends.
  if (const SLcrAnimation* entry = set.FindAnimation(current & 0x1F)) {
    switch (current & 0xE0) {
      case 0x00:
      case 0x40:
      case 0x80:
        frame = uint8_t(frame + 1);
        end = !(frame < count && frame < uint8_t(entry->last + 1));
        break;
      case 0x20:
      case 0x60:
      case 0xE0:
        frame = uint8_t(frame - 1);
        end = !(frame < count && frame > uint8_t(entry->first - 1));
        break;
      default: end = true; break;
    }
  }
  if (end) {
    // Runs before next is read, so a new next code set here takes effect; a next code the set
    // lacks falls back to restarting the current one.
    walker.OnSequenceEnd(set);
    frame = Select(set, next);
    if (frame == kNone) frame = Select(set, current);
  }
  if (frame >= count) frame = 0;
  // Animation 6 in forward-loop mode runs at twice the pace.
  nextFrameTime = now + (current == 6 ? set.frameTime / 2 : set.frameTime);
  return frame;
}

// ---------------------------------------------------------------------------------------------
// The walker

void CWalker::ReleaseClassGraphics() {
  if (CWalkerGraphicsList* list = GraphicsList()) list->ReleaseAll();
}

bool CWalker::LoadGraphics(const std::string& file) {
  CWalkerGraphicsList* classList = GraphicsList();
  if (!classList) return false;
  // The new set's index is the count before adding. setIndex points at it before parsing, so
  // ReadClassParameters stores into this set's parameters.
  const uint32_t index = classList->Count();
  CWalkerGraphics& set = classList->AddSet();
  setIndex = uint8_t(index);
  bool refused = true;
  const bool ok = LoadLcrGraphics(*this, file, set, &refused);
  // A file that does not hold together adds nothing to the class.
  if (refused) classList->RemoveLast();
  // A file read in full whose figure texture failed keeps its set and still returns false.
  return ok;
}

const CWalkerGraphics* CWalker::GetGraphicsSet() const {
  const CWalkerGraphicsList* classList = GraphicsList();
  return classList ? classList->Get(setIndex) : nullptr;
}

NSkarnel::TextureHandle CWalker::GetTexture() const {
  const CWalkerGraphics* set = GetGraphicsSet();
  const NSkarnel::TextureHandle texture = set ? set->textures[CWalkerGraphics::kFigure] : 0;
  // The caller gets its own reference to release.
  if (texture && g_pTextureMgr) g_pTextureMgr->AddRef(texture);
  return texture;
}

void CWalker::Init(int32_t nx, int32_t ny, int16_t h, uint8_t nheading, uint16_t index, uint8_t set) {
  x = nx, y = ny, height = h, heading = nheading, listIndex = index, setIndex = set;
  fx = float(x), fy = float(y);
}

bool CWalker::ReadClassParameters(CLetReader& in) {
  // The class reads exactly one value; a block of another size is refused.
  const uint32_t n = in.U32();
  if (!in.Ok() || n != 1) return false;
  const int32_t value = in.I32();
  if (CWalkerGraphicsList* classList = GraphicsList())
    if (CWalkerGraphicsList::SParameters* p = classList->Parameters(setIndex)) (*p)[0] = value;
  return in.Ok();
}

// One extra block: an int, a counted run of 4-byte items, two ints, a counted run of 16-byte
// items, and a length whose tail takes four bytes more than it when it is not zero.
bool CWalker::SkipExtraBlock(CLetReader& in) {
  in.I32();
  const uint32_t e1 = in.Count(4);
  in.Skip(size_t(e1) * 4);
  in.I32();
  in.I32();
  const uint32_t e2 = in.Count(16);
  in.Skip(size_t(e2) * 16);
  const uint32_t e3 = in.U32();
  if (in.Ok() && e3 != 0) in.Skip(size_t(e3) + 4);
  return in.Ok();
}

uint32_t CWalker::DirectionIndex(const CWalkerGraphics& set, uint8_t h) {
  const uint32_t n = set.sequences;
  if (n == 0) return 0;
  // Rounds the heading to the nearest of n directions; n is a power of two, so the mask wraps the
  // top back to 0. With 8 directions, heading 96 gives (768 + 128) >> 8 = 3, and heading 250 gives
  // 8, masked to 0.
  return ((n * h + 128) >> 8) & (n - 1);
}

void CWalker::HeadTowards(const CWalkerGraphics& set, int32_t tx, int32_t ty) {
  tx += 0x110000;
  if (tx < 0 || int64_t(tx) >= int64_t(CLightningView::kMapWidth) << 16 || ty < 0 ||
      int64_t(ty) >= int64_t(CLightningView::kMapHeight) << 16)
    return;
  targetX = tx, targetY = ty;
  const float aspect = GetWalkerCellAspect();
  // Dividing by the cell aspect measures the angle and length in equal units; stepY multiplies it
  // back.
  const float dx = float(tx - x), dy = float(ty - y) / aspect;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0.0f || set.speed == 0) {
    // Nowhere to go, or no pace: the leg ends at the next step.
    stepX = stepY = 0.0f;
    timeToTarget = 0;
    return;
  }
  // Angle clockwise from up. The 0.99999 keeps the cosine inside acos's domain after rounding, and
  // a target to the left mirrors the angle to 2π minus it.
  float a = std::acos(-(dy / len) * 0.99999f);
  if (dx < 0.0f) a = 6.2831855f - a;
  const uint32_t n = set.sequences ? set.sequences : 1;
  const float a256 = a * 256.0f / 6.2831855f;
  // With n = 8, a target straight right gives a256 = 64, then 64·8/256 = 2, so the heading is 2·32
  // = 64; an angle that rounds up to n wraps through uint8_t to 0.
  heading = uint8_t(uint32_t(std::lround(a256 * float(n) / 256.0f)) * (256 / n));
  // t is the share of the leg covered per ms. Speed 100 over 10 pixels (655,360 units) gives t =
  // 0.001, a step of 655.36 units and 1,000 ms to the target.
  const float t = float(set.speed) * 6553.6f * 0.001f / len;
  stepX = dx * t;
  stepY = aspect * dy * t;
  const float time = 1.0f / t;
  timeToTarget = time >= 2.0e9f ? 2000000000 : int32_t(time);
}

bool CWalker::CurrentRect(const CWalkerGraphics& set, int image, uint32_t direction, SLcrFrame& out) const {
  const SLcrFrame* f = set.Frame(image, direction, frame);
  if (!f) return false;
  out = *f;
  return true;
}

bool CWalker::GetFrame(SWalkerFrame& out) const {
  const CWalkerGraphics* set = GetGraphicsSet();
  SLcrFrame f;
  if (!set || !CurrentRect(*set, CWalkerGraphics::kFigure, DirectionIndex(*set, heading), f)) return false;
  out = {f.offsetX, f.offsetY, f.w, f.h};
  return true;
}

namespace {
// One frame of an image at the walker's ground point (raised by `lift` pixels), scaled into the
// view and sorted by the depth of its foot, or flat at a fixed depth.
void DrawSprite(const CLightningView& view, const CWalker& walker, NSkarnel::TextureHandle texture, const SLcrFrame& f,
                float lift, bool flat) {
  if (!texture || f.w == 0 || f.h == 0) return;
  const CLightningView::SViewRect& v = view.GetViewRect();
  const NPlexa::CPoint offset = view.GetMapOffset();
  const float s = view.GetPixelScale();
  // The lift raises the frame by its pixels and shifts it left by a quarter of them.
  const float mx = float(walker.PixelX()) + float(offset.x) - lift * 0.25f + float(f.offsetX);
  const float my = float(walker.PixelY()) + float(f.offsetY) + float(offset.y) - lift;
  const int sx = int((mx - v.left) * s), sy = int((my - v.top) * s);
  const int w = int(float(f.w) * s), h = int(float(f.h) * s);
  if (w <= 0 || h <= 0 || sx + w <= 0 || sy + h <= 0 || sx >= int(v.displayWidth) || sy >= int(v.displayHeight)) return;
  g_pRenderer2D->SetTexture(texture);
  if (flat) {
    // Flat on the ground or over the scene: no depth of its own.
    const NSkarnel::FRect source{float(f.sx), float(f.sy), float(f.sx + f.w), float(f.sy + f.h)};
    g_pRenderer2D->DrawRect(NSkarnel::FRect{float(sx), float(sy), float(sx + w), float(sy + h)}, &source);
    return;
  }
  const float b = float(sy + h);
  const CViewCamera& camera = GetViewCamera();
  // The camera's depths for the foot line at the frame's height and at zero, so sprites sort by
  // where their feet stand.
  const float d1 = camera.GetSpriteDepth(b, float(h)), d0 = camera.GetSpriteDepth(b, 0.0f);
  g_pRenderer2D->DrawDepthRect(sx, sy, d1, w, h, d0 - d1, f.sx, f.sy, f.w, f.h);
}
}  // namespace

void CWalker::DrawFigure(const CLightningView& view) {
  const CWalkerGraphics* set = GetGraphicsSet();
  SLcrFrame f;
  if (!g_pRenderer2D || !set || !CurrentRect(*set, CWalkerGraphics::kFigure, DirectionIndex(*set, heading), f)) return;
  DrawSprite(view, *this, set->textures[CWalkerGraphics::kFigure], f, float(height), false);
}

void CWalker::DrawFigureOver(const CLightningView& view) {
  const CWalkerGraphics* set = GetGraphicsSet();
  SLcrFrame f;
  if (!g_pRenderer2D || !set || !CurrentRect(*set, CWalkerGraphics::kFigure, DirectionIndex(*set, heading), f)) return;
  DrawSprite(view, *this, set->textures[CWalkerGraphics::kFigure], f, float(height), true);
}

void CWalker::DrawShadow(const CLightningView& view) {
  const CWalkerGraphics* set = GetGraphicsSet();
  SLcrFrame f;
  if (!g_pRenderer2D || !set || !CurrentRect(*set, CWalkerGraphics::kShadow, DirectionIndex(*set, heading), f)) return;
  // The shadow ignores the walker's height and lies flat at the ground point.
  DrawSprite(view, *this, set->textures[CWalkerGraphics::kShadow], f, 0.0f, true);
}

void CWalker::DrawOverlay(const CLightningView& view) {
  const CWalkerGraphics* set = GetGraphicsSet();
  SLcrFrame f;
  if (!g_pRenderer2D || !set || !CurrentRect(*set, CWalkerGraphics::kOverlay, DirectionIndex(*set, heading), f)) return;
  const uint32_t blend = g_pRenderer2D->SetBlendMode(kBlendMasked);
  DrawSprite(view, *this, set->textures[CWalkerGraphics::kOverlay], f, float(height), false);
  g_pRenderer2D->SetBlendMode(blend);
}

void CWalker::DrawAt(NPlexa::CRenderData&, int px, int py) { DrawInInterface(px, py); }

void CWalker::DrawInInterface(int px, int py) {
  const CLightningView* view = GetLightningView();
  const CWalkerGraphics* set = GetGraphicsSet();
  // The figure control shows soldiers: only during a land battle, and only from a set that has
  // the sequence it shows.
  if (!g_pRenderer2D || !view || !view->IsLandBattle() || !set || set->sequences <= kInterfaceSequence) return;
  SLcrFrame f;
  if (!CurrentRect(*set, CWalkerGraphics::kFigure, kInterfaceSequence, f) || !set->textures[CWalkerGraphics::kFigure])
    return;
  // The colour, mode, blend and alpha reference stay set after this draw; the frame is drawn
  // unscaled.
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  r.SetColor(0xFFFFFFFFu);
  r.SetDrawMode(kModeInterface);
  r.SetBlendMode(kBlendMasked);
  r.SetRenderSetting(NSkarnel::kSettingAlphaRef, 1);
  r.SetTexture(set->textures[CWalkerGraphics::kFigure]);
  const float left = float(px + f.offsetX), top = float(py + f.offsetY);
  const NSkarnel::FRect source{float(f.sx), float(f.sy), float(f.sx + f.w), float(f.sy + f.h)};
  r.DrawRect(NSkarnel::FRect{left, top, left + float(f.w), top + float(f.h)}, &source);
}
