/*
 * Parses particle-system definitions into layers, one per named section, and runs the emitters
 * made from them. Emitters are owned by their definition and keep a reference to its layer list.
 * Step advances each emitter and drops it once its own Step reports that it has finished. Per
 * layer, each emitter keeps its live particles and the share of a particle still owed, and draws
 * randomness from its own seeded generator.
 */
#include "vlkext/ParticleDefinition.h"

#include <algorithm>
#include <cmath>

#include "vlkext/SettingsText.h"

namespace NVlkExt {
namespace {
glm::vec3 Vec(CSettingsText& in, const std::string& section, const char* key, glm::vec3 value, float limit) {
  in.Numbers(section, key, &value.x, 3, -limit, limit);
  return value;
}
}  // namespace

glm::vec4 ColourAt(const SParticleLayer& layer, float share) {
  if (layer.colourCount <= 1) return layer.colours[0];
  // With 3 colours, a share of 0.75 gives at = 1.5, which blends colours 1 and 2 half and half. A
  // share of 1 gives at = 2, and the next line holds i at 1 so that i + 1 stays in range.
  const float at = std::clamp(share, 0.0f, 1.0f) * static_cast<float>(layer.colourCount - 1);
  const int i = std::min(static_cast<int>(at), layer.colourCount - 2);
  return glm::mix(layer.colours[i], layer.colours[i + 1], at - static_cast<float>(i));
}

bool CParticleDefinition::Parse(const std::string& file, const std::string& text, std::string* error) {
  CSettingsText in;
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  if (!in.Parse(file, text)) return fail(in.Error());
  // Layers collect in a local list and replace the definition's layers only after the whole file
  // reads well, so a failed parse leaves the earlier definition in place.
  std::vector<SParticleLayer> layers;
  for (const std::string& section : in.Sections()) {
    if (section.empty()) continue;
    if (static_cast<int>(layers.size()) == kMaxLayers) return fail(file + ":1: more than 8 layers");
    SParticleLayer l;
    l.name = section;
    in.Number(section, "Rate", &l.rate, 0.0f, 1000.0f);
    float range[2] = {l.lifeMin, l.lifeMax};
    in.Numbers(section, "Life", range, 2, 0.01f, 60.0f);
    // The larger bound becomes the maximum, so "Life = 2 1" gives a life of 2 .. 2.
    l.lifeMin = range[0], l.lifeMax = std::max(range[0], range[1]);
    range[0] = l.sizeMin, range[1] = l.sizeMax;
    in.Numbers(section, "Size", range, 2, 0.0f, 100.0f);
    l.sizeMin = range[0], l.sizeMax = std::max(range[0], range[1]);
    in.Number(section, "Grow", &l.grow, 0.0f, 100.0f);
    l.spread = Vec(in, section, "Spread", l.spread, 100.0f);
    l.velocity = Vec(in, section, "Velocity", l.velocity, 100.0f);
    l.jitter = Vec(in, section, "Jitter", l.jitter, 100.0f);
    l.gravity = Vec(in, section, "Gravity", l.gravity, 100.0f);
    in.Number(section, "Drag", &l.drag, 0.0f, 10.0f);
    float colours[4 * SParticleLayer::kMaxColours];
    if (int n = in.Colours(section, "Colours", colours, SParticleLayer::kMaxColours); n > 0) {
      l.colourCount = n;
      for (int i = 0; i < n; ++i) l.colours[i] = glm::vec4(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], colours[4 * i + 3]);
    }
    l.additive = in.Choice(section, "Blend", {"Alpha", "Add"}, 0) == 1;
    float max = static_cast<float>(l.maxParticles);
    in.Number(section, "Max", &max, 1.0f, static_cast<float>(SParticleLayer::kMaxParticles));
    l.maxParticles = static_cast<int>(max);
    in.Number(section, "Duration", &l.duration, 0.0f, 3600.0f);
    layers.push_back(l);
  }
  if (!in.Finish()) return fail(in.Error());
  if (layers.empty()) return fail(file + ":1: no layer");
  // Emitters hold a reference to m_layers, so they are removed before the layer list is replaced.
  m_emitters.clear();
  m_layers = std::move(layers);
  return true;
}

IParticleEmitter* CParticleDefinition::CreateEmitter(float x, float y, float z, float scale) {
  if (m_emitters.size() >= kMaxEmitters || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) ||
      !(scale >= 0.01f && scale <= 100.0f))
    return nullptr;
  // The negated range test above also rejects a NaN scale. m_seed++ gives each emitter its own
  // seed, so emitters of one definition do not repeat one random pattern.
  m_emitters.push_back(std::make_unique<CParticleEmitter>(m_layers, glm::vec3(x, y, z), scale, m_seed++));
  return m_emitters.back().get();
}

bool CParticleDefinition::HasEmitter(IParticleEmitter* emitter) {
  return emitter && std::any_of(m_emitters.begin(), m_emitters.end(), [&](const auto& e) { return e.get() == emitter; });
}

void CParticleDefinition::RemoveEmitter(IParticleEmitter* emitter) {
  m_emitters.erase(std::remove_if(m_emitters.begin(), m_emitters.end(), [&](const auto& e) { return e.get() == emitter; }),
                   m_emitters.end());
}

bool CParticleDefinition::AddMotion(IParticleEmitter* emitter, float dx, float dy, float dz) {
  // Membership is checked first, because only then is the emitter known to be one of this
  // definition's, which the cast needs.
  if (!HasEmitter(emitter) || !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return false;
  static_cast<CParticleEmitter*>(emitter)->AddMotion(glm::vec3(dx, dy, dz));
  return true;
}

void CParticleDefinition::Step(float dt) {
  // A burst that has ended is gone: HasEmitter then answers false.
  m_emitters.erase(std::remove_if(m_emitters.begin(), m_emitters.end(), [&](const auto& e) { return !e->Step(dt); }),
                   m_emitters.end());
}

CParticleEmitter::CParticleEmitter(const std::vector<SParticleLayer>& layers, const glm::vec3& position, float scale,
                                   uint32_t seed)
    : m_layers(layers),
      m_position(position),
      m_scale(scale),
      m_random(seed * 2654435761u + 1u),
      m_due(layers.size(), 0.0f),
      m_particles(layers.size()) {}

float CParticleEmitter::Random() {
  m_random = m_random * 1664525u + 1013904223u;
  // The top 24 bits of the state are divided by 2^24, so the result lies in [0, 1).
  return static_cast<float>(m_random >> 8) / 16777216.0f;
}

bool CParticleEmitter::Step(float dt) {
  m_age += dt;
  bool alive = false;
  for (size_t i = 0; i < m_layers.size(); ++i) {
    const SParticleLayer& l = m_layers[i];
    std::vector<SParticle>& list = m_particles[i];
    // This is the share of the velocity kept this step. It is held at 0 or above so that drag
    // never reverses the velocity: a drag of 10 at dt 0.2 gives 0 rather than -1.
    const float keep = std::max(0.0f, 1.0f - l.drag * dt);
    for (SParticle& p : list) {
      p.age += dt;
      p.velocity = p.velocity * keep + l.gravity * (m_scale * dt);
      p.position += p.velocity * dt;
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const SParticle& p) { return p.age >= p.life; }), list.end());
    const bool emitting = l.duration <= 0.0f || m_age <= l.duration;
    if (emitting) {
      // Owed particles add up across steps. At rate 20 and dt 0.04, each step owes 0.8: the first
      // step births none, the second births one with 0.6 left, and the third births one with 0.4
      // left.
      m_due[i] += l.rate * dt;
      for (; m_due[i] >= 1.0f; m_due[i] -= 1.0f) {
        // At the layer's maximum, the owed particle is still counted off, so a full layer builds
        // no backlog.
        if (static_cast<int>(list.size()) >= l.maxParticles) continue;
        SParticle p;
        p.position = m_position + m_scale * glm::vec3(Between(-l.spread.x, l.spread.x), Between(-l.spread.y, l.spread.y),
                                                      Between(-l.spread.z, l.spread.z));
        p.velocity = m_scale * (l.velocity + glm::vec3(Between(-l.jitter.x, l.jitter.x), Between(-l.jitter.y, l.jitter.y),
                                                       Between(-l.jitter.z, l.jitter.z))) +
                     m_motion;
        p.life = Between(l.lifeMin, l.lifeMax);
        // Born somewhere within this step, so a steady stream shows no pulse of the step.
        p.age = Random() * dt;
        p.size = m_scale * Between(l.sizeMin, l.sizeMax);
        list.push_back(p);
      }
    }
    // An emitter stays alive while any layer still emits or still has particles. A layer with a
    // duration of 0 or less always emits, so its emitter never ends by itself.
    alive = alive || emitting || !list.empty();
  }
  return alive;
}

size_t CParticleEmitter::LiveParticles() const {
  size_t n = 0;
  for (const auto& list : m_particles) n += list.size();
  return n;
}

}  // namespace NVlkExt
