#pragma once
// Screen files: a text format with one drawable per line, children indented one level (a tab
// or two spaces) deeper than their parent:
//
//   CScreen ALLGEMEINER_DIALOG 0 0 400 181
//   	CStatic AGD_Bg 0 0 400 181 image="images/interface/dialog_bg.yor"
//   	CButton AGD_TmplBtn_Mid 0 0 120 28 caption=IDT_OK hidden
//
// class, name, left, top, width and height relative to the parent, then key=value
// properties and bare flags; quotes hold blanks ("\"" and "\\" inside them). Lines starting
// with '#' are comments. Every error names the file and the line. docs/screen-files.md lists
// the classes and their properties.
//
// CPlexaFile is the parsed file and the reader a drawable's LoadProperties uses on its own
// line: every property read is marked, and the factory refuses a line with properties that
// no class read (a misspelt property is an error, not silently dropped).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plexa/Geometry.h"

namespace NPlexa {

struct SScreenNode {
  std::string className, name;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<std::string> flags;
  std::vector<SScreenNode> children;
  int line = 0;
};

class CPlexaFile {
 public:
  // Limits of what a screen file may hold.
  static constexpr size_t kMaxFileSize = 4u << 20;
  static constexpr size_t kMaxLineLength = 4096;
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxNodes = 20000;
  static constexpr int kMaxCoordinate = 100000;
  static constexpr int kMaxSize = 16384;

  CPlexaFile() = default;
  // Parses screen-file text; false (with the error logged and kept) when it does not parse.
  bool Parse(const std::string& text, const std::string& fileName);
  // Loads a screen file from the archives. A bare name is looked up in "scripts/" first, then
  // as given. Parsed files are kept, so a screen loaded again is not read again.
  bool Open(const std::string& fileName);
  // Forgets the kept files (data changed under a running program, or tests).
  static void ClearCache();

  const SScreenNode* Root() const { return m_root.get(); }
  const std::string& FileName() const { return m_fileName; }
  const std::string& LastError() const { return m_error; }

  // The line being read (set by the factory for each drawable).
  void SetCurrent(const SScreenNode* node);
  const SScreenNode* Current() const { return m_current; }
  int Line() const { return m_current ? m_current->line : 0; }

  // Readers of the current line; each marks what it read. A value that does not parse is an
  // error of the file: logged with file and line, Failed() is set, and the default comes back.
  bool Has(const char* key) const;
  std::string GetString(const char* key, const std::string& def = "");
  // A display text: a value of capitals, digits and '_' only is a string-table key, anything
  // else the text itself (UTF-8).
  std::u16string GetText(const char* key, const std::u16string& def = u"");
  int GetInt(const char* key, int def, int min = -kMaxCoordinate, int max = kMaxCoordinate);
  // 0xAARRGGBB, #RRGGBB (opaque) or #AARRGGBB.
  uint32_t GetColor(const char* key, uint32_t def);
  // 1/0, true/false, yes/no, on/off.
  bool GetBool(const char* key, bool def);
  // "x,y".
  CPoint GetPoint(const char* key, CPoint def);
  // "left,top,width,height" as a rectangle.
  CRect GetRect(const char* key, CRect def);
  // A bare word on the line.
  bool HasFlag(const char* flag);
  // Reports an error of the current line.
  void Error(const std::string& message);
  bool Failed() const { return m_failed; }
  void ClearFailed() { m_failed = false; }
  // What the current line holds that nobody read.
  std::vector<std::string> Unread() const;

  // Writing: a drawable's SaveProperties fills a node (a new line of a file being written).
  void BeginWrite(SScreenNode* node) { m_writing = node; }
  SScreenNode* Writing() const { return m_writing; }
  void Set(const char* key, const std::string& value);
  void SetFlag(const char* flag);
  // The file text of a tree.
  static std::string Write(const SScreenNode& root);

 private:
  const std::string* Find(const char* key) const;
  void Mark(const char* key);

  std::shared_ptr<const SScreenNode> m_root;
  std::string m_fileName, m_error;
  const SScreenNode* m_current = nullptr;
  std::vector<bool> m_readProperties, m_readFlags;
  SScreenNode* m_writing = nullptr;
  bool m_failed = false;
};

}  // namespace NPlexa
