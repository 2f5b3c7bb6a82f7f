/*
 * Keeps the single archive set the library reads game data through, and ReadArchiveFile loads a
 * whole file through it. The set is created lazily by the first disc setting or added archive. The
 * manager is a function-local static whose address g_pArchiveMgr holds. Its base folder is the
 * running program's folder, and its disc folder is the same unless the environment names another.
 */
#include "plexa/ArchiveManager.h"

#include <unistd.h>

#include <cstdlib>

#include "plexa/PartMapper.h"
#include "plexa/StringManager.h"

namespace NPlexa {
namespace {
std::string ProgramFolder() {
  char buf[4096];
  // readlink adds no terminator, so the string is built from the length n. For /opt/game/run/app
  // the folder is /opt/game/run; a failure gives the current folder.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

CArchiveManager& Instance() {
  static CArchiveManager manager;
  return manager;
}
}  // namespace

CArchiveManager* g_pArchiveMgr = &Instance();

CArchiveManager::CArchiveManager() {
  m_base = ProgramFolder();
  const char* data = std::getenv("CORVALA_DATA_DIR");
  // An empty variable counts as unset.
  m_disc = (data && *data) ? data : m_base;
}

CArchiveManager::~CArchiveManager() { arc_ReleaseArchiveSet(m_set); }

ARC_HANDLE CArchiveManager::ArchiveHandle() const {
  return (m_set && (m_discEnabled || arc_ArchiveCount(m_set) > 0)) ? m_set : nullptr;
}

void CArchiveManager::ApplyDisc() {
  if (!m_set) m_set = arc_CreateArchiveSet();
  // Turning the disc search off passes an empty folder.
  arc_SetDiscFolder(m_set, m_discEnabled ? m_disc.c_str() : "", m_discFirst);
}

void CArchiveManager::EnableDiscSearch(bool enable) {
  m_discEnabled = enable;
  ApplyDisc();
}

void CArchiveManager::SetDiscFirst(bool first) {
  m_discFirst = first;
  ApplyDisc();
}

bool CArchiveManager::AddArchive(const char* name) {
  if (!name || !*name) return false;
  if (!m_set) ApplyDisc();
  std::string path = name[0] == '/' ? std::string(name) : m_base + "/" + name;
  if (!arc_AddArchive(m_set, path.c_str())) return false;
  // A new archive can bring string tables and parts, so both are refreshed after each successful
  // add.
  g_pStringMgr->LoadArchiveTables();
  g_pPartMapper->Reset();
  return true;
}

int CArchiveManager::ArchiveCount() const { return arc_ArchiveCount(m_set); }

void CArchiveManager::SetBaseFolder(const std::string& folder) { m_base = folder; }

void CArchiveManager::SetDiscFolder(const std::string& folder) {
  m_disc = folder;
  if (m_set) ApplyDisc();
}

void CArchiveManager::Reset() {
  arc_ReleaseArchiveSet(m_set);
  m_set = nullptr;
  m_discEnabled = false;
  m_discFirst = true;
  g_pPartMapper->Reset();
}

bool ReadArchiveFile(const char* name, std::string& data) {
  ARC_FILE f = arc_CreateFile(g_pArchiveMgr->ArchiveHandle(), name);
  if (!f) return false;
  data.assign(static_cast<size_t>(arc_FileLength(f)), '\0');
  // The string was sized to the file length beforehand, so the read fills it in place.
  arc_Read(f, data.data(), static_cast<int>(data.size()));
  arc_ReleaseFile(f);
  return true;
}

}  // namespace NPlexa
