/*
 * Checks that the temporary folder is one per user below TMPDIR, open to its owner alone, and that
 * a name already taken by something other than a real folder gives an empty string.
 */
#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

// Must match the name that TempDir builds, as the tests plant their own entries under it.
std::string OwnFolderName() { return "vantrelrecomp-" + std::to_string(getuid()); }

TEST(TempDir, IsAPrivateFolderWithATrailingSeparator) {
  test::TempFolder root;
  test::ScopedEnv env{{"TMPDIR", root.path().string()}};
  const std::wstring dir = TempDir();
  EXPECT_EQ(dir, root / OwnFolderName() + L"/");
  struct stat info;
  ASSERT_EQ(stat((root.path() / OwnFolderName()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(TempDir(), dir);  // the second call finds it
}

TEST(TempDir, TightensAnOwnFolderThatOthersCouldRead) {
  test::TempFolder root;
  test::ScopedEnv env{{"TMPDIR", root.path().string()}};
  const auto folder = root.path() / OwnFolderName();
  std::filesystem::create_directory(folder);
  // Set separately because the umask would trim the mode given at creation.
  chmod(folder.c_str(), 0777);
  EXPECT_FALSE(TempDir().empty());
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(TempDir, RefusesAPlantedLinkOrFile) {
  test::TempFolder root;
  test::ScopedEnv env{{"TMPDIR", root.path().string()}};
  std::filesystem::create_directory(root.path() / "elsewhere");
  std::filesystem::create_directory_symlink(root.path() / "elsewhere", root.path() / OwnFolderName());
  EXPECT_EQ(TempDir(), L"");
  // Removes the link itself, not the folder it points to, which frees the name for the plain file.
  std::filesystem::remove(root.path() / OwnFolderName());
  test::WriteText(root.path() / OwnFolderName(), "not a folder");
  EXPECT_EQ(TempDir(), L"");
}

}  // namespace
}  // namespace platform
