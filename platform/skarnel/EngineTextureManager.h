#pragma once
// The engine's texture manager. Each texture keeps its pixels in memory; the device copy is
// the 2D renderer's business (CGL2DPipeline), which reads the device fields below.

#include <string>
#include <unordered_map>
#include <vector>

#include "skarnel/EngineImageLoader.h"
#include "skarnel/Exception.h"
#include "skarnel/TextureManager.h"

namespace NSkarnel {

class CEngineTextureManager final : public ITextureManager {
 public:
  struct Texture {
    std::string name;
    std::string sharedKey;  // set for textures loaded by name
    uint32_t kind = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int refs = 0;
    uint16_t serial = 0;
    bool live = false;
    // Device copy: its own device texture or its place in an atlas page (the atlas keeps the
    // place), the device serial and atlas epoch it belongs to, and the part changed since
    // it was made (empty when x0 >= x1).
    unsigned deviceId = 0;
    bool inAtlas = false;
    uint32_t deviceSerial = 0;
    uint32_t deviceEpoch = 0;
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
    // A render target (kind 17): no pixels in memory; deviceId is its colour texture, drawn
    // into through its framebuffer with a depth and stencil buffer (RenderTarget.h).
    bool target = false;
    unsigned framebuffer = 0, depthStencil = 0;
  };
  // A device texture (and a render target's framebuffer and depth buffer) to free once the
  // device that made it is current.
  struct DeadDeviceTexture {
    unsigned id;
    uint32_t serial;
    unsigned framebuffer = 0, depthStencil = 0;
  };

  explicit CEngineTextureManager(IExceptionFactory& exceptions);

  TextureHandle CreateTexture(const char* name, uint32_t kind, const TextureDesc& desc) override;
  TextureHandle LoadTexture(const char* name, uint32_t kind = kTextureKindPicture) override;
  void AddRef(TextureHandle texture) override;
  void ReleaseTexture(TextureHandle texture) override;
  bool IsValid(TextureHandle texture) const override { return Find(texture) != nullptr; }
  const char* GetName(TextureHandle texture) const override;
  uint32_t GetWidth(TextureHandle texture) const override;
  uint32_t GetHeight(TextureHandle texture) const override;
  uint32_t GetEdge(TextureHandle texture) const override;
  bool WritePixels(TextureHandle texture, const void* argb, uint32_t pitch) override;
  bool ReadPixels(TextureHandle texture, void* argb, uint32_t pitch) const override;
  bool WriteRect(TextureHandle texture, int x, int y, int width, int height, const void* argb,
                 uint32_t pitch) override;
  ARC_HANDLE GetArchiveHandle() const override { return m_archive ? m_archive() : nullptr; }
  void SetArchiveSource(std::function<ARC_HANDLE()> source) override { m_archive = std::move(source); }
  IImageLoader* GetImageLoader() override { return &m_loader; }
  size_t TextureCount() const override { return m_live; }

  // For the device side.
  Texture* Find(TextureHandle texture);
  const Texture* Find(TextureHandle texture) const;
  std::vector<DeadDeviceTexture>& DeadDeviceTextures() { return m_dead; }

 private:
  TextureHandle Allocate(const char* name, uint32_t kind, uint32_t width, uint32_t height);
  static void MarkDirty(Texture& t, int x0, int y0, int x1, int y1);
  static std::string SharedKey(const char* name, uint32_t kind);

  IExceptionFactory& m_exceptions;
  std::function<ARC_HANDLE()> m_archive;
  CEngineImageLoader m_loader;
  std::vector<Texture> m_textures;
  std::vector<uint32_t> m_free;
  std::unordered_map<std::string, TextureHandle> m_shared;
  std::vector<DeadDeviceTexture> m_dead;
  size_t m_live = 0;
};

}  // namespace NSkarnel
