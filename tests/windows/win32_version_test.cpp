// The version a Windows program says it is, where Windows reads it: the identity in its manifest
// and its version record (the numbers and the text), for the launcher of this build and for a
// program whose resources were made for another version by the same build step.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

// "1.2" as the four numbers that a manifest and a version record hold: "1.2.0.0".
std::string FourNumbers(std::string version) {
  for (size_t dots = static_cast<size_t>(std::count(version.begin(), version.end(), '.')); dots < 3;
       ++dots)
    version += ".0";
  return version;
}

// The version of the program's own identity in its manifest; empty when it has none.
std::string ManifestVersion(const std::wstring& program) {
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string manifest;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    if (HGLOBAL loaded = LoadResource(module, found))
      manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  }
  FreeLibrary(module);
  std::smatch match;
  static const std::regex identity(R"re(name="VantrelRecomp\.Launcher"\s+version="([^"]*)")re");
  return std::regex_search(manifest, match, identity) ? match[1].str() : std::string();
}

struct VersionRecord {
  std::string numbers;  // the file version's four numbers, dotted
  std::string text;     // the "FileVersion" text
};

VersionRecord ReadVersionRecord(const std::wstring& program) {
  VersionRecord record;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) return record;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return record;
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    record.numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                     std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                     std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                     std::to_string(LOWORD(fixed->dwFileVersionLS));
  }
  if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length) &&
      length > 0)
    record.text = platform::WideToUtf8(static_cast<const wchar_t*>(value));
  return record;
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

TEST(Win32Version, TheManifestAndTheVersionRecordSayTheBuildsVersion) {
  struct Case {
    const char* program;
    std::wstring path;
    std::string version;
  };
  const std::vector<Case> cases = {
      {"the launcher", platform::Utf8ToWide(VNR_LAUNCHER_FILE), VNR_THIS_VERSION},
      {"a program made for another version", OwnPath(), VNR_OTHER_VERSION},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ManifestVersion(c.path), FourNumbers(c.version)) << c.program;
    const VersionRecord record = ReadVersionRecord(c.path);
    EXPECT_EQ(record.numbers, FourNumbers(c.version)) << c.program;
    EXPECT_EQ(record.text, c.version) << c.program;
  }
}

}  // namespace
