/*
 * Reads frame sets from a `.let` reader in the order parameters, offsets and frames, then a
 * texture name length with its name. Each set holds one texture reference, either its own loaded
 * picture or a new reference to the parent's, and `Clear` and the destructor give it back through
 * `Release`. `SkipFrameSet` walks the same layout without keeping anything.
 */
#include "Frontend2D/TownView/Objects/FrameSet.h"

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "skarnel/Exception.h"

namespace {
void Release(NSkarnel::TextureHandle& texture) {
  // The handle is zeroed either way, so a second call does nothing.
  if (texture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(texture);
  texture = 0;
}

// Offsets, frame count and frames: three slots and 16 bytes a frame.
bool ReadFrames(CFrameSet* set, CLetReader& in) {
  const uint16_t x = in.Low16(), y = in.Low16();
  const uint32_t count = in.U32() & 0xFFFF;
  // Checking the count against the bytes left refuses a huge count before anything is resized.
  if (!in.Ok() || count > in.Left() / 16) {
    in.Fail();
    return false;
  }
  // A null set only passes over the frames.
  if (!set) return in.Skip(size_t(count) * 16);
  set->offsetX = int16_t(x);
  set->offsetY = int16_t(y);
  set->frameCount = uint16_t(count);
  set->frames.resize(count);
  ReadRects(in, set->frames);
  return in.Ok();
}
}  // namespace

void ReadRects(CLetReader& in, std::vector<SStripRect>& rects) {
  for (SStripRect& r : rects) {
    r.x = in.Low16();
    r.y = in.Low16();
    r.w = in.Low16();
    r.h = in.Low16();
  }
}

CFrameSet::~CFrameSet() { Release(texture); }

void CFrameSet::Clear() {
  frames.clear();
  parameters.clear();
  Release(texture);
  offsetX = offsetY = 0;
  frameCount = parameterCount = 0;
}

bool CFrameSet::ReadParameters(CLetReader& in) {
  const uint32_t count = in.U32() & 0xFFFF;
  // Each parameter takes one 4-byte slot.
  if (!in.Ok() || count > in.Left() / 4) {
    in.Fail();
    return false;
  }
  parameterCount = uint16_t(count);
  parameters.resize(count);
  for (int32_t& p : parameters) p = in.I32();
  return in.Ok();
}

bool LoadTextureByName(const std::string& name, NSkarnel::TextureHandle& slot) {
  Release(slot);
  if (!g_pTextureMgr || name.empty()) return false;
  ARC_HANDLE archive = g_pTextureMgr->GetArchiveHandle();
  // A name missing from the archive leaves the slot empty and returns false.
  if (!archive || !arc_Exists(archive, name.c_str())) return false;
  try {
    slot = g_pTextureMgr->LoadTexture(name.c_str(), NSkarnel::kTextureKindSquare);
  } catch (NSkarnel::IBaseException* e) {
    // A picture the engine cannot take leaves the object without it, not the town.
    e->Report(__FILE__, __LINE__);
    e->Release();
    slot = 0;
  }
  return slot != 0;
}

bool ReadFrameSet(CFrameSet& set, CLetReader& in, NSkarnel::TextureHandle parent) {
  set.Clear();
  if (!set.ReadParameters(in) || !ReadFrames(&set, in)) return false;
  const uint32_t length = in.U32();
  if (!in.Ok()) return false;
  // A length of 0 shares the parent picture; the `AddRef` balances the release in `Clear` or the
  // destructor.
  if (length == 0) {
    if (parent && g_pTextureMgr) {
      g_pTextureMgr->AddRef(parent);
      set.texture = parent;
    }
    return true;
  }
  std::string name;
  if (!in.Name(length, name)) return false;
  // The slot after the name is read and not kept.
  in.U32();
  if (!in.Ok()) return false;
  // A picture that fails to load still counts as read; the set simply has no texture.
  LoadTextureByName(name, set.texture);
  return true;
}

bool SkipFrameSet(CLetReader& in) {
  const uint32_t parameters = in.U32() & 0xFFFF;
  if (!in.Skip(size_t(parameters) * 4) || !ReadFrames(nullptr, in)) return false;
  const uint32_t length = in.U32();
  // Skips the name bytes and the 4-byte slot after them.
  if (length) in.Skip(size_t(length) + 4);
  return in.Ok();
}
