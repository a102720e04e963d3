// What Linux tells about processes through /proc: the running program's own path and the list of
// processes by name. The rest of process.h is POSIX (posix/process.cpp).
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/process.h"
#include "platform/text.h"

namespace platform {

std::wstring ProgramPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::wstring();
  return Utf8ToWide(std::string(buffer, static_cast<size_t>(n)));
}

std::vector<int64_t> FindProcessesByName(const std::wstring& name) {
  std::vector<int64_t> ids;
  const std::string wanted = PathToUtf8(name);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* item = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    // "pid (name) state ...": the name may itself hold blanks and parentheses, so it runs from
    // the first "(" to the last ")".
    std::ifstream statFile(std::string("/proc/") + item->d_name + "/stat");
    std::string line;
    if (!std::getline(statFile, line)) continue;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= line.size())
      continue;
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X') continue;
    if (line.compare(open + 1, close - open - 1, wanted) == 0) ids.push_back(pid);
  }
  closedir(proc);
  return ids;
}

}  // namespace platform
