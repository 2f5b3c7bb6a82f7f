// Writes the walkers' files into data/lcr from the table:
//   walkerart [--root DIR] [--check]
// --check draws them and compares them with the files there instead of writing.

#include "WalkerArt.h"
#include "ToolFiles.h"

int main(int argc, char** argv) {
  return tools::RunTextGenerator(argc, argv, "walkerart", WALKERART_DEFAULT_ROOT, "tools/walkerart/Walkers.txt", walkerart::GenerateAll);
}
