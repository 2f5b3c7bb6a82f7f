/*
 * Resolves the player's two base folders, application data and documents, each with the same fixed
 * subfolder appended, and creates them when building the single CUserFiles. FilePath then appends
 * the subfolder that the kind table gives for an EUserFileKind and creates it on demand. The
 * instance is made lazily by GetUserFiles and freed through a callback registered with the core's
 * delayed initialization.
 */
#include "Base/UserFiles.h"

#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "win/Folders.h"
#include "win/Instance.h"

namespace {
// It starts and ends with '/', so it can be appended directly to the system folder path, and kind
// subfolders can be appended directly after it.
const char kSubFolder[] = "/Kestrand Entertainment/Corvala 2 Sarn/";

struct KindInfo {
  const char* sub;
  bool appData;
};
// Indexed by EUserFileKind, so the order must match the enum values 0 to 5; only the Run folder
// lies under application data.
const KindInfo kKinds[] = {
    {"Save/", false}, {"Autoroute/", false}, {"Logos/", false},
    {"Logos/Small/", false}, {"Run/", true}, {"Screenshots/", false},
};

std::unique_ptr<CUserFiles>& Instance() {
  static std::unique_ptr<CUserFiles> instance;
  return instance;
}

// CSIDL_FLAG_CREATE has the shell create the folder when it is missing; 260 is the shell's
// MAX_PATH buffer size, and any result other than S_OK throws with the given message.
std::string SystemFolder(int csidl, const char* failure) {
  char path[260];
  if (win::SHGetFolderPathA(nullptr, csidl | win::CSIDL_FLAG_CREATE, nullptr, 0, path) != win::S_OK)
    throw CException(0, failure);
  return path;
}

// Registered during this file's static initialization; the callback frees the instance.
const bool g_registered = NKestrand::RegisterDelayedInitialization(nullptr, [] { DestroyUserFiles(); },
                                                                    "UserFiles:Application");
}  // namespace

// First tries the whole path. If that fails, it creates every prefix that ends before a '/', so
// "C:/a/b/" tries "C:", "C:/a" and "C:/a/b", and the result says whether any of these was created.
// Starting at 1 keeps a leading '/' from yielding an empty prefix.
bool CUserFiles::EnsureFolder(const std::string& path) {
  if (path.empty()) return true;
  if (win::CreateDirectoryA(path.c_str(), nullptr) || win::GetLastError() == win::ERROR_ALREADY_EXISTS) return true;
  bool any = false;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (win::CreateDirectoryA(prefix.c_str(), nullptr)) any = true;
  }
  return any;
}

CUserFiles::CUserFiles() {
  m_appData = SystemFolder(win::CSIDL_APPDATA, "CUserFiles::CUserFiles - Failed to get CSIDL_APPDATA");
  m_appData += kSubFolder;
  // Paths of 260 characters or more are refused, matching the shell's path buffer.
  if (m_appData.size() >= 260 || !EnsureFolder(m_appData))
    throw CException(0, "CUserFiles::CUserFiles - Unable to locate or create AppData folder");
  m_documents = SystemFolder(win::CSIDL_PERSONAL, "CUserFiles::CUserFiles - Failed to get CSIDL_PERSONAL");
  m_documents += kSubFolder;
  if (m_documents.size() >= 260 || !EnsureFolder(m_documents))
    throw CException(0, "CUserFiles::CUserFiles - Unable to locate or create UserData folder");
}

std::string CUserFiles::FilePath(int kind) const {
  // Kinds outside 0 to 5 give "" without touching the file system.
  if (kind < 0 || kind > USERFILE_SCREENSHOTS) return "";
  const KindInfo& info = kKinds[kind];
  std::string path = (info.appData ? m_appData : m_documents) + info.sub;
  if (!EnsureFolder(path))
    throw CException(0, NKestrand::FormatString("CUserFiles::FilePath - failed to locate or create data folder '%s'",
                                                path.c_str()));
  return path;
}

CUserFiles& GetUserFiles() {
  auto& instance = Instance();
  // When make_unique throws, the pointer stays empty and the exception reaches the caller.
  if (!instance) instance = std::make_unique<CUserFiles>();
  return *instance;
}

void DestroyUserFiles() { Instance().reset(); }
