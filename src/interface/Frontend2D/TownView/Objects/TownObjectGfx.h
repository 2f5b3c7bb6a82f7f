#pragma once
// The graphics record of one town-object kind and variant, read from its ".let" file: the main
// picture in one texture, cut into vertical strips (their source rectangles in the texture,
// positions relative to the picture's top-left corner), its size and the object's footprint in
// cells, the shadow, the picture under construction, the fire anchors and the overlay
// sequences. The picture's left edge lies 17 pixels per footprint column left of the anchor
// cell's centre, its bottom on the cell's centre.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/TownView/Objects/FrameSet.h"
#include "skarnel/TextureManager.h"

class CTownObjectGfx {
 public:
  CTownObjectGfx() = default;
  virtual ~CTownObjectGfx();
  CTownObjectGfx(const CTownObjectGfx&) = delete;
  CTownObjectGfx& operator=(const CTownObjectGfx&) = delete;

  NSkarnel::TextureHandle mainTexture = 0;
  // Columns + rows - 1 strips.
  std::vector<SStripRect> strips;
  std::unique_ptr<CFrameSet> shadow;
  std::unique_ptr<CFrameSet> construction;
  uint16_t objectIndex = 0;
  uint16_t pictureX = 0, pictureY = 0;
  uint16_t width = 0, height = 0;
  uint8_t columns = 0, rows = 0;
  uint8_t type = 0;
  // List k - 2 holds the sequences of the sections of kind k >= 3 in file order; list 0 stays
  // empty.
  CFrameSetLists animations;
  // One list of one frame set per fire anchor.
  CFrameSetLists fireAnchors;
};

// What a town-object class reads of its own in a ".let" file: its class values (the block at
// offset 36) and the sections of kind 3 and above.
class ILetClass {
 public:
  // Reads the class value count and values; false when the file cannot hold them.
  virtual bool ReadClassBlock(CLetReader& in);
  // A section of kind 3 or above (its kind word read). The default appends one sequence to
  // animation list kind - 2. Returns false when the class refuses it: the section is skipped.
  virtual bool ReadExtraSection(uint32_t kind, CLetReader& in, CTownObjectGfx& record);

 protected:
  virtual ~ILetClass() = default;
};

// Section kinds up to this one are overlays; a file with a larger kind is damaged.
constexpr uint32_t kMaxSectionKind = 255;

// Reads a whole ".let" file of the texture manager's archive into the record. A file that is
// missing, is not a ".let" file, or whose counts and lengths do not fit it, leaves the record
// untouched and gives false; otherwise the record holds what was read and the result is
// whether its main texture loaded.
bool LoadGfxRecord(ILetClass& object, const std::string& fileName, CTownObjectGfx& record);
// The same from a file in memory.
bool LoadGfxRecord(ILetClass& object, const void* data, size_t size, CTownObjectGfx& record);
// Textures released, strips and frame sets freed, every number 0.
void ReleaseGfx(CTownObjectGfx& record);
