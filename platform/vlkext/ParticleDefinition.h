#pragma once
// A particle-system definition ("CV2Particle/<name>.txt"): one or more layers (flames, embers,
// smoke), each a section of the file, and the emitters made from it. The format is described
// in docs/engine.md.

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "vlkext/Features.h"

namespace NVlkExt {

struct SParticleLayer {
  static constexpr int kMaxColours = 8;
  static constexpr int kMaxParticles = 2000;

  std::string name;
  float rate = 20.0f;                  // particles per second
  float lifeMin = 1.0f, lifeMax = 1.0f;  // seconds
  float sizeMin = 0.1f, sizeMax = 0.1f;  // scene units at birth
  float grow = 1.0f;                   // size at the end of life, as a share of the size at birth
  glm::vec3 spread{0.0f};              // half extents of the box particles are born in
  glm::vec3 velocity{0.0f};            // at birth
  glm::vec3 jitter{0.0f};              // half extents of the random part of the velocity
  glm::vec3 gravity{0.0f};             // acceleration
  float drag = 0.0f;                   // share of the velocity lost per second
  int colourCount = 1;
  glm::vec4 colours[kMaxColours] = {glm::vec4(1.0f)};  // evenly over the life, blended
  bool additive = false;
  int maxParticles = 200;
  float duration = 0.0f;  // seconds of emission; 0 emits until the emitter is removed
};

class CParticleEmitter final : public IParticleEmitter {
 public:
  struct SParticle {
    glm::vec3 position, velocity;
    float age, life, size;
  };

  CParticleEmitter(const std::vector<SParticleLayer>& layers, const glm::vec3& position, float scale, uint32_t seed);

  // One step of dt seconds; false once a burst has ended and its last particle is gone.
  bool Step(float dt);
  const std::vector<SParticle>& Particles(size_t layer) const { return m_particles[layer]; }
  size_t LiveParticles() const;
  float Scale() const { return m_scale; }
  // Particles born from now on move with this much more (units per second, not scaled).
  void AddMotion(const glm::vec3& motion) { m_motion += motion; }
  const glm::vec3& Motion() const { return m_motion; }

 private:
  float Random();  // 0 .. 1
  float Between(float low, float high) { return low + (high - low) * Random(); }

  const std::vector<SParticleLayer>& m_layers;
  glm::vec3 m_position;
  float m_scale;
  uint32_t m_random;
  float m_age = 0.0f;
  glm::vec3 m_motion{0.0f};
  std::vector<float> m_due;  // particles owed to each layer
  std::vector<std::vector<SParticle>> m_particles;
};

class CParticleDefinition final : public IParticleDefinition {
 public:
  static constexpr int kMaxLayers = 8;
  static constexpr size_t kMaxEmitters = 256;

  // Reads the definition; false with "file:line: reason" in error.
  bool Parse(const std::string& file, const std::string& text, std::string* error);

  IParticleEmitter* CreateEmitter(float x, float y, float z, float scale) override;
  bool HasEmitter(IParticleEmitter* emitter) override;
  void RemoveEmitter(IParticleEmitter* emitter) override;
  bool AddMotion(IParticleEmitter* emitter, float dx, float dy, float dz) override;

  void Step(float dt);
  const std::vector<SParticleLayer>& Layers() const { return m_layers; }
  const std::vector<std::unique_ptr<CParticleEmitter>>& Emitters() const { return m_emitters; }

 private:
  std::vector<SParticleLayer> m_layers;
  std::vector<std::unique_ptr<CParticleEmitter>> m_emitters;
  uint32_t m_seed = 1;
};

// The colour of a layer's particle at a share of its life (0 .. 1).
glm::vec4 ColourAt(const SParticleLayer& layer, float share);

}  // namespace NVlkExt
