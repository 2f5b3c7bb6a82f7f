#pragma once
// The 2D library's archive manager: the one archive set through which the game reads its
// data. Archive names are found in the game's base folder (the program's folder); the disc
// folder that can be searched before the archives is the base folder too, or the folder
// named by the environment variable CORVALA_DATA_DIR (a development run reads data/ there).

#include <string>

#include "archive/Archive.h"

namespace NPlexa {

class CArchiveManager {
 public:
  CArchiveManager();
  ~CArchiveManager();
  // The archive handle for the arc_ calls; nullptr while no archive is open and the disc is
  // not searched.
  ARC_HANDLE ArchiveHandle() const;
  void EnableDiscSearch(bool enable);
  void SetDiscFirst(bool first);
  // Adds an archive from the base folder (or an absolute path); false when it is missing.
  bool AddArchive(const char* name);
  int ArchiveCount() const;
  void SetBaseFolder(const std::string& folder);
  const std::string& BaseFolder() const { return m_base; }
  void SetDiscFolder(const std::string& folder);
  const std::string& DiscFolder() const { return m_disc; }
  // Drops every archive and the disc search (tests and a restart of the program).
  void Reset();

 private:
  void ApplyDisc();
  ARC_HANDLE m_set = nullptr;
  std::string m_base;
  std::string m_disc;
  bool m_discEnabled = false;
  bool m_discFirst = true;
};

extern CArchiveManager* g_pArchiveMgr;

// Reads a whole file through the archive manager; false when it is missing.
bool ReadArchiveFile(const char* name, std::string& data);

}  // namespace NPlexa
