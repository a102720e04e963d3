// The arguments in UTF-16, as the system keeps the command line (linked with -municode): the
// narrow argv would hold them in the ANSI code page, where a folder named outside it turns into
// "?" and no file of it opens.
#include "image_tool/image_tool.h"

int wmain(int argc, wchar_t** argv) {
  return RunImageTool(std::vector<std::filesystem::path>(argv, argv + argc));
}
