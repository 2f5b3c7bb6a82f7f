#pragma once
// One read-only file of the data archives, read as a byte stream with a position.

#include "archive/Archive.h"

class CArchiveFile {
 public:
  CArchiveFile() = default;
  virtual ~CArchiveFile();
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  // Opens a file of the archive manager's archives; a file still open is released first.
  bool Open(const char* name);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }
  int Read(void* buffer, int count);
  // Origin 0 from the start, 1 backwards from the end, 2 from the current position;
  // any other origin goes to position 0.
  int Seek(int offset, int origin);
  int GetLength() const;

 private:
  ARC_FILE m_file = nullptr;
};
