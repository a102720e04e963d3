#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"
#include "support/file_stamp_cases.h"
#include "support/planted_names.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

// PathExists accepts files and folders alike, while an empty path counts as missing rather than as
// the current folder.
TEST(Files, ExistenceAndKinds) {
  test::TempFolder root;
  test::WriteText(root.path() / "f", "abc");
  EXPECT_TRUE(PathExists(root / "f"));
  EXPECT_TRUE(PathExists(root.wide()));
  EXPECT_FALSE(PathExists(root / "missing"));
  EXPECT_FALSE(PathExists(L""));
  EXPECT_TRUE(IsRegularFile(root / "f"));
  EXPECT_FALSE(IsDirectory(root / "f"));
  EXPECT_TRUE(IsDirectory(root.wide()));
  uint64_t size = 0;
  EXPECT_TRUE(FileSize(root / "f", size));
  EXPECT_EQ(size, 3u);
}

TEST(FileStamp, TheSharedCases) {
  test::TempFolder root;
  test::CheckFileStampCases(root.wide());
}

// CreateDir makes one level only, so a missing parent is a failure. Telling Created from
// AlreadyExisted lets a caller know which folders are its own to remove.
TEST(Files, CreateDirTellsCreatedFromExisting) {
  test::TempFolder root;
  EXPECT_EQ(CreateDir(root / "d"), DirCreate::Created);
  EXPECT_EQ(CreateDir(root / "d"), DirCreate::AlreadyExisted);
  EXPECT_EQ(CreateDir(root / "no/parent"), DirCreate::Failed);
  test::WriteText(root.path() / "d" / "x", "");
  EXPECT_FALSE(RemoveDir(root / "d"));  // not empty
  EXPECT_TRUE(RemoveFile(root / "d/x"));
  EXPECT_TRUE(RemoveDir(root / "d"));
}

TEST(Files, WriteAtomicReplacesAndLeavesNoTemporary) {
  test::TempFolder root;
  EXPECT_TRUE(WriteFileAtomic(root / "a.ini", "one"));
  EXPECT_TRUE(WriteFileAtomic(root / "a.ini", "two"));
  EXPECT_EQ(test::ReadText(root.path() / "a.ini"), "two");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDir(root.wide(), entries));
  // A single entry after two writes shows that neither left its temporary file in the folder.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, L"a.ini");
  EXPECT_FALSE(WriteFileAtomic(root / "missing/a.ini", "x"));  // never creates the folder
}

// Follows links, so for a link this gives the mode of the file it leads to.
std::filesystem::perms PermissionsOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions();
}

// Settings files, the key store and Steam's shortcuts are other people's files as much as ours:
// a replacement keeps what the file was, and a read-only one is not replaced at all.
TEST(Files, WriteAtomicKeepsTheFilesPermissionsAndRefusesReadOnly) {
  namespace fs = std::filesystem;
  test::TempFolder root;
  // A newly made file gets one default mode, so three different modes cannot all come out right
  // unless the old mode is carried over.
  for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    test::WriteText(root.path() / "kept.ini", "old");
    fs::permissions(root.path() / "kept.ini", mode);
    std::string error;
    EXPECT_TRUE(WriteFileAtomic(root / "kept.ini", "new", error)) << error;
    EXPECT_EQ(PermissionsOf(root.path() / "kept.ini"), mode);
    EXPECT_EQ(test::ReadText(root.path() / "kept.ini"), "new");
  }

  test::WriteText(root.path() / "locked.ini", "old");
  // Renaming over a file needs write permission on its folder, not on the file, so a read-only
  // file has to be refused deliberately.
  fs::permissions(root.path() / "locked.ini", fs::perms(0444));
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(root / "locked.ini", "new", error));
  EXPECT_EQ(error, "the file is read-only");
  EXPECT_EQ(test::ReadText(root.path() / "locked.ini"), "old");

  fs::create_directories(root.path() / "shut");
  test::WriteText(root.path() / "shut" / "a.ini", "old");
  // Without write permission on the folder no temporary file can be made beside a.ini, and the
  // error must name the folder rather than the file.
  fs::permissions(root.path() / "shut", fs::perms(0555));
  EXPECT_FALSE(WriteFileAtomic(root / "shut/a.ini", "new", error));
  EXPECT_EQ(error, "its folder is read-only");
  // Write permission is given back so that the temporary folder can be emptied afterwards.
  fs::permissions(root.path() / "shut", fs::perms(0755));
  EXPECT_EQ(test::ReadText(root.path() / "shut" / "a.ini"), "old");

  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDir(root.wide(), entries));
  // The three are kept.ini, locked.ini and the folder shut.
  EXPECT_EQ(entries.size(), 3u);  // no temporary left behind
}

// A settings file that is a link to one kept elsewhere stays a link; the file it names changes.
TEST(Files, WriteAtomicWritesThroughALink) {
  namespace fs = std::filesystem;
  test::TempFolder root;
  test::WriteText(root.path() / "dotfiles" / "settings.ini", "old");
  fs::permissions(root.path() / "dotfiles" / "settings.ini", fs::perms(0600));
  fs::create_directories(root.path() / "data");
  // A relative link is resolved from the folder that holds it: data/../dotfiles/settings.ini, not
  // from the current directory.
  fs::create_symlink("../dotfiles/settings.ini", root.path() / "data" / "settings.ini");
  // This link leads to another link, so writing to chain.ini has to follow two steps before it
  // reaches the real file. Stopping after the first would replace data/settings.ini with a plain
  // file.
  fs::create_symlink(root.path() / "data" / "settings.ini", root.path() / "chain.ini");
  fs::create_symlink("../dotfiles/later.ini", root.path() / "data" / "later.ini");  // dangling

  std::string error;
  EXPECT_TRUE(WriteFileAtomic(root / "chain.ini", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(root.path() / "chain.ini"));
  EXPECT_TRUE(fs::is_symlink(root.path() / "data" / "settings.ini"));
  EXPECT_EQ(test::ReadText(root.path() / "dotfiles" / "settings.ini"), "new");
  EXPECT_EQ(PermissionsOf(root.path() / "dotfiles" / "settings.ini"), fs::perms(0600));

  // The link's target does not exist yet, but its folder does, so the write creates
  // dotfiles/later.ini and leaves the link in place.
  EXPECT_TRUE(WriteFileAtomic(root / "data/later.ini", "first", error)) << error;
  EXPECT_TRUE(fs::is_symlink(root.path() / "data" / "later.ini"));
  EXPECT_EQ(test::ReadText(root.path() / "dotfiles" / "later.ini"), "first");
}

// An administrator who edits another user's file gives the replacement back to that user.
TEST(Files, WriteAtomicKeepsTheOwnerWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only an administrator may give a file to another user";
  test::TempFolder root;
  test::WriteText(root.path() / "theirs.ini", "old");
  const std::string path = (root.path() / "theirs.ini").string();
  // The numbers need not belong to real accounts, as chown takes plain ids. A replacement made by
  // this process would otherwise belong to the administrator.
  ASSERT_EQ(chown(path.c_str(), 4242, 4343), 0);
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(root / "theirs.ini", "new", error)) << error;
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4343u);
}

// Someone who may write in the folder plants links under the names the copy could be given: to a
// file of the writer's (the write would land there and give it the settings file's mode), and to
// a missing file (the write would create it). Neither is ever followed: a taken name is passed
// over, and when every name is taken the write fails and touches nothing.
TEST(Files, WriteAtomicNeverFollowsALinkPlantedUnderItsCopysName) {
  namespace fs = std::filesystem;
  for (const test::PlantedNameCase& c : test::PlantedNameCases()) {
    SCOPED_TRACE(c.what);
    test::TempFolder root;
    test::WriteText(root.path() / "victim", "precious");
    fs::permissions(root.path() / "victim", fs::perms(0644));
    test::WriteText(root.path() / "shared" / "settings.ini", "old");
    fs::permissions(root.path() / "shared" / "settings.ini", fs::perms(0600));
    std::vector<fs::path> links;
    for (size_t i = 0; i < c.planted; ++i) {
      const fs::path link =
          root.path() / "shared" / ("settings.ini.tmp" + platform::WideToUtf8(c.suffixes[i]));
      fs::create_symlink(i % 2 == 0 ? root.path() / "victim" : root.path() / "created", link);
      links.push_back(link);
    }
    std::string error;
    {
      test::KnownSuffixes known(c.suffixes);
      EXPECT_EQ(WriteFileAtomic(root / "shared/settings.ini", "new", error), c.written) << error;
    }
    EXPECT_EQ(test::ReadText(root.path() / "victim"), "precious");
    EXPECT_EQ(PermissionsOf(root.path() / "victim"), fs::perms(0644));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() / "created")));
    for (const fs::path& link : links) EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_FALSE(fs::is_symlink(root.path() / "shared" / "settings.ini"));
    EXPECT_EQ(test::ReadText(root.path() / "shared" / "settings.ini"), c.written ? "new" : "old");
    EXPECT_EQ(PermissionsOf(root.path() / "shared" / "settings.ini"), fs::perms(0600));
    if (!c.written) {
      EXPECT_EQ(error, "cannot write the file");
    }
    const auto names = fs::directory_iterator(root.path() / "shared");
    EXPECT_EQ(std::distance(fs::begin(names), fs::end(names)),
              static_cast<std::ptrdiff_t>(links.size() + 1));  // no copy of ours left behind
  }
}

// A link that leads back to itself names no file: it is refused as one that cannot be read, and
// neither link is replaced by a plain file.
TEST(Files, WriteAtomicRefusesALinkLoop) {
  namespace fs = std::filesystem;
  test::TempFolder root;
  fs::create_symlink("b.ini", root.path() / "a.ini");
  fs::create_symlink("a.ini", root.path() / "b.ini");
  fs::create_symlink("self.ini", root.path() / "self.ini");
  for (const char* name : {"a.ini", "self.ini"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(root / name, "new", error));
    EXPECT_EQ(error, "the file cannot be read");
  }
  EXPECT_TRUE(fs::is_symlink(root.path() / "a.ini"));
  EXPECT_TRUE(fs::is_symlink(root.path() / "b.ini"));
  EXPECT_TRUE(fs::is_symlink(root.path() / "self.ini"));
  const auto names = fs::directory_iterator(root.path());
  EXPECT_EQ(std::distance(fs::begin(names), fs::end(names)), 3);  // no copy left behind
}

TEST(Files, CreateDirsMakesEveryMissingLevel) {
  test::TempFolder root;
  // The doubled slash counts as one separator and adds no level.
  EXPECT_TRUE(CreateDirs(root / "a/b//c"));
  EXPECT_TRUE(IsDirectory(root / "a/b/c"));
  EXPECT_TRUE(CreateDirs(root / "a/b/c"));  // already there
  test::WriteText(root.path() / "file", "x");
  // A plain file in the way fails the call, both as a parent and as the last level.
  EXPECT_FALSE(CreateDirs(root / "file/d"));
  EXPECT_FALSE(CreateDirs(root / "file"));
}

// A folder listing hands out names that are not UTF-8 in a form that reaches the same file again.
TEST(Files, NamesThatAreNotUtf8ReachTheirFiles) {
  test::TempFolder root;
  // The bytes FC and FF do not form valid UTF-8 here, so an ordinary conversion to wide text would
  // lose them.
  const std::string name = "men\xFC \xFF.txt";
  test::WriteText(root.path() / name, "bytes");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDir(root.wide(), entries));
  ASSERT_EQ(entries.size(), 1u);
  // The wide name has to turn back into exactly the bytes on disk; the read and the move below
  // depend on that round trip.
  EXPECT_EQ(PathToUtf8(entries[0].name), name);
  const std::wstring path = JoinPath(root.wide(), entries[0].name);
  std::string content;
  EXPECT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "bytes");
  EXPECT_TRUE(MoveReplace(path, path + L".moved"));
  EXPECT_EQ(test::ReadText(root.path() / (name + ".moved")), "bytes");
}

TEST(Files, CreateDirsReportsTheFoldersItMadeOutermostFirst) {
  test::TempFolder root;
  ASSERT_TRUE(CreateDirs(root / "old"));
  std::vector<std::wstring> created;
  EXPECT_TRUE(CreateDirs(root / "old/x/y/z", &created));
  // The folder old was there before and is not reported. Walking the list backwards removes z,
  // then y, then x, which suits RemoveDir because it refuses a folder that is not empty.
  EXPECT_EQ(created, (std::vector<std::wstring>{root / "old/x", root / "old/x/y", root / "old/x/y/z"}));
  created.clear();
  EXPECT_TRUE(CreateDirs(root / "old/x/y", &created));
  EXPECT_TRUE(created.empty());  // nothing new: nothing to undo
}

TEST(Files, ListDirTellsLinksFromWhatTheyLeadTo) {
  test::TempFolder root;
  std::filesystem::create_directories(root.path() / "real");
  std::filesystem::create_directory_symlink(root.path() / "real", root.path() / "link");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDir(root.wide(), entries));
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& entry : entries) {
    // isDir is true for the link as well, because it leads to a folder. Code that walks a tree
    // must also look at isLink if it is to stay inside that tree.
    EXPECT_TRUE(entry.isDir);
    EXPECT_EQ(entry.isLink, entry.name == L"link");
  }
}

TEST(Files, PositionalReadsAndExactReads) {
  test::TempFolder root;
  test::WriteText(root.path() / "f", "0123456789");
  File file;
  ASSERT_TRUE(file.OpenRead(root / "f"));
  char buffer[4] = {};
  // Offset 6 plus 4 bytes ends exactly at the file's 10 bytes. From offset 8 the same read would
  // need 12, and ReadExactAt fails rather than giving a short result.
  EXPECT_TRUE(file.ReadExactAt(6, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_FALSE(file.ReadExactAt(8, buffer, 4));  // past the end
  // At the very end ReadAt returns 0, which means no bytes were left, not an error.
  EXPECT_EQ(file.ReadAt(10, buffer, 4), 0);
  EXPECT_FALSE(File().OpenRead(root.wide()));  // a folder is not a file
}

TEST(Files, FreeSpaceIsReported) {
  test::TempFolder root;
  uint64_t bytes = 0;
  EXPECT_TRUE(FreeSpace(root.wide(), bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_FALSE(FreeSpace(root / "missing", bytes));
}

TEST(Files, FreeSpaceLimitOnlyEverLowersTheAnswer) {
  test::TempFolder root;
  uint64_t real = 0;
  {
    // The limit is removed while the real figure is taken, so one set outside the test cannot
    // distort it.
    test::ScopedEnv none({{"VNR_FREE_SPACE_LIMIT", std::nullopt}});
    ASSERT_TRUE(FreeSpace(root.wide(), real));
  }
  // A valid limit gives the smaller of itself and the real figure, and "0" is valid while an empty
  // string is ignored. The first case needs a volume with at least 1048576 bytes free.
  struct Case {
    std::string limit;
    uint64_t expected;
  } cases[] = {
      {"1048576", 1048576},
      {"0", 0},
      {"99999999999999999999", real},      // out of range: ignored
      {"12abc", real},                      // not a number: ignored
      {"-5", real},
      {"", real},
      {std::to_string(real + (1ull << 40)), real},  // never more than the volume has
  };
  for (const auto& c : cases) {
    test::ScopedEnv env({{"VNR_FREE_SPACE_LIMIT", c.limit}});
    uint64_t bytes = 0;
    ASSERT_TRUE(FreeSpace(root.wide(), bytes));
    // The real figure moves as other programs write; a small drift is no fault.
    if (c.expected == real)
      EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(real), 512.0 * 1024 * 1024) << c.limit;
    else
      EXPECT_EQ(bytes, c.expected) << c.limit;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(Files, CopyRangeAppendsExactlyTheBytesAskedFor) {
  test::TempFolder root;
  test::WriteText(root.path() / "src", "0123456789");
  File source;
  File target;
  ASSERT_TRUE(source.OpenRead(root / "src", true));
  ASSERT_TRUE(target.Create(root / "dst"));
  char buffer[16];
  // Three bytes from offset 2 give "234", and one byte from offset 0 then adds "0", which makes
  // the "2340" checked at the end.
  EXPECT_TRUE(source.CopyRangeTo(2, 3, target, buffer));
  EXPECT_TRUE(source.CopyRangeTo(0, 1, target, buffer));
  EXPECT_FALSE(source.CopyRangeTo(8, 4, target, buffer));  // only 2 bytes are left there
  EXPECT_TRUE(target.Close());
  // Only the first four bytes are compared, since the failed copy may have written part of its
  // range after them.
  EXPECT_EQ(test::ReadText(root.path() / "dst").value_or("").substr(0, 4), "2340");
}

TEST(Files, ReadThroughTellsWhetherEveryByteCanBeRead) {
  test::TempFolder root;
  test::WriteText(root.path() / "src", "0123456789");
  File source;
  ASSERT_TRUE(source.OpenRead(root / "src", true));
  struct Case {
    uint64_t offset;
    size_t n;
    bool ok;
  };
  // The file has 10 bytes, so 9+1 still fits while 8+3 and 10+1 each need an eleventh. Reading
  // nothing succeeds.
  for (const Case& c : {Case{0, 10, true}, Case{3, 4, true}, Case{9, 1, true}, Case{0, 0, true},
                        Case{8, 3, false}, Case{10, 1, false}, Case{1000, 5, false}}) {
    char buffer[16];
    EXPECT_EQ(source.ReadThrough(c.offset, c.n, buffer), c.ok) << c.offset << "+" << c.n;
  }
}

TEST(Files, OnlyTheRootOrNothingIsAVolumeRoot) {
  EXPECT_TRUE(IsVolumeRoot(L"/"));
  // An empty path counts as a root too, so callers need no separate check for it.
  EXPECT_TRUE(IsVolumeRoot(L""));
  EXPECT_FALSE(IsVolumeRoot(L"/a"));
}

}  // namespace
}  // namespace platform
