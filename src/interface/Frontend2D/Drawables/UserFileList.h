#pragma once
// The listing of a user folder for the screens that show its files (the save games, the
// trade routes): the files of one ending whose names could be saved under, each with its
// last-write time as local time, and the name comparison those screens share.

#include <cstdint>
#include <string>
#include <vector>

// The local last-write time of a file.
struct FileDateTime {
  uint8_t day = 0;
  uint8_t month = 0;
  uint16_t year = 0;
  uint8_t second = 0;
  uint8_t minute = 0;
  uint16_t hour = 0;
  // Later times have greater keys; 31 days to every month keeps the order.
  uint64_t Key() const {
    return (uint64_t(year) * 12 + month) * 2678400ULL + uint64_t(day) * 86400 + uint64_t(hour) * 3600 +
           uint64_t(minute) * 60 + second;
  }
  friend bool operator==(const FileDateTime& a, const FileDateTime& b) { return a.Key() == b.Key(); }
};

struct SUserFileEntry {
  std::string name;  // the file name without its ending
  FileDateTime time;
};

// The longest name a listed file may have, in UTF-8 bytes.
constexpr size_t kUserFileNameBytes = 127;

// A name that can become a file name of a user folder: the save names' checks (UTF-8, no
// separators, no "..", no leading dot, no control characters) and at most 127 bytes.
bool IsUsableFileName(const std::string& name);
// "<folder of the kind><name><ending>"; empty for a name that is not usable or a folder that
// cannot be had.
std::string UserFilePath(int kind, const std::string& name, const char* ending);
// The files "<folder of the kind>*<ending>" in the order found; directories and files whose
// name is not usable or whose time cannot be read are left out.
void ListUserFiles(int kind, const char* ending, std::vector<SUserFileEntry>& out);
// The local last-write time of a file; false when it cannot be read.
bool FileLocalTime(const std::string& path, FileDateTime& out);
// Names equal but for the case of ASCII letters (the route files take such names for one route).
bool SameFileName(const std::string& a, const std::string& b);
// Two names of a user folder that name one file, as its file system tells: the same name, or
// names it takes for the same file (a folder that ignores case). Where the folder tells
// "Save1" from "save1", they are two files.
bool SameUserFile(int kind, const std::string& a, const std::string& b, const char* ending);
