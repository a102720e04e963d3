// The arguments as the system passes them: bytes, kept as they are.
#include "image_tool/image_tool.h"

int main(int argc, char** argv) {
  return RunImageTool(std::vector<std::filesystem::path>(argv, argv + argc));
}
