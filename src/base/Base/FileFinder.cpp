/*
 * Searches in one of two ways. Over the archives it collects every matching stored name into a
 * sorted list walked by m_current; without archives it uses one FindFirstFileA handle advanced by
 * FindNextFileA. A non-empty list is what tells the other methods which mode is active. FindFirst
 * starts with Reset, which drops the list and closes the handle.
 */
#include "Base/FileFinder.h"

#include <algorithm>

#include "archive/Archive.h"
#include "plexa/ArchiveManager.h"

CFileFinder::~CFileFinder() { Reset(); }

void CFileFinder::Reset() {
  m_matches.clear();
  m_pattern.clear();
  m_current = 0;
  if (m_search && m_search != win::INVALID_HANDLE_VALUE) win::FindClose(m_search);
  m_search = nullptr;
}

bool CFileFinder::FindFirst(const std::string& pattern) {
  Reset();
  m_pattern = pattern;
  // Archive names are split at backslashes, so the pattern is changed to that form; the
  // file-system search gets the pattern as it was passed.
  std::replace(m_pattern.begin(), m_pattern.end(), '/', '\\');
  ARC_HANDLE archive = NPlexa::g_pArchiveMgr->ArchiveHandle();
  if (!archive) {
    m_search = win::FindFirstFileA(pattern.c_str(), &m_findData);
    return m_search && m_search != win::INVALID_HANDLE_VALUE;
  }
  void* cursor = arc_GetFirstFileStart(archive);
  while (const char* name = arc_GetNextFileName(archive, cursor)) {
    if (!win::PathMatchSpecA(name, m_pattern.c_str())) continue;
    std::string n = name;
    // Ascending; equal names keep the order in which the archives listed them.
    m_matches.insert(std::upper_bound(m_matches.begin(), m_matches.end(), n), n);
  }
  arc_GetFileNameEnd(archive, cursor);
  return !m_matches.empty();
}

bool CFileFinder::FindNext() {
  // Past the last match the index stays at the list's size, so GetPath and GetTitle then give
  // empty text.
  if (!m_matches.empty()) return ++m_current < static_cast<int>(m_matches.size());
  if (!m_search || m_search == win::INVALID_HANDLE_VALUE) return false;
  return win::FindNextFileA(m_search, &m_findData) != 0;
}

std::string CFileFinder::GetPath() const {
  if (!m_matches.empty()) return m_current < static_cast<int>(m_matches.size()) ? m_matches[m_current] : "";
  // A file-system path uses this system's separator.
  size_t slash = m_pattern.find_last_of('\\');
  // The folder part of the pattern, such as "data\routes\" from "data\routes\*.rte", is put in
  // front of the bare name that was found.
  std::string folder = slash == std::string::npos ? "" : m_pattern.substr(0, slash + 1);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder + m_findData.cFileName;
}

std::string CFileFinder::GetTitle() const {
  std::string name;
  if (!m_matches.empty()) {
    if (m_current >= static_cast<int>(m_matches.size())) return "";
    name = m_matches[m_current];
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
  }
  name = m_findData.cFileName;
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}
