// The image tool's work, apart from how each system hands a program its arguments.
#pragma once

#include <filesystem>
#include <vector>

// args[0] is the program; the exit code of FORMATS.md.
int RunImageTool(const std::vector<std::filesystem::path>& args);
