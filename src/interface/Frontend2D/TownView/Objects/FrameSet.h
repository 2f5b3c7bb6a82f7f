#pragma once
// A frame set: one animated or secondary picture of a town object (its shadow, its picture
// under construction, a fire anchor, an overlay sequence). Its frames are source rectangles in
// its texture, its offset places them against the picture's top-left corner, and its
// parameters time an overlay sequence. It holds one reference to its texture: its own or the
// parent picture's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skarnel/TextureManager.h"

class CLetReader;

struct SStripRect {
  uint16_t x = 0, y = 0, w = 0, h = 0;
};

class CFrameSet {
 public:
  CFrameSet() = default;
  virtual ~CFrameSet();
  CFrameSet(const CFrameSet&) = delete;
  CFrameSet& operator=(const CFrameSet&) = delete;

  // Frames and parameters freed, the texture released, every count 0.
  virtual void Clear();
  // The parameter count and the parameters; false when the file cannot hold them.
  virtual bool ReadParameters(CLetReader& in);

  std::vector<SStripRect> frames;
  std::vector<int32_t> parameters;
  NSkarnel::TextureHandle texture = 0;
  int16_t offsetX = 0, offsetY = 0;
  uint16_t frameCount = 0;
  uint16_t parameterCount = 0;
};

using CFrameSetList = std::vector<std::unique_ptr<CFrameSet>>;
using CFrameSetLists = std::vector<CFrameSetList>;

// Releases the texture in the slot, then loads the named picture when it exists in the texture
// manager's archive (square kind 6), keeping one reference. An engine exception while loading
// is reported and the slot left empty. True when the slot holds a texture.
bool LoadTextureByName(const std::string& name, NSkarnel::TextureHandle& slot);
// Reads one frame set at the reader (after its kind word). A frame set without a name of its
// own takes a new reference to the parent texture. False, with the reader failed, when the
// file cannot hold it.
bool ReadFrameSet(CFrameSet& set, CLetReader& in, NSkarnel::TextureHandle parent);
// Fills the rectangles in order, each as x, y, w and h in 32-bit slots.
void ReadRects(CLetReader& in, std::vector<SStripRect>& rects);
// Passes over one frame set (after its kind word) without loading anything.
bool SkipFrameSet(CLetReader& in);
