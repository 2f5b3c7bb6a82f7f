#pragma once
// The OpenGL side of the 2D renderer: one shader program, one vertex and one index buffer
// refilled per pass, the atlas pages of the small textures and the own device copies of the
// large ones. Everything lives on the device that draws and is made anew on a new device.

#include <vector>

#include "skarnel/Batch2D.h"
#include "skarnel/DeviceObjects.h"
#include "skarnel/EngineTextureManager.h"
#include "skarnel/GLAtlas.h"

namespace NSkarnel {

class CGL2DPipeline {
 public:
  CGL2DPipeline() = default;
  ~CGL2DPipeline() { Release(); }
  CGL2DPipeline(const CGL2DPipeline&) = delete;
  CGL2DPipeline& operator=(const CGL2DPipeline&) = delete;

  // Draws the pass into the bound framebuffer, over a viewport of width x height pixels, and
  // returns the number of draw calls (0 without a device that draws). The vertices' texture
  // coordinates are moved to where their textures lie on the device.
  uint32_t Draw(std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
                const std::vector<SRun2D>& runs, int width, int height, CEngineTextureManager& textures);
  // Frees the device objects while their device runs; those of an earlier device are forgotten.
  void Release();

 private:
  // The objects on the current device, made when missing; false when none can be.
  bool Ready();
  // The device texture of a run and the scale and offset that move its coordinates there.
  unsigned Prepare(TextureHandle handle, CEngineTextureManager& textures, float transform[4]);
  // A texture's own device copy (not in the atlas), brought up to date: the repeating second
  // stage of a two-stage quad.
  unsigned PrepareOwn(CEngineTextureManager::Texture& t);

  // The general program with the vertex arrays, and the programs of the single kinds of call
  // (made when a pass first needs them, on the same device).
  static constexpr uint32_t kKinds = 5;
  CDeviceObjects m_objects;
  CDeviceObjects m_kinds[kKinds];
  uint32_t m_serial = 0;  // the device of the white texture and the atlas pages
  unsigned m_white = 0;
  size_t m_vboCapacity = 0, m_iboCapacity = 0;
  CGLAtlas m_atlas;
};

}  // namespace NSkarnel
