/*
 * Parses a town object's graphics record from ".let" data and frees it. ReadInto walks the layout
 * in order: a header with a 'R' tag, picture rectangle and footprint, the class block, the strip
 * rectangles, the texture name, then tagged sections for shadow, construction, fire anchors and
 * class-specific extras. LoadGfxRecord reads into a temporary record and swaps it into the target
 * only after a full parse, so a failed read leaves the target untouched. ReleaseGfx gives back the
 * main texture reference and zeroes every field; the destructor calls it too.
 */
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"

#include <utility>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/LetReader.h"

namespace {
constexpr size_t kClassBlock = 36;

bool ReadInto(ILetClass& object, CLetReader& in, CTownObjectGfx& r) {
  // Anything shorter than the class block plus 4 bytes is rejected before any field is read.
  if (in.Left() < kClassBlock + 4) return false;
  uint8_t head[2];
  const uint32_t first = in.U32();
  head[0] = uint8_t(first), head[1] = uint8_t(first >> 8);
  // The low two bytes of the first word must be 0 and 'R'; its high 16 bits are the object index.
  if (head[0] != 0 || head[1] != 'R') return false;
  r.objectIndex = uint16_t(first >> 16);
  r.type = uint8_t(in.U32());
  in.U32();
  r.pictureX = in.Low16();
  r.pictureY = in.Low16();
  r.width = in.Low16();
  r.height = in.Low16();
  r.columns = uint8_t(in.U32());
  r.rows = uint8_t(in.U32());
  // A footprint of no cells has no strips to cut the picture into.
  if (r.columns + r.rows == 0) return false;
  if (!object.ReadClassBlock(in)) return false;
  // A footprint of 2 columns and 3 rows has 4 strips.
  const size_t strips = size_t(r.columns) + r.rows - 1;
  // Each strip rectangle takes 16 bytes. The count is checked against what is left before the
  // vector grows, so a bad header cannot cause a huge allocation.
  if (strips > in.Left() / 16) return false;
  r.strips.resize(strips);
  ReadRects(in, r.strips);
  std::string name;
  if (!in.Name(in.U32(), name)) return false;
  LoadTextureByName(name, r.mainTexture);
  const uint32_t sections = in.Count(4);
  for (uint32_t i = 0; i < sections && in.Ok(); ++i) {
    const uint32_t kind = in.U32();
    if (!in.Ok()) break;
    auto read = [&](std::unique_ptr<CFrameSet>& slot) {
      slot = std::make_unique<CFrameSet>();
      return ReadFrameSet(*slot, in, r.mainTexture);
    };
    if (kind == 0) {
      read(r.shadow);
    } else if (kind == 1) {
      read(r.construction);
    } else if (kind == 2) {
      r.fireAnchors.emplace_back();
      r.fireAnchors.back().emplace_back();
      read(r.fireAnchors.back().back());
    } else if (kind > kMaxSectionKind) {
      in.Fail();
    } else {
      const size_t at = in.Pos();
      // If the class hook declines a section, the reader goes back to the section start and skips
      // it as a frame set.
      if (!object.ReadExtraSection(kind, in, r) && in.Ok() && in.Seek(at)) SkipFrameSet(in);
    }
  }
  return in.Ok();
}

// The records are swapped field by field.
void SwapRecords(CTownObjectGfx& a, CTownObjectGfx& b) {
  std::swap(a.mainTexture, b.mainTexture);
  std::swap(a.strips, b.strips);
  std::swap(a.shadow, b.shadow);
  std::swap(a.construction, b.construction);
  std::swap(a.objectIndex, b.objectIndex);
  std::swap(a.pictureX, b.pictureX);
  std::swap(a.pictureY, b.pictureY);
  std::swap(a.width, b.width);
  std::swap(a.height, b.height);
  std::swap(a.columns, b.columns);
  std::swap(a.rows, b.rows);
  std::swap(a.type, b.type);
  std::swap(a.animations, b.animations);
  std::swap(a.fireAnchors, b.fireAnchors);
}
}  // namespace

CTownObjectGfx::~CTownObjectGfx() { ReleaseGfx(*this); }

bool ILetClass::ReadClassBlock(CLetReader& in) {
  const uint32_t count = in.Count(4);
  return in.Ok() && in.Skip(size_t(count) * 4);
}

bool ILetClass::ReadExtraSection(uint32_t kind, CLetReader& in, CTownObjectGfx& record) {
  // Section kind 3 goes to animation list 1, growing the list of lists to 2. Kind 2 is taken by
  // fire anchors before this point.
  const size_t list = kind - 2;
  if (record.animations.size() <= list) record.animations.resize(list + 1);
  record.animations[list].push_back(std::make_unique<CFrameSet>());
  ReadFrameSet(*record.animations[list].back(), in, record.mainTexture);
  return true;
}

bool LoadGfxRecord(ILetClass& object, const void* data, size_t size, CTownObjectGfx& record) {
  CTownObjectGfx read;
  CLetReader in(data, size);
  // On failure the partly filled temporary frees its own texture in its destructor.
  if (!data || !ReadInto(object, in, read)) return false;
  // The old contents are released first, so the temporary holds only an empty record after the
  // swap.
  ReleaseGfx(record);
  SwapRecords(record, read);
  // The record is replaced even when no main texture was found, but the result is then false.
  return record.mainTexture != 0;
}

bool LoadGfxRecord(ILetClass& object, const std::string& fileName, CTownObjectGfx& record) {
  ARC_HANDLE archive = g_pTextureMgr ? g_pTextureMgr->GetArchiveHandle() : nullptr;
  if (!archive) return false;
  const void* data = nullptr;
  int size = 0;
  if (!arc_CreateMemMapped(archive, fileName.c_str(), &data, &size)) return false;
  // A negative size is treated as 0. The mapping is released whatever the result.
  const bool loaded = LoadGfxRecord(object, data, size_t(size > 0 ? size : 0), record);
  arc_ReleaseMemMapped(archive, fileName.c_str());
  return loaded;
}

void ReleaseGfx(CTownObjectGfx& r) {
  if (r.mainTexture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(r.mainTexture);
  r.mainTexture = 0;
  r.strips.clear();
  r.shadow.reset();
  r.construction.reset();
  r.animations.clear();
  r.fireAnchors.clear();
  r.objectIndex = r.pictureX = r.pictureY = r.width = r.height = 0;
  r.columns = r.rows = r.type = 0;
}
