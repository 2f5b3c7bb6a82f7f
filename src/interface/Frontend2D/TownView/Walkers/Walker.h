#pragma once
// A walker of the town view (a citizen, a worker, an animal, a bird, a soldier of the land
// battle): its map position in 16.16 fixed point, the height it is drawn above its ground
// point, its heading (256 steps, 0 up the screen, 64 right, clockwise), its animation, its
// graphics set and its slot in the walker list. The classes of the walker types derive from it
// (WalkerTypes.h, SoldierWalker.h); every one reads its graphics from ".lcr" files into the
// class-wide lists of WalkerGraphics.h.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/InterfaceCreature.h"
#include "Frontend2D/TownView/Walkers/WalkerGraphics.h"
#include "skarnel/TextureManager.h"

class CLightningView;
class CWalker;
class CWalkerList;
struct CWalkerRoute;

// The current frame's rectangle: its top-left corner relative to the walker's ground point
// (raised by its height) and its size in pixels.
struct SWalkerFrame {
  int16_t offsetX = 0, offsetY = 0;
  uint16_t width = 0, height = 0;
};

// The animation of a walker: animation codes step the frames of the set's animation table.
// The low five bits of a code are the animation number, the high three its mode.
class CWalkerAnimation {
 public:
  static constexpr uint8_t kNone = 255;
  virtual ~CWalkerAnimation() = default;
  // Starts a code; its start frame, or kNone (nothing changed) when the set lacks the animation.
  uint8_t Select(const CWalkerGraphics& set, uint8_t code);
  // The walker's frame after this moment: unchanged until the next frame time.
  uint8_t Step(const CWalkerGraphics& set, CWalker& walker, uint8_t* countdown);
  void SetNext(uint8_t code) { next = code; }

  uint32_t nextFrameTime = 0;
  uint8_t current = 0, next = 0;
};

class CWalker : public ILcrLoader, public IInterfaceWalker {
 public:
  CWalker() = default;
  ~CWalker() override = default;
  CWalker(const CWalker&) = delete;
  CWalker& operator=(const CWalker&) = delete;

  // Frees the class parameters and every graphics set of the walker's class.
  virtual void ReleaseClassGraphics();
  // The current frame of the figure, of its ground shadow and of its overlay (the soldiers'
  // silhouette), drawn into the view with the renderer's colour and blend as the pass set them.
  virtual void DrawFigure(const CLightningView& view);
  virtual void DrawShadow(const CLightningView& view);
  virtual void DrawOverlay(const CLightningView& view);
  // The figure over everything drawn so far, without depth (the birds over the roofs).
  void DrawFigureOver(const CLightningView& view);
  // Adds one graphics set to the class from an ".lcr" file; false when it does not load.
  virtual bool LoadGraphics(const std::string& file);
  // The per-frame step; false asks the list to remove the walker.
  virtual bool Move() { return true; }
  virtual uint8_t GetType() const { return 0; }
  // A new reference to the main texture of the set (0 when none).
  NSkarnel::TextureHandle GetTexture() const;
  void GetPosition(int32_t& px, int32_t& py) const { px = PixelX(), py = PixelY(); }
  // True: the list deletes the walker when it removes it.
  virtual bool IsOwnedByList() const { return true; }
  // False for the town's walkers, true for the soldiers' classes (types 16 to 39).
  virtual bool IsSoldierClass() const { return false; }
  // Places a new walker (per type).
  virtual void Init(int32_t x, int32_t y, int16_t height, uint8_t heading, uint16_t listIndex, uint8_t setIndex);
  virtual void OnRemove() {}
  // The set to draw with: the class's set at the set index, or none.
  virtual const CWalkerGraphics* GetGraphicsSet() const;
  virtual void SetAction(int32_t code) { (void)code; }
  // The current frame's rectangle; false when the walker has nothing to show.
  virtual bool GetFrame(SWalkerFrame& frame) const;
  // Called when a sequence of the animation ends (the per-type rules of pausing and walking).
  virtual void OnSequenceEnd(const CWalkerGraphics& set) { (void)set; }

  // ILcrLoader: one int per set (the route walkers' and soldiers' classes).
  bool ReadClassParameters(CLetReader& in) override;
  bool SkipExtraBlock(CLetReader& in) override;
  // IInterfaceWalker.
  void DrawAt(NPlexa::CRenderData& render, int px, int py) override;
  // The current frame of sequence 6 at a screen point (the land battle's figure control).
  void DrawInInterface(int px, int py);

  // Starts a straight leg to the 16.16 map point (17 pixels further right); a point off the map
  // changes nothing.
  void HeadTowards(const CWalkerGraphics& set, int32_t tx, int32_t ty);
  static uint32_t DirectionIndex(const CWalkerGraphics& set, uint8_t heading);

  void SetActive(bool on) { active = on ? 1 : 0; }
  bool IsActive() const { return active != 0; }
  uint8_t GetSetIndex() const { return setIndex; }
  uint16_t GetListIndex() const { return listIndex; }
  CWalkerList* GetList() const { return list; }
  void SetList(CWalkerList* owner) { list = owner; }

  // Whole pixels of a 16.16 coordinate.
  static int32_t Pixels(int32_t fixed) { return int16_t(uint32_t(fixed) >> 16); }
  int32_t PixelX() const { return Pixels(x); }
  int32_t PixelY() const { return Pixels(y); }

  // The walker's class list (none for a walker without a class of its own).
  virtual CWalkerGraphicsList* GraphicsList() const { return nullptr; }

  int32_t x = 0, y = 0;  // 16.16 map pixels of the ground point
  float fx = 0, fy = 0;  // the same, as floats
  int16_t height = 0;
  uint8_t heading = 96;
  uint8_t frame = 0;
  uint16_t listIndex = 0;
  int32_t timeToTarget = 0;      // ms left on the leg
  float stepX = 0, stepY = 0;    // 16.16 units per ms
  int32_t targetX = -1, targetY = -1;
  CWalkerRoute* route = nullptr;  // owned by the route planner
  int32_t selection = 0;
  uint8_t active = 0;  // 1: the view may pick and select it
  CWalkerAnimation animation;
  uint8_t countdown = 0;
  uint8_t setIndex = 0;

 protected:
  // The record of the current frame of an image in a direction; false when there is none.
  bool CurrentRect(const CWalkerGraphics& set, int image, uint32_t direction, SLcrFrame& out) const;
  CWalkerList* list = nullptr;
};

// The interface's millisecond clock that walkers animate by (the view's clock).
uint32_t WalkerClock();
