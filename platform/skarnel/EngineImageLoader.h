#pragma once
// The engine's image loader: picture files of the archive set and memory buffers, decoded by
// the image library.

#include <functional>

#include "skarnel/TextureManager.h"

namespace NSkarnel {

class CEngineImageLoader final : public IImageLoader {
 public:
  explicit CEngineImageLoader(std::function<ARC_HANDLE()> archive) : m_archive(std::move(archive)) {}
  std::unique_ptr<NYor::CImage> LoadFromFile(const char* name) override;
  std::unique_ptr<NYor::CImage> LoadFromMemory(const void* data, size_t size, const char* formatName) override;

 private:
  std::function<ARC_HANDLE()> m_archive;
};

}  // namespace NSkarnel
