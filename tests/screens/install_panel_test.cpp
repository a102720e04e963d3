// The install panel's rules: what a path field keeps of a long path, which folder a folder pick
// stands for, and which action the button offers.
#include "screens/install_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "screens/path_field.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

// FitToField and SetFieldText must cut a long text at the same place: after 1023 bytes, or earlier
// when that would split a UTF-8 character. For 1022 letters plus a two-byte character, byte 1023
// is only the first half of the character, so the whole character goes and 1022 bytes stay.
TEST(PathFieldText, KeepsAtMost1023BytesAndWholeCharacters) {
  const std::string e = "\xC3\xA9";          // 2 bytes
  const std::string cjk = "\xE6\xB8\xB8";    // 3 bytes
  const std::string clef = "\xF0\x9D\x84\x9E";  // 4 bytes
  struct Case {
    const char* name;
    std::string text;
    // Length in bytes, not characters, of the prefix of text that must survive.
    size_t kept;
  };
  const Case cases[] = {
      {"short", "/games/vantrel", 14},
      {"exactly 1023", std::string(1023, 'a'), 1023},
      {"1024 ASCII", std::string(1024, 'a'), 1023},
      {"two-byte character ends at 1023", std::string(1021, 'a') + e + "bc", 1023},
      {"two-byte character across the cut", std::string(1022, 'a') + e, 1022},
      {"three-byte character across the cut", std::string(1021, 'a') + cjk, 1021},
      {"four-byte character across the cut", std::string(1020, 'a') + clef + "z", 1020},
      {"four-byte character ends at 1023", std::string(1019, 'a') + clef + "z", 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitToField(c.text, kPathFieldSize), c.text.substr(0, c.kept));
    char field[kPathFieldSize];
    // Starting with no zero byte in the buffer means the comparison below holds only if
    // SetFieldText itself ends the string right after the kept bytes.
    std::fill(std::begin(field), std::end(field), 'x');
    SetFieldText(field, kPathFieldSize, c.text);
    EXPECT_EQ(std::string(field), c.text.substr(0, c.kept));
  }
}

// A pick stays as it is when its path contains the product name anywhere, even as part of a longer
// name or in a parent folder, or when it already holds an install; otherwise the product folder is
// appended. The temp folder's own path must therefore not contain that name.
TEST(InstallFolderPick, AddsTheProductFolderUnlessItIsThereOrInstalled) {
  test::TempFolder root;
  // This path lacks the product name, so only the two files written below can keep it unchanged.
  const std::wstring installed = root / "Games/Old install";
  test::WriteText(root.path() / "Games/Old install/vantrel.exe", "game");
  test::WriteText(root.path() / "Games/Old install/game/default.img", "image");
  test::WriteText(root.path() / "Games/Half/vantrel.exe", "game");  // no image: not an install
  struct Case {
    std::wstring picked;
    std::wstring folder;
  };
  const Case cases[] = {
      {root / "Games", root / "Games/VantrelRecomp"},
      {root / "Games/VantrelRecomp2", root / "Games/VantrelRecomp2"},
      {root / "VantrelRecomp/inner", root / "VantrelRecomp/inner"},
      // The name is matched as written, case and all.
      {root / "vantrelrecomp", root / "vantrelrecomp/VantrelRecomp"},
      {installed, installed},
      {root / "Games/Half", root / "Games/Half/VantrelRecomp"},
      {L"/", L"/VantrelRecomp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstallFolderFromPick(c.picked), c.folder) << platform::WideToUtf8(c.picked);
  }
}

// A running install comes first and can be aborted even with empty fields. Otherwise the label is
// REPAIR when installed and repairable, INSTALL AGAIN when just installed, else BEGIN INSTALL, and
// the button is enabled only with the fields filled and no job running.
TEST(InstallAction, AbortsARunningInstallAndStartsOnlyWhenReady) {
  struct Case {
    const char* name;
    bool jobBusy;
    // Counts only while jobBusy is set: a finished "install" leaves its name here and must not
    // bring up ABORT INSTALL.
    const char* jobName;
    bool installed;
    bool filled;
    std::string label;
    bool abort;
    bool enabled;
    bool repairable = false;  // a verify found damage and the install lists its files
    // Expected result, unlike repairable, which is an input: it stays false while an install runs
    // or when nothing is installed.
    bool repair = false;
  };
  const Case cases[] = {
      {"ready, not installed", false, "", false, true, "BEGIN INSTALL", false, true},
      {"ready, installed", false, "verify", true, true, "INSTALL AGAIN", false, true},
      {"a field empty", false, "", false, false, "BEGIN INSTALL", false, false},
      {"verify running", true, "verify", false, true, "BEGIN INSTALL", false, false},
      {"download running", true, "download", true, true, "INSTALL AGAIN", false, false},
      {"install running", true, "install", false, true, "ABORT INSTALL", true, true},
      {"install running, fields emptied", true, "install", true, false, "ABORT INSTALL", true, true},
      {"last job was an install", false, "install", true, true, "INSTALL AGAIN", false, true},
      {"damaged and listed", false, "verify", true, true, "REPAIR", false, true, true, true},
      {"damaged and listed, a field empty", false, "verify", true, false, "REPAIR", false, false,
       true, true},
      {"repair running", true, "install", true, true, "ABORT INSTALL", true, true, true, false},
      {"listed but not installed", false, "", false, true, "BEGIN INSTALL", false, true, true,
       false},
  };
  for (const Case& c : cases) {
    const InstallAction action =
        ChooseInstallAction(c.jobBusy, c.jobName, c.installed, c.filled, c.repairable);
    EXPECT_EQ(action.label, c.label) << c.name;
    EXPECT_EQ(action.abort, c.abort) << c.name;
    EXPECT_EQ(action.enabled, c.enabled) << c.name;
    EXPECT_EQ(action.repair, c.repair) << c.name;
  }
}

}  // namespace
}  // namespace ui
