/*
 * Loads particle-system definitions from data files and owns those that parse, up to 64 of them.
 * Release frees one definition with its emitters, after which neither its pointer nor those of its
 * emitters are valid.
 */
#include "vlkext/ParticleLoader.h"

#include <algorithm>

#include "kestrand/Logging.h"
#include "skarnel/Files.h"

namespace NVlkExt {

IParticleDefinition* CParticleLoader::Load(const char* file) {
  if (!file || !*file) return nullptr;
  if (m_definitions.size() >= kMaxDefinitions) {
    NKestrand::Log().Printf(0, "VlkExt: %s: too many particle systems loaded\n", file);
    return nullptr;
  }
  std::string text, error;
  if (!NSkarnel::ReadDataFile(file, text)) {
    NKestrand::Log().Printf(0, "VlkExt: %s: file not found\n", file);
    return nullptr;
  }
  auto definition = std::make_unique<CParticleDefinition>();
  // A failed read or parse logs the reason and keeps nothing, so only good definitions count
  // toward the limit.
  if (!definition->Parse(file, text, &error)) {
    NKestrand::Log().Printf(0, "VlkExt: %s\n", error.c_str());
    return nullptr;
  }
  m_definitions.push_back(std::move(definition));
  return m_definitions.back().get();
}

void CParticleLoader::Release(IParticleDefinition* definition) {
  m_definitions.erase(std::remove_if(m_definitions.begin(), m_definitions.end(),
                                     [&](const auto& d) { return d.get() == definition; }),
                      m_definitions.end());
}

}  // namespace NVlkExt
