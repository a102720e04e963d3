// Names planted where the atomic writer puts its copy, as one table of cases run against both
// backends of platform::WriteFileAtomic: the Linux one (tests/platform/files_test.cpp) and the
// Windows one under Wine (tests/windows/win32_platform_test.cpp). Each plants with its own
// system's means; what must come out is the same.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace test {

// While it lives, the atomic writer draws its temporary suffixes from names, in order and round
// again, so that a test knows every name the writer can choose.
class KnownSuffixes {
 public:
  explicit KnownSuffixes(std::vector<std::wstring> names) : names_(std::move(names)) {
    platform::SetTemporarySuffixSource([this] { return names_[next_++ % names_.size()]; });
  }
  ~KnownSuffixes() { platform::SetTemporarySuffixSource({}); }
  KnownSuffixes(const KnownSuffixes&) = delete;
  KnownSuffixes& operator=(const KnownSuffixes&) = delete;

 private:
  std::vector<std::wstring> names_;
  size_t next_ = 0;
};

struct PlantedNameCase {
  const char* what;
  std::vector<std::wstring> suffixes;  // every suffix the writer is given, round again
  size_t planted;                      // the first this many names are taken before the write
  bool written;                        // else it fails with "cannot write the file"
};

inline const std::vector<PlantedNameCase>& PlantedNameCases() {
  static const std::vector<PlantedNameCase> cases = {
      {"the first name taken", {L"a", L"b"}, 1, true},
      {"all but the last taken", {L"a", L"b", L"c", L"d"}, 3, true},
      {"every name taken", {L"a", L"b", L"c"}, 3, false},
  };
  return cases;
}

}  // namespace test
