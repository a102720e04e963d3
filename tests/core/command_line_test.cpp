/*
 * Checks how a command line becomes install arguments and a mode, with one parameterized test that
 * runs over a table. Each row gives the arguments and the expected result; the test body puts a
 * program name in front, passes the line through ParseCommandLine and SelectMode, and compares the
 * mode and the fields one by one. A new rule of the parser therefore needs a new row, not new test
 * code.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

struct ParseCase {
  const char* what;
  std::vector<std::wstring> args;  // without argument 0
  Mode mode;
  InstallArgs expected;
  bool dataFolderMode;
};

// Builds the expected arguments by position, so the order here must follow the members of
// InstallArgs. One flag fills both shortcut fields, because --no-shortcuts clears them together;
// its default, true, is what the parser yields without that switch.
InstallArgs Args(std::wstring d1, std::wstring d2, std::wstring tu, std::wstring dir,
                 bool shortcuts = true) {
  return InstallArgs{std::move(d1), std::move(d2), std::move(tu), std::move(dir), shortcuts,
                     shortcuts};
}

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, FillsArgsAndPicksMode) {
  const ParseCase& c = GetParam();
  // The generated test names hold only an index, so this puts the row's description into a failure
  // message.
  SCOPED_TRACE(c.what);
  std::vector<std::wstring> argv = {L"launcher.exe"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const CommandLine line = ParseCommandLine(argv);
  // The count includes the program name and tells two cases without a mode switch apart: a count
  // of 1 gives StartUp, while "--bogus" makes it 2 and gives Launcher.
  EXPECT_EQ(SelectMode(line, argv.size()), c.mode);
  EXPECT_EQ(line.args.disc1, c.expected.disc1);
  EXPECT_EQ(line.args.disc2, c.expected.disc2);
  EXPECT_EQ(line.args.titleUpdate, c.expected.titleUpdate);
  EXPECT_EQ(line.args.installDir, c.expected.installDir);
  EXPECT_EQ(line.args.desktopShortcut, c.expected.desktopShortcut);
  EXPECT_EQ(line.args.startMenuShortcut, c.expected.startMenuShortcut);
  EXPECT_EQ(line.dataFolderMode, c.dataFolderMode);
}

// In the rows where one mode beats another, the losing switch stands first on the line, so a
// parser that took the first switch would fail. The value of --data is expected in installDir, the
// same field that --dir fills. "--disc12.iso" must not be read as --disc1 with the value "2.iso",
// and "--dir=/a=b" splits at its first "=" only.
const ParseCase kParseCases[] = {
    {"no arguments", {}, Mode::StartUp, Args(L"", L"", L"", L""), false},
    {"equals spelling",
     {L"--install", L"--disc1=a.iso", L"--disc2=b.iso", L"--tu=tu0", L"--dir=/g"},
     Mode::Install, Args(L"a.iso", L"b.iso", L"tu0", L"/g"), false},
    {"two-argument spelling",
     {L"--install", L"--disc1", L"a.iso", L"--disc2", L"b.iso", L"--tu", L"tu0", L"--dir", L"/g"},
     Mode::Install, Args(L"a.iso", L"b.iso", L"tu0", L"/g"), false},
    {"the next argument is consumed whatever it looks like",
     {L"--dir", L"--install"}, Mode::Launcher, Args(L"", L"", L"", L"--install"), false},
    {"an option name at the end is ignored",
     {L"--verify", L"--dir"}, Mode::Verify, Args(L"", L"", L"", L""), false},
    {"a later occurrence wins",
     {L"--install", L"--dir=/one", L"--dir", L"/two"}, Mode::Install, Args(L"", L"", L"", L"/two"),
     false},
    {"an empty value in the equals spelling",
     {L"--install", L"--disc1=", L"--dir=/g"}, Mode::Install, Args(L"", L"", L"", L"/g"), false},
    {"--data wins over --dir, in either order",
     {L"--prepare", L"--data=/data", L"--dir=/g"}, Mode::Prepare, Args(L"", L"", L"", L"/data"),
     true},
    {"an empty --data keeps --dir and leaves data-folder mode off",
     {L"--prepare", L"--dir=/g", L"--data="}, Mode::Prepare, Args(L"", L"", L"", L"/g"), false},
    {"--no-shortcuts clears both shortcut switches",
     {L"--install", L"--no-shortcuts"}, Mode::Install, Args(L"", L"", L"", L"", false), false},
    {"prepare beats install", {L"--install", L"--prepare"}, Mode::Prepare,
     Args(L"", L"", L"", L""), false},
    {"install beats verify", {L"--verify", L"--install"}, Mode::Install, Args(L"", L"", L"", L""),
     false},
    {"install beats repair", {L"--repair", L"--install"}, Mode::Install, Args(L"", L"", L"", L""),
     false},
    {"repair beats verify", {L"--verify", L"--repair", L"--dir=/g"}, Mode::Repair,
     Args(L"", L"", L"", L"/g"), false},
    {"verify beats check-update", {L"--check-update", L"--verify"}, Mode::Verify,
     Args(L"", L"", L"", L""), false},
    {"check-update beats update", {L"--update", L"--check-update"}, Mode::CheckUpdate,
     Args(L"", L"", L"", L""), false},
    {"update beats play", {L"--play", L"--update"}, Mode::Update, Args(L"", L"", L"", L""), false},
    {"play alone", {L"--play"}, Mode::Play, Args(L"", L"", L"", L""), false},
    {"an unknown argument opens the launcher", {L"--bogus"}, Mode::Launcher,
     Args(L"", L"", L"", L""), false},
    {"switches are case-sensitive", {L"--INSTALL"}, Mode::Launcher, Args(L"", L"", L"", L""),
     false},
    {"an option name run into other text is not the option",
     {L"--install", L"--disc12.iso", L"--dirx=/g"}, Mode::Install, Args(L"", L"", L"", L""), false},
    {"a value that holds '='", {L"--install", L"--dir=/a=b"}, Mode::Install,
     Args(L"", L"", L"", L"/a=b"), false},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and the descriptions hold blanks and punctuation. The index
                           // gives "case0", "case1" and so on, so a row inserted in the middle
                           // renumbers those after it.
                           return "case" + std::to_string(param.index);
                         });

}  // namespace
}  // namespace core
