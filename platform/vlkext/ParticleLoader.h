#pragma once
// Feature 11: loads particle-system definitions and keeps them for the particle renderer.

#include <memory>
#include <vector>

#include "vlkext/ParticleDefinition.h"

namespace NVlkExt {

class CParticleLoader final : public IParticleLoader {
 public:
  static constexpr size_t kMaxDefinitions = 64;

  IParticleDefinition* Load(const char* file) override;
  void Release(IParticleDefinition* definition) override;

  const std::vector<std::unique_ptr<CParticleDefinition>>& Definitions() const { return m_definitions; }

 private:
  std::vector<std::unique_ptr<CParticleDefinition>> m_definitions;
};

}  // namespace NVlkExt
