/*
 * Checks where the known folders land for given HOME and XDG values, and how such a path is shown
 * to the user. Each case sets its variables in a scope of its own, so that none leak into the
 * next. Expected paths are built from the temporary root, since the lookup follows the
 * environment.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(KnownFolders, FollowHomeAndTheXdgVariables) {
  test::TempFolder root;
  const std::string home = (root.path() / "home").string();
  {
    test::ScopedEnv env{{"HOME", home}, {"XDG_DATA_HOME", std::nullopt},
                        {"XDG_CONFIG_HOME", std::nullopt}};
    EXPECT_EQ(KnownFolder(KnownFolderId::Profile), root / "home");
    EXPECT_EQ(KnownFolder(KnownFolderId::LocalAppData), root / "home/.local/share");
    EXPECT_EQ(KnownFolder(KnownFolderId::Programs), root / "home/.local/share/applications");
    EXPECT_EQ(KnownFolder(KnownFolderId::Desktop), root / "home/Desktop");
  }
  {
    // The trailing slash on the data folder must be gone from the answer, which is compared with a
    // plain "data" below.
    test::ScopedEnv env{{"HOME", home}, {"XDG_DATA_HOME", (root.path() / "data/").string()},
                        {"XDG_CONFIG_HOME", (root.path() / "config").string()}};
    // The desktop comes from this file in the config folder, with $HOME expanded; the comment and
    // the download entry before it must be skipped.
    test::WriteText(root.path() / "config" / "user-dirs.dirs",
                    "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(KnownFolder(KnownFolderId::LocalAppData), root / "data");
    EXPECT_EQ(KnownFolder(KnownFolderId::Desktop), root / "home/Schreibtisch");
  }
  {
    // A relative XDG value is invalid and ignored.
    test::ScopedEnv env{{"HOME", home}, {"XDG_DATA_HOME", "relative/path"}};
    EXPECT_EQ(KnownFolder(KnownFolderId::LocalAppData), root / "home/.local/share");
  }
}

TEST(KnownFolders, AreShownWithTheHomeFolderAsATilde) {
  test::TempFolder root;
  const std::string home = (root.path() / "ann").string();
  struct Case {
    // No value leaves XDG_DATA_HOME unset, so the default below HOME applies.
    std::optional<std::string> dataHome;
    std::wstring shown;
  };
  const Case cases[] = {
      {std::nullopt, L"~/.local/share"},
      {home + "/data", L"~/data"},
      {home, L"~"},
      {home + "2/data", root / "ann2/data"},  // beside the home folder, not in it
      {"/srv/data", L"/srv/data"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env{{"HOME", home}, {"XDG_DATA_HOME", c.dataHome}};
    EXPECT_EQ(KnownFolderShownName(KnownFolderId::LocalAppData), c.shown)
        << c.dataHome.value_or("(unset)");
  }
}

}  // namespace
}  // namespace platform
