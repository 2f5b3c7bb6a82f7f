// Writes the music, voices and effects into data/music and data/sfx from the score:
//   soundgen [--root DIR] [--check]
// --check builds them and compares them with the files there instead of writing.

#include "SoundGen.h"
#include "ToolFiles.h"

int main(int argc, char** argv) {
  return tools::RunTextGenerator(argc, argv, "soundgen", SOUNDGEN_DEFAULT_ROOT, "tools/soundgen/score.txt", soundgen::GenerateAll);
}
