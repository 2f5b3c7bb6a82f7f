#pragma once
// The OpenGL side of the 2D renderer: one shader program that samples up to eight textures,
// one vertex and one index buffer refilled per pass, and the device copies of the textures.
// Made and used only while the device's context is current.

#include <memory>
#include <string>
#include <vector>

#include "skarnel/Batch2D.h"
#include "skarnel/EngineTextureManager.h"

namespace NSkarnel {

class CGL2DPipeline {
 public:
  // A pipeline for the current context, or nullptr with the reason in error.
  static std::unique_ptr<CGL2DPipeline> Create(std::string* error);
  ~CGL2DPipeline();
  // The context that made the pipeline is gone with its objects: forget them unfreed.
  void Abandon();

  // Draws the pass into the bound framebuffer, over a viewport of width x height pixels.
  // generation names the device, so that texture copies of an earlier device are remade.
  void Draw(const std::vector<SVertex2D>& vertices, const std::vector<uint32_t>& indices,
            const std::vector<SBatch2D>& batches, int width, int height, CEngineTextureManager& textures,
            uint32_t generation);

 private:
  CGL2DPipeline() = default;
  // The device texture of a texture, made or brought up to date; the white texture for none.
  unsigned Prepare(TextureHandle handle, CEngineTextureManager& textures, uint32_t generation);

  unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0, m_white = 0;
  int m_scaleLocation = -1;
  size_t m_vboCapacity = 0, m_iboCapacity = 0;
};

}  // namespace NSkarnel
