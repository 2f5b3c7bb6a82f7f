#pragma once
// Where the player's own files live: saves, exported routes, logos, screenshots and the
// files of the current run, below the user's documents and application-data folders.

#include <memory>
#include <string>

enum EUserFileKind {
  USERFILE_SAVE = 0,
  USERFILE_AUTOROUTE = 1,
  USERFILE_LOGOS = 2,
  USERFILE_LOGOS_SMALL = 3,
  USERFILE_RUN = 4,
  USERFILE_SCREENSHOTS = 5,
};

class CUserFiles {
 public:
  // Finds and creates both base folders; throws CException when it cannot.
  CUserFiles();
  // The folder of a kind, ending with '/', created when missing; "" for an unknown kind.
  std::string FilePath(int kind) const;
  const std::string& AppDataBase() const { return m_appData; }
  const std::string& DocumentsBase() const { return m_documents; }

  // Makes sure a folder (ending with '/') exists, creating missing parents one level after
  // the other; an empty path counts as existing.
  static bool EnsureFolder(const std::string& path);

 private:
  std::string m_appData;
  std::string m_documents;
};

// The single instance, created on first use; a failed construction leaves none, so the next
// request tries again.
CUserFiles& GetUserFiles();
void DestroyUserFiles();
