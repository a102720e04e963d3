// /tmp is shared by every user, unlike the Windows temporary folder: the program works in a folder
// of its own there and refuses one that another user could have planted.
#include "platform/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace platform {

std::wstring TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string root = (base != nullptr && *base == '/') ? base : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string path = root + "/vantrelrecomp-" + std::to_string(getuid());
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::wstring();
  struct stat info;
  // lstat: a symbolic link planted under our name is refused, not followed.
  if (lstat(path.c_str(), &info) != 0) return std::wstring();
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) return std::wstring();
  if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return std::wstring();
  return Utf8ToWide(path + "/");
}

}  // namespace platform
