/*
 * Works out the user's folders from the environment, the desktop entry of user-dirs.dirs and, for
 * the profile alone, the account database. KnownFolder picks the source by id and returns an empty
 * string when none gives a path; KnownFolderShownName shortens that result for display by putting
 * "~" in place of HOME. Nothing is cached, so each call reads the environment again.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {
namespace {

// Unset and empty variables both come back as an empty string, so callers need only one test.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// An XDG base folder: the variable when set to an absolute path, else HOME + fallback.
std::string XdgBase(const char* variable, const char* homeFallback) {
  const std::string value = Env(variable);
  if (!value.empty() && value[0] == '/') return value;
  const std::string home = Env("HOME");
  if (home.empty()) return std::string();
  return home + homeFallback;
}

// Stops at one character so that the root "/" survives; "/home/ann//" becomes "/home/ann".
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path.
std::string DesktopFromUserDirs() {
  const std::string config = XdgBase("XDG_CONFIG_HOME", "/.config");
  if (config.empty()) return std::string();
  std::string text;
  if (!ReadWholeFile(Utf8ToWide(config + "/user-dirs.dirs"), text, 1 << 20)) return std::string();
  const std::string key = "XDG_DESKTOP_DIR=";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then passes the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    // The key must be the first thing after the blanks, so a line commented out with "#" does not
    // match.
    if (first == std::string::npos || line.compare(first, key.size(), key) != 0) continue;
    std::string value = line.substr(first + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With HOME as /home/ann, "$HOME/Desktop" loses its five-character prefix and becomes
    // /home/ann/Desktop.
    if (value.rfind("$HOME", 0) == 0) {
      const std::string home = Env("HOME");
      if (home.empty()) return std::string();
      value = home + value.substr(5);
    }
    // A relative or empty value is passed over and the search goes on to later lines.
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::string();
}

}  // namespace

std::wstring KnownFolder(KnownFolderId id) {
  std::string path;
  switch (id) {
    case KnownFolderId::LocalAppData:
      path = XdgBase("XDG_DATA_HOME", "/.local/share");
      break;
    case KnownFolderId::Profile:
      path = Env("HOME");
      if (path.empty()) {
        // No HOME in the environment: the account's own home folder.
        if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir)
          path = account->pw_dir;
      }
      break;
    case KnownFolderId::Desktop:
      path = DesktopFromUserDirs();
      if (path.empty()) {
        const std::string home = Env("HOME");
        if (!home.empty()) path = home + "/Desktop";
      }
      break;
    case KnownFolderId::Programs: {
      const std::string data = XdgBase("XDG_DATA_HOME", "/.local/share");
      if (!data.empty()) path = data + "/applications";
      break;
    }
  }
  if (path.empty()) return std::wstring();
  return Utf8ToWide(TrimTrailingSlashes(path));
}

std::wstring KnownFolderShownName(KnownFolderId id) {
  const std::wstring path = KnownFolder(id);
  const std::wstring home = Utf8ToWide(TrimTrailingSlashes(Env("HOME")));
  // An empty path fails the comparison and comes back empty. A HOME of "/" is left out because it
  // begins every absolute path.
  if (home.empty() || home == L"/" || path.compare(0, home.size(), home) != 0) return path;
  if (path.size() == home.size()) return L"~";
  if (path[home.size()] != L'/') return path;  // /home/ann2 is not inside /home/ann
  return L"~" + path.substr(home.size());
}

}  // namespace platform
