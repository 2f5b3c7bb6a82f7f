/*
 * Wraps one file handle from the archive manager's archive. Every call on a closed object returns
 * 0 without touching a handle.
 */
#include "Frontend2D/Drawables/ArchiveFile.h"

#include "plexa/ArchiveManager.h"

CArchiveFile::~CArchiveFile() { Close(); }

bool CArchiveFile::Open(const char* name) {
  Close();
  m_file = arc_CreateFile(NPlexa::g_pArchiveMgr->ArchiveHandle(), name);
  return m_file != nullptr;
}

void CArchiveFile::Close() {
  if (!m_file) return;
  arc_ReleaseFile(m_file);
  m_file = nullptr;
}

int CArchiveFile::Read(void* buffer, int count) { return m_file ? arc_Read(m_file, buffer, count) : 0; }

int CArchiveFile::Seek(int offset, int origin) {
  if (!m_file) return 0;
  int position;
  switch (origin) {
    case 0: position = offset; break;
    // Origin 1 counts back from the end: with a length of 1000 and an offset of 10, the position
    // is 990.
    case 1: position = arc_FileLength(m_file) - offset; break;
    case 2: position = arc_GetPos(m_file) + offset; break;
    default: position = 0; break;
  }
  return arc_Seek(m_file, position);
}

int CArchiveFile::GetLength() const { return m_file ? arc_FileLength(m_file) : 0; }
