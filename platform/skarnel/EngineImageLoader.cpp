/*
 * Reads a whole image file from the archive set that the stored callback returns (none when the
 * callback is empty) and hands the bytes to the image library's decoder. Memory buffers go
 * straight to the decoder.
 */
#include "skarnel/EngineImageLoader.h"

#include <string>
#include <vector>

#include "yor/Yor.h"

namespace NSkarnel {
std::unique_ptr<NYor::CImage> CEngineImageLoader::LoadFromFile(const char* name) {
  ARC_FILE file = arc_CreateFile(m_archive ? m_archive() : nullptr, name ? name : "");
  // A file that cannot be opened raises the image library's exception with the name.
  if (!file) NYor::RaiseYorException(std::string("missing image file ") + (name ? name : ""));
  std::vector<char> data(static_cast<size_t>(arc_FileLength(file)));
  const int read = arc_Read(file, data.data(), static_cast<int>(data.size()));
  arc_ReleaseFile(file);
  // A short or failed read shrinks the buffer to what arrived, so a read that returns -1 decodes
  // zero bytes.
  data.resize(static_cast<size_t>(read > 0 ? read : 0));
  return NYor::DecodeImage(data.data(), data.size(), name);
}

std::unique_ptr<NYor::CImage> CEngineImageLoader::LoadFromMemory(const void* data, size_t size,
                                                                 const char* formatName) {
  return NYor::DecodeImage(data, size, formatName);
}

}  // namespace NSkarnel
