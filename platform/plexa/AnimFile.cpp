/*
 * Turns the text of an animation script into shared, read-only SAnimData. Each script that parses
 * is kept in a process-wide map keyed by its folded file name. Parse reads the text line by line
 * and checks every statement's word count and number ranges. At the first bad line it logs a
 * file:line message, copies it to the caller's error string and returns nullptr. Load looks in the
 * map first and reads the archives only on a miss. ClearCache empties the map, but callers still
 * holding a result keep it alive through its shared pointer.
 */
#include "plexa/AnimFile.h"

#include <cctype>
#include <map>
#include <sstream>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
std::map<std::string, std::shared_ptr<const SAnimData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SAnimData>> cache;
  return cache;
}
}  // namespace

std::shared_ptr<const SAnimData> CAnimFile::Parse(const std::string& text, const std::string& fileName,
                                                  std::string* error) {
  auto data = std::make_shared<SAnimData>();
  uint32_t delay = 100;
  bool haveSize = false;
  int lineNumber = 0;
  std::string failure;
  // Builds the message from the lineNumber in force when it is called, and returns an empty
  // pointer so every error path reads as return report(fail(...)).
  auto fail = [&](const std::string& message) {
    failure = fileName + ":" + std::to_string(lineNumber) + ": " + message;
    return std::shared_ptr<const SAnimData>();
  };
  auto report = [&](std::shared_ptr<const SAnimData> result) {
    if (!result) {
      NKestrand::Log().Printf(0, "Plexa: %s\n", failure.c_str());
      if (error) *error = failure;
    }
    return result;
  };
  if (text.size() > kMaxFileSize) return report(fail("the file is too large"));
  std::istringstream in(text);
  std::string line;
  // Frames given without their own duration take the delay in force at the end.
  std::vector<bool> ownDuration;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::vector<std::string> w = StatementWords(line);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // The numbers lambda writes count values, starting at w[from], into n[0] onward, so each
    // statement's values begin at n[0] whatever their word position.
    long long n[7] = {};
    auto numbers = [&](size_t from, size_t count, long long min, long long max) {
      for (size_t k = 0; k < count; ++k)
        if (!ParseInteger(w[from + k], min, max, n[k])) return false;
      return true;
    };
    if (cmd == "image") {
      if (w.size() != 2) return report(fail("image takes one file name"));
      data->image = w[1];
    } else if (cmd == "size") {
      if (w.size() != 3 || !numbers(1, 2, 1, kMaxSide)) return report(fail("size takes a width and a height"));
      data->size = CPoint{int(n[0]), int(n[1])};
      haveSize = true;
    } else if (cmd == "delay") {
      if (w.size() != 2 || !numbers(1, 1, 1, 60000)) return report(fail("delay takes 1 to 60000 milliseconds"));
      delay = uint32_t(n[0]);
    } else if (cmd == "mode") {
      if (w.size() != 2) return report(fail("mode takes loop, once or pingpong"));
      if (w[1] == "loop")
        data->mode = SAnimData::MODE_LOOP;
      else if (w[1] == "once")
        data->mode = SAnimData::MODE_ONCE;
      else if (w[1] == "pingpong")
        data->mode = SAnimData::MODE_PINGPONG;
      else
        return report(fail("mode takes loop, once or pingpong"));
    } else if (cmd == "border") {
      if (w.size() != 2 || !numbers(1, 1, 0, kMaxSide / 2)) return report(fail("border takes a number of pixels"));
      data->border = int(n[0]);
    } else if (cmd == "start") {
      if (w.size() != 1) return report(fail("start takes nothing"));
      data->start = true;
    } else if (cmd == "frame") {
      if (w.size() != 5 && w.size() != 7 && w.size() != 8)
        return report(fail("frame takes x y width height [dx dy [milliseconds]]"));
      // x and y land in n[0] and n[1], width and height in n[2] and n[3]; an offset goes to n[4]
      // and n[5], a duration to n[6].
      if (!numbers(1, 2, 0, kMaxSide - 1) || !ParseInteger(w[3], 1, kMaxSide, n[2]) ||
          !ParseInteger(w[4], 1, kMaxSide, n[3]))
        return report(fail("the frame's part does not lie inside a picture"));
      SAnimFrame f;
      f.source = CRect::At(int(n[0]), int(n[1]), int(n[2]), int(n[3]));
      if (w.size() >= 7) {
        if (!ParseInteger(w[5], -kMaxSide, kMaxSide, n[4]) || !ParseInteger(w[6], -kMaxSide, kMaxSide, n[5]))
          return report(fail("the frame's offset is out of range"));
        f.offset = CPoint{int(n[4]), int(n[5])};
      }
      if (w.size() == 8 && !ParseInteger(w[7], 1, 60000, n[6]))
        return report(fail("a frame lasts 1 to 60000 ms"));
      f.duration = w.size() == 8 ? uint32_t(n[6]) : 0;
      // Checked before the push, so the list never grows past kMaxFrames.
      if (int(data->frames.size()) >= kMaxFrames) return report(fail("too many frames"));
      data->frames.push_back(f);
      ownDuration.push_back(w.size() == 8);
    } else if (cmd == "grid") {
      if (w.size() != 6 && w.size() != 7) return report(fail("grid takes x y width height count [columns]"));
      if (!numbers(1, 2, 0, kMaxSide - 1) || !ParseInteger(w[3], 1, kMaxSide, n[2]) ||
          !ParseInteger(w[4], 1, kMaxSide, n[3]) || !ParseInteger(w[5], 1, kMaxFrames, n[4]))
        return report(fail("the grid does not lie inside a picture"));
      // Without a column count every frame goes in one row, because columns equals the frame
      // count.
      const long long columns = w.size() == 7 ? 0 : n[4];
      if (w.size() == 7 && !ParseInteger(w[6], 1, kMaxFrames, n[5]))
        return report(fail("a grid has 1 or more columns"));
      const long long perRow = w.size() == 7 ? n[5] : columns;
      // The whole grid is counted against kMaxFrames before any of its frames is added, so a
      // failing grid adds none.
      if (int(data->frames.size() + size_t(n[4])) > kMaxFrames) return report(fail("too many frames"));
      // Rounds up: 10 frames at 4 to a row give (10 + 3) / 4 = 3 rows.
      const long long rows = (n[4] + perRow - 1) / perRow;
      // Checks the far edges: with x 0, width 32 and 4 to a row, the grid ends at 128, which must
      // not pass kMaxSide.
      if (n[0] + perRow * n[2] > kMaxSide || n[1] + rows * n[3] > kMaxSide)
        return report(fail("the grid does not lie inside a picture"));
      for (long long k = 0; k < n[4]; ++k) {
        SAnimFrame f;
        // Frame k sits in column k % perRow and row k / perRow. With 4 to a row, frame 5 is in
        // column 1, row 1: one width right of x and one height below y.
        f.source = CRect::At(int(n[0] + (k % perRow) * n[2]), int(n[1] + (k / perRow) * n[3]), int(n[2]), int(n[3]));
        f.duration = 0;
        data->frames.push_back(f);
        ownDuration.push_back(false);
      }
    } else {
      return report(fail("unknown statement '" + cmd + "'"));
    }
  }
  if (data->image.empty()) return report(fail("no image named"));
  if (data->frames.empty()) return report(fail("no frames"));
  for (size_t i = 0; i < data->frames.size(); ++i)
    if (!ownDuration[i]) data->frames[i].duration = delay;
  // The first frame exists here because an empty frame list failed just above.
  if (!haveSize) data->size = CPoint{data->frames[0].source.Width(), data->frames[0].source.Height()};
  return data;
}

std::shared_ptr<const SAnimData> CAnimFile::Load(const std::string& fileName) {
  const std::string key = FoldPath(fileName);
  auto cached = Cache().find(key);
  if (cached != Cache().end()) return cached->second;
  std::string text;
  if (!ReadArchiveFile(fileName.c_str(), text)) {
    NKestrand::Log().Printf(0, "Plexa: %s: the animation script is missing\n", fileName.c_str());
    return nullptr;
  }
  auto data = Parse(text, fileName);
  // Only a successful parse is stored, so a script that fails is read, parsed and logged again on
  // each Load.
  if (data) Cache()[key] = data;
  return data;
}

void CAnimFile::ClearCache() { Cache().clear(); }

}  // namespace NPlexa
