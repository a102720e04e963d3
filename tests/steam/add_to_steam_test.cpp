#include "steam/add_to_steam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "core/workers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "steam/shortcuts_file.h"
#include "support/temp_folder.h"
#include "testdata/shortcuts_vdf.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using testdata::ShortcutEntry;
using testdata::ShortcutsFile;

// These texts are compared whole, so changing a single word of the user-visible wording fails the
// tests. The left-alone test appends its sentence straight after the full stop of kAdded.
const std::string kAdded = "Added to Steam. It is in your library as \"Halcrest: Vantrel Recomp\".";
const std::string kAddedRestarted =
    "Added to Steam (Steam restarted). It is in your library as \"Halcrest: Vantrel Recomp\".";
const std::string kNotInstalled = "Steam is not installed.";
const std::string kNoAccount = "No Steam account found on this PC (sign in to Steam once first).";
const std::string kDidNotClose =
    "Steam did not close. Close Steam yourself, then press Add to Steam again.";

// Polls until done() holds or about five seconds have passed.
template <typename Done>
bool Eventually(Done done) {
  // 500 rounds of 10 ms make the five seconds; the time done() itself takes comes on top.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more look after the last sleep, so a condition that came true during those final 10 ms
  // still counts.
  return done();
}

// A name no other process on the machine carries, not even another run of these tests.
std::wstring UniqueClientName() {
  // The prefix has 8 characters and the masked number at most 6 hex digits, so the name has at
  // most 14. Linux keeps 15 characters of a process name, so a longer one could be cut and no
  // longer match in a lookup by name.
  std::random_device random;
  std::wostringstream name;
  name << L"vnrsteam" << std::hex << (random() & 0xFFFFFF);
  return name.str();
}

// A home folder with a fake Steam: a start script that records each call, and when asked a
// process that stands for the running client.
class FakeSteam : public ::testing::Test {
 protected:
  void TearDown() override {
    // Workers are joined before the client is ended and the temporary home disappears, so no
    // command is still using either.
    JoinWorkers();  // as the launcher does at exit
    if (client_.Id() > 0) {
      int code = 0;
      platform::EndProcess(client_);
      platform::WaitProcess(client_, -1, code);
    }
    // The start script's runs end by themselves within moments; none may outlive the test.
    EXPECT_TRUE(Eventually([] { return platform::FindProcessesByName(L"steam.sh").empty(); }));
  }

  fs::path Account(const std::string& name) const { return steam_ / "userdata" / name; }
  fs::path ShortcutsOf(const std::string& account) const {
    return Account(account) / "config" / "shortcuts.vdf";
  }

  // closes: whether "-shutdown" ends the running client.
  void InstallSteam(bool closes) {
    // The script logs one line per call. In /proc/$$/stat the sixth field is the session id; it
    // equals the shell's own pid only for a session leader, which is how a detached start is told
    // from an attached one. Whether account 1001's file exists is tested at the moment of the
    // call, so the log also proves the order of writing and restarting.
    fs::create_directories(steam_);
    std::ostringstream script;
    script << "#!/bin/sh\n"
           << "read -r pid name state ppid group session rest < /proc/$$/stat\n"
           << "if [ \"$session\" = \"$$\" ]; then how=detached; else how=attached; fi\n"
           << "if [ -f '" << ShortcutsOf("1001").string() << "' ]; then files=written; "
           << "else files=unwritten; fi\n"
           << "printf '%s|%s|%s|%s\\n' \"$*\" \"$(pwd -P)\" \"$how\" \"$files\" >> '"
           << log_.string() << "'\n";
    // The kill follows the log line, so the shutdown call is on record before the client is gone
    // and a restart can't be logged ahead of it.
    if (closes)
      script << "if [ \"$1\" = -shutdown ]; then kill \"$(cat '" << pidFile_.string()
             << "')\"; fi\n";
    test::WriteText(steam_ / "steam.sh", script.str());
    // Without the execute bit the script could not be started as a program.
    fs::permissions(steam_ / "steam.sh", fs::perms::owner_all);
  }

  // Linux names a process after the path it was started by, so running sleep through a link called
  // processName makes it show up under that name. The 30 seconds limit how long it lingers if a
  // test dies before TearDown.
  void StartClient() {
    fs::create_directories(home_.path() / "bin");
    const fs::path program = home_.path() / "bin" / watch_.processName;
    fs::create_symlink("/bin/sleep", program);
    std::string error;
    ASSERT_TRUE(platform::Spawn({program.wstring(), L"30"}, {}, client_, error)) << error;
    test::WriteText(pidFile_, std::to_string(client_.Id()));
    ASSERT_TRUE(IsSteamRunning(watch_.processName));
  }

  // The calls the start script recorded: "arguments|folder|attached or detached|whether account
  // 1001's file was written at the time".
  std::vector<std::string> Calls() const {
    // A log that doesn't exist yet reads as empty text and gives no lines, which means no call so
    // far.
    std::vector<std::string> lines;
    std::istringstream text(test::ReadText(log_).value_or(""));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  // A detached start may still be writing its line when the command under test returns, hence the
  // wait. After a timeout it returns whatever is there, so callers must check the size before
  // indexing.
  std::vector<std::string> CallsOnceThere(size_t count) const {
    Eventually([&] { return Calls().size() >= count; });
    return Calls();
  }

  // Symbolic links are resolved here because the script logs pwd -P, which resolves them too; a
  // temporary folder reached through a link would otherwise not match. The folder must exist, or
  // canonical throws.
  std::string Folder() const { return fs::canonical(steam_).string(); }

  test::TempFolder home_;
  test::ScopedEnv env_{{"HOME", home_.path().string()}};
  fs::path steam_ = home_.path() / ".local" / "share" / "Steam";
  fs::path log_ = home_.path() / "steam-calls.log";
  fs::path pidFile_ = home_.path() / "steam.pid";
  platform::Process client_;
  SteamWatch watch_{UniqueClientName()};
  // What the launcher holds for the command; its worker is joined in TearDown, before it goes.
  SteamCommand command_;
  // The stop request of the direct calls, never raised: they run to their end.
  const std::atomic<bool> stop_{false};
};

const std::wstring kExe = L"/games/Vantrel Recomp/launcher.exe";

// What an account without earlier shortcuts must end up with: a single entry at index 0. The app
// id is computed from the path in double quotes, while the entry is given the bare path.
std::string OurFile() {
  const std::string exe = "/games/Vantrel Recomp/launcher.exe";
  return ShortcutsFile(ShortcutEntry("0", ShortcutAppId("\"" + exe + "\"", kSteamAppName),
                                     kSteamAppName, exe, "/games/Vantrel Recomp", exe));
}

TEST_F(FakeSteam, NotRunningWritesEveryRealAccountAndLeavesSteamAlone) {
  InstallSteam(true);
  for (const char* name : {"0", "anonymous"}) fs::create_directories(Account(name) / "config");
  fs::create_directories(Account("1001"));  // no config folder yet
  const std::string earlier =
      ShortcutEntry("0", 0x8000'0001u, "Other", "/opt/other", "/opt", "/opt/other") +
      ShortcutEntry("1", 0x8000'0002u, "More", "/opt/more", "/opt", "/opt/more");
  test::WriteText(ShortcutsOf("2002"), ShortcutsFile(earlier));
  test::WriteText(steam_ / "userdata" / "notes.txt", "not an account");
  fs::create_directories(home_.path() / "elsewhere");
  fs::create_directory_symlink(home_.path() / "elsewhere", Account("linked"));

  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kAdded);

  EXPECT_EQ(test::ReadText(ShortcutsOf("1001")), OurFile());
  const std::string exe = "/games/Vantrel Recomp/launcher.exe";
  EXPECT_EQ(test::ReadText(ShortcutsOf("2002")),
            ShortcutsFile(earlier + ShortcutEntry("2",
                                                  ShortcutAppId("\"" + exe + "\"", kSteamAppName),
                                                  kSteamAppName, exe, "/games/Vantrel Recomp", exe)));
  EXPECT_TRUE(fs::is_directory(Account("1001") / "config" / "grid"));
  EXPECT_TRUE(fs::is_directory(Account("2002") / "config" / "grid"));
  for (const char* name : {"0", "anonymous"}) EXPECT_FALSE(fs::exists(ShortcutsOf(name))) << name;
  EXPECT_FALSE(fs::exists(home_.path() / "elsewhere" / "config"));
  EXPECT_EQ(test::ReadText(steam_ / "userdata" / "notes.txt"), "not an account");
  EXPECT_TRUE(Calls().empty());
}

// A file that does not read as a shortcuts list stays as it was, and the message says which and
// why: the user would otherwise look for the game in Steam in vain.
TEST_F(FakeSteam, AFileThatDoesNotParseIsLeftAloneAndReported) {
  InstallSteam(true);
  fs::create_directories(Account("1001") / "config");
  const std::string whole = ShortcutsFile(
      ShortcutEntry("0", 0x8000'0001u, "Other", "/opt/other", "/opt", "/opt/other"));
  const std::string cut = whole.substr(0, whole.size() - 1);
  test::WriteText(ShortcutsOf("2002"), cut);
  const std::string leftAlone =
      " Left alone: " + ShortcutsOf("2002").string() + " (the file is cut short).";

  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kAdded + leftAlone);
  EXPECT_EQ(test::ReadText(ShortcutsOf("1001")), OurFile());
  EXPECT_EQ(test::ReadText(ShortcutsOf("2002")), cut);

  fs::remove_all(Account("1001"));
  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_),
            "Could not add the game to Steam." + leftAlone);
  EXPECT_EQ(test::ReadText(ShortcutsOf("2002")), cut);
}

TEST_F(FakeSteam, RunningSteamIsClosedBeforeWritingAndStartedAgainDetached) {
  InstallSteam(true);
  fs::create_directories(Account("1001") / "config");
  StartClient();

  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kAddedRestarted);

  EXPECT_FALSE(IsSteamRunning(watch_.processName));
  EXPECT_EQ(test::ReadText(ShortcutsOf("1001")), OurFile());
  const auto calls = CallsOnceThere(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].starts_with("-shutdown|")) << calls[0];
  EXPECT_TRUE(calls[0].ends_with("|attached|unwritten")) << calls[0];
  EXPECT_EQ(calls[1], "|" + Folder() + "|detached|written");
}

TEST_F(FakeSteam, SteamThatDoesNotCloseIsLeftAloneAndNothingIsWritten) {
  InstallSteam(false);
  fs::create_directories(Account("1001") / "config");
  StartClient();

  watch_.closeChecks = 5;
  watch_.closeIntervalMs = 10;
  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kDidNotClose);

  EXPECT_TRUE(IsSteamRunning(watch_.processName));
  EXPECT_FALSE(fs::exists(ShortcutsOf("1001")));
  ASSERT_EQ(CallsOnceThere(1).size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong restart
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].starts_with("-shutdown|")) << calls[0];
}

const std::string kStopped = "Adding to Steam stopped.";

// Closing the launcher raises the stop request and waits for the command: it stops at its next
// step, before it has written anything, and a Steam it asked to close is started again.
TEST_F(FakeSteam, AStopRequestEndsTheCommandAtItsNextStep) {
  InstallSteam(false);  // a Steam that takes its time to close: 30 s of checks
  fs::create_directories(Account("1001") / "config");
  StartClient();
  watch_.closeChecks = 3000;
  watch_.closeIntervalMs = 10;
  test::TempFolder install;
  test::WriteText(install.path() / "vantrel.exe", "program");
  TakeSteamResult(command_);

  StartAddToSteam(command_, install.wide(), [](const std::string&, bool) {}, watch_);
  ASSERT_EQ(CallsOnceThere(1).size(), 1u);  // Steam was asked to close
  const auto start = std::chrono::steady_clock::now();
  command_.SteamStopRequested = true;
  JoinWorkers();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(command_.SteamBusy);
  EXPECT_EQ(TakeSteamResult(command_), kStopped);
  EXPECT_FALSE(fs::exists(ShortcutsOf("1001")));
  const auto calls = CallsOnceThere(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "|" + Folder() + "|detached|unwritten");

  // Raised before the command begins, the request leaves Steam and the files untouched.
  fs::remove(log_);
  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, command_.SteamStopRequested, watch_),
            kStopped);
  EXPECT_FALSE(fs::exists(ShortcutsOf("1001")));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong call
  EXPECT_TRUE(Calls().empty());
}

TEST_F(FakeSteam, NoAccountStillRestartsARunningSteam) {
  struct Case {
    const char* what;
    bool userdataIsAFile;
  } cases[] = {{"no userdata folder", false}, {"userdata is a file", true}};
  InstallSteam(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(steam_ / "userdata");
    fs::remove(log_);
    if (c.userdataIsAFile) test::WriteText(steam_ / "userdata", "");
    if (client_.Id() > 0) {
      int code = 0;
      platform::WaitProcess(client_, -1, code);  // the previous round closed it
      fs::remove(home_.path() / "bin" / watch_.processName);
    }
    StartClient();
    EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kNoAccount);
    const auto calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "|" + Folder() + "|detached|unwritten");
  }
}

TEST_F(FakeSteam, SteamMissingOrWithoutItsStartProgram) {
  fs::create_directories(Account("1001") / "config");
  EXPECT_EQ(FindSteamFolder(), steam_.wstring());
  // No steam.sh:
  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kNotInstalled);
  fs::remove_all(home_.path() / ".local");
  EXPECT_EQ(FindSteamFolder(), L"");
  EXPECT_EQ(AddShortcutToSteam(kSteamAppName, kExe, kExe, stop_, watch_), kNotInstalled);
}

TEST_F(FakeSteam, SteamFolderIsTheFirstUsualPlaceThatExists) {
  const std::string native = ".steam/steam", local = ".local/share/Steam",
                    flatpak = ".var/app/com.valvesoftware.Steam/.local/share/Steam";
  struct Case {
    std::vector<std::string> present;
    std::string found;  // relative to home, empty for none
  } cases[] = {
      {{}, ""},
      {{flatpak}, flatpak},
      {{local, flatpak}, local},
      {{native, local, flatpak}, native},
  };
  for (const auto& c : cases) {
    fs::remove_all(home_.path() / ".steam");
    fs::remove_all(home_.path() / ".local");
    fs::remove_all(home_.path() / ".var");
    for (const auto& folder : c.present) fs::create_directories(home_.path() / folder);
    // Joining the home path with an empty name would give that path with a trailing slash, not an
    // empty string, so the case of no folder is handled apart.
    EXPECT_EQ(FindSteamFolder(), c.found.empty() ? L"" : (home_.path() / c.found).wstring())
        << c.found;
  }
}

TEST_F(FakeSteam, TheShortcutTargetsTheInstalledLauncherElseTheGame) {
  struct Case {
    std::vector<std::string> files;
    std::string target;  // empty: not installed
  } cases[] = {
      {{"launcher.exe", "vantrel.exe"}, "launcher.exe"},
      {{"vantrel.exe"}, "vantrel.exe"},
      {{}, ""},
  };
  InstallSteam(true);
  {
    // A folder name is the user's text: it reaches the console as one line.
    test::TempFolder parent;
    const fs::path odd = parent.path() / "line\nbreak";
    fs::create_directories(odd);
    EXPECT_EQ(AddToSteam(odd.wstring(), stop_, watch_),
              "The game is not installed in " + parent.path().string() + "/line\\nbreak.");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    fs::remove_all(steam_ / "userdata");
    fs::create_directories(Account("1001") / "config");
    test::TempFolder install;
    for (const auto& file : c.files) test::WriteText(install.path() / file, "program");
    const std::string message = AddToSteam(install.wide(), stop_, watch_);
    if (c.target.empty()) {
      EXPECT_EQ(message, "The game is not installed in " + install.path().string() + ".");
      EXPECT_FALSE(fs::exists(ShortcutsOf("1001")));
      continue;
    }
    EXPECT_EQ(message, kAdded);
    const std::string exe = (install.path() / c.target).string();
    EXPECT_EQ(test::ReadText(ShortcutsOf("1001")),
              ShortcutsFile(ShortcutEntry("0", ShortcutAppId("\"" + exe + "\"", kSteamAppName),
                                          kSteamAppName, exe, install.path().string(), exe)));
  }
}

// The launcher's side: one command at a time, a notice at once and the message later.
TEST_F(FakeSteam, StartRunsOneCommandAtATimeAndLeavesOneMessage) {
  InstallSteam(true);
  fs::create_directories(Account("1001") / "config");
  test::TempFolder install;
  test::WriteText(install.path() / "vantrel.exe", "program");
  std::vector<std::pair<std::string, bool>> notices;
  const SteamNotice notice = [&](const std::string& text, bool warn) {
    notices.emplace_back(text, warn);
  };
  ASSERT_FALSE(command_.SteamBusy);
  TakeSteamResult(command_);

  StartAddToSteam(command_, L"", notice, watch_);
  EXPECT_FALSE(command_.SteamBusy);
  command_.SteamBusy = true;  // a command already running
  StartAddToSteam(command_, install.wide(), notice, watch_);
  command_.SteamBusy = false;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], std::make_pair(std::string("Install the game first, then add it to Steam."), true));
  EXPECT_EQ(TakeSteamResult(command_), "");

  for (int round = 0; round < 2; ++round) {
    StartAddToSteam(command_, install.wide(), notice, watch_);
    EXPECT_EQ(notices.back(),
              std::make_pair(std::string("Adding to Steam: Steam closes and reopens if it is running..."), false));
    ASSERT_TRUE(Eventually([this] { return !command_.SteamBusy; }));
    const std::string message = TakeSteamResult(command_);
    EXPECT_EQ(message, kAdded);  // the second round finds the game listed already
    EXPECT_TRUE(SteamResultIsSuccess(message));
    EXPECT_EQ(TakeSteamResult(command_), "");  // shown once
  }
  const std::string exe = (install.path() / "vantrel.exe").string();
  EXPECT_EQ(test::ReadText(ShortcutsOf("1001")),
            ShortcutsFile(ShortcutEntry("0", ShortcutAppId("\"" + exe + "\"", kSteamAppName),
                                        kSteamAppName, exe, install.path().string(), exe)));
  EXPECT_FALSE(SteamResultIsSuccess(kDidNotClose));
}

}  // namespace
}  // namespace core
