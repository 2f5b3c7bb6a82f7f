#pragma once
// The engine's named options: section "Options" of "engine.ini" in the user's settings folder,
// with defaults that give a window on a desktop.

#include <string>

namespace NVlkExt {

class COptions {
 public:
  COptions();  // the defaults
  // Reads the file; a missing file keeps the defaults, and so does any value that is missing
  // or not understood.
  void Load(const std::string& path);
  // "<settings folder>/Kestrand Entertainment/Corvala 2 Sarn/engine.ini".
  static std::string DefaultPath();

  // Unknown names give 0 and false; a flag reads as 0 or 1, a number as a flag when not 0.
  int GetInt(const char* name) const;
  bool GetBool(const char* name) const;

 private:
  enum class Kind { Flag, Number };
  struct Option {
    const char* name;
    Kind kind;
    int value;
  };
  const Option* Find(const char* name) const;

  static constexpr int kCount = 5;
  Option m_options[kCount];
};

}  // namespace NVlkExt
