// A folder of its own under the temporary folder for one Windows test, removed with everything in
// it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/temp_dir.h"

namespace test {

// A folder of its own under the temporary folder, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    path_ = platform::TempDir() + L"vnr-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter_++);
    platform::CreateDirs(path_);
  }
  ~Scratch() { RemoveTree(path_); }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  const std::wstring& path() const { return path_; }

 private:
  static void RemoveTree(const std::wstring& folder) {
    std::vector<platform::DirEntry> entries;
    platform::ListDir(folder, entries);
    for (const auto& entry : entries) {
      const std::wstring full = folder + L"\\" + entry.name;
      if (entry.isDir) RemoveTree(full);
      else platform::RemoveFile(full);
    }
    platform::RemoveDir(folder);
  }
  static inline int counter_ = 0;
  std::wstring path_;
};

}  // namespace test
