// The file and folder pickers: which picker program is used, what it is asked, how its answer is
// read, and a picker that runs while the caller goes on (stand-in pickers on PATH).
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/linux/picker_programs.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using pickers::Program;

// A stand-in picker: records its arguments one per line in args.txt beside it, waits, prints
// answer and ends with code.
void WritePicker(const fs::path& folder, const std::string& name, const std::string& answer,
                 int code, double seconds = 0) {
  // The answer is pasted between single quotes in the script, so it must not contain a single
  // quote itself. Backslashes and percent signs come out as given, because the answer is an
  // argument to the %s format and not the format.
  const fs::path script = folder / name;
  test::WriteText(script, "#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" > \"$(/usr/bin/dirname \"$0\")/args.txt\"\n"
                          "/bin/sleep " + std::to_string(seconds) + "\n"
                          "printf '%s' '" + answer + "'\n"
                          "exit " + std::to_string(code) + "\n");
  // Only a file that may be executed counts as a picker; the search test writes one without this
  // step to see it passed over.
  fs::permissions(script, fs::perms::owner_all);
}

// The title and the start path both contain blanks, so the expected lists also show that each
// travels as one argument, with no shell quoting added.
PathDialogRequest DiscRequest() {
  PathDialogRequest request;
  request.title = "DISC 1 // DISC IMAGE (.ISO)";
  request.initialPath = L"/media/discs/disc 1.iso";
  request.filters = {{"Xbox 360 disc image (*.iso)", "*.iso"}, {"All files", "*.*"}};
  return request;
}

// No start path and no filters are set, so the expected argument lists carry neither.
PathDialogRequest FolderRequest() {
  PathDialogRequest request;
  request.folder = true;
  request.title = "Install Vantrel Recomp in";
  return request;
}

TEST(PickerProgram, ZenityFirstThenKDialogThenNothing) {
  test::TempFolder both, kdeOnly, none, notRunnable;
  WritePicker(both.path(), "zenity", "", 0);
  WritePicker(both.path(), "kdialog", "", 0);
  WritePicker(kdeOnly.path(), "kdialog", "", 0);
  test::WriteText(notRunnable.path() / "zenity", "not a program");
  struct Case {
    std::string path;
    Program program;
    std::string found;
  };
  const Case cases[] = {
      {both.path().string(), Program::Zenity, (both.path() / "zenity").string()},
      // zenity anywhere on PATH wins over an earlier kdialog.
      {none.path().string() + ":" + kdeOnly.path().string() + ":" + both.path().string(),
       Program::Zenity, (both.path() / "zenity").string()},
      {notRunnable.path().string() + ":" + kdeOnly.path().string(), Program::KDialog,
       (kdeOnly.path() / "kdialog").string()},
      {none.path().string(), Program::NotFound, ""},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env({{"PATH", c.path}});
    // Starts empty, so the last case also checks that a failed search leaves no path behind.
    std::string found;
    EXPECT_EQ(pickers::FindPickerProgram(found), c.program) << c.path;
    EXPECT_EQ(found, c.found) << c.path;
  }
}

TEST(PickerProgram, IsAskedForTheRightKindOfPick) {
  // With kdialog the filter follows the start path by position, so a missing start cannot just be
  // left out: "." takes its place. A folder pick has no filter after it, and there the start is
  // simply omitted.
  PathDialogRequest noStart = DiscRequest();
  noStart.initialPath.clear();
  PathDialogRequest startedFolder = FolderRequest();
  startedFolder.initialPath = L"/home/me/Games";
  struct Case {
    const char* name;
    Program program;
    PathDialogRequest request;
    std::vector<std::string> args;
    // Rows that leave this at 0 expect no attach argument. With 4194311 zenity gets the single
    // argument --attach=4194311, while kdialog gets --attach and the number as two.
    std::uint64_t owner = 0;
  };
  // The two programs take filters differently. Zenity gets one argument per filter, label first,
  // with each letter spelled in both cases. Kdialog gets all filters in one argument, pattern
  // first, separated by newlines, and its pattern stays *.iso.
  const Case cases[] = {
      {"zenity, a disc", Program::Zenity, DiscRequest(),
       {"--file-selection", "--title=DISC 1 // DISC IMAGE (.ISO)",
        "--filename=/media/discs/disc 1.iso",
        // Windows matches patterns without regard to case; "*.*" is every file.
        "--file-filter=Xbox 360 disc image (*.iso) | *.[iI][sS][oO]", "--file-filter=All files | *"}},
      {"zenity, a folder", Program::Zenity, FolderRequest(),
       {"--file-selection", "--directory", "--title=Install Vantrel Recomp in"}},
      {"zenity, over the launcher", Program::Zenity, FolderRequest(),
       {"--file-selection", "--directory", "--title=Install Vantrel Recomp in", "--attach=4194311"},
       4194311},
      {"kdialog, a disc", Program::KDialog, DiscRequest(),
       {"--title", "DISC 1 // DISC IMAGE (.ISO)", "--getopenfilename", "/media/discs/disc 1.iso",
        "*.iso|Xbox 360 disc image (*.iso)\n*|All files"}},
      {"kdialog, a disc with no start", Program::KDialog, noStart,
       {"--title", "DISC 1 // DISC IMAGE (.ISO)", "--getopenfilename", ".",
        "*.iso|Xbox 360 disc image (*.iso)\n*|All files"}},
      {"kdialog, a folder", Program::KDialog, FolderRequest(),
       {"--title", "Install Vantrel Recomp in", "--getexistingdirectory"}},
      {"kdialog, a folder with a start", Program::KDialog, startedFolder,
       {"--title", "Install Vantrel Recomp in", "--getexistingdirectory", "/home/me/Games"}},
      {"kdialog, over the launcher", Program::KDialog, FolderRequest(),
       {"--title", "Install Vantrel Recomp in", "--attach", "4194311", "--getexistingdirectory"},
       4194311},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickers::PickerArguments(c.program, c.request, c.owner), c.args) << c.name;
  }
}

TEST(PickerProgram, AnswerIsTheOneLineItPrintedOnSuccess) {
  struct Case {
    std::string output;
    int exitCode;
    std::string path;
  };
  // Just the final newline is removed: a file name may end in a blank, so "trailing blank " keeps
  // its own. A nonzero exit code outweighs any printed path.
  const Case cases[] = {
      {"/media/disc1.iso\n", 0, "/media/disc1.iso"},
      {"/media/disc1.iso", 0, "/media/disc1.iso"},
      {"/media/trailing blank \n", 0, "/media/trailing blank "},
      {"\n", 0, ""},
      {"", 0, ""},
      {"/media/disc1.iso\n", 1, ""},   // cancelled
      {"/media/disc1.iso\n", -1, ""},  // failed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickers::ChosenPath(c.output, c.exitCode), c.path) << c.output << c.exitCode;
  }
}

// Polls until the picker has closed, as the frame loop does; the caller never waits on it.
PathDialog::Poll PollToEnd(PathDialog& dialog, std::wstring& path, int* openPolls = nullptr) {
  // The limit turns a picker that never closes into a failed expectation instead of a hung test
  // run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto started = std::chrono::steady_clock::now();
    const PathDialog::Poll poll = dialog.Check(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    if (poll != PathDialog::Poll::Open) return poll;
    if (openPolls != nullptr) ++*openPolls;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Reached only when time runs out; Open differs from the ending each caller expects, so the
  // timeout shows as a failure.
  return PathDialog::Poll::Open;
}

TEST(PathDialog, AnswersWhileTheCallerGoesOn) {
  test::TempFolder bin;
  // The half second keeps the picker open over several 10 ms polls. The bytes C3 A9 are one
  // accented letter in UTF-8, which must arrive as one wide character.
  WritePicker(bin.path(), "zenity", "/media/Vantrel \xC3\xA9/disc1.iso\n", 0, 0.5);
  test::ScopedEnv env({{"PATH", bin.path().string()}});
  PathDialog dialog;
  ASSERT_TRUE(dialog.Start(DiscRequest()));
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_FALSE(dialog.Start(DiscRequest())) << "one picker at a time";
  std::wstring path;
  int openPolls = 0;
  EXPECT_EQ(PollToEnd(dialog, path, &openPolls), PathDialog::Poll::Chosen);
  // At least one poll must have found the picker still running, which shows that Start and Check
  // returned before the answer existed.
  EXPECT_GT(openPolls, 0);
  EXPECT_EQ(path, Utf8ToWide("/media/Vantrel \xC3\xA9/disc1.iso"));
  EXPECT_FALSE(dialog.IsOpen());
  // An answer is handed out once; the next Check finds nothing in progress.
  EXPECT_EQ(dialog.Check(path), PathDialog::Poll::Idle);
  EXPECT_EQ(test::ReadText(bin.path() / "args.txt"),
            "--file-selection\n--title=DISC 1 // DISC IMAGE (.ISO)\n"
            "--filename=/media/discs/disc 1.iso\n"
            "--file-filter=Xbox 360 disc image (*.iso) | *.[iI][sS][oO]\n"
            "--file-filter=All files | *\n");
}

TEST(PathDialog, CancelOrNoPickerLeavesNothingChosen) {
  test::TempFolder cancelling, empty;
  WritePicker(cancelling.path(), "kdialog", "", 1);
  {
    test::ScopedEnv env({{"PATH", cancelling.path().string()}});
    PathDialog dialog;
    ASSERT_TRUE(dialog.Start(FolderRequest()));
    // A sentinel value: a dismissed picker must leave the caller's path as it was, not clear it.
    std::wstring path = L"unchanged";
    EXPECT_EQ(PollToEnd(dialog, path), PathDialog::Poll::Dismissed);
    EXPECT_EQ(path, L"unchanged");
    EXPECT_EQ(test::ReadText(cancelling.path() / "args.txt"),
              "--title\nInstall Vantrel Recomp in\n--getexistingdirectory\n");
  }
  // With no picker program on PATH, Start itself reports the failure, so there is nothing to poll.
  test::ScopedEnv env({{"PATH", empty.path().string()}});
  PathDialog dialog;
  EXPECT_FALSE(dialog.Start(FolderRequest()));
  EXPECT_FALSE(dialog.IsOpen());
}

TEST(PathDialog, APickerStillOpenGoesWithItsOwner) {
  test::TempFolder bin;
  // exec makes the sleep take over the shell's process, so ending the picker ends the sleep too
  // and leaves no child running.
  test::WriteText(bin.path() / "zenity", "#!/bin/sh\nexec /bin/sleep 30\n");
  fs::permissions(bin.path() / "zenity", fs::perms::owner_all);
  test::ScopedEnv env({{"PATH", bin.path().string()}});
  const auto started = std::chrono::steady_clock::now();
  {
    // The inner scope destroys the dialog before the time is taken, so the measurement includes
    // its destructor.
    PathDialog dialog;
    ASSERT_TRUE(dialog.Start(FolderRequest()));
    std::wstring path;
    EXPECT_EQ(dialog.Check(path), PathDialog::Poll::Open);
  }
  // A destructor that waited for the picker to finish would take about 30 seconds and miss this
  // limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace platform
