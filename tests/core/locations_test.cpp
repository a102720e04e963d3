/*
 * Checks where the launcher looks for an install, which per-user folders it uses and how it reads
 * an installed version. The fixture redirects the environment into a scratch folder; tests then
 * build small fake installs there, register some of them in the key store, and compare the paths
 * that come back.
 */
#include "core/locations.h"

#include <gtest/gtest.h>

#include "platform/key_store.h"
#include "support/temp_folder.h"

namespace core {
namespace {

// Every per-user location points into a scratch folder.
class LocationsTest : public ::testing::Test {
 protected:
  // Must be declared before env_, whose initializer uses its path. Members are destroyed in
  // reverse order, so the environment is restored before the folder goes away.
  test::TempFolder root_;
  test::ScopedEnv env_{{"HOME", (root_.path() / "home").string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"XDG_CONFIG_HOME", std::nullopt}};

  // Creates the two files that IsInstalled asks for and returns the folder as a wide path, ready
  // for Register or a comparison.
  std::wstring MakeInstall(const std::string& name) {
    test::WriteText(root_.path() / name / "vantrel.exe", "x");
    test::WriteText(root_.path() / name / "game" / "default.img", "x");
    return root_ / name;
  }
  // A failed ASSERT leaves just this helper, not the test that called it, so the test would go on
  // and may fail again further down.
  void Register(const std::wstring& dir) {
    ASSERT_TRUE(platform::KeyStoreWrite(kRegistryKey, kRegistryInstallLocation, dir));
  }
};

TEST_F(LocationsTest, InstalledNeedsBothFiles) {
  EXPECT_FALSE(IsInstalled(L""));
  test::WriteText(root_.path() / "half" / "vantrel.exe", "x");
  EXPECT_FALSE(IsInstalled(root_ / "half"));
  EXPECT_TRUE(IsInstalled(MakeInstall("full")));
  // A folder of either name counts as existing.
  std::filesystem::create_directories(root_.path() / "dirs" / "vantrel.exe");
  std::filesystem::create_directories(root_.path() / "dirs" / "game" / "default.img");
  EXPECT_TRUE(IsInstalled(root_ / "dirs"));
}

// Both folders hold a complete install, so only the order of the search can decide the result.
TEST_F(LocationsTest, ProgramFolderWinsOverTheRegisteredInstall) {
  const std::wstring own = MakeInstall("own");
  Register(MakeInstall("registered"));
  EXPECT_EQ(FindInstallDirFor(own + L"/launcher.exe"), own);
}

TEST_F(LocationsTest, RegisteredInstallIsFoundFromElsewhere) {
  const std::wstring registered = MakeInstall("registered");
  Register(registered);
  // The downloads folder is never created: the program's path serves to name a folder, and the
  // program itself need not exist.
  EXPECT_EQ(FindInstallDirFor(root_ / "downloads/launcher.exe"), registered);
}

TEST_F(LocationsTest, RegisteredFolderWithoutAnInstallGivesNothing) {
  EXPECT_EQ(FindInstallDirFor(root_ / "downloads/launcher.exe"), L"");  // no key at all
  test::WriteText(root_.path() / "gone" / "vantrel.exe", "x");
  // The key now exists, but its folder lacks game/default.img. A registered path is therefore
  // checked like any other and not returned on trust.
  Register(root_ / "gone");
  EXPECT_EQ(FindInstallDirFor(root_ / "downloads/launcher.exe"), L"");
}

TEST_F(LocationsTest, RegisteredPathLongerThanTheReadBufferIsRefused) {
  // The three names and two slashes alone make 200 + 1 + 200 + 1 + 130 = 532 characters, with the
  // scratch path on top. The length is split up because a single file name is commonly limited to
  // 255 bytes. The install is complete, so the empty result comes from the length, and no
  // shortened path is returned.
  const std::wstring deep = MakeInstall(std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(130, 'c'));
  Register(deep);
  EXPECT_EQ(FindInstallDirFor(L"/nowhere/launcher.exe"), L"");
}

TEST_F(LocationsTest, DefaultAndDataFolders) {
  const std::wstring home = root_ / "home";
  EXPECT_EQ(DefaultInstallDir(), home + L"/Games/VantrelRecomp");
  EXPECT_EQ(UserDataDir(), home + L"/.local/share/VantrelRecomp");
  EXPECT_EQ(UserSettingsPath(), home + L"/.local/share/VantrelRecomp/settings.ini");
  // Overrides the fixture's setting for the rest of this test: with XDG_DATA_HOME set, its folder
  // replaces .local/share under the home folder.
  test::ScopedEnv xdg{{"XDG_DATA_HOME", (root_.path() / "data").string()}};
  EXPECT_EQ(UserSettingsPath(), (root_ / "data") + L"/VantrelRecomp/settings.ini");
}

// The line ending is removed, including the carriage return of "\r\n". An empty first line gives
// an empty version even when text follows, and so does a missing file. At most 63 characters are
// kept, so 100 nines come back as 63.
TEST_F(LocationsTest, InstalledVersionIsTheFirstLine) {
  struct Case {
    std::string file;
    std::wstring version;
  } cases[] = {
      {"0.1.1\n", L"0.1.1"},        {"0.1.1\nmore\nlines\n", L"0.1.1"},
      {"0.1.1\r\n", L"0.1.1"},      {"0.2.0", L"0.2.0"},
      {"", L""},                    {"\n0.1.1\n", L""},
      {std::string(100, '9'), std::wstring(63, L'9')},
  };
  for (const auto& c : cases) {
    test::WriteText(root_.path() / "v" / "version.txt", c.file);
    EXPECT_EQ(ReadInstalledVersion(root_ / "v"), c.version) << c.file;
  }
  EXPECT_EQ(ReadInstalledVersion(root_ / "missing"), L"");
}

}  // namespace
}  // namespace core
