/*
 * Checks which paths are left out of a copy and the exact form of the HD pack folder prefix. Table
 * rows are written with forward slashes and pass through NativePath before they reach
 * IsCopyExcluded, so the same rows fit either separator.
 */
#include "sources/path_rules.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(PathRules, CopyExclusions) {
  struct Case {
    const wchar_t* path;
    bool excluded;
  };
  // The two folder rules need a separator after the folder name, so a root file named
  // $systemupdate is copied. The layout rule wants the whole path to be _dvd.layout, so a copy
  // under media stays.
  const Case cases[] = {
      {L"$systemupdate/su20076000_00000000", true},
      {L"$SystemUpdate/deep/x.bin", true},
      {L"$systemupdate", false},  // a file of that name at the root
      {L"$systemupdatex/y", false},
      {L"content/0000000000000000/4b2e91d7/00000002/hdpack01", true},
      {L"Content/0000000000000000/4B2E91D7/00000002/HDPACK02", true},
      {L"content/0000000000000000/4b2e91d7/00000002/sub/file", true},
      {L"content/0000000000000000/4b2e91d7/00000002", false},  // no separator after it
      {L"content/0000000000000000/4b2e91d7/00000001/x", false},
      {L"_dvd.layout", true},
      {L"_DVD.LAYOUT", true},
      {L"_dvd.layout.bak", false},
      {L"media/_dvd.layout", false},
      {L"default.xex", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.path));
    EXPECT_EQ(IsCopyExcluded({platform::NativePath(c.path), 1, 0}), c.excluded);
  }
}

TEST(PathRules, HdPackFolderIsLowerCaseWithTrailingSeparator) {
  // The parts with their separators add up to 8 + 17 + 9 + 9 = 43 characters.
  EXPECT_EQ(HdPackFolder.size(), 43u);
  EXPECT_EQ(HdPackFolder, platform::NativePath(L"content/0000000000000000/4b2e91d7/00000002/"));
}

}  // namespace
}  // namespace core
