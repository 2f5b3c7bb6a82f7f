/*
 * Parses ".lcr" walker graphics into CWalkerGraphics sets and holds the class-wide lists they
 * join. LoadLcrGraphics maps a file from the texture manager's archive and hands it to ParseLcr,
 * which checks the header and lets ReadBody fill the set. ReadBody reads the header fields, the
 * loader's class parameters, the animation table, the optional shadow and overlay names, the frame
 * records of each direction, and the figure texture. Any read failure releases the set and leaves
 * the file marked refused, so the caller can drop the set it added.
 */
#include "Frontend2D/TownView/Walkers/WalkerGraphics.h"

#include <limits>

#include "Base/ArchiveFile.h"
#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/FrameSet.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "archive/Archive.h"

namespace {
void ReleaseTexture(NSkarnel::TextureHandle& texture) {
  if (texture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(texture);
  texture = 0;
}

bool Fits16(int64_t v) { return v >= 0 && v <= 0xFFFF; }
bool FitsSigned16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// Six ints: the source rectangle and where it lies in the layout; the offset is the layout
// point less the anchor.
bool ReadPlacedRect(CLetReader& in, int32_t ax, int32_t ay, SLcrFrame& out) {
  // Read as int64 so the 16-bit range checks see the whole int32.
  const int64_t x = in.I32(), y = in.I32(), w = in.I32(), h = in.I32(), lx = in.I32(), ly = in.I32();
  if (!in.Ok() || !Fits16(x) || !Fits16(y) || !Fits16(w) || !Fits16(h) || !FitsSigned16(lx - ax) ||
      !FitsSigned16(ly - ay))
    return false;
  // With anchor (10, 20) and layout point (4, 5), the offset is (−6, −15).
  out = {uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(h), int16_t(lx - ax), int16_t(ly - ay)};
  return true;
}

// An image name of a given length; 0 names none.
bool ReadName(CLetReader& in, std::string& name) {
  const uint32_t length = in.U32();
  if (!in.Ok()) return false;
  name.clear();
  return length == 0 || in.Name(length, name);
}

bool ReadBody(CLetReader& in, ILcrLoader& loader, CWalkerGraphics& set, const LcrTextureLoader& loadTexture,
              uint8_t version, uint8_t flag, bool& figureLoaded) {
  // The header fields sit at offsets 4 to 27; byte 28, the sub-rectangle flag, comes in from
  // ParseLcr.
  in.Seek(4);
  set.type = in.I32();
  in.I32();  // the image loader's value
  set.spare = in.I32();
  set.speed = in.U32();
  set.sequences = in.U32();
  const uint32_t fps = in.U32();
  if (!in.Ok()) return false;
  const uint32_t n = set.sequences;
  // DirectionIndex masks with n − 1, so the direction count must be a power of two no larger than
  // kMaxSequences.
  if (n == 0 || n > CWalkerGraphics::kMaxSequences || (n & (n - 1)) != 0) return false;
  // 12 fps gives 83 ms per frame; 0 fps, or more than 1,000, gives 1 ms.
  set.frameTime = fps == 0 || 1000 / fps == 0 ? 1 : 1000 / fps;
  // The flag is one byte; the class block starts right after it.
  set.subRectFlag = flag;
  in.Seek(29);
  set.frames[CWalkerGraphics::kFigure].assign(n, {});
  set.frameCounts.assign(n, 0);
  if (set.subRectFlag) set.subRects.assign(n, {});
  if (!loader.ReadClassParameters(in) || !in.Ok()) return false;

  const uint32_t k = in.Count(12);
  if (!in.Ok()) return false;
  set.animations.resize(k);
  for (SLcrAnimation& a : set.animations) a = {in.I32(), in.I32(), in.I32()};
  if (!in.Ok()) return false;

  std::string name;
  if (!ReadName(in, name)) return false;
  if (!name.empty()) {
    set.frames[CWalkerGraphics::kShadow].assign(n, {});
    loadTexture(name, set.textures[CWalkerGraphics::kShadow]);
  }
  if (version == 7) {
    if (!ReadName(in, name)) return false;
    if (!name.empty()) {
      set.frames[CWalkerGraphics::kOverlay].assign(n, {});
      loadTexture(name, set.textures[CWalkerGraphics::kOverlay]);
    }
  }
  const bool shadow = set.HasImage(CWalkerGraphics::kShadow), overlay = set.HasImage(CWalkerGraphics::kOverlay);
  // The least size in bytes of one frame record (the anchor, the figure corners, each placed
  // rectangle and the sub-rectangle count), given to Count with the frame count.
  const size_t leastFrame = 8 + 16 + (shadow ? 24 : 0) + (overlay ? 24 : 0) + (set.subRectFlag ? 4 : 0);
  for (uint32_t d = 0; d < n; ++d) {
    const uint32_t f = in.Count(leastFrame);
    if (!in.Ok()) return false;
    set.frameCounts[d] = f;
    for (int image = 0; image < 3; ++image)
      if (set.HasImage(image)) set.frames[size_t(image)][d].resize(f);
    if (set.subRectFlag) set.subRects[d].resize(f);
    for (uint32_t j = 0; j < f; ++j) {
      const int32_t ax = in.I32(), ay = in.I32();
      if (!in.Ok()) return false;
      if (shadow && !ReadPlacedRect(in, ax, ay, set.frames[CWalkerGraphics::kShadow][d][j])) return false;
      if (overlay && !ReadPlacedRect(in, ax, ay, set.frames[CWalkerGraphics::kOverlay][d][j])) return false;
      if (set.subRectFlag) {
        const uint32_t q = in.Count(16);
        if (!in.Ok()) return false;
        SLcrSubRects& list = set.subRects[d][j];
        list.rects.resize(q);
        for (uint32_t i = 0; i < q; ++i) {
          const int64_t x = in.I32(), y = in.I32(), w = in.I32(), h = in.I32();
          if (!in.Ok()) return false;
          // Kept relative to the anchor and wrapped into 16 bits. anchorIndex ends on the last
          // rectangle whose horizontal span holds the anchor's x.
          list.rects[i] = {int16_t(uint16_t(x - ax)), int16_t(uint16_t(y - ay)), uint16_t(w), uint16_t(h)};
          if (x <= ax && ax < x + w) list.anchorIndex = i;
        }
        if (q > set.largestSubRects) set.largestSubRects = q;
      }
      const int64_t x0 = in.I32(), y0 = in.I32(), x1 = in.I32(), y1 = in.I32();
      // Inclusive corners: (3, 4) to (12, 19) is a frame of 10 by 16 pixels.
      if (!in.Ok() || !Fits16(x0) || !Fits16(y0) || x1 < x0 || y1 < y0 || !Fits16(x1 - x0 + 1) ||
          !Fits16(y1 - y0 + 1) || !FitsSigned16(x0 - ax) || !FitsSigned16(y0 - ay))
        return false;
      set.frames[CWalkerGraphics::kFigure][d][j] = {uint16_t(x0),          uint16_t(y0),          uint16_t(x1 - x0 + 1),
                                                    uint16_t(y1 - y0 + 1), int16_t(x0 - ax), int16_t(y0 - ay)};
    }
  }

  // Unlike the shadow and overlay, the figure image must be named.
  if (!ReadName(in, name) || name.empty()) return false;
  // A failed figure texture does not fail the read; ParseLcr returns false but keeps the set.
  figureLoaded = loadTexture(name, set.textures[CWalkerGraphics::kFigure]);
  const uint32_t r = in.Count(24);
  if (!in.Ok()) return false;
  for (uint32_t i = 0; i < r; ++i)
    if (!loader.SkipExtraBlock(in) || !in.Ok()) return false;
  return true;
}
}  // namespace

void CWalkerGraphics::Release() {
  for (auto& image : frames) image.clear();
  frameCounts.clear();
  subRects.clear();
  animations.clear();
  for (NSkarnel::TextureHandle& texture : textures) ReleaseTexture(texture);
  sequences = 0;
  largestSubRects = 0;
}

const SLcrAnimation* CWalkerGraphics::FindAnimation(uint8_t number) const {
  for (const SLcrAnimation& a : animations)
    if (a.number == number) return &a;
  return nullptr;
}

const SLcrFrame* CWalkerGraphics::Frame(int image, uint32_t direction, uint32_t index) const {
  if (!HasImage(image)) return nullptr;
  const auto& directions = frames[size_t(image)];
  if (direction >= directions.size() || index >= directions[direction].size()) return nullptr;
  return &directions[direction][index];
}

CWalkerGraphics& CWalkerGraphicsList::AddSet() {
  m_sets.push_back(std::make_unique<CWalkerGraphics>());
  m_params.push_back({});
  return *m_sets.back();
}

void CWalkerGraphicsList::RemoveLast() {
  if (m_sets.empty()) return;
  m_sets.pop_back();
  m_params.pop_back();
}

void CWalkerGraphicsList::ReleaseAll() {
  m_sets.clear();
  m_params.clear();
}

CWalkerGraphicsList* WalkerClassList(uint32_t type) {
  // The 37 classes live from program start to its end.
  static std::array<CWalkerGraphicsList, 40> lists;
  // Types 0, 1 and 10, and any type of 40 or above, have no list.
  if (type < 2 || type == 10 || type >= lists.size()) return nullptr;
  return &lists[type];
}

bool LoadFigureTexture(const std::string& name, NSkarnel::TextureHandle& slot) { return LoadTextureByName(name, slot); }

bool ParseLcr(const uint8_t* data, size_t size, ILcrLoader& loader, CWalkerGraphics& set,
              const LcrTextureLoader& loadTexture, bool* refused) {
  set.Release();
  if (refused) *refused = true;
  // Needs at least the 29 header bytes, a zero first byte and version 6 or 7; only version 7
  // carries an overlay name.
  if (!data || size < 29 || data[0] != 0 || (data[1] != 6 && data[1] != 7)) return false;
  CLetReader in(data, size);
  bool figureLoaded = false;
  if (!ReadBody(in, loader, set, loadTexture, data[1], data[28], figureLoaded)) {
    set.Release();
    return false;
  }
  // Cleared only after the whole body was read, so it tells a broken file from a missing figure
  // texture.
  if (refused) *refused = false;
  return figureLoaded;
}

bool LoadLcrGraphics(ILcrLoader& loader, const std::string& file, CWalkerGraphics& set, bool* refused) {
  if (refused) *refused = true;
  ARC_HANDLE archive = g_pTextureMgr ? g_pTextureMgr->GetArchiveHandle() : nullptr;
  const void* data = nullptr;
  int size = 0;
  if (!archive || !arc_CreateMemMapped(archive, file.c_str(), &data, &size)) return false;
  const bool ok = ParseLcr(static_cast<const uint8_t*>(data), size_t(size > 0 ? size : 0), loader, set,
                           LoadFigureTexture, refused);
  // Released right after parsing; ReadBody copies what the set keeps.
  arc_ReleaseMemMapped(archive, file.c_str());
  return ok;
}

bool ReadLcrType(const std::string& file, int32_t& type) {
  CArchiveFile f;
  if (!f.Open(file.c_str())) return false;
  uint8_t bytes[4] = {};
  bool ok = f.GetLength() >= 8;
  if (ok) {
    f.Seek(4, 0);
    ok = f.Read(bytes, 4) == 4;
  }
  f.Close();
  // Bytes 4 to 7, little-endian: the field ReadBody reads as the set's type, taken without parsing
  // the rest.
  if (ok) type = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
  return ok;
}
