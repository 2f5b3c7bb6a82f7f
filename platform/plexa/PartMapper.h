#pragma once
// The part mapper: which texture page and which part of it a picture name stands for. The
// interface names its small pictures by their own file names; the part map (kMapFile, written
// by the art tool with the pages) gathers many of them on a few pages. A name the map does not
// hold is a page of its own: the picture as a page of one part.
//
//   # part name                                  page                            index
//   imagesSD\Cv2_Seekarte_SchiffInfoBg.yor      images/pages/seekarte.page      0

#include <map>
#include <string>
#include <utility>

namespace NPlexa {

class CTexturePage;

class CPartMapper {
 public:
  static constexpr const char* kMapFile = "images/pages/parts.map";
  static constexpr size_t kMaxFileSize = 1u << 20;

  // The page (with one reference the caller gives back through the resource manager) and the
  // part index of a part name. False when the page did not load; the page is given all the
  // same, so the caller releases it alike.
  bool MapPartToTex(const std::string& partName, CTexturePage*& page, int& index);
  // The page name and index the map gives a part name; the name itself and 0 when the map does
  // not hold it.
  std::pair<std::string, int> Lookup(const std::string& partName);
  // Reads the map again on the next lookup (new archives, tests).
  void Reset();

  // Parses a part map; false with "file:line: problem" in error (the entries read before the
  // fault are dropped too).
  static bool ParseMap(const std::string& text, const std::string& fileName,
                       std::map<std::string, std::pair<std::string, int>>& entries, std::string& error);

 private:
  void Load();

  bool m_loaded = false;
  std::map<std::string, std::pair<std::string, int>> m_entries;  // by folded part name
};

extern CPartMapper* g_pPartMapper;

}  // namespace NPlexa
