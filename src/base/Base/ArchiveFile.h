#pragma once
// One read-only file, read as a byte stream with a position: a file of the data archives, or,
// given by its full path, a file of the player's own folders (exported routes). A full path
// outside the user folders is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Archive.h"

class CArchiveFile {
 public:
  CArchiveFile() = default;
  virtual ~CArchiveFile();
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  // Opens a file of the archive manager's archives, or a file below the user folders by its
  // absolute path; a file still open is released first.
  bool Open(const char* name);
  void Close();
  bool IsOpen() const { return m_file != nullptr || m_onDisc; }
  int Read(void* buffer, int count);
  // Origin 0 from the start, 1 backwards from the end, 2 from the current position;
  // any other origin goes to position 0.
  int Seek(int offset, int origin);
  int GetLength() const;

  // A whole file as Open finds it, when it holds 1 to maxBytes bytes; false (and out empty)
  // otherwise.
  static bool ReadAll(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out);

  // Whether an absolute path lies inside the player's documents or application-data folder
  // (after "..", "." and links are resolved).
  static bool IsInUserFolders(const std::string& path);

 private:
  ARC_FILE m_file = nullptr;
  // A file of the user folders, read whole when opened.
  bool m_onDisc = false;
  std::vector<char> m_data;
  int m_position = 0;
};
