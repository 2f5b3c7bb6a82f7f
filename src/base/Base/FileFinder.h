#pragma once
// A wildcard search for file names: in the archives while archives are open (the pattern
// must cover the whole stored path), otherwise in one folder of the file system.

#include <string>
#include <vector>

#include "win/Files.h"

class CFileFinder {
 public:
  CFileFinder() = default;
  virtual ~CFileFinder();
  CFileFinder(const CFileFinder&) = delete;
  CFileFinder& operator=(const CFileFinder&) = delete;

  void Reset();
  bool FindFirst(const std::string& pattern);
  bool FindNext();
  std::string GetPath() const;
  std::string GetTitle() const;

 private:
  std::vector<std::string> m_matches;
  std::string m_pattern;
  int m_current = 0;
  win::HANDLE m_search = nullptr;
  win::WIN32_FIND_DATAA m_findData;
};
