/*
 * Opens one file in one of two ways, chosen by the name. A relative name goes to the archive
 * manager's handle, and reads, seeks and lengths then go through the arc_ calls on m_file. An
 * absolute path must resolve below the player's documents or application-data folder; that file is
 * read whole into m_data at Open and then served from m_position. Open calls Close first and Close
 * clears both kinds of state, so one object holds at most one file at a time.
 */
#include "Base/ArchiveFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Base/UserFiles.h"
#include "kestrand/Exception.h"
#include "plexa/ArchiveManager.h"

namespace fs = std::filesystem;

namespace {
// Route files are small; anything larger than this is not one.
constexpr std::uintmax_t kMaxDiscFile = 64u << 20;

// Whether an already resolved path lies strictly below the folder. The folder is resolved too,
// then used as a string prefix that must end at a '/' boundary: "/home/a/x" is below "/home/a",
// while "/home/ab/x" and "/home/a" itself are not. An empty or unresolvable folder contains
// nothing.
bool Below(const fs::path& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const std::string b = base.string(), p = path.string();
  return p.size() > b.size() && p.compare(0, b.size(), b) == 0 && (b.back() == '/' || p[b.size()] == '/');
}
}  // namespace

CArchiveFile::~CArchiveFile() { Close(); }

bool CArchiveFile::ReadAll(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) {
  out.clear();
  CArchiveFile file;
  if (!file.Open(name.c_str())) return false;
  const int length = file.GetLength();
  // A file of length zero also fails, as does a negative length reported by the archive.
  if (length <= 0 || size_t(length) > maxBytes) return false;
  out.resize(size_t(length));
  if (file.Read(out.data(), length) == length) return true;
  out.clear();
  return false;
}

bool CArchiveFile::IsInUserFolders(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  // A CException from the user-folder lookup makes the path count as outside them.
  try {
    const CUserFiles& folders = GetUserFiles();
    return Below(resolved, folders.DocumentsBase()) || Below(resolved, folders.AppDataBase());
  } catch (const CException&) {
    return false;
  }
}

bool CArchiveFile::Open(const char* name) {
  Close();
  if (!name) return false;
  if (name[0] != '/') {
    m_file = arc_CreateFile(NPlexa::g_pArchiveMgr->ArchiveHandle(), name);
    return m_file != nullptr;
  }
  if (!IsInUserFolders(name)) return false;
  std::error_code ec;
  const auto size = fs::file_size(name, ec);
  // The size is checked before anything is read, so a file over 64 MiB is refused without
  // allocating for it.
  if (ec || size > kMaxDiscFile) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  m_position = 0;
  m_onDisc = true;
  return true;
}

void CArchiveFile::Close() {
  if (m_file) arc_ReleaseFile(m_file);
  m_file = nullptr;
  m_onDisc = false;
  m_data.clear();
  m_position = 0;
}

int CArchiveFile::Read(void* buffer, int count) {
  if (m_file) return arc_Read(m_file, buffer, count);
  if (!m_onDisc || !buffer || count <= 0) return 0;
  // Never copies more than is left after m_position: with 10 bytes and the position at 8, a read
  // of 5 copies 2.
  const int n = std::min(count, int(m_data.size()) - m_position);
  std::memcpy(buffer, m_data.data() + m_position, size_t(n));
  m_position += n;
  return n;
}

int CArchiveFile::Seek(int offset, int origin) {
  if (!m_file && !m_onDisc) return 0;
  int position;
  switch (origin) {
    case 0: position = offset; break;
    case 1: position = GetLength() - offset; break;
    case 2: position = (m_file ? arc_GetPos(m_file) : m_position) + offset; break;
    default: position = 0; break;
  }
  if (m_file) return arc_Seek(m_file, position);
  // A disc file's position stays inside 0..size, so later Reads never index past m_data.
  m_position = std::clamp(position, 0, int(m_data.size()));
  return m_position;
}

int CArchiveFile::GetLength() const {
  if (m_file) return arc_FileLength(m_file);
  return m_onDisc ? int(m_data.size()) : 0;
}
