/*
 * Opens real folder trees through Disc and checks the entries it lists. A test builds its tree in
 * a temporary folder, calls Disc::Open, and then looks at the entry list, at Find or at the error
 * text. Paths are compared in the platform's own separator form, and they are relative to the
 * opened folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "sources/disc.h"
#include "support/temp_folder.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Sorts the paths because a directory walk has no promised order. Upper case sorts before lower
// case, so Media comes before default.xex and Intro.bik before deep.
std::vector<std::wstring> SortedPaths(const Disc& disc) {
  std::vector<std::wstring> paths;
  for (const Entry& entry : disc.entries) paths.push_back(entry.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FolderSource, ListsEveryRegularFileWithItsSize) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "default.xex", "xex!");
  test::WriteText(folder.path() / "Media" / "Intro.bik", std::string(3000, 'i'));
  test::WriteText(folder.path() / "Media" / "deep" / ".hidden", "");
  // Folders without files leave no trace in the entries, so this pair must not show up in the list
  // below.
  fs::create_directories(folder.path() / "Empty" / "Inside");

  Disc disc;
  std::string error;
  ASSERT_TRUE(disc.Open(folder.wide(), error)) << error;
  EXPECT_FALSE(disc.isImage);
  EXPECT_FALSE(disc.handle.IsOpen());
  EXPECT_EQ(disc.partitionBase, 0u);
  EXPECT_EQ(SortedPaths(disc),
            (std::vector<std::wstring>{platform::NativePath(L"Media/Intro.bik"),
                                       platform::NativePath(L"Media/deep/.hidden"),
                                       L"default.xex"}));
  // The lookup ignores case but the entry keeps the spelling found on disk.
  const Entry* intro = disc.Find(platform::NativePath(L"media/INTRO.BIK"));
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->size, 3000u);
  // Sector and partition base stay zero, since a file in a folder has no place inside an image.
  EXPECT_EQ(intro->sector, 0u);
  EXPECT_EQ(disc.Find(L"default.xex")->size, 4u);
}

TEST(FolderSource, EmptyOrUnreadableFoldersOpenWithNoEntries) {
  test::TempFolder folder;
  Disc empty;
  std::string error;
  EXPECT_TRUE(empty.Open(folder.wide(), error));
  EXPECT_TRUE(empty.entries.empty());

  Disc missing;
  EXPECT_FALSE(missing.Open(folder / "gone", error));
  EXPECT_EQ(error, "not found: " + (folder.path() / "gone").string());
}

TEST(FolderSource, ANameWithAControlCharacterRefusesTheFolder) {
  // A file system lets a name hold a line feed; shown on an output line, it would forge another.
  test::TempFolder folder;
  test::WriteText(folder.path() / "default.xex", "xex!");
  test::WriteText(folder.path() / "data" / "x\nInstalled to fake.", "forged");
  Disc disc;
  std::string error;
  EXPECT_FALSE(disc.Open(folder.wide(), error));
  // The message shows the line feed as a backslash and an n, so the error itself stays on one
  // line.
  EXPECT_EQ(error, "unsafe file name in " + folder.path().string() +
                       ": data/x\\nInstalled to fake.");
  // One bad name rejects the whole folder: default.xex is not kept either.
  EXPECT_TRUE(disc.entries.empty());
}

TEST(FolderSource, LinksBackToAnOpenFolderDoNotLoop) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "a" / "file.bin", "x");
  // Both links lead to a folder the walk is still inside, the root and a itself. Following them
  // would descend without end.
  fs::create_directory_symlink(folder.path(), folder.path() / "a" / "up");
  fs::create_directory_symlink(folder.path() / "a", folder.path() / "a" / "self");
  // A link to a folder outside the walk's own path is followed like a folder.
  test::WriteText(folder.path() / "elsewhere" / "shared.bin", "s");
  // This target is not an ancestor of the link, so shared.bin is listed twice, once under each
  // path.
  fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "a" / "linked");

  Disc disc;
  std::string error;
  ASSERT_TRUE(disc.Open(folder.wide(), error));
  EXPECT_EQ(SortedPaths(disc), (std::vector<std::wstring>{
                                   platform::NativePath(L"a/file.bin"),
                                   platform::NativePath(L"a/linked/shared.bin"),
                                   platform::NativePath(L"elsewhere/shared.bin")}));
}

TEST(FolderSource, SkipsPipesAndKeepsSizesOver4GiB) {
  test::TempFolder folder;
  ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  // This is 4294967301 bytes; a size cut to 32 bits would come out as 5.
  const uint64_t big = (uint64_t{1} << 32) + 5;
  { std::ofstream(folder.path() / "big.bin"); }
  fs::resize_file(folder.path() / "big.bin", big);  // sparse

  Disc disc;
  std::string error;
  ASSERT_TRUE(disc.Open(folder.wide(), error));
  // One entry means that the pipe was left out, and it makes the index below valid.
  ASSERT_EQ(disc.entries.size(), 1u);
  EXPECT_EQ(disc.entries[0].path, L"big.bin");
  EXPECT_EQ(disc.entries[0].size, big);
}

}  // namespace
}  // namespace core
