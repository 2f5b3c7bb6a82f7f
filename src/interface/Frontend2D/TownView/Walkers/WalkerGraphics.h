#pragma once
// The walkers' graphics: one graphics set per ".lcr" file (the viewing directions, the frame
// rectangles of the figure, its ground shadow and its overlay, the animation table, the frame
// time and the walking speed), the class-wide lists of sets of the 37 walker classes, and the
// reader of the file format (docs/walkers.md). ".lcr" files are outside input: every count,
// length and name is checked against the file, and a file that does not hold together loads
// nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skarnel/TextureManager.h"

class CLetReader;

// What the reader asks of the walker whose class reads the file.
class ILcrLoader {
 public:
  virtual ~ILcrLoader() = default;
  // The class block: a count, then that many ints; false refuses the file.
  virtual bool ReadClassParameters(CLetReader& in) = 0;
  virtual bool SkipExtraBlock(CLetReader& in) = 0;
};

// A frame: its source rectangle in the image and its top-left corner relative to the figure's
// ground point.
struct SLcrFrame {
  uint16_t sx = 0, sy = 0, w = 0, h = 0;
  int16_t offsetX = 0, offsetY = 0;
};

struct SLcrSubRect {
  int16_t offsetX = 0, offsetY = 0;
  uint16_t w = 0, h = 0;
};

// A frame's sub-rectangles and the one under its anchor.
struct SLcrSubRects {
  uint32_t anchorIndex = 0;
  std::vector<SLcrSubRect> rects;
};

struct SLcrAnimation {
  int32_t first = 0, last = 0, number = 0;
};

class CWalkerGraphics {
 public:
  enum EImage { kFigure = 0, kShadow = 1, kOverlay = 2 };
  static constexpr uint32_t kMaxSequences = 64;

  CWalkerGraphics() = default;
  virtual ~CWalkerGraphics() { Release(); }
  CWalkerGraphics(const CWalkerGraphics&) = delete;
  CWalkerGraphics& operator=(const CWalkerGraphics&) = delete;

  // Every array freed, the three textures released, the counts 0.
  void Release();
  // The first entry of the animation table with the number; null when none.
  const SLcrAnimation* FindAnimation(uint8_t number) const;
  uint32_t FrameCount(uint32_t direction) const { return direction < frameCounts.size() ? frameCounts[direction] : 0; }
  bool HasImage(int image) const { return image >= 0 && image < 3 && !frames[size_t(image)].empty(); }
  // The frame record of an image, or null.
  const SLcrFrame* Frame(int image, uint32_t direction, uint32_t index) const;

  int32_t spare = 0;
  int32_t type = 0;
  uint32_t speed = 0;      // 1/10,000 pixel per millisecond
  uint32_t frameTime = 1;  // ms
  uint32_t sequences = 0;  // directions, a power of two
  // Per image, per direction, the frames; an image the file does not name has no directions.
  std::array<std::vector<std::vector<SLcrFrame>>, 3> frames;
  std::vector<uint32_t> frameCounts;
  std::vector<std::vector<SLcrSubRects>> subRects;
  std::vector<SLcrAnimation> animations;
  uint8_t subRectFlag = 0;
  std::array<NSkarnel::TextureHandle, 3> textures{};
  uint32_t largestSubRects = 0;
};

// The sets of one walker class and their class parameters (one record per set; the roaming
// walker's has five values, every other class's one).
class CWalkerGraphicsList {
 public:
  using SParameters = std::array<int32_t, 5>;
  CWalkerGraphicsList() = default;
  CWalkerGraphicsList(const CWalkerGraphicsList&) = delete;
  CWalkerGraphicsList& operator=(const CWalkerGraphicsList&) = delete;

  // A new empty set at the end, with its parameter record.
  CWalkerGraphics& AddSet();
  // The last set taken off again (a file that did not load).
  void RemoveLast();
  void ReleaseAll();
  uint32_t Count() const { return uint32_t(m_sets.size()); }
  const CWalkerGraphics* Get(uint32_t index) const { return index < m_sets.size() ? m_sets[index].get() : nullptr; }
  CWalkerGraphics* Get(uint32_t index) { return index < m_sets.size() ? m_sets[index].get() : nullptr; }
  SParameters* Parameters(uint32_t index) { return index < m_params.size() ? &m_params[index] : nullptr; }
  const SParameters* Parameters(uint32_t index) const { return index < m_params.size() ? &m_params[index] : nullptr; }

 private:
  std::vector<std::unique_ptr<CWalkerGraphics>> m_sets;
  std::vector<SParameters> m_params;
};

// The class list of a walker type (2-9 and 11-39); null for the types without a class.
CWalkerGraphicsList* WalkerClassList(uint32_t type);

// Loads a named image into a texture slot (the slot's previous texture released); true when
// the slot holds one.
using LcrTextureLoader = std::function<bool(const std::string& name, NSkarnel::TextureHandle& slot)>;
bool LoadFigureTexture(const std::string& name, NSkarnel::TextureHandle& slot);

// Reads an ".lcr" file's bytes into a set. The class block goes to the loader, the images to
// the texture loader. False when the file is refused (the set is left empty) or when its figure
// image does not load (the set keeps what it read, with no figure texture); `refused` tells
// the two apart.
bool ParseLcr(const uint8_t* data, size_t size, ILcrLoader& loader, CWalkerGraphics& set,
              const LcrTextureLoader& loadTexture, bool* refused = nullptr);
// The same for a file of the data archives, mapped through the texture manager's archive.
bool LoadLcrGraphics(ILcrLoader& loader, const std::string& file, CWalkerGraphics& set, bool* refused = nullptr);
// The walker type at offset 4 of a file of the archives; false when it cannot be read.
bool ReadLcrType(const std::string& file, int32_t& type);
