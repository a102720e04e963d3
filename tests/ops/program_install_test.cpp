// The program's own files in an install: the launcher's self-copy, the shortcuts and the version
// record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/install_args.h"
#include "ops/program_install.h"
#include "platform/key_store.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// A per-user environment inside a scratch folder: desktop, menu and key store all land there.
struct UserHome {
  // Must stay declared before env, which reads its path: members are built in order of
  // declaration. They are destroyed in reverse, so env goes while the folder's object still
  // exists.
  test::TempFolder root;
  // The two XDG variables are cleared so that the defaults below HOME apply. A value from the
  // developer's own session would lead the files out of the scratch folder, and Menu() would look
  // in the wrong place.
  test::ScopedEnv env{{"HOME", root.path().string()},
                      {"XDG_DATA_HOME", std::nullopt},
                      {"XDG_CONFIG_HOME", std::nullopt}};
  fs::path Desktop() const { return root.path() / "Desktop" / "Halcrest Vantrel (Recomp).desktop"; }
  fs::path Menu() const {
    return root.path() / ".local/share/applications" / "Halcrest Vantrel (Recomp).desktop";
  }
};

// Keeps only the permission bits, without the file type. A file that cannot be examined gives 0,
// because info starts zeroed and the result of stat is not looked at.
mode_t ModeOf(const fs::path& path) {
  struct stat info{};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(CopySelf, CopiesTheProgramAndKeepsItsMode) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "program", "launcher bytes");
  // 0750 is not what a usual umask gives a new file, so finding it on the copy means the mode was
  // carried over.
  fs::permissions(folder.path() / "program", fs::perms(0750));
  fs::create_directory(folder.path() / "install");
  // 38 characters against 14 in the new file: a copy that overwrote without truncating would leave
  // the old tail behind.
  test::WriteText(folder.path() / "install/launcher.exe", "an older launcher, longer than the new");
  ASSERT_TRUE(CopyProgramFile(folder / "program", folder / "install", 1, 0));
  EXPECT_EQ(test::ReadText(folder.path() / "install/launcher.exe"), "launcher bytes");
  EXPECT_EQ(ModeOf(folder.path() / "install/launcher.exe"), 0750u);
}

TEST(CopySelf, OntoItselfIsDoneWithoutTouchingTheFile) {
  test::TempFolder folder;
  fs::create_directory(folder.path() / "install");
  test::WriteText(folder.path() / "install/launcher.exe", "me");
  // Gives the same file a second path with a different folder name, so comparing the paths as text
  // would not be enough to recognise it.
  fs::create_directory_symlink(folder.path() / "install", folder.path() / "alias");
  // The content alone could not show a rewrite with the same bytes; the time of the last write
  // can.
  const auto before = fs::last_write_time(folder.path() / "install/launcher.exe");
  // The same file by its own path, through "." and through a linked folder.
  for (const std::string program : {"install/launcher.exe", "install/./launcher.exe",
                                    "alias/launcher.exe"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(CopyProgramFile(folder / program, folder / "install", 1, 0));
  }
  EXPECT_EQ(test::ReadText(folder.path() / "install/launcher.exe"), "me");
  EXPECT_EQ(fs::last_write_time(folder.path() / "install/launcher.exe"), before);
}

TEST(CopySelf, WaitsForARunningLauncherToClose) {
  test::TempFolder folder;
  fs::create_directory(folder.path() / "install");
  const std::wstring busy = folder / "install/launcher.exe";
  ASSERT_TRUE(WritePayload(platform::kResourceGamePayload, busy));
  test::WriteText(folder.path() / "program", "new launcher");
  // The old launcher keeps its file busy for about a second; the copy must retry past it.
  test::ScopedEnv stay({{"VNR_GAME_STAY_SECONDS", "1"}});
  platform::Process process;
  std::string error;
  platform::SpawnOptions options;
  options.workDir = folder / "install";
  ASSERT_TRUE(platform::Spawn({busy}, options, process, error)) << error;
  // Gives the child time to begin running the file; until then the file is not busy and the single
  // try below could succeed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // One try without a pause has to fail while the program runs. The next call has 20 tries 250 ms
  // apart, close to 5 seconds in all, which is ample for a program that stays about one.
  EXPECT_FALSE(CopyProgramFile(folder / "program", folder / "install", 1, 0));
  EXPECT_TRUE(CopyProgramFile(folder / "program", folder / "install", 20, 250));
  EXPECT_EQ(test::ReadText(folder.path() / "install/launcher.exe"), "new launcher");
  int code = -1;
  platform::WaitProcess(process, 10000, code);
}

TEST(CopySelf, MissingInstallFolderFails) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "program", "x");
  // The folder is not created on the way, and the call returns false rather than throwing. Two
  // tries 1 ms apart keep the test quick.
  EXPECT_FALSE(CopyProgramFile(folder / "program", folder / "missing", 2, 1));
}

// Returns an empty string for a valid file, otherwise the validator's output and exit code, so
// that a comparison with "" prints the reason when it fails. The tool has to be installed at this
// path.
std::string ValidateDesktopFile(const fs::path& path) {
  const auto result = test::RunProgram({"/usr/bin/desktop-file-validate", path.string()});
  return result.exitCode == 0 ? std::string() : result.out + result.err + " (exit " +
                                                    std::to_string(result.exitCode) + ")";
}

TEST(Shortcut, IsAValidLauncherThatStartsTheTarget) {
  UserHome home;
  // The last name holds the characters that need escaping in a desktop file. It must stay last,
  // because the checks after the loop read the link it leaves behind.
  for (const std::string dir : {"plain", "with space", "quote\"dollar$back\\slash`percent%"}) {
    SCOPED_TRACE(dir);
    const fs::path install = home.root.path() / dir;
    fs::create_directories(install);
    // The same link is used for each folder, so the later rounds also replace an existing file.
    const fs::path link = home.root.path() / "link.desktop";
    CreateShortcut(link.wstring(), (install / "launcher.exe").wstring(), install.wstring());
    ASSERT_TRUE(fs::exists(link));
    EXPECT_EQ(ValidateDesktopFile(link), "");
    EXPECT_EQ(ModeOf(link), 0755u);
    const std::string text = test::ReadText(link).value_or("");
    EXPECT_NE(text.find("Name=Halcrest Vantrel (Recomp)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment=Halcrest: Vantrel (Vantrel Recomp)\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  }
  // Exec as a desktop reads it: string escapes first, then the quoted argument.
  const std::string odd = test::ReadText(home.root.path() / "link.desktop").value_or("");
  
  // Two layers of escaping. Quoting the argument turns a quote into \" and a backslash into two;
  // the string rule then doubles each backslash, giving \\" and four backslashes. The dollar and
  // the backtick go the same way as the quote. The percent sign is doubled instead, since a single
  // one starts a field code in Exec.
  EXPECT_NE(odd.find("Exec=\"" + home.root.path().string() +
                       "/quote\\\\\"dollar\\\\$back\\\\\\\\slash\\\\`percent%%/launcher.exe\"\n"),
            std::string::npos)
      << odd;
  // Path is a plain string and not a command line, so only the backslash is doubled; the quote,
  // dollar, backtick and percent sign stay as they are.
  EXPECT_NE(odd.find("Path=" + home.root.path().string() + "/quote\"dollar$back\\\\slash`percent%\n"),
            std::string::npos);
}

TEST(Shortcut, NamesTheInstalledIcon) {
  UserHome home;
  const fs::path link = home.root.path() / "link.desktop";
  // Neither path has to exist: the shortcut is only text that names them.
  CreateShortcut(link.wstring(), L"/opt/game/launcher.exe", L"/opt/game");
  const fs::path icon = home.root.path() / ".local/share/icons/hicolor/256x256/apps/vantrel-recomp.png";
  ASSERT_TRUE(fs::exists(icon));
  // An equal size shows that the icon linked into the program was written out whole.
  EXPECT_EQ(fs::file_size(icon), platform::LinkedResource(platform::kResourceIcon).size());
  EXPECT_NE(test::ReadText(link)->find("Icon=" + icon.string() + "\n"), std::string::npos);
}

TEST(Shortcut, UnwritableLinkIsSilent) {
  UserHome home;
  // CreateShortcut returns nothing, so the test asks only that it does not throw and does not
  // create the missing parent folder.
  CreateShortcut((home.root.path() / "missing/link.desktop").wstring(), L"/x/launcher.exe", L"/x");
  EXPECT_FALSE(fs::exists(home.root.path() / "missing"));
}

TEST(InstallShortcuts, FollowTheSwitches) {
  struct Case {
    // The first row is the input, the second the links that must exist afterwards. dataFolder
    // overrides both switches.
    bool desktop, menu, dataFolder;
    bool wantDesktop, wantMenu;
  };
  const Case cases[] = {
      {true, true, false, true, true},
      {false, true, false, false, true},
      {true, false, false, true, false},
      {false, false, false, false, false},
      {true, true, true, false, false},  // a data folder gets no shortcuts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktop << c.menu << c.dataFolder);
    // A new home in each round, so a link made by one case cannot satisfy or spoil the next.
    UserHome home;
    // Only the desktop folder is made beforehand. The menu's folder is not, so creating it is left
    // to CreateInstallShortcuts.
    fs::create_directory(home.root.path() / "Desktop");
    const OperationContext context{.DataFolderMode = c.dataFolder};
    CreateInstallShortcuts(context, home.root / "Games", c.desktop, c.menu);
    EXPECT_EQ(fs::exists(home.Desktop()), c.wantDesktop);
    EXPECT_EQ(fs::exists(home.Menu()), c.wantMenu);
    if (c.wantMenu) {
      const std::string text = test::ReadText(home.Menu()).value_or("");
      // The shortcut starts the launcher inside the install folder, not the game. "Games" itself
      // is never created, so the links do not depend on it.
      EXPECT_NE(text.find("Exec=\"" + home.root.path().string() + "/Games/launcher.exe\"\n"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("Path=" + home.root.path().string() + "/Games\n"), std::string::npos);
    }
  }
}

TEST(InstallShortcuts, ExistingLinkIsOverwritten) {
  UserHome home;
  test::WriteText(home.Menu(), "[Desktop Entry]\nstale\n");
  CreateInstallShortcuts(OperationContext(), home.root / "Games", false, true);
  // The old text must be gone altogether, not kept with a new entry after it.
  EXPECT_EQ(test::ReadText(home.Menu())->find("stale"), std::string::npos);
}

TEST(VersionRecord, WritesFileAndKeyStore) {
  for (const bool dataFolder : {false, true}) {
    SCOPED_TRACE(dataFolder);
    // Made inside the loop because the key store lives in it: keys written in the first round
    // would otherwise still be found in the second, where none may exist.
    UserHome home;
    const OperationContext context{.DataFolderMode = dataFolder};
    WriteVersionRecord(context, home.root.wide());
    EXPECT_EQ(test::ReadText(home.root.path() / "version.txt"), "0.1.1\n");
    std::wstring location, version;
    // The result tells whether the value was found. A data folder gets its version file but leaves
    // no trace in the key store.
    EXPECT_EQ(platform::KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", location),
              !dataFolder);
    EXPECT_EQ(platform::KeyStoreRead(L"Software\\VantrelRecomp", L"Version", version), !dataFolder);
    if (!dataFolder) {
      EXPECT_EQ(location, home.root.wide());
      EXPECT_EQ(version, L"0.1.1");
    }
  }
}

TEST(VersionRecord, ReplacesAnOlderRecordAndSkipsAMissingFolder) {
  UserHome home;
  // Longer than the new record, so leftover characters would show if the file were not cut to its
  // new length.
  test::WriteText(home.root.path() / "version.txt", "0.0.9 with a longer old line\n");
  const OperationContext context;
  WriteVersionRecord(context, home.root.wide());
  EXPECT_EQ(test::ReadText(home.root.path() / "version.txt"), "0.1.1\n");
  // The missing folder must be neither created nor reported by an exception.
  WriteVersionRecord(context, home.root / "missing");  // silent
  EXPECT_FALSE(fs::exists(home.root.path() / "missing"));
}

}  // namespace
}  // namespace core
