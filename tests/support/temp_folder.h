// Test helpers: a private scratch folder, environment overrides, and file shortcuts.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::wstring wide() const { return path_.wstring(); }
  // path() / relative, as a wide string.
  std::wstring operator/(const std::string& relative) const { return (path_ / relative).wstring(); }

 private:
  std::filesystem::path path_;
};

// Sets (or with nullopt, unsets) environment variables for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values);
  explicit ScopedEnv(const std::map<std::string, std::optional<std::string>>& values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::string& name, const std::optional<std::string>& value);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Writes text to path, creating the parent folders.
void WriteText(const std::filesystem::path& path, const std::string& text);
// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& path);

}  // namespace test
