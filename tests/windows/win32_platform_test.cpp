// The Windows backend of the platform layer, under Wine: what the program's operations rely on
// from each header, with Windows' own answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/sha256.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "scratch.h"
#include "support/file_lock_cases.h"
#include "support/file_stamp_cases.h"
#include "support/planted_names.h"

namespace {

using test::Scratch;

TEST(FileLock, TheSharedCases) {
  Scratch folder;
  test::CheckFileLockCases(folder.path());
}

TEST(FileStamp, TheSharedCases) {
  Scratch folder;
  test::CheckFileStampCases(folder.path());
}

// Each test calls the platform layer and compares its answers with fixed values, and none uses
// another's results. The file and profile tests each make a Scratch folder and name entries in it
// with dir / name. They read contents back through ReadAll, which records a failed read as a test
// failure and still returns the string, so the comparison after it runs too. ASSERT_ guards steps
// that later lines build on and ends the test at once; EXPECT_ lets it go on to the next check.
std::string ReadAll(const std::wstring& path) {
  std::string data;
  EXPECT_TRUE(platform::ReadWholeFile(path, data));
  return data;
}

TEST(Win32Text, Utf16SurrogatePairsAndInvalidInput) {
  struct Case { std::wstring wide; std::string utf8; };
  const std::vector<Case> cases = {
      {L"plain", "plain"},
      {L"Halcrest \u00e9\u00e8", "Halcrest \xc3\xa9\xc3\xa8"},
      {L"\U0001F680", "\xf0\x9f\x9a\x80"},  // one code point, two UTF-16 units
  };
  // Each pair is checked in both directions, so the table can hold only text that survives the
  // round trip. Ill-formed input does not, and is checked after the loop.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(platform::Utf8ToWide(c.utf8), c.wide);
  }
  // A lone high surrogate stands for no character, so it becomes U+FFFD, which is EF BF BD in
  // UTF-8.
  EXPECT_EQ(platform::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
  // The byte FF never occurs in UTF-8. The valid "a" before it is kept and the bad byte alone is
  // replaced; the conversion as a whole does not fail.
  EXPECT_EQ(platform::Utf8ToWide("a\xff"), L"a\uFFFD");
}

TEST(Win32Paths, VolumeRootsAndParents) {
  EXPECT_TRUE(platform::IsVolumeRoot(L"C:\\"));
  EXPECT_TRUE(platform::IsVolumeRoot(L"C:"));
  EXPECT_FALSE(platform::IsVolumeRoot(L"C:\\Games"));
  // The root keeps its backslash as a parent, because Windows takes a bare "C:" as the current
  // folder of that drive.
  EXPECT_EQ(platform::ParentPath(L"C:\\Games"), L"C:\\");
  EXPECT_EQ(platform::NativePath(L"/game/default.img"), L"\\game\\default.img");
}

// A path as players and scripts write it on Windows, with either slash: its root is a root, its
// folder part its folder, and it is never read from the working folder.
TEST(Win32Paths, EitherSlashSeparates) {
  struct Case {
    std::wstring path;
    bool absolute;
    std::wstring parent;
    std::wstring fromWorkFolder;  // AbsoluteFrom(L"C:\\work", path)
  };
  const std::vector<Case> cases = {
      {L"D:\\Games\\Vantrel", true, L"D:\\Games", L"D:\\Games\\Vantrel"},
      {L"D:/Games/Vantrel", true, L"D:/Games", L"D:/Games/Vantrel"},
      {L"Z:/discs/disc1.iso", true, L"Z:/discs", L"Z:/discs/disc1.iso"},
      {L"D:/Games\\Vantrel", true, L"D:/Games", L"D:/Games\\Vantrel"},
      {L"D:\\Games/Vantrel", true, L"D:\\Games", L"D:\\Games/Vantrel"},
      {L"D:/Vantrel", true, L"D:/", L"D:/Vantrel"},  // the root keeps its own slash
      {L"D:/", true, L"", L"D:/"},
      {L"//server/share/Vantrel", true, L"//server/share", L"//server/share/Vantrel"},
      {L"/Games/Vantrel", true, L"/Games", L"/Games/Vantrel"},  // the working drive's root
      {L"Games/Vantrel", false, L"Games", L"C:\\work\\Games/Vantrel"},
      {L"./Games/Vantrel", false, L"./Games", L"C:\\work\\Games/Vantrel"},
  };
  for (const auto& c : cases) {
    const std::string name = platform::WideToUtf8(c.path);
    EXPECT_EQ(platform::IsAbsolutePath(c.path), c.absolute) << name;
    EXPECT_EQ(platform::ParentPath(c.path), c.parent) << name;
    EXPECT_EQ(platform::AbsoluteFrom(L"C:\\work", c.path), c.fromWorkFolder) << name;
  }
  // A folder that ends in either slash takes the name without a second separator.
  EXPECT_EQ(platform::JoinPath(L"D:/", L"Vantrel"), L"D:/Vantrel");
  EXPECT_EQ(platform::JoinPath(L"D:/Games/", L"Vantrel"), L"D:/Games/Vantrel");
  EXPECT_EQ(platform::JoinPath(L"D:/Games", L"Vantrel"), L"D:/Games\\Vantrel");
}

// Folders written with forward slashes are made level by level, as with backslashes.
TEST(Win32Files, CreatesAFolderChainWrittenWithForwardSlashes) {
  Scratch dir;
  std::wstring chain = dir.path();
  for (wchar_t& unit : chain) {
    if (unit == L'\\') unit = L'/';
  }
  chain += L"/Games/Vantrel Recomp";
  std::vector<std::wstring> created;
  ASSERT_TRUE(platform::CreateDirs(chain, &created));
  EXPECT_TRUE(platform::IsDirectory(dir / L"Games\\Vantrel Recomp"));
  EXPECT_EQ(created.size(), 2u);
}

TEST(Win32Files, WritesReadsAndReplacesDurably) {
  Scratch dir;
  ASSERT_TRUE(platform::WriteFileAtomic(dir / L"a.txt", "first"));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / L"a.txt", "second"));
  EXPECT_EQ(ReadAll(dir / L"a.txt"), "second");
  ASSERT_TRUE(platform::WriteFileAtomic(dir / L"b.txt", "moved"));
  // The target name is already taken, so this covers replacing a file as well as moving one.
  ASSERT_TRUE(platform::MoveReplace(dir / L"b.txt", dir / L"a.txt"));
  EXPECT_EQ(ReadAll(dir / L"a.txt"), "moved");
  EXPECT_FALSE(platform::PathExists(dir / L"b.txt"));
  uint64_t size = 0;
  ASSERT_TRUE(platform::FileSize(dir / L"a.txt", size));
  EXPECT_EQ(size, 5u);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDir(dir.path(), entries));
  // A single entry also shows that the atomic writes left no temporary file behind and that "."
  // and ".." are not listed.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, L"a.txt");
  EXPECT_TRUE(entries[0].isRegular);
}

// The Linux path Wine keeps a Windows path at; empty on Windows itself.
std::string UnixPathOf(const std::wstring& path) {
  using Convert = char* (*)(const wchar_t*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
  char* unix = convert != nullptr ? convert(path.c_str()) : nullptr;
  if (unix == nullptr) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Under Wine, runs a Linux shell command with args as $1, $2, ... and waits (at most 5 s) until
// it has ended well. Wine starts a Linux program without a process to wait on, so the command
// leaves a mark file beside the first argument once it is done.
bool RunLinuxShell(const std::wstring& command, const std::vector<std::wstring>& args) {
  std::vector<std::wstring> argv{L"/bin/sh", L"-c", command + L" && : > \"$1.done\"", L"sh"};
  for (const std::wstring& arg : args) {
    const std::string unixPath = UnixPathOf(arg);
    if (unixPath.empty()) return false;
    argv.push_back(platform::Utf8ToWide(unixPath));
  }
  platform::Process shell;
  std::string error;
  if (!platform::Spawn(argv, {}, shell, error)) return false;
  const std::wstring mark = args.front() + L".done";
  for (int wait = 0; wait < 500 && !platform::PathExists(mark); ++wait) Sleep(10);
  return platform::RemoveFile(mark);
}

// A symbolic link at name to target. Under Wine it is made as a Linux one: Wine's own links show
// no reparse point, so the test could not tell one it made from none. On Windows, where this user
// may make one.
bool MadeLink(const std::wstring& name, const std::wstring& target) {
  if (!UnixPathOf(name).empty()) return RunLinuxShell(L"ln -s \"$2\" \"$1\"", {name, target});
  return CreateSymbolicLinkW(name.c_str(), target.c_str(), 0) &&
         platform::KindOf(name, false) == platform::FileKind::Link;
}

// Removes a link, one that leads round in a circle too, which Wine can neither list nor delete.
bool RemoveLink(const std::wstring& name) {
  if (!UnixPathOf(name).empty()) return RunLinuxShell(L"rm \"$1\"", {name});
  return platform::RemoveFile(name);
}

// What is already under a name the copy could be given is never opened, truncated or written
// through: here a symbolic link to a file of the writer's. A taken name is passed over; with every
// name taken the write fails and touches nothing.
TEST(Win32Files, AtomicWritesNeverTouchWhatIsPlantedUnderTheCopysName) {
  for (const test::PlantedNameCase& c : test::PlantedNameCases()) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    ASSERT_TRUE(platform::WriteFileAtomic(dir / L"victim", "precious"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / L"settings.ini", "old"));
    std::vector<std::wstring> planted;
    for (size_t i = 0; i < c.planted; ++i) {
      const std::wstring name = dir / (L"settings.ini.tmp" + c.suffixes[i]);
      ASSERT_TRUE(MadeLink(name, dir / L"victim"));
      planted.push_back(name);
    }
    std::string error;
    {
      test::KnownSuffixes known(c.suffixes);
      EXPECT_EQ(platform::WriteFileAtomic(dir / L"settings.ini", "new", error), c.written) << error;
    }
    EXPECT_EQ(ReadAll(dir / L"victim"), "precious");
    EXPECT_EQ(ReadAll(dir / L"settings.ini"), c.written ? "new" : "old");
    for (const std::wstring& name : planted) EXPECT_EQ(ReadAll(name), "precious");
    if (!c.written) {
      EXPECT_EQ(error, "cannot write the file");
    }
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDir(dir.path(), entries));
    EXPECT_EQ(entries.size(), planted.size() + 2);  // no copy of ours left behind
    for (const std::wstring& name : planted) EXPECT_TRUE(RemoveLink(name));
  }
}

// A link that leads back to itself names no file: refused as unreadable, never replaced.
TEST(Win32Files, AtomicWritesRefuseALinkLoop) {
  Scratch dir;
  if (!MadeLink(dir / L"a.ini", dir / L"b.ini") || !MadeLink(dir / L"b.ini", dir / L"a.ini")) {
    GTEST_SKIP() << "this user may not make symbolic links";
  }
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomic(dir / L"a.ini", "new", error));
  EXPECT_EQ(error, "the file cannot be read");
  EXPECT_NE(platform::KindOf(dir / L"a.ini", false), platform::FileKind::Regular);
  std::string data;
  EXPECT_FALSE(platform::ReadWholeFile(dir / L"a.ini", data));
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDir(dir.path(), entries));
  for (const auto& entry : entries) EXPECT_EQ(entry.name.find(L".tmp"), std::wstring::npos);
  EXPECT_TRUE(RemoveLink(dir / L"a.ini"));
  EXPECT_TRUE(RemoveLink(dir / L"b.ini"));
}

TEST(Win32Files, SequentialWritesAfterPositionalOnesAppendAtTheirOwnPlace) {
  // Positional writes move the system's file pointer; the appending position must not follow.
  Scratch dir;
  platform::File file;
  ASSERT_TRUE(file.Create(dir / L"f.bin"));
  ASSERT_TRUE(file.Write("abc", 3));
  ASSERT_TRUE(file.WriteAt(10, "Z", 1));
  // These bytes belong at offset 3, right after "abc". Taken from the system's pointer, which
  // stands at 11 after the "Z", they would land at 11 and 12 and make the file 13 bytes long.
  ASSERT_TRUE(file.Write("de", 2));
  ASSERT_TRUE(file.Close());
  const std::string data = ReadAll(dir / L"f.bin");
  ASSERT_EQ(data.size(), 11u);
  EXPECT_EQ(data.substr(0, 5), "abcde");
  EXPECT_EQ(data[10], 'Z');
}

TEST(Win32Files, CreatingMissingFoldersRecordsEachOne) {
  Scratch dir;
  std::vector<std::wstring> created;
  ASSERT_TRUE(platform::CreateDirs(dir / L"x\\y\\z", &created));
  // The order is part of the contract: outermost first, so walking the list backwards reaches each
  // folder before its parent.
  EXPECT_EQ(created, (std::vector<std::wstring>{dir / L"x", dir / L"x\\y", dir / L"x\\y\\z"}));
  EXPECT_TRUE(platform::IsSameFile(dir / L"x\\y", dir / L"X\\Y"));
}

TEST(Win32Files, AFailedCopyKeepsTheTarget) {
  Scratch dir;
  ASSERT_TRUE(platform::WriteFileAtomic(dir / L"target", "kept"));
  // The source is missing, so the call must fail, and it must do so without first emptying the
  // target.
  EXPECT_FALSE(platform::CopyFileReplace(dir / L"missing", dir / L"target"));
  EXPECT_EQ(ReadAll(dir / L"target"), "kept");
}

TEST(Win32KeyStore, ValuesRoundTripThroughTheRegistry) {
  // The process id keeps two runs at the same time from writing to or deleting each other's key.
  const std::wstring key = L"Software\\VantrelRecompTest" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = L"C:\\Users\\ana\\Games\\Vantrel \u00e9";
  ASSERT_TRUE(platform::KeyStoreWrite(key, L"InstallLocation", folder));
  std::wstring read;
  ASSERT_TRUE(platform::KeyStoreRead(key, L"InstallLocation", read));
  EXPECT_EQ(read, folder);
  // The key exists by now but this value does not, and that counts as a failed read, not as an
  // empty string.
  EXPECT_FALSE(platform::KeyStoreRead(key, L"Version", read));
  // A value longer than the reader's 520-unit buffer is refused, not cut.
  ASSERT_TRUE(platform::KeyStoreWrite(key, L"Long", std::wstring(600, L'x')));
  EXPECT_FALSE(platform::KeyStoreRead(key, L"Long", read));
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(Win32Profile, ReadsAndWritesOneValueAtATime) {
  Scratch dir;
  const std::wstring path = dir / L"settings.ini";
  EXPECT_EQ(platform::IniFileGetString(path, "Display", "Mode", "windowed"), "windowed");
  EXPECT_FALSE(platform::PathExists(path)) << "a read never creates the file";
  ASSERT_TRUE(platform::IniFileSetString(path, "Display", "Mode", "borderless"));
  ASSERT_TRUE(platform::IniFileSetString(path, "Launcher", "SkipLauncher", "1"));
  // Section and key names match whatever their case, so this finds the value written as "Display"
  // and "Mode".
  EXPECT_EQ(platform::IniFileGetString(path, "display", "MODE", "windowed"), "borderless");
  EXPECT_EQ(platform::IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 1);
  EXPECT_EQ(platform::IniFileGetInt(path, "Launcher", "Absent", 7), 7);
  // Passing no value removes the key. The next read uses a default of its own, "gone", so that a
  // leftover "borderless" cannot pass for it.
  ASSERT_TRUE(platform::IniFileSetString(path, "Display", "Mode", std::nullopt));
  EXPECT_EQ(platform::IniFileGetString(path, "Display", "Mode", "gone"), "gone");
  // A value takes one line of the file, so text with a line break in it is refused.
  EXPECT_FALSE(platform::IniFileSetString(path, "Display", "Mode", "two\nlines"));
}

TEST(Win32Profile, ValuesAreCutAt511Characters) {
  Scratch dir;
  const std::wstring path = dir / L"long.ini";
  ASSERT_TRUE(platform::IniFileSetString(path, "S", "K", std::string(600, 'v')));
  // The write of 600 characters reports success and the read still yields 511: a long value is
  // shortened without an error, unlike in the key store, where reading one fails.
  EXPECT_EQ(platform::IniFileGetString(path, "S", "K", ""), std::string(511, 'v'));
}

TEST(Win32Sha256, KnownDigests) {
  struct Case { std::string input; std::string hex; };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    platform::Sha256 hash;
    ASSERT_TRUE(hash.Ok());
    hash.Update(c.input.data(), c.input.size());
    std::string hex;
    // Two hex digits and the ending null that snprintf adds.
    char pair[3];
    for (const uint8_t byte : hash.Finish()) {
      snprintf(pair, sizeof pair, "%02x", byte);
      hex += pair;
    }
    EXPECT_EQ(hex, c.hex) << c.input;
  }
}

TEST(Win32KnownFolders, EveryFolderIsAnAbsolutePath) {
  for (const auto id : {platform::KnownFolderId::LocalAppData, platform::KnownFolderId::Profile,
                        platform::KnownFolderId::Desktop, platform::KnownFolderId::Programs}) {
    const std::wstring folder = platform::KnownFolder(id);
    // This stops the test before substr, which throws when its start lies beyond the end, as 1
    // does for an empty string.
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder.substr(1, 2), L":\\") << platform::WideToUtf8(folder);
  }
  const std::wstring temp = platform::TempDir();
  // Calling back() on an empty string is undefined, so the test must end here if there is no
  // folder.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
}

TEST(Win32Process, ExitCodesAndCapturedOutput) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // The full path keeps the search path and the current folder from deciding which cmd.exe runs.
  const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
  platform::CapturedRun run;
  std::string error;
  // The redirection 1>&2 applies to the second echo alone, so each stream receives one word, and
  // "exit 3" gives a code that neither success nor a common failure would produce.
  ASSERT_TRUE(platform::RunCaptured({cmd, L"/c", L"echo out&& echo err 1>&2&& exit 3"}, {}, run,
                                    error))
      << error;
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("out"), std::string::npos);
  EXPECT_NE(run.err.find("err"), std::string::npos);
  platform::Process missing;
  // A program that does not exist makes Spawn itself fail; it is not reported later as an exit
  // code.
  EXPECT_FALSE(platform::Spawn({L"C:\\no\\such\\program.exe"}, {}, missing, error));
}

}  // namespace
