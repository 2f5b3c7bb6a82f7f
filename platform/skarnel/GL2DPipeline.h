#pragma once
// The OpenGL side of the 2D renderer: one shader program, one vertex and one index buffer
// refilled per pass, the atlas pages of the small textures and the own device copies of the
// large ones. Made and used only while the device's context is current.

#include <memory>
#include <string>
#include <vector>

#include "skarnel/Batch2D.h"
#include "skarnel/EngineTextureManager.h"
#include "skarnel/GLAtlas.h"

namespace NSkarnel {

class CGL2DPipeline {
 public:
  // A pipeline for the current context, or nullptr with the reason in error.
  static std::unique_ptr<CGL2DPipeline> Create(std::string* error);
  ~CGL2DPipeline();
  // The context that made the pipeline is gone with its objects: forget them unfreed.
  void Abandon();

  // Draws the pass into the bound framebuffer, over a viewport of width x height pixels, and
  // returns the number of draw calls. The vertices' texture coordinates are moved to where
  // their textures lie on the device. generation names the device, so that device copies of
  // an earlier device are remade.
  uint32_t Draw(std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
                const std::vector<SRun2D>& runs, int width, int height, CEngineTextureManager& textures,
                uint32_t generation);

 private:
  CGL2DPipeline() = default;
  // The device texture of a run and the scale and offset that move its coordinates there.
  unsigned Prepare(TextureHandle handle, CEngineTextureManager& textures, uint32_t generation, float transform[4]);

  unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0, m_white = 0;
  int m_scaleLocation = -1;
  size_t m_vboCapacity = 0, m_iboCapacity = 0;
  CGLAtlas m_atlas;
};

}  // namespace NSkarnel
