/*
 * Keeps the textures in a slot vector with a free list and hands out handles that combine the slot
 * and a per-slot serial. Textures loaded by name are shared through m_shared and reference
 * counted. Every texture is made by Allocate. A released texture's device objects are queued in
 * m_dead for the device side to free. Each texture keeps a dirty rectangle of the pixels changed
 * since its device copy was made.
 */
#include "skarnel/EngineTextureManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kestrand/Logging.h"
#include "yor/Yor.h"

namespace NSkarnel {
namespace {
// A handle is the slot index + 1 in the low 20 bits and the slot's serial above them, so a
// handle of a released texture does not name the texture that takes its slot.
constexpr uint32_t kIndexBits = 20, kIndexMask = (1u << kIndexBits) - 1;
// The serial has 12 bits and wraps after 4095. For example, slot index 3 with serial 2 gives the
// handle (2 << 20) | 3 = 2097155.
constexpr uint32_t kSerialMask = (1u << (32 - kIndexBits)) - 1;

// The edge of a square texture (kind 6) that holds a picture of the size.
uint32_t SquareEdge(uint32_t width, uint32_t height) {
  // Rounds the larger side up to a power of two: 300 × 200 gives 512. A zero size gives 1.
  const uint32_t side = std::max(width, height);
  uint32_t edge = 1;
  while (edge < side) edge <<= 1;
  return edge;
}
}  // namespace

CEngineTextureManager::CEngineTextureManager(IExceptionFactory& exceptions)
    : m_exceptions(exceptions), m_loader([this] { return GetArchiveHandle(); }) {}

std::string CEngineTextureManager::SharedKey(const char* name, uint32_t kind) {
  std::string key;
  for (const char* p = name; p && *p; ++p)
    key += *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (key.compare(0, 2, "./") == 0) key.erase(0, 2);
  // A picture loaded as another kind is another texture.
  if (!key.empty() && kind != kTextureKindPicture) key = std::to_string(kind) + ":" + key;
  return key;
}

CEngineTextureManager::Texture* CEngineTextureManager::Find(TextureHandle texture) {
  return const_cast<Texture*>(static_cast<const CEngineTextureManager*>(this)->Find(texture));
}

const CEngineTextureManager::Texture* CEngineTextureManager::Find(TextureHandle texture) const {
  const uint32_t index = texture & kIndexMask;
  // Index 0 is never issued, so handle 0 is always invalid.
  if (index == 0 || index > m_textures.size()) return nullptr;
  const Texture& t = m_textures[index - 1];
  // A serial mismatch marks a handle left over from a texture that has since been released.
  if (!t.live || t.serial != ((texture >> kIndexBits) & kSerialMask)) return nullptr;
  return &t;
}

TextureHandle CEngineTextureManager::Allocate(const char* name, uint32_t kind, uint32_t width, uint32_t height) {
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    // The slot number must fit the 20 index bits, which caps the manager at 1048575 slots.
    if (m_textures.size() >= kIndexMask) throw m_exceptions.CreateGeneric(21, "EngineTextureManager", __LINE__);
    m_textures.emplace_back();
    index = static_cast<uint32_t>(m_textures.size());
  }
  Texture& t = m_textures[index - 1];
  // The serial is taken from the slot before the reset, so each reuse of a slot bumps it; a fresh
  // slot starts at 1.
  const uint16_t serial = static_cast<uint16_t>((t.serial + 1) & kSerialMask);
  // The reset clears the device fields and dirty rectangle left from the slot's last use.
  t = Texture{};
  t.serial = serial;
  t.name = name ? name : "";
  t.kind = kind;
  t.width = width;
  t.height = height;
  t.target = kind == kTextureKindTarget;
  if (!t.target) t.pixels.assign(size_t(width) * height, 0u);
  t.refs = 1;
  t.live = true;
  // After the reset the dirty rectangle is empty, so this marks the whole texture.
  MarkDirty(t, 0, 0, int(width), int(height));
  ++m_live;
  return (uint32_t(serial) << kIndexBits) | index;
}

TextureHandle CEngineTextureManager::CreateTexture(const char* name, uint32_t kind, const TextureDesc& desc) {
  // ARGB is accepted for every kind, XRGB only for render targets; the depth must be 0 and each
  // side between 1 and kMaxTextureSide.
  const bool format = desc.format == kTextureFormatARGB || (kind == kTextureKindTarget && desc.format == kTextureFormatXRGB);
  if (desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSide || desc.height > kMaxTextureSide || !format ||
      desc.depth != 0)
    throw m_exceptions.CreateGeneric(20, "EngineTextureManager", __LINE__);
  if (kind == kTextureKindSquare) {
    const uint32_t edge = SquareEdge(desc.width, desc.height);
    // Checked again after rounding: a side of kMaxTextureSide or less can round up past it.
    if (edge > kMaxTextureSide) throw m_exceptions.CreateGeneric(20, "EngineTextureManager", __LINE__);
    return Allocate(name, kind, edge, edge);
  }
  return Allocate(name, kind, desc.width, desc.height);
}

TextureHandle CEngineTextureManager::LoadTexture(const char* name, uint32_t kind) {
  const std::string key = SharedKey(name, kind);
  if (key.empty()) return 0;
  auto found = m_shared.find(key);
  // A texture already loaded under the key is shared and gains a reference; otherwise the file is
  // loaded and the entry is overwritten.
  if (found != m_shared.end() && Find(found->second)) {
    AddRef(found->second);
    return found->second;
  }
  std::unique_ptr<NYor::CImage> image;
  try {
    image = m_loader.LoadFromFile(name);
  } catch (NYor::IYorException* e) {
    NKestrand::Log().Printf(0, "Skarnel: cannot load the texture %s: %s\n", name, e->What());
    e->Release();
    return 0;
  }
  const uint32_t width = uint32_t(image->Width()), height = uint32_t(image->Height());
  const bool square = kind == kTextureKindSquare;
  const uint32_t edge = square ? SquareEdge(width, height) : 0;
  if (square && edge > kMaxTextureSide) {
    NKestrand::Log().Printf(0, "Skarnel: the texture %s is too large to be made square\n", name);
    return 0;
  }
  // Any kind other than square is stored as a picture, although the shared key keeps the requested
  // kind.
  TextureHandle handle = Allocate(name, square ? kind : kTextureKindPicture, square ? edge : width, square ? edge : height);
  Texture& t = *Find(handle);
  // Copied row by row because a square texture may be wider and taller than the image; the padding
  // keeps the zeroes set by Allocate.
  for (uint32_t row = 0; row < height; ++row)
    std::memcpy(t.pixels.data() + size_t(row) * t.width, image->Pixels() + size_t(row) * width, size_t(width) * 4);
  t.sharedKey = key;
  m_shared[key] = handle;
  return handle;
}

void CEngineTextureManager::AddRef(TextureHandle texture) {
  if (Texture* t = Find(texture)) ++t->refs;
}

void CEngineTextureManager::ReleaseTexture(TextureHandle texture) {
  Texture* t = Find(texture);
  // Only the last release frees the texture; releasing a stale handle does nothing.
  if (!t || --t->refs > 0) return;
  if (!t->sharedKey.empty()) m_shared.erase(t->sharedKey);
  // The device objects are not freed here but queued with their device serial, so they are freed
  // on the device that made them.
  if (t->deviceId || t->framebuffer || t->depthStencil)
    m_dead.push_back(DeadDeviceTexture{t->deviceId, t->deviceSerial, t->framebuffer, t->depthStencil});
  t->live = false;
  t->pixels = {};
  t->name.clear();
  t->sharedKey.clear();
  t->deviceId = t->framebuffer = t->depthStencil = 0;
  // Only the index is recycled; the serial stays in the slot so that the next Allocate bumps it.
  m_free.push_back(texture & kIndexMask);
  --m_live;
}

const char* CEngineTextureManager::GetName(TextureHandle texture) const {
  const Texture* t = Find(texture);
  return t ? t->name.c_str() : "";
}

uint32_t CEngineTextureManager::GetWidth(TextureHandle texture) const {
  const Texture* t = Find(texture);
  return t ? t->width : 0;
}

uint32_t CEngineTextureManager::GetHeight(TextureHandle texture) const {
  const Texture* t = Find(texture);
  return t ? t->height : 0;
}

uint32_t CEngineTextureManager::GetEdge(TextureHandle texture) const {
  const Texture* t = Find(texture);
  return t ? std::max(t->width, t->height) : 0;
}

void CEngineTextureManager::MarkDirty(Texture& t, int x0, int y0, int x1, int y1) {
  // An empty rectangle is replaced; otherwise the two are joined, so (0,0,4,4) and (8,8,10,10)
  // give (0,0,10,10).
  if (t.dirtyX0 >= t.dirtyX1) {
    t.dirtyX0 = x0;
    t.dirtyY0 = y0;
    t.dirtyX1 = x1;
    t.dirtyY1 = y1;
    return;
  }
  t.dirtyX0 = std::min(t.dirtyX0, x0);
  t.dirtyY0 = std::min(t.dirtyY0, y0);
  t.dirtyX1 = std::max(t.dirtyX1, x1);
  t.dirtyY1 = std::max(t.dirtyY1, y1);
}

bool CEngineTextureManager::WritePixels(TextureHandle texture, const void* argb, uint32_t pitch) {
  Texture* t = Find(texture);
  if (!t) return false;
  return WriteRect(texture, 0, 0, int(t->width), int(t->height), argb, pitch);
}

bool CEngineTextureManager::WriteRect(TextureHandle texture, int x, int y, int width, int height, const void* argb,
                                      uint32_t pitch) {
  Texture* t = Find(texture);
  // Render targets have no pixels in memory. The sums are widened to 64 bits so that a huge width
  // cannot wrap past the bounds test, and the pitch must cover a row of 4-byte pixels.
  if (!t || t->target || !argb || width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t(x) + width > t->width ||
      int64_t(y) + height > t->height || pitch < uint32_t(width) * 4)
    return false;
  const auto* source = static_cast<const uint8_t*>(argb);
  for (int row = 0; row < height; ++row)
    std::memcpy(t->pixels.data() + size_t(y + row) * t->width + size_t(x), source + size_t(row) * pitch,
                size_t(width) * 4);
  MarkDirty(*t, x, y, x + width, y + height);
  return true;
}

bool CEngineTextureManager::ReadPixels(TextureHandle texture, void* argb, uint32_t pitch) const {
  const Texture* t = Find(texture);
  // Always reads the whole texture, so the buffer needs height rows of at least width × 4 bytes.
  if (!t || t->target || !argb || pitch < t->width * 4) return false;
  auto* target = static_cast<uint8_t*>(argb);
  for (uint32_t row = 0; row < t->height; ++row)
    std::memcpy(target + size_t(row) * pitch, t->pixels.data() + size_t(row) * t->width, size_t(t->width) * 4);
  return true;
}

}  // namespace NSkarnel
