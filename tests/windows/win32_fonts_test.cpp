// Installed fonts found through the "Fonts" registry key, under Wine: faces the test lists itself
// in the current user's key, beside the machine's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "scratch.h"

namespace {

using test::Scratch;

constexpr const wchar_t* kFontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The system's fonts folder, found another way than the lookup finds it.
std::wstring FontsFolder() {
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows, length) + L"\\Fonts";
}

// Lists faces in the current user's Fonts key for the test's length.
class ListedFaces {
 public:
  ListedFaces() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kFontsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  ~ListedFaces() {
    for (const auto& name : names_) RegDeleteValueW(key_, name.c_str());
    RegCloseKey(key_);
  }
  void List(const std::wstring& valueName, const std::wstring& file) {
    ASSERT_EQ(RegSetValueExW(key_, valueName.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(file.c_str()),
                             static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    names_.push_back(valueName);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::wstring> names_;
};

TEST(Win32Fonts, FacesAreFoundByExactFamilyAndWeight) {
  Scratch dir;
  const std::wstring regular = dir / L"probe-regular.ttf";
  const std::wstring bold = dir / L"probe-bold.ttf";
  const std::wstring pair = dir / L"pair.ttc";
  const std::wstring gone = dir / L"gone.ttf";
  for (const auto& file : {regular, bold, pair})
    ASSERT_TRUE(platform::WriteFileAtomic(file, "font"));
  // A file named without a folder lies in the system's fonts folder.
  const std::wstring inFontsFolder = FontsFolder() + L"\\vnr-probe-mono.ttf";
  ASSERT_TRUE(platform::WriteFileAtomic(inFontsFolder, "font"));

  ListedFaces faces;
  faces.List(L"Vnr Probe Sans (TrueType)", regular);
  faces.List(L"Vnr Probe Sans Bold (TrueType)", bold);
  faces.List(L"Vnr Pair One & Vnr Pair Two (TrueType)", pair);
  faces.List(L"Vnr Probe Mono (TrueType)", L"vnr-probe-mono.ttf");
  faces.List(L"Vnr Probe Gone (TrueType)", gone);

  struct Case { const char* family; bool bold; std::wstring file; };
  const std::vector<Case> cases = {
      {"Vnr Probe Sans", false, regular},
      {"Vnr Probe Sans", true, bold},
      {"VNR PROBE SANS", true, bold},  // families match without regard to ASCII case
      {"Vnr Pair One", false, pair},   // a file holding two faces lists both
      {"Vnr Pair Two", false, pair},
      {"Vnr Pair Two", true, L""},     // no bold face: never the regular one instead
      {"Vnr Probe Mono", false, inFontsFolder},
      {"Vnr Probe", false, L""},       // the start of a family is not the family
      {"Vnr Probe Gone", false, L""},  // listed, but its file is not there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FindFontFile(c.family, c.bold), platform::WideToUtf8(c.file))
        << c.family << (c.bold ? " bold" : "");
  }
  platform::RemoveFile(inFontsFolder);
}

}  // namespace
